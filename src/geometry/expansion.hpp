#pragma once
// The unit-cell expansion of one framework atom: every operation with every
// centring vector applied to its reduced position, each image reduced into the
// cell, duplicates among the atom's own images dropped, and the number of
// distinct images compared with the multiplicity of its Wyckoff position.
#include <cmath>

#include "geometry/metric.hpp"
#include "geometry/settings.hpp"
#include "geometry/stop_kind.hpp"
#include "geometry/symmetry.hpp"
#include "geometry/vec.hpp"

namespace crystal {

struct ExpansionOutcome {
  StopKind stop = StopKind::None;  // None, CellAtomsFull or WrongAtomCount
  int images = 0;                  // distinct images appended (NIMG)
};

// The three rotation products of operation m applied to `x`, summed in order.
template <typename Real>
Fractional<Real> RotatedBy(const Fractional<Real>& x, const SymmetryBlock<Real>& group, int m) {
  Fractional<Real> r;
  for (int i = 0; i < 3; ++i) {
    r[i] = static_cast<Real>(group.rot[m][i][0]) * x[0] +
           static_cast<Real>(group.rot[m][i][1]) * x[1] +
           static_cast<Real>(group.rot[m][i][2]) * x[2];
  }
  return r;
}

// The image of a rotated position under operation m with centring vector c:
// translation and centring vector added, the centring vector first when
// `centringFirst`, then reduced with `eps`.
template <typename Real>
Fractional<Real> ImageOfRotated(const Fractional<Real>& rotated, const SymmetryBlock<Real>& group,
                                int m, int c, bool centringFirst, Real eps) {
  Fractional<Real> p;
  for (int i = 0; i < 3; ++i) {
    Real sum = rotated[i];
    if (centringFirst) {
      sum = sum + group.cen[c][i];
      sum = sum + group.tra[m][i];
    } else {
      sum = sum + group.tra[m][i];
      sum = sum + group.cen[c][i];
    }
    p[i] = Reduce(sum, eps);
  }
  return p;
}

// The same in the order and with the tolerance the settings name.
template <typename Real>
Fractional<Real> ImageOfRotated(const Fractional<Real>& rotated, const SymmetryBlock<Real>& group,
                                int m, int c, const Settings<Real>& settings) {
  return ImageOfRotated(rotated, group, m, c, settings.centringBeforeTranslation, settings.epsX);
}

// Image of `x` under operation m with centring vector c, component by
// component: the three rotation products summed in order, then translation
// and centring vector in the order the settings name; then reduced.
template <typename Real>
Fractional<Real> ImageOf(const Fractional<Real>& x, const SymmetryBlock<Real>& group, int m, int c,
                         const Settings<Real>& settings) {
  return ImageOfRotated(RotatedBy(x, group, m), group, m, c, settings);
}

// True when `p` differs from one of the entries first..end-1 by less than
// epsX in each coordinate (no wrap-around across the cell boundary).
template <typename Real, int Capacity>
bool IsDuplicateImage(const CellAtomList<Real, Capacity>& cell, int first,
                      const Fractional<Real>& p, Real epsX) {
  for (int k = first; k < cell.ncell; ++k) {
    const Fractional<Real>& q = cell.pos[k];
    if (std::fabs(q.x - p.x) < epsX && std::fabs(q.y - p.y) < epsX && std::fabs(q.z - p.z) < epsX) {
      return true;
    }
  }
  return false;
}

// Appends the distinct images of the atom in asymmetric-unit `slot` (reduced
// position `x`, multiplicity `mult`) to `cell`. Stops with CellAtomsFull when
// an image would be the (Capacity+1)-th entry, with WrongAtomCount when the
// number of images differs from `mult`. The path animation empties the list
// before its one atom, so "the atom's own images" are then all images.
template <typename Real, int Capacity>
ExpansionOutcome ExpandIntoCell(int slot, const Fractional<Real>& x, int mult,
                                const SymmetryBlock<Real>& group, const Settings<Real>& settings,
                                CellAtomList<Real, Capacity>& cell) {
  ExpansionOutcome outcome;
  const int first = cell.ncell;
  for (int m = 0; m < group.nsym; ++m) {
    const Fractional<Real> rotated = RotatedBy(x, group, m);
    for (int c = 0; c < group.ncen; ++c) {
      const Fractional<Real> p = ImageOfRotated(rotated, group, m, c, settings);
      if (IsDuplicateImage(cell, first, p, settings.epsX)) continue;
      if (cell.ncell >= Capacity) {
        outcome.stop = StopKind::CellAtomsFull;
        return outcome;
      }
      cell.iat[cell.ncell] = slot;
      cell.pos[cell.ncell] = p;
      ++cell.ncell;
      ++outcome.images;
    }
  }
  if (outcome.images != mult) outcome.stop = StopKind::WrongAtomCount;
  return outcome;
}

}  // namespace crystal
