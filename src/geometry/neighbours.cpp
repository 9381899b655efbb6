#include "geometry/neighbours.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>

#include "geometry/cell_binning.hpp"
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
// it fills up. Most cells take the binned search instead (BinnedSearch
// below), which visits only the images near the centre and numbers each
// candidate by its place in the same visiting order.
namespace {

template <typename Real>
struct Candidate {
  Real planeDistance;
  std::uint32_t order;  // position in the visiting order
  Real distance;
  int slot;
  Fractional<Real> position;
};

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

// The distance beyond which the plane distance of every neighbour exceeds
// `t`, whatever its radius among `radii`, in exact arithmetic (the callers
// add their allowance for rounding); infinity where the plane distance does
// not grow clear of t.
template <typename Real>
double DistanceBeyond(PlaneType type, double t, double r1, std::span<const Real> radii) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  if (type == PlaneType::Bisecting) return std::max(2 * t, 0.0);
  double d = 0;
  for (const Real radius : radii) {
    const double r2 = double(radius);
    double guess = 0;
    switch (type) {
      case PlaneType::Carter:
        guess = 2 * t - (r1 - r2);
        break;
      case PlaneType::Radical: {
        const double k = r1 * r1 - r2 * r2;
        guess = t * t >= k ? t + std::sqrt(t * t - k) : std::sqrt(std::max(k, 0.0));
        break;
      }
      case PlaneType::Hoppe: {
        if (r1 + r2 == 0) {
          guess = 2 * t;
          break;
        }
        // The plane distance grows with the distance only while the slope
        // r1/(r1+r2) stays clear of the rounding allowance.
        const double q = r1 / (r1 + r2);
        if (!(q > 1e-3)) return kInfinity;
        guess = t / q;
        break;
      }
      case PlaneType::Bisecting:
        break;
    }
    d = std::max(d, guess);
  }
  return d;
}

// The distances between the lattice planes of each axis (1/|a*|, 1/|b*|,
// 1/|c*|) and the cell volume, in the metric's unit: a fractional difference
// of at least n along axis i has a length of at least n times spacing i.
struct LatticeSpacings {
  std::array<double, 3> spacing{};
  double volume = 0;
};

// False, `s` left as it is, for a metric that spans no cell.
template <typename Real>
bool SpacingsOf(const MetricBlock<Real>& m, LatticeSpacings& s) {
  const double g11 = m.g11, g22 = m.g22, g33 = m.g33, g12 = m.g12, g13 = m.g13, g23 = m.g23;
  const double c11 = g22 * g33 - g23 * g23, c22 = g11 * g33 - g13 * g13, c33 = g11 * g22 - g12 * g12;
  const double c12 = g13 * g23 - g12 * g33, c13 = g12 * g23 - g13 * g22;
  const double det = g11 * c11 + g12 * c12 + g13 * c13;
  if (!(det > 0) || !(c11 > 0) || !(c22 > 0) || !(c33 > 0) || !std::isfinite(det)) return false;
  // |v| >= |v_i| / |a_i*| with |a_i*|^2 = cofactor_ii / det.
  s.spacing = {std::sqrt(det / c11), std::sqrt(det / c22), std::sqrt(det / c33)};
  s.volume = std::sqrt(det);
  return true;
}

// What the second sweep needs to skip translations: the distance between
// the lattice planes of each axis and the rounding the computed distances
// may carry.
template <typename Real>
struct SkipBound {
  bool active = false;
  LatticeSpacings lattice;
  double squaredError = 0;  // bound of the rounding of a squared distance
  double relative = 0;      // relative rounding allowance
};

template <typename Real>
SkipBound<Real> SkipBoundOf(const MetricBlock<Real>& m, const std::array<int, 3>& ranges) {
  SkipBound<Real> b;
  if (!SpacingsOf(m, b.lattice)) return b;
  const double eps = std::numeric_limits<Real>::epsilon();
  const double reach = std::max({ranges[0], ranges[1], ranges[2]}) + 1.5;
  const double gabs = std::abs(double(m.g11)) + std::abs(double(m.g22)) + std::abs(double(m.g33)) +
                      2 * (std::abs(double(m.g12)) + std::abs(double(m.g13)) + std::abs(double(m.g23)));
  b.squaredError = 64 * eps * gabs * reach * reach;
  b.relative = 64 * eps + 1e-9;
  b.active = std::isfinite(b.squaredError);
  return b;
}

// Whether every candidate whose exact length is at least `distance` has a
// computed plane distance surely above `t`, for the other atom's radius r2.
// The test grows with the distance: once it holds, it holds for every larger
// distance (for Hoppe's planes only while r1 / (r1 + r2) stays well above the
// rounding allowance, which the binned search checks).
template <typename Real>
class BeyondBound {
 public:
  BeyondBound(PlaneType type, double r1, const SkipBound<Real>& skip)
      : type_(type), r1_(r1), skip_(skip) {}

