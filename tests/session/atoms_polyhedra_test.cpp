// Coordination polyhedra of real structures in whole passes of zeto95: the
// octahedra of rock salt, the cuboctahedron of copper, the tetrahedron of
// diamond after its notes and recalculation, and a keyboard session with the
// domain and polyhedron drawings.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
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
using Position = std::array<double, 3>;

const double kPi = std::acos(-1.0);

bool StartsAfterBlanks(const std::string& record, const std::string& text) {
  const auto first = record.find_first_not_of(' ');
  return first != std::string::npos && record.compare(first, text.size(), text) == 0;
}

long CountOf(const Lines& lines, const std::string& line) {
  return std::count(lines.begin(), lines.end(), line);
}

// Records from `from` up to the first one (after it) that is `end`.
Lines Until(Lines::const_iterator from, Lines::const_iterator last, const std::string& end) {
  return Lines(from, std::find(from, last, end));
}

// A structure with a cubic cell, typed at the keyboard with bisecting planes.
struct Structure {
  std::string title;
  std::string group;
  double a;
  Lines atoms;
};

const Structure kRockSalt = {
    "Rock salt", "rg225", 5.64, {"'Na' 1 4 0 0 0 1.02", "'Cl' 1 4 .5 .5 .5 1.81"}};
const Structure kCopper = {"Copper", "rg225", 3.61, {"'Cu' 1 4 0 0 0 1.28"}};
const Structure kDiamond = {"Diamond", "rg227_2", 3.567, {"'C' 1 8 .125 .125 .125 .77"}};

// The answers of a keyboard pass up to the Cartesian question (a,b plane, no).
Lines Pass(const std::string& name, const Structure& s) {
  const std::string a = Fixed(s.a, 1, 3);
  return Lines{"0", name, "0", s.title, s.group, a + " " + a + " " + a + " 90 90 90"} + s.atoms +
         Lines{kEnd, "0", "3", "0"};
}

struct Session {
  Session() { dir.CopyGeneratorFiles(); }
  RunResult Run(const Lines& typed) const { return RunProgram("zeto95", dir, Typed(typed)); }
  WorkDir dir;
};

// One PolyhedronListing, cut out of the listing.
struct PolyhedronListing {
  std::string title;
  Lines headings;
  Lines neighbours;
  Lines pairs;
  std::string volume;
};

std::vector<PolyhedronListing> PolyhedronListings(const Lines& listing) {
  std::vector<PolyhedronListing> result;
  for (auto it = listing.begin(); it != listing.end(); ++it) {
    if (!StartsAfterBlanks(*it, "Coordination polyhedron of atom ")) continue;
    PolyhedronListing p;
    p.title = *it;
    auto r = it + 1;
    p.headings = Lines(r, std::min(r + 3, listing.end()));
    r = std::min(r + 3, listing.end());
    p.neighbours = Until(r, listing.end(), "");
    r += static_cast<long>(p.neighbours.size()) + 2;  // the empty record and the pair heading
    if (r > listing.end()) break;
    if (r[-1] != Indented("neighbours    distance    angle")) break;
    p.pairs = Until(r, listing.end(), "");
    r += static_cast<long>(p.pairs.size()) + 1;
    if (r < listing.end()) p.volume = *r;
    result.push_back(p);
  }
  return result;
}

// The position columns of a neighbour row of the listing (after its 10 blanks).
Position RowPosition(const std::string& row) {
  return {std::stod(row.substr(21, 9)), std::stod(row.substr(30, 9)), std::stod(row.substr(39, 9))};
}

// What one coordination polyhedron must be: its neighbours (in any order),
// their common distance, face area and solid angle, the angle at the centre
// of the pairs that form an edge, and the volume, all worked out from the
// structure.
struct Expected {
  std::string symbol;
  Position centre;
  std::string neighbourSymbol;
  std::vector<Position> neighbours;
  double distance;
  double faceArea = 0;  // of the Dirichlet domain; 0: not checked
  std::function<bool(double)> isEdge;
  double volume;
};

