/*
 * Tests the text-file layer once on a real file system in a fresh work directory and once on one
 * held in memory. The parameterised fixture sends every setup, inspection and file-system call to
 * the backend chosen by the test parameter. The tests cover how typed names resolve to paths in
 * the data directories and how records are read with any line end and written with CR LF. They
 * also cover records held back until a keyboard read, the flush size or Close, replacements that
 * take the target's place only on Commit, and how write failures are reported, including the one
 * kept for TakeUnreportedWriteFailure.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/console.hpp"
#include "platform/file_system.hpp"
#include "platform/memory_files.hpp"
#include "platform/text_file.hpp"
#include "test_support.hpp"
#include "textio/failure.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::WorkDir;

// Chooses which file system the fixture hands out; it is the test parameter.
enum class Backend { Disk, Memory };

// Every test runs on both file systems: the real one in a fresh directory
// with the data directories, and the one in memory. The naming rules and
// the records are the same on both.
class TextFileTest : public ::testing::TestWithParam<Backend> {
 protected:
  // Both file systems are built for every test, but the code under test only ever sees the one
  // named by the parameter.
  platform::FileSystem& Files() {
    if (GetParam() == Backend::Disk) return disk_;
    return memory_;
  }
  // Writes raw bytes past TextFile, so a test controls the exact line ends the reader meets.
  void Put(const std::string& path, const std::string& content) {
    if (GetParam() == Backend::Disk) {
      dir_.WriteFile(path, content);
    } else {
      memory_.SetFile(path, content);
    }
  }
  // Puts CR LF after every line, so {"a", "b"} becomes "a\r\nb\r\n", the same form WriteRecord is
  // shown producing.
  void PutRecords(const std::string& path, const std::vector<std::string>& lines) {
    std::string content;
    for (const auto& line : lines) content += line + "\r\n";
    Put(path, content);
  }
  // Reads the raw bytes past TextFile, so a test sees what has really reached the file and not
  // what a TextFile still holds back.
  std::string Get(const std::string& path) {
    return GetParam() == Backend::Disk ? dir_.ReadFile(path) : memory_.Content(path);
  }
  bool Exists(const std::string& path) {
    return GetParam() == Backend::Disk ? fs::exists(dir_.Path() / path) : memory_.HasFile(path);
  }
  // Makes sure the directory is absent, so an Open into it has to fail.
  void RemoveDirectory(const std::string& directory) {
    if (GetParam() == Backend::Disk) {
      fs::remove(dir_.Path() / directory);
    } else {
      memory_.RemoveDirectory(directory);
    }
  }
  // The names of the files in `directory`.
  std::vector<std::string> FilesIn(const std::string& directory) {
    // The listing may include "." and "..", which are dropped; the sort makes the comparison
    // independent of listing order.
    std::vector<std::string> names;
    for (const std::string& name : Files().Names(directory)) {
      if (name != "." && name != "..") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Reads from the current position until ReadRecord returns false, so after Rewind it yields
  // every record again.
  std::vector<std::string> ReadAll(platform::TextFile& file) {
    std::vector<std::string> records;
    std::string record;
    while (file.ReadRecord(record)) records.push_back(record);
    return records;
  }

  // Declared before disk_, and members are built in declaration order, so disk_ gets the path of a
  // work directory that already exists.
  WorkDir dir_;
  platform::DiskFiles disk_{dir_.Path().string()};
  // Gets the same data directory names, so prefixes such as "zetodata\\" resolve on both backends.
  platform::MemoryFiles memory_{testing_support::DataDirectoryNames()};
};

// Runs every TEST_P twice; the lambda names the runs Disk and Memory.
INSTANTIATE_TEST_SUITE_P(BothFileSystems, TextFileTest,
                         ::testing::Values(Backend::Disk, Backend::Memory),
                         [](const auto& info) {
                           return info.param == Backend::Disk ? "Disk" : "Memory";
                         });

TEST_P(TextFileTest, NamesResolveInTheDataDirectories) {
  // Stored in mixed case, so every lookup below has to find it without matching the letter case.
  Put("zetodata/Quartz", "");
  struct Case {
    const char* prefix;
    const char* name;
    const char* path;
  };
  // A prefix ends in a backslash and a name may carry trailing blanks; the expected path uses a
  // forward slash, and nullptr means ResolveFilePath must throw. For example, "QUARTZ  " drops its
  // blanks and matches the existing Quartz, while "Garnet  " matches nothing and keeps the letters
  // as typed.
  const std::vector<Case> cases = {
      {"zetodata\\", "QUARTZ  ", "zetodata/Quartz"},  // existing file, other letter case
      {"zetodata\\", "quartz", "zetodata/Quartz"},
      {"zetodata\\", "Garnet  ", "zetodata/Garnet"},  // new file: the name as typed
      {"rggen\\", "P21/c", nullptr},                  // path separators are refused
      {"rggen\\", "a\\b", nullptr},
      {"zetodata\\", "..      ", nullptr},
      {"zetodata\\", ".", nullptr},
      {"zetodata\\", "        ", nullptr},
  };
  for (const auto& c : cases) {
    if (c.path != nullptr) {
      EXPECT_EQ(platform::ResolveFilePath(Files(), c.prefix, c.name), c.path) << c.name;
    } else {
      EXPECT_THROW(platform::ResolveFilePath(Files(), c.prefix, c.name), textio::Failure) << c.name;
    }
  }
}

// Both files match "abc" if case is ignored: the exact spelling wins, and "Abc", which matches
// neither exactly, is expected to resolve to ABC.
TEST_P(TextFileTest, ExactNameIsPreferredAmongCaseVariants) {
  Put("zetodata/ABC", "upper\r\n");
  Put("zetodata/abc", "lower\r\n");
  EXPECT_EQ(platform::ResolveFilePath(Files(), "zetodata\\", "abc"), "zetodata/abc");
  EXPECT_EQ(platform::ResolveFilePath(Files(), "zetodata\\", "Abc"), "zetodata/ABC");
}

TEST_P(TextFileTest, FailuresNameThePath) {
  RemoveDirectory("zetovoid");
  platform::TextFile file;
  try {
    file.Open(Files(), "zetovoid\\", "abc");
    FAIL() << "missing directory accepted";
  } catch (const textio::Failure& failure) {
    // The message carries the resolved path with a forward slash and says which directory is
    // missing.
    EXPECT_NE(std::string(failure.what()).find("zetovoid/abc"), std::string::npos)
        << failure.what();
    EXPECT_NE(std::string(failure.what()).find("no directory zetovoid/"), std::string::npos)
        << failure.what();
  }
  try {
    file.Open(Files(), "zetodata\\", "a/b");
    FAIL() << "path separator accepted";
  } catch (const textio::Failure& failure) {
    // A refused name is quoted as it was typed.
    EXPECT_NE(std::string(failure.what()).find("\"a/b\""), std::string::npos) << failure.what();
  }
  // Neither failed Open leaves the file open.
  EXPECT_FALSE(file.IsOpen());
}

TEST_P(TextFileTest, OpeningAMissingFileCreatesItEmpty) {
  platform::TextFile file;
  file.Open(Files(), "zetodata\\", "new");
  // The file exists as soon as Open returns, before anything is written.
  EXPECT_TRUE(Exists("zetodata/new"));
  EXPECT_TRUE(ReadAll(file).empty());
}

TEST_P(TextFileTest, RecordsAreReadWithAnyLineEnd) {
  // Traced: "crlf\r\n" gives crlf, "lf\n" gives lf and "cr\r" gives cr. The "\r\n" after it ends
  // an empty record, and "last" counts as a record with no end at all.
  Put("zetodata/mixed", "crlf\r\nlf\ncr\r\r\nlast");
  platform::TextFile file;
  file.Open(Files(), "zetodata\\", "MIXED");
  EXPECT_EQ(ReadAll(file), (std::vector<std::string>{"crlf", "lf", "cr", "", "last"}));
  // Rewind goes back to the first record, even after the end has been read.
  file.Rewind();
  std::string record;
  ASSERT_TRUE(file.ReadRecord(record));
  EXPECT_EQ(record, "crlf");
}

TEST_P(TextFileTest, RecordEndsFarApartAndSideBySide) {
  struct Case {
    std::string content;
    std::vector<std::string> records;
  };
  // "\n\nx\r\r" gives two empties, x and one empty ended by the last CR, with nothing after it. CR
  // LF counts as one end, so "\r\n\r\n" gives two empty records, and an empty file gives none.
  const std::vector<Case> cases = {
      {"a\rb\rc\nd\n\ne", {"a", "b", "c", "d", "", "e"}},
      {"\n\nx\r\r", {"", "", "x", ""}},
      {"\r\n\r\n", {"", ""}},
      {"no end", {"no end"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.content));
    // Each case overwrites the same file and opens a fresh TextFile on it.
    Put("zetodata/ends", c.content);
    platform::TextFile file;
    file.Open(Files(), "zetodata\\", "ends");
    EXPECT_EQ(ReadAll(file), c.records);
  }
}

TEST_P(TextFileTest, AFileOnlyReadKeepsItsContent) {
  Put("zetodata/kept", "one\r\ntwo\n");
  {
    platform::TextFile file;
    file.Open(Files(), "zetodata\\", "kept");
    std::string record;
    file.ReadRecord(record);
  }
  // The TextFile is gone by now: reading alone never empties or rewrites the file.
  EXPECT_EQ(Get("zetodata/kept"), "one\r\ntwo\n");
}

TEST_P(TextFileTest, FirstRecordWrittenReplacesTheContent) {
  PutRecords("zetoprnt/old", {"first old record", "second old record", "third"});
  platform::TextFile file;
  file.Open(Files(), "zetoprnt\\", "OLD");
  file.WriteRecord(" new");
  // The first WriteRecord empties the file at once, but the record itself is still held back.
  EXPECT_EQ(Get("zetoprnt/old"), "");  // emptied at once, the record held back
  file.WriteRecord("");
  file.Close();
  // Close writes out what was held back, each record followed by CR LF, so the empty record
  // becomes a bare CR LF.
  EXPECT_EQ(Get("zetoprnt/old"), " new\r\n\r\n");
}

TEST_P(TextFileTest, ReopeningAndWritingAgainReplacesAgain) {
  platform::TextFile file;
  file.Open(Files(), "zetovoid\\", "v");
  file.WriteRecord("a");
  file.WriteRecord("b");
  // The Open on an open file writes out its held-back records first, and the next write replaces
  // the content again.
  file.Open(Files(), "zetovoid\\", "v");  // closes and opens again
  EXPECT_EQ(Get("zetovoid/v"), "a\r\nb\r\n");
  file.WriteRecord("c");
  file.Close();
  EXPECT_EQ(Get("zetovoid/v"), "c\r\n");
}

TEST_P(TextFileTest, WrittenRecordsReadBackAfterRewind) {
  PutRecords("zetovoid/voids", {"stale"});
  platform::TextFile file;
  file.Open(Files(), "zetovoid\\", "voids");
  file.WriteRecord(" O1");
  file.WriteRecord("   .25000");
  std::string record;
  // A read right after writing finds nothing, and the old "stale" record is gone since the first
  // write replaced the content.
  EXPECT_FALSE(file.ReadRecord(record));  // the position is after what was written
  file.Rewind();
  EXPECT_EQ(ReadAll(file), (std::vector<std::string>{" O1", "   .25000"}));
}

TEST_P(TextFileTest, ClosedFileReadsAsEndAndRefusesWrites) {
  platform::TextFile file;
  std::string record;
  EXPECT_FALSE(file.ReadRecord(record));
  EXPECT_THROW(file.WriteRecord("x"), textio::Failure);
  // A file never opened reads as at its end and refuses writes with a Failure.
  file.Close();  // closing a file that is not open does nothing
}

// ---- Files written whole --------------------------------------------------

TEST_P(TextFileTest, AReplacementTakesThePlaceOfTheFileOnlyWhenCommitted) {
  PutRecords("ruvadata/path", {"old title", "old group"});
  {
    // The records go somewhere other than the target, which keeps its old content until Commit.
    platform::ReplacingTextFile replacement(Files(), "ruvadata/path");
    replacement.WriteRecord("new title");
    replacement.WriteRecord("");
    EXPECT_EQ(Get("ruvadata/path"), "old title\r\nold group\r\n");
    replacement.Commit();
    EXPECT_EQ(Get("ruvadata/path"), "new title\r\n\r\n");
  }
  // After commit and destruction only the target is left in the directory, with no temporary file
  // beside it.
  EXPECT_EQ(FilesIn("ruvadata"), std::vector<std::string>{"path"});
}

TEST_P(TextFileTest, AReplacementNotCommittedLeavesTheOldFileAndNothingElse) {
  PutRecords("ruvadata/path", {"old"});
  {
    platform::ReplacingTextFile replacement(Files(), "ruvadata/path");
    replacement.WriteRecord("partial");
  }
  {
    // A replacement that is never written or committed leaves no file behind, not even for a
    // target that did not exist.
    platform::ReplacingTextFile unused(Files(), "ruvadata/never");
  }
  EXPECT_EQ(Get("ruvadata/path"), "old\r\n");
  EXPECT_EQ(FilesIn("ruvadata"), std::vector<std::string>{"path"});
}

TEST(ReplacingTextFile, AWriteThatFailsPartWayKeepsTheOldFile) {
  // Runs on memory only, since FailWritesAfter belongs to MemoryFiles.
  platform::MemoryFiles files{testing_support::DataDirectoryNames()};
  files.SetFile("ruvadata/path", "old\r\n");
  platform::ReplacingTextFile replacement(files, "ruvadata/path");
  replacement.WriteRecord("first record");
  files.FailWritesAfter(5);
  try {
    replacement.WriteRecord("second record");
    FAIL() << "the failed write was not told";
  } catch (const textio::Failure& failure) {
    // The message names the target path, not the temporary one.
    EXPECT_STREQ(failure.what(), "cannot write file ruvadata/path: File too large");
  }
  // The partial file is gone at once, not only when the object goes.
  EXPECT_EQ(files.PendingReplacements(), 0);
  EXPECT_EQ(files.Content("ruvadata/path"), "old\r\n");
  EXPECT_EQ(files.Paths(), std::vector<std::string>{"ruvadata/path"});
}

TEST(DiskFiles, AReplacementIsWrittenAsAHiddenFileBesideItsTarget) {
  WorkDir dir;
  dir.WriteRecords("ruvadata/p", {"old"});
  // Gives the target plain owner read and write permissions, so the check after Commit can show
  // the replaced file keeps them.
  fs::permissions(dir.Path() / "ruvadata/p", fs::perms::owner_read | fs::perms::owner_write);
  platform::DiskFiles files(dir.Path().string());
  platform::ReplacingTextFile replacement(files, "ruvadata/p");
  replacement.WriteRecord("new");
  std::vector<std::string> hidden;
  // Collects every entry except the target; exactly one must be the replacement in progress.
  for (const auto& entry : fs::directory_iterator(dir.Path() / "ruvadata")) {
    const std::string name = entry.path().filename().string();
    if (name != "p") hidden.push_back(name);
  }
  ASSERT_EQ(hidden.size(), 1u);
  // No typed name (at most 8 characters) can be this one.
  EXPECT_EQ(hidden[0], ".p.part." + std::to_string(getpid()));
  EXPECT_GT(hidden[0].size(), 8u);
  replacement.Commit();
  // After Commit the target holds the new records, keeps its permissions, and the hidden file no
  // longer exists.
  EXPECT_EQ(dir.ReadFile("ruvadata/p"), "new\r\n");
  EXPECT_EQ(fs::status(dir.Path() / "ruvadata/p").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(fs::exists(dir.Path() / "ruvadata" / hidden[0]));
}

// A console whose keyboard holds one typed line and whose screen is /dev/null.
struct TypedConsole {
  // Both ends of the pipe stay -1 until pipe succeeds.
  int keyboard[2] = {-1, -1};
  int screen = ::open("/dev/null", O_WRONLY);
  std::unique_ptr<platform::Console> console;
  TypedConsole() {
    // The line "typed\n" (6 bytes) is in the pipe before the Console is made, so one ReadRecord
    // returns at once without blocking.
    if (::pipe(keyboard) != 0) throw std::runtime_error("pipe");
    if (::write(keyboard[1], "typed\n", 6) != 6) throw std::runtime_error("write");
    console = std::make_unique<platform::Console>(keyboard[0], screen);
  }
  ~TypedConsole() {
    // The console goes first, before the descriptors it was given are closed.
    console.reset();
    for (int fd : {keyboard[0], keyboard[1], screen}) ::close(fd);
  }
};

TEST_P(TextFileTest, RecordsHeldBackReachTheFileAtAKeyboardReadPastTheFlushSizeAndAtClose) {
  platform::TextFile listing;
  listing.Open(Files(), "zetoprnt\\", "list");
  platform::TextFile data;
  data.Open(Files(), "zetodata\\", "data");
  listing.WriteRecord(" one");
  data.WriteRecord(" two");
  // A written record is held back and is not yet in the file.
  EXPECT_EQ(Get("zetoprnt/list"), "");
  TypedConsole typed;
  std::string line;
  // One keyboard read sends the held-back records of both open files, not only those of one.
  ASSERT_TRUE(typed.console->ReadRecord(line));
  EXPECT_EQ(Get("zetoprnt/list"), " one\r\n");
  EXPECT_EQ(Get("zetodata/data"), " two\r\n");

  const std::string record(99, 'x');  // 101 bytes with its CR LF
  // Starts at 6, the size of " one\r\n", which the keyboard read already sent.
  std::size_t written = 6;
  // The loop stops at the first record that brings the count to kFlushSize or past it, and the
  // next check expects every byte written so far to be in the file by then.
  while (written < platform::kFlushSize) {
    listing.WriteRecord(record);
    written += 101;
  }
  EXPECT_EQ(Get("zetoprnt/list").size(), written);
  // " last" plus CR LF is 7 bytes, held back until Close.
  listing.WriteRecord(" last");
  listing.Close();
  EXPECT_EQ(Get("zetoprnt/list").size(), written + 7);
  data.Close();
}

// A disk that fills up while records are held back: the failure is told
// where the records go to the file, with the message of a failed write.
TEST(TextFileFailure, AWriteThatFailsWhenHeldBackRecordsGoIsReported) {
  platform::MemoryFiles files{testing_support::DataDirectoryNames()};
  const std::string message = "cannot write file zetoprnt/x: File too large";
  // Returns the Failure message, or "no failure" when the action throws nothing.
  auto failureOf = [](const auto& action) -> std::string {
    try {
      action();
    } catch (const textio::Failure& failure) {
      return failure.what();
    }
    return "no failure";
  };
  platform::TextFile file;
  file.Open(files, "zetoprnt\\", "x");
  // After this, writes fail past 4 bytes, and " too long" with CR LF is 11 bytes, so the failure
  // comes when the held-back record goes.
  files.FailWritesAfter(4);
  file.WriteRecord(" too long");
  // Close is where the record goes, so Close throws the write message, and the file ends up closed
  // anyway.
  EXPECT_EQ(failureOf([&] { file.Close(); }), message);
  EXPECT_FALSE(file.IsOpen());

  file.Open(files, "zetoprnt\\", "x");
  file.WriteRecord(" too long");
  TypedConsole typed;
  std::string line;
  // The same failure is thrown by the keyboard read, which is where the held-back record goes this
  // time.
  EXPECT_EQ(failureOf([&] { typed.console->ReadRecord(line); }), message);

  {
    platform::TextFile going;
    going.Open(files, "zetoprnt\\", "x");
    going.WriteRecord(" too long");
  }
  // When the object goes, the failure is not thrown but kept; TakeUnreportedWriteFailure hands it
  // out once and then returns an empty string.
  EXPECT_EQ(platform::TakeUnreportedWriteFailure(), message);
  EXPECT_EQ(platform::TakeUnreportedWriteFailure(), "");
}

// Trailing blanks and letter case are ignored, but a leading blank or an extra character makes a
// different name.
TEST(FileNames, SameNameIgnoresCaseAndTrailingBlanks) {
  EXPECT_TRUE(platform::SameFileName("quartz  ", "QUARTZ"));
  EXPECT_FALSE(platform::SameFileName("quartz", "quartz2"));
  EXPECT_FALSE(platform::SameFileName(" quartz", "quartz"));
}

}  // namespace