  bool operator()(double t, double distance, double r2) {
    if (!(t < std::numeric_limits<double>::infinity())) return false;
    const double rel = skip_.relative;
    if (type_ == PlaneType::Bisecting) return distance * distance > BisectingLimit2(t);
    const double d2 = distance * distance * (1 - rel) - skip_.squaredError;
    if (!(d2 > 0)) return false;
    const double dl = std::sqrt(d2) * (1 - rel);
    const double least = LeastPlaneDistance(type_, dl, r1_, r2);
    const double margin =
        rel * (std::abs(t) + std::abs(r1_) + std::abs(r2) + dl + std::abs(r1_ * r1_ - r2 * r2) / dl);
    return least - margin > t;
  }

  // For bisecting planes the test is a squared-distance limit, kept for the
  // bound it was computed with.
  double BisectingLimit2(double t) {
    if (t != limitBound_) {
      limitBound_ = t;
      const double rel = skip_.relative;
      // dl/2 - rel (|t| + dl) > t, with dl^2 = x^2 (1 - rel) - error.
      const double dl = (t + rel * std::abs(t)) / (0.5 - rel) * (1 + rel);
      bisectingLimit2_ = dl > 0 ? (dl * dl / ((1 - rel) * (1 - rel)) + skip_.squaredError) / (1 - rel)
                                : std::numeric_limits<double>::infinity();
    }
    return bisectingLimit2_;
  }

 private:
  PlaneType type_;
  double r1_;
  const SkipBound<Real>& skip_;
  double limitBound_ = std::numeric_limits<double>::quiet_NaN();
  double bisectingLimit2_ = std::numeric_limits<double>::infinity();
};

// A fixed buffer of candidates: when full, it keeps the MAXNB best and the
// plane distance of the last of them becomes the bound every later candidate
// must stay below (a later candidate of equal plane distance comes after).
template <typename Real>
class CandidateBuffer {
 public:
  static constexpr int kSize = 4 * MAXNB;

  // With `keepTies` a candidate of plane distance equal to the bound is still
  // taken: for candidates that do not arrive in their visiting order.
  void Reset(Real bound, bool keepTies = false) {
    count_ = 0;
    bound_ = bound;
    strict_ = false;
    keepTies_ = keepTies;
    sorted_ = false;
  }
  int Count() const { return count_; }
  // The MAXNB-th smallest plane distance held (at least MAXNB held). Leaves
  // the candidates held and sorted, for Deliver.
  Real BoundOfBest() {
    Sort();
    return order_[MAXNB - 1].planeDistance;
  }
  Real Bound() const { return bound_; }
  bool Admits(Real h) const { return strict_ ? h < bound_ : h <= bound_; }
  void Add(const Candidate<Real>& c) {
    if (count_ == kSize) CutBack();
    keys_[count_] = {c.planeDistance, c.order, std::uint32_t(count_)};
    items_[count_++] = c;
    sorted_ = false;
  }
  // The MAXNB best in their order, into the list.
  void Deliver(NeighbourList<Real>& list) {
    if (!sorted_) Sort();
    const int n = std::min(count_, MAXNB);
    for (int j = 0; j < n; ++j) {
      const Candidate<Real>& c = items_[order_[j].index];
      list.nbat[j] = c.slot;
      list.pos[j] = c.position;
      list.dnb[j] = c.distance;
      list.hnb[j] = c.planeDistance;
    }
    list.nnb = n;
    list.hmax = n > 0 ? list.hnb[n - 1] : Real(0);
  }

 private:
  // The selection moves only these small keys; the candidates stay put.
  struct Key {
    Real planeDistance;
    std::uint32_t order;
    std::uint32_t index;  // into items_
  };
  struct ByKey {
    bool operator()(const Key& a, const Key& b) const {
      return a.planeDistance < b.planeDistance ||
             (a.planeDistance == b.planeDistance && a.order < b.order);
    }
  };
  static constexpr int kMaxBuckets = 2048;  // at least twice kSize
  static constexpr int kSmallBucket = 16;   // beyond it, a comparison sort

