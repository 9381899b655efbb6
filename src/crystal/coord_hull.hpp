#pragma once
// The hull of a coordination polyhedron: the planes through three included
// neighbours that leave no included neighbour outside (supporting planes),
// each with every neighbour within the puckering limit of it as a vertex;
// the vertices of each face in cyclic order; the volume. Single precision
// throughout, in the internal length unit, positions taken from the
// FaceTable entries 0..cnf-1 (CCX, CCY, CCZ: centre -> neighbour).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "crystal/face_table.hpp"
#include "crystal/limits.hpp"
#include "crystal/settings.hpp"
#include "crystal/vec.hpp"

namespace crystal {

// The faces of one coordination polyhedron, refilled by every calculation.
struct HullFaces {
  int nhf = 0;
  std::array<float, MAXFACE> hfx{}, hfy{}, hfz{};  // outward unit normal
  std::array<float, MAXFACE> hfd{};                // plane distance from the centre, >= 0
  std::array<int, MAXFACE> hnv{};                  // vertices of the face
  // FaceTable entries (0-based) at the vertices: ascending when the face is
  // found, in cyclic order once the faces are ordered.
  std::array<std::array<int, MAXFV>, MAXFACE> hiv{};
  std::array<std::int16_t, MAXFACE> nface{};  // per entry: faces it is a vertex of
  std::array<float, MAXFV> fang{};            // scratch: signed vertex angles
};

enum class HullStatus {
  Built,
  TooManyFaces,         // a 101st supporting plane
  TooManyFaceVertices,  // a 31st neighbour on one supporting plane
};

// The position of FaceTable entry e relative to the centre.
inline Cartesian<float> EntryPosition(const FaceTable& table, int e) {
  return {table.ccx[e], table.ccy[e], table.ccz[e]};
}

// Finds the supporting planes of entries 0..cnf-1 (which the caller has
// checked against the table's capacity) and counts per entry the faces it
// lies on. `pucklim` is the puckering limit in the internal length unit.
// A stop drops the faces found so far (nhf is 0 afterwards).
HullStatus BuildSupportingPlaneHull(const FaceTable& table, float pucklim, HullFaces& hull);

// Puts the vertices of every hull face into cyclic order and returns the
// volume of the polyhedron: the sum over the faces of plane distance times
// twice the fan area, divided by 6.
float OrderHullFacesAndMeasureVolume(const FaceTable& table, HullFaces& hull);

// Whether entries i and j follow each other in the cyclic order of some
// hull face (the last position followed by the first).
bool SharesHullEdge(const HullFaces& hull, int i, int j);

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
