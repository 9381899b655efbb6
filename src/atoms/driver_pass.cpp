/*
 * Runs one pass of the atom program as a fixed table of step functions, each taking the whole
 * AtomProgram and returning a Flow. RunPass resets the per-pass values and calls the steps in
 * table order; the first result other than Flow::Next ends the pass and goes back to the caller.
 * The file name is asked first because both the listing and the crystal file are named from FNAME.
 */
#include "atoms/driver_pass.hpp"

#include <string_view>

#include "dialogue/pass_files.hpp"
#include "geometry/constants.hpp"
#include "records/data_directories.hpp"

namespace atoms {

using crystal::Flow;

namespace {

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
  // Puckering limit and Cartesian answer are the only values reset; everything else is overwritten
  // by the steps.
  pass.puckering = crystal::PuckeringLimit{};
  pass.ICART = 0;
}

Flow AskFileName(AtomProgram& program) {
  return crystal::AskFileName(program.io.keyboard, program.io.screen, program.pass.FNAME);
}

Flow OpenListingFile(AtomProgram& program) {
  crystal::OpenListingFile(program.io.files, program.run.listing, program.run.listingName,
                           crystal::kAtomListingDirectory, program.pass.FNAME);
  return Flow::Next;
}

Flow AskInputMode(AtomProgram& program) {
  crystal::AskInputMode(program.io.keyboard, program.io.screen, program.io.files,
                        program.pass.FNAME, program.pass.KEYIN, program.pass.crystalFile);
  return Flow::Next;
}

Flow RunPass(AtomProgram& program) {
  RestartPass(program.pass);
  for (PassStep step : kPassSteps) {
    const Flow flow = step(program);
    // EndSection and NewPass alike are passed up unchanged for the caller to act on.
    if (flow != Flow::Next) return flow;
  }
  return Flow::Next;
}

}  // namespace atoms
