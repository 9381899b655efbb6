/*
 * Exercises the console through pipes and pseudo-terminals. ConsoleRig types the input into a pipe
 * and closes its write end, so each read returns a typed record or meets end of input. The screen
 * pipe is drained without blocking, to compare what was rendered. The rendering cases check how
 * each record's first character becomes line ends, returns or form feeds, and how reads end an
 * open line. The terminal tests run the guard in a forked child whose standard input is a
 * pseudo-terminal slave, and check the settings from the parent afterwards.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/console.hpp"

namespace {

// A pipe whose ends close with the object.
struct Pipe {
  // Each descriptor is -1 once closed, so closing twice, or destroying after an explicit close,
  // does nothing.
  int readEnd = -1;
  int writeEnd = -1;
  Pipe() {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    readEnd = fds[0];
    writeEnd = fds[1];
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  void CloseRead() {
    if (readEnd >= 0) ::close(readEnd);
    readEnd = -1;
  }
  void CloseWrite() {
    if (writeEnd >= 0) ::close(writeEnd);
    writeEnd = -1;
  }
  void Write(std::string_view text) const {
    // A short or failed write fails the current test; the function returns void so that ASSERT_EQ
    // may return from it early.
    ASSERT_EQ(::write(writeEnd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  // With the read end made non-blocking, the loop stops at -1 once the pipe is empty instead of
  // waiting, so it returns everything written so far even while the write end is still open.
  std::string ReadAvailable() const {
    ::fcntl(readEnd, F_SETFL, O_NONBLOCK);
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(readEnd, buf, sizeof buf)) > 0)
      text.append(buf, static_cast<std::size_t>(n));
    return text;
  }
};

// A console between two pipes: the test types into `keyboard` and reads
// what reached `screen`.
struct ConsoleRig {
  Pipe keyboard;
  Pipe screen;
  std::unique_ptr<platform::Console> console;
  // The text is typed and the write end closed before the console exists, so the keyboard holds
  // exactly `typed` and then end of input; with nothing typed, the first read meets end of input.
  explicit ConsoleRig(std::string_view typed = "") {
    keyboard.Write(typed);
    keyboard.CloseWrite();
    console = std::make_unique<platform::Console>(keyboard.readEnd, screen.writeEnd);
  }
};

// "W:text" writes the record, "R" reads one record.
struct RenderingCase {
  const char* what;
  std::vector<std::string> steps;
  std::string typed;
  std::string shown;
};

TEST(ConsoleRendering, CarriageControlAndOpenLine) {
  const std::vector<RenderingCase> cases = {
      {"blank at program start advances nothing", {"W: A", "W: B"}, "", "A\nB"},
      {"zero at program start gives one line end", {"W:0A"}, "", "\nA"},
      {"zero after an open line leaves an empty line", {"W: A", "W:0B"}, "", "A\n\nB"},
      {"plus overwrites the current line", {"W: AAA", "W:+B"}, "", "AAA\rB"},
      {"plus at program start advances nothing", {"W:+A"}, "", "A"},
      {"empty record is one blank", {"W: A", "W:", "W: B"}, "", "A\n\nB"},
      {"other control characters act as a blank", {"W:xA", "W:9B"}, "", "A\nB"},
      {"new page is a form feed at the start of a line", {"W: A", "W:1B"}, "", "A\n\fB"},
      {"new page at program start", {"W:1A"}, "", "\fA"},
      {"a read ends the open line", {"W: A", "R", "W: B"}, "x\n", "A\nB"},
      {"zero after the user's line gives one line end", {"W: A", "R", "W:0B"}, "x\n", "A\n\nB"},
      {"a read with no line open writes nothing", {"R", "W: A"}, "x\n", "A"},
      {"a read at end of input also ends the line", {"W: A", "R", "W: B"}, "", "A\nB"},
  };
  for (const auto& c : cases) {
    ConsoleRig rig(c.typed);
    std::string record;
    for (const auto& step : c.steps) {
      if (step == "R") {
        rig.console->ReadRecord(record);
      } else {
        // substr(2) drops the "W:" prefix, so "W:" alone writes an empty record and "W: A" writes
        // a blank carriage control followed by A.
        rig.console->WriteRecord(step.substr(2));
      }
    }
    // For example, "W: A" then "W:0B" shows A, the line end that closes it, and then the zero's
    // extra line end before B.
    EXPECT_EQ(rig.screen.ReadAvailable(), c.shown) << c.what;
  }
}

TEST(ConsoleRendering, OpenLineIsEndedAtTheEnd) {
  ConsoleRig rig;
  rig.console->WriteRecord(" A");
  rig.console->EndOpenLine();
  // The second call finds no line open and adds nothing, so only one line end appears.
  rig.console->EndOpenLine();
  EXPECT_EQ(rig.screen.ReadAvailable(), "A\n");
  rig.console->WriteRecord(" B");
  // Destroying the console ends the line that is still open, just as EndOpenLine does.
  rig.console.reset();
  EXPECT_EQ(rig.screen.ReadAvailable(), "B\n");
}

// Each read: the record, or "<end>" for end of input.
std::vector<std::string> ReadAll(platform::Console& console, int reads) {
  std::vector<std::string> got;
  std::string record;
  // A false return means end of input, and the record's contents are not used.
  for (int i = 0; i < reads; ++i) got.push_back(console.ReadRecord(record) ? record : "<end>");
  return got;
}

TEST(ConsoleInput, RecordsAndEndOfInput) {
  struct Case {
    const char* what;
    std::string typed;
    std::vector<std::string> reads;
  };
  const std::vector<Case> cases = {
      {"LF and CR LF line ends", "a\r\nb\n\nc d\n", {"a", "b", "", "c d", "<end>"}},
      {"a carriage return alone ends a record", "1\r2\n3 4\r5 6\r", {"1", "2", "3 4", "5 6", "<end>"}},
      {"an unfinished last line is a record", "a\nlast", {"a", "last", "<end>"}},
      {"end of the stream persists at a pipe", "", {"<end>", "<end>"}},
      {"Ctrl+Z alone", "\x1a\nnext\n", {"<end>", "next", "<end>"}},
      {"values before Ctrl+Z are dropped", "1 2\x1a\n3\n", {"<end>", "3", "<end>"}},
      {"Ctrl+Z before CR LF", "1\x1a\r\n", {"<end>", "<end>"}},
      {"Ctrl+Z not last is an ordinary character",
       "\x1a"
       "1\n",
       {"\x1a"
        "1",
        "<end>"}},
  };
  for (const auto& c : cases) {
    ConsoleRig rig(c.typed);
    EXPECT_EQ(ReadAll(*rig.console, static_cast<int>(c.reads.size())), c.reads) << c.what;
  }
}

TEST(ConsoleInput, LongRecordsSpanSeveralBufferFills) {
  const std::string longLine(10000, 'x');
  // Two records of ten thousand characters and more, the second ending in y, must each come back
  // whole.
  ConsoleRig rig(longLine + "\n" + longLine + "y\n");
  EXPECT_EQ(ReadAll(*rig.console, 3),
            (std::vector<std::string>{longLine, longLine + "y", "<end>"}));
}

TEST(ConsoleInput, HookRunsBeforeEveryRead) {
  ConsoleRig rig("a\n");
  int calls = 0;
  rig.console->SetBeforeRead([&] { ++calls; });
  // The second read meets end of input, yet the hook still runs, so it counts read attempts rather
  // than records.
  ReadAll(*rig.console, 2);
  EXPECT_EQ(calls, 2);
}

TEST(ConsoleInput, WaitSourceIsServedWhileWaiting) {
  // The keyboard has nothing yet; the wait source is readable. Its handler
  // drains it and only then types the line, so the read must have served it.
  Pipe keyboard, screen, events;
  // The keyboard's write end stays open, so without the wait source this read would block forever.
  platform::Console console(keyboard.readEnd, screen.writeEnd);
  events.Write("e");
  int served = 0;
  console.SetWaitSource(events.readEnd, [&] {
    char c;
    ASSERT_EQ(::read(events.readEnd, &c, 1), 1);
    ++served;
    keyboard.Write("typed\n");
  });
  std::string record;
  ASSERT_TRUE(console.ReadRecord(record));
  EXPECT_EQ(record, "typed");
  EXPECT_EQ(served, 1);
  // Removing the source and closing the keyboard's write end turn the next read into end of input.
  console.SetWaitSource(-1, nullptr);
  keyboard.CloseWrite();
  EXPECT_FALSE(console.ReadRecord(record));
}

// ---- terminal settings ----------------------------------------------------

// A pseudo-terminal whose slave end becomes standard input of a child.
struct PseudoTerminal {
  int master = -1;
  int slave = -1;
  PseudoTerminal() {
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) throw std::runtime_error("pty");
  }
  ~PseudoTerminal() {
    ::close(master);
    ::close(slave);
  }
  // Reads the suspend character from the slave end as it is now, so the parent can check what the
  // child left behind.
  cc_t Suspend() const {
    termios t{};
    ::tcgetattr(slave, &t);
    return t.c_cc[VSUSP];
  }
};

// Runs `body` in a child with the terminal on its standard input; returns the
// child's wait status.
template <typename Body>
int InChild(const PseudoTerminal& pty, Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pty.slave, STDIN_FILENO);
    // A body that finds a fault calls _exit with its own code first, so reaching _exit(0) means
    // success; _exit also skips the destructors and atexit work copied from the parent.
    body();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

TEST(TerminalGuard, SuspendCharacterIsDisabledWhileItLives) {
  PseudoTerminal pty;
  const cc_t original = pty.Suspend();
  ASSERT_NE(original, _POSIX_VDISABLE);
  const int status = InChild(pty, [] {
    termios t{};
    {
      platform::TerminalGuard guard;
      ::tcgetattr(STDIN_FILENO, &t);
      // Codes 2 and 3: while the guard lives, suspend must be disabled but canonical line input
      // must stay on.
      if (t.c_cc[VSUSP] != _POSIX_VDISABLE) ::_exit(2);
      if ((t.c_lflag & ICANON) == 0) ::_exit(3);
    }
    ::tcgetattr(STDIN_FILENO, &t);
    // Code 4: the guard's destructor must give the suspend character back.
    if (t.c_cc[VSUSP] == _POSIX_VDISABLE) ::_exit(4);
  });
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(pty.Suspend(), original);
}

TEST(TerminalGuard, SettingsAreRestoredOnEveryExitPath) {
  struct Case {
    const char* what;
    void (*leave)();
    bool bySignal;
  };
  const std::vector<Case> cases = {
      {"exit without the destructor", [] { std::exit(0); }, false},
      {"SIGINT", [] { ::raise(SIGINT); }, true},
      {"SIGTERM", [] { ::raise(SIGTERM); }, true},
      {"SIGHUP", [] { ::raise(SIGHUP); }, true},
      {"SIGQUIT", [] { ::raise(SIGQUIT); }, true},
  };
  for (const auto& c : cases) {
    PseudoTerminal pty;
    const cc_t original = pty.Suspend();
    const int status = InChild(pty, [&] {
      // Never destroyed: only the exit path can restore the settings.
      alignas(platform::TerminalGuard) static unsigned char place[sizeof(platform::TerminalGuard)];
      new (place) platform::TerminalGuard;
      c.leave();
    });
    // Signal cases must still end by that signal after the settings are restored, while the exit
    // case ends normally.
    EXPECT_EQ(WIFSIGNALED(status), c.bySignal) << c.what;
    EXPECT_EQ(pty.Suspend(), original) << c.what;
  }
}

}  // namespace