  // The MAXNB smallest keys held (all, when fewer) into the front of order_,
  // ascending; the others follow in no order. The plane distances are spread
  // over buckets by a function that never decreases with the plane distance
  // (the cube, a subtraction, a product and a truncation, each monotone in
  // floating point), so the buckets come in key order and equal plane
  // distances share a bucket; an insertion sort then orders each bucket up
  // to the MAXNB-th key. Where a bucket holds many keys (equal plane
  // distances, as the shells of a symmetric structure give them) a
  // selection and a comparison sort take their place.
  void Sort() {
    const int n = count_;
    sorted_ = true;
    if (manyTies_) {
      SortByComparison();
      return;
    }
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (int i = 0; i < n; ++i) {
      spread_[i] = Spread(keys_[i].planeDistance);
      lo = std::min(lo, spread_[i]);
      hi = std::max(hi, spread_[i]);
    }
    const int buckets = std::clamp(int(std::bit_ceil(unsigned(2 * n))), 16, kMaxBuckets);
    const double scale = buckets / (hi - lo);
    if (n < 2 || !(hi > lo) || !(scale > 0) || !(scale < std::numeric_limits<double>::infinity())) {
      SortByComparison();
      return;
    }
    std::fill(first_.begin(), first_.begin() + buckets + 1, 0);
    for (int i = 0; i < n; ++i) {
      const double x = (spread_[i] - lo) * scale;
      const int b = x < buckets ? int(x) : buckets - 1;
      bucket_[i] = std::uint16_t(b);
      ++first_[b + 1];
    }
    int largest = 0;
    for (int b = 0; b < buckets; ++b) {
      largest = std::max(largest, first_[b + 1]);
      first_[b + 1] += first_[b];
    }
    if (largest > kSmallBucket) {
      SortByComparison();
      return;
    }
    for (int i = 0; i < n; ++i) order_[first_[bucket_[i]]++] = keys_[i];
    // first_[b] is now where bucket b ends.
    int begin = 0;
    for (int b = 0; b < buckets && begin < MAXNB; ++b) {
      const int end = first_[b];
      for (int i = begin + 1; i < end; ++i) {
        const Key key = order_[i];
        int j = i;
        for (; j > begin && ByKey{}(key, order_[j - 1]); --j) order_[j] = order_[j - 1];
        order_[j] = key;
      }
      begin = end;
    }
  }
  // The cube of the plane distance: the candidates within a plane distance
  // grow about as its cube, so equal steps of the cube hold about equal
  // numbers of them. Monotone: the product of two roundings each monotone
  // in the size of the factors, with the sign of h.
  static double Spread(Real h) {
    const double x = double(h);
    return x * x * x;
  }
  void SortByComparison() {
    const auto first = order_.begin();
    std::copy(keys_.begin(), keys_.begin() + count_, first);
    const int best = std::min(count_, MAXNB);
    if (best < count_) std::nth_element(first, first + (best - 1), first + count_, ByKey{});
    std::sort(first, first + best, ByKey{});
    // The next search (of the same structure, most likely) sorts this way
    // at once while the best hold many equal plane distances.
    int equal = 0;
    for (int j = 1; j < best; ++j) equal += order_[j].planeDistance == order_[j - 1].planeDistance ? 1 : 0;
    manyTies_ = equal > kSmallBucket;
  }
  // Keeps the MAXNB best, moved to the front.
  void CutBack() {
    std::nth_element(keys_.begin(), keys_.begin() + (MAXNB - 1), keys_.begin() + count_, ByKey{});
    for (int j = 0; j < MAXNB; ++j) kept_[j] = items_[keys_[j].index];
    for (int j = 0; j < MAXNB; ++j) {
      items_[j] = kept_[j];
      keys_[j].index = std::uint32_t(j);
    }
    count_ = MAXNB;
    bound_ = keys_[MAXNB - 1].planeDistance;
    strict_ = !keepTies_;
  }
  std::array<Candidate<Real>, kSize> items_{};
  std::array<Key, kSize> keys_{};
  std::array<Key, kSize> order_{};  // the keys sorted, when sorted_
  std::array<double, kSize> spread_{};
  std::array<std::uint16_t, kSize> bucket_{};
  std::array<int, kMaxBuckets + 1> first_{};
  std::array<Candidate<Real>, MAXNB> kept_{};
  int count_ = 0;
  Real bound_{};
  bool strict_ = false;
  bool keepTies_ = false;
  bool sorted_ = false;
  bool manyTies_ = false;  // the last comparison sort met many equal plane distances
};

// The translations of the window along each axis, and the number of a
// candidate's image in the visiting order of one cell atom's images (tx
// outermost, tz innermost), from its translations counted from the lowest.
struct WindowWidths {
  std::uint32_t x, y, z, perAtom;
  std::uint32_t Order(int fromX, int fromY, int fromZ) const {
    return (std::uint32_t(fromX) * y + std::uint32_t(fromY)) * z + std::uint32_t(fromZ);
  }
};

