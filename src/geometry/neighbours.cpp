#include "geometry/neighbours.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "textio/failure.hpp"

namespace crystal {

template <typename Real>
Real PlaneDistance(PlaneType type, Real d, Real r1, Real r2) {
  switch (type) {
    case PlaneType::Radical:
      return d / Real(2) + (r1 * r1 - r2 * r2) / (Real(2) * d);
    case PlaneType::Carter:
      return d / Real(2) + (r1 - r2) / Real(2);
    case PlaneType::Hoppe:
      // Two radii that add up to nothing (both zero) divide by zero; such
      // atoms are of equal size, and equal radii place the plane at d/2.
      if (r1 + r2 == Real(0)) break;
      return d * r1 / (r1 + r2);
    case PlaneType::Bisecting:
      break;
  }
  return d / Real(2);
}

template <typename Real>
void InsertNeighbour(NeighbourList<Real>& list, Real distance, Real planeDistance, int slot,
                     const Fractional<Real>& position) {
  int at = list.nnb;  // where the candidate goes (0-based)
  if (list.nnb == 0 || planeDistance >= list.hmax) {
    if (list.nnb == MAXNB) return;
  } else {
    // The first entry with a strictly greater plane distance (the list is
    // sorted): the candidate goes after all entries of equal distance.
    const auto first = list.hnb.begin();
    at = static_cast<int>(std::upper_bound(first, first + list.nnb, planeDistance) - first);
    // Entries at..nnb-1 move up one slot; in a full list the last one lands
    // in the spare slot MAXNB and falls out.
    const auto moveUp = [at, n = list.nnb](auto& column) {
      std::copy_backward(column.begin() + at, column.begin() + n, column.begin() + n + 1);
    };
    moveUp(list.nbat);
    moveUp(list.pos);
    moveUp(list.dnb);
    moveUp(list.hnb);
  }
  list.nbat[at] = slot;
  list.pos[at] = position;
  list.dnb[at] = distance;
  list.hnb[at] = planeDistance;
  if (list.nnb < MAXNB) ++list.nnb;
  list.hmax = list.hnb[list.nnb - 1];
}

namespace {

// The translations of one axis: from -range to range, the last left out when
// the cell atom lies above the centre along the axis.
struct AxisWindow {
  int first, last;
};

template <typename Real>
AxisWindow WindowOf(Real& difference, int range, Real epsX) {
  if (difference < -epsX) difference = difference + Real(1);
  return {-range, difference > epsX ? range - 1 : range};
}

template <typename Real>
Real RadiusOfSlot(const ConstructionInput<Real>& input, int slot) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= input.radii.size()) {
    throw textio::InternalFault("neighbour search: no radius for atom slot " + std::to_string(slot));
  }
  return input.radii[static_cast<std::size_t>(slot)];
}

}  // namespace

