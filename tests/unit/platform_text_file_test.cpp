#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/text_file.hpp"
#include "test_support.hpp"
#include "textio/failure.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::WorkDir;

// Runs each test inside a fresh working directory with the data directories.
class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    fs::current_path(dir_.Path());
  }
  void TearDown() override { fs::current_path(previous_); }

  std::vector<std::string> ReadAll(platform::TextFile& file) {
    std::vector<std::string> records;
    std::string record;
    while (file.ReadRecord(record)) records.push_back(record);
    return records;
  }

  WorkDir dir_;
  fs::path previous_;
};

TEST_F(TextFileTest, NamesResolveBelowTheCurrentDirectory) {
  dir_.WriteFile("zetodata/Quartz", "");
  struct Case {
    const char* prefix;
    const char* name;
    const char* path;
  };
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
      EXPECT_EQ(platform::ResolveFilePath(c.prefix, c.name), c.path) << c.name;
    } else {
      EXPECT_THROW(platform::ResolveFilePath(c.prefix, c.name), textio::Failure) << c.name;
    }
  }
}

TEST_F(TextFileTest, ExactNameIsPreferredAmongCaseVariants) {
  dir_.WriteFile("zetodata/ABC", "upper\r\n");
  dir_.WriteFile("zetodata/abc", "lower\r\n");
  EXPECT_EQ(platform::ResolveFilePath("zetodata\\", "abc"), "zetodata/abc");
  EXPECT_EQ(platform::ResolveFilePath("zetodata\\", "Abc"), "zetodata/ABC");
}

TEST_F(TextFileTest, FailuresNameThePath) {
  fs::remove(dir_.Path() / "zetovoid");
  platform::TextFile file;
  try {
    file.Open("zetovoid\\", "abc");
    FAIL() << "missing directory accepted";
  } catch (const textio::Failure& failure) {
    EXPECT_NE(std::string(failure.what()).find("zetovoid/abc"), std::string::npos)
        << failure.what();
    EXPECT_NE(std::string(failure.what()).find("no directory zetovoid/"), std::string::npos)
        << failure.what();
  }
  try {
    file.Open("zetodata\\", "a/b");
    FAIL() << "path separator accepted";
  } catch (const textio::Failure& failure) {
    EXPECT_NE(std::string(failure.what()).find("\"a/b\""), std::string::npos) << failure.what();
  }
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(TextFileTest, OpeningAMissingFileCreatesItEmpty) {
  platform::TextFile file;
  file.Open("zetodata\\", "new");
  EXPECT_TRUE(fs::exists(dir_.Path() / "zetodata/new"));
  EXPECT_TRUE(ReadAll(file).empty());
}

TEST_F(TextFileTest, RecordsAreReadWithAnyLineEnd) {
  dir_.WriteFile("zetodata/mixed", "crlf\r\nlf\ncr\r\r\nlast");
  platform::TextFile file;
  file.Open("zetodata\\", "MIXED");
  EXPECT_EQ(ReadAll(file), (std::vector<std::string>{"crlf", "lf", "cr", "", "last"}));
  file.Rewind();
  std::string record;
  ASSERT_TRUE(file.ReadRecord(record));
  EXPECT_EQ(record, "crlf");
}

TEST_F(TextFileTest, AFileOnlyReadKeepsItsContent) {
  dir_.WriteFile("zetodata/kept", "one\r\ntwo\n");
  {
    platform::TextFile file;
    file.Open("zetodata\\", "kept");
    std::string record;
    file.ReadRecord(record);
  }
  EXPECT_EQ(dir_.ReadFile("zetodata/kept"), "one\r\ntwo\n");
}

TEST_F(TextFileTest, FirstRecordWrittenReplacesTheContent) {
  dir_.WriteRecords("zetoprnt/old", {"first old record", "second old record", "third"});
  platform::TextFile file;
  file.Open("zetoprnt\\", "OLD");
  file.WriteRecord(" new");
  file.WriteRecord("");
  EXPECT_EQ(dir_.ReadFile("zetoprnt/old"), " new\r\n\r\n");
  file.Close();
  EXPECT_EQ(dir_.ReadFile("zetoprnt/old"), " new\r\n\r\n");
}

TEST_F(TextFileTest, ReopeningAndWritingAgainReplacesAgain) {
  platform::TextFile file;
  file.Open("zetovoid\\", "v");
  file.WriteRecord("a");
  file.WriteRecord("b");
  file.Open("zetovoid\\", "v");  // closes and opens again
  file.WriteRecord("c");
  EXPECT_EQ(dir_.ReadFile("zetovoid/v"), "c\r\n");
}

TEST_F(TextFileTest, WrittenRecordsReadBackAfterRewind) {
  dir_.WriteRecords("zetovoid/voids", {"stale"});
  platform::TextFile file;
  file.Open("zetovoid\\", "voids");
  file.WriteRecord(" O1");
  file.WriteRecord("   .25000");
  std::string record;
  EXPECT_FALSE(file.ReadRecord(record));  // the position is after what was written
  file.Rewind();
  EXPECT_EQ(ReadAll(file), (std::vector<std::string>{" O1", "   .25000"}));
}

TEST_F(TextFileTest, ClosedFileReadsAsEndAndRefusesWrites) {
  platform::TextFile file;
  std::string record;
  EXPECT_FALSE(file.ReadRecord(record));
  EXPECT_THROW(file.WriteRecord("x"), textio::Failure);
  file.Close();  // closing a file that is not open does nothing
}

TEST(FileNames, SameNameIgnoresCaseAndTrailingBlanks) {
  EXPECT_TRUE(platform::SameFileName("quartz  ", "QUARTZ"));
  EXPECT_FALSE(platform::SameFileName("quartz", "quartz2"));
  EXPECT_FALSE(platform::SameFileName(" quartz", "quartz"));
}

}  // namespace