inline WindowWidths WidthsOf(const std::array<int, 3>& ranges) {
  WindowWidths w{};
  w.x = std::uint32_t(2 * std::max(ranges[0], 0) + 1);
  w.y = std::uint32_t(2 * std::max(ranges[1], 0) + 1);
  w.z = std::uint32_t(2 * std::max(ranges[2], 0) + 1);
  const std::uint64_t images = std::uint64_t(w.x) * w.y * w.z;
  w.perAtom = std::uint32_t(std::min<std::uint64_t>(images, std::numeric_limits<std::uint32_t>::max()));
  return w;
}

// One lattice translation of one slab along an axis.
struct Pair {
  int translation, slab;
  double reach2;  // g_ii times the square of the nearest distance along the axis
  double far;     // the farthest distance along the axis
};
constexpr int kMaxPairs = 2048;  // (translation, slab) pairs per axis
using AxisPairs = std::array<std::array<Pair, kMaxPairs>, 3>;

// One atom image of the binned search that passed its window and length
// tests, waiting to become a candidate.
template <typename Real>
struct StagedImage {
  Real dx, dy, dz, d2;  // the difference from the centre and its squared length
  int at;               // into the binning's atoms
  int tx, ty, tz;       // the window's translations
};
constexpr int kStage = 512;
template <typename Real>
using StagedImages = std::array<StagedImage<Real>, kStage>;

// The working storage of the search, one per thread; fixed in size.
template <typename Real>
struct SearchScratch {
  AxisPairs pairs{};
  StagedImages<Real> stage{};
  CandidateBuffer<Real> buffer;
  std::array<Real, MAXCELL> firstSweep{};
  CellBinning<Real> binning;  // of the last structure searched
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

// The search through the binning of the cell atoms: the same candidates,
// each with its visiting-order number, but only those of the bins (and their
// lattice images) that can hold one of the MAXNB nearest. A first collection
// within a guessed radius bounds the MAXNB-th plane distance; the radius
// beyond which every candidate's plane distance surely exceeds that bound
// then tells whether a second collection must reach farther. Candidates of
// skipped bins cannot be among the MAXNB smallest, and the selection by
// (plane distance, visiting order) does not depend on the order candidates
// come in, so the list is the one the full window gives.
template <typename Real>
class BinnedSearch {
 public:
  BinnedSearch(const ConstructionInput<Real>& input, Real epsX, const SkipBound<Real>& skip,
               const CellBinning<Real>& bins, const WindowWidths& widths, CandidateBuffer<Real>& buffer,
               AxisPairs& pairs, StagedImages<Real>& stage)
      : input_(input),
        epsX_(epsX),
        skip_(skip),
        bins_(bins),
        widths_(widths),
        buffer_(buffer),
        beyond_(input.planeType, double(input.centreRadius), skip),
        pairs_(pairs),
        stage_(stage) {}

  // Whether the pairs fit the fixed tables (otherwise the caller searches the
  // whole window).
  bool Fits() const {
    for (int i = 0; i < 3; ++i) {
      if ((2 * input_.searchRanges[std::size_t(i)] + 2) * bins_.slabs[std::size_t(i)] > kMaxPairs) {
        return false;
      }
    }
    return true;
  }

  // Leaves the candidates in the buffer, as the full window would.
  void Run() {
    // A sphere holding somewhat more than MAXNB atoms at the cell's density.
    const double atoms = double(bins_.count);
    double radius = std::cbrt(3 * skip_.lattice.volume * (1.2 * MAXNB) / (4 * std::acos(-1.0) * atoms));
    if (!(radius > 0)) radius = std::numeric_limits<double>::infinity();
    // A wider collection adds only what the narrower ones left out: the
    // candidates whose squared length exceeds the last limit.
    double collected2 = -std::numeric_limits<double>::infinity();
    buffer_.Reset(std::numeric_limits<Real>::infinity(), true);
    for (int attempt = 0;; ++attempt) {
      if (attempt >= 64) radius = std::numeric_limits<double>::infinity();
      if (Collect(radius, collected2)) return;  // the whole window
      collected2 = Farther2(radius);
      if (buffer_.Count() < MAXNB) {
        radius *= 2;
        continue;
      }
      const double cutoff = Cutoff(double(buffer_.BoundOfBest()));
      if (cutoff <= radius) return;
      Collect(cutoff, collected2);
      return;
    }
  }

