// zeto95: Dirichlet domains and coordination polyhedra of the atoms of a
// crystal structure.
#include "atoms/atom_program.hpp"
#include "platform/console.hpp"
#include "platform/console_program.hpp"
#include "platform/file_system.hpp"
#include "platform/screen.hpp"

int main() {
  return platform::RunDrawingProgram(
      "zeto95", [](platform::Console& console, platform::Screen& graphics) {
        platform::DiskFiles files;
        atoms::AtomDomainAnalysis(atoms::ProgramIo{console, console, files, graphics});
      });
}
