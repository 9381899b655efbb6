#include "geometry/neighbours.hpp"

#include <algorithm>

#include <cmath>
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

  list.nnb = 0;
  list.hmax = 0;
  for (std::size_t k = 0; k < input.cellPositions.size(); ++k) {
    const Fractional<Real>& atom = input.cellPositions[k];
    const int slot = keepsSlots ? input.cellSlots[k] : -1;
    const Real r2 = needsRadii ? RadiusOfSlot(input, slot) : Real(0);
    Real dx0 = atom.x - c.x;
    Real dy0 = atom.y - c.y;
    Real dz0 = atom.z - c.z;
    const AxisWindow wx = WindowOf(dx0, input.searchRanges[0], epsX);
    const AxisWindow wy = WindowOf(dy0, input.searchRanges[1], epsX);
    const AxisWindow wz = WindowOf(dz0, input.searchRanges[2], epsX);
    for (int tx = wx.first; tx <= wx.last; ++tx) {
      const Real dx = Real(tx) + dx0;
      for (int ty = wy.first; ty <= wy.last; ++ty) {
        const Real dy = Real(ty) + dy0;
        for (int tz = wz.first; tz <= wz.last; ++tz) {
          const Real dz = Real(tz) + dz0;
          const Real d2 = g.g11 * (dx * dx) + g.g22 * (dy * dy) + g.g33 * (dz * dz) +
                          Real(2) * (g.g12 * dx * dy + g.g13 * dx * dz + g.g23 * dy * dz);
          if (d2 < epsX) continue;  // the centre itself, or an atom on it
          const Real d = std::sqrt(d2);
          const Real h = PlaneDistance(input.planeType, d, input.centreRadius, r2);
          InsertNeighbour(list, d, h, slot, Fractional<Real>{c.x + dx, c.y + dy, c.z + dz});
        }
      }
    }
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
