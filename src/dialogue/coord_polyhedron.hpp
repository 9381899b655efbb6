#pragma once
// The coordination polyhedron of a centre: the neighbours that share a face
// with its Dirichlet domain (the FaceTable), trimmed in a dialogue, their
// supporting-plane hull with its convexity and centred-face checks, the
// polyhedron's section of the listing, and on request its drawing.
//
// One call runs one or more calculations: each shows the neighbour table,
// lets the user trim it, builds the hull and lists it; a calculation with a
// note may be repeated on the trimmed table, one without a note offers the
// drawing. A stop (too many hull faces, or too many vertices on one) ends
// only the polyhedron.
//
// The atom program calls it with Real = double, the void program with
// Real = float and its variant below.
#include <functional>
#include <string>

#include "dialogue/coord_dialogue.hpp"
#include "geometry/coord_hull.hpp"
#include "geometry/face_table.hpp"
#include "platform/screen.hpp"
#include "textio/record_stream.hpp"

namespace crystal {

// Where the void program's polyhedron differs from the atom program's.
struct PolyhedronVariant {
  // The listing's heading line opens every calculation (after one empty
  // record) instead of opening the polyhedron listing (after two).
  bool headingAtEveryCalculation = false;
  // Run when a calculation gives no note, after the pair table and before the
  // plot question, with the hull and the largest distance of the included
  // neighbours (internal unit).
  std::function<void(const HullFaces& hull, float dmax)> insideMarking;
};

// What one coordination polyhedron works on.
struct PolyhedronTables {
  FaceTable& table;                  // the centre's faces, trimmed in place
  const PolyhedronContext& context;  // what the pass gives every polyhedron
  PuckeringLimit& puckering;         // the pass's limit, asked at its first polyhedron
  HullFaces& hull;                   // the program's hull table, refilled here
};

// The puckering limit in the internal length unit, divided in the program's
// precision.
template <typename Real>
float InternalPuckeringLimit(const PuckeringLimit& puckering, const PolyhedronContext& context);

// The coordination polyhedron of `centre` from the face table, which is
// trimmed in place (entries 0..cnf-1 are the included neighbours; `filled`
// bounds what the dialogue may reach). At the first call of a pass the
// puckering limit is asked. The drawing goes to `graphics`, which is back in
// text mode when the call ends.
template <typename Real>
void CoordPolyhedron(textio::RecordSource& keyboard, textio::RecordSink& screen,
                     textio::RecordSink& listing, platform::Screen& graphics,
                     const PolyhedronCentre<Real>& centre, const PolyhedronTables& tables,
                     const PolyhedronVariant& variant = {});

}  // namespace crystal
