// Metric set-up, cell reduction and the unit-cell expansion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "geometry/expansion.hpp"
#include "geometry/metric.hpp"
#include "geometry/symmetry.hpp"

namespace {

using crystal::CellAtomList;
using crystal::Fractional;
using crystal::LatticeConstants;
using crystal::LatticeStatus;
using crystal::MetricBlock;
using crystal::StopKind;
using crystal::SymmetryBlock;

// Runs the metric set-up under the given settings (the atom program's by default) and checks that
// the lattice forms a cell; with EXPECT rather than ASSERT, a refused lattice still returns the
// block and the calling test goes on.
MetricBlock<double> MetricOf(const LatticeConstants<double>& l,
                             const crystal::Settings<double>& s = crystal::kAtomProgram) {
  MetricBlock<double> m;
  EXPECT_EQ(crystal::SetUpMetric(l, s, m), LatticeStatus::Cell);
  return m;
}

// Worked example: b = 7 is the longest edge, so abcmax = 7 and each length is divided by it (a =
// 5/7, b = 1, c = 6/7). Right angles make the off-diagonal metric terms zero, and the cell volume
// is the plain product 5/7 · 1 · 6/7.
TEST(Metric, LargestLatticeConstantIsTheLengthUnit) {
  const MetricBlock<double> m = MetricOf({5, 7, 6, 90, 90, 90});
  EXPECT_EQ(m.abcmax, 7.0);
  EXPECT_EQ(m.abcmax2, 49.0);
  EXPECT_EQ(m.a, 5.0 / 7.0);
  EXPECT_EQ(m.b, 1.0);
  EXPECT_EQ(m.c, 6.0 / 7.0);
  EXPECT_EQ(m.g11, m.a * m.a);
  EXPECT_EQ(m.g12, 0.0);
  EXPECT_DOUBLE_EQ(m.vcell, 5.0 / 7.0 * 6.0 / 7.0);
}

TEST(Metric, RightAnglesAndSearchRanges) {
  struct Case {
    LatticeConstants<double> lattice;
    bool cosalZero;
    int nrx, nry, nrz;
  };
  // An alpha 5e-8 degrees off 90 still counts as a right angle, but 2e-7 does not. An oblique
  // angle between two axes widens the search range to 2 on both of those axes: alpha on b and c,
  // beta on a and c, gamma on a and b.
  const std::vector<Case> cases = {
      {{4, 4, 4, 90.00000005, 90, 90}, true, 1, 1, 1},
      {{4, 4, 4, 90.0000002, 90, 90}, false, 1, 2, 2},
      {{4, 5, 6, 90, 100, 90}, true, 2, 1, 2},  // monoclinic
      {{4, 4, 6, 90, 90, 120}, true, 2, 2, 1},
  };
  for (const auto& c : cases) {
    const MetricBlock<double> m = MetricOf(c.lattice);
    EXPECT_EQ(m.cosal == 0.0, c.cosalZero) << c.lattice.alpha;
    EXPECT_EQ(m.nrx, c.nrx);
    EXPECT_EQ(m.nry, c.nry);
    EXPECT_EQ(m.nrz, c.nrz);
  }
}

// With all edges scaled to 1, the volume is sqrt(1 - cos²γ) = sqrt(1 - 0.25) = sqrt(3)/2.
TEST(Metric, HexagonalVolume) {
  const MetricBlock<double> m = MetricOf({3, 3, 3, 90, 90, 120});
  EXPECT_NEAR(m.cosga, -0.5, 1e-15);
  EXPECT_NEAR(m.vcell, std::sqrt(3.0) / 2, 1e-15);
}

// Under the animation program the lengths stay in their own unit: abcmax stays 1, g33 = 4² = 16,
// and the cell volume is left at zero.
TEST(Metric, UnscaledLengthsKeepTheirUnit) {
  const MetricBlock<double> m = MetricOf({2, 3, 4, 90, 90, 90}, crystal::kAnimationProgram);
  EXPECT_EQ(m.abcmax, 1.0);
  EXPECT_EQ(m.a, 2.0);
  EXPECT_EQ(m.g33, 16.0);
  EXPECT_EQ(m.vcell, 0.0);
}

TEST(Metric, LatticesThatFormNoCellAreRefused) {
  // A length that is zero or negative, an angle of 0 or 180 degrees, and 60/60/150, where one
  // angle exceeds the sum of the other two so the three axes cannot meet at a corner.
  const std::vector<LatticeConstants<double>> cases = {
      {0, 5, 5, 90, 90, 90},  {5, -1, 5, 90, 90, 90}, {5, 5, 5, 0, 90, 90},
      {5, 5, 5, 60, 60, 150}, {5, 5, 5, 90, 90, 180},
  };
  for (const auto& l : cases) {
    MetricBlock<double> m;
    // A sentinel value: it proves that a refused lattice leaves the block unwritten.
    m.abcmax = 42;
    EXPECT_EQ(crystal::SetUpMetric(l, crystal::kAtomProgram, m), LatticeStatus::NoCell)
        << l.a << " " << l.b << " " << l.alpha << " " << l.beta << " " << l.gamma;
    EXPECT_EQ(m.abcmax, 42.0);  // untouched
  }
}

TEST(CellReduction, Cases) {
  struct Case {
    double x, expected;
  };
  // Reduce maps into [0, 1) and snaps a result within eps below 1 to 0. For example, 2.99999995
  // leaves 0.99999995, which is above 1 - 1e-7, so it becomes 0; -1e-9 becomes 1 - 1e-9 and is
  // snapped to 0 the same way.
  const std::vector<Case> cases = {{-0.25, 0.75},     {1.0, 0.0}, {2.99999995, 0.0}, {-1e-9, 0.0},
                                   {0.99999995, 0.0}, {1.5, 0.5}, {0.3, 0.3}};
  for (const auto& c : cases) EXPECT_EQ(crystal::Reduce(c.x, 1e-7), c.expected) << c.x;
  EXPECT_EQ(crystal::Reduce(-0.5f, 1e-6f), 0.5f);
}

// The reduction through fmod, bit for bit: the sign of a zero result, the
// values near the integers, the largest finite values, infinities and NaN.
template <typename Real>
void ExpectReductionAsThroughFmod(unsigned seed) {
  // The reference: fmod keeps the sign of x, so a negative remainder is moved up by 1 before the
  // snap to zero.
  const auto viaFmod = [](Real x, Real eps) {
    Real r = std::fmod(x, Real(1));
    if (r < 0) r = r + 1;
    if (r > 1 - eps) r = 0;
    return r;
  };
  // Raw bits are compared so that +0 and -0 count as different; a float fills only the low four
  // bytes of the zeroed word.
  const auto bits = [](Real v) {
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof v);
    return b;
  };
  std::vector<Real> values = {Real(0), -Real(0), Real(-3), Real(3), Real(0.5), Real(-0.5),
                              std::numeric_limits<Real>::max(), -std::numeric_limits<Real>::max(),
                              std::numeric_limits<Real>::infinity(),
                              -std::numeric_limits<Real>::infinity(),
                              std::numeric_limits<Real>::quiet_NaN(),
                              std::numeric_limits<Real>::denorm_min(),
                              -std::numeric_limits<Real>::denorm_min()};
  // From 2^(digits-1) upwards every representable value is an integer; the edges probe that limit
  // and twice it, where the spacing is 2.
  const Real exactBelow = Real(std::uint64_t{1} << (std::numeric_limits<Real>::digits - 1));
  for (const Real edge : {exactBelow, exactBelow * 2, Real(1), Real(7), Real(1e6)}) {
    for (const Real sign : {Real(1), Real(-1)}) {
      Real v = sign * edge;
      // Four steps towards zero, each with its neighbours on both sides.
      for (int k = 0; k < 4; ++k) {
        values.push_back(v);
        values.push_back(std::nextafter(v, Real(0)));
        values.push_back(std::nextafter(v, sign * std::numeric_limits<Real>::infinity()));
        v = std::nextafter(v, Real(0));
      }
    }
  }
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> spread(-60, 60);
  // Magnitudes spread over binary exponents -60 to 60, each paired with its rounded, integral
  // value.
  for (int k = 0; k < 20000; ++k) {
    const Real x = Real(std::ldexp(std::uniform_real_distribution<double>(-1, 1)(rng),
                                   static_cast<int>(spread(rng))));
    values.push_back(x);
    values.push_back(std::round(x));
  }
  // With eps zero there is no snapping, so only the fmod path is exercised.
  for (const Real eps : {Real(1e-7), Real(1e-3), Real(0)}) {
    for (const Real x : values) {
      const Real expected = viaFmod(x, eps);
      const Real got = crystal::Reduce(x, eps);
      // NaN never compares equal to itself, so it is checked by kind rather than by bits.
      if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(got)) << x;
      } else {
        EXPECT_EQ(bits(got), bits(expected)) << x;
      }
    }
  }
}

