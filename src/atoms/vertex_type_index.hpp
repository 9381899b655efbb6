#pragma once
// Finding the vertex type of a domain vertex: the first image of the vertex
// (operations outer, centrings inner) that lies within eps of a stored type
// position in each coordinate, and among the types it meets the lowest one.
// VertexTypeIndex keeps the stored positions in a grid of cubic cells 4 eps
// wide, so that an image is compared only with the types in the cells its eps
// box touches (at most two per coordinate) instead of with every type.
// VertexTypeMatcher goes the other way round: it indexes the inverse images
// of the types, so that a vertex computes only the images that can match.
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "geometry/limits.hpp"
#include "geometry/symmetry.hpp"
#include "geometry/vec.hpp"

namespace atoms {

using TypePositions = std::array<crystal::Fractional<double>, crystal::MAXTYPE>;

// The image of `p` under operation m and centring c, reduced into the cell:
// the three rotation products summed first, then the translation, then the
// centring vector.
crystal::Fractional<double> ReducedImage(const crystal::SymmetryBlock<double>& group, int m,
                                         int c, const crystal::Fractional<double>& p,
                                         double epsx);

// |a - b| < eps in each coordinate (no wrap-around across the cell boundary).
inline bool WithinEachComponent(const crystal::Fractional<double>& a,
                                const crystal::Fractional<double>& b, double epsx) {
  return std::fabs(a.x - b.x) < epsx && std::fabs(a.y - b.y) < epsx &&
         std::fabs(a.z - b.z) < epsx;
}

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

// The vertex-type matching of one pass, kept from domain to domain. Every
// image k = (m, c) of a vertex p that meets type t puts p, modulo 1, close to
// the inverse image R_m^-1 (pos_t - tra_m - cen_c): within ||R_m^-1|| times
// twice eps (the cell reduction may move a coordinate near 1 to 0) plus the
// rounding. These inverse images sit in a periodic grid; a vertex looks up
// its own cell and gets every (image, type) pair that can match, and only
// those images go through the exact test, in the order of the rule. Where the
// bound does not hold (eps not small, rotations without an integer inverse,
// coordinates far outside the cell) the matching falls back to the image
// loop with VertexTypeIndex.
class VertexTypeMatcher {
 public:
  VertexTypeMatcher() = default;
  // A copy starts empty and rebuilds from its own table at its first Prepare.
  VertexTypeMatcher(const VertexTypeMatcher&) {}
  VertexTypeMatcher& operator=(const VertexTypeMatcher&) {
    settingKnown_ = false;
    return *this;
  }

  // Brings the matcher up to date with types 0 .. ntype-1 of `positions`
  // under `group` and eps; it keeps referring to both until the next Prepare.
  void Prepare(const crystal::SymmetryBlock<double>& group, const TypePositions& positions,
               int ntype, double epsx);

  // The type number (1-based) as MatchingType gives it; 0 when no image
  // matches.
  int Match(const crystal::Fractional<double>& p) const;

  // Type t (the next one) now has its position in the table.
  void Add(int t);

 private:
  static constexpr int kGrid = 16;  // cells per axis, a power of two
  // The rounding bound of the filter assumes vertex coordinates up to this
  // size (larger ones go through the image loop) and type positions and
  // symmetry translations up to kPositionBound (else the setting does).
  static constexpr double kCoordinateBound = 64;
  static constexpr double kPositionBound = 2;
  static constexpr int kMaxCandidates = 256;
  static constexpr int kMaxImages = crystal::MAXSYM * crystal::MAXCEN;
  struct Entry {
    crystal::Fractional<double> inverse;  // reduced into [0, 1]
    std::int32_t code;  // image * 128 + type: ascending in the order of the rule
    std::int32_t next;  // next entry in the same cell; -1 at the end
  };
  // Image k = m * ncen + c of the rule.
  struct ImageFilter {
    crystal::Fractional<double> shift;  // tra_m + cen_c
    double margin;  // how far (mod 1) a vertex whose image k meets a type may lie from its inverse image
    double reach;   // margin in cell widths, with the slack of the one-cell test
    int operation;
  };

  bool SameSetting(const crystal::SymmetryBlock<double>& group, double epsx) const;
  void TakeSetting(const crystal::SymmetryBlock<double>& group, double epsx);
  void ClearGrid();
  void UseImageLoop(int ntype);
  void AddToGrid(int t);
  void Push(std::int32_t a, std::int32_t b, std::int32_t c, const Entry& entry);
  void Insert(const Entry& entry, double margin);
  int MatchEveryImage(const crystal::Fractional<double>& p) const;

  // The setting the grid was built for; a copy, compared at every Prepare.
  bool settingKnown_ = false;
  bool filtered_ = false;  // the grid is in use (else index_)
  crystal::SymmetryBlock<double> group_;
  double epsx_ = 0;
  int nimage_ = 0;
  std::array<crystal::Mat3<double>, crystal::MAXSYM> inverses_{};  // R_m^-1
  std::array<ImageFilter, kMaxImages> images_{};
  // The positions the grid holds, compared with the table at every Prepare.
  TypePositions indexedPositions_{};
  int ntype_ = 0;

  const crystal::SymmetryBlock<double>* currentGroup_ = nullptr;
  const TypePositions* currentPositions_ = nullptr;
  std::vector<std::int32_t> heads_;         // kGrid^3 cells: first entry or -1
  std::vector<Entry> entries_;
  std::optional<VertexTypeIndex> index_;
};

}  // namespace atoms
