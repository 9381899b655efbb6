// ruvalerp: refines a PathFile for ruvazeto by linear interpolation.
#include <exception>
#include <iostream>

#include "paths/path_interpolator.hpp"
#include "platform/console.hpp"
#include "textio/failure.hpp"

namespace {

const char* const kProgram = "ruvalerp";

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
    paths::PathInterpolator({console, console});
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
