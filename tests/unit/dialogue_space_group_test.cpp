// Building the space group from generator files: expansion, powers,
// translation reduction, centring, listing, restarts and the name loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialogue/space_group_dialogue.hpp"
#include "geometry/space_group.hpp"
#include "platform/memory_files.hpp"
#include "test_support.hpp"
#include "textio/failure.hpp"

namespace {

using crystal::GeneratorFileResult;
using crystal::Mat3i;
using crystal::SymmetryBlock;
using testing_support::LineSink;
using testing_support::LineSource;

// Generators, one free-format read of 15 integers each, spread over three lines.
const std::vector<std::string> k2z = {"-1 0 0 0 1", " 0 -1 0 0 1", " 0 0 1 0 1"};
// Each row is a rotation-matrix row followed by a translation numerator and denominator. For
// example, "0 0 1 1 4" in TranslationsAreReducedIntoTheCell yields a z translation of 0.25. This
// row set is the mirror perpendicular to z.
const std::vector<std::string> kMirrorZ = {"1 0 0 0 1", "0 1 0 0 1", "0 0 -1 0 1"};
// Inversion: minus the identity, with zero translation.
const std::vector<std::string> kInversion = {"-1 0 0 0 1", "0 -1 0 0 1", "0 0 -1 0 1"};
// Threefold axis along z; its square is checked as r3squared below.
const std::vector<std::string> k3z = {"0 -1 0 0 1", "1 -1 0 0 1", "0 0 1 0 1"};
// Fourfold axis along z; its square equals k2z.
const std::vector<std::string> k4z = {"0 -1 0 0 1", "1 0 0 0 1", "0 0 1 0 1"};

// Lays out a generator file in this record order: symbol, the expected number of operations, the
// generator count, each generator's lines, then the centring records.
std::vector<std::string> GeneratorFile(const std::string& symbol, const std::string& order,
                                       const std::vector<std::vector<std::string>>& generators,
                                       const std::vector<std::string>& centring) {
  std::vector<std::string> lines = {symbol, order, std::to_string(generators.size())};
  for (const auto& g : generators) lines.insert(lines.end(), g.begin(), g.end());
  lines.insert(lines.end(), centring.begin(), centring.end());
  return lines;
}

// Keeps the result with the block it filled and the screen and listing output, so each test can
// inspect all of them.
struct Build {
  GeneratorFileResult result;
  SymmetryBlock<double> block;
  LineSink screen;
  LineSink listing;
};

// Uses a translation tolerance of 1e-15 and passes a listing sink, so the group listing is written
// too.
Build BuildDouble(const std::vector<std::string>& lines) {
  Build b;
  LineSource file(lines);
  b.result = crystal::BuildFromGeneratorFile<double>(file, 1e-15, b.block, b.screen, &b.listing);
  return b;
}

// The symbol as the group holds it: 20 characters.
std::string Symbol20(const std::string& symbol) {
  // The symbol must be at most 20 characters for the padding count to stay non-negative.
  return symbol + std::string(20 - symbol.size(), ' ');
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

struct CountCase {
  const char* name;
  std::vector<std::vector<std::string>> generators;
  int nsym;
};

// The file states the count the test expects, so Built means the expansion produced exactly that
// many operations. A fourfold axis alone yields the identity plus its first and second powers (3).
// After k2z, its square is already present, so the fourfold adds its first and third powers (4).
TEST(GeneratorFile, EachGeneratorDoublesOrTriplesTheOperations) {
  const std::vector<CountCase> cases = {
      {"no generator", {}, 1},
      {"twofold axis", {k2z}, 2},
      {"mirror", {kMirrorZ}, 2},
      {"inversion", {kInversion}, 2},
      {"threefold axis", {k3z}, 3},
      {"fourfold axis alone: first and second power", {k4z}, 3},
      {"fourfold axis after its square", {k2z, k4z}, 4},
      {"threefold axis and inversion", {k3z, kInversion}, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Build b = BuildDouble(GeneratorFile("G", std::to_string(c.nsym), c.generators, {"P"}));
    ASSERT_EQ(b.result, GeneratorFileResult::Built);
    EXPECT_EQ(b.block.nsym, c.nsym);
    EXPECT_EQ(b.block.ncen, 1);
    // The identity always comes first, whatever the generators.
    EXPECT_EQ(b.block.rot[0], (Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}));
  }
}

// Order: identity, then k2z, then 4z, then 4z cubed. The square of 4z is skipped because it equals
// k2z.
TEST(GeneratorFile, OperationsComeInTheOrderGeneratorPowerOperation) {
  const Build b = BuildDouble(GeneratorFile("G", "4", {k2z, k4z}, {"P"}));
  ASSERT_EQ(b.result, GeneratorFileResult::Built);
  const Mat3i r2{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
  const Mat3i r4{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  const Mat3i r4cubed{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
  EXPECT_EQ(b.block.rot[1], r2);
  EXPECT_EQ(b.block.rot[2], r4);
  EXPECT_EQ(b.block.rot[3], r4cubed);

  const Build three = BuildDouble(GeneratorFile("G", "3", {k3z}, {"P"}));
  // [[0,-1,0],[1,-1,0],[0,0,1]] squared: the first row gives (-1,1,0) and the second (-1,0,0).
  const Mat3i r3squared{{{-1, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
  EXPECT_EQ(three.block.rot[2], r3squared);
}

// Numerator/denominator pairs reduce into [0,1). 1/4 gives 0.25; -1/4 gives -0.25 + 1 = 0.75; 4/4
// = 1 wraps to 0; -3/2 = -1.5 gives 0.5. The zero-denominator pair 1 0 also ends at 0.
TEST(GeneratorFile, TranslationsAreReducedIntoTheCell) {
  struct Case {
    const char* numbers;
    double expected;
  };
  const std::vector<Case> cases = {
      {"1 4", 0.25}, {"-1 4", 0.75}, {"4 4", 0.0}, {"1 0", 0.0}, {"-3 2", 0.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.numbers);
    const std::vector<std::string> screw = {"-1 0 0 0 1", "0 -1 0 0 1",
                                            std::string("0 0 1 ") + c.numbers};
    const Build b = BuildDouble(GeneratorFile("G", "2", {screw}, {"P"}));
    ASSERT_EQ(b.result, GeneratorFileResult::Built);
    EXPECT_EQ(b.block.tra[1].z, c.expected);
    EXPECT_EQ(b.block.tra[1].x, 0.0);
  }
}

TEST(GeneratorFile, TranslationReductionTolerance) {
  // Values within the tolerance below zero snap to 0. -1e-12 lies beyond 1e-15, so it becomes 1 -
  // 1e-12. Nothing near 1 is snapped, so 0.9999999999 stays, and 2.25 reduces to 0.25.
  EXPECT_EQ(crystal::ReduceTranslation(-1e-16, 1e-15), 0.0);
  EXPECT_EQ(crystal::ReduceTranslation(-1e-12, 1e-15), 1.0 + -1e-12);
  EXPECT_EQ(crystal::ReduceTranslation(-1e-8f, 1e-7f), 0.0f);
  EXPECT_EQ(crystal::ReduceTranslation(0.9999999999, 1e-15), 0.9999999999);  // no upper test
  EXPECT_EQ(crystal::ReduceTranslation(2.25, 1e-15), 0.25);
}

// The letter is read without regard to case, and text after it is ignored. X, 0 or an empty line
// means an explicit list: a count that includes the origin, then one numerator/denominator line
// per extra vector. The pair 1 0 gives 1 here, because centring components are not reduced into
// the cell.
TEST(GeneratorFile, CentringRecord) {
  struct Case {
    const char* name;
    std::vector<std::string> records;
    int ncen;
    crystal::Fractional<double> second;
  };
  const double third = 1.0 / 3.0, twoThirds = 2.0 / 3.0;
  const std::vector<Case> cases = {
      {"p", {"p"}, 1, {}},
      {"P", {"P"}, 1, {}},
      {"P with more text", {"P anything"}, 1, {}},
      {"C", {"C"}, 2, {0.5, 0.5, 0}},
      {"a", {"a"}, 2, {0, 0.5, 0.5}},
      {"I", {"I"}, 2, {0.5, 0.5, 0.5}},
      {"F", {"f"}, 4, {0, 0.5, 0.5}},
      {"R", {"R"}, 3, {twoThirds, third, third}},
      {"X: explicit list of one", {"X", "1"}, 1, {}},
      {"0: explicit list", {"0", "2", "1 2 1 2 0 1"}, 2, {0.5, 0.5, 0}},
      {"empty line: explicit list, zero denominator", {"", "2", "1 0 1 2 1 2"}, 2, {1, 0.5, 0.5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Build b = BuildDouble(GeneratorFile("G", "1", {}, c.records));
    ASSERT_EQ(b.result, GeneratorFileResult::Built);
    EXPECT_EQ(b.block.ncen, c.ncen);
    EXPECT_EQ(b.block.cen[0].x, 0.0);
    if (c.ncen > 1) {
      EXPECT_EQ(b.block.cen[1].x, c.second.x);
      EXPECT_EQ(b.block.cen[1].y, c.second.y);
      EXPECT_EQ(b.block.cen[1].z, c.second.z);
    }
  }
}

// In single precision the R centring components must equal the float quotients 2/3 and 1/3
// exactly.
TEST(GeneratorFile, SingleCentringValuesAreNearestSingles) {
  SymmetryBlock<float> block;
  LineSink screen;
  LineSource file(GeneratorFile("R", "1", {}, {"r"}));
  ASSERT_EQ(crystal::BuildFromGeneratorFile<float>(file, 1e-7f, block, screen, nullptr),
            GeneratorFileResult::Built);
  EXPECT_EQ(block.cen[1].x, 2.0f / 3.0f);
  EXPECT_EQ(block.cen[2].x, 1.0f / 3.0f);
}

TEST(GeneratorFile, WrongCountShowsTheCountMessageAndRestarts) {
  // The file claims 4 operations, but a lone fourfold expands to 3, so the build restarts. The
  // mismatch message goes to the screen only, after a blank line and the padded symbol.
  const Build b = BuildDouble(GeneratorFile("P 4", "4", {k4z}, {"P"}));
  EXPECT_EQ(b.result, GeneratorFileResult::Restart);
  EXPECT_EQ(b.screen.lines,
            (std::vector<std::string>{"", " " + Symbol20("P 4"),
                                      " n =  3 group elements instead of ns =  4"}));
  EXPECT_FALSE(Contains(b.listing.lines, " n =  3 group elements instead of ns =  4"));
}

// Every malformed case returns Restart rather than throwing. This includes a letter where a number
// is due, counts that are negative, zero or beyond the tables, and matrix elements at the integer
// limits whose powers overflow.
TEST(GeneratorFile, FaultyFilesRestart) {
  std::vector<std::vector<std::string>> five3z(5, k3z);
  std::vector<std::vector<std::string>> six2z(6, k2z);
  struct Case {
    const char* name;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"end of file after the symbol", {"G"}},
      {"letter in the order", {"G", "x", "0", "P"}},
      {"end of file in a generator", {"G", "2", "1", "-1 0 0 0 1"}},
      {"end of file at the centring record", GeneratorFile("G", "1", {}, {})},
      {"letter in the centring count", GeneratorFile("G", "1", {}, {"X", "n"})},
      {"end of file in a centring vector", GeneratorFile("G", "1", {}, {"X", "2", "1 2"})},
      {"more generators than the table holds", GeneratorFile("G", "64", six2z, {"P"})},
      {"negative generator count", {"G", "1", "-1", "P"}},
      {"more operations than the table holds", GeneratorFile("G", "243", five3z, {"P"})},
      {"centring count 0", GeneratorFile("G", "1", {}, {"X", "0"})},
      {"centring count beyond the table", GeneratorFile("G", "1", {}, {"X", "17"})},
      {"matrix elements whose powers overflow",
       {"G", "1", "1", "2147483647 0 0 0 1 0 2147483647 0 0 1 0 0 2147483647 0 1", "P"}},
      {"smallest integers as matrix elements",
       {"G", "1", "1", "-2147483648 0 0 0 1 0 -2147483648 0 0 1 0 0 -2147483648 0 1", "P"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BuildDouble(c.lines).result, GeneratorFileResult::Restart);
  }
}

TEST(GeneratorFile, EndOfFileAtTheSymbolIsAnUnhandledEndOfInput) {
  // End of file before the symbol is not turned into a Restart; it propagates as textio::Failure.
  EXPECT_THROW(BuildDouble({}), textio::Failure);
}

TEST(GeneratorFile, GroupListing) {
  // A twofold screw along y: the translation 1/2 on the y row is listed as ".500". Translations
  // get three decimals and centring components two, with no leading zero.
  const std::vector<std::string> screwY = {"-1 0 0 0 1", "0 1 0 1 2", "0 0 -1 0 1"};
  const Build b = BuildDouble(GeneratorFile("C 1 2 1", "2", {screwY}, {"C"}));
  ASSERT_EQ(b.result, GeneratorFileResult::Built);
  const std::string ten(10, ' ');
  EXPECT_EQ(b.listing.lines, (std::vector<std::string>{
                                 "",
                                 ten + "Space group   " + Symbol20("C 1 2 1"),
                                 ten + "Order of point group   2",
                                 "          1 generators",
                                 ten + " -1  0  0   .000     0  1  0   .500     0  0 -1   .000",
                                 "",
                                 ten + "Centering translations",
                                 std::string(9, ' ') + "  .00  .00  .00     .50  .50  .00",
                             }));
}

TEST(GeneratorFile, CentringListingHasFourVectorsToALine) {
  // Five centring vectors, the first being the origin. Four go on a line, and the fifth starts a
  // new line without the nine-space indent.
  const Build b = BuildDouble(GeneratorFile(
      "X", "1", {}, {"X", "5", "1 2 0 1 0 1", "0 1 1 2 0 1", "0 1 0 1 1 2", "1 2 1 2 1 2"}));
  ASSERT_EQ(b.result, GeneratorFileResult::Built);
  ASSERT_GE(b.listing.lines.size(), 2u);
  const auto last = b.listing.lines.end();
  EXPECT_EQ(*(last - 2), std::string(9, ' ') +
                             "  .00  .00  .00     .50  .00  .00     .00  .50  .00     "
                             ".00  .00  .50");
  EXPECT_EQ(*(last - 1), "  .50  .50  .50");
}

// ReadSpaceGroup opens "rggen\" + name in the file system it is given.
class ReadSpaceGroupTest : public ::testing::Test {
 protected:
  // p1 builds cleanly; bad fails the count check and so restarts the dialogue.
  void SetUp() override {
    PutRecords("rggen/p1", GeneratorFile("P 1", "1", {}, {"P"}));
    PutRecords("rggen/bad", GeneratorFile("P 4", "4", {k4z}, {"P"}));
  }
  // Records are stored with CR LF endings.
  void PutRecords(const std::string& path, const std::vector<std::string>& lines) {
    std::string content;
    for (const auto& line : lines) content += line + "\r\n";
    files_.SetFile(path, content);
  }
  platform::MemoryFiles files_{testing_support::DataDirectoryNames()};
  SymmetryBlock<double> block_;
  LineSink screen_, listing_, echo_;
};

int CountOf(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// Each failing name is reported and the prompt is asked again, so two failures mean three prompts
// before end of input. The echo records each typed name padded to eight characters.
TEST_F(ReadSpaceGroupTest, SameFailingNameTwiceThenEndOfInput) {
  LineSource keyboard({"bad", "bad"});
  const crystal::SpaceGroupIo io{crystal::GroupNameSource::KeyboardPrompt, keyboard, screen_,
                                 files_, &echo_, &listing_};
  EXPECT_EQ(crystal::ReadSpaceGroup(io, crystal::kAtomProgram, block_),
            crystal::SpaceGroupResult::EndOfInput);
  EXPECT_EQ(CountOf(screen_.lines, " n =  3 group elements instead of ns =  4"), 2);
  EXPECT_EQ(CountOf(screen_.lines, " Name of the file with space-group generators ?"), 3);
  EXPECT_EQ(echo_.lines, (std::vector<std::string>{"bad     ", "bad     "}));
}

TEST_F(ReadSpaceGroupTest, CrystalFileWithTwoNamesReadsBackToTheSecond) {
  LineSource keyboard({"bad", "p1"});
  const crystal::SpaceGroupIo typed{crystal::GroupNameSource::KeyboardPrompt, keyboard, screen_,
                                    files_, &echo_, &listing_};
  ASSERT_EQ(crystal::ReadSpaceGroup(typed, crystal::kAtomProgram, block_),
            crystal::SpaceGroupResult::Built);
  EXPECT_EQ(echo_.lines, (std::vector<std::string>{"bad     ", "p1      "}));

  // The echoed names replay as crystal-file records: bad fails again and p1 builds, so the listing
  // ends up holding both groups' headers.
  LineSource crystalFile(echo_.lines);
  LineSink listing;
  SymmetryBlock<double> again;
  const crystal::SpaceGroupIo fromFile{crystal::GroupNameSource::CrystalFileRecord, crystalFile,
                                       screen_, files_, nullptr, &listing};
  ASSERT_EQ(crystal::ReadSpaceGroup(fromFile, crystal::kAtomProgram, again),
            crystal::SpaceGroupResult::Built);
  EXPECT_EQ(again.sgsym, Symbol20("P 1"));
  EXPECT_EQ(again.nsym, 1);
  // The listing begun for the failed file stays; the next attempt follows it.
  EXPECT_EQ(CountOf(listing.lines, "          Space group   " + Symbol20("P 4")), 1);
  EXPECT_EQ(CountOf(listing.lines, "          Space group   " + Symbol20("P 1")), 1);
}

TEST_F(ReadSpaceGroupTest, PathFileNamesShowTheSymbolWithoutEmptyRecord) {
  // With path-file records and the animation program, the screen shows only the padded symbol.
  // Once the records run out, the next call returns EndOfInput instead of throwing.
  LineSource pathFile({"p1"});
  const crystal::SpaceGroupIo io{crystal::GroupNameSource::PathFileRecord, pathFile, screen_,
                                 files_};
  ASSERT_EQ(crystal::ReadSpaceGroup(io, crystal::kAnimationProgram, block_),
            crystal::SpaceGroupResult::Built);
  EXPECT_EQ(screen_.lines, (std::vector<std::string>{" " + Symbol20("P 1")}));
  EXPECT_EQ(crystal::ReadSpaceGroup(io, crystal::kAnimationProgram, block_),
            crystal::SpaceGroupResult::EndOfInput);
}

TEST_F(ReadSpaceGroupTest, UnhandledEndsOfInput) {
  // An exhausted crystal file, unlike a path file, throws textio::Failure.
  LineSource emptyCrystalFile({});
  const crystal::SpaceGroupIo io{crystal::GroupNameSource::CrystalFileRecord, emptyCrystalFile,
                                 screen_, files_};
  EXPECT_THROW(crystal::ReadSpaceGroup(io, crystal::kAtomProgram, block_), textio::Failure);

  // A mistyped name creates an empty generator file: end of file at its symbol.
  LineSource keyboard({"nosuch"});
  const crystal::SpaceGroupIo typed{crystal::GroupNameSource::KeyboardPrompt, keyboard, screen_,
                                    files_, &echo_};
  EXPECT_THROW(crystal::ReadSpaceGroup(typed, crystal::kAtomProgram, block_), textio::Failure);
}

}  // namespace
