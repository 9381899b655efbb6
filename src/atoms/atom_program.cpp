#include "atoms/atom_program.hpp"

#include <memory>
#include <string_view>

#include "atoms/driver_pass.hpp"
#include "dialogue/run_dialogue.hpp"

namespace atoms {

namespace {

constexpr std::string_view kDescription[] = {
    " Program for the calculation of Dirichlet domains",
    "                       and of coordination polyhedra",
};

// The ListingFile stays open through the end section: the next pass may
// continue it.
constexpr crystal::RunVariant kRun{"ZETO95", kDescription, 0};

crystal::RunDialogueIo RunIo(AtomProgram& program) {
  return {program.io.keyboard, program.io.screen, program.run.listing, program.pass.crystalFile,
          program.pass.voidFile};
}

}  // namespace

void AtomDomainAnalysis(ProgramIo io) {
  // The tables of the construction live here for the whole run.
  const auto program = std::make_unique<AtomProgram>(io);
  crystal::RunAnalysis(RunIo(*program), kRun, program->run,
                       [&program] { return RunPass(*program); });
}

}  // namespace atoms
