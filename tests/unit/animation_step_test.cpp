// One step of the path animation: construction, guaranteed delay, drawing,
// ENTER wait and time stamp, on a recording screen with a fake clock.
#include "animation/animation_step.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "drawing/picture.hpp"
#include "platform/screen_recording.hpp"
#include "test_support.hpp"
#include "textio/records.hpp"

namespace {

using animation::StepOutcome;
using platform::ScreenCall;
using testing_support::LineSink;
using testing_support::LineSource;
using Lines = std::vector<std::string>;

// A group of one operation, the identity rotation with its translation left at the default, and
// one centring: each atom then has a single image, which matches the multiplicity 1 of the default
// pass.
crystal::SymmetryBlock<double> GroupP1() {
  crystal::SymmetryBlock<double> group;
  group.nsym = 1;
  group.rot[0] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  group.ncen = 1;
  group.sgsym = "P 1";
  return group;
}

// 13 translations along a times 16 centring vectors along b: 208 distinct
// images, more than the table of the one atom holds.
crystal::SymmetryBlock<double> GroupWith208Images() {
  crystal::SymmetryBlock<double> group = GroupP1();
  group.nsym = 13;
  for (int m = 0; m < 13; ++m) {
    // Every operation copies the identity rotation of operation 0, so the operations differ only
    // by their translations, m/13 along a; m = 4, for instance, gives 0.3077.
    group.rot[m] = group.rot[0];
    group.tra[m] = {m / 13.0, 0, 0};
  }
  group.ncen = 16;
  // Centring k shifts by k/16 along b, so centring 0 is the zero shift and the largest is 15/16 =
  // 0.9375, all inside the cell.
  for (int k = 0; k < 16; ++k) group.cen[k] = {0, k / 16.0, 0};
  return group;
}

// A clock that moves on by `tick` at every reading and notes how many screen
// calls had been made by then.
class FakeClock : public platform::TimeOfDay {
 public:
  FakeClock(const platform::RecordingScreen& screen, std::int32_t start, std::int32_t tick)
      : screen_(screen), now_(start), tick_(tick) {}
  std::int32_t Reading() override {
    // The count of screen calls at each reading tells a reading taken before any drawing (0) from
    // one taken after all of it (the final call count).
    callsAtReading.push_back(screen_.calls.size());
    const std::int32_t reading = now_;
    // The reading returned is the value before the tick: start 1100 and tick 50 give 1100, 1150,
    // 1200 and so on.
    now_ += tick_;
    return reading;
  }
  std::vector<std::size_t> callsAtReading;

 private:
  const platform::RecordingScreen& screen_;
  std::int32_t now_;
  std::int32_t tick_;
};

// The unit cube of P 1 with its atom at x, y, z.
paths::PathStructure<double> Cube(double x = 0, double y = 0, double z = 0) {
  // Only the cell and the position are set; every other field keeps the default of PathStructure.
  paths::PathStructure<double> s;
  s.a = s.b = s.c = 1;
  s.alpha = s.beta = s.gamma = 90;
  s.x = x, s.y = y, s.z = z;
  return s;
}

// Shared with the expectations, which compare rows 1 and 2 with these texts padded to 50 columns.
const std::string kTitle = "Unit cube";
const std::string kCaption = "the key";

struct Step {
  // The defaults make the first reading 1000, the value the time-stamp checks expect; typed holds
  // the lines the ENTER wait can read.
  explicit Step(Lines typed, std::int32_t clockStart = 1000, std::int32_t tick = 10)
      : keyboard(std::move(typed)), clock(screen, clockStart, tick) {}

