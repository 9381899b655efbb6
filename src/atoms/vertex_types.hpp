#pragma once
// Vertex types of a structure: every domain vertex is sorted into a type of
// vertices that a symmetry operation maps onto each other modulo lattice
// translations. Also the per-domain vertex, summary and symbol listings, and
// after the last atom the type multiplicities, representatives, the type
// listing and the order in which the types go to the void file.
#include <array>
#include <string>

#include "atoms/vertex_type_index.hpp"
#include "geometry/domain_tables.hpp"
#include "geometry/limits.hpp"
#include "geometry/plane_type.hpp"
#include "geometry/symmetry.hpp"
#include "geometry/vec.hpp"
#include "textio/record_stream.hpp"

namespace atoms {

// The vertex types of one pass; emptied (and its full-table message armed)
// before the first atom of every pass.
struct VertexTypeTable {
  int ntype = 0;
  std::array<crystal::Fractional<double>, crystal::MAXTYPE> pos{};  // reduced, later the representative
  std::array<double, crystal::MAXTYPE> tdist{};  // distance from the atom whose domain created the type
  std::array<int, crystal::MAXTYPE> tnadj{};     // domains meeting at that vertex
  std::array<int, crystal::MAXTYPE> tmult{};     // distinct images in the cell
  bool fullMessageArmed = true;
  // The matching structures, kept over the domains of a pass; they check
  // themselves against the table before every domain.
  VertexTypeMatcher matcher;

  void Clear() {
    ntype = 0;
    fullMessageArmed = true;
  }
};

// The streams the vertex steps talk to.
struct VertexListingIo {
  textio::RecordSource& keyboard;
  textio::RecordSink& screen;
  textio::RecordSink& listing;
};

// The centre whose domain is listed.
struct DomainCentre {
  std::string symbol;  // 8 characters
  crystal::Fractional<double> position;
};

// Writes the vertex listing of the current domain and classifies each vertex
// (setting `vtype`), creating new types while the table has room. The
// full-table message is shown once per pass and waits for ENTER.
void ClassifyAndListVertices(const DomainCentre& centre,
                             crystal::DomainVertexTable<double>& vertices,
                             const crystal::SymmetryBlock<double>& group, VertexTypeTable& types,
                             double abcmax, double epsx, const VertexListingIo& io);

// The vertices in Cartesian coordinates (Angstrom) relative to the atom.
void WriteCartesianListing(const DomainCentre& centre,
                           const crystal::DomainVertexTable<double>& vertices, double abcmax,
                           textio::RecordSink& listing);

struct DomainSummary {
  double volume = 0;          // internal unit cubed
  double relativeVolume = 0;  // volume / cell volume
  int faces = 0;
  int vertices = 0;
  int adjacentPolyhedra = 0;  // faces plus edge and vertex contacts
};

void WriteSummaryListing(const DomainSummary& summary, double abcmax, double abcmax2,
                         textio::RecordSink& screen, textio::RecordSink& listing);

// Counts behind the three domain symbols: [0] faces by vertex count (a face
// that neighbours share once), [1] vertices by number of faces, [2] vertices
// by number of adjacent domains.
inline constexpr std::array<int, 3> SYMLIM{30, 30, 120};
using SymbolCounts = std::array<std::array<int, 121>, 3>;

SymbolCounts CountSymbols(const crystal::NeighbourList<double>& neighbours,
                          const crystal::FaceList<double>& faces,
                          const crystal::DomainVertexTable<double>& vertices);

void WriteSymbolListing(const SymbolCounts& counts, textio::RecordSink& screen,
                        textio::RecordSink& listing);

// After the last atom: each type's number of distinct images in the cell and
// its representative (the image with the smallest coordinate sum; ties keep
// the earlier position, the stored one first).
void CompleteVertexTypes(VertexTypeTable& types, const crystal::SymmetryBlock<double>& group,
                         double epsx);

// The type listing; the distance column only for planes that do not depend on
// the radii (bisecting planes), where a vertex is equally far from its atoms.
void WriteTypeListing(const VertexTypeTable& types, crystal::PlaneType planeType, double abcmax,
                      textio::RecordSink& listing);

// " Number of symmetrically independent vertices   " with the count.
void WriteTypeCount(const VertexTypeTable& types, textio::RecordSink& screen);

// The order in which the types go to the void file: by decreasing distance,
// equal distances by type number. Returns the count; `order` holds 0-based
// type numbers.
int VoidFileOrder(const VertexTypeTable& types, std::array<int, crystal::MAXTYPE>& order);

}  // namespace atoms
