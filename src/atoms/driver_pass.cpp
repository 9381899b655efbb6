#include "atoms/driver_pass.hpp"

#include <cstdint>

#include "textio/free_format.hpp"
#include "textio/records.hpp"

namespace atoms {

using crystal::Flow;
using textio::Handling;
using textio::ReadStatus;

namespace {

constexpr std::size_t kNameLength = 8;

using PassStep = Flow (*)(AtomProgram&);

// The steps of a pass in the order they run.
constexpr PassStep kPassSteps[] = {
    &AskFileName,
    &OpenListingFile,
    &AskInputMode,     &ReadTitleStep,        &ReadSpaceGroupStep, &ReadLatticeStep,
    &ReadAtomsStep,    &ReadPlaneTypeStep,    &ChooseProjectionStep, &AskCartesianStep,
    &AtomLoopStep,     &VertexTypesStep,
};

}  // namespace

void RestartPass(PassState& pass) {
  pass.PUCKLIM = 0.2f;
  pass.ASKPUCK = true;
  pass.ICART = 0;
}

void RestartTables(AtomProgram& program) {
  crystal::FaceTable& table = program.tables.faceTable;
  table.pucklim = program.pass.PUCKLIM;
  table.askpuck = program.pass.ASKPUCK;
  table.omlim = program.run.OMLIM;
}

Flow AskFileName(AtomProgram& program) {
  textio::WriteEmptyRecords(program.io.screen, 1);
  program.io.screen.WriteRecord(" Name of data files ?");
  const ReadStatus status =
      textio::ReadText(program.io.keyboard, kNameLength, program.pass.FNAME, Handling::EndOfInput);
  return status == ReadStatus::EndOfInput ? Flow::EndSection : Flow::Next;
}

Flow OpenListingFile(AtomProgram& program) {
  RunState& run = program.run;
  if (run.listing.IsOpen() && platform::SameFileName(run.listingName, program.pass.FNAME)) {
    return Flow::Next;
  }
  run.listing.Close();
  run.listing.Open("zetoprnt\\", program.pass.FNAME);
  run.listingName = program.pass.FNAME;
  return Flow::Next;
}

Flow AskInputMode(AtomProgram& program) {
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

Flow RunPass(AtomProgram& program) {
  RestartPass(program.pass);
  RestartTables(program);
  for (PassStep step : kPassSteps) {
    const Flow flow = step(program);
    if (flow != Flow::Next) return flow;
  }
  return Flow::Next;
}

}  // namespace atoms
