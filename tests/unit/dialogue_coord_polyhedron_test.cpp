/*
 * Tests for CoordPolyhedron, the interactive calculation of a coordination polyhedron. Each test
 * builds a FaceTable from a small point set, feeds scripted keyboard answers through a LineSource,
 * and inspects what the run wrote. The run writes to a Session: screen and listing line sinks, a
 * recording of graphics calls, and the hull faces. The run also changes the table, the puckering
 * limit and the hull, and several tests read these afterwards. The helpers below the Session find
 * neighbour rows, question prompts and listing sections in the captured text, so each expectation
 * can be stated as plain lines or name lists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "dialogue/coord_polyhedron.hpp"
#include "platform/screen_recording.hpp"
#include "test_support.hpp"

namespace {

using crystal::FaceTable;
using crystal::HullFaces;
using crystal::PolyhedronContext;
using crystal::PolyhedronVariant;
using crystal::PuckeringLimit;
using testing_support::LineSink;
using testing_support::LineSource;

// Cartesian offset of a neighbour from the centre in internal units; TableOf copies it into the
// ccx/ccy/ccz columns and halves it for the fractional ones.
struct Point {
  float x, y, z;
};
using Points = std::vector<Point>;

// Six neighbours on the axes at 1 internal unit, which is 2 Angstrom with ABCMAX 2. Adjacent
// corners are 2.828 Angstrom (2 x sqrt 2) apart and opposite corners are 4.000 Angstrom apart, as
// the pair table expects.
const Points kOctahedron = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

// The eight corners (+-1, +-1, +-1) in x-major order, each sqrt 3 internal units from the centre.
Points Cube() {
  Points p;
  for (float x : {-1.0f, 1.0f})
    for (float y : {-1.0f, 1.0f})
      for (float z : {-1.0f, 1.0f}) p.push_back({x, y, z});
  return p;
}

// Takes `points` by value, so the caller's set is left as it is. The extra points come last, so
// TableOf names them after the base set (O7, O8, ...) and gives them the smallest solid angles.
Points Plus(Points points, const Points& more) {
  points.insert(points.end(), more.begin(), more.end());
  return points;
}

// Solid angle (steradian) of `percent` per cent of the sphere.
float Percent(float percent) { return percent * 12.56637f / 100; }

// The FaceTable of neighbours at `points` (internal unit, ABCMAX 2 Angstrom),
// named O1, O2, ..., at half their Cartesian components as fractional
// positions, with a face area of 3 square Angstrom and decreasing solid
// angles.
FaceTable TableOf(const Points& points) {
  FaceTable t;
  // Both counts start at the number of points; omissions later lower cnf, and
  // AnswersOutsideTheTable checks that cnf never rises above filled.
  t.cnf = t.filled = static_cast<int>(points.size());
  for (int e = 0; e < t.cnf; ++e) {
    const Point& p = points[e];
    t.entry[e].ccx = p.x;
    t.entry[e].ccy = p.y;
    t.entry[e].ccz = p.z;
    // Halving gives the fractional columns of the rows: a unit offset prints as .50000.
    t.entry[e].cfx = p.x / 2;
    t.entry[e].cfy = p.y / 2;
    t.entry[e].cfz = p.z / 2;
    // The distance in internal units; the rows print it times ABCMAX, so 1 shows as 2.000.
    t.entry[e].cdist = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    t.entry[e].cname = "O" + std::to_string(e + 1);
    // 0.75 x ABCMAX2 (4) is the 3.000 shown in the area column.
    t.entry[e].carea = 0.75f;
    // 2.094395 is 4 pi / 6, printed as 2.094 and 17 per cent. The drop of 0.001 per entry keeps
    // the solid angles strictly decreasing in table order, with O1 the largest.
    t.entry[e].comeg = 2.094395f - 0.001f * e;
  }
  return t;
}

// What the pass gives the polyhedra of these tests: ABCMAX 2 Angstrom, the
// solid-angle limit `omlim` (every neighbour of TableOf is above 0).
PolyhedronContext ContextOf(float omlim = 0) {
  PolyhedronContext context;
  context.abcmax = 2;
  // The square of abcmax; the areas are scaled by it, as the 3.000 column shows.
  context.abcmax2 = 4;
  context.omlim = omlim;
  // Padded to 20 characters; the drawing writes it as given, and TextAt(2, 2) compares it exactly.
  context.csgsym = "P m -3 m            ";
  context.title = "test structure";
  return context;
}

// A puckering limit already asked in the pass (0.2 Angstrom unless given).
PuckeringLimit Asked(float angstrom = 0.2f) { return {angstrom, false}; }

using platform::ScreenCall;
using Op = platform::ScreenCall::Op;

// Everything one run reads and writes. The context and puckering limit go in, and the run stores
// the updated puckering limit and hull faces back into these members, where the tests read them.
struct Session {
  LineSink screen, listing;
  platform::RecordingScreen graphics;
  HullFaces hull;
  PolyhedronContext context = ContextOf();
  PuckeringLimit puckering = Asked();
  // How many keyboard records the run consumed. Tests compare it with the number of answers to
  // prove that every answer was used and none was read beyond.
  std::size_t answersRead = 0;

  // Counts the recorded graphics calls of one kind, such as ClearScreen once per picture.
  int Calls(Op op) const {
    return static_cast<int>(std::count_if(graphics.calls.begin(), graphics.calls.end(),
                                          [op](const ScreenCall& c) { return c.op == op; }));
  }
  // The first text written at (row, column).
  std::string TextAt(int row, int column) const {
    // Looks for a SetTextPosition immediately followed by OutputText. The bound i + 1 < size keeps
    // c[i + 1] in range and makes an empty recording yield "(none)".
    const auto& c = graphics.calls;
    for (std::size_t i = 0; i + 1 < c.size(); ++i) {
      if (c[i].op == Op::SetTextPosition && c[i].values[0] == row && c[i].values[1] == column &&
          c[i + 1].op == Op::OutputText)
        return c[i + 1].text;
    }
    // Differs from every expected label, so a missing text fails the comparison instead of
    // matching.
    return "(none)";
  }
  // Face outlines drawn in each picture (a move to the last vertex of each,
  // besides the move of the axis glyph).
  std::vector<int> Outlines() const {
    // Each ClearScreen opens a picture at -1, so that picture's first MoveTo (the axis glyph)
    // brings it to 0. Every later MoveTo counts one outline: the octahedron's 8 faces give -1 + 9
    // = 8. A ClearScreen has to come before any MoveTo.
    std::vector<int> outlines;
    for (const ScreenCall& c : graphics.calls) {
      if (c.op == Op::ClearScreen) outlines.push_back(-1);
      if (c.op == Op::MoveTo) ++outlines.back();
    }
    return outlines;
  }
};

// Runs one coordination polyhedron with the typed `answers`.
template <typename Real = double>
void RunInto(Session& s, FaceTable& table, const std::vector<std::string>& answers,
             const PolyhedronVariant& variant = {}) {
  // Feeds `answers` one record per read; reading past the last one is the end-of-input case that
  // several tests drive.
  LineSource keyboard(answers);
  // Name and fractional position that appear in kListingHeading as .25000 .50000 .00000.
  const crystal::PolyhedronCentre<Real> centre{"Si1", Real(0.25), Real(0.5), Real(0)};
  // The table, puckering limit and hull in this bundle are changed in place:
  // OmissionsCloseUpTheTable reads table.cnf, and the puckering tests read s.puckering afterwards.
  crystal::CoordPolyhedron<Real>(keyboard, s.screen, s.listing, s.graphics, centre,
                                 {table, s.context, s.puckering, s.hull}, variant);
  // Read after the call returns, so the count includes any final ENTER wait.
  s.answersRead = keyboard.RecordsRead();
}

// Uses a fresh Session for each run. The default puckering limit is marked as already asked, so no
// puckering question appears; passing PuckeringLimit{} makes the run ask it first.
template <typename Real = double>
Session RunPolyhedron(FaceTable& table, const std::vector<std::string>& answers,
                      const PolyhedronVariant& variant = {},
                      const PolyhedronContext& context = ContextOf(),
                      PuckeringLimit puckering = Asked()) {
  Session s;
  s.context = context;
  s.puckering = puckering;
  RunInto<Real>(s, table, answers, variant);
  return s;
}

int Count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

int IndexOf(const std::vector<std::string>& lines, const std::string& line, int from = 0) {
  // Searches from `from` onwards, so repeated calls step through successive occurrences; gives -1
  // when there are none.
  const auto it = std::find(lines.begin() + from, lines.end(), line);
  return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  // compare clamps to the length of `s`, so a shorter string just fails the test.
  return s.compare(0, prefix.size(), prefix) == 0;
}

// Listing lines are indented by ten blanks and the screen lines by one, so each expected text
// carries its exact leading blanks.
const std::string kListingHeading =
    "          Coordination polyhedron of atom Si1      at  .25000  .50000  .00000";
const std::string kPairHeading = "          neighbours    distance    angle";
const std::string kLastNeighbourQuestion = " Number of the last neighbour to be included ?";
const std::string kOmissionQuestion = " Further neighbour to be omitted ?";
const std::string kPlotQuestion = " If you want to plot, give scale factor [cm/Angstrom]";
const std::string kRecalculationQuestion =
    " Calculation of this polyhedron with another coordination  number ?";
const std::string kNotConvex = "Coordination polyhedron not convex.";
const std::string kCentred = "A face of the polyhedron is centered.";
// The current limit appears as .2, without a leading zero, matching the default of Asked().
const std::string kPuckeringQuestion = " Do you want to change the limiting value of .2 ";

// The names of the neighbour rows (screen or listing) between `from` and the
// next line that is no row.
std::vector<std::string> RowNames(const std::vector<std::string>& lines, int from, int indent) {
  std::vector<std::string> names;
  for (int i = from; i < static_cast<int>(lines.size()); ++i) {
    const std::string& l = lines[i];
    // A row has a blank at indent+2 and a name starting with O at indent+3. With indent 1, "  1 O1
    // ..." puts '1' at 2, a blank at 3 and 'O' at 4. A blank or question line ends the rows.
    if (l.size() < static_cast<std::size_t>(indent + 11) || l[indent + 2] != ' ' ||
        l.compare(indent + 3, 1, "O") != 0)
      break;
    // Names take an 8-character field; trimming the trailing blanks turns "O1      " into "O1".
    std::string name = l.substr(indent + 3, 8);
    name.erase(name.find_last_not_of(' ') + 1);
    names.push_back(name);
  }
  return names;
}

// The rows of the last neighbour table shown before the last-neighbour
// question of calculation `calculation` (0-based).
std::vector<std::string> ProposedNames(const Session& s, int calculation = 0) {
  int question = -1;
  // Each step resumes the search one line past the previous question, so calculation 1 finds the
  // second question.
  for (int c = 0; c <= calculation; ++c)
    question = IndexOf(s.screen.lines, kLastNeighbourQuestion, question + 1);
  int header = question;
  // Walks back from the question to the screen column header; the table shown before the question
  // follows that header.
  while (header > 0 && !StartsWith(s.screen.lines[header], "                      neighbour"))
    --header;
  // An empty result means the table before the question had no rows.
  return RowNames(s.screen.lines, header + 1, 1);
}

// The neighbour names of every listing section, in order.
std::vector<std::vector<std::string>> ListedNames(const Session& s) {
  std::vector<std::vector<std::string>> sections;
  const auto& l = s.listing.lines;
  for (int i = 0; i < static_cast<int>(l.size()); ++i) {
    // Each calculation writes one such header, so the result has one entry per calculation,
    // possibly with no rows.
    if (StartsWith(l[i], "                               neighbour"))
      sections.push_back(RowNames(l, i + 1, 10));
  }
  return sections;
}

TEST(CoordPolyhedron, OctahedronScreenAndListing) {
  FaceTable table = TableOf(kOctahedron);
  // Giving every entry the same solid angle makes each row end in "2.094  17", so the whole screen
  // can be compared literally.
  for (auto& entry : table.entry) entry.comeg = 2.094395f;
  // Answers are: 6 as the last neighbour, 0 for no omission, and 0 to decline the plot.
  const Session s = RunPolyhedron(table, {"6", "0", "0"});
  const std::vector<std::string> screenStart = {
      "",
      "",
      " Coordination polyhedron of atom Si1      at  .25000  .50000  .00000",
      "",
      "                                          central  Dirichlet domain",
      "                      neighbour          distance  area  solid angle",
      "  1 O1         .50000   .00000   .00000    2.000   3.000   2.094  17",
      "  2 O2        -.50000   .00000   .00000    2.000   3.000   2.094  17",
      "  3 O3         .00000   .50000   .00000    2.000   3.000   2.094  17",
      "  4 O4         .00000  -.50000   .00000    2.000   3.000   2.094  17",
      "  5 O5         .00000   .00000   .50000    2.000   3.000   2.094  17",
      "  6 O6         .00000   .00000  -.50000    2.000   3.000   2.094  17",
      kLastNeighbourQuestion,
      kOmissionQuestion,
      " Give number of that neighbour, otherwise give 0.",
      "",
      kPlotQuestion,
      "                      otherwise give 0",
  };
  // No note is given, so the plot question follows the omission prompt directly, with no
  // recalculation question.
  EXPECT_EQ(s.screen.lines, screenStart);
  const std::string edge = "         2.828      90.0    edge";
  const std::string opposite = "         4.000     180.0";
  // 15 pairs, six choose two: 12 edges at 90 degrees and 3 opposite pairs. The volume is (4/3) x
  // 2^3 = 10.67 cubic Angstrom for corners at 2 Angstrom, printed as 10.7.
  const std::vector<std::string> listing = {
      "",
      "",
      kListingHeading,
      "",
      "                                                   central  Dirichlet domain",
      "                               neighbour          distance  area  solid angle",
      "           1 O1         .50000   .00000   .00000    2.000   3.000   2.094  17",
      "           2 O2        -.50000   .00000   .00000    2.000   3.000   2.094  17",
      "           3 O3         .00000   .50000   .00000    2.000   3.000   2.094  17",
      "           4 O4         .00000  -.50000   .00000    2.000   3.000   2.094  17",
      "           5 O5         .00000   .00000   .50000    2.000   3.000   2.094  17",
      "           6 O6         .00000   .00000  -.50000    2.000   3.000   2.094  17",
      "",
      kPairHeading,
      "            1   2" + opposite,
      "            1   3" + edge,
      "            1   4" + edge,
      "            1   5" + edge,
      "            1   6" + edge,
      "            2   3" + edge,
      "            2   4" + edge,
      "            2   5" + edge,
      "            2   6" + edge,
      "            3   4" + opposite,
      "            3   5" + edge,
      "            3   6" + edge,
      "            4   5" + edge,
      "            4   6" + edge,
      "            5   6" + opposite,
      "",
      "          Volume of the coordination polyhedron  10.7",
  };
  EXPECT_EQ(s.listing.lines, listing);
  EXPECT_EQ(s.answersRead, 3u);
}

// Angle (with the edge mark) of every pair -> how many pairs show it.
std::map<std::string, int> PairAngles(const Session& s) {
  std::map<std::string, int> angles;
  const auto& l = s.listing.lines;
  // From the row after the pair heading up to the first blank line. The pair numbers and distance
  // fill 17 + 14 = 31 characters, so substr(31) leaves the angle and any edge mark.
  for (int i = IndexOf(l, kPairHeading) + 1; i < static_cast<int>(l.size()) && !l[i].empty(); ++i)
    ++angles[l[i].substr(31)];
  return angles;
}

TEST(CoordPolyhedron, PairTableMarksTheEdges) {
  struct Case {
    const char* name;
    Points points;
    std::map<std::string, int> angles;
  };
  // The cube has 28 pairs: 12 edges at 70.5 degrees (cosine 1/3), 12 face diagonals at 109.5
  // degrees (cosine -1/3) and 4 body diagonals at 180 degrees. Only hull edges carry the mark.
  const std::vector<Case> cases = {
      {"octahedron", kOctahedron, {{"      90.0    edge", 12}, {"     180.0", 3}}},
      {"cube", Cube(), {{"      70.5    edge", 12}, {"     109.5", 12}, {"     180.0", 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaceTable table = TableOf(c.points);
    const Session s = RunPolyhedron(table, {std::to_string(c.points.size()), "0", "0"});
    EXPECT_EQ(PairAngles(s), c.angles);
    // Both shapes are convex with no centred face, so the plot question comes once and no
    // recalculation question is asked.
    EXPECT_EQ(Count(s.screen.lines, kPlotQuestion), 1);
  }
}

// The cosine of two opposite neighbours pushed past -1 by rounding.
TEST(CoordPolyhedron, OppositeNeighboursGiveAStraightAngle) {
  FaceTable table = TableOf({{1, 0, 0}, {-1, 0, 0}});
  // The coordinates stay at unit length while the stored distances shrink. Their product, about
  // 0.99998, no longer matches the dot product of -1, and the single pair must still read 180.0
  // without an edge mark.
  table.entry[0].cdist = table.entry[1].cdist = 0.99999f;
  const Session s = RunPolyhedron(table, {"2", "0", "0"});
  EXPECT_EQ(PairAngles(s), (std::map<std::string, int>{{"     180.0", 1}}));
}

TEST(CoordPolyhedron, NotesAreGivenOncePerCalculationBeforeTheListing) {
  struct Case {
    const char* name;
    Points points;
    std::vector<std::string> notes;
    std::string volume;  // empty: not checked
  };
  // Points at 0.1 lie well inside the octahedron and the cube.
  const Points inside1 = {{0.1f, 0, 0}};
  const Points inside2 = {{0.1f, 0, 0}, {0, 0.1f, 0}};
  // The centre of the cube's top face z = 1.
  const Points faceCentre = {{0, 0, 1}};
  const std::string noVolume = "          Volume of the coordination polyhedron    .0";
  // Fewer than three neighbours give the not-convex note and a volume of .0. A neighbour inside
  // gives the not-convex note, and a neighbour on a face centre gives the centred note. The last
  // two cases show that the notes follow the order of the offending neighbours.
  const std::vector<Case> cases = {
      {"no neighbour", {}, {}, noVolume},
      {"one neighbour", {{1, 0, 0}}, {kNotConvex}, noVolume},
      {"two neighbours", {{1, 0, 0}, {0, 1, 0}}, {kNotConvex}, noVolume},
      {"three neighbours", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {kCentred}, ""},
      {"octahedron", kOctahedron, {}, ""},
      {"one neighbour inside", Plus(kOctahedron, inside1), {kNotConvex}, ""},
      {"two neighbours inside", Plus(kOctahedron, inside2), {kNotConvex}, ""},
      {"a centred face", Plus(Cube(), faceCentre), {kCentred}, ""},
      {"centred face, then inside",
       Plus(Plus(Cube(), faceCentre), inside1),
       {kCentred, kNotConvex},
       ""},
      {"inside, then centred face",
       Plus(Plus(Cube(), inside1), faceCentre),
       {kNotConvex, kCentred},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaceTable table = TableOf(c.points);
    const Session s = RunPolyhedron(table, {std::to_string(c.points.size()), "0", "0"});
    std::vector<std::string> screenNotes, listedNotes;
    for (const std::string& l : s.screen.lines)
      if (l == " " + kNotConvex || l == " " + kCentred) screenNotes.push_back(l.substr(1));
    for (const std::string& l : s.listing.lines)
      if (l == "          " + kNotConvex || l == "          " + kCentred)
        listedNotes.push_back(l.substr(10));
    EXPECT_EQ(screenNotes, c.notes);
    EXPECT_EQ(listedNotes, c.notes);
    if (!c.notes.empty()) {
      // Every note is listed before the heading of the calculation it belongs to.
      EXPECT_LT(IndexOf(s.listing.lines, "          " + c.notes.back()),
                IndexOf(s.listing.lines, kListingHeading));
      EXPECT_EQ(s.listing.lines[IndexOf(s.listing.lines, "          " + c.notes[0]) - 1], "");
    }
    const bool noted = !c.notes.empty();
    // A note replaces the plot question with the recalculation question, so the third answer
    // always goes to one or the other.
    EXPECT_EQ(Count(s.screen.lines, kRecalculationQuestion), noted ? 1 : 0);
    EXPECT_EQ(Count(s.screen.lines, kPlotQuestion), noted ? 0 : 1);
    // The listing still shows every included neighbour, even when the polyhedron is flagged.
    EXPECT_EQ(ListedNames(s).at(0).size(), c.points.size());
    if (!c.volume.empty()) {
      EXPECT_EQ(s.listing.lines.back(), c.volume);
    }
    EXPECT_EQ(s.answersRead, 3u);
  }
}

// A recalculation starts again at the heading, on the table as trimmed: an
// omitted neighbour stays omitted, a raised count falls back to the default,
// and every calculation lists its own section.
TEST(CoordPolyhedron, RecalculationWorksOnTheTrimmedTable) {
  // An octahedron whose -x corner is omitted, and two neighbours inside it
  // below the solid-angle limit.
  FaceTable table = TableOf(Plus(kOctahedron, {{0.1f, 0, 0}, {0, 0.1f, 0}}));
  // O7 and O8 (3 and 2 per cent) fall below the 5 per cent limit, so the default proposal stops at
  // O6. Percent(30) is 3.770 steradian, as shown in the first row.
  const float percents[] = {30, 25, 20, 15, 10, 8, 3, 2};
  for (int e = 0; e < 8; ++e) table.entry[e].comeg = Percent(percents[e]);
  // The star follows O3 when the rows close up after the omission.
  table.entry[2].cstar = true;
  // The answers are: 0 to the puckering question, 8 to raise the count, omit 2, stop omitting, 1
  // to recalculate (the inside neighbours give a note), 5 as the new last neighbour, no omission,
  // and no plot.
  const Session s = RunPolyhedron(table, {"0", "8", "2", "0", "1", "5", "0", "0"}, {},
                                  ContextOf(Percent(5)), PuckeringLimit{});

  EXPECT_EQ(ProposedNames(s, 0), (std::vector<std::string>{"O1", "O2", "O3", "O4", "O5", "O6"}));
  // The table after the omission: the raised count less one, each row with
  // its own percentage, the star moving with its neighbour.
  const int omitted = IndexOf(s.screen.lines, " Give number of that neighbour, otherwise give 0.");
  const std::vector<std::string> afterOmission = {
      "  1 O1         .50000   .00000   .00000    2.000   3.000   3.770  30",
      "  2 O3         .00000   .50000   .00000    2.000   3.000   2.513  20 *",
      "  3 O4         .00000  -.50000   .00000    2.000   3.000   1.885  15",
      "  4 O5         .00000   .00000   .50000    2.000   3.000   1.257  10",
      "  5 O6         .00000   .00000  -.50000    2.000   3.000   1.005   8",
      "  6 O7         .05000   .00000   .00000     .200   3.000    .377   3",
      "  7 O8         .00000   .05000   .00000     .200   3.000    .251   2",
  };
  EXPECT_EQ(std::vector<std::string>(s.screen.lines.begin() + omitted + 1,
                                     s.screen.lines.begin() + omitted + 8),
            afterOmission);
  // The second proposal falls back to the five neighbours above the limit instead of keeping the
  // raised count.
  EXPECT_EQ(ProposedNames(s, 1), (std::vector<std::string>{"O1", "O3", "O4", "O5", "O6"}));
  EXPECT_EQ(ListedNames(s),
            (std::vector<std::vector<std::string>>{{"O1", "O3", "O4", "O5", "O6", "O7", "O8"},
                                                   {"O1", "O3", "O4", "O5", "O6"}}));
  EXPECT_EQ(Count(s.listing.lines, kListingHeading), 2);
  EXPECT_EQ(Count(s.screen.lines, kPuckeringQuestion), 1);
  EXPECT_EQ(Count(s.screen.lines, kLastNeighbourQuestion), 2);
  EXPECT_EQ(Count(s.screen.lines, kRecalculationQuestion), 1);
  EXPECT_EQ(Count(s.screen.lines, kPlotQuestion), 1);
  // All eight answers are consumed, none of them left over.
  EXPECT_EQ(s.answersRead, 8u);
}

TEST(CoordPolyhedron, DefaultCoordinationFromTheSolidAngleLimit) {
  struct Case {
    const char* name;
    float omlim;
    std::vector<std::string> proposed;
  };
  // The default count includes every neighbour whose solid angle reaches omlim. At 0.2 the limit
  // equals O2's value and O2 is kept; at 0.35 even O1 is below it, so no row is proposed.
  const std::vector<Case> cases = {
      {"none below the limit", 0.05f, {"O1", "O2", "O3"}},
      {"the first below the limit", 0.35f, {}},
      {"one at the limit", 0.2f, {"O1", "O2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaceTable table = TableOf({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    table.entry[0].comeg = 0.3f;
    table.entry[1].comeg = 0.2f;
    table.entry[2].comeg = 0.1f;
    // Only the table shown before the first answer is inspected.
    const Session s = RunPolyhedron(table, {"0", "0", "0"}, {}, ContextOf(c.omlim));
    EXPECT_EQ(ProposedNames(s), c.proposed);
  }
}

TEST(CoordPolyhedron, PuckeringLimitIsAskedOncePerPass) {
  struct Case {
    std::string answer;
    float pucklim;  // Angstrom (ABCMAX 2)
    int faces;      // of a box with one top corner 0.1 Angstrom out of plane
  };
  // Zero, negative and tiny answers leave the limit at .2; other answers replace it.
  const std::vector<Case> cases = {
      {"0", 0.2f, 6},   {"-1", 0.2f, 6},    {"0.000001", 0.2f, 6},
      {"0.2", 0.2f, 6}, {"0.35", 0.35f, 6}, {"0.08", 0.08f, 7},
  };
  // The fourth corner is raised 0.05 internal units, which is the 0.1 Angstrom pucker named in
  // Case. A limit above that keeps the top as one face (6 faces); 0.08 splits it (7 faces).
  const Points box = {{0.5f, 0.5f, 0.5f},    {-0.5f, 0.5f, 0.5f},  {0.5f, -0.5f, 0.5f},
                      {-0.5f, -0.5f, 0.55f}, {0.5f, 0.5f, -0.5f},  {-0.5f, 0.5f, -0.5f},
                      {0.5f, -0.5f, -0.5f},  {-0.5f, -0.5f, -0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    FaceTable table = TableOf(box);
    const Session first =
        RunPolyhedron(table, {c.answer, "8", "0", "0"}, {}, ContextOf(), PuckeringLimit{});
    EXPECT_EQ(Count(first.screen.lines, kPuckeringQuestion), 1);
    EXPECT_EQ(first.screen.lines.at(1), kPuckeringQuestion);
    EXPECT_FLOAT_EQ(first.puckering.PUCKLIM, c.pucklim);
    EXPECT_FALSE(first.puckering.ASKPUCK);
    EXPECT_EQ(first.hull.nhf, c.faces);

    // The next polyhedron of the pass keeps the limit without asking.
    FaceTable next = TableOf(box);
    // Passing the first run's limit on stands for the next polyhedron of the same pass.
    const Session second = RunPolyhedron(next, {"8", "0", "0"}, {}, ContextOf(), first.puckering);
    EXPECT_EQ(Count(second.screen.lines, kPuckeringQuestion), 0);
    EXPECT_FLOAT_EQ(second.puckering.PUCKLIM, c.pucklim);
    EXPECT_EQ(second.hull.nhf, c.faces);
  }
}

// Answers outside the table never reach beyond the entries of this domain.
TEST(CoordPolyhedron, AnswersOutsideTheTable) {
  struct Case {
    const char* name;
    std::vector<std::string> answers;
    std::vector<std::vector<std::string>> listed;
    int omissionQuestions;
  };
  const std::vector<std::string> all = {"O1", "O2", "O3", "O4", "O5", "O6", "O7"};
  // The table has 7 entries. A count of 150 is cut back to all 7, and -3 gives an empty section.
  // Each omission that names no included neighbour is ignored and asks again: 8, -1 and 101 plus
  // the final 0 make 4 questions.
  const std::vector<Case> cases = {
      {"last neighbour beyond the domain", {"150", "0", "0"}, {all}, 1},
      {"negative last neighbour", {"-3", "0", "0"}, {{}}, 1},
      {"omissions naming no included neighbour", {"7", "8", "-1", "101", "0", "0"}, {all}, 4},
      {"omission beyond a lowered count", {"3", "4", "0", "0"}, {{"O1", "O2", "O3"}}, 2},
      // Entries behind a lowered count close up with the omission, so a
      // later raise finds every remaining neighbour of the domain once.
      {"lowered, omitted, raised again",
       {"3", "1", "0", "1", "99", "0", "0"},
       {{"O2", "O3"}, {"O2", "O3", "O4", "O5", "O6", "O7"}},
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaceTable table = TableOf(Plus(kOctahedron, {{0.1f, 0, 0}}));
    const Session s = RunPolyhedron(table, c.answers);
    EXPECT_EQ(ListedNames(s), c.listed);
    EXPECT_EQ(Count(s.screen.lines, kOmissionQuestion), c.omissionQuestions);
    EXPECT_EQ(s.answersRead, c.answers.size());
    // Holds for every case, including the raise back to 99 after an omission.
    EXPECT_LE(table.cnf, table.filled);
  }
}

TEST(CoordPolyhedron, OmissionsCloseUpTheTable) {
  struct Case {
    const char* name;
    std::string omitted;
    std::vector<std::string> shown;
  };
  const std::vector<Case> cases = {
      {"the first", "1", {"O2", "O3", "O4", "O5", "O6"}},
      {"the last", "6", {"O1", "O2", "O3", "O4", "O5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaceTable table = TableOf(kOctahedron);
    // Omitting the first or last entry must move the rest up with no gap.
    const Session s = RunPolyhedron(table, {"6", c.omitted, "0", "0", "0"});
    const int question =
        IndexOf(s.screen.lines, " Give number of that neighbour, otherwise give 0.");
    EXPECT_EQ(RowNames(s.screen.lines, question + 1, 1), c.shown);
    // One of the six neighbours is removed, and the table stays trimmed after the run.
    EXPECT_EQ(table.cnf, 5);
  }
}

TEST(CoordPolyhedron, PlotQuestionAndDrawing) {
  struct Case {
    const char* name;
    std::vector<std::string> answers;
    std::string scaleLine;  // empty: no drawing
    std::string scaleShown;
    int pictures;
  };
  // Scales up to 0.00001 draw nothing. 0.00002 draws, but prints as .00 and .0. The empty answers
  // after a scale are ENTER waits, one after each of the two pictures; input ending at the first
  // wait leaves one picture.
  const std::vector<Case> cases = {
      {"zero", {"6", "0", "0"}, "", "", 0},
      {"negative", {"6", "0", "-1"}, "", "", 0},
      {"end of input", {"6", "0"}, "", "", 0},
      {"at the threshold", {"6", "0", "0.00001"}, "", "", 0},
      {"above the threshold",
       {"6", "0", "0.00002", "", ""},
       "          Plot scale factor   .00 cm/Angstrom",
       "  .0",
       2},
      {"a scale",
       {"6", "0", "1.5", "", ""},
       "          Plot scale factor  1.50 cm/Angstrom",
       " 1.5",
       2},
      {"end of input at the first picture",
       {"6", "0", "1.5"},
       "          Plot scale factor  1.50 cm/Angstrom",
       " 1.5",
       1},
      {"end of input at the second picture",
       {"6", "0", "1.5", ""},
       "          Plot scale factor  1.50 cm/Angstrom",
       " 1.5",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaceTable table = TableOf(kOctahedron);
    const Session s = RunPolyhedron(table, c.answers);
    EXPECT_EQ(s.answersRead, c.answers.size());
    const bool drawn = !c.scaleLine.empty();
    EXPECT_EQ(s.listing.lines.back(),
              drawn ? c.scaleLine : "          Volume of the coordination polyhedron  10.7");
    EXPECT_EQ(s.Calls(Op::ClearScreen), c.pictures);
    // Graphics mode is entered and left once per drawing, even when input ends at a picture.
    EXPECT_EQ(s.Calls(Op::EnterGraphics), drawn ? 1 : 0);
    EXPECT_EQ(s.Calls(Op::LeaveGraphics), drawn ? 1 : 0);
    EXPECT_FALSE(s.graphics.InGraphics());
    if (!drawn) continue;
    // A blank line comes before the scale line at the end of the listing.
    EXPECT_EQ(s.listing.lines.end()[-2], "");
    EXPECT_EQ(s.TextAt(1, 61), "coord. polyhedron");
    EXPECT_EQ(s.TextAt(1, 52), "Si1     ");
    EXPECT_EQ(s.TextAt(2, 2), s.context.csgsym);
    EXPECT_EQ(s.TextAt(30, 60), c.scaleShown);
    // Each picture of the octahedron shows its 8 faces.
    EXPECT_EQ(s.Outlines(), std::vector<int>(c.pictures, 8));
  }
}

// The outline points lie at CMSCALE = SCALE x ABCMAX cm per internal unit;
// a face within EPSH of edge-on is not drawn.
TEST(CoordPolyhedron, DrawingOfTheHullFaces) {
  FaceTable table = TableOf(Cube());
  PolyhedronContext context = ContextOf();
  context.view.shearx = {0, 0.15f};
  context.view.sheary = {0, -0.2598f};
  // The shear settings give the view used for the pictures. The expected counts are two outlines
  // in the first picture and six in the second.
  const Session s = RunPolyhedron(table, {"8", "0", "1.5", "", ""}, {}, context);
  EXPECT_EQ(s.Outlines(), (std::vector<int>{2, 6}));
  // The corner (1, 1, 1) at 3 cm per internal unit in picture 1.
  EXPECT_TRUE(
      std::any_of(s.graphics.calls.begin(), s.graphics.calls.end(), [](const ScreenCall& c) {
        // The scale is 1.5 x ABCMAX 2 = 3 cm per internal unit, so the corner lands at (3, -3).
        return c.op == Op::LineTo && c.values[0] == 3.0 && c.values[1] == -3.0;
      }));
}

TEST(CoordPolyhedron, HullCapacityStopsEndOnlyThePolyhedron) {
  // n points spread over the unit sphere: z steps evenly from 1 - 1/n towards -1 while the azimuth
  // advances by a fixed step, so no four points share a plane.
  auto sphere = [](int n) {
    Points p;
    for (int i = 0; i < n; ++i) {
      const float z = 1 - (2.0f * i + 1) / n;
      const float r = std::sqrt(1 - z * z);
      p.push_back({r * std::cos(2.39996323f * i), r * std::sin(2.39996323f * i), z});
    }
    return p;
  };
  // n points on a full circle at z = 1 plus one apex below, so the top face has n vertices.
  auto cone = [](int n) {
    Points p;
    for (int i = 0; i < n; ++i)
      p.push_back({std::cos(6.2831853f * i / n), std::sin(6.2831853f * i / n), 1});
    p.push_back({0, 0, -1});
    return p;
  };
  struct Case {
    const char* name;
    Points points;
    std::string stop;
  };
  // A triangulated hull of 53 points has 2 x 53 - 4 = 102 faces, over 100; the cone's top face has
  // 31 vertices, over 30.
  const std::vector<Case> cases = {
      {"101st face", sphere(53),
       "STOP, because number of faces of the polyhedron is larger than 100."},
      {"31st vertex of a face", cone(31),
       "STOP, because number of vertices of a face is larger than 30."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaceTable table = TableOf(c.points);
    const std::string count = std::to_string(c.points.size());
    // The third answer, "", only satisfies the ENTER wait after the stop message.
    const Session s = RunPolyhedron(table, {count, "0", ""}, {}, ContextOf(), Asked(2 * 1e-4f));
    EXPECT_EQ(s.answersRead, 3u);  // the ENTER wait
    // A stop leaves nothing in the listing but two blanks and the message: no heading and no
    // table.
    EXPECT_EQ(s.listing.lines, (std::vector<std::string>{"", "", "           " + c.stop}));
    EXPECT_EQ(s.screen.lines.back(), " Press ENTER.");
    EXPECT_EQ(Count(s.screen.lines, kPlotQuestion), 0);
    // A stopped run leaves no hull faces behind.
    EXPECT_EQ(s.hull.nhf, 0);
  }
}

// The void program: single precision, the listing heading at every
// calculation, the inside marking in place of the recalculation question,
// its own space-group symbol for the drawing.
TEST(CoordPolyhedron, VoidProgramVariant) {
  // What each call of the inside marking saw: the face count, dmax, and how many screen lines
  // existed at that moment.
  struct Marking {
    int faces;
    float dmax;
    std::size_t screenLines;
  };
  std::vector<Marking> markings;
  const std::string symbol = "F d -3 m            ";
  Session s;
  PolyhedronVariant variant;
  variant.headingAtEveryCalculation = true;
  s.context.csgsym = symbol;
  // Captures `s` by reference, so screenLines reads the first block's session screen when the
  // marking runs.
  variant.insideMarking = [&](const HullFaces& hull, float dmax) {
    markings.push_back({hull.nhf, dmax, s.screen.lines.size()});
  };

  {
    SCOPED_TRACE("no note: marked, then the plot question");
    FaceTable table = TableOf(kOctahedron);
    // Runs in float. Answers are: 6 neighbours, no omission, scale 1, and two ENTER waits.
    RunInto<float>(s, table, {"6", "0", "1", "", ""}, variant);
    ASSERT_EQ(markings.size(), 1u);
    EXPECT_EQ(markings[0].faces, 8);
    // 1.0 matches the octahedron's neighbours, which all lie 1 internal unit from the centre.
    EXPECT_EQ(markings[0].dmax, 1.0f);
    // One screen line separates the marking from the plot question.
    EXPECT_EQ(markings[0].screenLines + 1,
              static_cast<std::size_t>(IndexOf(s.screen.lines, kPlotQuestion)));
    // With the heading at every calculation, the listing opens with a single blank line before the
    // heading.
    const std::vector<std::string> start = {
        "", kListingHeading, "",
        "                                                   central  Dirichlet domain"};
    EXPECT_EQ(std::vector<std::string>(s.listing.lines.begin(), s.listing.lines.begin() + 4),
              start);
    EXPECT_EQ(Count(s.listing.lines, kListingHeading), 1);
    EXPECT_EQ(s.TextAt(2, 2), symbol);
    EXPECT_EQ(s.Outlines(), (std::vector<int>{8, 8}));
    EXPECT_EQ(s.listing.lines.back(), "          Plot scale factor  1.00 cm/Angstrom");
  }
  markings.clear();
  {
    SCOPED_TRACE("a note: no marking until a recalculation without a note");
    FaceTable table = TableOf(Plus(kOctahedron, {{0.1f, 0, 0}}));
    // Answers are: 7 neighbours (O7 inside gives a note), no omission, 1 to recalculate, 6
    // neighbours, no omission, and no plot. The marking runs only for the second calculation.
    const Session r = RunPolyhedron<float>(table, {"7", "0", "1", "6", "0", "0"}, variant);
    ASSERT_EQ(markings.size(), 1u);
    EXPECT_EQ(markings[0].faces, 8);
    EXPECT_EQ(Count(r.listing.lines, kListingHeading), 2);
    const int note = IndexOf(r.listing.lines, "          " + kNotConvex);
    EXPECT_EQ(IndexOf(r.listing.lines, kListingHeading), 1);
    EXPECT_GT(note, 1);
    // The note of the first calculation lies between the two headings.
    EXPECT_GT(IndexOf(r.listing.lines, kListingHeading, 2), note);
    EXPECT_EQ(Count(r.screen.lines, kRecalculationQuestion), 1);
    EXPECT_EQ(Count(r.screen.lines, kPlotQuestion), 1);
  }
  markings.clear();
  {
    SCOPED_TRACE("a stop: heading and stop message only");
    Points cone;
    // 31 steps of 0.2026834 rad make a full turn, so the top face gets 31 vertices.
    for (int i = 0; i < 31; ++i)
      cone.push_back({std::cos(0.2026834f * i), std::sin(0.2026834f * i), 1});
    cone.push_back({0, 0, -1});
    FaceTable table = TableOf(cone);
    const Session r =
        RunPolyhedron<float>(table, {"32", "0", ""}, variant, ContextOf(), Asked(2 * 1e-4f));
    // The stop comes before the marking, which therefore is never called.
    EXPECT_TRUE(markings.empty());
    ASSERT_GE(r.listing.lines.size(), 2u);
    EXPECT_EQ(r.listing.lines[1], kListingHeading);
    EXPECT_TRUE(StartsWith(r.listing.lines.back(), "           STOP, because number of vertices"));
  }
}

}  // namespace
