// ruvazeto: the Dirichlet domain of an atom along a one-dimensional path of
// structures, drawn step by step or with a guaranteed delay.
#include <exception>
#include <iostream>
#include <memory>

#include "animation/animation_program.hpp"
#include "animation/guaranteed_delay.hpp"
#include "platform/console.hpp"
#include "platform/screen.hpp"
#include "textio/failure.hpp"

namespace {

const char* const kProgram = "ruvazeto";

// Before the error message: the drawing is left and the screen's last line
// ended (a failure of either cannot be told anywhere).
void EndScreenOutput(platform::Screen* graphics, platform::Console& console) noexcept {
  try {
    if (graphics != nullptr) graphics->LeaveGraphics();
  } catch (const std::exception&) {
  }
  try {
    console.EndOpenLine();
  } catch (const textio::Failure&) {
  }
}

}  // namespace

int main() {
  platform::TerminalGuard terminal;
  platform::Console console;
  std::unique_ptr<platform::Screen> graphics;
  try {
    graphics = platform::MakeScreen(console);
    animation::SystemTimeOfDay clock;
    animation::PathAnimation({console, console, *graphics, clock});
    console.EndOpenLine();
    return 0;
  } catch (const textio::Failure& failure) {
    EndScreenOutput(graphics.get(), console);
    std::cerr << kProgram << ": " << failure.what() << '\n';
  } catch (const std::exception& failure) {
    EndScreenOutput(graphics.get(), console);
    std::cerr << kProgram << ": internal error: " << failure.what() << '\n';
  }
  return 1;
}
