// ruvagen1 ... ruvagen5: the PathFile of one fixed example for ruvazeto. The
// build makes one program per example, selected by RUVAGEN_EXAMPLE (1 to 5).
#include <string>

#include "paths/path_examples.hpp"
#include "paths/path_generator.hpp"
#include "platform/console.hpp"
#include "platform/console_program.hpp"
#include "platform/file_system.hpp"

#ifndef RUVAGEN_EXAMPLE
#error "RUVAGEN_EXAMPLE (1 to 5) selects the example of this program"
#endif
static_assert(RUVAGEN_EXAMPLE >= 1 && RUVAGEN_EXAMPLE <= paths::kExampleCount,
              "RUVAGEN_EXAMPLE selects one of the five examples");

int main() {
  const std::string program = "ruvagen" + std::to_string(RUVAGEN_EXAMPLE);
  return platform::RunConsoleProgram(program, [](platform::Console& console) {
    platform::DiskFiles files;
    paths::PathGenerator(paths::PathExamples()[RUVAGEN_EXAMPLE - 1], {console, console, files});
  });
}
