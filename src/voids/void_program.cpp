#include "voids/void_program.hpp"

#include <memory>
#include <string_view>

#include "dialogue/run_dialogue.hpp"
#include "voids/void_pass.hpp"

namespace voids {

namespace {

constexpr std::string_view kDescription[] = {
    " Program for the calculation of coordination polyhedra for voids",
};

// The ListingFile stays open through the end section: the next pass may
// continue it, after the three empty records that a restart writes.
constexpr crystal::RunVariant kRun{"KAVO95", kDescription, 3};

crystal::RunDialogueIo RunIo(VoidProgram& program) {
  return {program.io.keyboard, program.io.screen, program.run.listing, program.pass.crystalFile,
          program.pass.voidFile};
}

}  // namespace

void VoidDomainAnalysis(ProgramIo io) {
  // The tables of the construction live here for the whole run.
  const auto program = std::make_unique<VoidProgram>(io);
  crystal::RunAnalysis(RunIo(*program), kRun, program->run,
                       [&program] { return RunPass(*program); });
}

}  // namespace voids
