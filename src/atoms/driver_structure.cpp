// The structure steps of a pass of the atom program: the structure input,
// the plane of projection and the Cartesian-coordinates question.
#include <cstdint>

#include "atoms/driver_pass.hpp"
#include "atoms/structure_input.hpp"
#include "dialogue/projection_dialogue.hpp"
#include "dialogue/stops.hpp"
#include "geometry/settings.hpp"
#include "records/data_directories.hpp"
#include "textio/free_format.hpp"
#include "textio/records.hpp"

namespace atoms {

using crystal::Flow;

namespace {

// Bundles the keyboard, screen, listing, crystal and void files, input mode and file system that
// every structure step reads, built again for each step from program.
StructureInputIo StructureIo(AtomProgram& program) {
  return {program.io.keyboard,     program.io.screen,     program.run.listing,
          program.pass.crystalFile, program.pass.voidFile, program.pass.KEYIN,
          program.io.files};
}

}  // namespace

Flow ReadTitleStep(AtomProgram& program) {
  return ReadTitle(StructureIo(program), program.tables.TITLE);
}

Flow ReadSpaceGroupStep(AtomProgram& program) {
  return ReadStructureSpaceGroup(StructureIo(program), program.tables.group);
}

Flow ReadLatticeStep(AtomProgram& program) {
  return ReadLatticeConstants(StructureIo(program), program.tables.lattice,
                              program.tables.metric);
}

Flow ReadAtomsStep(AtomProgram& program) {
  // Opened before the atom records because ReadAtomRecords writes the cations to it;
  // VertexTypesStep closes it after the last atom.
  program.pass.voidFile.Open(program.io.files, crystal::kVoidDirectory, program.pass.FNAME);
  StructureTables& t = program.tables;
  const AtomInputStop stop = ReadAtomRecords(StructureIo(program), t.group, t.metric, t.unit, t.cell);
  if (stop.kind == crystal::StopKind::None) return Flow::Next;
  // The generated and expected counts go with the stop so its message can report them, and the
  // stop is also written to the listing.
  crystal::ShowStop(stop.kind, {program.io.screen, program.io.keyboard, &program.run.listing},
                    stop.generated, stop.expected);
  return Flow::EndSection;
}

Flow ReadPlaneTypeStep(AtomProgram& program) {
  return ReadPlaneType(StructureIo(program), program.tables.IPTYPE);
}

Flow ChooseProjectionStep(AtomProgram& program) {
  crystal::ProjectionFrame<double>& frame = program.tables.frame;
  const Flow flow = crystal::ChooseProjection<double>(
      {program.io.keyboard, program.io.screen, program.run.listing}, program.tables.metric,
      crystal::kAtomProgram, frame);
  // The shears are set after ChooseProjection, whatever its Flow, so their first components are 0
  // and their second ones come from the run's PROJX and PROJY.
  frame.shearx = {0.0, program.run.PROJX};
  frame.sheary = {0.0, program.run.PROJY};
  return flow;
}

Flow AskCartesianStep(AtomProgram& program) {
  textio::RecordSink& screen = program.io.screen;
  textio::WriteEmptyRecords(screen, 1);
  screen.WriteRecord(" Do you want to get Cartesian coordinates of vertices printed ?");
  screen.WriteRecord("    0 = no");
  screen.WriteRecord("    1 = yes");
  // Starting at 0 gives a defined value if reading leaves the answer unset.
  std::int32_t answer = 0;
  const textio::ReadStatus status =
      textio::ReadFreeFormat(program.io.keyboard, {&answer}, textio::Handling::EndOfInput);
  if (status == textio::ReadStatus::EndOfInput) return Flow::EndSection;
  // The number is stored unchecked; only 1 later prints coordinates.
  program.pass.ICART = answer;
  return Flow::Next;
}

}  // namespace atoms