std::string PolyhedronTitle(const Expected& e) {
  return Indented("Coordination polyhedron of atom " + PadRight(e.symbol, 8) + " at" +
                  Fixed(e.centre[0], 8, 5) + Fixed(e.centre[1], 8, 5) + Fixed(e.centre[2], 8, 5));
}

// Checks one PolyhedronListing of a cubic structure against `e`.
void CheckPolyhedron(const PolyhedronListing& p, const Expected& e, double a,
                     const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(p.title, PolyhedronTitle(e));
  EXPECT_EQ(p.headings,
            Lines({"", std::string(50, ' ') + " central  Dirichlet domain",
                   std::string(31, ' ') + "neighbour          distance  area  solid angle"}));
  const int n = static_cast<int>(e.neighbours.size());
  ASSERT_EQ(p.neighbours.size(), e.neighbours.size());
  std::vector<Position> listed;
  for (int k = 0; k < n; ++k) {
    const std::string& row = p.neighbours[static_cast<std::size_t>(k)];
    const Position at = RowPosition(row);
    listed.push_back(at);
    std::string expected =
        Indented(Int(k + 1, 2) + " " + PadRight(e.neighbourSymbol, 8) + Fixed(at[0], 9, 5) +
                 Fixed(at[1], 9, 5) + Fixed(at[2], 9, 5) + Fixed(e.distance, 9, 3));
    if (e.faceArea > 0) {
      // All faces alike: each takes 1/n of the full solid angle.
      expected += Fixed(e.faceArea, 8, 3) + Fixed(4 * kPi / n, 8, 3) +
                  Int(static_cast<int>(std::lround(100.0 / n)), 4);
      EXPECT_EQ(row, expected);
    } else {
      EXPECT_EQ(row.substr(0, expected.size()), expected);
    }
  }
  std::vector<Position> wanted = e.neighbours;
  std::sort(listed.begin(), listed.end());
  std::sort(wanted.begin(), wanted.end());
  EXPECT_EQ(listed, wanted);

  // The pair table, from the listed positions in their listed order.
  Lines pairs;
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      const Position pi = RowPosition(p.neighbours[static_cast<std::size_t>(i)]);
      const Position pj = RowPosition(p.neighbours[static_cast<std::size_t>(j)]);
      double dot = 0, dd = 0, ni = 0, nj = 0;
      for (int k = 0; k < 3; ++k) {
        const double u = (pi[k] - e.centre[k]) * a, v = (pj[k] - e.centre[k]) * a;
        dot += u * v;
        ni += u * u;
        nj += v * v;
        dd += (u - v) * (u - v);
      }
      const double angle = std::acos(std::clamp(dot / std::sqrt(ni * nj), -1.0, 1.0)) * 180 / kPi;
      std::string row = Indented(Int(i + 1, 3) + Int(j + 1, 4) + Fixed(std::sqrt(dd), 14, 3) +
                                 Fixed(angle, 10, 1));
      if (e.isEdge(angle)) row += "    edge";
      pairs.push_back(row);
    }
  }
  EXPECT_EQ(p.pairs, pairs);
  EXPECT_EQ(p.volume, Indented("Volume of the coordination polyhedron" + Fixed(e.volume, 6, 1)));
}

bool Near(double angle, double wanted) { return std::abs(angle - wanted) < 0.5; }

// The six neighbours at +-h along the axes of `c`.
std::vector<Position> Octahedron(const Position& c, double h) {
  std::vector<Position> result;
  for (int k = 0; k < 3; ++k) {
    for (double s : {-h, h}) {
      Position p = c;
      p[k] += s;
      result.push_back(p);
    }
  }
  return result;
}

// The twelve neighbours at (+-h, +-h, 0) and permutations around the origin.
std::vector<Position> Cuboctahedron(double h) {
  std::vector<Position> result;
  for (int zero = 0; zero < 3; ++zero) {
    for (double s : {-h, h}) {
      for (double t : {-h, h}) {
        Position p{};
        p[(zero + 1) % 3] = s;
        p[(zero + 2) % 3] = t;
        result.push_back(p);
      }
    }
  }
  return result;
}

