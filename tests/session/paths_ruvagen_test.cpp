// Whole runs of the path generators ruvagen1 ... ruvagen5: the dialogue and
// the PathFile they write.
#include <gtest/gtest.h>

#include <csignal>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "paths/path_examples.hpp"
#include "paths/path_generator.hpp"
#include "platform/file_system.hpp"
#include "platform/text_file.hpp"
#include "records/path_file.hpp"
#include "test_support.hpp"

namespace {

using testing_support::operator+;
using testing_support::FileContent;
using testing_support::kEnd;

using testing_support::RunProgram;
using testing_support::Typed;
using testing_support::WorkDir;
using Lines = std::vector<std::string>;

// The records of a generator's PathFile header.
Lines Header(const std::string& title, const std::string& group, const std::string& mult) {
  // Pads the title with spaces to exactly 50 characters, so the title record always has that
  // width; "T -> cF" (7 characters) gets 43 spaces, which the raw-byte check below also expects.
  // The title must not be longer than 50 characters.
  return {title + std::string(50 - title.size(), ' '), group, mult};
}

// These are the eight lines ruvagen2 prints: two banner lines and a blank line, then one prompt
// per answer, in the order the answers are typed.
const Lines kRuvagen2Screen = {
    "RUVAGEN2",
    "prepares input file to RUVAZETO for the example T -> cF",
    "",
    "File name ?",
    "Title ?",
    "Starting value of c ?",
    "End value of c ?",
    "Number of steps ?",
};

TEST(Ruvagen, DialogueAndPathFile) {
  WorkDir dir;
  // The answers are file name tcf, the title, a start value of c = 2, an end value of 3 and 2
  // steps.
  const auto run = RunProgram("ruvagen2", dir, Typed({"tcf", "T -> cF", "2", "3", "2"}));
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.OutLines(), kRuvagen2Screen);
  // Two steps give 2*2+1 = 5 structures: c runs 2, 2.5, 3 and then back through 2.5 to 2. Key
  // structures (start, turning point, end) carry -1 in the first field and are each followed by a
  // blank record; the structures between them carry +1 and have no blank record.
  const Lines structures = {
      " -1.00000  1.00000  2.00000  90.00  90.00  90.00   .25000   .25000   .12500",
      "",
      "  1.00000  1.00000  2.50000  90.00  90.00  90.00   .36443   .25000   .12500",
      " -1.00000  1.00000  3.00000  90.00  90.00  90.00   .46771   .25000   .12500",
      "",
      "  1.00000  1.00000  2.50000  90.00  90.00  90.00   .36443   .25000   .12500",
      " -1.00000  1.00000  2.00000  90.00  90.00  90.00   .25000   .25000   .12500",
      "",
  };
  // Three header records come first; the group name is padded to 8 characters and the multiplicity
  // is right-aligned in 12.
  EXPECT_EQ(dir.ReadRecords("ruvadata/tcf"),
            Header("T -> cF", "rg122   ", "           8") + structures);
  // Records end with CR LF.
  EXPECT_EQ(dir.ReadFile("ruvadata/tcf").substr(0, 52), "T -> cF" + std::string(43, ' ') + "\r\n");
}

