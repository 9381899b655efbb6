#include "platform/console_program.hpp"

#include <exception>
#include <iostream>
#include <memory>

#include "platform/console.hpp"
#include "platform/screen.hpp"
#include "platform/text_file.hpp"
#include "textio/failure.hpp"

namespace platform {

namespace {

// Before the error message: the screen's last line is ended (a failure to
// write it cannot be told anywhere).
void EndScreenLine(Console& console) noexcept {
  try {
    console.EndOpenLine();
  } catch (const textio::Failure&) {
  }
}

}  // namespace

int RunConsoleProgram(std::string_view programName, const std::function<void(Console&)>& body) {
  TerminalGuard terminal;
  Console console;
  try {
    body(console);
    // A file whose last records could not be written as it went.
    const std::string lostWrite = TakeUnreportedWriteFailure();
    if (!lostWrite.empty()) throw textio::Failure(lostWrite);
    console.EndOpenLine();
    return 0;
  } catch (const textio::Failure& failure) {
    EndScreenLine(console);
    std::cerr << programName << ": " << failure.what() << '\n';
    return kFailureStatus;
  } catch (const std::exception& fault) {
    EndScreenLine(console);
    std::cerr << programName << ": internal error: " << fault.what() << '\n';
  }
  return kInternalFaultStatus;
}

int RunDrawingProgram(std::string_view programName,
                      const std::function<void(Console&, Screen&)>& body) {
  return RunConsoleProgram(programName, [&body](Console& console) {
    // A screen that goes while unwinding leaves graphics mode on its way.
    const std::unique_ptr<Screen> screen = MakeScreen(console, ".");
    body(console, *screen);
    // The open line is ended before the screen goes (its going may tell a
    // picture file on standard error); the ending after the body then finds
    // no open line.
    console.EndOpenLine();
  });
}

}  // namespace platform
