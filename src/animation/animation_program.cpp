/*
 * Runs the path animation: start-up values are set once and the banner is shown. Then passes run
 * one after another, each followed by the end menu, whose answer picks how the next pass starts.
 * End of input at the menu ends the loop and so the program. The AnimationProgram, with every
 * table and setting in it, lives across all passes.
 */
#include "animation/animation_program.hpp"

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>

#include "animation/animation_pass.hpp"
#include "geometry/constants.hpp"
#include "textio/free_format.hpp"
#include "textio/records.hpp"

namespace animation {

using textio::Handling;
using textio::ReadStatus;

namespace {

void StartUp(RunState& run) {
  run.PI = crystal::kPi<double>;
  // Derived from the PI just set, so PI must be assigned before this line.
  run.DEG2RAD = run.PI / 180;
  run.IDELAY = kStartDelay;
}

void ShowBanner(textio::RecordSink& screen) {
  screen.WriteRecord(" RUVAZETO");
  textio::WriteEmptyRecords(screen, 1);
  screen.WriteRecord(" Program for the calculation of Dirichlet domains");
  screen.WriteRecord("           (changes along a one-dimensional path)");
  textio::WriteEmptyRecords(screen, 1);
  screen.WriteRecord(" Give  strg+z  for termination");
}

// The next pass the answer asks for; none when the program ends.
std::optional<PassStart> EndMenu(const AnimationIo& io) {
  textio::WriteEmptyRecords(io.screen, 2);
  io.screen.WriteRecord(" END RUVAZETO,    give  strg+z  for termination");
  textio::Record().Blanks(27).Text("2  for repetition without changes").WriteTo(io.screen);
  textio::Record().Blanks(27).Text("1  for repetition with changes").WriteTo(io.screen);
  textio::Record().Blanks(27).Text("0  for restart with new data").WriteTo(io.screen);
  std::int32_t answer = 0;
  if (textio::ReadFreeFormat(io.keyboard, {&answer}, Handling::EndOfInput) ==
      ReadStatus::EndOfInput) {
    return std::nullopt;
  }
  switch (answer) {
    case 2:
      return PassStart::RepeatUnchanged;
    case 1:
      return PassStart::RepeatWithChanges;
    // Any answer other than 1 or 2, including 0 and negative numbers, restarts with new data.
    default:
      return PassStart::NewData;
  }
}

}  // namespace

void PathAnimation(AnimationIo io) {
  // The tables of the construction live here for the whole run.
  const auto program = std::make_unique<AnimationProgram>(io);
  StartUp(program->run);
  ShowBanner(io.screen);
  // The first pass always begins at the name prompt; every later pass starts as the menu answer
  // says.
  std::optional<PassStart> start = PassStart::NewData;
  while (start) {
    RunPass(*program, *start);
    start = EndMenu(io);
  }
}

}  // namespace animation
