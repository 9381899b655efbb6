#pragma once
// The cyclic order of the vertices of a planar face, shared by the faces of
// a Dirichlet domain and those of a coordination polyhedron.
#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "geometry/vec.hpp"

namespace crystal {

// Orders the n vertices of a planar face, cycle[0..n-1], by their signed
// angle about the first vertex: the angle at the first vertex between the
// direction to the second vertex and the direction to each later one,
// negative where the turn is clockwise seen from the tip of `normal`. A
// selection sort from the second position on (the first of equal angles
// staying first) gives a cycle that starts at the first vertex and runs
// counter-clockwise seen from the tip of `normal`. `point(v)` gives the
// position of vertex v; `fang` is scratch of at least n values.
template <typename Real, typename Frame, typename PointOf>
void OrderFaceCycle(std::span<int> cycle, int n, const Vec3<Real, Frame>& normal, PointOf point,
                    std::span<Real> fang) {
  if (n < 3) return;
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
  for (int k = 1; k < n - 1; ++k) {
    Real smallest = Real(4.0);
    int at = k;
    for (int m = k; m < n; ++m) {
      if (fang[m] < smallest) {
        smallest = fang[m];
        at = m;
      }
    }
    std::swap(fang[k], fang[at]);
    std::swap(cycle[k], cycle[at]);
  }
}

}  // namespace crystal
