#pragma once
// The neighbour table of a coordination polyhedron and its trimming: the
// headings, the default coordination number from the solid-angle limit, the
// table rows, the last neighbour to include and the omission of single
// neighbours. The FaceTable is edited in place; entries are 0-based here and
// shown 1-based.
//
// `Real` is the precision in which a program turns internal lengths into
// Angstrom: double in the atom program, float in the void program.
#include <string>

#include "drawing/picture.hpp"
#include "geometry/constants.hpp"
#include "geometry/face_table.hpp"
#include "textio/record_stream.hpp"
#include "textio/records.hpp"

namespace crystal {

// The centre of a coordination polyhedron, as its headings show it.
template <typename Real>
struct PolyhedronCentre {
  std::string name;    // 8 characters
  Real x{}, y{}, z{};  // fractional position
};

// What a coordination polyhedron takes from its pass besides the face table.
struct PolyhedronContext {
  ViewFrame<float> view;          // the projection of the drawings
  std::string title;              // 50 characters
  std::string csgsym;             // the space-group symbol, 20 characters
  double abcmax = 1;              // internal length unit in Angstrom
  double abcmax2 = 1;             // and its square
  float omlim = 0;                // solid-angle limit of the default coordination, steradian
};

// The puckering limit of a pass, in Angstrom, and whether it is still to be
// asked (at the pass's first polyhedron). Every restart sets both back.
struct PuckeringLimit {
  float PUCKLIM = kDefaultPuckeringLimit;
  bool ASKPUCK = true;
};

// The internal length unit in the program's precision, and what the
// polyhedron prints in Angstrom with it.
template <typename Real>
struct AngstromScale {
  explicit AngstromScale(const PolyhedronContext& context);
  Real abcmax;
  Real abcmax2;  // the atom program's stored square; the void program has none
  Real Length(float internal) const;
  Real ShownArea(float internal) const;   // neighbour table on the screen
  Real ListedArea(float internal) const;  // neighbour lines of the listing
  Real Volume(float internal) const;
};

// The solid angle in percent of the full sphere, to the nearest integer
// (halves away from zero).
int SolidAnglePercent(float comeg);

// An 8-character name field: the name cut or padded with blanks on the right.
std::string NameField(const std::string& name);

// The heading of a calculation on the screen (two empty records first).
template <typename Real>
void ShowPolyhedronHeading(textio::RecordSink& screen, const PolyhedronCentre<Real>& centre);

// An empty record and the two heading records of the neighbour table, `shift`
// blanks further right than on the screen (the listing's neighbour lines
// start 9 columns further in).
void WriteNeighbourTableHeading(textio::RecordSink& sink, int shift);

// The heading line of the listing section (without the empty records before it).
template <typename Real>
void ListPolyhedronHeadingLine(textio::RecordSink& listing, const PolyhedronCentre<Real>& centre);

// The fields of neighbour row e from its number on, in the layout shared by
// the screen table and the listing.
template <typename Real>
void AppendNeighbourFields(textio::Record& record, const FaceTable& table, int e, Real length,
                           Real area);

// The default coordination number: entries up to the first whose solid
// angle is below `omlim` (an entry at the limit counts in).
void ProposeDefaultCoordination(FaceTable& table, float omlim);

// The neighbour table on the screen, entries 0..cnf-1.
template <typename Real>
void ShowNeighbourTable(textio::RecordSink& screen, const FaceTable& table,
                        const AngstromScale<Real>& scale);

// The last neighbour to include. The answer is held to the entries of the
// current domain still present (0..filled).
void AskLastNeighbour(textio::RecordSource& keyboard, textio::RecordSink& screen, FaceTable& table);

// Removes entry e (0-based, below filled): every later entry of the domain
// moves up one place, all fields together.
void OmitEntry(FaceTable& table, int e);

// The omissions: each answer names a neighbour to drop (the table is shown
// again), 0 ends them. A number that names no included neighbour is ignored
// and the question asked again.
template <typename Real>
void AskOmissions(textio::RecordSource& keyboard, textio::RecordSink& screen, FaceTable& table,
                  const AngstromScale<Real>& scale);

}  // namespace crystal
