// Domains of real structures against Voro++ (the command-line program): cell
// volumes, face counts and face areas, bisecting (Voronoi) and radical planes
// (Voro++'s power diagram), and the partition of the cell into the domains
// of its atoms. Cells are given as P1 cells with every atom listed, so that
// the check does not depend on the space-group code.
#include <gtest/gtest.h>

#include <iostream>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "domain_fixture.hpp"
#include "geometry/dirichlet_domain.hpp"

namespace {

using crystal::PlaneType;
using testing_support::CellAtom;
using testing_support::Lattice;
using testing_support::MakeP1;

// ReadVoro runs this path through std::system and expects exit status 0.
constexpr const char* kVoro = "/usr/bin/voro++";

// A test structure: its lattice constants as passed to MakeP1, and every atom of the cell with
// fractional coordinates and a radius.
struct Structure {
  const char* name;
  Lattice lattice;
  std::vector<CellAtom> atoms;
};

// Adds the images of `base` under the translations in `shifts`.
std::vector<CellAtom> Centred(const std::vector<CellAtom>& base,
                              const std::vector<std::array<double, 3>>& shifts) {
  std::vector<CellAtom> atoms;
  for (const auto& s : shifts) {
    for (CellAtom a : base) {
      // fmod leaves the non-negative sums used here below 1, so that 0.5 + 0.5 gives 0 and no atom
      // lands on the far face of the cell.
      a.x = std::fmod(a.x + s[0], 1.0);
      a.y = std::fmod(a.y + s[1], 1.0);
      a.z = std::fmod(a.z + s[2], 1.0);
      atoms.push_back(a);
    }
  }
  return atoms;
}

// Applied to a single Cu atom at the origin, these four translations give the four atoms of the
// fcc cell.
const std::vector<std::array<double, 3>> kFaceCentred{
    {0, 0, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}};

std::vector<CellAtom> ZirconiaCell() {
  // Baddeleyite, P 1 21/c 1: (x,y,z) (-x,y+1/2,-z+1/2) (-x,-y,-z) (x,-y+1/2,z+1/2).
  const CellAtom base[] = {{"Zr", 0.2754, 0.0395, 0.2083, 0.84},
                           {"O1", 0.0700, 0.3317, 0.3447, 1.35},
                           {"O2", 0.4496, 0.7569, 0.4792, 1.35}};
  // Unlike fmod, this also maps negative coordinates into [0, 1): -0.2754 gives 0.7246.
  auto reduce = [](double x) { return x - std::floor(x); };
  std::vector<CellAtom> atoms;
  for (const CellAtom& a : base) {
    // Each of the three atoms gets four images, so the cell holds 12 atoms.
    const double images[4][3] = {{a.x, a.y, a.z},
                                 {-a.x, a.y + 0.5, -a.z + 0.5},
                                 {-a.x, -a.y, -a.z},
                                 {a.x, -a.y + 0.5, a.z + 0.5}};
    for (const auto& p : images) {
      atoms.push_back({a.symbol, reduce(p[0]), reduce(p[1]), reduce(p[2]), a.radius});
    }
  }
  return atoms;
}

std::vector<Structure> Structures() {
  const double u = 0.3048;  // rutile oxygen parameter
  return {
      {"fcc Cu", {3.615, 3.615, 3.615}, Centred({{"Cu", 0, 0, 0, 1.28}}, kFaceCentred)},
      {"bcc Fe", {2.8665, 2.8665, 2.8665}, {{"Fe", 0, 0, 0, 1.26}, {"Fe", 0.5, 0.5, 0.5, 1.26}}},
      {"NaCl",
       {5.64, 5.64, 5.64},
       Centred({{"Na", 0, 0, 0, 1.02}, {"Cl", 0.5, 0, 0, 1.81}}, kFaceCentred)},
      {"CsCl", {4.123, 4.123, 4.123}, {{"Cs", 0, 0, 0, 1.74}, {"Cl", 0.5, 0.5, 0.5, 1.81}}},
      {"hcp Mg",
       {3.209, 3.209, 5.211, 90, 90, 120},
       {{"Mg", 1.0 / 3, 2.0 / 3, 0.25, 1.6}, {"Mg", 2.0 / 3, 1.0 / 3, 0.75, 1.6}}},
      {"diamond C",
       {3.567, 3.567, 3.567},
       Centred({{"C", 0, 0, 0, 0.77}, {"C", 0.25, 0.25, 0.25, 0.77}}, kFaceCentred)},
      {"rutile TiO2",
       {4.594, 4.594, 2.959},
       {{"Ti", 0, 0, 0, 0.605},
        {"Ti", 0.5, 0.5, 0.5, 0.605},
        {"O", u, u, 0, 1.40},
        {"O", 1 - u, 1 - u, 0, 1.40},
        {"O", 0.5 + u, 0.5 - u, 0.5, 1.40},
        {"O", 0.5 - u, 0.5 + u, 0.5, 1.40}}},
      {"monoclinic ZrO2", {5.1505, 5.2116, 5.3173, 90, 99.23, 90}, ZirconiaCell()},
  };
}

// One atom's domain as Voro++ gives it.
struct VoroCell {
  double volume = 0;
  std::vector<double> areas;  // non-degenerate faces, ascending
};

// Runs Voro++ on the atoms of the cell and of its images two cells around
// it, in a box enclosing them all; returns the cells of the central atoms.
std::vector<VoroCell> RunVoro(const testing_support::P1Structure<double>& s, bool radical) {
  // The directory name carries the process id, so that concurrent runs do not share files; the
  // directory is removed before returning.
  const auto dir =
      std::filesystem::temp_directory_path() / ("voronoi_check_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto points = dir / "points";
  const int n = int(s.positions.size());
  // abcmax turns the internal unit into Angstrom, so Voro++ receives the points and radii in
  // Angstrom.
  const double unit = s.metric.abcmax;
  double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
  {
    std::ofstream out(points);
    out.precision(17);
    int id = 0;
    // The central cell first, so that ids 0..n-1 are its atoms.
    std::vector<std::array<int, 3>> shifts{{0, 0, 0}};
    // Shifts run from -2 to 2 along each axis, which gives 125 copies of the cell with the central
    // one first, so that the central atoms are surrounded by their images two cells deep.
    for (int tx = -2; tx <= 2; ++tx)
      for (int ty = -2; ty <= 2; ++ty)
        for (int tz = -2; tz <= 2; ++tz)
          if (tx || ty || tz) shifts.push_back({tx, ty, tz});
    for (const auto& t : shifts) {
      for (int k = 0; k < n; ++k) {
        const double f[3] = {s.positions[k].x + t[0], s.positions[k].y + t[1],
                             s.positions[k].z + t[2]};
        double c[3];
        for (int r = 0; r < 3; ++r) {
          c[r] = unit * (s.frame.cartmat[r][0] * f[0] + s.frame.cartmat[r][1] * f[1] +
                         s.frame.cartmat[r][2] * f[2]);
          // lo and hi track the extent of all the points; the box given to Voro++ is this extent
          // widened by 1 on each side.
          lo[r] = std::min(lo[r], c[r]);
          hi[r] = std::max(hi[r], c[r]);
        }
        out << id++ << ' ' << c[0] << ' ' << c[1] << ' ' << c[2];
        // With -r, Voro++ reads this fourth column as the radius of the point.
        if (radical) out << ' ' << s.radii[k] * unit;
        out << '\n';
      }
    }
  }
  std::ostringstream cmd;
  cmd.precision(17);
  // -o keeps the output in input order. The format writes each cell's id, its volume, its face
  // count and then its face areas.
  cmd << kVoro << " -o" << (radical ? " -r" : "") << " -c \"%i %v %s %f\"";
  for (int r = 0; r < 3; ++r) cmd << ' ' << lo[r] - 1 << ' ' << hi[r] + 1;
  // Voro++ writes its result next to the input file as points.vol, which is read below.
  cmd << ' ' << points << " > /dev/null";
  EXPECT_EQ(std::system(cmd.str().c_str()), 0) << cmd.str();

  std::vector<VoroCell> cells(n);
  std::ifstream in(points.string() + ".vol");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream row(line);
    int id = 0, faces = 0;
    double volume = 0;
    row >> id >> volume >> faces;
    // Only the central cell's atoms, ids 0 to n-1, are compared.
    if (id >= n) continue;
    std::vector<double> areas(faces);
    for (double& a : areas) row >> a;
    const double largest = *std::max_element(areas.begin(), areas.end());
    // Faces smaller than a millionth of the cell's largest face are dropped, so that degenerate
    // faces of next to no area do not change the face count.
    std::erase_if(areas, [&](double a) { return a < 1e-6 * largest; });
    std::sort(areas.begin(), areas.end());
    cells[id] = {volume, areas};
  }
  std::filesystem::remove_all(dir);
  return cells;
}

struct OurCell {
  double volume;              // internal unit cubed
  std::vector<double> areas;  // Angstrom squared, ascending
};

// Builds one atom's domain in double with the atom program's settings; a stop or an exhausted
// neighbour list fails the test.
OurCell Construct(const testing_support::P1Structure<double>& s, int atom, PlaneType type) {
  crystal::DomainConstruction<double> d;
  crystal::FaceTable table;
  const auto result =
      crystal::ConstructDomain(s.InputFor(atom, type), crystal::kAtomProgram, d, table);
  EXPECT_EQ(result.stop, crystal::StopKind::None) << atom;
  EXPECT_FALSE(result.neighboursRanOut) << atom;
  // The stored vsum is three times the volume, in the internal unit cubed.
  OurCell cell{d.faces.vsum / 3.0, {}};
  // abcmax2 turns each face area into square Angstrom.
  for (int f = 0; f < d.faces.nf; ++f) cell.areas.push_back(d.faces.farea[f] * s.metric.abcmax2);
  std::sort(cell.areas.begin(), cell.areas.end());
  return cell;
}

// Voro++ writes six significant digits.
constexpr double kVoroPrecision = 2e-5;

void CompareWithVoro(const Structure& st, PlaneType type) {
  const auto s = MakeP1<double>(st.lattice, st.atoms);
  const auto voro = RunVoro(s, type == PlaneType::Radical);
  // abcmax cubed turns an internal volume into cubic Angstrom, the unit of Voro++.
  const double unit3 = s.metric.abcmax * s.metric.abcmax2;
  double sum = 0;
  double worst = 0;
  for (int k = 0; k < int(st.atoms.size()); ++k) {
    SCOPED_TRACE(std::string(st.name) + " atom " + std::to_string(k + 1));
    const OurCell ours = Construct(s, k, type);
    // The sum stays in internal units and is compared with vcell, so the domains must fill the
    // cell, without gaps or overlaps, to a relative 1e-9.
    sum += ours.volume;
    worst = std::max(worst, std::fabs(ours.volume * unit3 - voro[k].volume) / voro[k].volume);
    EXPECT_NEAR(ours.volume * unit3, voro[k].volume, kVoroPrecision * voro[k].volume);
    // Both lists are sorted ascending, so faces are compared by rank without knowing which
    // neighbour each one faces; different counts would pair unrelated faces, so the test stops
    // here.
    ASSERT_EQ(ours.areas.size(), voro[k].areas.size());
    for (std::size_t f = 0; f < ours.areas.size(); ++f) {
      // max(1, area) makes the tolerance an absolute 2e-5 square Angstrom for faces below 1 and a
      // relative one above.
      EXPECT_NEAR(ours.areas[f], voro[k].areas[f], kVoroPrecision * std::max(1.0, ours.areas[f]))
          << "face " << f;
    }
  }
  EXPECT_NEAR(sum, s.metric.vcell, 1e-9 * s.metric.vcell) << st.name << ": partition";
  std::cout << st.name << (type == PlaneType::Radical ? " (radical)" : " (bisecting)")
            << ": largest relative volume difference to voro++ " << worst
            << ", partition " << std::fabs(sum - s.metric.vcell) / s.metric.vcell << "\n";
}

TEST(VoronoiReference, BisectingPlanesGiveTheVoronoiCells) {
  for (const Structure& st : Structures()) CompareWithVoro(st, PlaneType::Bisecting);
}

TEST(VoronoiReference, RadicalPlanesGiveThePowerCells) {
  for (const Structure& st : Structures()) CompareWithVoro(st, PlaneType::Radical);
}

TEST(VoronoiReference, KnownFaceCountsAndVolumes) {
  struct Case {
    const char* name;
    int faces;
    double volumePerCell;  // domain volume / cell volume
  };
  // For fcc Cu, the rhombic dodecahedron has 12 faces and is a quarter of a four-atom cell. For
  // bcc Fe, the truncated octahedron has 14 faces and is half of a two-atom cell.
  const Case cases[] = {{"fcc Cu", 12, 0.25}, {"bcc Fe", 14, 0.5}};
  const auto all = Structures();
  for (const Case& c : cases) {
    const auto& st = *std::find_if(
        all.begin(), all.end(), [&](const Structure& x) { return x.name == std::string(c.name); });
    const auto s = MakeP1<double>(st.lattice, st.atoms);
    const OurCell cell = Construct(s, 0, PlaneType::Bisecting);
    EXPECT_EQ(int(cell.areas.size()), c.faces) << c.name;
    EXPECT_NEAR(cell.volume / s.metric.vcell, c.volumePerCell, 1e-12) << c.name;
  }
}

// CsCl with a large and a small radius: the small atom's domain is the
// octahedron |x| + |y| + |z| <= L, the large atom's the cube of edge a less
// its eight corners of leg L, which the octahedra take.
TEST(VoronoiReference, CarterAndHoppePlanesOnCsClByHand) {
  const double a = 4.0, r1 = 1.88, r2 = 0.5;
  struct Case {
    PlaneType type;
    double leg;
  };
  // Worked numbers with a = 4: the Carter leg is 3 - 1.732 * 1.38 / 2, about 1.805, and the Hoppe
  // leg is 3 * 0.5 / 2.38, about 1.261. Both are below a/2, so the corners cut from the cube do
  // not meet.
  const Case cases[] = {{PlaneType::Carter, 0.75 * a - std::sqrt(3.0) * (r1 - r2) / 2},
                        {PlaneType::Hoppe, 1.5 * a * r2 / (r1 + r2)}};
  const auto s = MakeP1<double>({a, a, a}, {{"Cs", 0, 0, 0, r1}, {"Cl", 0.5, 0.5, 0.5, r2}});
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    const double l = c.leg;
    const double octahedron = 4.0 / 3.0 * l * l * l;
    const double triangle = std::sqrt(3.0) / 2 * l * l;
    // Each cube face loses four corner triangles with legs l, so 4 * l * l / 2 is taken from a *
    // a.
    const double octagon = a * a - 2 * l * l;
    const OurCell cs = Construct(s, 0, c.type);
    const OurCell cl = Construct(s, 1, c.type);
    // With edge a as the internal unit of this cubic cell, volumes scale by a cubed.
    const double unit3 = a * a * a;
    EXPECT_NEAR(cs.volume * unit3, a * a * a - octahedron, 1e-12);
    EXPECT_NEAR(cl.volume * unit3, octahedron, 1e-12);
    ASSERT_EQ(cs.areas.size(), 14u);
    ASSERT_EQ(cl.areas.size(), 8u);
    for (double area : cl.areas) EXPECT_NEAR(area, triangle, 1e-12);
    // Ascending: the eight triangles, then the six octagons.
    for (int f = 0; f < 8; ++f) EXPECT_NEAR(cs.areas[f], triangle, 1e-12);
    // With the Carter leg, the triangles are about 2.82 and the octagons about 9.48, so the
    // octagons come last.
    for (int f = 8; f < 14; ++f) EXPECT_NEAR(cs.areas[f], octagon, 1e-12);
  }
}

}  // namespace
