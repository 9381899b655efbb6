// The neighbour search against the straightforward one it replaces (every
// candidate of the window inserted in turn), bit for bit, on a few hundred
// pseudo-random structures: triclinic and orthogonal cells, atoms on special
// positions and on grids (many equal distances), atoms on the centre, all
// four plane types with radii, in double and single precision.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "domain_fixture.hpp"
#include "geometry/neighbours.hpp"

namespace {

using crystal::Fractional;
using crystal::NeighbourList;
using crystal::PlaneType;
using testing_support::CellAtom;
using testing_support::Lattice;

// The search as it was: each image of each cell atom, in the order cell atom,
// a, b, c translation, inserted into the sorted list.
template <typename Real>
void ReferenceSearch(const crystal::ConstructionInput<Real>& input, Real epsX,
                     NeighbourList<Real>& list) {
  const auto& g = input.metric;
  const Fractional<Real>& c = input.centre;
  list.nnb = 0;
  list.hmax = 0;
  const auto window = [epsX](Real& difference, int range) {
    if (difference < -epsX) difference = difference + Real(1);
    return std::pair<int, int>{-range, difference > epsX ? range - 1 : range};
  };
  for (std::size_t k = 0; k < input.cellPositions.size(); ++k) {
    const Fractional<Real>& atom = input.cellPositions[k];
    const int slot = input.cellSlots[k];
    const Real r2 = input.radii[static_cast<std::size_t>(slot)];
    Real dx0 = atom.x - c.x, dy0 = atom.y - c.y, dz0 = atom.z - c.z;
    const auto wx = window(dx0, input.searchRanges[0]);
    const auto wy = window(dy0, input.searchRanges[1]);
    const auto wz = window(dz0, input.searchRanges[2]);
    for (int tx = wx.first; tx <= wx.second; ++tx) {
      const Real dx = Real(tx) + dx0;
      for (int ty = wy.first; ty <= wy.second; ++ty) {
        const Real dy = Real(ty) + dy0;
        for (int tz = wz.first; tz <= wz.second; ++tz) {
          const Real dz = Real(tz) + dz0;
          const Real d2 = g.g11 * (dx * dx) + g.g22 * (dy * dy) + g.g33 * (dz * dz) +
                          Real(2) * (g.g12 * dx * dy + g.g13 * dx * dz + g.g23 * dy * dz);
          if (d2 < epsX) continue;
          const Real d = std::sqrt(d2);
          const Real h = crystal::PlaneDistance(input.planeType, d, input.centreRadius, r2);
          crystal::InsertNeighbour(list, d, h, slot, Fractional<Real>{c.x + dx, c.y + dy, c.z + dz});
        }
      }
    }
  }
  crystal::ComputePlanes(list, c, input.frame.cartmat);
}

template <typename Real>
bool SameBits(Real a, Real b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// A 64-bit linear congruential sequence: the same structures everywhere.
class Sequence {
 public:
  explicit Sequence(std::uint64_t seed) : state_(seed) {}
  double Next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return double(state_ >> 11) * (1.0 / 9007199254740992.0);
  }
  int Below(int n) { return int(Next() * n); }

 private:
  std::uint64_t state_;
};

struct Case {
  Lattice lattice;
  std::vector<CellAtom> atoms;
  PlaneType type;
  std::string kind;
};

// The structure of case `n`: its kind cycles through random triclinic cells,
// special positions with their inverses, grids, and cells with atoms on top
// of each other; the sizes reach past the 200 neighbours and up to the
// table limit of cell atoms now and then.
Case MakeCase(int n) {
  Sequence r(std::uint64_t(n) * 7919 + 17);
  Case c;
  c.type = static_cast<PlaneType>(n % 4);
  const int kind = (n / 4) % 5;
  const auto radius = [&r, n]() {
    switch (n % 7) {
      case 0: return 1.0;                   // all equal
      case 1: return 0.0;                   // all zero (Hoppe's planes at d/2)
      case 2: return r.Next() * 4 - 1;      // some negative
      default: return 0.3 + r.Next() * 2;   // Angstrom
    }
  };
  const auto angle = [&r]() { return 60 + r.Next() * 60; };
  const auto add = [&c, &radius](double x, double y, double z) {
    c.atoms.push_back({"X" + std::to_string(c.atoms.size() + 1), x, y, z, radius()});
  };
  const int size = (n % 23 == 0) ? 1500 + r.Below(500) : 1 + r.Below(n % 3 == 0 ? 400 : 60);
  switch (kind) {
    case 0:  // triclinic, general positions
      c.kind = "triclinic";
      c.lattice = {3 + r.Next() * 20, 3 + r.Next() * 20, 3 + r.Next() * 20, angle(), angle(), angle()};
      for (int k = 0; k < size; ++k) add(r.Next(), r.Next(), r.Next());
      break;
    case 1: {  // special positions and their inverses
      c.kind = "special positions";
      static const double special[] = {0, 0.25, 1.0 / 3, 0.5, 2.0 / 3, 0.75, 0.125};
      c.lattice = {4 + r.Below(3) * 2.0, 4 + r.Below(3) * 2.0, 4 + r.Below(3) * 2.0,
                   n % 2 ? 90.0 : 120.0, 90, n % 3 ? 90.0 : 120.0};
      for (int k = 0; k < size / 2 + 1; ++k) {
        const double x = special[r.Below(7)], y = special[r.Below(7)], z = r.Next();
        add(x, y, z);
        add(std::fmod(1 - x, 1.0), std::fmod(1 - y, 1.0), std::fmod(1 - z, 1.0));
      }
      break;
    }
    case 2: {  // a grid: shells of exactly equal distances
      c.kind = "grid";
      const int m = 2 + r.Below(n % 3 == 0 ? 7 : 4);
      const double edge = 2 + r.Below(3);
      c.lattice = {m * edge, m * edge, (m + r.Below(2)) * edge, 90, 90, n % 2 ? 90.0 : 60.0};
      for (int i = 0; i < m; ++i)
        for (int j = 0; j < m; ++j)
          for (int k = 0; k < m; ++k) add(double(i) / m, double(j) / m, double(k) / m);
      break;
    }
    case 3:  // orthorhombic, random
      c.kind = "orthorhombic";
      c.lattice = {5 + r.Next() * 30, 5 + r.Next() * 30, 5 + r.Next() * 30};
      for (int k = 0; k < size; ++k) add(r.Next(), r.Next(), r.Next());
      break;
    default:  // monoclinic with atoms on top of each other and on cell edges
      c.kind = "coincident atoms";
      c.lattice = {6 + r.Next() * 10, 6 + r.Next() * 10, 6 + r.Next() * 10, 90, angle(), 90};
      for (int k = 0; k < size; ++k) {
        if (k > 0 && r.Below(3) == 0) {
          const CellAtom& twin = c.atoms[std::size_t(r.Below(k))];
          add(twin.x, twin.y, twin.z);
        } else {
          add(r.Below(2) ? 0.0 : r.Next(), r.Below(4) * 0.25, r.Next());
        }
      }
      break;
  }
  return c;
}

// The search against the insertion for the given centres of one structure.
template <typename Real>
void CompareOnStructure(const testing_support::P1Structure<Real>& s, PlaneType type,
                        const std::vector<int>& centres, const crystal::Settings<Real>& settings,
                        const std::string& label) {
  auto fast = std::make_unique<NeighbourList<Real>>();
  auto reference = std::make_unique<NeighbourList<Real>>();
  for (int centre : centres) {
    const auto input = s.InputFor(centre, type);
    crystal::SearchNeighbours(input, settings, *fast);
    ReferenceSearch(input, settings.epsX, *reference);
    SCOPED_TRACE(label + ", " + std::to_string(s.positions.size()) + " atoms, plane type " +
                 std::to_string(int(type)) + ", centre " + std::to_string(centre));
    ASSERT_EQ(fast->nnb, reference->nnb);
    ASSERT_TRUE(SameBits(fast->hmax, reference->hmax));
    for (int j = 0; j < fast->nnb; ++j) {
      ASSERT_EQ(fast->nbat[j], reference->nbat[j]) << "entry " << j;
      ASSERT_TRUE(SameBits(fast->pos[j].x, reference->pos[j].x) &&
                  SameBits(fast->pos[j].y, reference->pos[j].y) &&
                  SameBits(fast->pos[j].z, reference->pos[j].z))
          << "entry " << j;
      ASSERT_TRUE(SameBits(fast->dnb[j], reference->dnb[j])) << "entry " << j;
      ASSERT_TRUE(SameBits(fast->hnb[j], reference->hnb[j])) << "entry " << j;
      ASSERT_TRUE(SameBits(fast->px[j], reference->px[j]) && SameBits(fast->py[j], reference->py[j]) &&
                  SameBits(fast->pz[j], reference->pz[j]))
          << "entry " << j;
      ASSERT_EQ(fast->used[j], reference->used[j]);
    }
  }
}

template <typename Real>
void CompareSearches(const Case& c, int n, const crystal::Settings<Real>& settings) {
  const auto s = testing_support::MakeP1<Real>(c.lattice, c.atoms);
  const int count = int(c.atoms.size());
  CompareOnStructure(s, c.type, {0, count / 2, count - 1}, settings,
                     "case " + std::to_string(n) + " (" + c.kind + ")");
}

constexpr int kCases = 300;

TEST(NeighbourSearchDifferential, DoublePrecisionMatchesTheInsertionBitForBit) {
  for (int n = 0; n < kCases; ++n) CompareSearches<double>(MakeCase(n), n, crystal::kAtomProgram);
}

TEST(NeighbourSearchDifferential, SinglePrecisionMatchesTheInsertionBitForBit) {
  for (int n = 0; n < kCases; ++n) CompareSearches<float>(MakeCase(n), n, crystal::kVoidProgram);
}

}  // namespace

