#include "atoms/vertex_type_index.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "geometry/expansion.hpp"
#include "geometry/metric.hpp"

namespace atoms {

using crystal::Fractional;

Fractional<double> ReducedImage(const crystal::SymmetryBlock<double>& group, int m, int c,
                                const Fractional<double>& p, double epsx) {
  return crystal::ImageOfRotated(crystal::RotatedBy(p, group, m), group, m, c, false, epsx);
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
    // ReducedImage sums it.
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

namespace atoms {

namespace {

// The rounding of one image, of its comparison and of the inverse image,
// all bounded well above their few ulps (about 90 of them per unit here).
constexpr double kRoundingPerUnit = 1e-14;
// An interval lies inside one grid cell when it keeps this much (in cell
// widths) more than its margin from the cell's faces, beyond the rounding of
// the test.
constexpr double kCellSlack = 1e-9;
// The grid is shifted by half a cell, so that the special coordinates 0, 1/2,
// 1/4, ... lie inside cells instead of on their faces.
constexpr double kGridOffset = 1.0 / 32;

bool SameBits(const Fractional<double>& a, const Fractional<double>& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

double LargestComponent(const Fractional<double>& p) {
  return std::fmax(std::fabs(p.x), std::fmax(std::fabs(p.y), std::fabs(p.z)));
}

// floor(x) for |x| below 2^62, exact.
double FloorOfSmall(double x) {
  const auto t = static_cast<double>(static_cast<std::int64_t>(x));
  return t > x ? t - 1 : t;
}

// R^-1 of an integer matrix with determinant +-1 (then integer itself), with
// the row-sum norms of both; false for any other matrix.
bool IntegerInverse(const crystal::Mat3i& r, crystal::Mat3<double>& inverse, double& inverseNorm,
                    double& norm) {
  constexpr std::int64_t kEntryLimit = 64;
  norm = 0;
  for (int i = 0; i < 3; ++i) {
    double rowSum = 0;
    for (int j = 0; j < 3; ++j) {
      if (r[i][j] > kEntryLimit || r[i][j] < -kEntryLimit) return false;
      rowSum += std::fabs(static_cast<double>(r[i][j]));
    }
    norm = std::fmax(norm, rowSum);
  }
  auto at = [&r](int i, int j) { return static_cast<std::int64_t>(r[i % 3][j % 3]); };
  std::int64_t cofactor[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      cofactor[i][j] = at(i + 1, j + 1) * at(i + 2, j + 2) - at(i + 1, j + 2) * at(i + 2, j + 1);
    }
  }
  const std::int64_t det = at(0, 0) * cofactor[0][0] + at(0, 1) * cofactor[0][1] +
                           at(0, 2) * cofactor[0][2];
  if (det != 1 && det != -1) return false;
  inverseNorm = 0;
  for (int i = 0; i < 3; ++i) {
    double rowSum = 0;
    for (int j = 0; j < 3; ++j) {
      // The inverse is the transposed cofactor matrix divided by det = +-1.
      inverse[i][j] = static_cast<double>(cofactor[j][i] * det);
      rowSum += std::fabs(inverse[i][j]);
    }
    inverseNorm = std::fmax(inverseNorm, rowSum);
  }
  return true;
}

}  // namespace

bool VertexTypeMatcher::SameSetting(const crystal::SymmetryBlock<double>& group,
                                    double epsx) const {
  if (group.nsym != group_.nsym || group.ncen != group_.ncen ||
      std::memcmp(&epsx, &epsx_, sizeof epsx) != 0) {
    return false;
  }
  const int nsym = std::clamp(group.nsym, 0, crystal::MAXSYM);
  const int ncen = std::clamp(group.ncen, 0, crystal::MAXCEN);
  for (int m = 0; m < nsym; ++m) {
    if (group.rot[m] != group_.rot[m] || !SameBits(group.tra[m], group_.tra[m])) return false;
  }
  for (int c = 0; c < ncen; ++c) {
    if (!SameBits(group.cen[c], group_.cen[c])) return false;
  }
  return true;
}

void VertexTypeMatcher::TakeSetting(const crystal::SymmetryBlock<double>& group, double epsx) {
  settingKnown_ = true;
  group_ = group;
  epsx_ = epsx;
  index_.reset();
  ClearGrid();
  // The filter needs a positive eps small enough for margins within half a
  // grid cell, and operations whose inverse maps lattice vectors onto
  // lattice vectors.
  filtered_ = epsx > 0 && group.nsym >= 1 &&
              group.nsym <= crystal::MAXSYM && group.ncen >= 1 && group.ncen <= crystal::MAXCEN;
  if (!filtered_) return;
  for (int c = 0; filtered_ && c < group.ncen; ++c) {
    filtered_ = LargestComponent(group.cen[c]) <= kPositionBound;
  }
  nimage_ = group.nsym * group.ncen;
  for (int m = 0; filtered_ && m < group.nsym; ++m) {
    double inverseNorm = 0;
    double norm = 0;
    filtered_ = IntegerInverse(group.rot[m], inverses_[m], inverseNorm, norm) &&
                LargestComponent(group.tra[m]) <= kPositionBound;
    for (int c = 0; filtered_ && c < group.ncen; ++c) {
      ImageFilter& image = images_[m * group.ncen + c];
      image.operation = m;
      for (int i = 0; i < 3; ++i) image.shift[i] = group.tra[m][i] + group.cen[c][i];
      // Image k meets a type: each coordinate of R p + tra + cen lies within
      // 2 eps plus its rounding of the type position plus an integer, and so
      // p lies within ||R^-1|| times that of the inverse image plus integers.
      const double shiftSize = LargestComponent(group.tra[m]) + LargestComponent(group.cen[c]);
      const double imageError =
          2 * epsx + kRoundingPerUnit * (norm * kCoordinateBound + shiftSize + kPositionBound + 4);
      const double margin = inverseNorm * imageError +
                            kRoundingPerUnit * (inverseNorm * (kPositionBound + shiftSize) + 2);
      image.margin = margin * 1.001 + 1e-13;
      image.reach = image.margin * kGrid + kCellSlack;
      filtered_ = image.margin <= 0.5 / kGrid;
    }
  }
  if (!filtered_) return;
  if (heads_.empty()) heads_.assign(kGrid * kGrid * kGrid, -1);
  const auto entries = static_cast<std::size_t>(nimage_ * crystal::MAXTYPE);
  entries_.reserve(entries * 2);
}

void VertexTypeMatcher::ClearGrid() {
  if (!entries_.empty()) std::fill(heads_.begin(), heads_.end(), -1);
  entries_.clear();
  ntype_ = 0;
}

void VertexTypeMatcher::UseImageLoop(int ntype) {
  filtered_ = false;
  ClearGrid();
  index_.emplace(*currentPositions_, ntype, epsx_);
  ntype_ = ntype;
}

void VertexTypeMatcher::Prepare(const crystal::SymmetryBlock<double>& group,
                                const TypePositions& positions, int ntype, double epsx) {
  currentGroup_ = &group;
  currentPositions_ = &positions;
  ntype = std::clamp(ntype, 0, crystal::MAXTYPE);
  if (!settingKnown_ || !SameSetting(group, epsx)) TakeSetting(group, epsx);
  if (filtered_ && (ntype < ntype_ ||
                    std::memcmp(indexedPositions_.data(), positions.data(),
                                sizeof(positions[0]) * static_cast<std::size_t>(ntype_)) != 0)) {
    ClearGrid();
  }
  for (int t = ntype_; filtered_ && t < ntype; ++t) AddToGrid(t);
  if (!filtered_) UseImageLoop(ntype);
}

void VertexTypeMatcher::Add(int t) {
  if (t < 0 || t >= crystal::MAXTYPE) return;
  if (!filtered_) {
    if (index_) index_->Add(t);
    ntype_ = t + 1;
    return;
  }
  AddToGrid(t);
  if (!filtered_) UseImageLoop(t + 1);
}

void VertexTypeMatcher::AddToGrid(int t) {
  static_assert(crystal::MAXTYPE <= 128);
  const Fractional<double>& p = (*currentPositions_)[t];
  indexedPositions_[t] = p;
  ntype_ = t + 1;
  // A position that is not finite is within eps of no image.
  if (!(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))) return;
  if (!(LargestComponent(p) <= kPositionBound)) {
    // Outside the bound of the margins: this setting goes back to the image loop.
    settingKnown_ = false;
    filtered_ = false;
    return;
  }
  for (int k = 0; k < nimage_; ++k) {
    const ImageFilter& image = images_[k];
    const crystal::Mat3<double>& inverse = inverses_[image.operation];
    const Fractional<double> d{p.x - image.shift.x, p.y - image.shift.y, p.z - image.shift.z};
    Entry e;
    e.code = k * 128 + t;
    std::array<std::int32_t, 3> cell;
    bool oneCell = true;
    for (int i = 0; i < 3; ++i) {
      const double w = inverse[i][0] * d.x + inverse[i][1] * d.y + inverse[i][2] * d.z;
      e.inverse[i] = w - FloorOfSmall(w);
      // The scaled coordinate is not negative: its truncation is its floor.
      const double s = (e.inverse[i] + kGridOffset) * kGrid;
      cell[i] = static_cast<std::int32_t>(s);
      const double inside = s - cell[i];
      oneCell = oneCell && inside > image.reach && inside + image.reach < 1;
    }
    if (oneCell) {
      Push(cell[0], cell[1], cell[2], e);
    } else {
      Insert(e, image.margin);
    }
  }
}

void VertexTypeMatcher::Push(std::int32_t a, std::int32_t b, std::int32_t c, const Entry& entry) {
  constexpr std::int32_t kMask = kGrid - 1;
  const std::int32_t cell = ((a & kMask) * kGrid + (b & kMask)) * kGrid + (c & kMask);
  std::int32_t& head = heads_[static_cast<std::size_t>(cell)];
  entries_.push_back({entry.inverse, entry.code, head});
  head = static_cast<std::int32_t>(entries_.size() - 1);
}

void VertexTypeMatcher::Insert(const Entry& entry, double margin) {
  // Every cell the interval inverse +- margin meets, per axis from the cell
  // of its lower end to that of its upper end.
  std::array<std::int32_t, 3> low;
  std::array<std::int32_t, 3> high;
  for (int i = 0; i < 3; ++i) {
    low[i] = static_cast<std::int32_t>(
        FloorOfSmall((entry.inverse[i] - margin + kGridOffset) * kGrid));
    high[i] = static_cast<std::int32_t>(
        FloorOfSmall((entry.inverse[i] + margin + kGridOffset) * kGrid));
  }
  for (std::int32_t a = low[0]; a <= high[0]; ++a) {
    for (std::int32_t b = low[1]; b <= high[1]; ++b) {
      for (std::int32_t c = low[2]; c <= high[2]; ++c) Push(a, b, c, entry);
    }
  }
}

int VertexTypeMatcher::MatchEveryImage(const Fractional<double>& p) const {
  const crystal::SymmetryBlock<double>& g = *currentGroup_;
  for (int m = 0; m < g.nsym; ++m) {
    for (int c = 0; c < g.ncen; ++c) {
      const Fractional<double> q = ReducedImage(g, m, c, p, epsx_);
      for (int t = 0; t < ntype_; ++t) {
        if (WithinEachComponent(q, (*currentPositions_)[t], epsx_)) return t + 1;
      }
    }
  }
  return 0;
}

int VertexTypeMatcher::Match(const Fractional<double>& p) const {
  if (!filtered_) return MatchingType(p, *currentGroup_, *index_, epsx_);
  Fractional<double> reduced;
  std::int32_t cell = 0;
  for (int i = 0; i < 3; ++i) {
    if (!(std::fabs(p[i]) <= kCoordinateBound)) return MatchEveryImage(p);
    reduced[i] = p[i] - FloorOfSmall(p[i]);
    cell = cell * kGrid +
           (static_cast<std::int32_t>((reduced[i] + kGridOffset) * kGrid) & (kGrid - 1));
  }
  std::array<std::int32_t, kMaxCandidates> codes;
  int n = 0;
  for (std::int32_t e = heads_[static_cast<std::size_t>(cell)]; e >= 0;
       e = entries_[static_cast<std::size_t>(e)].next) {
    const Entry& entry = entries_[static_cast<std::size_t>(e)];
    const double margin = images_[static_cast<std::size_t>(entry.code / 128)].margin;
    bool near = true;
    for (int i = 0; i < 3; ++i) {
      double d = std::fabs(reduced[i] - entry.inverse[i]);
      if (d > 0.5) d = 1 - d;  // the distance across the cell boundary
      near = near && d <= margin;
    }
    if (!near) continue;
    if (n == kMaxCandidates) return MatchEveryImage(p);
    // Kept in ascending order: image first, then type.
    int j = n++;
    for (; j > 0 && codes[j - 1] > entry.code; --j) codes[j] = codes[j - 1];
    codes[j] = entry.code;
  }
  const crystal::SymmetryBlock<double>& g = *currentGroup_;
  for (int j = 0; j < n;) {
    const int image = codes[j] / 128;
    const Fractional<double> q = ReducedImage(g, image / g.ncen, image % g.ncen, p, epsx_);
    for (; j < n && codes[j] / 128 == image; ++j) {
      const int t = codes[j] % 128;
      if (WithinEachComponent(q, (*currentPositions_)[t], epsx_)) return t + 1;
    }
  }
  return 0;
}

}  // namespace atoms
