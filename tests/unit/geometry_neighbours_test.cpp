/*
 * Checks the neighbour search around one atom and the pieces it is built from: search ranges, the
 * plane distance of each plane type, sorted insertion into the fixed-size NeighbourList, and the
 * vertex of three planes. InputFor gives the search input for one atom of a fixture structure,
 * which some tests alter (searchRanges, cellPositions, cellSlots) before SearchNeighbours fills
 * the list. Results are read from parallel arrays indexed by entry (hnb plane distance, dnb
 * distance, pos image, px/py/pz normal, nbat slot), with nnb entries and hmax the largest stored
 * hnb.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "domain_fixture.hpp"
#include "geometry/neighbours.hpp"
#include "textio/failure.hpp"

namespace {

using crystal::Fractional;
using crystal::NeighbourList;
using crystal::PlaneType;
using testing_support::MakeObliqueFiveAtoms;
using testing_support::MakeP1;

const auto& kSettings = crystal::kAtomProgram;

// With a = 3 the nearest images lie at dnb 1, plane distance 0.5, and the shells follow by index:
// 6 at 1 (entries 0-5), 12 at sqrt 2 (6-17), 8 at sqrt 3 (18-25), so entry 26 opens the shell at 2
// and the last entry is a corner image (2, 2, 2) at sqrt 12.
TEST(NeighbourSearch, OneAtomCubicCellFindsTheLatticeInDiscoveryOrder) {
  const auto s = MakeP1<double>({3, 3, 3}, {{"Cu", 0, 0, 0}});
  NeighbourList<double> list;
  crystal::SearchNeighbours(s.InputFor(0), kSettings, list);

  ASSERT_EQ(list.nnb, 124);  // 5 x 5 x 5 images less the centre
  // Plane distances never decrease along the list; this is the order insertion keeps.
  for (int j = 1; j < list.nnb; ++j) EXPECT_LE(list.hnb[j - 1], list.hnb[j]);
  // The six at distance a, in the order tx, ty, tz found them.
  const Fractional<double> nearest[6] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1},
                                         {0, 0, 1},  {0, 1, 0},  {1, 0, 0}};
  for (int j = 0; j < 6; ++j) {
    EXPECT_EQ(list.pos[j].x, nearest[j].x) << j;
    EXPECT_EQ(list.pos[j].y, nearest[j].y) << j;
    EXPECT_EQ(list.pos[j].z, nearest[j].z) << j;
    EXPECT_EQ(list.dnb[j], 1.0);
    EXPECT_EQ(list.hnb[j], 0.5);
    EXPECT_EQ(list.px[j], nearest[j].x);
    EXPECT_EQ(list.nbat[j], 0);
  }
  EXPECT_DOUBLE_EQ(list.dnb[6], std::sqrt(2.0));
  EXPECT_DOUBLE_EQ(list.dnb[18], std::sqrt(3.0));
  EXPECT_DOUBLE_EQ(list.dnb[26], 2.0);
  EXPECT_DOUBLE_EQ(list.dnb[123], std::sqrt(12.0));
  EXPECT_EQ(list.hmax, list.hnb[123]);
}

// For every plane type the list around atom 1 is full, so all MAXNB entries are checked: unit
// normal, foot point on the plane, hnb equal to PlaneDistance for the centre radius and the
// neighbour radius found through nbat, and no entry starting as used.
TEST(NeighbourSearch, EveryPlaneHasAUnitNormalAndPassesAtItsDistance) {
  const auto s = MakeObliqueFiveAtoms<double>();
  for (PlaneType type :
       {PlaneType::Bisecting, PlaneType::Radical, PlaneType::Carter, PlaneType::Hoppe}) {
    NeighbourList<double> list;
    const auto input = s.InputFor(1, type);
    crystal::SearchNeighbours(input, kSettings, list);
    ASSERT_EQ(list.nnb, crystal::MAXNB);
    for (int j = 0; j < list.nnb; ++j) {
      const double len =
          std::sqrt(list.px[j] * list.px[j] + list.py[j] * list.py[j] + list.pz[j] * list.pz[j]);
      EXPECT_NEAR(len, 1.0, 1e-14);
      // The foot point h P lies on the plane; the neighbour at distance d.
      EXPECT_NEAR(crystal::AlongNormal(list, j, list.hnb[j] * list.px[j], list.hnb[j] * list.py[j],
                                       list.hnb[j] * list.pz[j]),
                  list.hnb[j], 1e-14);
      const double r2 = s.radii[list.nbat[j]];
      EXPECT_DOUBLE_EQ(list.hnb[j],
                       crystal::PlaneDistance(type, list.dnb[j], input.centreRadius, r2));
      EXPECT_FALSE(list.used[j]);
    }
  }
}

TEST(NeighbourSearch, WindowAlongAnAxisDependsOnTheSideOfTheAtom) {
  // Ranges 1: the translations -1..1, the last one left out when the atom
  // lies above the centre; coordinates within EPSX count as equal.
  struct Case {
    double x;
    int images;
    double lowest, highest;  // neighbour x extremes
  };
  // Traced: at x = 0 all 27 translations but the one onto the centre remain (26); at x = 0.5 tx
  // takes only -1 and 0, giving 2 x 3 x 3 = 18 images from -0.5 to 0.5; x = 5e-8 counts as the
  // centre yet keeps its true offset; x = 1e-3 counts as above.
  const Case cases[] = {
      {0.0, 26, -1.0, 1.0},                 // on the centre: itself skipped
      {0.5, 18, -0.5, 0.5},                 // above: tx = -1, 0
      {5e-8, 26, -1.0 + 5e-8, 1.0 + 5e-8},  // within EPSX: as on the centre
      {1e-3, 18, -1.0 + 1e-3, 1e-3},        // beyond EPSX: above
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    // The centre O and one candidate N, searched with ranges 1.
    auto s = MakeP1<double>({1, 1, 1}, {{"O", 0, 0, 0}, {"N", c.x, 0, 0}});
    NeighbourList<double> list;
    auto input = s.InputFor(0);
    input.searchRanges = {1, 1, 1};
    // Only N's images are candidates, under slot 1, so O's own images add nothing to the counts.
    const std::vector<Fractional<double>> onlyN{s.positions[1]};
    const std::vector<int> slotN{1};
    input.cellPositions = onlyN;
    input.cellSlots = slotN;
    crystal::SearchNeighbours(input, kSettings, list);
    ASSERT_EQ(list.nnb, c.images);
    double lo = 10, hi = -10;
    for (int j = 0; j < list.nnb; ++j) {
      lo = std::min(lo, list.pos[j].x);
      hi = std::max(hi, list.pos[j].x);
    }
    EXPECT_NEAR(lo, c.lowest, 1e-12);
    EXPECT_NEAR(hi, c.highest, 1e-12);
  }
}

// In the same monoclinic cell a second argument of 4 gives range 2 on every axis, while 5 drops
// the b axis (length 6) to range 1 and keeps 2 on a and c.
TEST(NeighbourSearch, RangesWidenForSmallCellsOnly) {
  auto monoclinic = MakeP1<double>({5, 6, 7, 90, 100, 90}, {{"A", 0, 0, 0}});
  EXPECT_EQ((crystal::NeighbourSearchRanges(monoclinic.metric, 4)), (std::array<int, 3>{2, 2, 2}));
  EXPECT_EQ((crystal::NeighbourSearchRanges(monoclinic.metric, 5)), (std::array<int, 3>{2, 1, 2}));
}

TEST(NeighbourSearch, LargeNeighbourRadiusGivesNegativeRadicalPlanesFirst) {
  // A small atom among large ones: its radical planes to them lie behind it.
  const auto s = MakeP1<double>({1, 1, 1}, {{"Li", 0, 0, 0, 0.1}, {"I", 0.5, 0.5, 0.5, 1.2}});
  NeighbourList<double> list;
  crystal::SearchNeighbours(s.InputFor(0, PlaneType::Radical), kSettings, list);
  // The eight I at d = sqrt(3)/2: h = d/2 + (0.01 - 1.44)/(2d) < 0.
  const double d = std::sqrt(3.0) / 2;
  // Numerically d is about 0.866 and h about 0.433 - 0.826 = -0.393, so these eight sort ahead of
  // Li's own images, whose radical planes between equal radii lie at d/2 > 0.
  for (int j = 0; j < 8; ++j) {
    EXPECT_EQ(list.nbat[j], 1);
    EXPECT_DOUBLE_EQ(list.hnb[j], d / 2 + (0.01 - 1.44) / (2 * d));
    EXPECT_LT(list.hnb[j], 0);
  }
  EXPECT_GT(list.hnb[8], 0);
}

TEST(NeighbourSearch, PlaneTypesPlaceThePlaneByTheRadii) {
  struct Case {
    PlaneType type;
    double h;
  };
  // d = 2, r1 = 0.6, r2 = 0.2
  const Case cases[] = {{PlaneType::Bisecting, 1.0},
                        {PlaneType::Radical, 1.0 + (0.36 - 0.04) / 4},
                        {PlaneType::Carter, 1.0 + 0.2},
                        {PlaneType::Hoppe, 2 * 0.6 / 0.8}};
  // Traced with d = 2, r1 = 0.6, r2 = 0.2: bisecting 1; radical 1 + 0.32/4 = 1.08; Carter adds (r1
  // - r2)/2 to give 1.2; Hoppe 2 x 0.6/0.8 = 1.5. Equal radii bring each type back to the
  // midpoint.
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(crystal::PlaneDistance(c.type, 2.0, 0.6, 0.2), c.h) << int(c.type);
    EXPECT_DOUBLE_EQ(crystal::PlaneDistance(c.type, 2.0, 0.4, 0.4), 1.0) << int(c.type);
    // Atoms without radius are of equal size too (no division by zero).
    EXPECT_DOUBLE_EQ(crystal::PlaneDistance(c.type, 2.0, 0.0, 0.0), 1.0) << int(c.type);
  }
}


// With radical planes, an empty slot list and a slot (3) past the structure's one atom each make
// the search throw InternalFault.
TEST(NeighbourSearch, RadiiWithoutSlotsAreRefused) {
  auto s = MakeP1<double>({1, 1, 1}, {{"A", 0, 0, 0}});
  auto input = s.InputFor(0, PlaneType::Radical);
  input.cellSlots = {};
  NeighbourList<double> list;
  EXPECT_THROW(crystal::SearchNeighbours(input, kSettings, list), textio::InternalFault);
  const std::vector<int> badSlot{3};
  input.cellSlots = badSlot;
  EXPECT_THROW(crystal::SearchNeighbours(input, kSettings, list), textio::InternalFault);
}

TEST(NeighbourSearch, WithoutSlotsTheNeighboursCarryNone) {
  // The path animation's cell list of one atom's images.
  auto s = MakeP1<double>({1, 1, 1}, {{"A", 0, 0, 0}});
  crystal::CellAtomList<double, crystal::MAXMULT> cell;
  cell.ncell = 1;
  auto input = s.InputFor(0);
  input.cellPositions = crystal::CellPositions(cell);
  input.cellSlots = {};
  NeighbourList<double> list;
  // One cell position and no slots still yield the 124 lattice images, and the first entry's nbat
  // is -1, the mark for no slot.
  crystal::SearchNeighbours(input, kSettings, list);
  ASSERT_EQ(list.nnb, 124);
  EXPECT_EQ(list.nbat[0], -1);
}

// The sorted insertion on its own.
struct Insertion {
  double h;
  int id;  // kept in nbat to follow the candidate
};

// Distance 2h makes each candidate look like a bisecting plane; only h and the id stored in nbat
// matter to these tests.
void InsertAll(NeighbourList<double>& list, const std::vector<Insertion>& candidates) {
  for (const Insertion& c : candidates) {
    crystal::InsertNeighbour(list, 2 * c.h, c.h, c.id, Fractional<double>{});
  }
}

std::vector<int> Ids(const NeighbourList<double>& list) {
  return std::vector<int>(list.nbat.begin(), list.nbat.begin() + list.nnb);
}

TEST(NeighbourInsertion, EqualPlaneDistancesKeepTheOrderFound) {
  NeighbourList<double> list;
  // Sorted by h with ties in arrival order: -0.5 (5), then 1 (2, 4, 6), then 2 (1, 3).
  InsertAll(list, {{2, 1}, {1, 2}, {2, 3}, {1, 4}, {-0.5, 5}, {1, 6}});
  EXPECT_EQ(Ids(list), (std::vector<int>{5, 2, 4, 6, 1, 3}));
  EXPECT_EQ(list.hmax, 2);
}

TEST(NeighbourInsertion, FirstCandidateIsStoredWhateverItsPlaneDistance) {
  NeighbourList<double> list;
  InsertAll(list, {{-3, 7}});
  EXPECT_EQ(Ids(list), (std::vector<int>{7}));
  // hmax is -3 here, so it follows the stored entries rather than starting from zero.
  EXPECT_EQ(list.hmax, -3);
}

TEST(NeighbourInsertion, FullListDropsAnEqualCandidateAndAdmitsASmallerOne) {
  NeighbourList<double> list;
  // Entry k holds h = 1 + k and id k, so the last, index 199, has h 200; the expected hmax of
  // 199.5 below fixes MAXNB at 200. Candidates at 200 or 500 are dropped, 199.5 replaces the last,
  // and 0.5 enters at the front, pushing 902 out and leaving id 198 (h 199) last.
  for (int k = 0; k < crystal::MAXNB; ++k) InsertAll(list, {{1.0 + k, k}});
  ASSERT_EQ(list.nnb, crystal::MAXNB);
  InsertAll(list, {{200.0, 900}});  // equal to entry 200: dropped
  InsertAll(list, {{500.0, 901}});  // beyond: dropped
  EXPECT_EQ(list.nbat[199], 199);
  InsertAll(list, {{199.5, 902}});  // smaller: pushes entry 200 out
  EXPECT_EQ(list.nnb, crystal::MAXNB);
  EXPECT_EQ(list.nbat[199], 902);
  EXPECT_EQ(list.hmax, 199.5);
  InsertAll(list, {{0.5, 903}});
  EXPECT_EQ(list.nbat[0], 903);
  EXPECT_EQ(list.nbat[199], 198);
  EXPECT_EQ(list.hmax, 199.0);
}

TEST(NeighbourInsertion, ACandidateWithoutPlaneDistanceStaysInsideTheTable) {
  NeighbourList<double> list;
  InsertAll(list, {{1, 1}, {2, 2}});
  // Every comparison with NaN is false, yet the candidate is stored within the count, here as a
  // third entry, and the two before it keep their places.
  InsertAll(list, {{std::nan(""), 3}});
  EXPECT_EQ(list.nnb, 3);
  EXPECT_EQ(list.nbat[0], 1);
  EXPECT_EQ(list.nbat[1], 2);
}

TEST(PlaneVertex, ExchangingTwoPlanesTurnsTheSignButNotThePoint) {
  testing_support::PlaneSpec planes[] = {
      {1, 0.2, 0.1, 0.5}, {-0.3, 1, 0.2, 0.7}, {0.1, -0.4, 1, 0.9}};
  NeighbourList<double> list;
  testing_support::FillPlanes(list, {planes[0], planes[1], planes[2]});
  // PlaneVertex gives the vertex as numerators xn, yn, zn over det; swapping two planes negates
  // det but leaves the quotients, so the point, unchanged.
  const auto p = crystal::PlaneVertex(list, 0, 1, 2);
  ASSERT_GT(std::abs(p.det), 0.5);
  // The point lies on all three planes.
  for (int n = 0; n < 3; ++n) {
    EXPECT_NEAR(crystal::AlongNormal(list, n, p.xn / p.det, p.yn / p.det, p.zn / p.det),
                list.hnb[n], 1e-14);
  }
  const int exchanges[][3] = {{1, 0, 2}, {0, 2, 1}, {2, 1, 0}};
  for (const auto& e : exchanges) {
    const auto q = crystal::PlaneVertex(list, e[0], e[1], e[2]);
    EXPECT_NEAR(q.det, -p.det, 1e-15);
    EXPECT_NEAR(q.xn / q.det, p.xn / p.det, 1e-14);
    EXPECT_NEAR(q.yn / q.det, p.yn / p.det, 1e-14);
    EXPECT_NEAR(q.zn / q.det, p.zn / p.det, 1e-14);
  }
  // A repeated plane gives no vertex: det is exactly zero when the first two indices match, and
  // zero only within rounding when they are first and third.
  EXPECT_EQ(crystal::PlaneVertex(list, 1, 1, 2).det, 0.0);
  EXPECT_NEAR(crystal::PlaneVertex(list, 1, 2, 1).det, 0.0, 1e-15);
}

// The float list matches the double one: 124 images, entry 5 the +x neighbour at x 1 with plane
// distance 0.5.
TEST(NeighbourSearch, SinglePrecisionFindsTheSameCubicLattice) {
  const auto s = MakeP1<float>({3, 3, 3}, {{"Cu", 0, 0, 0}});
  NeighbourList<float> list;
  crystal::SearchNeighbours(s.InputFor(0), crystal::kVoidProgram, list);
  ASSERT_EQ(list.nnb, 124);
  EXPECT_EQ(list.pos[5].x, 1.0f);
  EXPECT_EQ(list.hnb[5], 0.5f);
}

}  // namespace
