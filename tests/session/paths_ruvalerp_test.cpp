// Whole runs of the path interpolator ruvalerp: the dialogue and the refined
// PathFile.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "records/path_file.hpp"
#include "test_support.hpp"

namespace {

using testing_support::operator+;

using testing_support::RunProgram;
using testing_support::Typed;
using testing_support::WorkDir;
using Lines = std::vector<std::string>;

// Runs the ruvalerp program in a scratch directory and checks both its dialogue and the refined
// path it writes. Between each pair of neighbouring structures the refined path gets NINTV − 1
// interpolated ones, and an optional way back retraces the path to its start. The output header
// carries the new title padded to 50 characters. Expected files are built from Rec and Padded, so
// whole files compare line by line, and Padded needs text of at most 50 characters. Further runs
// cover one file as both input and output, an interrupted write, the 50-key limit, faulty input
// and a read back through the PathFile reader.
std::string Padded(const std::string& text) { return text + std::string(50 - text.size(), ' '); }

// A StructureRecord with the given a and x (b = 1, c = 2, right angles).
std::string Rec(float a, float x) {
  // In these tests a = -1 marks a key structure, whose caption is the next line, and a = 1 marks a
  // plain one; x carries the value that the interpolation is checked on.
  paths::PathStructure<float> s;
  s.a = a;
  s.b = 1.0f;
  s.c = 2.0f;
  s.alpha = s.beta = s.gamma = 90.0f;
  s.x = x;
  return paths::StructureRecordText(s);
}

// Title, space-group name and multiplicity: ruvalerp pads the title to 50 and the group name to 8
// characters and copies the multiplicity line as it is.
const Lines kInputHeader = {"old title", "rg122", "           8"};
// Three structures: keys with captions at x = .1 and .3, and a plain one at .2 between them.
const Lines kInputPath = {Rec(-1, .1f), "first key", Rec(1, .2f), Rec(-1, .3f), "last key"};

// The whole prompt text of one run, with the old title as ruvalerp echoes it, already padded.
Lines Screen(const std::string& oldTitle) {
  return {
      "RUVALERP",
      "prepares an input file\tto RUVAZETO by linear interpolation",
      "",
      "Name of input file ?",
      "",
      "Name of output file ?",
      "",
      "Old title is :  " + oldTitle,
      "New title ?",
      "",
      "Number of interpolation intervals ?",
      "",
      "Add way back ?",
      "     0  for yes",
      "     1  for no",
  };
}

// NINTV 2 puts one midpoint in each of the two gaps, giving .1, .15, .2, .25, .3 (7 lines with
// captions). The way back .25, .2, .15, .1 repeats the first key's caption, making 12 lines;
// interpolated structures keep a = 1.
const Lines kRefined = {
    Rec(-1, .1f), Padded("first key"), Rec(1, .15f),       Rec(1, .2f),
    Rec(1, .25f), Rec(-1, .3f),        Padded("last key"), Rec(1, .25f),
    Rec(1, .2f),  Rec(1, .15f),        Rec(-1, .1f),       Padded("first key"),
};

TEST(Ruvalerp, DialogueAndRefinedPath) {
  WorkDir dir;
  dir.WriteRecords("ruvadata/coarse", kInputHeader + kInputPath);
  const auto run = RunProgram("ruvalerp", dir, Typed({"coarse", "fine", "new title", "2", "0"}));
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.OutLines(), Screen(Padded("old title")));
  EXPECT_EQ(dir.ReadRecords("ruvadata/fine"),
            (Lines{Padded("new title"), "rg122   ", "           8"} + kRefined));
  // With two different names the input file is left untouched.
  EXPECT_EQ(dir.ReadRecords("ruvadata/coarse"), kInputHeader + kInputPath);
}

