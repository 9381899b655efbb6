#include "voids/void_pass.hpp"

#include <string_view>

#include "dialogue/pass_files.hpp"
#include "dialogue/projection_dialogue.hpp"
#include "dialogue/stops.hpp"
#include "dialogue/structure_dialogue.hpp"
#include "geometry/constants.hpp"
#include "geometry/projection_frame.hpp"
#include "geometry/settings.hpp"
#include "records/crystal_file.hpp"
#include "records/data_directories.hpp"
#include "voids/void_offers.hpp"

namespace voids {

using crystal::Flow;

namespace {

// Our credit text after the spaced program name; 30 characters, so that they
// fill the listing header.
constexpr std::string_view kProgramName = "K A V O 9 5";
constexpr std::string_view kCredit = "Coordination of crystal voids.";
static_assert(crystal::FillsListingHeader(kProgramName, kCredit));

// The structure input in single precision. In keyboard mode the typed voids
// go to the void file; in file mode nothing is written.
constexpr crystal::StructureInputVariant<float> kStructureInput{
    .settings = crystal::kVoidProgram,
    .spacedName = kProgramName,
    .credit = kCredit,
    .radiiInLengthUnit = false,
    .voidsOfFileInputWritten = false,
    .writeEndOfAtomList = &crystal::WriteVoidProgramEndRecords,
};

using PassStep = Flow (*)(VoidProgram&);

crystal::StructureInputIo StructureIo(VoidProgram& program) {
  return {program.io.keyboard,      program.io.screen,     program.run.listing,
          program.pass.crystalFile, program.pass.voidFile, program.pass.KEYIN,
          program.io.files};
}

// " Name of data files ?": end of input goes to the end section.
Flow AskFileName(VoidProgram& program) {
  return crystal::AskFileName(program.io.keyboard, program.io.screen, program.pass.FNAME);
}

// The ListingFile "kavoprnt\" + FNAME: continued when it is still open under
// the same name, else the open one is closed and this one opened.
Flow OpenListingFile(VoidProgram& program) {
  crystal::OpenListingFile(program.io.files, program.run.listing, program.run.listingName,
                           crystal::kVoidListingDirectory, program.pass.FNAME);
  return Flow::Next;
}

// Keyboard (0) or file (any other number) input; opens the CrystalFile.
Flow AskInputMode(VoidProgram& program) {
  crystal::AskInputMode(program.io.keyboard, program.io.screen, program.io.files,
                        program.pass.FNAME, program.pass.KEYIN, program.pass.crystalFile);
  return Flow::Next;
}

Flow ReadTitleStep(VoidProgram& program) {
  return crystal::ReadTitle(StructureIo(program), kStructureInput, program.pass.TITLE);
}

Flow ReadSpaceGroupStep(VoidProgram& program) {
  return crystal::ReadStructureSpaceGroup(StructureIo(program), kStructureInput,
                                          program.tables.group);
}

Flow ReadLatticeStep(VoidProgram& program) {
  return crystal::ReadLatticeConstants(StructureIo(program), kStructureInput,
                                       program.tables.lattice, program.tables.metric);
}

// The atom lines; the VoidFile "zetovoid\" + FNAME is opened before the
// first of them (created empty when it does not exist).
Flow ReadAtomLinesStep(VoidProgram& program) {
  VoidTables& t = program.tables;
  const crystal::StructureInputIo io = StructureIo(program);
  crystal::StartAtomList(io, t.unit, t.cell);
  program.pass.voidFile.Open(program.io.files, crystal::kVoidDirectory, program.pass.FNAME);
  const crystal::AtomInputStop stop =
      crystal::ReadAtomLines(io, kStructureInput, t.group, t.metric, t.unit, t.cell);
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
  program.pass.puckering = crystal::PuckeringLimit{};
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