TEST(CellReduction, SameBitsAsThroughFmod) {
  ExpectReductionAsThroughFmod<double>(1);
  ExpectReductionAsThroughFmod<float>(2);
}

// P-1 and P 1 2/m 1 as built by the generator file reader.
SymmetryBlock<double> Group(std::vector<crystal::Mat3i> rotations, int ncen = 1) {
  SymmetryBlock<double> g;
  g.nsym = static_cast<int>(rotations.size());
  for (int m = 0; m < g.nsym; ++m) g.rot[m] = rotations[m];
  g.ncen = ncen;
  if (ncen == 2) g.cen[1] = {0.5, 0.5, 0.5};
  return g;
}

const crystal::Mat3i kIdentity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
const crystal::Mat3i kInversion{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};

TEST(Expansion, SpecialPositionsAreCountedOnce) {
  const SymmetryBlock<double> pMinus1 = Group({kIdentity, kInversion});
  struct Case {
    Fractional<double> x;
    int distinct;
  };
  // The origin and (0.5, 0, 0.5) invert onto themselves modulo 1. For (0.5, 5e-8, 0), the inverted
  // y is -5e-8, which reduces to within the tolerance below 1 and snaps back to 0, so the image
  // coincides.
  const std::vector<Case> cases = {
      {{0, 0, 0}, 1}, {{0.5, 0, 0.5}, 1}, {{0.1, 0.2, 0.3}, 2}, {{0.5, 0.00000005, 0}, 1}};
  for (const auto& c : cases) {
    CellAtomList<double> cell;
    const crystal::ExpansionOutcome ok =
        crystal::ExpandIntoCell(0, c.x, c.distinct, pMinus1, crystal::kAtomProgram, cell);
    EXPECT_EQ(ok.stop, StopKind::None);
    EXPECT_EQ(cell.ncell, c.distinct);

    CellAtomList<double> again;
    // Declaring one atom too many stops with WrongAtomCount, and images still reports the true
    // count.
    const crystal::ExpansionOutcome wrong =
        crystal::ExpandIntoCell(0, c.x, c.distinct + 1, pMinus1, crystal::kAtomProgram, again);
    EXPECT_EQ(wrong.stop, StopKind::WrongAtomCount);
    EXPECT_EQ(wrong.images, c.distinct);
  }
}

