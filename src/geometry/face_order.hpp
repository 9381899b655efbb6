#pragma once
// The cyclic order of the vertices of a planar face, shared by the faces of
// a Dirichlet domain and those of a coordination polyhedron.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <utility>

#include "geometry/limits.hpp"
#include "geometry/vec.hpp"
#include "textio/failure.hpp"

namespace crystal {

namespace face_order_detail {

// Below this angle (radians) two directions from the first vertex count as
// one, and a turn this close to a half turn as straight: the arc cosine of a
// rounded cosine does not tell their order or their side apart reliably.
template <typename Real>
inline constexpr Real kAngleMargin = Real(0.01);

// A vertex within this fraction of the face's extent (its largest distance
// from the first vertex) of the boundary of the polygon spanned by the other
// vertices counts as on that boundary, a corner or on an edge; one deeper
// inside lies inside the face. The same margin separates a turn of the cycle
// that is clearly convex or clearly reflex from one that is straight. It
// lies well above the rounding of the positions (single precision for the
// void program and the coordination polyhedra) and well below any distance
// that matters in a drawing or an area.
template <typename Real>
inline constexpr double kInPlaneTolerance = 1e-7;
template <>
inline constexpr double kInPlaneTolerance<float> = 1e-4;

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
// Returns the largest squared distance of a vertex from the first.
template <typename Real, typename Frame, typename PointOf>
Real OrderByAngleAtFirst(std::span<int> cycle, int n, const Vec3<Real, Frame>& normal,
                         PointOf& point, std::span<Real> fang) {
  const Vec3<Real, Frame> p1 = point(cycle[0]);
  const Vec3<Real, Frame> p2 = point(cycle[1]);
  const Real r1x = p2.x - p1.x, r1y = p2.y - p1.y, r1z = p2.z - p1.z;
  const Real r1len2 = r1x * r1x + r1y * r1y + r1z * r1z;
  const Real r1len = std::sqrt(r1len2);
  Real reach2 = r1len2;
  fang[1] = 0;
  for (int k = 2; k < n; ++k) {
    const Vec3<Real, Frame> pk = point(cycle[k]);
    const Real rkx = pk.x - p1.x, rky = pk.y - p1.y, rkz = pk.z - p1.z;
    const Real rklen2 = rkx * rkx + rky * rky + rkz * rkz;
    reach2 = std::max(reach2, rklen2);
    const Real rklen = std::sqrt(rklen2);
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
  return reach2;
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

// Twice the signed area of the triangle (a, b, c) projected on the face
// plane: positive where a, b, c turn counter-clockwise seen from the tip of
// `normal`, a unit vector.
template <typename Real, typename Frame>
Real TurnOf(const Vec3<Real, Frame>& a, const Vec3<Real, Frame>& b, const Vec3<Real, Frame>& c,
            const Vec3<Real, Frame>& normal) {
  const Real ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
  const Real wx = c.x - a.x, wy = c.y - a.y, wz = c.z - a.z;
  return (uy * wz - uz * wy) * normal.x + (uz * wx - ux * wz) * normal.y +
         (ux * wy - uy * wx) * normal.z;
}

// Whether the cycle cycle[0..n-1] (closed) is convex within the tolerance:
// no vertex lies behind the chord between the vertices before and after it
// by more than `tol`, and a vertex within tol of its chord lies ahead of the
// vertex before it, seen along the face plane, and the vertex after it
// ahead of it, so that the cycle nowhere folds back on itself.
template <typename Real, typename Frame, typename PointOf>
bool IsConvexCycle(std::span<const int> cycle, int n, const Vec3<Real, Frame>& normal,
                   PointOf& point, Real tol) {
  Vec3<Real, Frame> a = point(cycle[n - 1]);
  Vec3<Real, Frame> b = point(cycle[0]);
  for (int k = 0; k < n; ++k) {
    const Vec3<Real, Frame> c = point(cycle[k + 1 < n ? k + 1 : 0]);
    const Real turn = TurnOf(a, b, c, normal);
    const Real cx = c.x - a.x, cy = c.y - a.y, cz = c.z - a.z;
    // turn / |c - a| is the distance from the chord; compared squared.
    if (turn * turn > tol * tol * (cx * cx + cy * cy + cz * cz)) {
      if (turn < 0) return false;
    } else {
      const Real ix = b.x - a.x, iy = b.y - a.y, iz = b.z - a.z;
      const Real ox = c.x - b.x, oy = c.y - b.y, oz = c.z - b.z;
      const Real in = ix * normal.x + iy * normal.y + iz * normal.z;
      const Real out = ox * normal.x + oy * normal.y + oz * normal.z;
      if (!((ix * ox + iy * oy + iz * oz) - in * out > 0)) return false;
    }
    a = b;
    b = c;
  }
  return true;
}

// Moves the vertices that lie inside the face, deeper than the in-plane
// tolerance `tol` within the convex polygon of all the face's vertices
// projected on its plane, behind the others, and returns how many others
// there are: the corners and the vertices on an edge, which form the
// face's cycle. Where there is such an inner vertex both groups are left in
// ascending vertex order, so that the cycle starts at its lowest-numbered
// vertex; otherwise the order is not touched and n is returned. The
// decision is taken in double precision on the projection, so a puckered
// face is decided as if it were flat.
template <typename Real, typename Frame, typename PointOf>
int MoveInnerVerticesBack(std::span<int> cycle, int n, const Vec3<Real, Frame>& normal,
                          PointOf& point, Real tol) {
  if (n > MAXFV) throw textio::InternalFault("face order: more vertices than a face holds");
  // In-plane axes: e1 towards the vertex farthest from the first, e2 a
  // quarter turn counter-clockwise from it seen from the tip of the normal.
  const double nx = normal.x, ny = normal.y, nz = normal.z;
  const Vec3<Real, Frame> p1 = point(cycle[0]);
  std::array<double, MAXFV> dx{}, dy{}, dz{};
  int far = 0;
  double farthest = 0;
  for (int k = 0; k < n; ++k) {
    const Vec3<Real, Frame> p = point(cycle[k]);
    dx[k] = double(p.x) - double(p1.x);
    dy[k] = double(p.y) - double(p1.y);
    dz[k] = double(p.z) - double(p1.z);
    const double off = dx[k] * nx + dy[k] * ny + dz[k] * nz;
    const double ix = dx[k] - off * nx, iy = dy[k] - off * ny, iz = dz[k] - off * nz;
    const double r = ix * ix + iy * iy + iz * iz;
    if (r > farthest) {
      farthest = r;
      far = k;
    }
  }
  if (!(farthest > 0)) return n;
  const double off = dx[far] * nx + dy[far] * ny + dz[far] * nz;
  const double length = std::sqrt(farthest);
  const double ax = (dx[far] - off * nx) / length, ay = (dy[far] - off * ny) / length,
               az = (dz[far] - off * nz) / length;
  const double bx = ny * az - nz * ay, by = nz * ax - nx * az, bz = nx * ay - ny * ax;
  std::array<double, MAXFV> u{}, v{};
  for (int k = 0; k < n; ++k) {
    u[k] = dx[k] * ax + dy[k] * ay + dz[k] * az;
    v[k] = dx[k] * bx + dy[k] * by + dz[k] * bz;
  }
  // The strict corners of the projected polygon: Andrew's monotone chain,
  // counter-clockwise, points on a straight stretch left out.
  std::array<int, MAXFV> byU{};
  for (int k = 0; k < n; ++k) byU[k] = k;
  std::sort(byU.begin(), byU.begin() + n,
            [&](int a, int b) { return u[a] < u[b] || (u[a] == u[b] && v[a] < v[b]); });
  const auto cross = [&](int o, int a, int b) {
    return (u[a] - u[o]) * (v[b] - v[o]) - (v[a] - v[o]) * (u[b] - u[o]);
  };
  std::array<int, 2 * MAXFV> corner{};
  int corners = 0;
  for (int pass = 0; pass < 2; ++pass) {
    const int base = corners;
    for (int s = 0; s < n; ++s) {
      const int k = pass == 0 ? byU[s] : byU[n - 1 - s];
      while (corners - base >= 2 && cross(corner[corners - 2], corner[corners - 1], k) <= 0) {
        --corners;
      }
      corner[corners++] = k;
    }
    --corners;  // the last point of one chain starts the other
  }
  if (corners < 3) return n;  // all on one straight line: nothing lies inside
  // A vertex that is no corner lies in the polygon; inside when farther
  // than tol from every side.
  std::array<bool, MAXFV> inner{};
  int inside = 0;
  for (int k = 0; k < n; ++k) {
    bool nearSide = false;
    for (int s = 0; s < corners && !nearSide; ++s) {
      const int a = corner[s], b = corner[(s + 1) % corners];
      if (a == k || b == k) {
        nearSide = true;
        break;
      }
      const double ex = u[b] - u[a], ey = v[b] - v[a];
      const double edge2 = ex * ex + ey * ey;
      const double qx = u[k] - u[a], qy = v[k] - v[a];
      const double t = edge2 > 0 ? std::clamp((qx * ex + qy * ey) / edge2, 0.0, 1.0) : 0.0;
      const double rx = qx - t * ex, ry = qy - t * ey;
      nearSide = rx * rx + ry * ry <= double(tol) * double(tol);
    }
    inner[k] = !nearSide;
    inside += inner[k] ? 1 : 0;
  }
  if (inside == 0) return n;
  std::array<int, MAXFV> vertex{};
  std::copy_n(cycle.begin(), n, vertex.begin());
  int boundary = 0, back = n - inside;
  for (int k = 0; k < n; ++k) cycle[inner[k] ? back++ : boundary++] = vertex[k];
  std::sort(cycle.begin(), cycle.begin() + boundary);
  std::sort(cycle.begin() + boundary, cycle.begin() + n);
  return boundary;
}

}  // namespace face_order_detail

// Orders the n vertices of a planar face, cycle[0..n-1], into the cycle of
// its polygon, counter-clockwise seen from the tip of `normal` (a unit
// vector), and returns the length of the cycle. A vertex inside the polygon
// (farther than the in-plane tolerance from its boundary) is no part of the
// cycle: such vertices stand behind it, and the cycle starts at its own
// lowest-numbered vertex. A vertex on an edge stands between the edge's
// corners. The order is that of the signed angle about the first vertex
// (the angle at the first vertex between the direction to the second vertex
// and the direction to each later one, negative where the turn is
// clockwise; a selection sort from the second position on, the first of
// equal angles staying first) wherever those angles are clear of each other
// and give a convex cycle. Where they are not, because the first vertex
// lies on an edge between two others or on one line with two others, or a
// vertex nearly coincides with the first, the vertices are ordered by their
// angle about the centroid of the cycle's vertices instead. `point(v)`
// gives the position of vertex v; `fang` is scratch of at least n values.
template <typename Real, typename Frame, typename PointOf>
int OrderFaceCycle(std::span<int> cycle, int n, const Vec3<Real, Frame>& normal, PointOf point,
                   std::span<Real> fang) {
  using namespace face_order_detail;
  if (n < 3) return n;
  const Real reach2 = OrderByAngleAtFirst(cycle, n, normal, point, fang);
  const Real tol = static_cast<Real>(kInPlaneTolerance<Real> * std::sqrt(double(reach2)));
  if (!AngleOrderIsClear(std::span<const Real>(fang), n)) {
    OrderByAngleAboutCentroid(cycle, n, normal, point, fang);
  }
  const std::span<const int> ordered(cycle);
  if (IsConvexCycle(ordered, n, normal, point, tol)) return n;
  // A vertex inside the face, or an angle order folded by a vertex that
  // nearly coincides with the first.
  const int m = MoveInnerVerticesBack(cycle, n, normal, point, tol);
  if (m < n) {
    OrderByAngleAtFirst(cycle, m, normal, point, fang);
    if (AngleOrderIsClear(std::span<const Real>(fang), m) &&
        IsConvexCycle(ordered, m, normal, point, tol)) {
      return m;
    }
  }
  OrderByAngleAboutCentroid(cycle, m, normal, point, fang);
  return m;
}

}  // namespace crystal
