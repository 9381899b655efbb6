#include "voids/void_pass.hpp"

#include <cstdint>

#include "crystal/projection.hpp"
#include "crystal/settings.hpp"
#include "crystal/stops.hpp"
#include "textio/free_format.hpp"
#include "textio/records.hpp"
#include "voids/void_offers.hpp"
#include "voids/void_structure_input.hpp"

namespace voids {

using crystal::Flow;
using textio::Handling;
using textio::ReadStatus;

namespace {

constexpr std::size_t kNameLength = 8;

using PassStep = Flow (*)(VoidProgram&);

StructureInputIo StructureIo(VoidProgram& program) {
  return {program.io.keyboard,      program.io.screen,     program.run.listing,
          program.pass.crystalFile, program.pass.voidFile, program.pass.KEYIN};
}

// " Name of data files ?": end of input goes to the end section.
Flow AskFileName(VoidProgram& program) {
  textio::WriteEmptyRecords(program.io.screen, 1);
  program.io.screen.WriteRecord(" Name of data files ?");
  const ReadStatus status =
      textio::ReadText(program.io.keyboard, kNameLength, program.pass.FNAME, Handling::EndOfInput);
  return status == ReadStatus::EndOfInput ? Flow::EndSection : Flow::Next;
}

// The ListingFile "kavoprnt\" + FNAME: continued when it is still open under
// the same name, else the open one is closed and this one opened.
Flow OpenListingFile(VoidProgram& program) {
  RunState& run = program.run;
  if (run.listing.IsOpen() && platform::SameFileName(run.listingName, program.pass.FNAME)) {
    return Flow::Next;
  }
  run.listing.Close();
  run.listing.Open("kavoprnt\\", program.pass.FNAME);
  run.listingName = program.pass.FNAME;
  return Flow::Next;
}

// Keyboard (0) or file (any other number) input; opens the CrystalFile.
Flow AskInputMode(VoidProgram& program) {
  textio::RecordSink& screen = program.io.screen;
  textio::WriteEmptyRecords(screen, 1);
  screen.WriteRecord(" Input from keyboard (0)");
  screen.WriteRecord("    or from file     (1) ?");
  std::int32_t answer = 0;
  textio::ReadFreeFormat(program.io.keyboard, {&answer}, Handling::None);
  program.pass.KEYIN = answer == 0;
  program.pass.crystalFile.Open("zetodata\\", program.pass.FNAME);
  return Flow::Next;
}

Flow ReadTitleStep(VoidProgram& program) {
  return ReadTitle(StructureIo(program), program.pass.TITLE);
}

Flow ReadSpaceGroupStep(VoidProgram& program) {
  return ReadStructureSpaceGroup(StructureIo(program), program.tables.group);
}

Flow ReadLatticeStep(VoidProgram& program) {
  return ReadLatticeConstants(StructureIo(program), program.tables.lattice, program.tables.metric);
}

// The atom lines; the VoidFile "zetovoid\" + FNAME is opened before the
// first of them (created empty when it does not exist).
Flow ReadAtomLinesStep(VoidProgram& program) {
  VoidTables& t = program.tables;
  const StructureInputIo io = StructureIo(program);
  StartAtomList(io, t.unit, t.cell);
  program.pass.voidFile.Open("zetovoid\\", program.pass.FNAME);
  const AtomInputStop stop = ReadAtomLines(io, t.group, t.unit, t.cell);
  if (stop.kind == crystal::StopKind::None) return Flow::Next;
  crystal::ShowStop(
      stop.kind,
      crystal::StopOutput{program.io.screen, program.io.keyboard, &program.run.listing, true},
      stop.generated, stop.expected);
  return Flow::EndSection;
}

// The plane of projection, the frame with the shears of both pictures, and
// its listing.
Flow ChooseProjectionStep(VoidProgram& program) {
  crystal::ProjectionFrame<float>& frame = program.tables.frame;
  frame.shearx = {0, program.run.PROJX};
  frame.sheary = {0, program.run.PROJY};
  const crystal::ProjectionIo io{program.io.keyboard, program.io.screen, program.run.listing};
  return crystal::ChooseProjection(io, program.tables.metric, crystal::kVoidProgram, frame);
}

// The VoidList from the beginning of the VoidFile: in keyboard mode the
// voids just typed, otherwise what the file holds.
Flow ReadVoidListStep(VoidProgram& program) {
  program.pass.voidFile.Rewind();
  ReadVoidList(program.pass.voidFile, program.tables.voids);
  return Flow::Next;
}

// The steps of a pass in the order they run.
constexpr PassStep kPassSteps[] = {
    &AskFileName,        &OpenListingFile, &AskInputMode,      &ReadTitleStep,
    &ReadSpaceGroupStep, &ReadLatticeStep, &ReadAtomLinesStep, &ChooseProjectionStep,
    &ReadVoidListStep,   &OfferVoids,
};

}  // namespace

void RestartPass(VoidProgram& program) {
  program.tables.faceTable.pucklim = 0.2f;
  program.tables.faceTable.askpuck = true;
}

Flow RunPass(VoidProgram& program) {
  RestartPass(program);
  for (PassStep step : kPassSteps) {
    const Flow flow = step(program);
    if (flow != Flow::Next) return flow;
  }
  return Flow::Next;
}

}  // namespace voids