// The window search visits the images of the cell atoms in a fixed order
// (cell atom, then a, b, c translation ascending); the list is the MAXNB
// candidates of smallest plane distance, ties in that order, which is what
// inserting every candidate in turn gives. To get there without computing
// every candidate, a first sweep takes one image of each cell atom and so
// bounds the MAXNB-th plane distance from above; the second sweep then
// skips every translation along an axis whose images lie, by the distance
// between the lattice planes, surely beyond that bound, and keeps the
// candidates in a buffer of fixed size, cut back to the MAXNB best whenever
// it fills up.
namespace {

template <typename Real>
struct Candidate {
  Real planeDistance;
  std::uint32_t order;  // position in the visiting order
  Real distance;
  int slot;
  Fractional<Real> position;
};

template <typename Real>
bool Before(const Candidate<Real>& a, const Candidate<Real>& b) {
  return a.planeDistance < b.planeDistance ||
         (a.planeDistance == b.planeDistance && a.order < b.order);
}

template <typename Real>
Real SquaredLength(const MetricBlock<Real>& g, Real dx, Real dy, Real dz) {
  return g.g11 * (dx * dx) + g.g22 * (dy * dy) + g.g33 * (dz * dz) +
         Real(2) * (g.g12 * dx * dy + g.g13 * dx * dz + g.g23 * dy * dz);
}

// A lower bound of the plane distance of every neighbour farther than
// `d` (> 0) for the given radii, in exact arithmetic; -infinity when the
// plane distance does not grow with the distance.
double LeastPlaneDistance(PlaneType type, double d, double r1, double r2) {
  switch (type) {
    case PlaneType::Radical: {
      const double k = r1 * r1 - r2 * r2;
      if (k > 0 && d * d < k) return std::sqrt(k);
      return d / 2 + k / (2 * d);
    }
    case PlaneType::Carter:
      return d / 2 + (r1 - r2) / 2;
    case PlaneType::Hoppe: {
      if (r1 + r2 == 0) break;
      const double q = r1 / (r1 + r2);
      if (!(q >= 0)) return -std::numeric_limits<double>::infinity();
      return d * q;
    }
    case PlaneType::Bisecting:
      break;
  }
  return d / 2;
}

// What the second sweep needs to skip translations: the distance between
// the lattice planes of each axis and the rounding the computed distances
// may carry.
template <typename Real>
struct SkipBound {
  bool active = false;
  std::array<double, 3> spacing{};  // 1/|a*|, 1/|b*|, 1/|c*|
  double squaredError = 0;          // bound of the rounding of a squared distance
  double relative = 0;              // relative rounding allowance
};

template <typename Real>
SkipBound<Real> SkipBoundOf(const MetricBlock<Real>& m, const std::array<int, 3>& ranges) {
  SkipBound<Real> b;
  const double g11 = m.g11, g22 = m.g22, g33 = m.g33, g12 = m.g12, g13 = m.g13, g23 = m.g23;
  const double c11 = g22 * g33 - g23 * g23, c22 = g11 * g33 - g13 * g13, c33 = g11 * g22 - g12 * g12;
  const double c12 = g13 * g23 - g12 * g33, c13 = g12 * g23 - g13 * g22;
  const double det = g11 * c11 + g12 * c12 + g13 * c13;
  if (!(det > 0) || !(c11 > 0) || !(c22 > 0) || !(c33 > 0) || !std::isfinite(det)) return b;
  // |v| >= |v_i| / |a_i*| with |a_i*|^2 = cofactor_ii / det.
  b.spacing = {std::sqrt(det / c11), std::sqrt(det / c22), std::sqrt(det / c33)};
  const double eps = std::numeric_limits<Real>::epsilon();
  const double reach = std::max({ranges[0], ranges[1], ranges[2]}) + 1.5;
  const double gabs = std::abs(g11) + std::abs(g22) + std::abs(g33) +
                      2 * (std::abs(g12) + std::abs(g13) + std::abs(g23));
  b.squaredError = 64 * eps * gabs * reach * reach;
  b.relative = 64 * eps + 1e-9;
  b.active = std::isfinite(b.squaredError);
  return b;
}

// A fixed buffer of candidates: when full, it keeps the MAXNB best and the
// plane distance of the last of them becomes the bound every later candidate
// must stay below (a later candidate of equal plane distance comes after).
template <typename Real>
class CandidateBuffer {
 public:
  static constexpr int kSize = 4 * MAXNB;

  void Reset(Real bound) {
    count_ = 0;
    bound_ = bound;
    strict_ = false;
  }
  Real Bound() const { return bound_; }
  bool Admits(Real h) const { return strict_ ? h < bound_ : h <= bound_; }
  void Add(const Candidate<Real>& c) {
    if (count_ == kSize) CutBack();
    items_[count_++] = c;
  }
  // The MAXNB best in their order, into the list.
  void Deliver(NeighbourList<Real>& list) {
    const int n = std::min(count_, MAXNB);
    const auto before = [](const Candidate<Real>& a, const Candidate<Real>& b) { return Before(a, b); };
    if (n < count_) std::nth_element(items_.begin(), items_.begin() + n, items_.begin() + count_, before);
    std::sort(items_.begin(), items_.begin() + n, before);
    for (int j = 0; j < n; ++j) {
      const Candidate<Real>& c = items_[j];
      list.nbat[j] = c.slot;
      list.pos[j] = c.position;
      list.dnb[j] = c.distance;
      list.hnb[j] = c.planeDistance;
    }
    list.nnb = n;
    list.hmax = n > 0 ? list.hnb[n - 1] : Real(0);
  }

