// kavo95: coordination polyhedra of the voids of a crystal structure, and
// which voids lie inside the polyhedra of others.
#include <exception>
#include <iostream>
#include <memory>

#include "platform/console.hpp"
#include "platform/screen.hpp"
#include "textio/failure.hpp"
#include "voids/void_program.hpp"

namespace {

// Before the error message: the screen's last line is ended (a failure to
// write it cannot be told anywhere).
void EndScreenLine(platform::Console& console) noexcept {
  try {
    console.EndOpenLine();
  } catch (const textio::Failure&) {
  }
}

}  // namespace

int main() {
  platform::TerminalGuard terminal;
  platform::Console console;
  try {
    const std::unique_ptr<platform::Screen> graphics = platform::MakeScreen(console);
    voids::VoidDomainAnalysis(voids::ProgramIo{console, console, *graphics});
    console.EndOpenLine();
    return 0;
  } catch (const textio::Failure& failure) {
    EndScreenLine(console);
    std::cerr << "kavo95: " << failure.what() << '\n';
  } catch (const std::exception& failure) {
    EndScreenLine(console);
    std::cerr << "kavo95: internal error: " << failure.what() << '\n';
  }
  return 1;
}