// The screen's neighbour tables: the rows between the table heading and the
// last-neighbour question, one table per calculation.
std::vector<Lines> ScreenTables(const Lines& out) {
  std::vector<Lines> tables;
  for (auto it = out.begin(); it != out.end(); ++it) {
    if (!StartsAfterBlanks(*it, "neighbour          distance  area  solid angle")) continue;
    tables.push_back(Until(it + 1, out.end(), "Number of the last neighbour to be included ?"));
  }
  return tables;
}

Lines Unindented(const Lines& rows) {
  Lines result;
  for (const auto& r : rows) result.push_back(r.substr(10));
  return result;
}

TEST(ZetoPolyhedra, RegularCoordinationPolyhedraOfRealStructures) {
  const double nacl = 5.64, cu = 3.61;
  struct Case {
    const char* what;
    Structure structure;
    Lines atomAnswers;  // per atom: no drawing, polyhedron, (puckering), last neighbour, ...
    std::vector<Expected> polyhedra;
  };
  const std::vector<Case> cases = {
      {"rock salt: each ion in an octahedron of six counter-ions at a/2",
       kRockSalt,
       {"0", "1", "0", "6", "0", "0", "0", "1", "6", "0", "0"},
       {{"Na",
         {0, 0, 0},
         "Cl",
         Octahedron({0, 0, 0}, 0.5),
         nacl / 2,
         nacl * nacl / 4,
         [](double angle) { return Near(angle, 90); },
         4.0 / 3 * std::pow(nacl / 2, 3)},
        {"Cl",
         {0.5, 0.5, 0.5},
         "Na",
         Octahedron({0.5, 0.5, 0.5}, 0.5),
         nacl / 2,
         nacl * nacl / 4,
         [](double angle) { return Near(angle, 90); },
         4.0 / 3 * std::pow(nacl / 2, 3)}}},
      {"fcc copper: the cuboctahedron of twelve neighbours at a/sqrt(2), 8 triangles and 6 squares",
       kCopper,
       {"0", "1", "0", "12", "0", "0"},
       // Faces of the rhombic dodecahedron: a*a*sqrt(2)/8; the cuboctahedron is
       // the cube of edge a less eight corners of a*a*a/48.
       {{"Cu",
         {0, 0, 0},
         "Cu",
         Cuboctahedron(0.5),
         cu / std::sqrt(2.0),
         cu * cu * std::sqrt(2.0) / 8,
         [](double angle) { return Near(angle, 60); },
         5.0 / 6 * cu * cu * cu}}},
  };
  for (const auto& c : cases) {
    Session s;
    const RunResult result = s.Run(Pass("poly", c.structure) + c.atomAnswers + Lines{kEnd});
    ASSERT_EQ(result.exitStatus, 0) << c.what << "\n" << result.err;
    const auto listings = PolyhedronListings(s.dir.ReadRecords("zetoprnt/poly"));
    ASSERT_EQ(listings.size(), c.polyhedra.size()) << c.what;
    const auto tables = ScreenTables(result.OutLines());
    ASSERT_EQ(tables.size(), c.polyhedra.size()) << c.what;
    for (std::size_t k = 0; k < c.polyhedra.size(); ++k) {
      CheckPolyhedron(listings[k], c.polyhedra[k], c.structure.a, c.what);
      // The default the screen proposed is the polyhedron taken.
      EXPECT_EQ(tables[k], Unindented(listings[k].neighbours)) << c.what;
    }
    // The puckering question comes at the first polyhedron of the pass only.
    EXPECT_EQ(CountOf(result.OutLines(), "Do you want to change the limiting value of .2 "), 1)
        << c.what;
    EXPECT_EQ(CountOf(result.OutLines(), "Coordination polyhedron not convex."), 0) << c.what;
  }
}

