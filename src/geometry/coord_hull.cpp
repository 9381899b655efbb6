#include "geometry/coord_hull.hpp"

namespace crystal {

namespace {

// A plane through three neighbours, oriented away from the centre.
struct OrientedPlane {
  float ux, uy, uz;  // unit normal
  float h;           // distance from the centre, never negative
};

// How far the position of entry e lies beyond the plane (negative: on the
// centre's side).
float OffsetFromPlane(const OrientedPlane& plane, const Cartesian<float>& p) {
  return (plane.ux * p.x + plane.uy * p.y + plane.uz * p.z) - plane.h;
}

// A neighbour beyond the plane by more than EPSH: the plane cuts through the
// set of neighbours.
bool LiesBeyondPlane(float offset) { return offset > EPSH; }

// A neighbour within the puckering limit of the plane is a vertex of its face.
bool LiesOnFace(float offset, float pucklim) { return std::fabs(offset) < pucklim; }

bool IsVertexOf(const HullFaces& hull, int f, int e) {
  const auto first = hull.hiv[f].begin();
  return std::find(first, first + hull.hnv[f], e) != first + hull.hnv[f];
}

// A triple already found on an earlier face of more than three vertices
// would give that face again. (A face of three vertices holds no triple but
// the one that made it.)
bool OnEarlierFace(const HullFaces& hull, int i, int j, int k) {
  for (int f = 0; f < hull.nhf; ++f) {
    if (hull.hnv[f] == 3) continue;
    if (IsVertexOf(hull, f, i) && IsVertexOf(hull, f, j) && IsVertexOf(hull, f, k)) return true;
  }
  return false;
}

// The plane through entries i, j and k; false when the three are collinear
// or coincide (the normal shorter than EPSH).
bool PlaneThrough(const FaceTable& table, int i, int j, int k, OrientedPlane& plane) {
  const Cartesian<float> pi = EntryPosition(table, i);
  const Cartesian<float> pj = EntryPosition(table, j);
  const Cartesian<float> pk = EntryPosition(table, k);
  const float ax = pj.x - pi.x, ay = pj.y - pi.y, az = pj.z - pi.z;
  const float bx = pk.x - pi.x, by = pk.y - pi.y, bz = pk.z - pi.z;
  const float nx = ay * bz - az * by;
  const float ny = az * bx - ax * bz;
  const float nz = ax * by - ay * bx;
  const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (length < EPSH) return false;
  const float reach = nx * pi.x + ny * pi.y + nz * pi.z;
  const float s = reach < 0 ? -length : length;
  plane = {nx / s, ny / s, nz / s, reach / s};
  return true;
}

// No entry but the three lies beyond the plane.
bool Supports(const FaceTable& table, const OrientedPlane& plane, int i, int j, int k) {
  for (int e = 0; e < table.cnf; ++e) {
    if (e == i || e == j || e == k) continue;
    if (LiesBeyondPlane(OffsetFromPlane(plane, EntryPosition(table, e)))) return false;
  }
  return true;
}

// Records the plane as the next face, with every entry on it as a vertex.
HullStatus AddFace(const FaceTable& table, const OrientedPlane& plane, float pucklim,
                   HullFaces& hull) {
  if (hull.nhf == MAXFACE) return HullStatus::TooManyFaces;
  const int f = hull.nhf++;
  hull.hfx[f] = plane.ux;
  hull.hfy[f] = plane.uy;
  hull.hfz[f] = plane.uz;
  hull.hfd[f] = plane.h;
  hull.hnv[f] = 0;
  hull.hcv[f] = 0;
  for (int e = 0; e < table.cnf; ++e) {
    if (!LiesOnFace(OffsetFromPlane(plane, EntryPosition(table, e)), pucklim)) continue;
    if (hull.hnv[f] == MAXFV) return HullStatus::TooManyFaceVertices;
    hull.hiv[f][hull.hnv[f]++] = e;
    ++hull.nface[e];
  }
  return HullStatus::Built;
}

HullStatus FindSupportingPlanes(const FaceTable& table, float pucklim, HullFaces& hull) {
  const int n = table.cnf;
  for (int i = 0; i < n - 2; ++i) {
    for (int j = i + 1; j < n - 1; ++j) {
      for (int k = j + 1; k < n; ++k) {
        if (OnEarlierFace(hull, i, j, k)) continue;
        OrientedPlane plane;
        if (!PlaneThrough(table, i, j, k, plane)) continue;
        if (!Supports(table, plane, i, j, k)) continue;
        const HullStatus status = AddFace(table, plane, pucklim, hull);
        if (status != HullStatus::Built) return status;
      }
    }
  }
  return HullStatus::Built;
}

// Twice the area of a face whose cycle is ordered: the sum of the cross
// products of its fan triangles about the first vertex.
float TwiceFanArea(const FaceTable& table, const HullFaces& hull, int f) {
  const int n = hull.hcv[f];
  float a2 = 0;
  if (n < 3) return a2;
  const Cartesian<float> p1 = EntryPosition(table, hull.hiv[f][0]);
  for (int k = 1; k < n - 1; ++k) {
    const Cartesian<float> pb = EntryPosition(table, hull.hiv[f][k]);
    const Cartesian<float> pc = EntryPosition(table, hull.hiv[f][k + 1]);
    const float bx = pb.x - p1.x, by = pb.y - p1.y, bz = pb.z - p1.z;
    const float cx = pc.x - p1.x, cy = pc.y - p1.y, cz = pc.z - p1.z;
    const float nx = by * cz - bz * cy;
    const float ny = bz * cx - bx * cz;
    const float nz = bx * cy - by * cx;
    a2 = a2 + std::sqrt(nx * nx + ny * ny + nz * nz);
  }
  return a2;
}

}  // namespace

HullStatus BuildSupportingPlaneHull(const FaceTable& table, float pucklim, HullFaces& hull) {
  hull.nhf = 0;
  std::fill(hull.nface.begin(), hull.nface.begin() + table.cnf, std::int16_t{0});
  const HullStatus status = FindSupportingPlanes(table, pucklim, hull);
  if (status != HullStatus::Built) hull.nhf = 0;
  return status;
}

float OrderHullFacesAndMeasureVolume(const FaceTable& table, HullFaces& hull) {
  float vol = 0;
  const auto point = [&table](int e) { return EntryPosition(table, e); };
  for (int f = 0; f < hull.nhf; ++f) {
    const Cartesian<float> normal{hull.hfx[f], hull.hfy[f], hull.hfz[f]};
    hull.hcv[f] = OrderFaceCycle<float>(std::span<int>(hull.hiv[f]), hull.hnv[f], normal, point,
                                        std::span<float>(hull.fang));
    vol = vol + hull.hfd[f] * TwiceFanArea(table, hull, f) / 6.0f;
  }
  return vol;
}

bool SharesHullEdge(const HullFaces& hull, int i, int j) {
  for (int f = 0; f < hull.nhf; ++f) {
    const int n = hull.hcv[f];
    for (int k = 0; k < n; ++k) {
      if (hull.hiv[f][k] != i) continue;
      const int before = hull.hiv[f][(k + n - 1) % n];
      const int after = hull.hiv[f][(k + 1) % n];
      if (before == j || after == j) return true;
    }
  }
  return false;
}

}  // namespace crystal