  LineSource keyboard;
  LineSink console;
  platform::RecordingScreen screen;
  // Declared after screen, so the screen the clock refers to is already built when the clock is
  // constructed.
  FakeClock clock;
  crystal::SymmetryBlock<double> group = GroupP1();
  std::unique_ptr<animation::StepTables> tables = std::make_unique<animation::StepTables>();
  // The time stamp the step reads for its delay and overwrites when it stamps; tests preset it to
  // see whether it changed.
  std::int32_t t0 = 0;
  // The a,b plane: a downward, b to the right; orthogonal projection.
  animation::StepPass pass{.title = kTitle,
                           .mult = 1,
                           .group = group,
                           .u = {0, 1, 0},
                           .v = {1, 0, 0},
                           .projection = {.shearX = 0, .shearY = 0, .scale = 2},
                           .automatic = true,
                           .delay = 20};

  // values goes on by reference, and the step writes the coordinates reduced into the cell back
  // into it; key marks a step that shows the caption and waits, and istep is the step number.
  StepOutcome Run(paths::PathStructure<double>& values, bool key = false, std::int32_t istep = 1) {
    return animation::AnimationStep({keyboard, console, screen, clock}, pass,
                                    {values, key, kCaption, istep}, *tables, t0);
  }

  // The texts written, by row.
  std::map<int, std::string> TextsByRow() const {
    std::map<int, std::string> texts;
    // The row carries over from the last SetTextPosition, and a later text on the same row
    // replaces the earlier one, so the map holds the last text of each row.
    int row = 0;
    for (const ScreenCall& call : screen.calls) {
      if (call.op == ScreenCall::Op::SetTextPosition) {
        row = int(call.values[0]);
        // Every text of a step starts in column 2.
        EXPECT_EQ(call.values[1], 2) << "row " << row;
      }
      if (call.op == ScreenCall::Op::OutputText) texts[row] = call.text;
    }
    return texts;
  }