TEST(ZetoPolyhedra, DiamondDefaultIsNotConvexAndTrimmingGivesTheTetrahedron) {
  // All 16 faces of the domain (4 hexagons towards the bonded neighbours at
  // a*sqrt(3)/4, 12 triangles towards the next ones at a/sqrt(2)) lie above
  // the solid-angle limit; the four bonded neighbours lie inside the
  // cuboctahedron of the twelve. Recalculated with 4, the bonded
  // neighbours form a regular tetrahedron of edge a/sqrt(2).
  const double a = kDiamond.a;
  Session s;
  const Lines answers = {"0", "1", "0", "16", "0", "1", "4", "0", "0"};
  const RunResult result = s.Run(Pass("diamond", kDiamond) + answers + Lines{kEnd});
  ASSERT_EQ(result.exitStatus, 0) << result.err;
  const Lines out = result.OutLines();

  const auto tables = ScreenTables(out);
  ASSERT_EQ(tables.size(), 2u);
  for (const auto& table : tables) {
    ASSERT_EQ(table.size(), 16u);
    for (std::size_t k = 0; k < table.size(); ++k) {
      EXPECT_EQ(table[k].substr(38, 9),
                Fixed(k < 4 ? a * std::sqrt(3.0) / 4 : a / std::sqrt(2.0), 9, 3))
          << table[k];
    }
  }
  EXPECT_TRUE(HasBlock(
      out, {"Further neighbour to be omitted ?", "Give number of that neighbour, otherwise give 0.",
            "", "Coordination polyhedron not convex.", "",
            "Calculation of this polyhedron with another coordination  number ?",
            "       Give 0, if not,", "       give 1, otherwise."}));
  EXPECT_EQ(CountOf(out, "Coordination polyhedron not convex."), 1);
  EXPECT_TRUE(HasBlock(out, {"Give number of that neighbour, otherwise give 0.", "",
                             "If you want to plot, give scale factor [cm/Angstrom]",
                             "                     otherwise give 0"}));
  EXPECT_EQ(CountOf(out, "Do you want to change the limiting value of .2 "), 1);

  const Lines listing = s.dir.ReadRecords("zetoprnt/diamond");
  const auto listings = PolyhedronListings(listing);
  ASSERT_EQ(listings.size(), 2u);
  // The note stands before the section of its calculation.
  EXPECT_TRUE(HasBlock(
      listing, {"", Indented("Coordination polyhedron not convex."), "", "", listings[0].title}));
  EXPECT_EQ(listings[0].neighbours.size(), 16u);
  EXPECT_EQ(listings[0].volume,
            Indented("Volume of the coordination polyhedron" + Fixed(5.0 / 6 * a * a * a, 6, 1)));

  const Position c{0.125, 0.125, 0.125};
  std::vector<Position> bonded;
  for (const Position& d : std::vector<Position>{
           {0.25, 0.25, -0.25}, {0.25, -0.25, 0.25}, {-0.25, 0.25, 0.25}, {-0.25, -0.25, -0.25}}) {
    bonded.push_back({c[0] + d[0], c[1] + d[1], c[2] + d[2]});
  }
  // Four vertices of a cube of edge a/2: volume (a/2)^3 / 3.
  CheckPolyhedron(listings[1],
                  {"C", c, "C", bonded, a * std::sqrt(3.0) / 4, 0,
                   [](double angle) { return Near(angle, 109.47); }, a * a * a / 24},
                  a, "tetrahedron of diamond");
}

bool IsPng(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  char head[8] = {};
  in.read(head, 8);
  return in && std::string(head, 8) == "\x89PNG\r\n\x1a\n";
}