 private:
  // A distance beyond which every candidate's plane distance surely exceeds
  // t, checked with the test itself for every radius; infinity when none is
  // found.
  double Cutoff(double t) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    if (!(std::abs(t) < kInfinity)) return kInfinity;
    const PlaneType type = input_.planeType;
    if (type == PlaneType::Bisecting) {
      const double limit2 = beyond_.BisectingLimit2(t);
      const double d = std::sqrt(limit2) * (1 + 1e-12);
      return beyond_(t, d, 0) ? d : kInfinity;
    }
    const double d0 = DistanceBeyond(type, t, double(input_.centreRadius), input_.radii);
    if (!(d0 < kInfinity)) return kInfinity;
    double d = d0 * (1 + 1e-6) + std::sqrt(skip_.squaredError) + 1e-300;
    for (int tries = 0; tries < 40; ++tries, d *= 1.05) {
      bool all = true;
      for (const Real radius : input_.radii) all = all && beyond_(t, d, double(radius));
      if (all) return d;
    }
    return kInfinity;
  }

  // The (translation, slab) pairs of axis i whose atoms can lie within
  // `radius` along that axis; whether every pair of the window is among them.
  bool PairsOf(int i, double radius, std::array<Pair, kMaxPairs>& pairs, int& count) const {
    const std::size_t a = std::size_t(i);
    const int range = input_.searchRanges[a];
    const double spacing = skip_.lattice.spacing[a];
    const MetricBlock<Real>& g = input_.metric;
    const std::array<double, 3> diagonal{double(g.g11), double(g.g22), double(g.g33)};
    const double centre = i == 0 ? double(input_.centre.x) : i == 1 ? double(input_.centre.y)
                                                                    : double(input_.centre.z);
    // The differences the search computes (in Real, one added to those below
    // -epsX) lie this close to the exact ones.
    const double slack = 8 * double(std::numeric_limits<Real>::epsilon()) *
                         (1 + bins_.largest + std::abs(centre));
    const Real centreR = i == 0 ? input_.centre.x : i == 1 ? input_.centre.y : input_.centre.z;
    bool all = true;
    count = 0;
    for (int t = -range; t <= range + 1; ++t) {
      for (int s = 0; s < bins_.slabs[a]; ++s) {
        if (bins_.lo[a][std::size_t(s)] > bins_.hi[a][std::size_t(s)]) continue;  // empty
        if (!MayReachWindow(t, range, Real(bins_.lo[a][std::size_t(s)]) - centreR,
                            Real(bins_.hi[a][std::size_t(s)]) - centreR)) {
          continue;
        }
        const double low = bins_.lo[a][std::size_t(s)] + t - centre - slack;
        const double high = bins_.hi[a][std::size_t(s)] + t - centre + slack;
        const double nearest = low > 0 ? low : (high < 0 ? -high : 0);
        if (nearest * spacing <= radius) {
          const double farthest = std::max(std::abs(low), std::abs(high));
          pairs[std::size_t(count++)] = {t, s, diagonal[a] * (nearest * nearest), farthest};
        } else {
          all = false;
        }
      }
    }
    return all;
  }

  // Whether an atom of a slab can reach the window under translation t
  // along an axis; dLow and dHigh are the differences of the slab's smallest
  // and largest coordinate from the centre, computed as the window computes
  // an atom's (the rounding of a difference is monotone, so they bound those
  // of all atoms of the slab). An atom below the centre by more than epsX
  // reaches the window with translation t - 1, the others with t; at the
  // last translation only those not above the centre by more than epsX.
  bool MayReachWindow(int t, int range, Real dLow, Real dHigh) const {
    const bool someBelow = dLow < -epsX_;
    const bool someNotBelow = !(dHigh < -epsX_);
    const bool someNotAbove = !(dLow > epsX_);
    const bool asNotBelow =
        someNotBelow && t >= -range && (t < range || (t == range && someNotAbove));
    const bool asBelow = someBelow && t - 1 >= -range && t - 1 <= range;
    return asNotBelow || asBelow;
  }

  // The squared length beyond which a candidate lies surely beyond `radius`.
  double Farther2(double radius) const {
    return radius * radius * (1 + skip_.relative) + skip_.squaredError;
  }