 private:
  void CutBack() {
    std::nth_element(items_.begin(), items_.begin() + (MAXNB - 1), items_.begin() + count_,
                     [](const Candidate<Real>& a, const Candidate<Real>& b) { return Before(a, b); });
    count_ = MAXNB;
    bound_ = items_[MAXNB - 1].planeDistance;
    strict_ = true;
  }
  std::array<Candidate<Real>, kSize> items_{};
  int count_ = 0;
  Real bound_{};
  bool strict_ = false;
};

// The working storage of the search, one per thread; fixed in size.
template <typename Real>
struct SearchScratch {
  CandidateBuffer<Real> buffer;
  std::array<Real, MAXCELL> firstSweep{};
};

template <typename Real>
SearchScratch<Real>& Scratch() {
  thread_local SearchScratch<Real> scratch;
  return scratch;
}

// Every candidate inserted in turn: for plane distances that are not
// numbers, which have no order the selection could keep.
template <typename Real>
void SearchByInsertion(const ConstructionInput<Real>& input, Real epsX, NeighbourList<Real>& list) {
  const Fractional<Real>& c = input.centre;
  list.nnb = 0;
  list.hmax = 0;
  for (std::size_t k = 0; k < input.cellPositions.size(); ++k) {
    const Fractional<Real>& atom = input.cellPositions[k];
    const int slot = input.cellSlots.empty() ? -1 : input.cellSlots[k];
    const Real r2 = input.planeType != PlaneType::Bisecting ? input.radii[std::size_t(slot)] : Real(0);
    Real d0[3] = {atom.x - c.x, atom.y - c.y, atom.z - c.z};
    AxisWindow w[3];
    for (int i = 0; i < 3; ++i) w[i] = WindowOf(d0[i], input.searchRanges[std::size_t(i)], epsX);
    for (int tx = w[0].first; tx <= w[0].last; ++tx) {
      for (int ty = w[1].first; ty <= w[1].last; ++ty) {
        for (int tz = w[2].first; tz <= w[2].last; ++tz) {
          const Real dx = Real(tx) + d0[0], dy = Real(ty) + d0[1], dz = Real(tz) + d0[2];
          const Real d2 = SquaredLength(input.metric, dx, dy, dz);
          if (d2 < epsX) continue;
          const Real d = std::sqrt(d2);
          InsertNeighbour(list, d, PlaneDistance(input.planeType, d, input.centreRadius, r2), slot,
                          Fractional<Real>{c.x + dx, c.y + dy, c.z + dz});
        }
      }
    }
  }
}

}  // namespace

