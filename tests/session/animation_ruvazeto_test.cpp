// Whole runs of ruvazeto: the dialogue, the passes over a PathFile and the
// end menu, without a display (the pictures go to plots/).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "records/path_file.hpp"
#include "test_support.hpp"

namespace {

using testing_support::Shown;
using testing_support::operator+;
using testing_support::kEnd;

using testing_support::RunProgram;
using testing_support::Typed;
using testing_support::WorkDir;
using Lines = std::vector<std::string>;

// The picture files draw their texts with cairo, which loads fontconfig; its
// caches stay allocated until the program ends, and the leak checker of a
// sanitized build would report them and change the exit status.
class FontCacheLeaksIgnored : public ::testing::Environment {
 public:
  // gtest calls SetUp of a registered environment once before the first test, so LSAN_OPTIONS is
  // already set when any test below calls RunProgram.
  void SetUp() override {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "ruvazeto-test-lsan.supp";
    // The unnamed stream is flushed and closed at the end of this statement, so the suppression
    // file is complete before the variable that names it is set.
    std::ofstream(file) << "leak:libfontconfig\n";
    // The last argument 1 overwrites any LSAN_OPTIONS already present, so other options set there
    // are dropped for the programs run here.
    setenv("LSAN_OPTIONS", ("suppressions=" + file.string()).c_str(), 1);
  }
};
// Registration happens during static initialization, before the tests run; gtest takes ownership
// of the object, and the pointer is kept only so the call has a place to run.
const auto* const kFontCacheLeaksIgnored =
    ::testing::AddGlobalTestEnvironment(new FontCacheLeaksIgnored);

// Any line ends an ENTER wait; one that is no number cannot pass for an
// answer to the end menu either.
const std::string kOk = "ok";

// Requires text.size() <= width; Padded("cube", 50) gives "cube" followed by 46 spaces, the
// fixed-width field in which the program shows the title.
std::string Padded(const std::string& text, std::size_t width) {
  return text + std::string(width - text.size(), ' ');
}

// A StructureRecord of a cubic cell with its atom at x, y, z; a key when a <= 0.
std::string Structure(float a, float x = .25f, float y = .25f, float z = .25f) {
  // Only a, x, y and z vary; b and c stay 1 and every angle is 90, so Structure(1) is the unit
  // cube with its atom at a quarter of each edge.
  paths::PathStructure<float> s;
  s.a = a, s.b = 1, s.c = 1;
  s.alpha = s.beta = s.gamma = 90;
  s.x = x, s.y = y, s.z = z;
  return paths::StructureRecordText(s);
}

// The expected header comes from paths::WriteHeader itself, collected line by line in a LineSink,
// so it follows that writer's layout; the group is given as its generator file name, such as rg1.
Lines PathHeader(const std::string& title, const std::string& group, std::int32_t mult) {
  testing_support::LineSink file;
  paths::WriteHeader(file, {title, group, mult});
  return file.lines;
}

// Expected screen blocks, one entry per printed line, with "" standing for a blank line; the cases
// join them with operator+ in the order the dialogue reaches them.
const Lines kBanner = {
    " RUVAZETO",
    "",
    " Program for the calculation of Dirichlet domains",
    "           (changes along a one-dimensional path)",
    "",
    " Give  strg+z  for termination",
};
const Lines kNamePrompt = {"", " Name of data file ?"};
const Lines kPlane = {"",
                      " Specify plane of projection",
                      "     1 = b,c plane",
                      "     2 = a,c plane",
                      "     3 = a,b plane",
                      "     0 = any other plane"};
const Lines kVectors = {"", " Give the components of 2 vectors defining the plane",
                        " of projection :", "    first vector will point horizontal to the right,",
                        "    second vector will point downward"};
const Lines kKind = {"", "", " Kind of projection ?", "    1 = orthogonal", "    2 = inclined"};
const Lines kChange = {"", " Do you want to change projection parameters ?", "    0 = no",
                       "    1 = yes"};
const Lines kParameters = {
    " Default values of the parameters for inclined projection of polyhedra :",
    "    projection angle    30 degrees,", "    reduction factor    0.3 .", " Give new values."};
const Lines kScale = {"", " Give scale factor [cm/Angstrom]"};
const Lines kContinuation = {"", " Continuation :", "     0 = automatically",
                             "     1 = step by step"};
// shown is the delay as the program prints it, right-aligned in four columns: 20 appears as "  20"
// and -5 as "  -5".
Lines Delay(const std::string& shown) {
  return {
      "", " Each drawing is stopped for a minimal amount of time.",
      " The current value for this guaranteed delay is " + shown + " hundredth of a second. Give",
      "      0           if you want to keep it,", "      new value   if you want to change."};
}
const Lines kEndMenu = {
    "",
    "",
    " END RUVAZETO,    give  strg+z  for termination",
    "                           2  for repetition without changes",
    "                           1  for repetition with changes",
    "                           0  for restart with new data",
};

// The header of the path files below: title "cube", P 1, multiplicity 1.
const Lines kCubeHeader = {"", " " + Padded("cube", 50), " " + Padded("P 1", 20),
                           " Multiplicity of Wyckoff position :    1"};
// The dialogue answered 3 (a,b plane), 1 (orthogonal), scale 2, step mode.
const Lines kStepDialogue = {"3", "1", "2", "1"};
// The screen for kStepDialogue: the orthogonal kind skips kChange and kParameters, and step mode
// skips the delay question.
const Lines kStepDialogueShown = kPlane + kKind + kScale + kContinuation;

// typed holds the whole keyboard input, one entry per line; screen is compared line by line after
// Shown; only the case ending at the kind of projection expects exit status 1.
struct Case {
  const char* what;
  std::map<std::string, Lines> pathFiles;  // by name in ruvadata/
  Lines typed;
  Lines screen;  // records, with their control characters
  int exitStatus = 0;
};

// The generator files the paths below name: P 1 and P m -3 m.
void CopyGeneratorFiles(const WorkDir& dir) {
  // copy_file with default options throws if the target already exists or its directory is
  // missing, so it is called once per fresh WorkDir.
  for (const char* name : {"rg1", "rg221"}) {
    std::filesystem::copy_file(std::filesystem::path(SOURCE_DIR) / "data" / "rggen" / name,
                               dir.Path() / "rggen" / name);
  }
}

// Each case gets a fresh WorkDir, so files a run leaves behind, such as the empty file of a
// mistyped name, cannot reach the next case.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkDir dir;
    CopyGeneratorFiles(dir);
    for (const auto& [name, records] : c.pathFiles) dir.WriteRecords("ruvadata/" + name, records);
    const auto run = RunProgram("ruvazeto", dir, Typed(c.typed));
    EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
    // The whole screen is compared, so one extra or missing line fails the case.
    EXPECT_EQ(run.OutLines(), Shown(c.screen));
  }
}