// Each generator is checked with one step, so the path is start, end, start again; the last case
// shows that a negative step count is accepted and only the header is written.
TEST(Ruvagen, PathsOfTheExamples) {
  struct Case {
    const char* name;
    const char* program;
    Lines typed;  // after the file name and the title
    Lines header;
    Lines structures;
  };
  const std::string blank50(50, ' ');
  const std::vector<Case> cases = {
      {"one step: three keys",
       "ruvagen2",
       {"2", "3", "1"},
       Header("", "rg122   ", "           8"),
       {" -1.00000  1.00000  2.00000  90.00  90.00  90.00   .25000   .25000   .12500", "",
        " -1.00000  1.00000  3.00000  90.00  90.00  90.00   .46771   .25000   .12500", "",
        " -1.00000  1.00000  2.00000  90.00  90.00  90.00   .25000   .25000   .12500", ""}},
      {"J -> hcp from c = 2.5",
       "ruvagen1",
       {"2.5", "2.5", "1"},
       Header("", "rg167_h ", "          18"),
       {" -1.00000  1.00000  2.50000  90.00  90.00 120.00   .44107   .00000   .25000", "",
        " -1.00000  1.00000  2.50000  90.00  90.00 120.00   .44107   .00000   .25000", "",
        " -1.00000  1.00000  2.50000  90.00  90.00 120.00   .44107   .00000   .25000", ""}},
      {"sodalite at z = 0",
       "ruvagen4",
       {"0", "0.1", "1"},
       Header("", "rg217   ", "          24"),
       {" -1.00000  1.00000  1.00000  90.00  90.00  90.00   .35355   .35355   .00000", "",
        " -1.00000  1.00000  1.00000  90.00  90.00  90.00   .36742   .36742   .10000", "",
        " -1.00000  1.00000  1.00000  90.00  90.00  90.00   .35355   .35355   .00000", ""}},
      {"J -> I12i downward and back",
       "ruvagen3",
       {"0.375", "0.25", "1"},
       Header("", "rg204   ", "          24"),
       {" -1.00000  1.00000  1.00000  90.00  90.00  90.00   .00000   .37500   .00000", "",
        " -1.00000  1.00000  1.00000  90.00  90.00  90.00   .00000   .25000   .25000", "",
        " -1.00000  1.00000  1.00000  90.00  90.00  90.00   .00000   .37500   .00000", ""}},
      {"ThSi2: c follows z",
       "ruvagen5",
       {"0.125", "0.125", "1"},
       Header("", "rg141_1 ", "           8"),
       {" -1.00000  1.00000  2.00000  90.00  90.00  90.00   .00000   .00000   .12500", "",
        " -1.00000  1.00000  2.00000  90.00  90.00  90.00   .00000   .00000   .12500", "",
        " -1.00000  1.00000  2.00000  90.00  90.00  90.00   .00000   .00000   .12500", ""}},
      {"a negative number of steps writes the header only",
       "ruvagen1",
       {"2.5", "3", "-2"},
       Header("", "rg167_h ", "          18"),
       {}},
  };
  // Each case gets a fresh WorkDir. The file is always named "path" and the title is empty, so the
  // title record is 50 spaces.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkDir dir;
    // testing_support::operator+ joins the two Lines vectors, so the typed answers follow the file
    // name and the title.
    const auto run = RunProgram(c.program, dir, Typed(Lines{"path", ""} + c.typed));
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(dir.ReadRecords("ruvadata/path"), c.header + c.structures);
  }
}

// With n steps a file holds 3 header records, 2n+1 structures and 3 blank records. Ten steps give
// 27 records and one step gives 9, so the count alone shows whether anything of the longer file is
// left.
TEST(Ruvagen, RewrittenFileHoldsOnlyTheNewRecords) {
  WorkDir dir;
  ASSERT_EQ(RunProgram("ruvagen2", dir, Typed({"tcf", "long", "2", "3", "10"})).exitStatus, 0);
  ASSERT_EQ(dir.ReadRecords("ruvadata/tcf").size(), 3u + 21u + 3u);
  // The name is typed in capitals, yet the new records are read back from ruvadata/tcf.
  ASSERT_EQ(RunProgram("ruvagen2", dir, Typed({"TCF", "short", "2", "3", "1"})).exitStatus, 0);
  const Lines records = dir.ReadRecords("ruvadata/tcf");
  EXPECT_EQ(records.size(), 3u + 3u + 3u);
  EXPECT_EQ(records[0], "short" + std::string(45, ' '));
}

// Paths that would carry no finite number are refused before anything is
// written, and the values are asked again.
TEST(Ruvagen, PathsWithoutNumbersAreRefused) {
  // After a refusal the program prints this line and then repeats the three value prompts; the
  // file name and title are not asked again.
  const Lines again = {
      "Nothing is written yet; give other values.",
      "Starting value of c ?",
      "End value of c ?",
      "Number of steps ?",
  };
  struct Case {
    const char* name;
    const char* program;
    Lines typed;  // after the file name and the title
    Lines refusal;
    std::string firstStructure;  // of the file finally written
  };
  // Each case types values that are refused, then a valid one-step range. In the third case, c
  // runs from 3 toward 2 in steps of -0.25, and the refusal names c = 2.25, which is reached after
  // three steps.
  const std::vector<Case> cases = {
      {"no steps",
       "ruvagen2",
       {"2", "3", "0", "2", "3", "1"},
       {"The number of steps must not be 0."},
       " -1.00000  1.00000  2.00000  90.00  90.00  90.00   .25000   .25000   .12500"},
      {"square root of a negative number",
       "ruvagen2",
       {"1", "2", "2", "2", "2", "1"},
       {"The formula of this example has no value for c =       1.000000"},
       " -1.00000  1.00000  2.00000  90.00  90.00  90.00   .25000   .25000   .12500"},
      {"square root of a negative number at the end",
       "ruvagen1",
       {"3", "2", "4", "2.5", "3", "1"},
       {"The formula of this example has no value for c =       2.250000"},
       " -1.00000  1.00000  2.50000  90.00  90.00 120.00   .44107   .00000   .25000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkDir dir;
    const auto run = RunProgram(c.program, dir, Typed(Lines{"path", "refused"} + c.typed));
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const Lines screen = run.OutLines();
    // The first 8 screen lines are the usual banner and prompts. The exact size shows that nothing
    // is printed after the repeated prompts.
    ASSERT_EQ(screen.size(), 8u + c.refusal.size() + again.size());
    EXPECT_EQ(Lines(screen.begin() + 8, screen.end()), c.refusal + again);
    const Lines records = dir.ReadRecords("ruvadata/path");
    // Nine records is the one-step file, so the refused values left no structures in it.
    ASSERT_EQ(records.size(), 3u + 6u);
    EXPECT_EQ(records[3], c.firstStructure);
  }
}

// The z range is refused, and then input ends while the values are asked again. The program exits
// with status 1 and the earlier record is untouched. The refusal prints z in exponent form.
TEST(Ruvagen, RefusedPathLeavesTheFileAsItWas) {
  WorkDir dir;
  dir.WriteRecords("ruvadata/old", {"an earlier path"});
  const auto run = RunProgram("ruvagen5", dir, Typed({"old", "ThSi2", "0.0625", "0.1", "2", kEnd}));
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.err.find("end of input"), std::string::npos) << run.err;
  EXPECT_EQ(dir.ReadRecords("ruvadata/old"), Lines{"an earlier path"});
  EXPECT_NE(run.out.find("has no value for z =   6.250000E-02"), std::string::npos) << run.out;
}

