#include "atoms/vertex_type_index.hpp"

#include <cmath>

#include "geometry/metric.hpp"

namespace atoms {

using crystal::Fractional;

double ReducedCoordinate(const crystal::SymmetryBlock<double>& group, int m, int c,
                         const Fractional<double>& p, int i, double epsx) {
  const auto& row = group.rot[m][i];
  double v = row[0] * p.x + row[1] * p.y + row[2] * p.z;
  v = v + group.tra[m][i];
  v = v + group.cen[c][i];
  return crystal::Reduce(v, epsx);
}

Fractional<double> ReducedImage(const crystal::SymmetryBlock<double>& group, int m, int c,
                                const Fractional<double>& p, double epsx) {
  Fractional<double> q;
  for (int i = 0; i < 3; ++i) q[i] = ReducedCoordinate(group, m, c, p, i, epsx);
  return q;
}

bool WithinEachComponent(const Fractional<double>& a, const Fractional<double>& b, double epsx) {
  return std::fabs(a.x - b.x) < epsx && std::fabs(a.y - b.y) < epsx &&
         std::fabs(a.z - b.z) < epsx;
}

VertexTypeIndex::VertexTypeIndex(const TypePositions& positions, int ntype, double epsx)
    : positions_(positions), epsx_(epsx) {
  const double width = 4 * epsx;
  if (width > 0 && std::isfinite(width) && std::isfinite(1 / width)) inverseWidth_ = 1 / width;
  for (int t = 0; t < ntype; ++t) Add(t);
}

int VertexTypeIndex::FindSlot(const CellKey& key) const {
  std::uint32_t h = static_cast<std::uint32_t>(key.k[0]) * 73856093u ^
                    static_cast<std::uint32_t>(key.k[1]) * 19349663u ^
                    static_cast<std::uint32_t>(key.k[2]) * 83492791u;
  for (int probe = 0; probe < kSlots; ++probe) {
    const int s = static_cast<int>((h + static_cast<std::uint32_t>(probe)) & (kSlots - 1));
    if (slots_[s].first < 0 || slots_[s].key == key) return s;
  }
  return -1;  // not reached: there are more slots than types
}

void VertexTypeIndex::Add(int t) {
  ntype_ = t + 1;
  next_[t] = -1;
  const Fractional<double>& p = positions_[t];
  CellKey key;
  bool inGrid = true;
  for (int i = 0; i < 3 && inGrid; ++i) inGrid = CellOf(p[i], key.k[i]);
  int* last = &outsideLast_;
  int* first = &outsideFirst_;
  if (inGrid) {
    const int s = FindSlot(key);
    if (s >= 0) {
      slots_[s].key = key;
      for (int i = 0; i < 3; ++i) {
        const auto bit = static_cast<std::uint32_t>(key.k[i]) & (kAxisBits - 1);
        axisCells_[i][bit >> 6] |= std::uint64_t{1} << (bit & 63);
      }
      first = &slots_[s].first;
      last = &slots_[s].last;
    }
  }
  if (*first < 0) {
    *first = t;
  } else {
    next_[*last] = t;
  }
  *last = t;
}

int VertexTypeIndex::LinearMatch(const Fractional<double>& q) const {
  for (int t = 0; t < ntype_; ++t) {
    if (WithinEachComponent(q, positions_[t], epsx_)) return t;
  }
  return -1;
}

int VertexTypeIndex::LowestMatch(const Fractional<double>& q) const {
  // A match has |q - p| < eps (1 + 2^-52) in exact arithmetic; the interval
  // ends carry a wider margin, also covering their own rounding.
  std::array<std::int32_t, 3> low;
  std::array<std::int32_t, 3> high;
  bool gridMayMatch = true;
  for (int i = 0; i < 3 && gridMayMatch; ++i) {
    const double margin = epsx_ * 1.001 + (std::fabs(q[i]) + 1) * 1e-15;
    if (!CellOf(q[i] - margin, low[i]) || !CellOf(q[i] + margin, high[i]) ||
        high[i] - low[i] > 1) {
      return LinearMatch(q);
    }
    // No type in the grid has its cell of this axis in the interval: none of
    // them can match, whatever the other axes.
    gridMayMatch = AxisCellUsed(i, low[i]) || AxisCellUsed(i, high[i]);
  }
  int best = -1;
  auto consider = [&](int first) {
    for (int t = first; t >= 0 && (best < 0 || t < best); t = next_[t]) {
      if (WithinEachComponent(q, positions_[t], epsx_)) {
        best = t;
        return;
      }
    }
  };
  CellKey key;
  for (key.k[0] = low[0]; gridMayMatch && key.k[0] <= high[0]; ++key.k[0]) {
    if (!AxisCellUsed(0, key.k[0])) continue;
    for (key.k[1] = low[1]; key.k[1] <= high[1]; ++key.k[1]) {
      if (!AxisCellUsed(1, key.k[1])) continue;
      for (key.k[2] = low[2]; key.k[2] <= high[2]; ++key.k[2]) {
        if (!AxisCellUsed(2, key.k[2])) continue;
        const int s = FindSlot(key);
        if (s >= 0 && slots_[s].first >= 0) consider(slots_[s].first);
      }
    }
  }
  consider(outsideFirst_);
  return best;
}

int MatchingType(const Fractional<double>& p, const crystal::SymmetryBlock<double>& group,
                 const VertexTypeIndex& index, double epsx) {
  for (int m = 0; m < group.nsym; ++m) {
    // The first coordinate of the image before its centring, summed as
    // ReducedCoordinate sums it.
    const auto& row = group.rot[m][0];
    const double rotated = row[0] * p.x + row[1] * p.y + row[2] * p.z;
    const double translated = rotated + group.tra[m][0];
    for (int c = 0; c < group.ncen; ++c) {
      // The first coordinate alone rules out most images.
      const double first = crystal::Reduce(translated + group.cen[c][0], epsx);
      if (!index.MayMatchAlong(0, first)) continue;
      const int t = index.LowestMatch(ReducedImage(group, m, c, p, epsx));
      if (t >= 0) return t + 1;
    }
  }
  return 0;
}

}  // namespace atoms
