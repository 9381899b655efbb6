/*
 * Tests path generation from the numbered examples: StructureAtStep evaluates an example's
 * formulas at one parameter value, StructureRecordText writes the result as a record, CheckPath
 * refuses a parameter range, and PathGenerator runs the whole program on keyboard lines, a screen
 * sink and in-memory files.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "paths/path_generator.hpp"
#include "platform/memory_files.hpp"
#include "test_support.hpp"
#include "textio/failure.hpp"

namespace {

using paths::PathRefusal;
using Reason = PathRefusal::Reason;

// Example numbers in the cases start at 1; the table starts at 0.
const paths::PathExample& Example(int number) { return paths::PathExamples()[number - 1]; }

TEST(PathGenerator, FormulasInSinglePrecision) {
  struct Case {
    const char* name;
    int example;
    float p;
    float x, y, z, c;
  };
  const std::vector<Case> cases = {
      {"J -> hcp at c = 2.5", 1, 2.5f, 0.5f - std::sqrt(0.5f) / 12.0f, 0.0f, 0.25f, 2.5f},
      {"T -> cF at c = 2", 2, 2.0f, 0.25f, 0.25f, 0.125f, 2.0f},
      {"J -> I12i at y = 0.25", 3, 0.25f, 0.0f, 0.25f, 0.25f, 1.0f},
      {"sodalite at z = 0", 4, 0.0f, std::sqrt(0.125f), std::sqrt(0.125f), 0.0f, 1.0f},
      {"ThSi2 at z = 0.125", 5, 0.125f, 0.0f, 0.0f, 0.125f, 2.0f},
  };
  // Equality is exact, so the expected values repeat the float arithmetic. Example 1 at 2.5 gives
  // x = 0.5 - sqrt(0.5)/12, about 0.44107, which the record writes in the nine characters from
  // offset 48 as "   .44107", with no leading zero.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto s = paths::StructureAtStep(Example(c.example), c.p, 0.0f, 0);
    EXPECT_EQ(s.x, c.x);
    EXPECT_EQ(s.y, c.y);
    EXPECT_EQ(s.z, c.z);
    EXPECT_EQ(s.c, c.c);
    EXPECT_EQ(s.a, 1.0f);
  }
  EXPECT_EQ(
      paths::StructureRecordText(paths::StructureAtStep(Example(1), 2.5f, 0.0f, 0)).substr(48, 9),
      "   .44107");
}

TEST(PathGenerator, PathsOutsideTheFormulaAreRefused) {
  struct Case {
    const char* name;
    int example;
    paths::PathRange range;
    std::optional<Reason> refusal;
    float parameter;  // of the first failing step
  };
  const std::vector<Case> cases = {
      {"a sound path", 1, {2.5f, 3.2f, 20}, std::nullopt, 0},
      {"no steps", 2, {2.0f, 3.0f, 0}, Reason::NoSteps, 0},
      {"a negative number of steps has no step", 1, {0.0f, 0.0f, -3}, std::nullopt, 0},
      {"square root of a negative number at the end",
       1,
       {3.0f, 2.0f, 2},
       Reason::OutsideDomain,
       2.0f},
      {"square root of a negative number at the start",
       2,
       {1.0f, 2.0f, 4},
       Reason::OutsideDomain,
       1.0f},
      {"division by zero on the way", 3, {0.25f, 0.75f, 2}, Reason::OutsideDomain, 0.5f},
      {"ThSi2 at z = 1/16", 5, {0.0625f, 0.1f, 1}, Reason::OutsideDomain, 0.0625f},
      {"ThSi2 with c too wide for its field is no domain error",
       5,
       {0.0625001f, 0.1f, 1},
       std::nullopt,
       0},
      {"sodalite has no limit", 4, {-5.0f, 5.0f, 10}, std::nullopt, 0},
      {"the range overflows", 4, {-3e38f, 3e38f, 2}, Reason::ParameterRange, 0},
  };
  // The parameter reported is that of the first bad step: 3 to 2 in two steps (3, 2.5, 2) fails
  // only at 2, 0.25 to 0.75 at the middle 0.5. Zero steps are refused, a negative count is
  // accepted, and a range of plus or minus 3e38, whose width overflows float, is ParameterRange.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto refusal = paths::CheckPath(Example(c.example), c.range);
    ASSERT_EQ(refusal.has_value(), c.refusal.has_value());
    if (!refusal) continue;
    EXPECT_EQ(refusal->reason, *c.refusal);
    if (refusal->reason == Reason::OutsideDomain) {
      EXPECT_EQ(refusal->parameter, c.parameter);
    }
  }
}

// The whole program on files in memory: a disk that fills part way through
// the path leaves the earlier file as it was; with room the file is replaced.
TEST(PathGenerator, AFileThatCannotBeWrittenWholeKeepsItsOldContent) {
  // The keyboard answers in order; the first names the file "old", which already exists.
  const std::vector<std::string> typed = {"old", "new title", "2", "3", "100"};
  platform::MemoryFiles files{testing_support::DataDirectoryNames()};
  files.SetFile("ruvadata/old", "an earlier path\r\n");
  testing_support::LineSource keyboard(typed);
  testing_support::LineSink screen;
  // Writes fail past this limit: the run throws, the old file keeps its content, no replacement
  // stays pending and no other file appears.
  files.FailWritesAfter(1000);
  EXPECT_THROW(paths::PathGenerator(Example(2), {keyboard, screen, files}), textio::Failure);
  EXPECT_EQ(files.Content("ruvadata/old"), "an earlier path\r\n");
  EXPECT_EQ(files.PendingReplacements(), 0);
  EXPECT_EQ(files.Paths(), std::vector<std::string>{"ruvadata/old"});

  files.FailWritesAfter(1'000'000);
  testing_support::LineSource again(typed);
  paths::PathGenerator(Example(2), {again, screen, files});
  // rfind at position 0 tests that the new content begins with the typed title.
  EXPECT_EQ(files.Content("ruvadata/old").rfind("new title", 0), 0u);
  EXPECT_EQ(files.PendingReplacements(), 0);
}

}  // namespace