TEST(Ruvalerp, AnswersAndInputs) {
  struct Case {
    const char* name;
    Lines input;   // after the header
    Lines typed;   // new title, NINTV, IWAY
    Lines output;  // after the group name and the multiplicity
  };
  // NINTV 1 adds no midpoints, so the first case gives back the input with padded captions. IWAY 1
  // keeps only the 7 forward lines of kRefined, and a lone structure becomes a key with a blank
  // caption.
  const std::vector<Case> cases = {
      {"an empty new title gives 50 blanks",
       kInputPath,
       {"", "1", "1"},
       {Rec(-1, .1f), Padded("first key"), Rec(1, .2f), Rec(-1, .3f), Padded("last key")}},
      {"IWAY 1 writes no way back",
       kInputPath,
       {"", "2", "1"},
       Lines(kRefined.begin(), kRefined.begin() + 7)},
      {"one structure: a key with a blank caption",
       {Rec(1, .5f)},
       {"", "4", "0"},
       {Rec(-1, .5f), Padded("")}},
      {"no structure: the header only", {}, {"", "2", "0"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkDir dir;
    dir.WriteRecords("ruvadata/in", kInputHeader + c.input);
    const auto run = RunProgram("ruvalerp", dir, Typed(Lines{"in", "out"} + c.typed));
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    // The expected header uses the typed title, padded the same way as the output's.
    const Lines header = {Padded(c.typed[0]), "rg122   ", "           8"};
    EXPECT_EQ(dir.ReadRecords("ruvadata/out"), header + c.output);
  }
}

// The input is read completely before the output is written: the same file
// (letter case ignored) is refined in place.
TEST(Ruvalerp, SameFileForInputAndOutput) {
  WorkDir dir;
  dir.WriteRecords("ruvadata/path", kInputHeader + kInputPath);
  // "PATH" names the same file as "path", so the refined path replaces its own input.
  const auto run = RunProgram("ruvalerp", dir, Typed({"path", "PATH", "new title", "2", "0"}));
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(dir.ReadRecords("ruvadata/path"),
            (Lines{Padded("new title"), "rg122   ", "           8"} + kRefined));
}

// A run stopped while it writes the refined path over its own input (here
// by a file-size limit, which ends the program with SIGXFSZ) leaves the input
// whole and no partial file beside it.
TEST(Ruvalerp, AnInterruptedWriteOverTheInputLeavesItWhole) {
  WorkDir dir;
  dir.WriteRecords("ruvadata/path", kInputHeader + kInputPath);
  const std::string before = dir.ReadFile("ruvadata/path");
  // NINTV 1000 makes the output far larger than the 4096-byte limit, so the write is cut off;
  // RunProgram reports a death by signal as 128 plus the signal's number.
  const auto run = RunProgram("ruvalerp", dir, Typed({"path", "path", "new title", "1000", "0"}),
                              {.fileSizeBytes = 4096});
  EXPECT_EQ(run.exitStatus, 128 + SIGXFSZ) << run.err;
  EXPECT_EQ(dir.ReadFile("ruvadata/path"), before);
  // No temporary or partial file is left beside the input in ruvadata.
  EXPECT_EQ(testing_support::FileNames(dir.Path() / "ruvadata"), Lines{"path"});
}

TEST(Ruvalerp, MoreThanFiftyKeysEndThePathAtTheFiftieth) {
  Lines input = kInputHeader;
  // 52 keys at x = .01 to .52, each written as a record followed by its caption.
  for (int k = 1; k <= 52; ++k) input.insert(input.end(), {Rec(-1, k / 100.0f), "key"});
  WorkDir dir;
  dir.WriteRecords("ruvadata/keys", input);
  const auto run = RunProgram("ruvalerp", dir, Typed({"keys", "out", "", "1", "0"}));
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.OutLines(), Screen(Padded("old title")) +
                                Lines{"More than 50 key structures: the path ends at the 50th."});
  const Lines output = dir.ReadRecords("ruvadata/out");
  // NINTV 1 adds nothing, so the output has 50 keys forward and 49 back (the 50th is not
  // repeated), two lines each, after 3 header lines: 3 + 198 = 201.
  ASSERT_EQ(output.size(), 3u + 2u * (50 + 49));
  // Index 3 + 2*49 holds the 50th key, x = .5; the next record starts the way back at .49.
  EXPECT_EQ(output[3 + 2 * 49], Rec(-1, .5f));
  EXPECT_EQ(output[3 + 2 * 50], Rec(-1, .49f));
  EXPECT_EQ(output.back(), Padded("key"));
}

// A faulty input ends the program with an error message before anything is
// written to the output.
TEST(Ruvalerp, FaultyInputLeavesTheOutputAsItWas) {
  struct Case {
    const char* name;
    Lines input;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"a mistyped name reads as an empty file", {}, "end of input"},
      {"values running together",
       kInputHeader + Lines{Rec(-1, .1f), "",
                            "  1.00000  1.00000100.00000  90.00  90.00  90.00   .00000   .00000   "
                            ".00000"},
       "malformed"},
      {"a key without its caption", kInputHeader + Lines{Rec(1, .1f), Rec(-1, .2f)},
       "end of input"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkDir dir;
    // The first case writes no input, so "in" does not exist when the program runs.
    if (!c.input.empty()) dir.WriteRecords("ruvadata/in", c.input);
    dir.WriteRecords("ruvadata/out", {"earlier content"});
    const auto run = RunProgram("ruvalerp", dir, Typed({"in", "out", "", "2", "0"}));
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(dir.ReadRecords("ruvadata/out"), Lines{"earlier content"});
    // Besides keeping its earlier content, the directory gains no new file.
    EXPECT_EQ(testing_support::FileNames(dir.Path() / "ruvadata"), (Lines{"in", "out"}));
  }
}

// A generator's file refined by ruvalerp reads back through the PathFile
// reader: the interpolated values lie midway at the file's precision.
TEST(Ruvalerp, RefinedGeneratorPathReadsBack) {
  WorkDir dir;
  ASSERT_EQ(RunProgram("ruvagen2", dir, Typed({"coarse", "", "2", "3", "2"})).exitStatus, 0);
  // IWAY 1 adds no way back; the nine expected values show the coarse path already runs out and
  // back.
  ASSERT_EQ(RunProgram("ruvalerp", dir, Typed({"coarse", "fine", "", "2", "1"})).exitStatus, 0);
  testing_support::LineSource file(dir.ReadRecords("ruvadata/fine"));
  std::string text;
  std::int32_t mult = 0;
  paths::ReadTitleRecord(file, text, textio::Handling::None);
  paths::ReadSpaceGroupRecord(file, text, textio::Handling::None);
  paths::ReadMultiplicityRecord(file, mult, textio::Handling::None);
  EXPECT_EQ(mult, 8);
  // The five structures of the coarse path with the midpoints between them.
  const std::vector<double> c = {2, 2.25, 2.5, 2.75, 3, 2.75, 2.5, 2.25, 2};
  const std::vector<double> x = {.25,    (.25 + .36443) / 2,    .36443, (.36443 + .46771) / 2,
                                 .46771, (.36443 + .46771) / 2, .36443, (.25 + .36443) / 2,
                                 .25};
  paths::PathEntry<float> entry;
  for (std::size_t i = 0; i < c.size(); ++i) {
    ASSERT_EQ(paths::ReadPathEntry(file, entry, textio::Handling::None),
              textio::ReadStatus::Success);
    // The coarse structures 0, 2 and 4 are keys, and each lands on every fourth refined entry.
    EXPECT_EQ(entry.key, i % 4 == 0) << i;
    EXPECT_FLOAT_EQ(entry.structure.c, static_cast<float>(c[i]));
    // The file keeps five decimals, so a midpoint such as (.25 + .36443)/2 = .307215 is rounded by
    // up to 5e-6; the 5.1e-6 tolerance allows for that plus float error.
    EXPECT_NEAR(entry.structure.x, x[i], 5.1e-6);
  }
  // Exactly nine entries are present, so the next read reaches end of input.
  EXPECT_EQ(paths::ReadPathEntry(file, entry, textio::Handling::EndOfInput),
            textio::ReadStatus::EndOfInput);
}

}  // namespace
