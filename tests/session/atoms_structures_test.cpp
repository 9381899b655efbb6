// Whole passes of zeto95 over real structures: the crystal file a keyboard
// pass writes and what reading it back gives, the multiplicity check, the
// vertex types of the Dirichlet partition with their void file, the Cartesian
// listing, a structure of cations only, the restart of the listing and
// planes of two neighbours that coincide.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "expected_fields.hpp"
#include "test_support.hpp"

namespace {

using testing_support::operator+;
using testing_support::HasBlock;
using testing_support::kEnd;

namespace fs = std::filesystem;
using testing_support::Fixed;
using testing_support::Indented;
using testing_support::Int;
using testing_support::PadLeft;
using testing_support::PadRight;
using testing_support::RunProgram;
using testing_support::RunResult;
using testing_support::Typed;
using testing_support::WorkDir;
using Lines = std::vector<std::string>;

bool Contains(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The records from the first one that begins with `start` (leading blanks
// aside) to the end.
Lines From(const Lines& records, const std::string& start) {
  const auto it = std::find_if(records.begin(), records.end(), [&](const std::string& r) {
    const auto first = r.find_first_not_of(' ');
    return first != std::string::npos && r.compare(first, start.size(), start) == 0;
  });
  return Lines(it, records.end());
}

// The `count` records that follow the first record beginning with `start`.
Lines After(const Lines& records, const std::string& start, std::size_t count) {
  Lines from = From(records, start);
  if (from.empty()) return {};
  from.erase(from.begin());
  from.resize(std::min(count, from.size()));
  return from;
}

// The rows of a table of the listing: the records after `title`, its empty
// record and its `headings` heading records, up to the next empty record.
Lines TableRows(const Lines& listing, const std::string& title, std::size_t headings = 1) {
  Lines rows = After(listing, title, 1000);
  if (rows.size() < 1 + headings) return {};
  rows.erase(rows.begin(), rows.begin() + static_cast<long>(1 + headings));
  rows.erase(std::find(rows.begin(), rows.end(), ""), rows.end());
  return rows;
}

// The rows of the listing's table of vertex types.
Lines TypeRows(const Lines& listing) {
  return TableRows(listing, "Types of vertices occuring in the Dirichlet partition", 2);
}

// A structure as typed at the keyboard.
struct Structure {
  std::string title;
  std::string group;
  std::string lattice;
  Lines atoms;
  int frameworkAtoms;
};

const Structure kRockSalt = {"Sodium chloride, rock salt",
                             "rg225",
                             "5.64 5.64 5.64 90 90 90",
                             {"'Na' 1 4 0 0 0 1.02", "'Cl' 1 4 .5 .5 .5 1.81"},
                             2};

// The answers of a keyboard pass up to the plane type (bisecting planes).
Lines KeyboardStructure(const std::string& name, const Structure& s) {
  return Lines{name, "0", s.title, s.group, s.lattice} + s.atoms + Lines{kEnd, "0"};
}

// The answers after the structure: the a,b plane, the Cartesian question and,
// for every framework atom, neither a drawing nor a polyhedron.
Lines QuietAtoms(int atoms, const std::string& cartesian = "0") {
  Lines answers = {"3", cartesian};
  for (int i = 0; i < atoms; ++i) answers = answers + Lines{"0", "0"};
  return answers;
}

// One keyboard pass of `s` under `name`, then the end of the run.
Lines KeyboardRun(const std::string& name, const Structure& s, const std::string& cartesian = "0") {
  return Lines{"0"} + KeyboardStructure(name, s) + QuietAtoms(s.frameworkAtoms, cartesian) +
         Lines{kEnd};
}

// One file-mode pass under `name`, then the end of the run.
Lines FileRun(const std::string& name, int frameworkAtoms) {
  return Lines{"0", name, "1"} + QuietAtoms(frameworkAtoms) + Lines{kEnd};
}

struct Session {
  Session() { dir.CopyGeneratorFiles(); }
  RunResult Run(const Lines& typed) const { return RunProgram("zeto95", dir, Typed(typed)); }
  WorkDir dir;
};

// A free-format record of three doubles as written in their 24 columns.
std::string ThreeDoubles(const std::string& value) {
  const std::string field = PadLeft(value, 24);
  return " " + field + " " + field + " " + field;
}

TEST(ZetoStructures, KeyboardPassWritesTheCrystalFileThatReadsBackToTheSameListing) {
  Session s;
  const RunResult typed = s.Run(KeyboardRun("nacl", kRockSalt));
  ASSERT_EQ(typed.exitStatus, 0) << typed.err;
  const Lines crystalFile = {
      PadRight("Sodium chloride, rock salt", 50),
      "rg225   ",
      ThreeDoubles("5.640000000000000"),
      ThreeDoubles("90.000000000000000"),
      "Na      ",
      "   1   4    .00000000    .00000000    .00000000   1.020",
      "Cl      ",
      "   1   4    .50000000    .50000000    .50000000   1.810",
      "END",
      "  0",
  };
  ASSERT_EQ(s.dir.ReadRecords("zetodata/nacl"), crystalFile);
  const Lines typedListing = s.dir.ReadRecords("zetoprnt/nacl");
  const Lines typedVoids = s.dir.ReadRecords("zetovoid/nacl");
  ASSERT_FALSE(TypeRows(typedListing).empty());

  // The same structure as kavo95 writes it: the lattice as singles on
  // records of four and two numbers, the end record with plane type 0.
  const Lines kavoFile = {
      PadRight("Rock salt from kavo95", 50),
      "rg225   ",
      "        5.640000        5.640000        5.640000       90.000000",
      "       90.000000       90.000000",
      "Na      ",
      "   1   4    .00000000    .00000000    .00000000   1.020",
      "Cl      ",
      "   1   4    .50000000    .50000000    .50000000   1.810",
      "END",
      " 0",
  };
  struct Case {
    const char* what;
    std::string name;
    Lines file;  // written first unless empty
    std::string title;
  };
  const std::vector<Case> cases = {
      {"the file of the keyboard pass", "nacl", {}, "Sodium chloride, rock salt"},
      {"a file written by kavo95, read with bisecting planes", "kavo", kavoFile,
       "Rock salt from kavo95"},
  };
  for (const auto& c : cases) {
    if (!c.file.empty()) s.dir.WriteRecords("zetodata/" + c.name, c.file);
    const RunResult read = s.Run(FileRun(c.name, 2));
    ASSERT_EQ(read.exitStatus, 0) << c.what << "\n" << read.err;
    // The title is shown in free format after the input-mode question.
    EXPECT_TRUE(Contains(read.OutLines(), PadRight(c.title, 50))) << c.what;
    const Lines listing = s.dir.ReadRecords("zetoprnt/" + c.name);
    ASSERT_GE(listing.size(), 3u) << c.what;
    EXPECT_EQ(listing[2], Indented(PadRight(c.title, 50))) << c.what;
    EXPECT_TRUE(Contains(listing, Indented("Dirichlet domains constructed with bisecting planes ")))
        << c.what;
    EXPECT_EQ(From(listing, "Space group"), From(typedListing, "Space group")) << c.what;
    EXPECT_EQ(s.dir.ReadRecords("zetovoid/" + c.name), typedVoids) << c.what;
    // A file only read keeps its content.
    if (!c.file.empty()) {
      EXPECT_EQ(s.dir.ReadRecords("zetodata/" + c.name), c.file) << c.what;
    }
  }
}

// A plane type outside 0..3 is asked again at the keyboard, every answer going
// to the crystal file; reading the file passes over such records, and a file
// that ends before a valid one ends the run with the end-of-file failure.
TEST(ZetoStructures, PlaneTypeOutsideZeroToThreeIsAskedOrReadAgain) {
  Session s;
  const Lines typed = Lines{"0", "nacl", "0", kRockSalt.title, kRockSalt.group, kRockSalt.lattice} +
                      kRockSalt.atoms + Lines{kEnd, "-1", "4", "2"} + QuietAtoms(2) + Lines{kEnd};
  const RunResult keyboard = s.Run(typed);
  ASSERT_EQ(keyboard.exitStatus, 0) << keyboard.err;
  const Lines out = keyboard.OutLines();
  EXPECT_EQ(std::count(out.begin(), out.end(), "Specify which type of planes shall be used "), 3);
  const Lines file = s.dir.ReadRecords("zetodata/nacl");
  ASSERT_GE(file.size(), 4u);
  EXPECT_EQ(Lines(file.end() - 4, file.end()), (Lines{"END", " -1", "  4", "  2"}));
  const std::string carter = Indented("Dirichlet domains constructed with Carter's planes  ");
  EXPECT_TRUE(Contains(s.dir.ReadRecords("zetoprnt/nacl"), carter));

  const RunResult read = s.Run(FileRun("nacl", 2));
  ASSERT_EQ(read.exitStatus, 0) << read.err;
  EXPECT_TRUE(Contains(s.dir.ReadRecords("zetoprnt/nacl"), carter));

  s.dir.WriteRecords("zetodata/nacl", Lines(file.begin(), file.end() - 1));
  const RunResult cut = s.Run(FileRun("nacl", 2));
  EXPECT_EQ(cut.exitStatus, 1);
  EXPECT_EQ(cut.err, "zeto95: end of input on zetodata/nacl\n");
}

TEST(ZetoStructures, MultiplicityCheck) {
  struct Case {
    const char* what;
    Structure structure;
    int generated = 0;  // 0: the check passes
    int expected = 0;
    Lines cationVoids = {};
  };
  const Structure diamond = {
      "Diamond", "rg227_2", "3.567 3.567 3.567 90 90 90", {"'C' 1 8 .125 .125 .125 .77"}, 1};
  const std::vector<Case> cases = {
      {"rock salt: Na at 4a, Cl at 4b of F m -3 m", kRockSalt},
      {"diamond: C at 8a (1/8,1/8,1/8) of origin choice 2", diamond},
      {"diamond at the origin of choice 1 is 16c in origin choice 2",
       {"Diamond", "rg227_2", "3.567 3.567 3.567 90 90 90", {"'C' 1 8 0 0 0 .77"}, 1},
       16,
       8},
      {"Cl at 4b typed with multiplicity 8; the cation before it stays in the void file",
       {"Rock salt",
        "rg225",
        "5.64 5.64 5.64 90 90 90",
        {"'Na' 0 4 0 0 0 1.02", "'Cl' 1 8 .5 .5 .5 1.81"},
        1},
       4,
       8,
       {"Na      ", "    .00000000    .00000000    .00000000"}},
  };
  for (const auto& c : cases) {
    Session s;
    if (c.generated == 0) {
      const RunResult result = s.Run(KeyboardRun("mult", c.structure));
      ASSERT_EQ(result.exitStatus, 0) << c.what << "\n" << result.err;
      const Lines listing = s.dir.ReadRecords("zetoprnt/mult");
      EXPECT_TRUE(From(listing, "STOP").empty()) << c.what;
      EXPECT_FALSE(TypeRows(listing).empty()) << c.what;
      continue;
    }
    // The stop waits for ENTER, then comes the end section.
    Lines typed =
        Lines{"0", "mult", "0", c.structure.title, c.structure.group, c.structure.lattice} +
        c.structure.atoms + Lines{"", kEnd};
    const RunResult result = s.Run(typed);
    ASSERT_EQ(result.exitStatus, 0) << c.what << "\n" << result.err;
    const std::string generated =
        "Number of atoms generated by symmetry is            " + Int(c.generated, 5);
    const std::string expected =
        "Number of atoms according to Wyckoff multiplicity is" + Int(c.expected, 5);
    const Lines screenTail = {"",
                              "",
                              "STOP because number of atoms is wrong",
                              generated,
                              expected,
                              "",
                              "",
                              "END ZETO95,    give  strg+z  for termination",
                              std::string(26, ' ') + "0  for restart"};
    const Lines out = result.OutLines();
    ASSERT_GE(out.size(), screenTail.size()) << c.what;
    EXPECT_EQ(Lines(out.end() - static_cast<long>(screenTail.size()), out.end()), screenTail)
        << c.what;
    const Lines listingTail = {"",
                               "",
                               Indented("STOP because number of atoms is wrong"),
                               Indented(generated),
                               Indented(expected),
                               "",
                               "",
                               ""};
    const Lines listing = s.dir.ReadRecords("zetoprnt/mult");
    ASSERT_GE(listing.size(), listingTail.size()) << c.what;
    EXPECT_EQ(Lines(listing.end() - static_cast<long>(listingTail.size()), listing.end()),
              listingTail)
        << c.what;
    EXPECT_EQ(s.dir.ReadRecords("zetovoid/mult"), c.cationVoids) << c.what;
  }
}

// A vertex type as it must come out: its multiplicity, the positions of its
// orbit with the smallest coordinate sum (one of them is the representative),
// its distance from the atoms and the number of atoms at that distance.
struct ExpectedType {
  int multiplicity;
  std::vector<std::array<double, 3>> representatives;
  double distance;
  int adjacent;
};

std::string TypeRow(int type, const ExpectedType& t, const std::array<double, 3>& p) {
  return Indented(Int(type, 3) + Int(t.multiplicity, 7) + "  " + Fixed(p[0], 8, 5) +
                  Fixed(p[1], 8, 5) + Fixed(p[2], 8, 5) + Fixed(t.distance, 10, 5) +
                  std::string(9, ' ') + Int(t.adjacent, 3));
}

std::string VoidPosition(const std::array<double, 3>& p) {
  return Fixed(p[0], 13, 8) + Fixed(p[1], 13, 8) + Fixed(p[2], 13, 8);
}

TEST(ZetoStructures, VertexTypesOfRealStructures) {
  const double cu = 3.61, fe = 2.87, nacl = 5.64;
  const double half = 0.5, quarter = 0.25;
  struct Case {
    const char* what;
    Structure structure;
    std::vector<ExpectedType> types;  // farthest first
    Lines cationVoids = {};
  };
  const std::vector<Case> cases = {
      {"fcc copper: the octahedral hole 4b at a/2, the tetrahedral hole 8c at a*sqrt(3)/4",
       {"Copper", "rg225", "3.61 3.61 3.61 90 90 90", {"'Cu' 1 4 0 0 0 1.28"}, 1},
       {{4, {{half, 0, 0}, {0, half, 0}, {0, 0, half}}, cu / 2, 6},
        {8, {{quarter, quarter, quarter}}, cu * std::sqrt(3.0) / 4, 4}}},
      {"bcc iron: every vertex of the truncated octahedron is 12d at a*sqrt(5)/4",
       {"alpha-iron", "rg229", "2.87 2.87 2.87 90 90 90", {"'Fe' 1 2 0 0 0 1.26"}, 1},
       {{12,
         {{half, quarter, 0},
          {quarter, half, 0},
          {0, quarter, half},
          {0, half, quarter},
          {quarter, 0, half},
          {half, 0, quarter}},
         fe * std::sqrt(5.0) / 4,
         4}}},
      {"rock salt with Na as a cation: the Cl framework has its holes at 4a and 8c",
       {"Rock salt",
        "rg225",
        "5.64 5.64 5.64 90 90 90",
        {"'Na' 0 4 0 0 0 1.02", "'Cl' 1 4 .5 .5 .5 1.81"},
        1},
       {{4, {{0, 0, 0}}, nacl / 2, 6},
        {8, {{quarter, quarter, quarter}}, nacl * std::sqrt(3.0) / 4, 4}},
       {"Na      ", "    .00000000    .00000000    .00000000"}},
  };
  for (const auto& c : cases) {
    Session s;
    const RunResult result = s.Run(KeyboardRun("types", c.structure));
    ASSERT_EQ(result.exitStatus, 0) << c.what << "\n" << result.err;
    const Lines rows = TypeRows(s.dir.ReadRecords("zetoprnt/types"));
    ASSERT_EQ(rows.size(), c.types.size()) << c.what;
    Lines voids = c.cationVoids;
    for (const auto& t : c.types) {
      // Find the type's row: its number is the one the program gave it.
      bool found = false;
      for (std::size_t k = 0; k < rows.size() && !found; ++k) {
        for (const auto& p : t.representatives) {
          if (rows[k] != TypeRow(static_cast<int>(k) + 1, t, p)) continue;
          found = true;
          voids.push_back("void" + Int(static_cast<int>(k) + 1, 2));
          voids.push_back(VoidPosition(p));
        }
      }
      EXPECT_TRUE(found) << c.what << ": no row for multiplicity " << t.multiplicity
                         << "; first row: " << rows.front();
    }
    EXPECT_EQ(s.dir.ReadRecords("zetovoid/types"), voids) << c.what;
    EXPECT_TRUE(Contains(result.OutLines(), "Number of symmetrically independent vertices   " +
                                                Int(static_cast<int>(c.types.size()), 3)))
        << c.what;
  }
}

// A flat, oblique P -1 cell whose domains reach farther than the search
// window of one or two cells: planes of images outside it cut them. The
// volumes are those of a half-space intersection of all images (scipy's
// Qhull); with bisecting planes the five domains fill the cell (105.4332).
TEST(ZetoStructures, DomainsReachingBeyondTheSearchWindow) {
  const Structure oblique = {"Oblique P -1",
                             "rg2",
                             "7.3 8.1 9.4 60.4 60.6 119.4",
                             {"'A1' 1 2 .25 .511576 .191694 .74", "'A2' 1 1 0 .5 0 .573",
                              "'A3' 1 2 .017147 .578842 .197178 .992"},
                             3};
  struct Case {
    const char* planeType;
    Lines volumes;  // A1, A2, A3
  };
  const std::vector<Case> cases = {
      {"0", {"25.075890", "13.015964", "21.132705"}},
      {"3", {"20.390348", "6.748079", "28.502964"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("plane type ") + c.planeType);
    Session s;
    const Lines typed = Lines{"0", "oblique", "0", oblique.title, oblique.group, oblique.lattice} +
                        oblique.atoms + Lines{kEnd, c.planeType} + QuietAtoms(3) + Lines{kEnd};
    const RunResult result = s.Run(typed);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    Lines volumes;
    for (const std::string& line : result.OutLines()) {
      if (line.rfind("Absolute volume", 0) == 0) volumes.push_back(line.substr(line.find_last_of(' ') + 1));
    }
    EXPECT_EQ(volumes, c.volumes);
    EXPECT_FALSE(Contains(result.OutLines(), "More than 200 neighbours are needed"));
  }
}

// Rows of a domain table that list a face.
std::size_t FaceRows(const Lines& rows) {
  return static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(), [](const std::string& r) {
    return r.size() > 27 && r.compare(23, 4, "face") == 0;
  }));
}

// Two neighbours whose planes coincide bound one face: two atoms on one site
// (Cl and Br mixed on the anion site of rock salt, bisecting planes), and
// Hoppe's plane towards an atom of radius 0 midway between A1 and its image.
// The face is counted and listed once, under the first of them; the
// neighbour table shows both with its number; the adjacent polyhedra count
// both neighbours.
TEST(ZetoStructures, PlanesThatCoincideBoundOneFace) {
  struct Case {
    const char* name;
    Lines typed;
    std::string centre;
    Lines summary;  // on the screen, after "Dirichlet domain of " and the centre
    std::vector<std::pair<std::size_t, std::string>> neighbourRows;  // by index
    std::size_t faceRows;
    Lines domainRows;  // a block of the domain table
    // Further blocks on the screen, each after the first record starting so.
    std::vector<std::pair<std::string, Lines>> screen;
  };
  const Structure mixed = {"Rock salt, Cl and Br on one site", "rg225", "5.64 5.64 5.64 90 90 90",
                           {"'Na' 1 4 0 0 0 1.0", "'Cl' 1 4 .5 .5 .5 1.81", "'Br' 1 4 .5 .5 .5 1.9"},
                           3};
  const Lines anionDomain = {"Absolute volume                22.425768",
                             "Relative volume                  .125000", "",
                             "Number of faces                 6"};
  const std::vector<Case> cases = {
      {"a site shared by two atoms",
       KeyboardRun("coincide", mixed),
       "Na",
       {"Absolute volume                22.425768", "Relative volume                  .125000", "",
        "Number of faces                 6", "Number of vertices              8",
        "Number of adjacent polyhedra   40", "",
        "Face symbol (vertices per face)             6* 4",
        "Vertex symbol 1 (faces per vertex)          8* 3",
        "Vertex symbol 2 (polyhedra per vertex)      8*12"},
       {{0, "  1 Cl       face  1     2.82000     -.50000   .00000   .00000"},
        {6, "  7 Br       face  1     2.82000     -.50000   .00000   .00000"},
        {11, " 12 Br       face  6     2.82000      .00000   .00000   .50000"}},
       6,
       {Indented("  6 Cl       face  6  7.95240  4-gon  5  7  6  8"),
        Indented(" 13 Na       edge                     1  2")},
       {{"Dirichlet domain of Cl", anionDomain}, {"Dirichlet domain of Br", anionDomain}}},
      // A4, of radius 0, comes last: every Hoppe plane of its own passes
      // through it, and its domain ends the pass at the 101st face.
      {"Hoppe's plane through an atom of radius 0",
       Lines{"0", "coincide", "0", "Radius 0 between two images of A1", "rg63",
             "6.2 8.7 7.1 90 90 90", "'A1' 1 4 0 .5 .75 2.0", "'A2' 1 16 .702106 .320332 .589808 1.8",
             "'A3' 1 16 .120312 .656272 0 .3", "'A4' 1 4 .5 0 0 0", kEnd, "3"} +
           QuietAtoms(3) + Lines{"", kEnd},
       "A1",
       {"Absolute volume                24.391259", "Relative volume                  .063689", "",
        "Number of faces                14", "Number of vertices             16",
        "Number of adjacent polyhedra   16"},
       {{8, "  9 A1       face  9     3.55000      .00000   .50000   .25000"},
        {9, " 10 A1       face 10     3.55000      .00000   .50000  1.25000"},
        {10, " 11 A4       face 10     1.77500      .00000   .50000  1.00000"},
        {11, " 12 A4       face  9     1.77500      .00000   .50000   .50000"}},
       14,
       {Indented("  9 A1       face  9  2.25183  4-gon  3 10 14 13"),
        Indented(" 10 A1       face 10  2.25183  4-gon  4  6 16 15"),
        Indented(" 13 A2       face 11  2.23054  5-gon  5  8  7 16  6")},
       {{"Dirichlet domain of A4",
         {"", "", "STOP, because number of faces of the polyhedron is larger than 100"}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    const RunResult result = s.Run(c.typed);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const Lines out = result.OutLines();
    EXPECT_TRUE(HasBlock(From(out, "Dirichlet domain of " + c.centre), c.summary));
    for (const auto& [start, block] : c.screen) EXPECT_TRUE(HasBlock(From(out, start), block)) << start;
    const Lines listing = s.dir.ReadRecords("zetoprnt/coincide");
    const Lines neighbours = TableRows(listing, "Neighbours of atom " + c.centre);
    for (const auto& [index, row] : c.neighbourRows) {
      ASSERT_LT(index, neighbours.size());
      EXPECT_EQ(neighbours[index], Indented(row));
    }
    const Lines domain = TableRows(listing, "Dirichlet domain of atom " + c.centre);
    EXPECT_EQ(FaceRows(domain), c.faceRows);
    EXPECT_TRUE(HasBlock(domain, c.domainRows));
  }
}

TEST(ZetoStructures, CartesianCoordinatesOnlyForTheAnswerOne) {
  const Structure copper = {
      "Copper", "rg225", "3.61 3.61 3.61 90 90 90", {"'Cu' 1 4 0 0 0 1.28"}, 1};
  Session s;
  ASSERT_EQ(s.Run(KeyboardRun("cu", copper, "1")).exitStatus, 0);
  const Lines withCartesian = s.dir.ReadRecords("zetoprnt/cu");

  // In the a,b plane X runs along a (down), Y along b (right), Z along c:
  // the Cartesian coordinates are the fractional differences times a.
  const Lines vertexRows = After(withCartesian, "Vertices of dir. dom. of Cu", 17);
  ASSERT_EQ(vertexRows.size(), 17u);
  Lines expected = {"", "",
                    Indented("Vertices of Dir. dom. of Cu       at   .00000   .00000   .00000"), "",
                    Indented("    type    Cartesian coordinates")};
  for (std::size_t v = 3; v < vertexRows.size(); ++v) {
    const std::string& row = vertexRows[v];
    std::string cartesian = row.substr(0, 17);
    for (int k = 0; k < 3; ++k) {
      cartesian += Fixed(std::stod(row.substr(17 + 9 * k, 9)) * 3.61, 9, 5);
    }
    expected.push_back(cartesian);
  }
  const auto at =
      std::search(withCartesian.begin(), withCartesian.end(), expected.begin(), expected.end());
  ASSERT_NE(at, withCartesian.end()) << "Cartesian listing missing or different";
  Lines without = withCartesian;
  without.erase(
      without.begin() + (at - withCartesian.begin()),
      without.begin() + (at - withCartesian.begin()) + static_cast<long>(expected.size()));

  for (const std::string answer : {"0", "2"}) {
    Session other;
    ASSERT_EQ(other.Run(KeyboardRun("cu", copper, answer)).exitStatus, 0);
    EXPECT_EQ(other.dir.ReadRecords("zetoprnt/cu"), without) << "answer " << answer;
  }
}

// Two cations in the rock-salt positions, no framework atom.
const Structure kCationsOnly = {"Cations only",
                                "rg225",
                                "5.64 5.64 5.64 90 90 90",
                                {"'Na' 0 4 0 0 0 1.02", "'K' 0 4 .5 .5 .5 1.38"},
                                0};

TEST(ZetoStructures, StructureOfCationsOnly) {
  Session s;
  const RunResult result = s.Run(KeyboardRun("ions", kCationsOnly));
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const Lines out = result.OutLines();
  EXPECT_TRUE(From(out, "Dirichlet domain of").empty());
  EXPECT_TRUE(
      HasBlock(out, {"Do you want to get Cartesian coordinates of vertices printed ?", "   0 = no",
                     "   1 = yes", "", "", "Number of symmetrically independent vertices     0"}));
  const Lines listingTail = {
      Indented("Vectors defining plane of projection"),
      Indented("    .0000   1.0000    .0000     horizontal to the right"),
      Indented("   1.0000    .0000    .0000     downward"),
      "",
      Indented("Vector perpendicular to plane of projection   "),
      Indented("    .0000    .0000   1.0000"),
      "",
      "",
      "",
      Indented("Types of vertices occuring in the Dirichlet partition"),
      "",
      Indented("type   multi-    cell coordinates     distance       number of"),
      Indented("      plicity                                    adjacent polyhedra"),
      "",
      "",
      "",
      "",
      "",
  };
  EXPECT_EQ(From(s.dir.ReadRecords("zetoprnt/ions"), "Vectors defining plane"), listingTail);
  EXPECT_EQ(s.dir.ReadRecords("zetovoid/ions"),
            Lines({"Na      ", "    .00000000    .00000000    .00000000", "K       ",
                   "    .50000000    .50000000    .50000000"}));
}

TEST(ZetoStructures, RestartContinuesTheListingOfTheSameNameAndReplacesAnother) {
  // The listing of one pass over the structure, for comparison.
  Session reference;
  ASSERT_EQ(reference.Run(KeyboardRun("ions", kCationsOnly)).exitStatus, 0);
  const Lines onePass = reference.dir.ReadRecords("zetoprnt/ions");
  const Lines crystalFile = reference.dir.ReadRecords("zetodata/ions");
  ASSERT_FALSE(onePass.empty());

  // Keyboard pass, then a file pass under the same name (letter case aside).
  {
    Session s;
    const Lines typed = Lines{"0"} + KeyboardStructure("ions", kCationsOnly) + QuietAtoms(0) +
                        Lines{"0", "IONS", "1"} + QuietAtoms(0) + Lines{kEnd};
    ASSERT_EQ(s.Run(typed).exitStatus, 0);
    EXPECT_EQ(s.dir.ReadRecords("zetoprnt/ions"), onePass + onePass);
    EXPECT_FALSE(fs::exists(s.dir.Path() / "zetoprnt/IONS"));
  }
  // Keyboard pass, then a file pass under another name whose listing held more.
  {
    Session s;
    s.dir.WriteRecords("zetodata/other", crystalFile);
    s.dir.WriteRecords("zetoprnt/other", Lines(onePass.size() * 3, "old content"));
    const Lines typed = Lines{"0"} + KeyboardStructure("ions", kCationsOnly) + QuietAtoms(0) +
                        Lines{"0", "other", "1"} + QuietAtoms(0) + Lines{kEnd};
    ASSERT_EQ(s.Run(typed).exitStatus, 0);
    EXPECT_EQ(s.dir.ReadRecords("zetoprnt/ions"), onePass);
    EXPECT_EQ(s.dir.ReadRecords("zetoprnt/other"), onePass);
  }
}

TEST(ZetoStructures, ExampleCrystalFilesRunToTheEnd) {
  const fs::path examples = fs::path(SOURCE_DIR) / "data" / "examples";
  int seen = 0;
  for (const auto& entry : fs::directory_iterator(examples)) {
    if (entry.path().extension() != ".crystal") continue;
    ++seen;
    const std::string name = entry.path().stem().string();
    Session s;
    fs::copy_file(entry.path(), s.dir.Path() / "zetodata" / name);
    // Every framework atom is answered with 0 twice; answers left over at
    // the end section would restart, so count the atoms first.
    const Lines file = s.dir.ReadRecords("zetodata/" + name);
    int atoms = 0;
    for (std::size_t r = 4; r + 1 < file.size() && file[r] != "END"; r += 2) {
      if (std::stoi(file[r + 1].substr(0, 4)) != 0) ++atoms;
    }
    const RunResult result = s.Run(FileRun(name, atoms));
    EXPECT_EQ(result.exitStatus, 0) << name << "\n" << result.err;
    const Lines listing = s.dir.ReadRecords("zetoprnt/" + name);
    EXPECT_TRUE(From(listing, "STOP").empty()) << name;
    EXPECT_FALSE(TypeRows(listing).empty()) << name;
  }
  EXPECT_GT(seen, 0);
}

}  // namespace

namespace {

// End of input at the plot question or at a picture's wait ends the pass:
// no further atom, no type listing and no vertex types in the void file.
TEST(ZetoStructures, EndOfInputAtADrawingEndsThePass) {
  struct Case {
    const char* what;
    Lines drawingAnswers;  // for the first atom
  };
  const std::vector<Case> cases = {
      {"at the plot question", {kEnd}},
      {"at the wait of the first picture", {"0.5", kEnd}},
      {"at the wait of the second picture", {"0.5", "", kEnd}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    const Lines typed = Lines{"0"} + KeyboardStructure("cut", kRockSalt) + Lines{"3", "0"} +
                        c.drawingAnswers + Lines{kEnd};
    const RunResult result = s.Run(typed);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const Lines out = result.OutLines();
    EXPECT_NE(std::find(out.begin(), out.end(), "END ZETO95,    give  strg+z  for termination"),
              out.end());
    EXPECT_EQ(std::count_if(out.begin(), out.end(),
                            [](const std::string& l) {
                              return l.rfind("Dirichlet domain of ", 0) == 0;
                            }),
              1);
    const Lines listing = s.dir.ReadRecords("zetoprnt/cut");
    EXPECT_TRUE(TypeRows(listing).empty());
    EXPECT_EQ(std::find(listing.begin(), listing.end(),
                        Indented("Types of vertices occuring in the Dirichlet partition")),
              listing.end());
    // Only the cations' records (none here): no vertex types.
    EXPECT_TRUE(s.dir.ReadRecords("zetovoid/cut").empty());
  }
}

}  // namespace