TEST(ZetoPolyhedra, WholeKeyboardSessionWithDrawings) {
  const double a = kRockSalt.a;
  Session s;
  // Na: domain drawn at .5 cm/Angstrom (two pictures, ENTER after each), its
  // octahedron computed and drawn alike; Cl: neither.
  const Lines answers = {".5", "", "", "1", "0", "6", "0", ".5", "", "", "0", "0"};
  const RunResult result = s.Run(Pass("nacl", kRockSalt) + answers + Lines{kEnd});
  ASSERT_EQ(result.exitStatus, 0) << result.err;

  std::string pictures;
  for (int k = 1; k <= 4; ++k) {
    const std::string name = "plots/picture-000" + std::to_string(k) + ".png";
    pictures += "picture written to " + name + "\n";
    EXPECT_TRUE(IsPng(s.dir.Path() / name)) << name;
  }
  EXPECT_EQ(result.err, pictures);
  EXPECT_EQ(std::distance(fs::directory_iterator(s.dir.Path() / "plots"), fs::directory_iterator()),
            4);

  const Lines listing = s.dir.ReadRecords("zetoprnt/nacl");
  const std::string scaleLine = Indented("Plot scale factor   .50 cm/Angstrom");
  const auto position = [&](const std::string& text, std::size_t from = 0) {
    for (std::size_t k = from; k < listing.size(); ++k) {
      if (listing[k] == text || StartsAfterBlanks(listing[k], text)) return k;
    }
    return listing.size();
  };
  const std::size_t symbols = position("Vertex symbol 2");
  const std::size_t domainScale = position(scaleLine, symbols);
  const std::size_t polyhedron = position("Coordination polyhedron of atom Na", domainScale);
  const std::size_t polyhedronScale = position(scaleLine, polyhedron);
  const std::size_t nextAtom = position("Neighbours of atom Cl", polyhedronScale);
  EXPECT_EQ(domainScale, symbols + 2);
  EXPECT_LT(polyhedron, polyhedronScale);
  EXPECT_LT(polyhedronScale, nextAtom);
  EXPECT_LT(nextAtom, listing.size());
  EXPECT_EQ(CountOf(listing, scaleLine), 2);

  const auto listings = PolyhedronListings(listing);
  ASSERT_EQ(listings.size(), 1u);
  CheckPolyhedron(listings[0],
                  {"Na",
                   {0, 0, 0},
                   "Cl",
                   Octahedron({0, 0, 0}, 0.5),
                   a / 2,
                   a * a / 4,
                   [](double angle) { return Near(angle, 90); },
                   4.0 / 3 * std::pow(a / 2, 3)},
                  a, "octahedron of Na");

  // The screen of the Na atom, its domain a cube of edge a/2.
  const Lines out = result.OutLines();
  const auto from = std::find(out.begin(), out.end(),
                              "Dirichlet domain of Na       at   .00000   .00000   .00000");
  const auto to =
      std::find(from, out.end(), "Dirichlet domain of Cl       at   .50000   .50000   .50000");
  ASSERT_NE(to, out.end());
  const Lines plotQuestion = {"If you want to plot, give scale factor [cm/Angstrom]",
                              "                     otherwise give 0"};
  const Lines screen =
      Lines{"Dirichlet domain of Na       at   .00000   .00000   .00000",
            "",
            "",
            "Absolute volume             " + Fixed(std::pow(a / 2, 3), 12, 6),
            "Relative volume             " + Fixed(0.125, 12, 6),
            "",
            "Number of faces                 6",
            "Number of vertices              8",
            "Number of adjacent polyhedra   26",
            "",
            "Face symbol (vertices per face)             6* 4",
            "Vertex symbol 1 (faces per vertex)          8* 3",
            "Vertex symbol 2 (polyhedra per vertex)      8* 8",
            ""} +
      plotQuestion +
      Lines{"",
            "Coordination polyhedron of this atom ?",
            "   0 = no",
            "   1 = yes",
            "",
            "Do you want to change the limiting value of .2 ",
            "for the puckering of the faces of the coord. polyhedra?",
            "       Give 0, if not,",
            "       else give the new value.",
            "",
            "",
            "Coordination polyhedron of atom Na       at  .00000  .00000  .00000",
            "",
            std::string(40, ' ') + " central  Dirichlet domain",
            std::string(21, ' ') + "neighbour          distance  area  solid angle"} +
      Unindented(listings[0].neighbours) +
      Lines{"Number of the last neighbour to be included ?", "Further neighbour to be omitted ?",
            "Give number of that neighbour, otherwise give 0.", ""} +
      plotQuestion + Lines{"", ""};
  EXPECT_EQ(Lines(from, to), screen);
  EXPECT_EQ(out.back(), std::string(26, ' ') + "0  for restart");
}

}  // namespace
