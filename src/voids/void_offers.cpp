/*
 * Runs the dialogue over the voids of a pass. Each void is shown with its mark and offered. For a
 * yes, its domain is built, and its coordination polyhedron is run with a callback that marks
 * later voids lying inside it. Because each void is shown just before its offer, a mark set while
 * treating void n appears when the marked void's turn comes. The polyhedron context is filled
 * once, before the loop.
 */
#include "voids/void_offers.hpp"

#include <cstdint>

#include "dialogue/coord_polyhedron.hpp"
#include "dialogue/questions.hpp"
#include "dialogue/stops.hpp"
#include "records/crystal_file.hpp"
#include "textio/free_format.hpp"
#include "textio/records.hpp"
#include "voids/inside_marking.hpp"
#include "voids/void_domain.hpp"

namespace voids {

using crystal::Flow;

namespace {

crystal::StopOutput StopsOf(VoidProgram& program) {
  return crystal::StopOutput{program.io.screen, program.io.keyboard, &program.run.listing, true};
}

// The domain of void n and its face table. False after a stop, which has
// been shown.
bool BuildDomainOfVoid(VoidProgram& program, int n) {
  VoidTables& t = program.tables;
  // Every void's domain is built among the same pass tables; t.domain and t.faceTable are
  // overwritten for each void.
  const Framework framework{t.unit, t.cell, t.metric, t.frame};
  const crystal::ConstructionResult result =
      BuildVoidDomain(t.voids.pos[n], framework, t.domain, t.faceTable);
  // The neighbour warning comes before any stop and on its own does not end the loop.
  if (result.neighboursRanOut) crystal::ShowNeighbourWarning(StopsOf(program));
  if (result.stop == crystal::StopKind::None) return true;
  crystal::ShowStop(result.stop, StopsOf(program));
  return false;
}

// The coordination polyhedron of void n; a calculation without a note marks
// the later voids that lie inside it.
void CoordPolyhedronOfVoid(VoidProgram& program, int n) {
  VoidTables& t = program.tables;
  const crystal::PolyhedronCentre<float> centre{t.voids.name[n], t.voids.pos[n].x, t.voids.pos[n].y,
                                                t.voids.pos[n].z};
  const MarkingGeometry geometry{t.group, t.metric, t.frame};
  crystal::PolyhedronVariant variant;
  variant.headingAtEveryCalculation = true;
  crystal::PuckeringLimit& puckering = program.pass.puckering;
  // The callback captures locals by reference, so it is valid only while this function runs.
  variant.insideMarking = [&t, &geometry, &puckering, n](const crystal::HullFaces& hull,
                                                         float dmax) {
    // The limit is converted when the marking happens, so it uses the puckering setting as it
    // stands at that moment, not when the callback was made.
    const float pucklim = crystal::InternalPuckeringLimit<float>(puckering, t.polyhedron);
    MarkVoidsInside(t.voids, VoidPolyhedron{n, hull, pucklim, dmax}, geometry);
  };
  crystal::CoordPolyhedron<float>(program.io.keyboard, program.io.screen, program.run.listing,
                                  program.io.graphics, centre,
                                  {t.faceTable, t.polyhedron, puckering, t.hull}, variant);
}

// What the coordination polyhedra of the pass take from the structure.
void PreparePolyhedronContext(VoidProgram& program) {
  VoidTables& t = program.tables;
  // These values are the same for every void of the pass, so they are set once rather than per
  // void.
  t.polyhedron.view = crystal::ViewOf<float>(t.frame);
  t.polyhedron.title = program.pass.TITLE;
  t.polyhedron.csgsym = t.group.sgsym;
  t.polyhedron.abcmax = t.metric.abcmax;
  t.polyhedron.abcmax2 = t.metric.abcmax2;
  t.polyhedron.omlim = program.run.OMLIM;
}

}  // namespace

void ShowVoid(textio::RecordSink& screen, const VoidList& voids, int n) {
  textio::WriteEmptyRecords(screen, 1);
  // Each coordinate takes 9 columns with 5 decimals and no leading zero: 0.25 appears as three
  // blanks and .25000.
  textio::Record()
      .Blanks(1)
      .Text(textio::LeftField(voids.name[n], crystal::kNameLength))
      .Blanks(3)
      .Fixed(voids.pos[n].x, 9, 5)
      .Fixed(voids.pos[n].y, 9, 5)
      .Fixed(voids.pos[n].z, 9, 5)
      .WriteTo(screen);
  const int m = voids.inside[n];
  // A mark is shown only when it names an earlier void; kNotInside (-1) fails the first test, and
  // MarkVoidsInside only gives marks below n.
  if (m < 0 || m >= n) return;
  textio::Record()
      .Blanks(20)
      .Text(" inside coordination polyhedron of ")
      .Text(textio::LeftField(voids.name[m], crystal::kNameLength))
      .Text("   !!!!!")
      .WriteTo(screen);
}

bool AskForVoidPolyhedron(textio::RecordSource& keyboard, textio::RecordSink& screen) {
  return crystal::AskYesNo(keyboard, screen, " Coordination polyhedron of this void ?");
}

Flow OfferVoids(VoidProgram& program) {
  PreparePolyhedronContext(program);
  VoidList& voids = program.tables.voids;
  for (int n = 0; n < voids.nvoid; ++n) {
    ShowVoid(program.io.screen, voids, n);
    if (!AskForVoidPolyhedron(program.io.keyboard, program.io.screen)) continue;
    if (!BuildDomainOfVoid(program, n)) return Flow::EndSection;
    // The polyhedron must follow the domain, since it starts from the face table that
    // BuildVoidDomain fills.
    CoordPolyhedronOfVoid(program, n);
    // Two empty listing records follow each treated void.
    textio::WriteEmptyRecords(program.run.listing, 2);
  }
  return Flow::Next;
}

}  // namespace voids
