// The frame of every program: how an error thrown by a program's body becomes
// the message on standard error and the exit status.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/console.hpp"
#include "platform/console_program.hpp"
#include "textio/failure.hpp"

namespace {

// One scenario: the body run inside the frame, the status it must produce, and the exact
// standard-error text, which is empty when the body just returns.
struct Case {
  const char* what;
  std::function<void()> body;
  int status;
  std::string message;
};

TEST(ConsoleProgram, ErrorsBecomeMessageAndStatus) {
  const std::vector<Case> cases = {
      {"returns", [] {}, 0, ""},
      {"user failure", [] { throw textio::Failure("end of input on keyboard"); },
       platform::kFailureStatus, "prog: end of input on keyboard\n"},
      {"internal fault", [] { throw textio::InternalFault("face table: entry 101"); },
       platform::kInternalFaultStatus, "prog: internal error: face table: entry 101\n"},
      {"library exception", [] { throw std::out_of_range("vector"); },
       platform::kInternalFaultStatus, "prog: internal error: vector\n"},
  };
  // Standard error is captured around each run on its own, so one case's message cannot run into
  // the next one's.
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    // The console passed in is ignored, so only the frame's error handling is exercised, with
    // "prog" as the name that prefixes each message.
    const int status = platform::RunConsoleProgram("prog", [&c](platform::Console&) { c.body(); });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.what;
    EXPECT_EQ(status, c.status) << c.what;
  }
  // A caller must be able to tell the two kinds of error apart by the status alone.
  EXPECT_NE(platform::kFailureStatus, platform::kInternalFaultStatus);
}

}  // namespace