  // Every candidate of the bins within `radius` along all three axes whose
  // length may be within `radius` and whose squared length exceeds
  // `collected2` (what an earlier collection took), into the buffer; whether
  // that was the whole window (nothing left out). A candidate is left out
  // only when its computed squared length exceeds Farther2(radius): it then
  // lies surely beyond the radius.
  bool Collect(double radius, double collected2) {
    const double farther2 = Farther2(radius);
    bool whole = true;
    for (int i = 0; i < 3; ++i) whole = PairsOf(i, radius, pairs_[std::size_t(i)], counts_[std::size_t(i)]) && whole;
    const MetricBlock<Real>& g = input_.metric;
    const int slabsB = bins_.slabs[1], slabsC = bins_.slabs[2];
    // The squared length of every atom of a bin, as the differences along
    // the axes lie between the pairs' nearest and farthest distances (which
    // bound the computed differences), is at least
    //   sum of reach2 - 2 sum |g_ij| far_i far_j;
    // a bin where this bound, less the rounding of the squared length,
    // exceeds farther2 holds only atoms the test below leaves out, and is
    // left out whole. The bound needs positive diagonal terms.
    const bool positiveDiagonal = g.g11 > Real(0) && g.g22 > Real(0) && g.g33 > Real(0);
    const double beyondReach2 = positiveDiagonal ? (farther2 + 2 * skip_.squaredError) / (1 - 1e-5)
                                                 : std::numeric_limits<double>::infinity();
    const double g12 = std::abs(double(g.g12)), g13 = std::abs(double(g.g13)), g23 = std::abs(double(g.g23));
    // In a cell of few atoms every run is short and most of its images are
    // taken: they are tested one by one.
    const bool fewAtoms = bins_.count <= kFewAtoms;
    for (int ia = 0; ia < counts_[0]; ++ia) {
      const Pair pa = pairs_[0][std::size_t(ia)];
      for (int ib = 0; ib < counts_[1]; ++ib) {
        const Pair pb = pairs_[1][std::size_t(ib)];
        const int row = (pa.slab * slabsB + pb.slab) * slabsC;
        const double reachAB = pa.reach2 + pb.reach2 - 2 * g12 * pa.far * pb.far;
        const double crossC = 2 * (g13 * pa.far + g23 * pb.far);
        // Bins of consecutive slabs under one translation along c hold
        // consecutive atoms: they are collected as one run.
        int runBegin = 0, runEnd = 0, runTranslation = 0;
        const auto collectRun = [&]() {
          if (runBegin == runEnd) return;
          const std::array<int, 3> translation{pa.translation, pb.translation, runTranslation};
          whole = (fewAtoms ? CollectShortRun(runBegin, runEnd, translation, collected2, farther2)
                            : CollectRun(runBegin, runEnd, translation, collected2, farther2)) &&
                  whole;
        };
        for (int ic = 0; ic < counts_[2]; ++ic) {
          const Pair pc = pairs_[2][std::size_t(ic)];
          const int bin = row + pc.slab;
          const int begin = bins_.start[std::size_t(bin)], end = bins_.start[std::size_t(bin) + 1];
          if (begin == end) continue;
          if (reachAB + pc.reach2 - crossC * pc.far > beyondReach2) {
            whole = false;
            continue;
          }
          if (begin == runEnd && pc.translation == runTranslation) {
            runEnd = end;
            continue;
          }
          collectRun();
          runBegin = begin;
          runEnd = end;
          runTranslation = pc.translation;
        }
        collectRun();
      }
    }
    Flush();
    return whole;
  }

  // The translation tw of the window that reaches image translation t of an
  // atom at difference d along one axis, and the difference dw the window
  // takes: one less translation and one more difference where the window
  // adds one to the difference; whether the window holds tw. Adding zero
  // elsewhere keeps the difference, but for -0 turned +0; it only enters
  // through Real(tw) + dw, where Real(tw) is never -0, so the sum is the
  // same, and no branch depends on the side.
  static bool Windowed(Real d, int range, int t, Real epsX, Real& dw, int& tw) {
    const bool below = d < -epsX;
    dw = d + Real(below);
    tw = t - int(below);
    return (tw >= -range) & (tw <= range - int(dw > epsX));
  }

  // The atoms bins_.pos[begin..end) under the image translations
  // `translation`: those that pass the window and length tests of Collect
  // are staged, to become candidates in Flush; whether none was left out for
  // lying beyond farther2. The tests run without branches.
  bool CollectRun(int begin, int end, const std::array<int, 3>& translation, double collected2,
                  double farther2) {
    const Fractional<Real>& c = input_.centre;
    const MetricBlock<Real>& g = input_.metric;
    const std::array<int, 3>& ranges = input_.searchRanges;
    const Real epsX = epsX_;
    bool whole = true;
    for (int block = begin; block < end; block += kBlock) {
      const int blockEnd = std::min(end, block + kBlock);
      if (staged_ > kStage - kBlock) Flush();
      int staged = staged_;
      for (int at = block; at < blockEnd; ++at) {
        const Fractional<Real>& atom = bins_.pos[std::size_t(at)];
        Real dx0, dy0, dz0;
        int tx, ty, tz;
        const bool inWindow = Windowed(atom.x - c.x, ranges[0], translation[0], epsX, dx0, tx) &
                              Windowed(atom.y - c.y, ranges[1], translation[1], epsX, dy0, ty) &
                              Windowed(atom.z - c.z, ranges[2], translation[2], epsX, dz0, tz);
        const Real dx = Real(tx) + dx0, dy = Real(ty) + dy0, dz = Real(tz) + dz0;
        const Real d2 = SquaredLength(g, dx, dy, dz);
        // Not the centre itself nor an atom on it.
        const bool apart = inWindow & !(d2 < epsX);
        const bool near = !(double(d2) > farther2);
        whole = whole & !(apart & !near);
        stage_[std::size_t(staged)] = {dx, dy, dz, d2, at, tx, ty, tz};
        staged += int(apart & near & (double(d2) > collected2));
      }
      staged_ = staged;
    }
    return whole;
  }

