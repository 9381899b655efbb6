#pragma once
// Finding the vertex type of a domain vertex: the first image of the vertex
// (operations outer, centrings inner) that lies within eps of a stored type
// position in each coordinate, and among the types it meets the lowest one.
// The stored positions are kept in a grid of cubic cells 4 eps wide, so that
// an image is compared only with the types in the cells its eps box touches
// (at most two per coordinate) instead of with every type.
#include <array>
#include <cmath>
#include <cstdint>

#include "geometry/limits.hpp"
#include "geometry/symmetry.hpp"
#include "geometry/vec.hpp"

namespace atoms {

using TypePositions = std::array<crystal::Fractional<double>, crystal::MAXTYPE>;

// The image of `p` under operation m and centring c, reduced into the cell:
// the three rotation products summed first, then the translation, then the
// centring vector; ReducedCoordinate gives its coordinate i alone.
double ReducedCoordinate(const crystal::SymmetryBlock<double>& group, int m, int c,
                         const crystal::Fractional<double>& p, int i, double epsx);
crystal::Fractional<double> ReducedImage(const crystal::SymmetryBlock<double>& group, int m,
                                         int c, const crystal::Fractional<double>& p,
                                         double epsx);

// |a - b| < eps in each coordinate (no wrap-around across the cell boundary).
bool WithinEachComponent(const crystal::Fractional<double>& a,
                         const crystal::Fractional<double>& b, double epsx);

class VertexTypeIndex {
 public:
  // Indexes types 0 .. ntype-1 of `positions`, which the index keeps
  // referring to (later positions are added with Add).
  VertexTypeIndex(const TypePositions& positions, int ntype, double epsx);

  // Indexes type t (the next one: types come in increasing order) at its
  // position in the table.
  void Add(int t);

  // The lowest type (0-based) whose position lies within eps of q in each
  // coordinate; -1 when there is none.
  int LowestMatch(const crystal::Fractional<double>& q) const;

  // False when no type can match a point with this coordinate on the axis
  // (then LowestMatch of any such point gives -1).
  bool MayMatchAlong(int axis, double value) const {
    if (outsideFirst_ >= 0) return true;
    const double margin = epsx_ * 1.001 + (std::fabs(value) + 1) * 1e-15;
    std::int32_t low = 0;
    std::int32_t high = 0;
    if (!CellOf(value - margin, low) || !CellOf(value + margin, high) || high - low > 1) {
      return true;
    }
    return AxisCellUsed(axis, low) || AxisCellUsed(axis, high);
  }

 private:
  static constexpr int kSlots = 256;  // a power of two, over twice the type capacity
  struct CellKey {
    std::array<std::int32_t, 3> k;
    bool operator==(const CellKey&) const = default;
  };
  struct Slot {
    CellKey key;
    int first = -1;  // first type in the cell; -1: the slot is free
    int last = -1;
  };

  // Cell numbers stay well inside 32 bits; positions beyond go to the outside list.
  static constexpr double kCellLimit = 1e9;
  // The cell number of coordinate x: floor(x / width), computed as a product
  // with the inverse width, which is monotonic in x, so that the cells of the
  // ends of a query interval bracket the cell of every position inside it.
  bool CellOf(double x, std::int32_t& cell) const {
    const double s = x * inverseWidth_;
    if (inverseWidth_ == 0 || !(std::fabs(s) < kCellLimit)) return false;
    // floor(s): the truncation, one less for a negative s with a fraction.
    cell = static_cast<std::int32_t>(s);
    if (s < static_cast<double>(cell)) --cell;
    return true;
  }
  bool AxisCellUsed(int axis, std::int32_t cell) const {
    const auto bit = static_cast<std::uint32_t>(cell) & (kAxisBits - 1);
    return (axisCells_[axis][bit >> 6] >> (bit & 63)) & 1;
  }
  int FindSlot(const CellKey& key) const;
  int LinearMatch(const crystal::Fractional<double>& q) const;

  const TypePositions& positions_;
  int ntype_ = 0;
  double epsx_;
  double inverseWidth_ = 0;  // 1 / (4 eps); 0 when eps gives no usable grid
  std::array<Slot, kSlots> slots_{};
  // Per axis, which cell numbers (modulo kAxisBits) hold a type: an image
  // whose eps interval meets none of them in some axis matches no type.
  static constexpr int kAxisBits = 4096;
  std::array<std::array<std::uint64_t, kAxisBits / 64>, 3> axisCells_{};
  std::array<int, crystal::MAXTYPE> next_{};  // next type in the same cell (or in `outside`)
  int outsideFirst_ = -1;  // types whose position has no cell (not finite, far away)
  int outsideLast_ = -1;
};

// The type number (1-based) of the first image of `p` that matches a type,
// operations outer and centrings inner, the lowest matching type first; 0
// when no image matches.
int MatchingType(const crystal::Fractional<double>& p, const crystal::SymmetryBlock<double>& group,
                 const VertexTypeIndex& index, double epsx);

}  // namespace atoms
