#pragma once
// A spatial binning of the cell atoms of one structure: the cell [0,1)^3
// split into slabs along a, b and c, every cell atom filed in the bin of its
// three slabs. Each slab keeps the smallest and largest coordinate of the
// atoms filed in it, so a search can tell which bins (and which of their
// lattice images) lie surely beyond a distance. Fixed in size: refilling it
// allocates nothing.
#include <array>
#include <cstddef>
#include <span>

#include "geometry/limits.hpp"
#include "geometry/metric.hpp"
#include "geometry/vec.hpp"

namespace crystal {

template <typename Real>
struct CellBinning {
  static constexpr int kMaxSlabs = 256;   // per axis
  static constexpr int kMaxBins = MAXCELL;

  bool filled = false;
  // What the binning was built from: rebuilt whenever any of it differs (the
  // metric only sets the slab counts; any binning of the same positions is
  // right for every metric).
  std::size_t count = 0;
  std::array<Fractional<Real>, MAXCELL> source{};
  std::array<Real, 6> metricKey{};

  bool finite = false;   // every coordinate a finite number
  double largest = 0;    // largest absolute coordinate
  std::array<int, 3> slabs{1, 1, 1};
  // Per axis and slab: the coordinate range of its atoms (lo > hi when empty).
  std::array<std::array<double, kMaxSlabs>, 3> lo{}, hi{};
  // The atoms of bin b = (sa * slabs[1] + sb) * slabs[2] + sc are
  // atom[start[b]] .. atom[start[b + 1] - 1], ascending cell atom number.
  std::array<int, kMaxBins + 1> start{};
  std::array<int, MAXCELL> atom{};
  std::array<Fractional<Real>, MAXCELL> pos{};  // the positions in that order
};

// Whether `binning` was built from these positions and this metric.
template <typename Real>
bool BinningMatches(const CellBinning<Real>& binning, std::span<const Fractional<Real>> positions,
                    const MetricBlock<Real>& metric);

// Files the positions (at most MAXCELL) into bins of about three atoms,
// the slab counts in proportion to the cell's thickness along each axis.
// `spacing` holds the distances between the lattice planes of a, b and c.
template <typename Real>
void FillBinning(std::span<const Fractional<Real>> positions, const MetricBlock<Real>& metric,
                 const std::array<double, 3>& spacing, CellBinning<Real>& binning);

}  // namespace crystal