  // CollectRun for a short run: each image tested in turn and taken at once.
  bool CollectShortRun(int begin, int end, const std::array<int, 3>& translation,
                       double collected2, double farther2) {
    const Fractional<Real>& c = input_.centre;
    const std::array<int, 3>& ranges = input_.searchRanges;
    const Real epsX = epsX_;
    bool whole = true;
    for (int at = begin; at < end; ++at) {
      const Fractional<Real>& atom = bins_.pos[std::size_t(at)];
      Real dx0, dy0, dz0;
      int tx, ty, tz;
      if (!Windowed(atom.x - c.x, ranges[0], translation[0], epsX, dx0, tx) ||
          !Windowed(atom.y - c.y, ranges[1], translation[1], epsX, dy0, ty) ||
          !Windowed(atom.z - c.z, ranges[2], translation[2], epsX, dz0, tz)) {
        continue;
      }
      const Real dx = Real(tx) + dx0, dy = Real(ty) + dy0, dz = Real(tz) + dz0;
      const Real d2 = SquaredLength(input_.metric, dx, dy, dz);
      if (d2 < epsX) continue;  // the centre itself, or an atom on it
      if (double(d2) > farther2) {
        whole = false;
        continue;
      }
      if (double(d2) > collected2) Take({dx, dy, dz, d2, at, tx, ty, tz});
    }
    return whole;
  }

  // The staged atom images become candidates.
  void Flush() {
    for (int j = 0; j < staged_; ++j) Take(stage_[std::size_t(j)]);
    staged_ = 0;
  }

  static constexpr int kBlock = 64;
  static_assert(kBlock <= kStage);
  static constexpr int kFewAtoms = 64;  // cell atoms

  void Take(const StagedImage<Real>& s) {
    const std::array<int, 3>& ranges = input_.searchRanges;
    const Fractional<Real>& c = input_.centre;
    const std::size_t k = std::size_t(bins_.atom[std::size_t(s.at)]);
    const int slot = input_.cellSlots.empty() ? -1 : input_.cellSlots[k];
    const Real r2 = needsRadii_ ? input_.radii[std::size_t(slot)] : Real(0);
    const Real d = std::sqrt(s.d2);
    const Real h = PlaneDistance(input_.planeType, d, input_.centreRadius, r2);
    if (!buffer_.Admits(h)) return;
    const std::uint32_t order =
        std::uint32_t(k) * widths_.perAtom +
        widths_.Order(s.tx + ranges[0], s.ty + ranges[1], s.tz + ranges[2]);
    buffer_.Add({h, order, d, slot, Fractional<Real>{c.x + s.dx, c.y + s.dy, c.z + s.dz}});
  }

  const ConstructionInput<Real>& input_;
  Real epsX_;
  const SkipBound<Real>& skip_;
  const CellBinning<Real>& bins_;
  WindowWidths widths_;
  CandidateBuffer<Real>& buffer_;
  BeyondBound<Real> beyond_;
  std::array<std::array<Pair, kMaxPairs>, 3>& pairs_;
  std::array<int, 3> counts_{};
  StagedImages<Real>& stage_;
  int staged_ = 0;
  bool needsRadii_ = PlaneTypeRow(input_.planeType).needsRadii;
};

// Whether the binned search applies: a cell of at most MAXCELL atoms whose
// plane distances are all numbers (finite coordinates, radii small enough that
// their squares and sums stay finite in Real) and non-negative ranges.
template <typename Real>
bool UsesBinning(const ConstructionInput<Real>& input, std::size_t ncell, std::uint32_t perAtom) {
  if (ncell == 0 || ncell > std::size_t(MAXCELL) || double(ncell) * perAtom >= 4e9) return false;
  for (int r : input.searchRanges) {
    if (r < 0) return false;
  }
  const Fractional<Real>& c = input.centre;
  if (!std::isfinite(double(c.x)) || !std::isfinite(double(c.y)) || !std::isfinite(double(c.z))) {
    return false;
  }
  if (!PlaneTypeRow(input.planeType).needsRadii) return true;
  const auto moderate = [](Real r) { return std::abs(double(r)) <= 1e15; };
  if (!moderate(input.centreRadius)) return false;
  for (const Real r : input.radii) {
    if (!moderate(r)) return false;
  }
  return true;
}

}  // namespace

