// ruvagen1 ... ruvagen5: the PathFile of one fixed example for ruvazeto. The
// build makes one program per example, selected by RUVAGEN_EXAMPLE (1 to 5).
#include <exception>
#include <iostream>
#include <string>

#include "paths/path_examples.hpp"
#include "paths/path_generator.hpp"
#include "platform/console.hpp"
#include "textio/failure.hpp"

#ifndef RUVAGEN_EXAMPLE
#error "RUVAGEN_EXAMPLE (1 to 5) selects the example of this program"
#endif
static_assert(RUVAGEN_EXAMPLE >= 1 && RUVAGEN_EXAMPLE <= paths::kExampleCount,
              "RUVAGEN_EXAMPLE selects one of the five examples");

namespace {

const std::string kProgram = "ruvagen" + std::to_string(RUVAGEN_EXAMPLE);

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
    paths::PathGenerator(paths::PathExamples()[RUVAGEN_EXAMPLE - 1], {console, console});
    console.EndOpenLine();
    return 0;
  } catch (const textio::Failure& failure) {
    EndScreenLine(console);
    std::cerr << kProgram << ": " << failure.what() << '\n';
  } catch (const std::exception& failure) {
    EndScreenLine(console);
    std::cerr << kProgram << ": internal error: " << failure.what() << '\n';
  }
  return 1;
}
