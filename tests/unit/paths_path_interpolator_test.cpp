/*
 * Tests reading a path of structure records and captions into InputPath and writing it refined. A
 * record with a > 0 is an ordinary structure; one with a <= 0 is a key followed by its caption
 * line, and keys are written with a <= 0 and the caption padded to 50 columns. The first and last
 * structures are made keys, with blank captions when they were ordinary. WriteRefinedPath puts
 * NINTV - 1 interpolated structures between neighbours for NINTV of 1 or more, and in the IWAY 0
 * cases appends the path back to the first key.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "paths/path_interpolator.hpp"
#include "test_support.hpp"
#include "textio/failure.hpp"

namespace {

using testing_support::LineSink;
using testing_support::LineSource;
using Lines = std::vector<std::string>;

// A StructureRecord with the given a and x (b = 1, c = 2, right angles).
std::string Rec(float a, float x) {
  paths::PathStructure<float> s;
  s.a = a;
  s.b = 1.0f;
  s.c = 2.0f;
  s.alpha = s.beta = s.gamma = 90.0f;
  s.x = x;
  return paths::StructureRecordText(s);
}

// Pads a caption to the 50 columns it is written in.
std::string Cap(const std::string& text) { return text + std::string(50 - text.size(), ' '); }
// The caption written for keys made from ordinary structures.
const std::string kBlank = Cap("");

Lines Refine(const Lines& input, int NINTV, int IWAY) {
  LineSource file(input);
  const auto path = std::make_unique<paths::InputPath>();
  paths::ReadInputPath(file, *path);
  LineSink output;
  paths::WriteRefinedPath(output, *path, NINTV, IWAY);
  return output.lines;
}

TEST(PathInterpolator, RefinedPaths) {
  struct Case {
    const char* name;
    Lines input;
    int NINTV, IWAY;
    Lines expected;
  };
  // Traced: NINTV 2 puts one midpoint between neighbours (.1, .15, .2, .25, .3), and the way back
  // retraces them until the first key and its caption recur. Interpolation uses |a| (2 and 4 give
  // 3) and plain x (0.9 and 0.1 give 0.5, no wrap across the cell).
  const std::vector<Case> cases = {
      {"midpoints forward and back; the first key comes again at the end",
       {Rec(-1, .1f), "first", Rec(1, .2f), Rec(-1, .3f), "last"},
       2,
       0,
       {Rec(-1, .1f), Cap("first"), Rec(1, .15f), Rec(1, .2f), Rec(1, .25f), Rec(-1, .3f),
        Cap("last"), Rec(1, .25f), Rec(1, .2f), Rec(1, .15f), Rec(-1, .1f), Cap("first")}},
      {"first and last made keys with blank captions; a key inside keeps its caption both ways",
       {Rec(1, .1f), Rec(-1, .2f), "middle", Rec(1, .3f)},
       1,
       0,
       {Rec(-1, .1f), kBlank, Rec(-1, .2f), Cap("middle"), Rec(-1, .3f), kBlank, Rec(-1, .2f),
        Cap("middle"), Rec(-1, .1f), kBlank}},
      {"captions counted in order over several keys",
       {Rec(-1, .1f), "A", Rec(-1, .2f), "B", Rec(-1, .3f), "C", Rec(-1, .4f), "D"},
       0,
       0,
       {Rec(-1, .1f), Cap("A"), Rec(-1, .2f), Cap("B"), Rec(-1, .3f), Cap("C"), Rec(-1, .4f),
        Cap("D"), Rec(-1, .3f), Cap("C"), Rec(-1, .2f), Cap("B"), Rec(-1, .1f), Cap("A")}},
      {"one structure: that structure as a key, whatever NINTV and IWAY",
       {Rec(1, .1f)},
       3,
       0,
       {Rec(-1, .1f), kBlank}},
      {"|a| at both ends: from a key of a = 2 to a = 4",
       {Rec(-2, .1f), "", Rec(4, .1f)},
       2,
       1,
       {Rec(-2, .1f), kBlank, Rec(3, .1f), Rec(-4, .1f), kBlank}},
      {"fractional coordinates as plain numbers: 0.9 to 0.1 gives 0.5",
       {Rec(-1, .9f), "", Rec(-1, .1f), ""},
       2,
       1,
       {Rec(-1, .9f), kBlank, Rec(1, .5f), Rec(-1, .1f), kBlank}},
      {"quarters",
       {Rec(-1, 0), "", Rec(-1, 1), ""},
       4,
       1,
       {Rec(-1, 0), kBlank, Rec(1, .25f), Rec(1, .5f), Rec(1, .75f), Rec(-1, 1), kBlank}},
      {"IWAY 7 adds no way back",
       {Rec(-1, .1f), "", Rec(1, .2f)},
       1,
       7,
       {Rec(-1, .1f), kBlank, Rec(-1, .2f), kBlank}},
      {"a = 0 is a key with its caption",
       {Rec(0, .1f), "zero", Rec(1, .2f)},
       1,
       1,
       {Rec(0, .1f), Cap("zero"), Rec(-1, .2f), kBlank}},
      {"the most negative NINTV copies, forward and back",
       {Rec(-1, .1f), "", Rec(1, .2f)},
       -2147483647 - 1,
       0,
       {Rec(-1, .1f), kBlank, Rec(-1, .2f), kBlank, Rec(-1, .1f), kBlank}},
      {"no structure: nothing", {}, 2, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Refine(c.input, c.NINTV, c.IWAY), c.expected);
  }
}

// A path of `keys` keys named K1, K2, ..., then `ordinary` ordinary structures.
Lines KeyPath(int keys, int ordinary) {
  Lines lines;
  for (int k = 1; k <= keys; ++k) {
    // Key k sits at x = k/100, so key 50 is at 0.5.
    lines.push_back(Rec(-1, static_cast<float>(k) / 100));
    lines.push_back("K" + std::to_string(k));
  }
  for (int i = 0; i < ordinary; ++i) lines.push_back(Rec(1, .5f));
  return lines;
}

TEST(PathInterpolator, TableLimits) {
  struct Case {
    const char* name;
    Lines input;
    int NSTRUCT, KK;
    bool cut;
  };
  // NSTRUCT counts structures read, KK keys, and cutAtLastCaption tells whether input was left
  // after the 50th key. Reading keeps at most 50 keys and 1000 structures, and a last ordinary
  // structure becomes a key, so 49 keys and 3 ordinary give 52 structures and 50 keys.
  const std::vector<Case> cases = {
      {"50 keys fill the caption table", KeyPath(50, 0), 50, 50, false},
      {"49 keys and a forced last key", KeyPath(49, 3), 52, 50, false},
      {"reading stops at the 50th key", KeyPath(60, 0), 50, 50, true},
      {"ordinary structures after the 50th key are left", KeyPath(50, 2), 50, 50, true},
      {"blank records after the 50th key are no structure",
       [] {
         Lines l = KeyPath(50, 0);
         l.insert(l.end(), {"", "   "});
         return l;
       }(),
       50, 50, false},
      {"at most 1000 structures, the last made a key", KeyPath(1, 1200), 1000, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineSource file(c.input);
    const auto path = std::make_unique<paths::InputPath>();
    paths::ReadInputPath(file, *path);
    EXPECT_EQ(path->NSTRUCT, c.NSTRUCT);
    EXPECT_EQ(path->KK, c.KK);
    EXPECT_EQ(path->cutAtLastCaption, c.cut);
    // CAPT is indexed by key number from 1: the last key keeps its own caption when every
    // structure is a key, and has the blank one when it was made from an ordinary structure.
    EXPECT_EQ(path->CAPT[static_cast<std::size_t>(path->KK)],
              c.NSTRUCT == c.KK ? Cap("K" + std::to_string(c.KK)) : kBlank);
  }

  // The cut path is written whole, the 50th key last.
  const Lines refined = Refine(KeyPath(60, 0), 1, 1);
  // Fifty keys, each a record and a caption, with no way back under IWAY 1, make 100 lines.
  ASSERT_EQ(refined.size(), 100u);
  EXPECT_EQ(refined[98], Rec(-1, .5f));
  EXPECT_EQ(refined[99], Cap("K50"));
}

TEST(PathInterpolator, FaultyInputIsAnError) {
  // Each input must make reading throw: a key with no caption line, also after an ordinary first
  // structure, and a second record that does not read as a structure.
  const std::vector<Lines> inputs = {
      {Rec(-1, .1f)},               // the caption of a key is missing
      {Rec(1, .1f), Rec(-1, .2f)},  // the same, after the first
      {Rec(1, .1f), "  1.00000  1.00000100.00000  90.00  90.00  90.00   .00000   .00000   .00000"},
  };
  for (const Lines& input : inputs) {
    LineSource file(input);
    const auto path = std::make_unique<paths::InputPath>();
    EXPECT_THROW(paths::ReadInputPath(file, *path), textio::Failure);
  }
}

}  // namespace
