// ruvazeto: the Dirichlet domain of an atom along a one-dimensional path of
// structures, drawn step by step or with a guaranteed delay.
#include "animation/animation_program.hpp"
#include "platform/clock.hpp"
#include "platform/console.hpp"
#include "platform/console_program.hpp"
#include "platform/file_system.hpp"
#include "platform/screen.hpp"

int main() {
  return platform::RunDrawingProgram(
      "ruvazeto", [](platform::Console& console, platform::Screen& graphics) {
        platform::SystemTimeOfDay clock;
        platform::DiskFiles files;
        animation::PathAnimation({console, console, graphics, clock, files});
      });
}