// kOneStructure is a path with one unit-cube structure; kHeaderOnly is a path with no structure at
// all.
const Lines kOneStructure = PathHeader("cube", "rg1", 1) + Lines{Structure(1)};
const Lines kHeaderOnly = PathHeader("cube", "rg1", 1);

// Every case here expects exit status 0, so end of input at the end menu finishes the program
// normally.
TEST(Ruvazeto, NamePromptAndEndMenu) {
  RunCases({
      {"end of input at the name prompt, then at the end menu",
       {},
       {},
       kBanner + kNamePrompt + kEndMenu},
      {"Ctrl+Z at both", {}, {kEnd, kEnd}, kBanner + kNamePrompt + kEndMenu},
      {"a mistyped name reads as an empty path file",
       {},
       {"nosuch"},
       kBanner + kNamePrompt + kEndMenu},
      {"0 and 5 ask for a new name",
       {},
       {"nosuch", "0", "nosuch", "5"},
       kBanner + kNamePrompt + kEndMenu + kNamePrompt + kEndMenu + kNamePrompt + kEndMenu},
  });
}

// No generator files are copied because no pass runs; only the side effect of opening an unknown
// name is checked, a zero-length file in ruvadata.
TEST(Ruvazeto, MistypedNameCreatesAnEmptyFile) {
  WorkDir dir;
  const auto run = RunProgram("ruvazeto", dir, Typed({"nosuch"}));
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "ruvadata" / "nosuch"));
  EXPECT_EQ(dir.ReadFile("ruvadata/nosuch"), "");
}

