/*
 * Builds and checks a fixed-size spatial index over the fractional positions of one structure's
 * cell atoms. BinningMatches compares the stored inputs byte for byte with new ones to tell
 * whether a refill is needed. FillBinning records those inputs, picks the slab count of each axis
 * from the plane spacings, notes each slab's coordinate range, and files the atoms into bins with
 * a counting sort. All results live in the arrays of CellBinning.
 */
#include "geometry/cell_binning.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace crystal {

namespace {

// The stored key is compared bitwise, so values that are equal but differ in bits, such as 0 and
// -0, count as a change.
template <typename Real>
std::array<Real, 6> MetricKeyOf(const MetricBlock<Real>& m) {
  return {m.g11, m.g22, m.g33, m.g12, m.g13, m.g23};
}

// The slab of coordinate u among n slabs of [0,1); coordinates outside go
// to the first or last slab.
template <typename Real>
int SlabOf(Real u, int n) {
  // A NaN or infinite coordinate has no usable floor, so it goes to slab 0.
  if (!std::isfinite(double(u))) return 0;
  const double s = std::floor(double(u) * n);
  // Example with n = 4: u = 0.7 gives floor(2.8) = 2; u = 1.0 gives 4, clamped to 3; u = -0.1
  // gives -1, clamped to 0.
  return s < 0 ? 0 : (s >= n ? n - 1 : int(s));
}

}  // namespace

template <typename Real>
bool BinningMatches(const CellBinning<Real>& binning, std::span<const Fractional<Real>> positions,
                    const MetricBlock<Real>& metric) {
  if (!binning.filled || binning.count != positions.size()) return false;
  const std::array<Real, 6> key = MetricKeyOf(metric);
  if (std::memcmp(key.data(), binning.metricKey.data(), sizeof key) != 0) return false;
  // An empty span skips memcmp, since its data pointer may be null.
  return positions.empty() ||
         std::memcmp(positions.data(), binning.source.data(), positions.size_bytes()) == 0;
}

template <typename Real>
void FillBinning(std::span<const Fractional<Real>> positions, const MetricBlock<Real>& metric,
                 const std::array<double, 3>& spacing, CellBinning<Real>& b) {
  using Binning = CellBinning<Real>;
  // Positions past MAXCELL are not filed; count records how many were.
  const std::size_t n = std::min(positions.size(), std::size_t(MAXCELL));
  b.filled = true;
  b.count = n;
  std::copy(positions.begin(), positions.begin() + std::ptrdiff_t(n), b.source.begin());
  b.metricKey = MetricKeyOf(metric);
  b.finite = true;
  b.largest = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const Fractional<Real>& p = positions[k];
    for (double u : {double(p.x), double(p.y), double(p.z)}) {
      b.finite = b.finite && std::isfinite(u);
      // largest skips non-finite coordinates, so it stays 0 when none is finite.
      if (std::isfinite(u)) b.largest = std::max(b.largest, std::abs(u));
    }
  }

  // Slab counts in proportion to the thickness of the cell along each axis,
  // about three atoms to a bin.
  const double bins = std::clamp(double(n) / 3, 1.0, double(Binning::kMaxBins));
  const double product = spacing[0] * spacing[1] * spacing[2];
  // scale makes the three slab counts multiply to about bins. For example, 30 atoms give bins =
  // 10, and spacings 5, 5 and 10 give product 250. Then scale is cbrt(0.04), about 0.342, and the
  // slabs are 2, 2 and 3. A zero, negative or non-finite product gives scale 0, so each axis gets
  // one slab.
  const double scale = product > 0 && std::isfinite(product) ? std::cbrt(bins / product) : 0;
  int total = 1;
  for (int i = 0; i < 3; ++i) {
    const double want = std::round(spacing[std::size_t(i)] * scale);
    b.slabs[std::size_t(i)] =
        std::isfinite(want) ? int(std::clamp(want, 1.0, double(Binning::kMaxSlabs))) : 1;
    total *= b.slabs[std::size_t(i)];
  }
  // The rounding may overshoot the bin capacity: thin the longest axis.
  while (total > Binning::kMaxBins) {
    auto& widest = *std::max_element(b.slabs.begin(), b.slabs.end());
    // widest divides total exactly, so the new product needs no recount.
    total = total / widest * (widest - 1);
    --widest;
  }

  for (int i = 0; i < 3; ++i) {
    // With lo starting at +infinity and hi at -infinity, a slab no atom lands in keeps lo > hi.
    std::fill(b.lo[std::size_t(i)].begin(), b.lo[std::size_t(i)].end(),
              std::numeric_limits<double>::infinity());
    std::fill(b.hi[std::size_t(i)].begin(), b.hi[std::size_t(i)].end(),
              -std::numeric_limits<double>::infinity());
  }
  const auto binOf = [&b](const Fractional<Real>& p) {
    const int sa = SlabOf(p.x, b.slabs[0]), sb = SlabOf(p.y, b.slabs[1]), sc = SlabOf(p.z, b.slabs[2]);
    // For example, with slabs 2, 2 and 3, the atom in slabs (1, 0, 2) goes to bin (1*2+0)*3+2 = 8.
    return (sa * b.slabs[1] + sb) * b.slabs[2] + sc;
  };
  // Only start[0..total] is cleared and read.
  std::fill(b.start.begin(), b.start.begin() + total + 1, 0);
  for (std::size_t k = 0; k < n; ++k) {
    const Fractional<Real>& p = positions[k];
    const std::array<Real, 3> u = {p.x, p.y, p.z};
    for (int i = 0; i < 3; ++i) {
      const std::size_t s = std::size_t(SlabOf(u[std::size_t(i)], b.slabs[std::size_t(i)]));
      b.lo[std::size_t(i)][s] = std::min(b.lo[std::size_t(i)][s], double(u[std::size_t(i)]));
      b.hi[std::size_t(i)][s] = std::max(b.hi[std::size_t(i)][s], double(u[std::size_t(i)]));
    }
    // Each count goes one place up, so the prefix sum below makes start[b] the number of atoms in
    // earlier bins and start[total] equal to n.
    ++b.start[std::size_t(binOf(p)) + 1];
  }
  for (int bin = 0; bin < total; ++bin) b.start[std::size_t(bin) + 1] += b.start[std::size_t(bin)];
  // Filing in ascending atom number keeps every bin in that order.
  std::array<int, Binning::kMaxBins> next{};
  // next[b] is where bin b's next atom goes, and it ends at start[b + 1].
  std::copy(b.start.begin(), b.start.begin() + total, next.begin());
  for (std::size_t k = 0; k < n; ++k) {
    const int at = next[std::size_t(binOf(positions[k]))]++;
    b.atom[std::size_t(at)] = int(k);
    b.pos[std::size_t(at)] = positions[k];
  }
}

// The explicit instantiations let the template bodies stay in this file.
#define CRYSTAL_CELL_BINNING_INSTANTIATE(Real)                                                   \
  template bool BinningMatches<Real>(const CellBinning<Real>&, std::span<const Fractional<Real>>, \
                                     const MetricBlock<Real>&);                                   \
  template void FillBinning<Real>(std::span<const Fractional<Real>>, const MetricBlock<Real>&,    \
                                  const std::array<double, 3>&, CellBinning<Real>&);

CRYSTAL_CELL_BINNING_INSTANTIATE(float)
CRYSTAL_CELL_BINNING_INSTANTIATE(double)

#undef CRYSTAL_CELL_BINNING_INSTANTIATE

}  // namespace crystal