template <typename Real>
std::array<int, 3> SearchRangesReaching(const ConstructionInput<Real>& input, double reach) {
  const std::array<int, 3>& ranges = input.searchRanges;
  LatticeSpacings lattice;
  if (!SpacingsOf(input.metric, lattice)) return ranges;
  const double beyond =
      DistanceBeyond(input.planeType, reach, double(input.centreRadius), input.radii);
  if (!(beyond < std::numeric_limits<double>::infinity())) return ranges;
  // An image outside the window differs from the centre by more than the
  // range along some axis, so it lies farther than range times spacing. The
  // allowance covers the rounding of the differences and plane distances
  // that the search computes.
  const double needed = beyond * (1 + kReachAllowance) + kReachAllowance;
  std::array<int, 3> wider = ranges;
  for (std::size_t i = 0; i < 3; ++i) {
    const double translations = std::ceil(needed / lattice.spacing[i]);
    if (translations > double(wider[i])) wider[i] = int(std::min(translations, double(MAXRANGE)));
  }
  // The visiting order of a cell atom's images is numbered in 32 bits; a
  // window that would not fit is narrowed where it was widened most.
  const double ncell = double(input.cellPositions.size());
  const auto images = [&] {
    double n = ncell;
    for (int r : wider) n *= double(2 * r + 1);
    return n;
  };
  while (images() > MAXWINDOW) {
    std::size_t most = 0;
    for (std::size_t i = 1; i < 3; ++i) {
      if (wider[i] - ranges[i] > wider[most] - ranges[most]) most = i;
    }
    if (wider[most] <= ranges[most]) break;
    wider[most] = std::max(ranges[most], wider[most] / 2);
  }
  return wider;
}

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
  const WindowWidths widths = WidthsOf(ranges);
  const std::uint32_t perAtom = widths.perAtom;
  SearchScratch<Real>& scratch = Scratch<Real>();
  CandidateBuffer<Real>& buffer = scratch.buffer;

  // Every slot's radius is checked before any candidate, so a missing one
  // fails whatever the window holds.
  for (std::size_t k = 0; k < ncell && needsRadii; ++k) RadiusOfSlot(input, input.cellSlots[k]);

  if (UsesBinning(input, ncell, perAtom)) {
    const SkipBound<Real> bound = SkipBoundOf(g, ranges);
    CellBinning<Real>& bins = scratch.binning;
    if (bound.active) {
      if (!BinningMatches(bins, input.cellPositions, g)) {
        FillBinning(input.cellPositions, g, bound.lattice.spacing, bins);
      }
      BinnedSearch<Real> binned(input, epsX, bound, bins, widths, buffer, scratch.pairs, scratch.stage);
      // The rounding allowances hold for coordinates up to 1 in size.
      const bool reduced = bins.largest <= 1 && std::abs(double(c.x)) <= 1 &&
                           std::abs(double(c.y)) <= 1 && std::abs(double(c.z)) <= 1;
      if (bins.finite && reduced && binned.Fits()) {
        binned.Run();
        buffer.Deliver(list);
        ComputePlanes(list, c, input.frame.cartmat);
        return;
      }
    }
  }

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
  BeyondBound<Real> beyondBound(input.planeType, double(r1), skip);
  const auto beyond = [&](double axisDistance, double r2) {
    return beyondBound(double(buffer.Bound()), axisDistance, r2);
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
        const double spacing = skip.lattice.spacing[std::size_t(axis)];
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
              base + widths.Order(tx - wx.first, ty - wy.first, tz - wz.first);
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
  return VertexWithThird(list, PairMinors(list, i, j), k);
}

#define CRYSTAL_NEIGHBOURS_INSTANTIATE(Real)                                                  \
  template Real PlaneDistance<Real>(PlaneType, Real, Real, Real);                             \
  template void InsertNeighbour<Real>(NeighbourList<Real>&, Real, Real, int,                  \
                                      const Fractional<Real>&);                               \
  template void SearchNeighbours<Real>(const ConstructionInput<Real>&, const Settings<Real>&, \
                                       NeighbourList<Real>&);                                 \
  template void ComputePlanes<Real>(NeighbourList<Real>&, const Fractional<Real>&,            \
                                    const Mat3<Real>&);                                       \
  template std::array<int, 3> SearchRangesReaching<Real>(const ConstructionInput<Real>&, double); \
  template PlaneVertexResult<Real> PlaneVertex<Real>(const NeighbourList<Real>&, int, int, int);

CRYSTAL_NEIGHBOURS_INSTANTIATE(float)
CRYSTAL_NEIGHBOURS_INSTANTIATE(double)

#undef CRYSTAL_NEIGHBOURS_INSTANTIATE

}  // namespace crystal
