// kavo95: coordination polyhedra of the voids of a crystal structure, and
// which voids lie inside the polyhedra of others.
#include "platform/console.hpp"
#include "platform/console_program.hpp"
#include "platform/file_system.hpp"
#include "platform/screen.hpp"
#include "voids/void_program.hpp"

int main() {
  return platform::RunDrawingProgram(
      "kavo95", [](platform::Console& console, platform::Screen& graphics) {
        platform::DiskFiles files;
        voids::VoidDomainAnalysis(voids::ProgramIo{console, console, graphics, files});
      });
}
