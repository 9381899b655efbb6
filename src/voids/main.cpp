// kavo95: coordination polyhedra of the voids of a crystal structure, and
// which voids lie inside the polyhedra of others.
#include "platform/console.hpp"
#include "platform/console_program.hpp"
#include "platform/screen.hpp"
#include "voids/void_program.hpp"

int main() {
  return platform::RunDrawingProgram(
      "kavo95", [](platform::Console& console, platform::Screen& graphics) {
        voids::VoidDomainAnalysis(voids::ProgramIo{console, console, graphics});
      });
}
