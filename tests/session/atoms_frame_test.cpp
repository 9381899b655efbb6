// Whole runs of zeto95 through its frame: banner, control parameters, the
// file-name and input-mode prompts and the end section.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace {

using testing_support::Shown;
using testing_support::operator+;
using testing_support::kEnd;

using testing_support::RunProgram;
using testing_support::Typed;
using testing_support::WorkDir;
using Lines = std::vector<std::string>;

// Expected screen blocks, with "" for a blank line, joined by operator+ in the order a run prints
// them.
const Lines kBanner = {
    " ZETO95",
    "",
    " Program for the calculation of Dirichlet domains",
    "                       and of coordination polyhedra",
    "    Re-created for Linux as part of a package of nine",
    "    console programs for the geometry of crystal structures",
    "    (Dirichlet domains, voids, paths of structures)",
    "",
    " Give  strg+z  for termination",
};
const Lines kControlQuestion = {
    "", "", " Do you want to change general control parameters ?", "    0 = no", "    1 = yes",
};
const Lines kNewParameters = {
    " Default values of the parameters for inclined projection of polyhedra :",
    "    projection angle    30 degrees,",
    "    reduction factor    0.3 .",
    " Give new values.",
    " Default value of the limit for the spatial angle ",
    " corresponding to a neighbour in the coordination polyhedron :  0.5  percent",
    " Give new value.",
};
const Lines kNamePrompt = {"", " Name of data files ?"};
const Lines kInputModePrompt = {"", " Input from keyboard (0)", "    or from file     (1) ?"};
// The restart line is built from 27 spaces so that its width matches the printed text exactly.
const Lines kEndSection = {
    "",
    "",
    " END ZETO95,    give  strg+z  for termination",
    std::string(27, ' ') + "0  for restart",
};

// Each case runs in a fresh WorkDir without generator files, so none of them gets as far as
// reading a space group; standard error must stay empty.
TEST(ZetoFrame, DialogueOfARun) {
  struct Case {
    const char* what;
    Lines typed;
    Lines screen;
  };
  const Lines start = kBanner + kControlQuestion;
  const std::vector<Case> cases = {
      {"0 keeps the parameters; end of input at the name, then at the end section",
       {"0"},
       start + kNamePrompt + kEndSection},
      {"Ctrl+Z ends the input as the end of the stream does",
       {"0", kEnd, kEnd},
       start + kNamePrompt + kEndSection},
      {"new parameters: two doubles, then a single",
       {"1", "30, 0.3", "0.5", kEnd, kEnd},
       start + kNewParameters + kNamePrompt + kEndSection},
      {"the values may stand on separate lines and may be left out",
       {"1", "", "30", "/", "  ,", kEnd},
       start + kNewParameters + kNamePrompt + kEndSection},
      {"any number at the end section restarts, 5 as 0",
       {"0", kEnd, "5", kEnd, "0", kEnd},
       start + kNamePrompt + kEndSection + kNamePrompt + kEndSection + kNamePrompt + kEndSection},
      {"a pass through the input-mode question to end of input at the title",
       {"0", "quartz", "0", kEnd},
       start + kNamePrompt + kInputModePrompt + Lines{"", " Title row ?"} + kEndSection},
  };
  for (const auto& c : cases) {
    WorkDir dir;
    // The case name is streamed into each failure message instead of a SCOPED_TRACE, and all three
    // checks run even if an earlier one fails.
    const auto result = RunProgram("zeto95", dir, Typed(c.typed));
    EXPECT_EQ(result.exitStatus, 0) << c.what << "\n" << result.err;
    EXPECT_EQ(result.err, "") << c.what;
    EXPECT_EQ(result.OutLines(), Shown(c.screen)) << c.what;
  }
}

TEST(ZetoFrame, APassOpensItsListingAndCrystalFile) {
  WorkDir dir;
  dir.CopyGeneratorFiles();
  const Lines structure = {"old title", "rg1", " 4 4 4", " 90 90 90", "Po", "1 1 0 0 0 1",
                           "END", "  0"};
  dir.WriteRecords("zetodata/Quartz", structure);
  // File mode up to end of input at the plane of projection, then the end section.
  const auto result = RunProgram("zeto95", dir, Typed({"0", "QUARTZ", "1", kEnd, kEnd}));
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  // The listing takes the name exactly as typed, in capitals, although the crystal file on disk is
  // written "Quartz".
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "zetoprnt/QUARTZ"));
  // The crystal file is found whatever the letter case; a file only read keeps its content.
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "zetodata/QUARTZ"));
  EXPECT_EQ(dir.ReadRecords("zetodata/Quartz"), structure);
}

// Each case must fail with a non-zero status and a message on standard error that starts with the
// program name and mentions the keyboard, the bad name or the path that could not be opened.
TEST(ZetoFrame, FailuresEndTheProgramWithAMessage) {
  struct Case {
    const char* what;
    Lines typed;
    const char* mentioned;  // in the message on standard error
    const char* removedDirectory = nullptr;
  };
  const std::vector<Case> cases = {
      {"a malformed end-section answer", {"0", kEnd, "yes"}, "keyboard"},
      {"end of input at the control-parameter question", {}, "keyboard"},
      {"a malformed projection angle", {"1", "thirty 0.3"}, "keyboard"},
      {"end of input at the input-mode question", {"0", "quartz"}, "keyboard"},
      {"a file name with a path separator", {"0", "../etc"}, "../etc"},
      {"a missing listing directory", {"0", "quartz"}, "zetoprnt/quartz", "zetoprnt"},
      {"a missing crystal-file directory", {"0", "quartz", "0"}, "zetodata/quartz", "zetodata"},
  };
  for (const auto& c : cases) {
    WorkDir dir;
    // std::filesystem::remove deletes a directory only if it is empty and throws otherwise, so
    // this relies on the fresh WorkDir leaving that directory empty.
    if (c.removedDirectory != nullptr) std::filesystem::remove(dir.Path() / c.removedDirectory);
    const auto result = RunProgram("zeto95", dir, Typed(c.typed));
    EXPECT_NE(result.exitStatus, 0) << c.what;
    // rfind with position 0 returns 0 only when the text begins with "zeto95: ", so the prefix is
    // checked without searching the rest of the message.
    EXPECT_EQ(result.err.rfind("zeto95: ", 0), 0u) << c.what << ": " << result.err;
    EXPECT_NE(result.err.find(c.mentioned), std::string::npos) << c.what << ": " << result.err;
  }
}

}  // namespace
