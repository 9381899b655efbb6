/*
 * Tests the opening steps of one pass of the atom program: asking for the data file name, opening
 * the listing file and asking for the input mode. OpenPass resets the pass state and then runs the
 * three steps in that order, stopping at the first one that does not return Flow::Next. Each test
 * gets a fresh working directory, disk files rooted in it and a recording screen. The tests check
 * how the name is cut and used for paths, that only "0" selects the keyboard, that end of input
 * leads to the end section, and when a listing is continued or replaced.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "atoms/driver_pass.hpp"
#include "platform/screen_recording.hpp"
#include "platform/file_system.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;
using crystal::Flow;
using testing_support::LineSink;
using testing_support::LineSource;
using testing_support::WorkDir;
using Lines = std::vector<std::string>;

// The opening steps of a pass: file name, listing file, input mode.
Flow OpenPass(atoms::AtomProgram& program) {
  // Resetting comes first: the first test sets PUCKLIM and ASKPUCK beforehand and expects them
  // back at 0.2 and true.
  atoms::RestartPass(program.pass);
  // The order matters because the listing file is named after the answer to the file-name
  // question.
  for (auto step : {&atoms::AskFileName, &atoms::OpenListingFile, &atoms::AskInputMode}) {
    const Flow flow = step(program);
    if (flow != Flow::Next) return flow;
  }
  return Flow::Next;
}

class DriverPassTest : public ::testing::Test {
 protected:
  WorkDir dir_;
  // This must be declared after dir_, because members are initialised in declaration order and it
  // needs the directory's path.
  platform::DiskFiles files_{dir_.Path().string()};
  platform::RecordingScreen graphics;
};

TEST_F(DriverPassTest, APassReadsNameAndInputModeAndOpensItsFiles) {
  // Only the first eight characters are kept as FNAME ("Quartz  ", with its blanks), while the
  // file paths drop the trailing blanks.
  LineSource keyboard({"Quartz  extra", "0"});
  LineSink screen;
  atoms::AtomProgram program(atoms::ProgramIo{keyboard, screen, files_, graphics});
  program.pass.puckering.PUCKLIM = 1.0f;
  program.pass.puckering.ASKPUCK = false;
  ASSERT_EQ(OpenPass(program), Flow::Next);
  EXPECT_EQ(program.pass.FNAME, "Quartz  ");
  EXPECT_TRUE(program.pass.KEYIN);
  EXPECT_EQ(program.pass.puckering.PUCKLIM, 0.2f);
  EXPECT_TRUE(program.pass.puckering.ASKPUCK);
  EXPECT_EQ(program.run.listing.Path(), "zetoprnt/Quartz");
  EXPECT_EQ(program.pass.crystalFile.Path(), "zetodata/Quartz");
  // The screen holds the two prompts, each preceded by an empty line, and the input-mode prompt
  // takes two lines.
  EXPECT_EQ(screen.lines, (Lines{"", " Name of data files ?", "", " Input from keyboard (0)",
                                 "    or from file     (1) ?"}));
}

TEST_F(DriverPassTest, InputModeIsKeyboardOnlyForZero) {
  for (const auto& [answer, keyboardMode] :
       std::vector<std::pair<std::string, bool>>{{"0", true}, {"1", false}, {"-3", false}}) {
    LineSource keyboard({"q", answer});
    LineSink screen;
    atoms::AtomProgram program(atoms::ProgramIo{keyboard, screen, files_, graphics});
    ASSERT_EQ(OpenPass(program), Flow::Next);
    EXPECT_EQ(program.pass.KEYIN, keyboardMode) << answer;
  }
}

TEST_F(DriverPassTest, EndOfInputAtTheNameGoesToTheEndSection) {
  // An empty source makes the very first read, at the file-name question, fail.
  LineSource keyboard({});
  LineSink screen;
  atoms::AtomProgram program(atoms::ProgramIo{keyboard, screen, files_, graphics});
  // The whole pass ends there, before any listing is opened.
  EXPECT_EQ(atoms::RunPass(program), Flow::EndSection);
  EXPECT_FALSE(program.run.listing.IsOpen());
}

TEST_F(DriverPassTest, ListingIsContinuedUnderTheSameNameAndReplacedUnderAnother) {
  // A listing already on disk under "other" shows below that a new name replaces its contents.
  dir_.WriteRecords("zetoprnt/other", {"old listing"});
  LineSource keyboard({"abc", "1", "ABC", "1", "other", "1"});
  LineSink screen;
  atoms::AtomProgram program(atoms::ProgramIo{keyboard, screen, files_, graphics});

  ASSERT_EQ(OpenPass(program), Flow::Next);
  program.run.listing.WriteRecord(" first pass");
  ASSERT_EQ(OpenPass(program), Flow::Next);  // same name, other letter case
  program.run.listing.WriteRecord(" second pass");
  // The records must be flushed before they can be read back from disk.
  program.run.listing.Flush();
  EXPECT_EQ(dir_.ReadRecords("zetoprnt/abc"), (Lines{" first pass", " second pass"}));

  ASSERT_EQ(OpenPass(program), Flow::Next);
  program.run.listing.WriteRecord(" third pass");
  program.run.listing.Flush();
  EXPECT_EQ(program.run.listing.Path(), "zetoprnt/other");
  // The old record is gone, so a different name starts the listing afresh.
  EXPECT_EQ(dir_.ReadRecords("zetoprnt/other"), (Lines{" third pass"}));
  EXPECT_EQ(dir_.ReadRecords("zetoprnt/abc"), (Lines{" first pass", " second pass"}));
  EXPECT_FALSE(fs::exists(dir_.Path() / "zetoprnt/ABC"));
}

}  // namespace
