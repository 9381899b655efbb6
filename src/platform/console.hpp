#pragma once
// The console: one object for screen and keyboard.
//
// Output: the first character of every record is carriage control and is not
// shown: " " next line, "0" one empty line first, "1" new page, "+" back to
// the start of the current line; any other character acts as a blank, and an
// empty record counts as a record holding one blank. A record leaves its line
// open; the advance is made when the next record or read comes. When no line
// is open (at program start and after the user's input line) a blank advances
// nothing and "0" gives one line end.
//
// Bytes written for the advance before a record:
//              line open   no line open
//   " "        "\n"        ""
//   "0"        "\n\n"      "\n"
//   "1"        "\n\f"      "\f"
//   "+"        "\r"        ""
// A new page is a form feed at the start of a line: a pager or printer starts
// a new page there, a terminal moves down one line, and nothing the user has
// read so far is wiped off the screen.
//
// Input: records are read from a file descriptor through the console's own
// buffer; a record ends at the first CR or LF (CR LF counting as one). A read while
// a line is open first ends that line. A record whose last character is
// Ctrl+Z (0x1A), or the end of the stream, is end of input; what precedes the
// Ctrl+Z on its record is dropped. End of input does not persist: the next
// read waits for new input (at the end of a pipe it meets the end again).
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "textio/record_stream.hpp"

namespace platform {

class Console : public textio::RecordSource, public textio::RecordSink {
 public:
  // Reads from `inputFd` and writes to `outputFd` (normally 0 and 1).
  Console(int inputFd = 0, int outputFd = 1);
  ~Console() override;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Throws textio::Failure when the input cannot be read.
  bool ReadRecord(std::string& record) override;
  // Throws textio::Failure when the output cannot be written.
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
  // Appends what the input holds to the buffer, waiting for it; false at the
  // end of the stream.
  bool FillBuffer();
  // Waits until the input is readable, serving the wait source meanwhile.
  void WaitForInput();
  // Takes the next line (up to LF, or the rest at the end of the stream) out
  // of the buffer; false when the stream ended with nothing left.
  bool NextLine(std::string& line);
  bool WriteRaw(std::string_view text);

  int inputFd_;
  int outputFd_;
  std::string buffer_;
  std::size_t bufferPos_ = 0;
  bool lineOpen_ = false;
  std::string pending_;  // advance and record text of one WriteRecord
  std::function<void()> beforeRead_;
  int waitFd_ = -1;
  std::function<void()> waitHandler_;
};

// While it lives, a terminal on standard input has its suspend character
// disabled so that Ctrl+Z reaches the program as the end-of-input character
// the prompts ask for. Canonical mode (line editing) stays on, so a Ctrl+Z
// arrives as a character of the line, followed by ENTER. The saved settings
// are restored when the guard goes, at exit, and on SIGINT, SIGTERM, SIGHUP
// and SIGQUIT (the signal is then raised again with its default action).
class TerminalGuard {
 public:
  TerminalGuard();
  ~TerminalGuard();
  TerminalGuard(const TerminalGuard&) = delete;
  TerminalGuard& operator=(const TerminalGuard&) = delete;
};

}  // namespace platform