template <typename Real>
void SearchNeighbours(const ConstructionInput<Real>& input, const Settings<Real>& settings,
                      NeighbourList<Real>& list) {
  const bool keepsSlots = !input.cellSlots.empty();
  const bool needsRadii = PlaneTypeRow(input.planeType).needsRadii;
  if (keepsSlots && input.cellSlots.size() != input.cellPositions.size()) {
    throw textio::InternalFault("neighbour search: cell atoms and their slots differ in number");
  }
  if (needsRadii && !keepsSlots) {
    throw textio::InternalFault("neighbour search: radii need the atom slots of the cell atoms");
  }
  const MetricBlock<Real>& g = input.metric;
  const Fractional<Real>& c = input.centre;
  const Real epsX = settings.epsX;
  const Real r1 = input.centreRadius;
  const std::size_t ncell = input.cellPositions.size();
  const std::array<int, 3>& ranges = input.searchRanges;
  // Translations per axis at most; the visiting order numbers fit 32 bits.
  const int width = 2 * std::max({ranges[0], ranges[1], ranges[2], 0}) + 1;
  const std::uint32_t perAtom = std::uint32_t(width) * std::uint32_t(width) * std::uint32_t(width);
  SearchScratch<Real>& scratch = Scratch<Real>();
  CandidateBuffer<Real>& buffer = scratch.buffer;

  // Every slot's radius is checked before any candidate, so a missing one
  // fails whatever the window holds.
  for (std::size_t k = 0; k < ncell && needsRadii; ++k) RadiusOfSlot(input, input.cellSlots[k]);

  // The first sweep: of every cell atom the image nearest along each axis.
  // The MAXNB-th smallest of their plane distances bounds that of the list.
  Real bound = std::numeric_limits<Real>::infinity();
  SkipBound<Real> skip = SkipBoundOf(g, ranges);
  bool finite = std::isfinite(double(r1));
  for (std::size_t k = 0; k < ncell && needsRadii && finite; ++k) {
    finite = std::isfinite(double(input.radii[std::size_t(input.cellSlots[k])]));
  }
  skip.active = skip.active && finite && ncell >= std::size_t(MAXNB) &&
                ncell <= std::size_t(MAXCELL) && double(ncell) * perAtom < 4e9;
  if (skip.active) {
    std::size_t taken = 0;
    for (std::size_t k = 0; k < ncell; ++k) {
      const Fractional<Real>& atom = input.cellPositions[k];
      Real d[3] = {atom.x - c.x, atom.y - c.y, atom.z - c.z};
      Real t[3];
      for (int i = 0; i < 3; ++i) {
        const AxisWindow w = WindowOf(d[i], ranges[i], epsX);
        t[i] = Real(std::clamp(int(std::lround(-double(d[i]))), w.first, w.last));
      }
      const Real d2 = SquaredLength(g, t[0] + d[0], t[1] + d[1], t[2] + d[2]);
      if (d2 < epsX) continue;
      const Real r2 = needsRadii ? input.radii[std::size_t(input.cellSlots[k])] : Real(0);
      const Real h = PlaneDistance(input.planeType, std::sqrt(d2), r1, r2);
      if (h != h) continue;
      scratch.firstSweep[taken++] = h;
    }
    if (taken >= std::size_t(MAXNB)) {
      auto first = scratch.firstSweep.begin();
      std::nth_element(first, first + (MAXNB - 1), first + taken);
      bound = scratch.firstSweep[MAXNB - 1];
    }
  }
  buffer.Reset(bound);
  const double rel = skip.relative;
  // Whether every image at the given distance bound along one axis lies
  // surely beyond the buffer's bound.
  // For bisecting planes the test is a squared-distance limit, kept for the
  // bound it was computed with.
  double limitBound = std::numeric_limits<double>::quiet_NaN();
  double bisectingLimit2 = std::numeric_limits<double>::infinity();
  const auto beyond = [&](double axisDistance, double r2) {
    const double t = double(buffer.Bound());
    if (!(t < std::numeric_limits<double>::infinity())) return false;
    if (input.planeType == PlaneType::Bisecting) {
      if (t != limitBound) {
        limitBound = t;
        // dl/2 - rel (|t| + dl) > t, with dl^2 = x^2 (1 - rel) - error.
        const double dl = (t + rel * std::abs(t)) / (0.5 - rel) * (1 + rel);
        bisectingLimit2 = dl > 0 ? (dl * dl / ((1 - rel) * (1 - rel)) + skip.squaredError) / (1 - rel)
                                 : std::numeric_limits<double>::infinity();
      }
      return axisDistance * axisDistance > bisectingLimit2;
    }
    const double d2 = axisDistance * axisDistance * (1 - rel) - skip.squaredError;
    if (!(d2 > 0)) return false;
    const double dl = std::sqrt(d2) * (1 - rel);
    const double r1d = double(r1);
    const double least = LeastPlaneDistance(input.planeType, dl, r1d, r2);
    const double margin =
        rel * (std::abs(t) + std::abs(r1d) + std::abs(r2) + dl + std::abs(r1d * r1d - r2 * r2) / dl);
    return least - margin > t;
  };
  list.nnb = 0;
  list.hmax = 0;
  bool unordered = false;  // a plane distance that compares with nothing
  for (std::size_t k = 0; k < ncell; ++k) {
    const Fractional<Real>& atom = input.cellPositions[k];
    const int slot = keepsSlots ? input.cellSlots[k] : -1;
    const Real r2 = needsRadii ? input.radii[std::size_t(slot)] : Real(0);
    Real dx0 = atom.x - c.x;
    Real dy0 = atom.y - c.y;
    Real dz0 = atom.z - c.z;
    const AxisWindow wx = WindowOf(dx0, ranges[0], epsX);
    const AxisWindow wy = WindowOf(dy0, ranges[1], epsX);
    const AxisWindow wz = WindowOf(dz0, ranges[2], epsX);
    const std::uint32_t base = std::uint32_t(k) * perAtom;
    AxisWindow sx = wx, sy = wy, sz = wz;  // the translations not skipped
    if (skip.active) {
      const double r2d = double(r2);
      const auto narrow = [&](AxisWindow& s, Real d0, int axis) {
        const double spacing = skip.spacing[std::size_t(axis)];
        while (s.first <= s.last && beyond(std::abs(double(s.first) + double(d0)) * spacing, r2d)) ++s.first;
        while (s.last >= s.first && beyond(std::abs(double(s.last) + double(d0)) * spacing, r2d)) --s.last;
        return s.first <= s.last;
      };
      if (!narrow(sx, dx0, 0) || !narrow(sy, dy0, 1) || !narrow(sz, dz0, 2)) continue;
    }
    for (int tx = sx.first; tx <= sx.last; ++tx) {
      const Real dx = Real(tx) + dx0;
      for (int ty = sy.first; ty <= sy.last; ++ty) {
        const Real dy = Real(ty) + dy0;
        for (int tz = sz.first; tz <= sz.last; ++tz) {
          const Real dz = Real(tz) + dz0;
          const Real d2 = SquaredLength(g, dx, dy, dz);
          if (d2 < epsX) continue;  // the centre itself, or an atom on it
          const Real d = std::sqrt(d2);
          const Real h = PlaneDistance(input.planeType, d, r1, r2);
          if (h != h) unordered = true;
          if (!buffer.Admits(h)) continue;
          const std::uint32_t order =
              base + std::uint32_t(((tx - wx.first) * width + (ty - wy.first)) * width + (tz - wz.first));
          buffer.Add({h, order, d, slot, Fractional<Real>{c.x + dx, c.y + dy, c.z + dz}});
        }
      }
    }
  }
  if (unordered) {
    SearchByInsertion(input, epsX, list);
  } else {
    buffer.Deliver(list);
  }
  ComputePlanes(list, c, input.frame.cartmat);
}