TEST(Expansion, ImagesAreReducedAndKeepTheirSlot) {
  const SymmetryBlock<double> iMinus1 = Group({kIdentity, kInversion}, 2);
  CellAtomList<double> cell;
  cell.ncell = 1;  // an image of an earlier atom at the same place is no duplicate
  cell.pos[0] = {0.75, 0.75, 0.75};
  // The identity gives 0.25 and the inversion gives -0.25, reduced to 0.75; centring adds 0.5 and
  // reproduces both values. Two distinct images are appended after the existing entry, each tagged
  // with atom slot 3.
  const auto outcome = crystal::ExpandIntoCell(3, Fractional<double>{0.25, 0.25, 0.25}, 2, iMinus1,
                                               crystal::kAtomProgram, cell);
  EXPECT_EQ(outcome.stop, StopKind::None);
  ASSERT_EQ(cell.ncell, 3);
  EXPECT_EQ(cell.pos[1].x, 0.25);
  EXPECT_EQ(cell.pos[2].x, 0.75);  // the centred image; the inverted ones coincide
  EXPECT_EQ(cell.iat[1], 3);
  EXPECT_EQ(cell.iat[2], 3);
}

TEST(Expansion, TheImageBeyondTheCapacityStops) {
  const SymmetryBlock<double> pMinus1 = Group({kIdentity, kInversion});
  CellAtomList<double> cell;
  // One slot is left but the general position needs two images, so the second overflows and ncell
  // ends at the capacity.
  cell.ncell = crystal::MAXCELL - 1;
  const auto outcome = crystal::ExpandIntoCell(0, Fractional<double>{0.1, 0.2, 0.3}, 2, pMinus1,
                                               crystal::kAtomProgram, cell);
  EXPECT_EQ(outcome.stop, StopKind::CellAtomsFull);
  EXPECT_EQ(cell.ncell, crystal::MAXCELL);

  // A capacity of one set through the template argument stops the same way, here under the
  // animation program.
  CellAtomList<double, 1> oneSlot;
  EXPECT_EQ(crystal::ExpandIntoCell(0, Fractional<double>{0.1, 0.2, 0.3}, 2, pMinus1,
                                    crystal::kAnimationProgram, oneSlot)
                .stop,
            StopKind::CellAtomsFull);
}

TEST(Expansion, SinglePrecisionWithCentringBeforeTranslation) {
  SymmetryBlock<float> g;
  g.nsym = 2;
  g.rot[0] = kIdentity;
  g.rot[1] = kIdentity;
  g.tra[1] = {0.5f, 0, 0};
  g.ncen = 2;
  g.cen[1] = {0.5f, 0.5f, 0};
  CellAtomList<float> cell;
  // Two operators times two centrings give four images. The last one, 0.1 + 0.5 + 0.5 along x,
  // reduces back to 0.1.
  const auto outcome = crystal::ExpandIntoCell(0, Fractional<float>{0.1f, 0.2f, 0.3f}, 4, g,
                                               crystal::kVoidProgram, cell);
  EXPECT_EQ(outcome.stop, StopKind::None);
  EXPECT_EQ(cell.ncell, 4);
  EXPECT_NEAR(cell.pos[3].x, 0.1f, 1e-6f);  // 0.1 + 0.5 + 0.5 reduced
  EXPECT_NEAR(cell.pos[3].y, 0.7f, 1e-6f);
}

}  // namespace
