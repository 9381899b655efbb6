// Whole runs of kavo95: the structure input and its files, the void list,
// the offers, the coordination polyhedra of the voids of rock salt and the
// marks between them, the stops and the restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace {

using testing_support::Shown;
using testing_support::operator+;
using testing_support::HasBlock;
using testing_support::kEnd;

using testing_support::RunProgram;
using testing_support::RunResult;
using testing_support::Typed;
using testing_support::WorkDir;
using Lines = std::vector<std::string>;

long CountOf(const Lines& lines, const std::string& line) {
  return std::count(lines.begin(), lines.end(), line);
}

// The listing rows that hold `text`.
long RowsWith(const Lines& listing, const std::string& text) {
  return std::count_if(listing.begin(), listing.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

std::string Indented(const std::string& text) { return std::string(10, ' ') + text; }

// F m -3 m from five generators and the F centring.
const Lines kFm3m = {
    "F m -3 m",
    " 48",
    "  5",
    " -1  0  0   0  1    0 -1  0   0  1    0  0  1   0  1",
    "  0 -1  0   0  1    1  0  0   0  1    0  0  1   0  1",
    "  1  0  0   0  1    0 -1  0   0  1    0  0 -1   0  1",
    "  0  0  1   0  1    1  0  0   0  1    0  1  0   0  1",
    "  0 -1  0   0  1    0  0 -1   0  1   -1  0  0   0  1",
    "F",
};

// A working directory with the generator file fm3m.
struct Session {
  Session() { dir.WriteRecords("rggen/fm3m", kFm3m); }
  WorkDir dir;
};

// Rock salt typed at the keyboard: Na at 4a, Cl at 4b, then `voidLines`.
Lines TypedRockSalt(const std::string& name, const Lines& voidLines) {
  return Lines{name,
               "0",
               "Rock salt",
               "fm3m",
               "5.64 5.64 5.64 90 90 90",
               "'Na' 1 4 0 0 0 1.02",
               "'Cl' 1 4 .5 .5 .5 1.81"} +
         voidLines + Lines{kEnd, "3"};
}

// The crystal file that typing rock salt with an 8c void writes.
const Lines kRockSaltCrystalFile = {
    "Rock salt" + std::string(41, ' '),
    "fm3m    ",
    "        5.640000        5.640000        5.640000       90.000000",
    "       90.000000       90.000000",
    "Na      ",
    "   1   4    .00000000    .00000000    .00000000   1.020",
    "Cl      ",
    "   1   4    .50000000    .50000000    .50000000   1.810",
    "V8c     ",
    "   0   8    .25000000    .25000000    .25000000    .000",
    "END",
    " 0",
};

const Lines kVoidQuestion = {" Coordination polyhedron of this void ?", "    0 = no",
                             "    1 = yes"};
const Lines kEndSection = {"", "", " END KAVO95,    give  strg+z  for termination",
                           std::string(27, ' ') + "0  for restart"};
const Lines kProjectionQuestion = {"",
                                   " Specify plane of projection",
                                   "     1 = b,c plane",
                                   "     2 = a,c plane",
                                   "     3 = a,b plane",
                                   "     0 = any other plane"};

Lines Offer(const std::string& nameAndPosition) {
  return Lines{"", " " + nameAndPosition} + kVoidQuestion;
}

// The listing after the lattice: the atoms and the projection.
Lines ListedAtomsAndProjection(const Lines& atomLines) {
  Lines listed = {Indented("Atoms :")};
  for (const auto& a : atomLines) listed.push_back(Indented(a));
  return listed + Lines{"",
                        Indented("Vectors defining plane of projection"),
                        Indented("    .0000   1.0000    .0000     horizontal to the right"),
                        Indented("   1.0000    .0000    .0000     downward"),
                        "",
                        Indented("Vector perpendicular to plane of projection   "),
                        Indented("    .0000    .0000   1.0000"),
                        "",
                        ""};
}

const std::string kNa = "Na         1   4     .00000   .00000   .00000    1.020";
const std::string kCl = "Cl         1   4     .50000   .50000   .50000    1.810";
const std::string kV8cListed = "V8c        0   8     .25000   .25000   .25000     .000";

TEST(Kavo95Session, DialogueOfARun) {
  const Lines banner = {" KAVO95",
                        "",
                        " Program for the calculation of coordination polyhedra for voids",
                        "    Re-created for Linux as part of a package of nine",
                        "    console programs for the geometry of crystal structures",
                        "    (Dirichlet domains, voids, paths of structures)",
                        "",
                        " Give  strg+z  for termination",
                        "",
                        "",
                        " Do you want to change general control parameters ?",
                        "    0 = no",
                        "    1 = yes"};
  const Lines namePrompt = {"", " Name of data files ?"};
  const Lines untilGroupName =
      namePrompt + Lines{"",
                         " Input from keyboard (0)",
                         "    or from file     (1) ?",
                         "",
                         " Title row ?",
                         "",
                         " Name of the file with space-group generators ?"};
  struct Case {
    const char* what;
    Lines typed;
    Lines screen;
  };
  const std::vector<Case> cases = {
      {"end of input at the name shows the end section; there it ends the program",
       {"0", kEnd, kEnd},
       banner + namePrompt + kEndSection},
      {"new control parameters; any number restarts",
       {"1", "30 .3", ".5", kEnd, "7", kEnd},
       banner +
           Lines{" Default values of the parameters for inclined projection of polyhedra :",
                 "    projection angle    30 degrees,", "    reduction factor    0.3 .",
                 " Give new values.", " Default value of the limit for the spatial angle ",
                 " corresponding to a neighbour in the coordination polyhedron :  0.5  percent",
                 " Give new value."} +
           namePrompt + kEndSection + namePrompt + kEndSection},
      {"end of input at the generator-file name abandons the pass without the end section",
       {"0", "x", "0", "title", kEnd, kEnd, kEnd},
       banner + untilGroupName + namePrompt + kEndSection},
  };
  for (const auto& c : cases) {
    Session s;
    const auto result = RunProgram("kavo95", s.dir, Typed(c.typed));
    EXPECT_EQ(result.exitStatus, 0) << c.what << "\n" << result.err;
    EXPECT_EQ(result.OutLines(), Shown(c.screen)) << c.what;
  }
}

TEST(Kavo95Session, KeyboardVoidLinesReplaceTheVoidFileAndAreOffered) {
  Session s;
  s.dir.WriteRecords("zetovoid/nacl", {"OLD", "    .10000000    .10000000    .10000000"});
  const auto result = RunProgram(
      "kavo95", s.dir,
      Typed(Lines{"0"} + TypedRockSalt("nacl", {"'V8c' 0 8 .25 .25 .25 0"}) + Lines{"0", kEnd}));
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(s.dir.ReadRecords("zetodata/nacl"), kRockSaltCrystalFile);
  EXPECT_EQ(s.dir.ReadRecords("zetovoid/nacl"),
            (Lines{"V8c     ", "    .25000000    .25000000    .25000000"}));
  const Lines screen = result.OutLines();
  EXPECT_TRUE(HasBlock(
      screen,
      Shown(kProjectionQuestion + Offer("V8c           .25000   .25000   .25000") + kEndSection)));
  EXPECT_EQ(CountOf(screen, Shown(kVoidQuestion)[0]), 1);
  // Nothing of a void answered with 0 reaches the listing.
  const Lines listing = s.dir.ReadRecords("kavoprnt/nacl");
  EXPECT_EQ(listing[0], Indented("K A V O 9 5        Coordination of crystal voids."));
  const Lines expected = ListedAtomsAndProjection({kNa, kCl, kV8cListed});
  EXPECT_EQ(Lines(listing.end() - static_cast<long>(expected.size()), listing.end()), expected);
}

TEST(Kavo95Session, WithoutVoidLinesTheVoidFileIsOfferedUnchanged) {
  Session s;
  const std::string voidFile =
      "void 7\r\n    .25000000    .25000000    .25000000\r\nNa+\r\n .5 .5 .5\r\n";
  s.dir.WriteFile("zetovoid/nacl", voidFile);
  const auto result = RunProgram(
      "kavo95", s.dir, Typed(Lines{"0"} + TypedRockSalt("nacl", {}) + Lines{"0", "0", kEnd}));
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(s.dir.ReadFile("zetovoid/nacl"), voidFile);
  EXPECT_TRUE(HasBlock(result.OutLines(),
                       Shown(Offer("void 7        .25000   .25000   .25000") +
                             Offer("Na+           .50000   .50000   .50000") + kEndSection)));
}

TEST(Kavo95Session, FileModeListsVoidLinesAndWritesNoVoidFile) {
  struct Case {
    const char* what;
    bool voidFileThere;
  };
  for (const Case& c : {Case{"a missing void file is created empty", false},
                        Case{"an empty void file offers no void", true}}) {
    Session s;
    s.dir.WriteRecords("zetodata/nacl", kRockSaltCrystalFile);
    if (c.voidFileThere) s.dir.WriteFile("zetovoid/nacl", "");
    const auto result = RunProgram("kavo95", s.dir, Typed({"0", "nacl", "1", "3", kEnd}));
    ASSERT_EQ(result.exitStatus, 0) << c.what << "\n" << result.err;
    EXPECT_TRUE(std::filesystem::exists(s.dir.Path() / "zetovoid/nacl")) << c.what;
    EXPECT_EQ(s.dir.ReadFile("zetovoid/nacl"), "") << c.what;
    EXPECT_TRUE(HasBlock(result.OutLines(), Shown(kProjectionQuestion + kEndSection))) << c.what;
    EXPECT_TRUE(HasBlock(s.dir.ReadRecords("kavoprnt/nacl"),
                         ListedAtomsAndProjection({kNa, kCl, kV8cListed})))
        << c.what;
  }
}

TEST(Kavo95Session, TheFirst150VoidsAreOffered) {
  Session s;
  s.dir.WriteRecords("zetodata/nacl", kRockSaltCrystalFile);
  Lines voidFile;
  for (int n = 1; n <= 151; ++n) {
    voidFile.push_back("V" + std::to_string(n));
    voidFile.push_back("    .25000000    .25000000    .25000000");
  }
  s.dir.WriteRecords("zetovoid/nacl", voidFile);
  const auto result = RunProgram(
      "kavo95", s.dir, Typed(Lines{"0", "nacl", "1", "3"} + Lines(150, "0") + Lines{kEnd}));
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const Lines screen = result.OutLines();
  EXPECT_EQ(CountOf(screen, Shown(kVoidQuestion)[0]), 150);
  EXPECT_TRUE(
      HasBlock(screen, Shown(Offer("V150          .25000   .25000   .25000") + kEndSection)));
  EXPECT_EQ(s.dir.ReadRecords("zetovoid/nacl"), voidFile);
}

// The answers for one void polyhedron: the last neighbour, no omission, no plot.
Lines PolyhedronAnswers(int lastNeighbour) {
  return {"1", std::to_string(lastNeighbour), "0", "0"};
}

const Lines kV8cPolyhedron = {
    Indented("Coordination polyhedron of atom V8c      at  .25000  .25000  .25000"),
    "",
    std::string(50, ' ') + " central  Dirichlet domain",
    std::string(31, ' ') + "neighbour          distance  area  solid angle",
    Indented(" 1 Cl         .00000   .00000   .50000    2.442   3.874   1.571  13"),
    Indented(" 2 Cl         .00000   .50000   .00000    2.442   3.874   1.571  13"),
    Indented(" 3 Cl         .50000   .00000   .00000    2.442   3.874   1.571  13"),
    Indented(" 4 Cl         .50000   .50000   .50000    2.442   3.874   1.571  13"),
    Indented(" 5 Na         .50000   .50000   .00000    2.442   3.874   1.571  13"),
    Indented(" 6 Na         .50000   .00000   .50000    2.442   3.874   1.571  13"),
    Indented(" 7 Na         .00000   .50000   .50000    2.442   3.874   1.571  13"),
    Indented(" 8 Na         .00000   .00000   .00000    2.442   3.874   1.571  13"),
};
const Lines kV4bPolyhedron = {
    Indented("Coordination polyhedron of atom V4b      at  .50000  .50000  .50000"),
    "",
    std::string(50, ' ') + " central  Dirichlet domain",
    std::string(31, ' ') + "neighbour          distance  area  solid angle",
    Indented(" 1 Na         .50000   .50000  1.00000    2.820   7.952   2.094  17"),
    Indented(" 2 Na         .50000   .50000   .00000    2.820   7.952   2.094  17"),
    Indented(" 3 Na         .50000  1.00000   .50000    2.820   7.952   2.094  17"),
    Indented(" 4 Na         .50000   .00000   .50000    2.820   7.952   2.094  17"),
    Indented(" 5 Na        1.00000   .50000   .50000    2.820   7.952   2.094  17"),
    Indented(" 6 Na         .00000   .50000   .50000    2.820   7.952   2.094  17"),
};

// The 8c void of rock salt sits in a cube of 4 Na and 4 Cl at a sqrt(3)/4;
// the 4b void, on the Cl site, in the octahedron of 6 Na at a/2 (its own Cl
// is no neighbour). The 4b void is a corner of the 8c cube, the 8c void lies
// outside the 4b octahedron.
TEST(Kavo95Session, RockSaltVoidPolyhedraAndTheirMarks) {
  const Lines v8c = {"'V8c' 0 8 .25 .25 .25 0"};
  const Lines v4b = {"'V4b' 0 4 .5 .5 .5 0"};
  const std::string markOfV4b =
      std::string(19, ' ') + " inside coordination polyhedron of V8c        !!!!!";
  struct Case {
    const char* what;
    Lines voidLines;
    Lines answers;
    bool marked;
  };
  const std::vector<Case> cases = {
      {"the 8c cube first: the 4b void on its corner is marked", v8c + v4b,
       Lines{"1", "0", "8", "0", "0"} + PolyhedronAnswers(6), true},
      {"the 4b octahedron first: the 8c void is not inside", v4b + v8c,
       Lines{"1", "0", "6", "0", "0"} + PolyhedronAnswers(8), false},
  };
  for (const Case& c : cases) {
    Session s;
    const auto result = RunProgram(
        "kavo95", s.dir,
        Typed(Lines{"0"} + TypedRockSalt("nacl", c.voidLines) + c.answers + Lines{kEnd}));
    ASSERT_EQ(result.exitStatus, 0) << c.what << "\n" << result.err;
    const Lines screen = result.OutLines();
    EXPECT_EQ(CountOf(screen, markOfV4b), c.marked ? 1 : 0) << c.what;
    EXPECT_TRUE(HasBlock(screen, Shown({" V4b           .50000   .50000   .50000"}) +
                                     (c.marked ? Lines{markOfV4b} : Lines{}) +
                                     Shown(kVoidQuestion)))
        << c.what;
    // The puckering limit is asked at the first polyhedron of the pass only.
    EXPECT_EQ(CountOf(screen, "Do you want to change the limiting value of .2 "), 1) << c.what;

    const Lines listing = s.dir.ReadRecords("kavoprnt/nacl");
    EXPECT_TRUE(HasBlock(listing, Lines{""} + kV8cPolyhedron)) << c.what;
    EXPECT_TRUE(HasBlock(listing, Lines{""} + kV4bPolyhedron)) << c.what;
    EXPECT_EQ(CountOf(listing, Indented("Volume of the coordination polyhedron  22.4")), 1)
        << c.what;
    EXPECT_EQ(CountOf(listing, Indented("Volume of the coordination polyhedron  29.9")), 1)
        << c.what;
    // Each void's section ends with two empty records: the listing ends so.
    EXPECT_EQ(
        Lines(listing.end() - 3, listing.end()),
        (Lines{Indented("Volume of the coordination polyhedron") + (c.marked ? "  29.9" : "  22.4"),
               "", ""}))
        << c.what;
  }
}

TEST(Kavo95Session, AStopEndsThePass) {
  struct Case {
    const char* what;
    Lines atomLines;
    Lines screen;  // shown after the answer that leads to the stop
    Lines listed;  // the end of the listing
  };
  const std::vector<Case> cases = {
      {"a multiplicity that the group does not give",
       {"'Na' 1 8 0 0 0 1"},
       {"", "", " STOP because number of atoms is wrong",
        " Number of atoms generated by symmetry is                4",
        " Number of atoms according to Wyckoff multiplicity is    8", " Press ENTER"},
       {"", "", Indented("STOP because number of atoms is wrong"),
        Indented("Number of atoms generated by symmetry is                4"),
        Indented("Number of atoms according to Wyckoff multiplicity is    8"), "", "", ""}},
      {"a 101st atom line; void lines and malformed lines count",
       Lines(99, "'V' 0 8 .25 .25 .25 0") + Lines{"V 0 8 .25 .25 .25 0", "'Na' 1 4 0 0 0 1"},
       {"", "", " STOP, because number of atoms per asymmetric unit is larger than 100",
        " Press ENTER"},
       {"", "", Indented(" STOP, because number of atoms per asymmetric unit is larger than 100")}},
      {"a void without framework atoms: no tetrahedron; the later void is not offered",
       {"'V1' 0 8 .25 .25 .25 0", "'V2' 0 4 .5 .5 .5 0", kEnd, "3", "1"},
       {"", "", " STOP because no tetrahedron was found", " Press ENTER"},
       {"", "", Indented("STOP because no tetrahedron was found")}},
  };
  for (const Case& c : cases) {
    Session s;
    const Lines typed =
        Lines{"0", "x", "0", "stops", "fm3m", "5 5 5 90 90 90"} + c.atomLines + Lines{"", kEnd};
    const auto result = RunProgram("kavo95", s.dir, Typed(typed));
    ASSERT_EQ(result.exitStatus, 0) << c.what << "\n" << result.err;
    const Lines screen = result.OutLines();
    EXPECT_TRUE(HasBlock(screen, Shown(c.screen + kEndSection))) << c.what;
    EXPECT_EQ(CountOf(screen, " V2            .50000   .50000   .50000"), 0) << c.what;
    const Lines listing = s.dir.ReadRecords("kavoprnt/x");
    EXPECT_EQ(Lines(listing.end() - static_cast<long>(c.listed.size()), listing.end()), c.listed)
        << c.what;
  }
}

TEST(Kavo95Session, ARestartContinuesTheListingOfTheSameName) {
  Session s;
  for (const std::string name : {"nacl", "other"}) {
    s.dir.WriteRecords("zetodata/" + name, kRockSaltCrystalFile);
    s.dir.WriteRecords("zetovoid/" + name, {"V8c", " .25 .25 .25"});
  }
  // File mode, the a,b plane, the 8c void's polyhedron: the puckering limit
  // is asked again in every pass.
  const Lines pass = {"1", "3", "1", "0", "8", "0", "0"};
  const auto result = RunProgram("kavo95", s.dir,
                                 Typed(Lines{"0", "nacl"} + pass + Lines{"0", "NACL"} + pass +
                                       Lines{"5", "other"} + pass + Lines{kEnd}));
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_EQ(CountOf(result.OutLines(), "Do you want to change the limiting value of .2 "), 3);
  const Lines onePass = s.dir.ReadRecords("kavoprnt/other");
  EXPECT_EQ(onePass[0], Indented("K A V O 9 5        Coordination of crystal voids."));
  EXPECT_TRUE(HasBlock(onePass, kV8cPolyhedron));
  // Two passes under one name (letter case ignored), each restart adding three
  // empty records; the file of another name starts afresh.
  const Lines restart = {"", "", ""};
  EXPECT_EQ(s.dir.ReadRecords("kavoprnt/nacl"), onePass + restart + onePass + restart);
  EXPECT_FALSE(std::filesystem::exists(s.dir.Path() / "kavoprnt/NACL"));
}

// The pairs the pair table of a listing marks as edges, as "i-j".
std::vector<std::string> ListedEdges(const Lines& listing) {
  std::vector<std::string> edges;
  for (const std::string& line : listing) {
    if (line.size() < 4 || line.substr(line.size() - 4) != "edge") continue;
    int i = 0, j = 0;
    if (std::sscanf(line.c_str(), "%d %d", &i, &j) == 2) {
      edges.push_back(std::to_string(i) + "-" + std::to_string(j));
    }
  }
  return edges;
}

// One framework atom and one void typed at the keyboard: projection on the
// a,b plane, the void's polyhedron with the puckering limit left at 0.2 and
// `last` neighbours, no omission, no drawing (or no recalculation).
struct VoidCase {
  std::string group;
  std::string lattice;
  Lines atoms;
  std::string voidLine;
  std::string last;
};

RunResult RunVoid(const WorkDir& dir, const VoidCase& c) {
  dir.CopyGeneratorFiles();
  const Lines typed = Lines{"0", "mono", "0", "Monoclinic", c.group, c.lattice} + c.atoms +
                      Lines{c.voidLine, kEnd, "3", "1", "0", c.last, "0", "0", kEnd};
  return RunProgram("kavo95", dir, Typed(typed));
}

// kavo95 on two atoms in P 1 2/m 1 and the void `voidLine`, with 10
// neighbours.
RunResult RunMonoclinicVoid(const WorkDir& dir, const std::string& voidLine) {
  return RunVoid(dir, {"rg10",
                       "10.5116 4.8976 9.4513 90 100.87 90",
                       {"'A1' 1 4 .513827 .765581 .298552 1.677",
                        "'A2' 1 4 .824017 .326391 .697466 .963"},
                       voidLine,
                       "10"});
}

// A void in P 1 2/m 1 whose ten neighbours include three on one line along b
// twice: neighbour 1 (an A2) between 5 and 4, and neighbour 2 (an A1) between
// 7 and 3, each the lowest-numbered vertex of two hull faces. Expected volume
// and edges: the convex hull of the exact neighbour positions by scipy
// (tools/coord_hull_reference.py prints them: 64.643 cubic Angstrom).
TEST(Kavo95Session, AHullFaceWhoseFirstVertexLiesOnAnEdge) {
  WorkDir dir;
  const auto result = RunMonoclinicVoid(dir, "'V' 0 1 .655095 .280405 .699457 0");
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const Lines listing = dir.ReadRecords("kavoprnt/mono");
  EXPECT_EQ(ListedEdges(listing),
            (std::vector<std::string>{"1-4", "1-5", "2-3", "2-7", "3-4", "3-8", "3-9", "4-8",
                                      "4-9", "5-7", "5-8", "5-10", "6-9", "6-10", "7-8",
                                      "7-10"}));
  EXPECT_EQ(CountOf(listing, Indented("Volume of the coordination polyhedron  64.6")), 1);
}

// A void 0.3 Angstrom from an A2 of the same structure: one face of its
// domain has two vertices about 1e-6 apart (just beyond the coincidence
// tolerance) with the face's other vertex at nearly a half turn from the
// direction between them. Its area and solid angle are those of the
// triangle (0.138 sr; the domain's solid angles computed apart from the
// programs agree), so the neighbour stands eighth and the offered
// coordination number is 10.
TEST(Kavo95Session, ADomainFaceWithTwoNearlyCoincidentVertices) {
  WorkDir dir;
  const auto result = RunMonoclinicVoid(dir, "'V' 0 1 .847222 .299143 .7146 0");
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_TRUE(HasBlock(
      result.OutLines(),
      Lines{" 7 A1         .51383   .23442  1.29855    7.081   2.915    .195   2 *",
            " 8 A1         .48617   .23442   .70145    3.787   2.096    .138   1 *",
            " 9 A2        1.17598   .67361  1.30253    6.240   1.605    .129   1 *",
            "10 A2        1.17598  -.32639  1.30253    6.705   1.535    .112   1",
            "Number of the last neighbour to be included ?"}));
}

// Voids between layers of atoms, whose hull faces hold neighbours inside
// them: no edge leads to such a neighbour, a neighbour on an edge of a face
// splits that edge, and the volume is the hull's. Expected volumes and
// edges: the convex hull of the exact neighbour positions by scipy
// (tools/coord_hull_reference.py prints them).
TEST(Kavo95Session, HullFacesWithNeighboursInsideThem) {
  struct Case {
    const char* what;
    VoidCase run;
    std::vector<std::string> edges;
    std::string volume;
  };
  const std::vector<Case> cases = {
      // Two layers of 16: a hexagonal prism whose top and bottom faces hold
      // six neighbours inside and four on their edges (13 and 17 on 21-29,
      // 15 on 19-29, 23 on 25-31, and their twins below).
      {"a void between two layers of atoms",
       {"rg47", "5.0671 6.5656 10.4579 90 90 90", {"'A1' 1 4 .172972 .25 0 1.078"},
        "'V' 0 1 .87203 .09288 .5 0", "32"},
       {"13-17", "13-21", "14-18", "14-22", "15-19", "15-29", "16-20", "16-30", "17-29",
        "18-30", "19-20", "19-25", "20-26", "21-22", "21-27", "22-28", "23-25", "23-31",
        "24-26", "24-32", "25-26", "27-28", "27-31", "28-32", "29-30", "31-32"},
       "896.6"},
      // Neighbour 1 inside the face {1, 3, 5, 7, 9}, 2 inside {2, 4, 6, 8, 10}.
      {"a void between two atoms",
       {"rg10", "8.2067 4.2085 9.4487 90 79.387 90", {"'A1' 1 4 .187771 .757571 .410879 .364"},
        "'V' 0 1 .187771 .5 .410879 0", "10"},
       {"3-4", "3-5", "3-9", "4-6", "4-10", "5-6", "5-7", "6-8", "7-8", "7-9", "8-10", "9-10"},
       "165.2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkDir dir;
    const auto result = RunVoid(dir, c.run);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const Lines listing = dir.ReadRecords("kavoprnt/mono");
    EXPECT_EQ(ListedEdges(listing), c.edges);
    EXPECT_EQ(CountOf(listing, Indented("Volume of the coordination polyhedron " + c.volume)), 1);
    EXPECT_EQ(CountOf(listing, Indented("A face of the polyhedron is centered.")), 1);
  }
}

// A void 0.118 Angstrom from an atom: one face of its domain has its two
// lowest-numbered vertices about 5e-6 apart, the direction between them
// pointing into the face. Its area and solid angle are the face's all the
// same (2.677 square Angstrom, 0.1347 sr by a construction of the domain
// apart from the programs), so the neighbour stands ninth, above the limit,
// and the offered coordination number is 9. Neighbour 1 lies inside the hull
// of the nine; the hull of the other eight is the reference's.
TEST(Kavo95Session, ADomainFaceWhoseFirstTwoVerticesNearlyCoincide) {
  WorkDir dir;
  const auto result = RunVoid(dir, {"rg10",
                                    "10.4731 8.7052 7.5454 90 116.612 90",
                                    {"'A1' 1 4 .147305 .298558 .403157 1.948"},
                                    "'V' 0 1 .1582 .305127 .407753 0",
                                    "9"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  EXPECT_TRUE(HasBlock(
      result.OutLines(),
      Lines{" 8 A1         .14730   .29856  1.40316    7.563   5.367    .251   2 *",
            " 9 A1        -.14731   .29856   .59684    4.045   2.677    .135   1 *",
            "Number of the last neighbour to be included ?"}));
  const Lines listing = dir.ReadRecords("kavoprnt/mono");
  EXPECT_EQ(CountOf(listing, Indented("Coordination polyhedron not convex.")), 1);
  EXPECT_EQ(ListedEdges(listing),
            (std::vector<std::string>{"2-3", "2-5", "2-6", "2-7", "2-8", "2-9", "3-4", "3-5",
                                      "3-7", "4-5", "4-6", "4-7", "4-8", "4-9", "5-8", "6-7",
                                      "6-9", "8-9"}));
  EXPECT_EQ(CountOf(listing, Indented("Volume of the coordination polyhedron 307.5")), 1);
}

// A void in the flat, oblique P -1 cell of three atoms, at one of the vertex
// types zeto95 finds there: its domain reaches beyond the search window of
// two cells, where an A1 at 4.035 Angstrom has a face (3.570 square
// Angstrom) that cuts the face of the nearest A3 down to 6.917. Expected
// rows: a half-space intersection of all images (scipy's Qhull); with the
// A1's face the offered coordination number is 13.
TEST(Kavo95Session, AVoidDomainReachingBeyondTheSearchWindow) {
  WorkDir dir;
  const auto result = RunVoid(dir, {"rg2",
                                    "7.3 8.1 9.4 60.4 60.6 119.4",
                                    {"'A1' 1 2 .25 .511576 .191694 .74", "'A2' 1 1 0 .5 0 .573",
                                     "'A3' 1 2 .017147 .578842 .197178 .992"},
                                    "'V' 0 1 .74462545 .64422023 .10446528 0",
                                    "13"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const Lines shown = result.OutLines();
  EXPECT_TRUE(HasBlock(shown, Lines{" 1 A3        2.01715  1.57884  -.80282    2.393   6.917   2.088  17"}));
  EXPECT_TRUE(HasBlock(shown, Lines{" 7 A1        2.75000  2.48842 -1.19169    4.035   3.570    .632   5"}));
  EXPECT_TRUE(HasBlock(
      shown, Lines{"12 A3        3.01715  2.57884 -1.80282    4.173   1.010    .130   1 *",
                   "13 A2        2.00000  1.50000 -1.00000    3.598    .624    .130   1 *",
                   "Number of the last neighbour to be included ?"}));
}

// A void on the sixfold axis of P 6/m m m, where many planes of its domain
// meet in each vertex: the twelve A1 at 3.304 Angstrom are one orbit of the
// void's site symmetry, and every one of them has the same face, 0.648
// square Angstrom and 0.166 sr (scipy's Qhull: 0.648206 and 0.166012).
TEST(Kavo95Session, SymmetryEquivalentFacesWhereManyPlanesMeet) {
  WorkDir dir;
  const auto result = RunVoid(dir, {"rg191",
                                    "10.6414 10.6414 9.0459 90 90 120",
                                    {"'A1' 1 24 .25 .250894 .589763 1", "'A2' 1 12 .25 0 .333333 1"},
                                    "'V' 0 1 0 0 .3738031 0",
                                    "30"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const Lines listing = dir.ReadRecords("kavoprnt/mono");
  EXPECT_EQ(RowsWith(listing, "  .58976    3.304    .648    .166   1 *"), 12);
  EXPECT_EQ(RowsWith(listing, "  .33333    2.685   4.403    .999   8"), 6);
  EXPECT_EQ(RowsWith(listing, "  .41024    2.685    .861    .355   3"), 12);
}


// Cl and Br on one site of rock salt: the void at 1/4 1/4 1/4 has eight
// faces, and each of the four shared by a Cl and a Br has both as
// neighbours, with that face's area and solid angle.
TEST(Kavo95Session, TwoAtomsOnOneSiteAreBothNeighboursAcrossTheirFace) {
  WorkDir dir;
  const auto result = RunVoid(dir, {"rg225",
                                    "5.64 5.64 5.64 90 90 90",
                                    {"'Na' 1 4 0 0 0 1.0", "'Cl' 1 4 .5 .5 .5 1.81",
                                     "'Br' 1 4 .5 .5 .5 1.9"},
                                    "'V' 0 1 .25 .25 .25 0",
                                    "12"});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const Lines listing = dir.ReadRecords("kavoprnt/mono");
  const std::string face = "    2.442   3.874   1.571  13";
  EXPECT_EQ(RowsWith(listing, face), 12);
  for (const char* name : {" Na  ", " Cl  ", " Br  "}) {
    EXPECT_EQ(std::count_if(listing.begin(), listing.end(),
                            [&](const std::string& row) {
                              return row.find(name) != std::string::npos &&
                                     row.find(face) != std::string::npos;
                            }),
              4)
        << name;
  }
}

}  // namespace