TEST(Ruvazeto, DialogueAndPasses) {
  // kCubeHeader is shown right after the name is read, before the plane question.
  const Lines start = kBanner + kNamePrompt + kCubeHeader;
  // In the multiplicity case, the atom at (.1, .2, .3) in P m -3 m yields 48 atoms by symmetry
  // against the header's 1, so the pass stops before its step wait. The case that ends at the kind
  // of projection also leaves out the end menu.
  RunCases({
      {"header only: the end-of-path text and its wait",
       {{"cube", kHeaderOnly}},
       Lines{"cube"} + kStepDialogue + Lines{kOk},
       start + kStepDialogueShown + kEndMenu},
      {"any continuation but 0 is step mode, without the delay question",
       {{"cube", kOneStructure}},
       {"cube", "3", "1", "2", "7", kOk, kOk},
       start + kStepDialogueShown + kEndMenu},
      {"automatic mode asks for the delay",
       {{"cube", kOneStructure}},
       {"cube", "3", "1", "2", "0", "0", kOk},
       start + kStepDialogueShown + Delay("  20") + kEndMenu},
      {"a malformed structure record ends the pass without the end-of-path wait",
       {{"cube", kHeaderOnly + Lines{Structure(1),
                                     "  1.00000  1.0000x  1.00000  90.00  90.00  90.00"
                                     "   .25000   .25000   .25000"}}},
       {"cube", "3", "1", "2", "1", kOk},
       start + kStepDialogueShown + kEndMenu},
      {"a key structure waits also in automatic mode",
       {{"cube", kHeaderOnly + Lines{Structure(-1), "the key", Structure(1)}}},
       {"cube", "3", "1", "2", "0", "0", kOk, kOk},
       start + kStepDialogueShown + Delay("  20") + kEndMenu},
      {"end of input at a step's wait ends the pass",
       {{"cube", kOneStructure}},
       Lines{"cube"} + kStepDialogue + Lines{kEnd},
       start + kStepDialogueShown + kEndMenu},
      {"the other plane asks for the vectors; end of input there ends the pass",
       {{"cube", kOneStructure}},
       {"cube", "0", kEnd},
       start + kPlane + kVectors + kEndMenu},
      {"end of input at the plane question",
       {{"cube", kOneStructure}},
       {"cube", kEnd},
       start + kPlane + kEndMenu},
      {"end of input at the scale question",
       {{"cube", kOneStructure}},
       {"cube", "3", "1", kEnd},
       start + kPlane + kKind + kScale + kEndMenu},
      {"end of input at the kind of projection ends the program",
       {{"cube", kOneStructure}},
       {"cube", "3", kEnd},
       start + kPlane + kKind,
       1},
      {"a wrong multiplicity stops the pass",
       {{"cube", PathHeader("cube", "rg221", 1) + Lines{Structure(1, .1f, .2f, .3f)}}},
       {"cube", "3", "1", "2", "1", kOk},
       kBanner + kNamePrompt +
           Lines{"", " " + Padded("cube", 50), " " + Padded("P m -3 m", 20),
                 " Multiplicity of Wyckoff position :    1"} +
           kStepDialogueShown +
           Lines{"", "", " STOP because number of atoms is wrong",
                 " Number of atoms generated by symmetry is               48",
                 " Number of atoms according to Wyckoff multiplicity is    1"} +
           kEndMenu},
  });
}

// The dialogue answered 3, 1, scale 2, automatic mode and `delay`, then the
// end-of-path wait of a path without structures.
Lines AutomaticPass(const std::string& delay) { return {"3", "1", "2", "0", delay, kOk}; }

TEST(Ruvazeto, EndMenuRepetitions) {
  const Lines start = kBanner + kNamePrompt + kCubeHeader;
  // The first kOk answers the step wait of the single structure, and the second answers the
  // end-of-path wait.
  const Lines firstPass = Lines{"cube"} + kStepDialogue + Lines{kOk, kOk};
  // In the delay case, the second pass still shows "  20" because the value is printed before the
  // answer -5 is read, and only the third pass shows "  -5". The inclined case answers both
  // parameters on one line as "45 0.5".
  RunCases({
      {"2 repeats without a question",
       {{"cube", kOneStructure}},
       firstPass + Lines{"2", kOk, kOk},
       start + kStepDialogueShown + kEndMenu + kEndMenu},
      {"1 reads the header again and asks again",
       {{"cube", kOneStructure}},
       firstPass + Lines{"1"} + kStepDialogue + Lines{kOk, kOk},
       start + kStepDialogueShown + kEndMenu + kCubeHeader + kStepDialogueShown + kEndMenu},
      {"the delay: 0 keeps it, -5 sets it",
       {{"cube", kHeaderOnly}},
       Lines{"cube"} + AutomaticPass("0") + Lines{"1"} + AutomaticPass("-5") + Lines{"1"} +
           AutomaticPass("0"),
       start + kStepDialogueShown + Delay("  20") + kEndMenu + kCubeHeader + kStepDialogueShown +
           Delay("  20") + kEndMenu + kCubeHeader + kStepDialogueShown + Delay("  -5") + kEndMenu},
      {"the inclined projection asks for its parameters; the orthogonal one does not",
       {{"cube", kHeaderOnly}},
       {"cube", "3", "2", "1", "45 0.5", "2", "1", kOk, "1", "3", "1", "2", "1", kOk},
       start + kPlane + kKind + kChange + kParameters + kScale + kContinuation + kEndMenu +
           kCubeHeader + kStepDialogueShown + kEndMenu},
  });
}

// A path without structures enters graphics for its end-of-path text alone:
// one picture.
TEST(Ruvazeto, PicturesWithoutADisplayGoToFiles) {
  WorkDir dir;
  CopyGeneratorFiles(dir);
  dir.WriteRecords("ruvadata/cube", kHeaderOnly);
  const auto run = RunProgram("ruvazeto", dir, Typed(Lines{"cube"} + kStepDialogue + Lines{kOk}));
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  int pictures = 0;
  // directory_iterator throws if plots does not exist after the run, so a run that writes no
  // picture directory fails here rather than counting 0.
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path() / "plots")) {
    // The bool adds 0 or 1; the extension comparison is case-sensitive, so only files ending in
    // ".png" count.
    pictures += entry.path().extension() == ".png";
  }
  EXPECT_EQ(pictures, 1);
}

}  // namespace