// A run stopped while it writes (here by a file-size limit, which ends the
// program with SIGXFSZ) leaves the file it replaces whole, and no partial
// file beside it; so does a normal run and one that ends early.
TEST(Ruvagen, AnInterruptedWriteLeavesTheOldFileWhole) {
  // A 1000-step path has 2001 structures, far more than the 4096-byte limit allows, so the write
  // is cut off partway through.
  WorkDir dir;
  dir.WriteRecords("ruvadata/old", {"an earlier path"});
  const std::string before = dir.ReadFile("ruvadata/old");
  const auto run = RunProgram("ruvagen2", dir, Typed({"OLD", "long", "2", "3", "1000"}),
                              {.fileSizeBytes = 4096});
  // The expected status treats death by a signal as 128 plus the signal number.
  EXPECT_EQ(run.exitStatus, 128 + SIGXFSZ) << run.err;
  EXPECT_EQ(dir.ReadFile("ruvadata/old"), before);
  // Listing the directory shows that no temporary or partial file remains beside "old".
  EXPECT_EQ(testing_support::FileNames(dir.Path() / "ruvadata"), Lines{"old"});

  // The same run without the limit replaces the file.
  ASSERT_EQ(RunProgram("ruvagen2", dir, Typed({"OLD", "long", "2", "3", "1000"})).exitStatus, 0);
  // The name is typed as "OLD" in both runs and still replaces ruvadata/old: 3 + 2001 + 3 records.
  EXPECT_EQ(dir.ReadRecords("ruvadata/old").size(), 3u + 2001u + 3u);
  EXPECT_EQ(testing_support::FileNames(dir.Path() / "ruvadata"), Lines{"old"});
}

// The end value "x" cannot be read as a number. The run stops with status 1, ruvadata/path is
// present but holds no records, and no other file is left in the directory.
TEST(Ruvagen, MalformedAnswerEndsTheProgram) {
  WorkDir dir;
  const auto run = RunProgram("ruvagen1", dir, Typed({"path", "", "2.5", "x"}));
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.err.find("malformed"), std::string::npos) << run.err;
  EXPECT_TRUE(dir.ReadRecords("ruvadata/path").empty());
  EXPECT_EQ(testing_support::FileNames(dir.Path() / "ruvadata"), Lines{"path"});
}

