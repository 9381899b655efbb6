/*
 * Implements the console over two file descriptors. WriteRecord turns each record's control
 * character into the bytes that end the previous record, then writes them with the text and leaves
 * the line open. ReadRecord runs the before-read hook, flushes open files and ends the open line;
 * NextLine then cuts lines from buffer_, which FillBuffer refills once WaitForInput has polled the
 * keyboard and any wait source. lineOpen_ is the state both directions share. TerminalGuard keeps
 * the saved terminal settings in static storage and restores them from its destructor, at exit or
 * from a signal handler.
 */
#include "platform/console.hpp"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/signal_actions.hpp"
#include "platform/text_file.hpp"
#include "textio/failure.hpp"

namespace platform {

namespace {

constexpr char kCtrlZ = '\x1a';
constexpr std::size_t kReadChunk = 4096;

std::string SystemError(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

Console::Console(int inputFd, int outputFd) : inputFd_(inputFd), outputFd_(outputFd) {}

Console::~Console() {
  // The result of WriteRaw is ignored here, so no exception leaves the destructor.
  if (lineOpen_) WriteRaw("\n");
}

void Console::SetWaitSource(int fd, std::function<void()> handler) {
  waitFd_ = fd;
  // A negative descriptor also drops the handler, so WaitForInput can never call a stale one.
  waitHandler_ = fd >= 0 ? std::move(handler) : nullptr;
}

// ---- output ---------------------------------------------------------------

void Console::WriteRecord(std::string_view record) {
  // An empty record acts as one blank: with a line open it writes just "\n".
  const char control = record.empty() ? ' ' : record.front();
  pending_.clear();
  switch (control) {
    case '0':
      // With a line open, the first "\n" ends that line and the second leaves one empty line.
      pending_ = lineOpen_ ? "\n\n" : "\n";
      break;
    case '1':
      pending_ = lineOpen_ ? "\n\f" : "\f";
      break;
    case '+':
      // With no line open the cursor is already at the start of a line, so nothing is written
      // before the text.
      if (lineOpen_) pending_ = "\r";
      break;
    default:
      if (lineOpen_) pending_ = "\n";
      break;
  }
  if (!record.empty()) pending_.append(record.substr(1));
  // Every record, even an empty one, leaves its line open until the next record or read.
  lineOpen_ = true;
  if (!WriteRaw(pending_)) throw textio::Failure(SystemError("cannot write to the screen"));
}

void Console::EndOpenLine() {
  if (!lineOpen_) return;
  // The flag is cleared before the write, so after a failed write a later call (as on the error
  // path) does not write again.
  lineOpen_ = false;
  if (!WriteRaw("\n")) throw textio::Failure(SystemError("cannot write to the screen"));
}

bool Console::WriteRaw(std::string_view text) {
  // write may take fewer bytes than asked, so the loop writes the rest; errno is kept for
  // SystemError on failure.
  while (!text.empty()) {
    const ssize_t n = ::write(outputFd_, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// ---- input ----------------------------------------------------------------

bool Console::ReadRecord(std::string& record) {
  if (beforeRead_) beforeRead_();
  // While the program waits for the user, the files hold all written to them.
  FlushOpenFiles();
  EndOpenLine();
  if (!NextLine(record)) return false;
  // A record ending in Ctrl+Z, such as "ab\x1a", reports end of input, even though `record` still
  // holds the line.
  if (!record.empty() && record.back() == kCtrlZ) return false;
  return true;
}

// A line ends at the first carriage return or line feed; a carriage return
// directly followed by a line feed is one line end.
bool Console::NextLine(std::string& line) {
  for (;;) {
    const std::size_t end = buffer_.find_first_of("\r\n", bufferPos_);
    // A CR that is the last byte read may be the first half of a CR LF split across reads, so more
    // input is read before deciding.
    const bool crAtBufferEnd = end != std::string::npos && buffer_[end] == '\r' &&
                               end + 1 == buffer_.size();
    if (end != std::string::npos && !crAtBufferEnd) {
      line.assign(buffer_, bufferPos_, end - bufferPos_);
      bufferPos_ = end + 1;
      // For "ab\r\ncd": end is 2, the line is "ab", bufferPos_ becomes 3 and then 4, past the LF.
      if (buffer_[end] == '\r' && buffer_[bufferPos_] == '\n') ++bufferPos_;
      return true;
    }
    // Keep only the unfinished line before reading on.
    buffer_.erase(0, bufferPos_);
    bufferPos_ = 0;
    if (!FillBuffer()) {
      // The stream ended: an unfinished last line is a record of its own.
      if (buffer_.empty()) return false;
      // A lone CR at the very end of the stream is a line end, not part of the line.
      if (buffer_.back() == '\r') buffer_.pop_back();
      line.swap(buffer_);
      buffer_.clear();
      return true;
    }
  }
}

bool Console::FillBuffer() {
  char chunk[kReadChunk];
  for (;;) {
    WaitForInput();
    const ssize_t n = ::read(inputFd_, chunk, sizeof chunk);
    if (n > 0) {
      buffer_.append(chunk, static_cast<std::size_t>(n));
      return true;
    }
    if (n == 0) return false;
    // Interrupted or not-yet-ready reads go back to waiting rather than failing.
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
    throw textio::Failure(SystemError("cannot read from the keyboard"));
  }
}

void Console::WaitForInput() {
  for (;;) {
    pollfd fds[2] = {{inputFd_, POLLIN, 0}, {waitFd_, POLLIN, 0}};
    const nfds_t count = waitFd_ >= 0 ? 2 : 1;
    // A timeout of -1 waits with no limit; only the first `count` entries are polled.
    if (::poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      throw textio::Failure(SystemError("cannot wait for the keyboard"));
    }
    // The wait source is served before the keyboard is checked, so a repaint still happens when
    // both are ready at once.
    if (count == 2 && (fds[1].revents & POLLIN) != 0 && waitHandler_) waitHandler_();
    // Readable, closed or in error: the read itself tells which.
    if (fds[0].revents != 0) return;
  }
}

// ---- terminal settings ----------------------------------------------------

namespace {

// Kept in static storage so that the exit and signal handlers can reach them.
termios savedSettings;
// volatile sig_atomic_t because the signal handler reads and clears it.
volatile sig_atomic_t settingsChanged = 0;
bool exitHandlerRegistered = false;
constexpr int kGuardedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction savedActions[std::size(kGuardedSignals)];

// Clearing the flag makes later calls do nothing, so the destructor, exit and signal paths restore
// the settings at most once.
void RestoreSettings() {
  if (settingsChanged) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &savedSettings);
    settingsChanged = 0;
  }
}

extern "C" void RestoreAtExit() { RestoreSettings(); }

extern "C" void RestoreOnSignal(int signal) {
  RestoreSettings();
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  // The default action is reinstated before re-raising, so the process ends as the signal would
  // have ended it.
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  ::raise(signal);
}

}  // namespace

TerminalGuard::TerminalGuard() {
  // Does nothing while settings are already changed, or when standard input is not a terminal.
  if (settingsChanged || !::isatty(STDIN_FILENO)) return;
  if (::tcgetattr(STDIN_FILENO, &savedSettings) != 0) return;
  termios changed = savedSettings;
  // A disabled suspend character lets Ctrl+Z arrive as ordinary data in the line.
  changed.c_cc[VSUSP] = _POSIX_VDISABLE;
#ifdef VDSUSP
  changed.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
  if (!exitHandlerRegistered) {
    // The exit handler is registered at most once per process; atexit cannot unregister it.
    std::atexit(RestoreAtExit);
    exitHandlerRegistered = true;
  }
  if (::tcsetattr(STDIN_FILENO, TCSANOW, &changed) != 0) return;
  // Set only after the change succeeded, so restoration never writes settings that were never
  // saved.
  settingsChanged = 1;
  InstallSignalHandler(kGuardedSignals, std::size(kGuardedSignals), RestoreOnSignal, savedActions);
}

TerminalGuard::~TerminalGuard() {
  if (!settingsChanged) return;
  RestoreSettings();
  // Puts back the signal actions that were in place before the constructor installed its own.
  RestoreSignalActions(kGuardedSignals, std::size(kGuardedSignals), savedActions);
}

}  // namespace platform
