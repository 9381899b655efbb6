#include "animation/animation_step.hpp"

#include <string_view>

#include "dialogue/stops.hpp"
#include "drawing/domain_picture.hpp"
#include "geometry/dirichlet_domain.hpp"
#include "geometry/expansion.hpp"
#include "geometry/neighbours.hpp"
#include "geometry/settings.hpp"
#include "textio/free_format.hpp"
#include "textio/records.hpp"

namespace animation {

namespace {

using crystal::kAnimationProgram;
using crystal::StopKind;
using textio::Handling;
using textio::ReadStatus;

enum class Construction { Built, Stopped };

crystal::StopOutput StopOutputOf(const StepIo& io) {
  return crystal::StopOutput{.screen = io.screen, .keyboard = io.keyboard, .listing = nullptr};
}

// A structure the construction cannot take: its message in the form of the
// stop messages, and the ENTER wait that handles no end of input.
void RefuseStructure(const StepIo& io, std::string_view reason) {
  textio::WriteEmptyRecords(io.screen, 2);
  io.screen.WriteRecord(reason);
  io.screen.WriteRecord(" Press ENTER");
  textio::WaitForEnter(io.keyboard, Handling::None);
}

// The metric from the lengths as read (no internal length unit). A lattice
// constant of zero (a key structure written with a = 0) or angles that span
// no volume describe no lattice.
bool SetUpLattice(const paths::PathStructure<double>& s, crystal::MetricBlock<double>& metric) {
  const crystal::LatticeConstants<double> lattice{s.a, s.b, s.c, s.alpha, s.beta, s.gamma};
  return crystal::SetUpMetric(lattice, kAnimationProgram, metric) == crystal::LatticeStatus::Cell;
}

// x, y, z reduced into the cell; they become the centre and replace the
// values read.
crystal::Fractional<double> ReduceIntoCell(paths::PathStructure<double>& s) {
  const crystal::Fractional<double> centre =
      crystal::Reduce(crystal::Fractional<double>{s.x, s.y, s.z}, kAnimationProgram.epsX);
  s.x = centre.x;
  s.y = centre.y;
  s.z = centre.z;
  return centre;
}

// The images of the one atom in the cell, compared with the multiplicity.
// More distinct images than the table holds cannot match any multiplicity
// the table could serve: they are told as a wrong count, with the count at
// which the table overflowed.
Construction ExpandAtom(const StepIo& io, const StepPass& pass,
                        const crystal::Fractional<double>& centre, StepTables& tables) {
  tables.cell.ncell = 0;
  const crystal::ExpansionOutcome expansion =
      crystal::ExpandIntoCell(0, centre, pass.mult, pass.group, kAnimationProgram, tables.cell);
  if (expansion.stop == StopKind::None) return Construction::Built;
  const int generated =
      expansion.stop == StopKind::CellAtomsFull ? crystal::MAXMULT + 1 : expansion.images;
  crystal::ShowStop(StopKind::WrongAtomCount, StopOutputOf(io), generated, pass.mult);
  return Construction::Stopped;
}

Construction ConstructOutline(const StepIo& io, const StepPass& pass,
                              const crystal::Fractional<double>& centre, StepTables& tables) {
  const crystal::ConstructionInput<double> input{
      .centre = centre,
      .cellPositions = crystal::CellPositions(tables.cell),
      .cellSlots = {},
      .metric = tables.metric,
      .searchRanges = crystal::NeighbourSearchRanges(tables.metric, pass.mult),
      .frame = tables.frame,
      .planeType = crystal::PlaneType::Bisecting,
      .centreRadius = 0,
      .radii = {},
      .symbols = {},
  };
  const crystal::ConstructionResult result =
      crystal::ConstructDomainOutline(input, kAnimationProgram, tables.domain);
  if (result.neighboursRanOut) crystal::ShowNeighbourWarning(StopOutputOf(io));
  if (result.stop == StopKind::None) return Construction::Built;
  crystal::ShowStop(result.stop, StopOutputOf(io));
  return Construction::Stopped;
}

// Metric, centre, images, frame and the domain up to its ordered faces.
Construction ConstructStepDomain(const StepIo& io, const StepPass& pass, const StepRecord& record,
                                 StepTables& tables) {
  paths::PathStructure<double>& s = record.values;
  if (!SetUpLattice(s, tables.metric)) {
    RefuseStructure(io, " STOP because the lattice constants describe no cell");
    return Construction::Stopped;
  }
  const crystal::Fractional<double> centre = ReduceIntoCell(s);
  if (ExpandAtom(io, pass, centre, tables) == Construction::Stopped) return Construction::Stopped;
  if (crystal::BuildProjectionFrame(pass.u, pass.v, tables.metric, kAnimationProgram.epsX,
                                    tables.frame) != crystal::FrameStatus::Built) {
    RefuseStructure(io, " STOP because the two vectors do not span a plane");
    return Construction::Stopped;
  }
  return ConstructOutline(io, pass, centre, tables);
}

bool WaitsForEnter(const StepPass& pass, const StepRecord& record) {
  return !pass.automatic || record.key;
}

void DrawStep(const StepIo& io, const StepPass& pass, const StepRecord& record,
              StepTables& tables) {
  crystal::CollectDomainFaces(tables.domain.neighbours, tables.domain.faces, tables.domain.vertices,
                              tables.faces);
  crystal::LayOutStepPicture({.title = pass.title,
                     .caption = record.caption,
                     .key = record.key,
                     .waits = WaitsForEnter(pass, record),
                     .values = record.values},
                    tables.layout);
  crystal::DrawStepPicture(io.graphics, tables.faces, tables.layout, pass.projection);
}

}  // namespace

StepOutcome AnimationStep(const StepIo& io, const StepPass& pass, const StepRecord& record,
                          StepTables& tables, std::int32_t& t0) {
  if (ConstructStepDomain(io, pass, record, tables) == Construction::Stopped) {
    return StepOutcome::Stopped;
  }
  if (pass.automatic && record.istep > 1) WaitOutDelay(io.clock, t0, pass.delay);
  DrawStep(io, pass, record, tables);
  if (WaitsForEnter(pass, record) &&
      textio::WaitForEnter(io.keyboard, Handling::EndOfInput) == ReadStatus::EndOfInput) {
    return StepOutcome::EndOfInput;
  }
  if (pass.automatic) t0 = io.clock.Reading();
  return StepOutcome::Done;
}

}  // namespace animation