  int CallsOf(ScreenCall::Op op) const {
    int n = 0;
    // The comparison adds 1 for each matching call and 0 otherwise.
    for (const ScreenCall& call : screen.calls) n += call.op == op;
    return n;
  }
};

TEST(AnimationStep, ValuePanelShowsTheCoordinatesReducedIntoTheCell) {
  Step step({""});
  // Step mode shows the value panel and reads the one empty line at its ENTER wait.
  step.pass.automatic = false;
  // 1.2 reduces to 0.2 and -0.3 to -0.3 + 1 = 0.7; z lies just below 1 and must come out as
  // exactly 0, not as 1.
  paths::PathStructure<double> values = Cube(1.2, -0.3, 0.99999999);
  values.a = 100;  // too wide for the panel
  ASSERT_EQ(step.Run(values), StepOutcome::Done);
  // Rows 10 to 12 hold a, b and c, rows 14 to 16 the angles and rows 18 to 20 the reduced
  // coordinates; a = 100 needs more than the seven columns of its field, so row 10 is asterisks.
  const std::map<int, std::string> expected = {
      {1, textio::LeftField(kTitle, 50)},
      {10, "*******"},
      {11, " 1.0000"},
      {12, " 1.0000"},
      {14, " 90.000"},
      {15, " 90.000"},
      {16, " 90.000"},
      {18, " .20000"},
      {19, " .70000"},
      {20, " .00000"},
      {29, "Press ENTER to continue"},
  };
  EXPECT_EQ(step.TextsByRow(), expected);
  EXPECT_NEAR(values.x, 0.2, 1e-12);
  EXPECT_NEAR(values.y, 0.7, 1e-12);
  EXPECT_EQ(values.z, 0.0);
}

TEST(AnimationStep, WhatAStepShowsAndWhenItWaits) {
  // The rows of a step that shows its panel: title, panel and the ENTER prompt; the second list
  // adds row 2, the caption of a key step.
  const std::vector<int> panelAndEnter = {1, 10, 11, 12, 14, 15, 16, 18, 19, 20, 29};
  const std::vector<int> keyPanelAndEnter = {1, 2, 10, 11, 12, 14, 15, 16, 18, 19, 20, 29};
  struct Case {
    const char* what;
    bool automatic;
    bool key;
    Lines typed;
    StepOutcome outcome;
    std::vector<int> rows;
    std::size_t recordsRead;
    bool timeStamp;
  };
  // Automatic steps stamp the time only when they end normally; step mode never stamps. Without
  // typed lines, a step that must wait for ENTER ends with EndOfInput after its panel is drawn.
  const std::vector<Case> cases = {
      {"automatic: only the title", true, false, {}, StepOutcome::Done, {1}, 0, true},
      {"automatic at a key", true, true, {""}, StepOutcome::Done, keyPanelAndEnter, 1, true},
      {"step mode", false, false, {""}, StepOutcome::Done, panelAndEnter, 1, false},
      {"step mode at a key", false, true, {""}, StepOutcome::Done, keyPanelAndEnter, 1, false},
      {"end of input at a key",
       true,
       true,
       {},
       StepOutcome::EndOfInput,
       keyPanelAndEnter,
       0,
       false},
      {"end of input in step mode",
       false,
       false,
       {},
       StepOutcome::EndOfInput,
       panelAndEnter,
       0,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Step step(c.typed);
    step.pass.automatic = c.automatic;
    // The clock here never reads -1, so a t0 still at -1 shows that no stamp was taken; istep 1
    // skips the delay, so any reading is the stamp.
    step.t0 = -1;
    paths::PathStructure<double> values = Cube();
    EXPECT_EQ(step.Run(values, c.key), c.outcome);
    std::vector<int> rows;
    const std::map<int, std::string> texts = step.TextsByRow();
    for (const auto& [row, text] : texts) rows.push_back(row);
    EXPECT_EQ(rows, c.rows);
    if (c.key) {
      EXPECT_EQ(texts.at(2), textio::LeftField(kCaption, 50));
    }
    EXPECT_EQ(step.keyboard.RecordsRead(), c.recordsRead);
    // The time stamp is the one reading, taken after the drawing and its wait.
    if (c.timeStamp) {
      // A reading taken at the final call count means no screen call follows the stamp; the fake
      // clock starts at 1000, so that reading is the stamp.
      EXPECT_EQ(step.clock.callsAtReading, std::vector<std::size_t>{step.screen.calls.size()});
      EXPECT_EQ(step.t0, 1000);
    } else {
      EXPECT_TRUE(step.clock.callsAtReading.empty());
      EXPECT_EQ(step.t0, -1);
    }
  }
}

TEST(AnimationStep, DelayIsWaitedOutBeforeTheScreenIsCleared) {
  struct Case {
    const char* what;
    bool automatic;
    std::int32_t istep;
    std::int32_t delay;
    std::size_t waitReadings;  // readings before the screen is cleared
  };
  // t0 = 1000; the clock reads 1100, 1150, 1200, ...
  const std::vector<Case> cases = {
      {"300 hundredths after the time stamp", true, 2, 300, 5},
      {"computed longer than the delay", true, 2, 20, 1},
      {"the first step does not wait", true, 1, 300, 0},
      {"a negative delay", true, 2, -5, 1},
      {"step mode neither waits nor stamps", false, 2, 300, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Automatic steps without a key read no input; step mode gets one empty line for its ENTER
    // wait.
    Step step(c.automatic ? Lines{} : Lines{""}, 1100, 50);
    step.pass.automatic = c.automatic;
    step.pass.delay = c.delay;
    step.t0 = 1000;
    paths::PathStructure<double> values = Cube();
    ASSERT_EQ(step.Run(values, false, c.istep), StepOutcome::Done);
    // Each wait reading comes before the first screen call, hence 0; an automatic step then adds
    // the stamp after its last call. Delay 300: the readings 1100 to 1300 give 100, 150, 200, 250
    // and 300 hundredths, so the fifth ends the wait and the stamp reads 1350 = 1100 + 50 * 5.
    std::vector<std::size_t> expected(c.waitReadings, 0);
    if (c.automatic) expected.push_back(step.screen.calls.size());
    EXPECT_EQ(step.clock.callsAtReading, expected);
    EXPECT_EQ(step.t0, c.automatic ? 1100 + 50 * std::int32_t(c.waitReadings) : 1000);
  }
}

TEST(AnimationStep, StopsEndTheStepBeforeTheDelayAndTheDrawing) {
  const Lines wrongCount = {"", "", " STOP because number of atoms is wrong",
                            " Number of atoms generated by symmetry is                1",
                            " Number of atoms according to Wyckoff multiplicity is    2"};
  const Lines tooManyImages = {"", "", " STOP because number of atoms is wrong",
                               " Number of atoms generated by symmetry is              193",
                               " Number of atoms according to Wyckoff multiplicity is  208"};
  const Lines noCell = {"", "", " STOP because the lattice constants describe no cell",
                        " Press ENTER"};
  const Lines noPlane = {"", "", " STOP because the two vectors do not span a plane",
                         " Press ENTER"};
  struct Case {
    const char* what;
    // A lambda without captures converts to this function pointer; each one spoils one input
    // before the run.
    void (*change)(Step&, paths::PathStructure<double>&);
    Lines console;
  };
  const std::vector<Case> cases = {
      {"multiplicity larger than the images",
       [](Step& s, paths::PathStructure<double>&) { s.pass.mult = 2; }, wrongCount},
      {"more images than the table holds",
       [](Step& s, paths::PathStructure<double>&) {
         s.group = GroupWith208Images();
         s.pass.mult = 208;
       },
       tooManyImages},
      {"a lattice constant of 0", [](Step&, paths::PathStructure<double>& v) { v.a = 0; }, noCell},
      {"angles that span no volume",
       [](Step&, paths::PathStructure<double>& v) {
         // gamma = 100 exceeds alpha + beta = 80, so the three cell edges can span no volume.
         v.alpha = v.beta = 40;
         v.gamma = 100;
       },
       noCell},
      {"parallel vectors",
       [](Step& s, paths::PathStructure<double>&) {
         // u = (2, 0, 0) is parallel to v = (1, 0, 0).
         s.pass.u = {2, 0, 0};
       },
       noPlane},
      {"a null vector",
       [](Step& s, paths::PathStructure<double>&) {
         s.pass.v = {0, 0, 0};
       },
       noPlane},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Step step({""});
    paths::PathStructure<double> values = Cube();
    c.change(step, values);
    // istep 2 would otherwise wait out the delay, so the empty clock log shows that the stop comes
    // first.
    EXPECT_EQ(step.Run(values, false, 2), StepOutcome::Stopped);
    EXPECT_EQ(step.console.lines, c.console);
    // Each stop reads exactly the one typed line, even where the console text has no Press ENTER
    // line.
    EXPECT_EQ(step.keyboard.RecordsRead(), 1u);
    EXPECT_TRUE(step.screen.calls.empty());
    EXPECT_TRUE(step.clock.callsAtReading.empty());
  }
}

// The cube seen along c: in the orthogonal projection its four side faces
// are edge-on and drawn in neither sweep; the inclined shears show all six.
TEST(AnimationStep, TheKindOfProjectionChoosesTheShears) {
  struct Case {
    double shearX, shearY;
    int outlines;
  };
  // The first pair is the orthogonal projection, the second an inclined one; every face of the
  // cube is a four-sided outline, one MoveTo and four LineTo calls, the last closing it.
  const std::vector<Case> cases = {{0, 0, 2}, {0.15, -0.2598, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outlines);
    Step step({});
    step.pass.projection.shearX = c.shearX;
    step.pass.projection.shearY = c.shearY;
    // With the atom at the centre of a cube of edge 1, the domain of the one atom is that cube.
    paths::PathStructure<double> values = Cube(0.5, 0.5, 0.5);
    ASSERT_EQ(step.Run(values), StepOutcome::Done);
    EXPECT_EQ(step.CallsOf(ScreenCall::Op::MoveTo), c.outlines);
    EXPECT_EQ(step.CallsOf(ScreenCall::Op::LineTo), 4 * c.outlines);
    // Drawing starts by clearing the screen.
    EXPECT_EQ(step.screen.calls.front().op, ScreenCall::Op::ClearScreen);
  }
}

}  // namespace