// Every generator's file reads back through the PathFile reader, in double
// precision, to its values rounded to the file's decimals.
TEST(Ruvagen, WrittenPathsReadBack) {
  // The ranges are floats and are typed through std::to_string, which gives six decimals, e.g.
  // 3.2f becomes "3.200000".
  struct Case {
    int example;
    paths::PathRange range;
  };
  const std::vector<Case> cases = {
      {1, {2.5f, 3.2f, 20}}, {2, {1.5f, 2.5f, 7}},    {3, {0.25f, 0.375f, 5}},
      {4, {0.0f, 0.2f, 9}},  {5, {0.08f, 0.125f, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.example);
    WorkDir dir;
    const auto run =
        RunProgram("ruvagen" + std::to_string(c.example), dir,
                   Typed({"path", "round trip", std::to_string(c.range.PSTART),
                          std::to_string(c.range.PEND), std::to_string(c.range.NSTEP)}));
    ASSERT_EQ(run.exitStatus, 0) << run.err;

    const paths::PathExample& example = paths::PathExamples()[c.example - 1];
    // The step is computed in float from the same float range, so StructureAtStep recomputes the
    // structures from the same inputs the answers were typed from.
    const float DELTA = (c.range.PEND - c.range.PSTART) / static_cast<float>(c.range.NSTEP);
    platform::DiskFiles files(dir.Path().string());
    platform::TextFile file;
    file.Open(files, paths::kPathDirectory, "path");
    std::string text;
    std::int32_t mult = 0;
    // The title record is read only to move past it; its text is not checked.
    paths::ReadTitleRecord(file, text, textio::Handling::None);
    paths::ReadSpaceGroupRecord(file, text, textio::Handling::None);
    EXPECT_EQ(text, example.groupName);
    paths::ReadMultiplicityRecord(file, mult, textio::Handling::None);
    EXPECT_EQ(mult, example.multiplicity);
    paths::PathEntry<double> entry;
    // Forward and back with a shared turning point gives 2n+1 entries, e.g. 41 for 20 steps.
    const int steps = 2 * c.range.NSTEP + 1;
    for (int k = 0; k < steps; ++k) {
      ASSERT_EQ(paths::ReadPathEntry(file, entry, textio::Handling::None),
                textio::ReadStatus::Success);
      // The index mirrors after the turning point. For n = 20 and k = 25, i = 41 - 1 - 25 = 15,
      // the same structure as forward step 15.
      const int i = k <= c.range.NSTEP ? k : steps - 1 - k;
      // Only the first entry, the turning entry and the last entry are keys.
      EXPECT_EQ(entry.key, k == 0 || k == c.range.NSTEP || k == steps - 1);
      const auto s = paths::StructureAtStep(example, c.range.PSTART, DELTA, i);
      for (std::size_t v = 0; v < 9; ++v) {
        // kValues lists member pointers to the nine values of a structure. The sign of value 0
        // carries the key mark, so only its magnitude is compared.
        double read = entry.structure.*paths::PathStructure<double>::kValues[v];
        if (v == 0) read = std::fabs(read);
        const double held = s.*paths::PathStructure<float>::kValues[v];
        const bool angle = v >= 3 && v <= 5;
        // Lengths and coordinates have five decimals, so the tolerance is half a unit of the last
        // digit plus slack for float rounding. Angles have two decimals, hence 5e-3.
        EXPECT_NEAR(read, held, angle ? 5e-3 : 5.1e-6) << "value " << v << " of record " << k;
      }
    }
    // After the last structure, the next read must report end of input rather than another entry.
    EXPECT_EQ(paths::ReadPathEntry(file, entry, textio::Handling::EndOfInput),
              textio::ReadStatus::EndOfInput);
  }
}

}  // namespace

// The example PathFiles of the package are what the programs write with the
// answers data/examples/README.md gives.
TEST(Ruvagen, ExampleFilesAreReproduced) {
  // Each case gives the file name followed by title, start, end and step answers; the expected
  // output is the packaged file of the same name with ".path" appended.
  struct Case {
    const char* file;
    const char* program;
    Lines typed;
  };
  const std::vector<Case> cases = {
      {"j_hcp", "ruvagen1", {"J -> hcp, c from 2.5 to 3.2 in 20 steps", "2.5", "3.2", "20"}},
      {"t_cf", "ruvagen2", {"T -> cF, c from 1.5 to 2.5 in 20 steps", "1.5", "2.5", "20"}},
      {"j_i12i",
       "ruvagen3",
       {"J -> I12i, y from 0.25 to 0.37 in 20 steps", "0.25", "0.37", "20"}},
      {"sodalite", "ruvagen4", {"sodalite, z from 0 to 0.2 in 20 steps", "0", "0.2", "20"}},
      {"thsi2", "ruvagen5", {"ThSi2, z from 0.08 to 0.125 in 20 steps", "0.08", "0.125", "20"}},
  };
  // SOURCE_DIR must be defined when the test is built; the expected files are read from the source
  // tree.
  const std::string examples = std::string(SOURCE_DIR) + "/data/examples/";
  // A single WorkDir is shared by all cases, so every file is written beside the earlier ones.
  WorkDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(RunProgram(c.program, dir, Typed(Lines{c.file} + c.typed)).exitStatus, 0);
    EXPECT_EQ(dir.ReadFile(std::string("ruvadata/") + c.file),
              FileContent(examples + c.file + ".path"));
  }
  // The packaged j_hcp is copied in over the generated one, so ruvalerp reads the exact packaged
  // input even if the comparison above failed.
  dir.WriteFile("ruvadata/j_hcp", FileContent(examples + "j_hcp.path"));
  // The answers name the input file j_hcp and the output jhcpfine, give a title, then "4" and "1";
  // the output must match the packaged jhcpfine byte for byte.
  ASSERT_EQ(RunProgram("ruvalerp", dir,
                       Typed({"j_hcp", "jhcpfine", "J -> hcp, c from 2.5 to 3.2, refined 4 times",
                              "4", "1"}))
                .exitStatus,
            0);
  EXPECT_EQ(dir.ReadFile("ruvadata/jhcpfine"), FileContent(examples + "jhcpfine.path"));
}