template <typename Real>
void ComputePlanes(NeighbourList<Real>& list, const Fractional<Real>& centre,
                   const Mat3<Real>& cartmat) {
  for (int j = 0; j < list.nnb; ++j) {
    const Real dx = list.pos[j].x - centre.x;
    const Real dy = list.pos[j].y - centre.y;
    const Real dz = list.pos[j].z - centre.z;
    const Real x = cartmat[0][0] * dx + cartmat[0][1] * dy + cartmat[0][2] * dz;
    const Real y = cartmat[1][0] * dx + cartmat[1][1] * dy + cartmat[1][2] * dz;
    const Real z = cartmat[2][0] * dx + cartmat[2][1] * dy + cartmat[2][2] * dz;
    list.px[j] = x / list.dnb[j];
    list.py[j] = y / list.dnb[j];
    list.pz[j] = z / list.dnb[j];
    list.used[j] = false;
  }
}

template <typename Real>
PlaneVertexResult<Real> PlaneVertex(const NeighbourList<Real>& list, int i, int j, int k) {
  const auto& a = list.hnb;
  const auto& b = list.px;
  const auto& c = list.py;
  const auto& d = list.pz;
  const Real m1 = c[i] * d[j] - d[i] * c[j];
  const Real m2 = b[i] * d[j] - d[i] * b[j];
  const Real m3 = b[i] * c[j] - c[i] * b[j];
  const Real m4 = a[i] * d[j] - a[j] * d[i];
  const Real m5 = a[i] * c[j] - a[j] * c[i];
  const Real m6 = a[j] * b[i] - a[i] * b[j];
  return {b[k] * m1 - c[k] * m2 + d[k] * m3, a[k] * m1 - c[k] * m4 + d[k] * m5,
          b[k] * m4 - a[k] * m2 + d[k] * m6, a[k] * m3 - b[k] * m5 - c[k] * m6};
}

#define CRYSTAL_NEIGHBOURS_INSTANTIATE(Real)                                                  \
  template Real PlaneDistance<Real>(PlaneType, Real, Real, Real);                             \
  template void InsertNeighbour<Real>(NeighbourList<Real>&, Real, Real, int,                  \
                                      const Fractional<Real>&);                               \
  template void SearchNeighbours<Real>(const ConstructionInput<Real>&, const Settings<Real>&, \
                                       NeighbourList<Real>&);                                 \
  template void ComputePlanes<Real>(NeighbourList<Real>&, const Fractional<Real>&,            \
                                    const Mat3<Real>&);                                       \
  template PlaneVertexResult<Real> PlaneVertex<Real>(const NeighbourList<Real>&, int, int, int);

CRYSTAL_NEIGHBOURS_INSTANTIATE(float)
CRYSTAL_NEIGHBOURS_INSTANTIATE(double)

#undef CRYSTAL_NEIGHBOURS_INSTANTIATE

}  // namespace crystal
