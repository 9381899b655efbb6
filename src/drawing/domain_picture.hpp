#pragma once
// The drawing of one centre's Dirichlet domain: its faces in the projection
// frame, shown as the two pictures with "Dirichlet domain" in row 1.
#include <string_view>

#include "drawing/picture.hpp"
#include "geometry/domain_tables.hpp"
#include "geometry/projection_frame.hpp"
#include "platform/screen.hpp"
#include "textio/record_stream.hpp"

namespace crystal {

// The faces of a domain: face f is the f-th neighbour among 1..NLIST with NVP
// of 3 or more, with that neighbour's plane normal and the vertices FV of
// face f from the vertex table.
template <typename Real>
void CollectDomainFaces(const NeighbourList<Real>& neighbours, const FaceList<Real>& faces,
                        const DomainVertexTable<Real>& vertices, PictureFaces<Real>& out);

// What the domain drawing of one atom needs.
struct DomainDrawingSubject {
  std::string_view title;   // the structure's title, 50 characters
  std::string_view symbol;  // SYMB of the atom, 8 characters
  std::string_view sgsym;   // space-group symbol, 20 characters
  const ProjectionFrame<double>& frame;
  double abcmax;  // internal length unit in Angstrom
  const NeighbourList<double>& neighbours;
  const FaceList<double>& faces;
  const DomainVertexTable<double>& vertices;
};

// The two pictures of the domain at `scale` cm per Angstrom, faces turned
// edge-on within `eps` left out.
DrawingEnd DrawDomain(platform::Screen& screen, textio::RecordSource& keyboard,
                      const DomainDrawingSubject& subject, double scale, double eps);

}  // namespace crystal