namespace {

// Structures aimed at the binning of the cell atoms: atoms on slab
// boundaries, cells much longer along one axis, tiny cells whose window spans
// many translations, strongly oblique cells, and radii that are large, that
// leave the binned search (huge ones) or that make Hoppe's planes barely grow
// with the distance.
struct BinningCase {
  std::string kind;
  Lattice lattice;
  std::vector<CellAtom> atoms;
};

std::vector<BinningCase> BinningCases() {
  std::vector<BinningCase> cases;
  Sequence r(4242);
  const auto random = [&r](BinningCase c, int count, auto radius) {
    for (int k = 0; k < count; ++k) {
      c.atoms.push_back({"X" + std::to_string(k + 1), r.Next(), r.Next(), r.Next(), radius(k)});
    }
    return c;
  };
  const auto mixed = [](int k) { return 0.5 + (k % 3) * 0.4; };
  {
    // Coordinates j/24 meet every boundary of 2, 3, 4, 6, 8 or 12 slabs;
    // some lie just below 1.
    BinningCase c{"slab boundaries", {14, 14, 14}, {}};
    for (int k = 0; k < 700; ++k) {
      const auto u = [&r]() { return r.Below(9) == 0 ? 1 - 1e-16 : r.Below(24) / 24.0; };
      c.atoms.push_back({"X" + std::to_string(k + 1), u(), u(), u(), mixed(k)});
    }
    cases.push_back(c);
  }
  {
    // Zeros of both signs among the coordinates, the first atom (a centre)
    // at -0 on every axis: differences from the centre of -0 and +0.
    BinningCase c{"signed zeros", {9, 10, 11}, {}};
    for (int k = 0; k < 400; ++k) {
      const auto u = [&r, k]() {
        const int pick = k == 0 ? 0 : r.Below(4);
        return pick == 0 ? -0.0 : pick == 1 ? 0.0 : r.Next();
      };
      c.atoms.push_back({"X" + std::to_string(k + 1), u(), u(), u(), mixed(k)});
    }
    cases.push_back(c);
  }
  cases.push_back(random({"long a", {60, 3, 3.5}, {}}, 300, mixed));
  cases.push_back(random({"long b, oblique", {2.5, 40, 2.5, 80, 100, 95}, {}}, 250, mixed));
  cases.push_back(random({"long c, many atoms", {9, 8, 120}, {}}, 1800, mixed));
  cases.push_back(random({"one atom", {2, 2, 2}, {}}, 1, mixed));
  cases.push_back(random({"two atoms, triclinic", {3, 3.5, 4, 70, 80, 110}, {}}, 2, mixed));
  cases.push_back(random({"three atoms, long c", {2, 2, 9}, {}}, 3, mixed));
  cases.push_back(random({"five atoms", {3, 3, 3}, {}}, 5, mixed));
  cases.push_back(random({"triclinic 60 75 100", {5, 7, 9, 60, 75, 100}, {}}, 400, mixed));
  cases.push_back(random({"triclinic 50 50 50", {12, 12, 12, 50, 50, 50}, {}}, 600, mixed));
  cases.push_back(random({"large radii", {15, 15, 15}, {}}, 300,
                         [](int k) { return k % 2 ? 1e16 : 1.0; }));
  cases.push_back(random({"huge radii", {15, 15, 15}, {}}, 300,
                         [](int k) { return k % 2 ? 1e18 : 1.0; }));
  cases.push_back(random({"tiny first radius", {15, 15, 15}, {}}, 300,
                         [](int k) { return k == 0 ? 1e-6 : 1.0 + k % 2; }));
  return cases;
}

template <typename Real>
void CompareBinningCases(const crystal::Settings<Real>& settings) {
  for (const BinningCase& c : BinningCases()) {
    const auto s = testing_support::MakeP1<Real>(c.lattice, c.atoms);
    const int count = int(c.atoms.size());
    for (int type = 0; type < 4; ++type) {
      CompareOnStructure(s, static_cast<PlaneType>(type), {0, count / 2, count - 1}, settings, c.kind);
    }
  }
}

TEST(NeighbourSearchDifferential, BinningEdgeCasesMatchTheInsertionBitForBit) {
  CompareBinningCases<double>(crystal::kAtomProgram);
  CompareBinningCases<float>(crystal::kVoidProgram);
}

// The binning is kept from one search to the next: atoms moved in the same
// table must not be searched through the old one.
TEST(NeighbourSearchDifferential, ChangedTablesAreNotSearchedWithAnOldBinning) {
  Sequence r(77);
  std::vector<CellAtom> atoms;
  for (int k = 0; k < 400; ++k) atoms.push_back({"X", r.Next(), r.Next(), r.Next(), 1});
  auto s = testing_support::MakeP1<double>({10, 10, 10}, atoms);
  CompareOnStructure(s, PlaneType::Bisecting, {0}, crystal::kAtomProgram, "before");
  // Atom 1 half a cell along a from the centre, atom 2 right beside it.
  s.positions[1] = {s.positions[0].x + 0.5 - std::floor(s.positions[0].x + 0.5), s.positions[0].y,
                    s.positions[0].z};
  s.positions[2] = {s.positions[0].x, s.positions[0].y, s.positions[0].z + 0.01};
  CompareOnStructure(s, PlaneType::Bisecting, {0}, crystal::kAtomProgram, "atoms moved");
}

}  // namespace
