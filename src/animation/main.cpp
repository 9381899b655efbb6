// ruvazeto: the Dirichlet domain of an atom along a one-dimensional path of
// structures, drawn step by step or with a guaranteed delay.
#include "animation/animation_program.hpp"
#include "animation/guaranteed_delay.hpp"
#include "platform/console.hpp"
#include "platform/console_program.hpp"
#include "platform/screen.hpp"

int main() {
  return platform::RunDrawingProgram(
      "ruvazeto", [](platform::Console& console, platform::Screen& graphics) {
        animation::SystemTimeOfDay clock;
        animation::PathAnimation({console, console, graphics, clock});
      });
}
