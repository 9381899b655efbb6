#include "voids/void_program.hpp"

#include <cmath>
#include <cstdint>
#include <memory>

#include "crystal/flow.hpp"
#include "textio/free_format.hpp"
#include "textio/records.hpp"
#include "voids/void_pass.hpp"

namespace voids {

using crystal::Flow;
using textio::Handling;
using textio::ReadStatus;

namespace {

// 4 pi / 100: percent of the full sphere to steradian.
constexpr float kPercentToSteradian = 0.1256637f;

enum class EndAnswer { Restart, Finish };

void StartUp(RunState& run) {
  run.PI = 2 * std::acos(0.0f);
  run.DEG2RAD = run.PI / 180;
  run.OMLIM = 0.5f;
  run.PROJX = 0.15f;
  run.PROJY = -0.2598f;
}

void ShowBanner(textio::RecordSink& screen) {
  screen.WriteRecord(" KAVO95");
  textio::WriteEmptyRecords(screen, 1);
  screen.WriteRecord(" Program for the calculation of coordination polyhedra for voids");
  screen.WriteRecord("    Re-created for Linux as part of a package of nine");
  screen.WriteRecord("    console programs for the geometry of crystal structures");
  screen.WriteRecord("    (Dirichlet domains, voids, paths of structures)");
  textio::WriteEmptyRecords(screen, 1);
  screen.WriteRecord(" Give  strg+z  for termination");
}

// 0 keeps the built-in parameters; any other answer asks for new ones.
bool AskWhetherToChange(const ProgramIo& io) {
  textio::WriteEmptyRecords(io.screen, 2);
  io.screen.WriteRecord(" Do you want to change general control parameters ?");
  io.screen.WriteRecord("    0 = no");
  io.screen.WriteRecord("    1 = yes");
  std::int32_t answer = 0;
  textio::ReadFreeFormat(io.keyboard, {&answer}, Handling::None);
  return answer != 0;
}

void AskProjectionParameters(const ProgramIo& io, RunState& run) {
  io.screen.WriteRecord(" Default values of the parameters for inclined projection of polyhedra :");
  io.screen.WriteRecord("    projection angle    30 degrees,");
  io.screen.WriteRecord("    reduction factor    0.3 .");
  io.screen.WriteRecord(" Give new values.");
  textio::ReadFreeFormat(io.keyboard, {&run.PANGLE, &run.PFACT}, Handling::None);
  run.PROJX = std::sin(run.PANGLE * run.DEG2RAD) * run.PFACT;
  run.PROJY = -std::cos(run.PANGLE * run.DEG2RAD) * run.PFACT;
}

void AskSolidAngleLimit(const ProgramIo& io, RunState& run) {
  io.screen.WriteRecord(" Default value of the limit for the spatial angle ");
  io.screen.WriteRecord(
      " corresponding to a neighbour in the coordination polyhedron :  0.5  percent");
  io.screen.WriteRecord(" Give new value.");
  textio::ReadFreeFormat(io.keyboard, {&run.OMLIM}, Handling::None);
}

void AskControlParameters(VoidProgram& program) {
  if (AskWhetherToChange(program.io)) {
    AskProjectionParameters(program.io, program.run);
    AskSolidAngleLimit(program.io, program.run);
  }
  program.run.OMLIM = program.run.OMLIM * kPercentToSteradian;
}

void ClosePassFiles(PassState& pass) {
  pass.crystalFile.Close();
  pass.voidFile.Close();
}

// The ListingFile stays open: the next pass may continue it, after the three
// empty records that a restart writes.
EndAnswer EndSection(VoidProgram& program) {
  textio::RecordSink& screen = program.io.screen;
  textio::WriteEmptyRecords(screen, 2);
  screen.WriteRecord(" END KAVO95,    give  strg+z  for termination");
  textio::Record().Blanks(27).Text("0  for restart").WriteTo(screen);
  ClosePassFiles(program.pass);
  std::int32_t answer = 0;
  const ReadStatus status =
      textio::ReadFreeFormat(program.io.keyboard, {&answer}, Handling::EndOfInput);
  if (status == ReadStatus::EndOfInput) return EndAnswer::Finish;
  if (program.run.listing.IsOpen()) textio::WriteEmptyRecords(program.run.listing, 3);
  return EndAnswer::Restart;
}

}  // namespace

void VoidDomainAnalysis(ProgramIo io) {
  // The tables of the construction live here for the whole run.
  const auto program = std::make_unique<VoidProgram>(io);
  StartUp(program->run);
  ShowBanner(io.screen);
  AskControlParameters(*program);
  for (;;) {
    const Flow flow = RunPass(*program);
    if (flow == Flow::NewPass) {
      ClosePassFiles(program->pass);
      continue;
    }
    if (EndSection(*program) == EndAnswer::Finish) break;
  }
  program->run.listing.Close();
}

}  // namespace voids
