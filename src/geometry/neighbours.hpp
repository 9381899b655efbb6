#pragma once
// The neighbour search of one centre: every lattice image of the cell atoms
// inside a window around the centre, kept in ascending plane distance, and the
// planes of the kept neighbours in the projection frame. PlaneVertex
// intersects three of those planes.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "geometry/domain_tables.hpp"
#include "geometry/metric.hpp"
#include "geometry/plane_type.hpp"
#include "geometry/projection_frame.hpp"
#include "geometry/settings.hpp"

namespace crystal {

// What a program hands to the construction of one centre's domain. A view of
// the program's own tables: it owns nothing and lives for one centre.
template <typename Real>
struct ConstructionInput {
  Fractional<Real> centre;                          // reduced into [0,1)
  std::span<const Fractional<Real>> cellPositions;  // the cell atoms, reduced
  // Asymmetric-unit slot (0-based) of every cell atom. Empty when the program
  // keeps none (the path animation); its neighbours then carry the slot -1.
  std::span<const int> cellSlots;
  const MetricBlock<Real>& metric;
  std::array<int, 3> searchRanges;  // NRX, NRY, NRZ (see NeighbourSearchRanges)
  const ProjectionFrame<Real>& frame;
  PlaneType planeType = PlaneType::Bisecting;
  Real centreRadius{};                   // r1, in the program's length unit
  std::span<const Real> radii;           // per slot; needed by all but bisecting planes
  std::span<const std::string> symbols;  // per slot: the names of the face table
};

// The filled part of a cell atom list, as the construction input takes it.
template <typename Real, int Capacity>
std::span<const Fractional<Real>> CellPositions(const CellAtomList<Real, Capacity>& cell) {
  return {cell.pos.data(), static_cast<std::size_t>(std::clamp(cell.ncell, 0, Capacity))};
}
template <typename Real, int Capacity>
std::span<const int> CellSlots(const CellAtomList<Real, Capacity>& cell) {
  return {cell.iat.data(), static_cast<std::size_t>(std::clamp(cell.ncell, 0, Capacity))};
}

// The search ranges along a, b, c: those of the metric set-up, all widened
// to 2 when the cell holds `imageCount` atoms or fewer than that, up to 4
// (the cell atom count, or the path file's multiplicity).
template <typename Real>
std::array<int, 3> NeighbourSearchRanges(const MetricBlock<Real>& metric, int imageCount) {
  if (imageCount <= 4) return {2, 2, 2};
  return {metric.nrx, metric.nry, metric.nrz};
}

// Plane distance of a neighbour at distance d, by plane type: the one place
// of the formulas of kPlaneTypes.
template <typename Real>
Real PlaneDistance(PlaneType type, Real d, Real r1, Real r2);

// Stores one candidate by the sorted insertion: after the entries of equal
// plane distance already held; a full list drops a candidate at or beyond its
// last plane distance and otherwise loses its last entry.
template <typename Real>
void InsertNeighbour(NeighbourList<Real>& list, Real distance, Real planeDistance, int slot,
                     const Fractional<Real>& position);

// Fills the neighbour list of input.centre from empty: the MAXNB candidates
// of the window of smallest plane distance, ties in the window's visiting
// order (what inserting every candidate in turn gives), then the unit normals
// in the frame; all USED flags cleared. A binning of the cell atoms is kept
// per thread and rebuilt whenever the positions or the metric differ from
// those it was built from.
// Throws textio::InternalFault when a plane type other than bisecting lacks the
// radius of a cell atom's slot.
template <typename Real>
void SearchNeighbours(const ConstructionInput<Real>& input, const Settings<Real>& settings,
                      NeighbourList<Real>& list);

// The search ranges of a window that holds every image whose plane can come
// within `reach` of the centre (its plane distance at most reach): the
// input's ranges, widened along the axes where an image outside them could
// still lie that near. A plane type whose plane distance does not grow with
// the distance, or a metric that spans no cell, keeps the input's ranges;
// no axis is widened beyond MAXRANGE, and the window holds at most
// MAXWINDOW images of all cell atoms together.
// The reach is taken kReachAllowance larger (relative, and absolute in the
// length unit), for the rounding of the differences and distances.
inline constexpr double kReachAllowance = 1e-4;
template <typename Real>
std::array<int, 3> SearchRangesReaching(const ConstructionInput<Real>& input, double reach);

// The plane arrays: the unit normal of every entry, from the difference of its
// position and the centre turned Cartesian by `cartmat`; USED cleared.
template <typename Real>
void ComputePlanes(NeighbourList<Real>& list, const Fractional<Real>& centre,
                   const Mat3<Real>& cartmat);

// Determinant of the normals of planes i, j, k (rows in this order) and the
// three Cramer numerators of their common point. No test: the caller compares
// det with its tolerance and divides.
template <typename Real>
struct PlaneVertexResult {
  Real det, xn, yn, zn;
};
template <typename Real>
PlaneVertexResult<Real> PlaneVertex(const NeighbourList<Real>& list, int i, int j, int k);

// PlaneVertex in two steps, for loops over the third plane: the 2x2 minors of
// planes i and j, then the determinant and numerators with plane k. The same
// operations in the same order as PlaneVertex, so the same numbers.
template <typename Real>
struct PlanePairMinors {
  Real m1, m2, m3, m4, m5, m6;
};
template <typename Real>
inline PlanePairMinors<Real> PairMinors(const NeighbourList<Real>& list, int i, int j) {
  const auto& a = list.hnb;
  const auto& b = list.px;
  const auto& c = list.py;
  const auto& d = list.pz;
  return {c[i] * d[j] - d[i] * c[j], b[i] * d[j] - d[i] * b[j], b[i] * c[j] - c[i] * b[j],
          a[i] * d[j] - a[j] * d[i], a[i] * c[j] - a[j] * c[i], a[j] * b[i] - a[i] * b[j]};
}
template <typename Real>
inline PlaneVertexResult<Real> VertexWithThird(const NeighbourList<Real>& list,
                                               const PlanePairMinors<Real>& m, int k) {
  const Real a = list.hnb[k], b = list.px[k], c = list.py[k], d = list.pz[k];
  return {b * m.m1 - c * m.m2 + d * m.m3, a * m.m1 - c * m.m4 + d * m.m5,
          b * m.m4 - a * m.m2 + d * m.m6, a * m.m3 - b * m.m5 - c * m.m6};
}

// The component of the point (x, y, z) along the normal of plane `n`; the
// point lies beyond the plane when this exceeds the plane distance.
template <typename Real>
inline Real AlongNormal(const NeighbourList<Real>& list, int n, Real x, Real y, Real z) {
  return x * list.px[n] + y * list.py[n] + z * list.pz[n];
}

// Whether the normals of planes i and j are parallel or opposite: every
// component of their cross product at most epsX in magnitude.
template <typename Real>
inline bool NormalsParallel(const NeighbourList<Real>& list, int i, int j, Real epsX) {
  const Real c1 = list.px[i] * list.py[j] - list.py[i] * list.px[j];
  const Real c2 = list.px[i] * list.pz[j] - list.pz[i] * list.px[j];
  const Real c3 = list.py[i] * list.pz[j] - list.pz[i] * list.py[j];
  return std::abs(c1) <= epsX && std::abs(c2) <= epsX && std::abs(c3) <= epsX;
}

}  // namespace crystal
