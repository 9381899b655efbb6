// zeto95: Dirichlet domains and coordination polyhedra of the atoms of a
// crystal structure.
#include <exception>
#include <iostream>

#include "atoms/atom_program.hpp"
#include "platform/console.hpp"
#include "platform/screen.hpp"
#include "textio/failure.hpp"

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
    const auto screen = platform::MakeScreen(console);
    atoms::AtomDomainAnalysis(atoms::ProgramIo{console, console, screen.get()});
    console.EndOpenLine();
    return 0;
  } catch (const textio::Failure& failure) {
    EndScreenLine(console);
    std::cerr << "zeto95: " << failure.what() << '\n';
  } catch (const std::exception& failure) {
    EndScreenLine(console);
    std::cerr << "zeto95: internal error: " << failure.what() << '\n';
  }
  return 1;
}
