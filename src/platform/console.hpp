#pragma once
// The console: one object for screen and keyboard.
//
// Output: the first character of every record is carriage control and is not
// shown: " " next line, "0" one empty line first, "1" new page, "+" back to
// the start of the current line; any other character acts as a blank. A
// record leaves its line open; the advance is made when the next record or
// read comes. A read while a line is open first ends that line.
//
// Input: records are read from a file descriptor through the console's own
// buffer. A record whose last character is Ctrl+Z (0x1A), or the end of the
// stream, is end of input; at a terminal it does not persist.
#include <functional>
#include <string>
#include <string_view>

#include "textio/record_stream.hpp"

namespace platform {

class Console : public textio::RecordSource, public textio::RecordSink {
 public:
  // Reads from `inputFd` and writes to `outputFd` (normally 0 and 1).
  Console(int inputFd = 0, int outputFd = 1);
  ~Console() override;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  bool ReadRecord(std::string& record) override;
  void WriteRecord(std::string_view record) override;
  std::string SourceName() const override { return "keyboard"; }

  // Ends the open line, if any (before the program exits).
  void EndOpenLine();

  // Called before every read from the keyboard (the screen uses it to finish a
  // picture before the program waits).
  void SetBeforeRead(std::function<void()> hook) { beforeRead_ = std::move(hook); }
  // While the console waits for input it also watches `fd` and calls `handler`
  // when it becomes readable (the window uses it to repaint). -1 removes it.
  void SetWaitSource(int fd, std::function<void()> handler);

 private:
  bool FillBuffer();
  void WriteRaw(std::string_view text);

  int inputFd_;
  int outputFd_;
  std::string buffer_;
  std::size_t bufferPos_ = 0;
  bool inputEnded_ = false;
  bool lineOpen_ = false;
  std::function<void()> beforeRead_;
  int waitFd_ = -1;
  std::function<void()> waitHandler_;
};

// While it lives, a terminal on standard input has its suspend character
// disabled so that Ctrl+Z reaches the program as the end-of-input character
// the prompts ask for; the settings are restored on every exit path.
class TerminalGuard {
 public:
  TerminalGuard();
  ~TerminalGuard();
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;
};

}  // namespace platform
