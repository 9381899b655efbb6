#pragma once
// The cyclic order of the vertices of a planar face, shared by the faces of
// a Dirichlet domain and those of a coordination polyhedron.
#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "geometry/vec.hpp"

namespace crystal {

namespace face_order_detail {

// Below this angle (radians) two directions from the first vertex count as
// one, and a turn this close to a half turn as straight: the arc cosine of a
// rounded cosine does not tell their order or their side apart reliably.
template <typename Real>
inline constexpr Real kAngleMargin = Real(0.01);

template <typename Real>
Real HalfTurn() {
  return Real(2) * std::acos(Real(0));
}

// Selection sort of positions 1..n-1 by key, the first of equal keys
// staying first.
template <typename Real>
void SortFromSecond(std::span<int> cycle, int n, std::span<Real> key) {
  for (int k = 1; k < n - 1; ++k) {
    Real smallest = Real(4.0);
    int at = k;
    for (int m = k; m < n; ++m) {
      if (key[m] < smallest) {
        smallest = key[m];
        at = m;
      }
    }
    std::swap(key[k], key[at]);
    std::swap(cycle[k], cycle[at]);
  }
}

// The signed angle at the first vertex between the direction to the second
// vertex and the direction to each later one, negative where the turn is
// clockwise seen from the tip of `normal`; the vertices sorted by it.
template <typename Real, typename Frame, typename PointOf>
void OrderByAngleAtFirst(std::span<int> cycle, int n, const Vec3<Real, Frame>& normal,
                         PointOf& point, std::span<Real> fang) {
  const Vec3<Real, Frame> p1 = point(cycle[0]);
  const Vec3<Real, Frame> p2 = point(cycle[1]);
  const Real r1x = p2.x - p1.x, r1y = p2.y - p1.y, r1z = p2.z - p1.z;
  const Real r1len = std::sqrt(r1x * r1x + r1y * r1y + r1z * r1z);
  fang[1] = 0;
  for (int k = 2; k < n; ++k) {
    const Vec3<Real, Frame> pk = point(cycle[k]);
    const Real rkx = pk.x - p1.x, rky = pk.y - p1.y, rkz = pk.z - p1.z;
    const Real rklen = std::sqrt(rkx * rkx + rky * rky + rkz * rkz);
    Real c = (r1x * rkx + r1y * rky + r1z * rkz) / (rklen * r1len);
    c = std::clamp(c, Real(-1), Real(1));
    Real angle = std::acos(c);
    const Real cx = r1y * rkz - r1z * rky;
    const Real cy = r1z * rkx - r1x * rkz;
    const Real cz = r1x * rky - r1y * rkx;
    if (cx * normal.x + cy * normal.y + cz * normal.z < 0) angle = -angle;
    fang[k] = angle;
  }
  SortFromSecond(cycle, n, fang);
}

// Whether the sorted angles at the first vertex give the polygon's cycle:
// the first vertex is a strict corner (the others spread over less than a
// half turn, clear of it) and no two others lie in one direction from it
// (clear of each other). Otherwise the first vertex lies on an edge between
// two others, or on one straight line with two others, or the second nearly
// coincides with it, and the sign or the order of the angles is decided by
// rounding.
template <typename Real>
bool AngleOrderIsClear(std::span<const Real> fang, int n) {
  const Real margin = kAngleMargin<Real>;
  if (fang[n - 1] - fang[1] >= HalfTurn<Real>() - margin) return false;
  for (int k = 1; k < n - 1; ++k) {
    if (fang[k + 1] - fang[k] < margin) return false;
  }
  return true;
}

// The vertices sorted by their angle about the centroid of the face,
// counter-clockwise seen from the tip of `normal`, counted from the
// direction to the first vertex, which stays first. Seen from a point
// inside a convex polygon every point of its boundary lies in a direction
// of its own, so the order is the polygon's cycle also where vertices lie on
// one straight line; and the centroid of the vertices lies inside.
template <typename Real, typename Frame, typename PointOf>
void OrderByAngleAboutCentroid(std::span<int> cycle, int n, const Vec3<Real, Frame>& normal,
                               PointOf& point, std::span<Real> key) {
  Real gx = 0, gy = 0, gz = 0;
  for (int k = 0; k < n; ++k) {
    const Vec3<Real, Frame> p = point(cycle[k]);
    gx += p.x;
    gy += p.y;
    gz += p.z;
  }
  gx /= Real(n);
  gy /= Real(n);
  gz /= Real(n);
  // In-plane axes: e1 towards the first vertex, e2 = normal x e1, a quarter
  // turn counter-clockwise from e1 seen from the tip of the normal.
  const Vec3<Real, Frame> p1 = point(cycle[0]);
  Real ax = p1.x - gx, ay = p1.y - gy, az = p1.z - gz;
  const Real off = ax * normal.x + ay * normal.y + az * normal.z;
  ax -= off * normal.x;
  ay -= off * normal.y;
  az -= off * normal.z;
  const Real bx = normal.y * az - normal.z * ay;
  const Real by = normal.z * ax - normal.x * az;
  const Real bz = normal.x * ay - normal.y * ax;
  // Keys: the counter-clockwise angle from the first vertex's direction, in
  // [0, 2 pi), less a half turn, so that they stay below the sort's start
  // value.
  const Real halfTurn = HalfTurn<Real>();
  key[0] = -halfTurn;
  for (int k = 1; k < n; ++k) {
    const Vec3<Real, Frame> p = point(cycle[k]);
    const Real dx = p.x - gx, dy = p.y - gy, dz = p.z - gz;
    Real angle = std::atan2(dx * bx + dy * by + dz * bz, dx * ax + dy * ay + dz * az);
    if (angle < 0) angle += Real(2) * halfTurn;
    key[k] = angle - halfTurn;
  }
  SortFromSecond(cycle, n, key);
}

}  // namespace face_order_detail

// Orders the n vertices of a planar face, cycle[0..n-1], into the cycle of
// the polygon, counter-clockwise seen from the tip of `normal`, the first
// vertex staying first. The order is that of the signed angle about the
// first vertex (the angle at the first vertex between the direction to the
// second vertex and the direction to each later one, negative where the
// turn is clockwise; a selection sort from the second position on, the
// first of equal angles staying first). Where those angles cannot fix the
// cycle, because the first vertex lies on an edge between two others or on
// one line with two others, the vertices are ordered by their angle about
// the face's centroid instead. `point(v)` gives the position of vertex v;
// `fang` is scratch of at least n values.
template <typename Real, typename Frame, typename PointOf>
void OrderFaceCycle(std::span<int> cycle, int n, const Vec3<Real, Frame>& normal, PointOf point,
                    std::span<Real> fang) {
  if (n < 3) return;
  face_order_detail::OrderByAngleAtFirst(cycle, n, normal, point, fang);
  if (face_order_detail::AngleOrderIsClear(std::span<const Real>(fang), n)) return;
  face_order_detail::OrderByAngleAboutCentroid(cycle, n, normal, point, fang);
}

}  // namespace crystal
