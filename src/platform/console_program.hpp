#pragma once
// The frame of every program of the package: the terminal guard and the
// console for the whole run, and the one place where an error becomes the
// message on standard error and the exit status: 1 for a failure of the
// user's input or of the system, 2 for an internal fault.
#include <functional>
#include <string_view>

namespace platform {

inline constexpr int kFailureStatus = 1;
inline constexpr int kInternalFaultStatus = 2;

class Console;
class Screen;

// Runs `body` on the console of the run and ends the screen's open line
// after it; returns the exit status: 0 when `body` returns, kFailureStatus
// when it throws a textio::Failure, told as "<program>: <message>", and
// kInternalFaultStatus for any other exception (a textio::InternalFault, or
// one of the standard library's), told as "<program>: internal error:
// <message>"; each after the open line is ended.
int RunConsoleProgram(std::string_view programName, const std::function<void(Console&)>& body);

// As RunConsoleProgram, for a program that also draws: `body` gets the screen
// of the run besides the console. The screen goes before the console; when
// `body` throws, graphics mode has been left (a picture still open finished)
// before the error message.
int RunDrawingProgram(std::string_view programName,
                      const std::function<void(Console&, Screen&)>& body);

}  // namespace platform
