#include "geometry/domain_cut.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "geometry/lanes.hpp"
#include "geometry/neighbours.hpp"

namespace crystal {

namespace {

template <typename Real>
Real LengthOf(Real x, Real y, Real z) {
  return std::sqrt(x * x + y * y + z * z);
}

// The fourth plane closes the tetrahedron when its determinant is clearly
// non-zero and of the sign opposite to the first.
template <typename Real>
bool ClosesTetrahedron(Real det1, Real detk, Real epsC) {
  return std::abs(detk) > epsC && det1 * detk < -epsC;
}

template <typename Real>
void StoreVertex(DomainVertexTable<Real>& v, int at, const PlaneVertexResult<Real>& p) {
  v.vx[at] = p.xn / p.det;
  v.vy[at] = p.yn / p.det;
  v.vz[at] = p.zn / p.det;
  v.vr[at] = LengthOf(v.vx[at], v.vy[at], v.vz[at]);
}

// The planes that shape the polyhedron so far, in ascending plane number,
// with their normals and their limits (plane distance + EPSP) side by side in
// columns, so that the inside test runs over contiguous values, several
// planes at a time. Past the last plane the columns hold planes no point lies
// beyond (zero normal, infinite limit) up to a whole group; the rest is never
// read, so the columns are left uninitialised.
template <typename Real>
struct UsedPlanes {
  static constexpr int kLanes = crystal::kLanes<Real>;  // planes tested at once
  std::array<int, MAXNB> plane;
  std::array<Real, MAXNB + kLanes> nx, ny, nz, limit;
  int count = 0;
  void Add(const NeighbourList<Real>& list, int n, Real epsP) {
    int at = count;
    while (at > 0 && plane[at - 1] > n) {
      plane[at] = plane[at - 1];
      nx[at] = nx[at - 1];
      ny[at] = ny[at - 1];
      nz[at] = nz[at - 1];
      limit[at] = limit[at - 1];
      --at;
    }
    plane[at] = n;
    nx[at] = list.px[n];
    ny[at] = list.py[n];
    nz[at] = list.pz[n];
    limit[at] = list.hnb[n] + epsP;
    ++count;
    for (int k = count; k < count + kLanes - 1; ++k) {
      nx[k] = ny[k] = nz[k] = Real(0);
      limit[k] = std::numeric_limits<Real>::infinity();
    }
  }
  // Whether the point lies beyond used plane u; the same operations as
  // AlongNormal(list, plane[u], x, y, z) > hnb + EPSP.
  bool Beyond(int u, Real x, Real y, Real z) const {
    return x * nx[u] + y * ny[u] + z * nz[u] > limit[u];
  }
  // The first of the planes u .. u + kLanes - 1 the point lies beyond, or
  // -1: each lane computes what Beyond computes.
  int FirstBeyond(int u, Real x, Real y, Real z) const {
    const auto beyond = x * LoadLanes(&nx[u]) + y * LoadLanes(&ny[u]) + z * LoadLanes(&nz[u]) >
                        LoadLanes(&limit[u]);
    for (int k = 0; k < kLanes; ++k) {
      if (beyond[k]) return u + k;
    }
    return -1;
  }
};

// Removes the vertices beyond plane i (by more than EPSC); the others keep
// their order. Returns whether any was removed.
template <typename Real>
bool RemoveCutVertices(const NeighbourList<Real>& list, int i, Real epsC,
                       DomainVertexTable<Real>& v) {
  const Real limit = list.hnb[i] + epsC;
  int j = 0;
  while (j < v.nv && !(AlongNormal(list, i, v.vx[j], v.vy[j], v.vz[j]) > limit)) ++j;
  if (j == v.nv) return false;
  // The vertices kept move down over the removed ones in one pass.
  int kept = j;
  for (++j; j < v.nv; ++j) {
    if (AlongNormal(list, i, v.vx[j], v.vy[j], v.vz[j]) > limit) continue;
    v.vx[kept] = v.vx[j];
    v.vy[kept] = v.vy[j];
    v.vz[kept] = v.vz[j];
    v.vr[kept] = v.vr[j];
    ++kept;
  }
  v.nv = kept;
  return true;
}

// Whether the point lies inside every used plane (by at most EPSP beyond).
// The answer does not depend on the order the planes are tried in, so the
// plane that last turned a point away (`rejecting`, a position in `used`) is
// tried first: the points of one cutting plane tend to lie beyond the same
// few planes.
template <typename Real>
bool InsideUsedPlanes(const UsedPlanes<Real>& used, Real x, Real y, Real z, int& rejecting) {
  if (rejecting < used.count && used.Beyond(rejecting, x, y, z)) return false;
  // The plane just tried is tried again among the others; it turns nothing
  // away there.
  for (int u = 0; u < used.count; u += UsedPlanes<Real>::kLanes) {
    const int beyond = used.FirstBeyond(u, x, y, z);
    if (beyond >= 0) {
      rejecting = beyond;
      return false;
    }
  }
  return true;
}

template <typename Real>
bool CoincidesWithVertex(const DomainVertexTable<Real>& v, Real x, Real y, Real z, Real epsP) {
  for (int l = 0; l < v.nv; ++l) {
    if (std::abs(x - v.vx[l]) < epsP && std::abs(y - v.vy[l]) < epsP &&
        std::abs(z - v.vz[l]) < epsP) {
      return true;
    }
  }
  return false;
}

// The common points of planes i, a and every used plane b after a up to
// plane m, in that order: computed first for all b in one loop without
// branches (so that the divisions of successive points overlap), then tested.
template <typename Real>
struct PointsWithPair {
  std::array<Real, MAXNB> x, y, z;
  std::array<bool, MAXNB> determined;  // |det| > EPSP
  int count = 0;
};

template <typename Real>
void ComputePointsWithPair(const NeighbourList<Real>& list, const UsedPlanes<Real>& used, int i,
                           int a, int m, Real epsP, PointsWithPair<Real>& points) {
  const PlanePairMinors<Real> minors = PairMinors(list, i, used.plane[a]);
  int n = 0;
  for (int b = a + 1; b < used.count && used.plane[b] <= m; ++b, ++n) {
    const PlaneVertexResult<Real> p = VertexWithThird(list, minors, used.plane[b]);
    const bool determined = !(std::abs(p.det) <= epsP);
    // An undetermined point is never used; its divisor is replaced so that
    // nothing is divided by zero.
    const Real det = determined ? p.det : Real(1);
    points.x[n] = p.xn / det;
    points.y[n] = p.yn / det;
    points.z[n] = p.zn / det;
    points.determined[n] = determined;
  }
  points.count = n;
}

// The new vertices of cutting plane i: its common points with every pair of
// used planes up to plane m that lie inside all used planes and are new.
// False at the 101st vertex.
template <typename Real>
bool AddNewVertices(const NeighbourList<Real>& list, const UsedPlanes<Real>& used, int i, int m,
                    const Settings<Real>& settings, DomainVertexTable<Real>& v) {
  const Real epsP = settings.epsP;
  int rejecting = 0;
  PointsWithPair<Real> points;
  for (int a = 0; a < used.count && used.plane[a] < m; ++a) {
    ComputePointsWithPair(list, used, i, a, m, epsP, points);
    for (int k = 0; k < points.count; ++k) {
      if (!points.determined[k]) continue;
      const Real x = points.x[k];
      const Real y = points.y[k];
      const Real z = points.z[k];
      if (!InsideUsedPlanes(used, x, y, z, rejecting)) continue;
      if (CoincidesWithVertex(v, x, y, z, epsP)) continue;
      v.vx[v.nv] = x;
      v.vy[v.nv] = y;
      v.vz[v.nv] = z;
      v.vr[v.nv] = LengthOf(x, y, z);
      ++v.nv;
      if (v.nv > MAXVERT) return false;
    }
  }
  return true;
}

}  // namespace

template <typename Real>
bool FindStartTetrahedron(NeighbourList<Real>& list, const Settings<Real>& settings,
                          DomainVertexTable<Real>& vertices) {
  const int n = list.nnb;
  for (int i1 = 0; i1 < n - 3; ++i1) {
    for (int i2 = i1 + 1; i2 < n - 2; ++i2) {
      if (NormalsParallel(list, i1, i2, settings.epsX)) continue;
      const PlanePairMinors<Real> minors = PairMinors(list, i1, i2);
      for (int i3 = i2 + 1; i3 < n - 1; ++i3) {
        const PlaneVertexResult<Real> v1 = VertexWithThird(list, minors, i3);
        if (std::abs(v1.det) <= settings.epsX) continue;
        for (int i4 = i3 + 1; i4 < n; ++i4) {
          const PlaneVertexResult<Real> v2 = VertexWithThird(list, minors, i4);
          if (!ClosesTetrahedron(v1.det, v2.det, settings.epsC)) continue;
          const PlaneVertexResult<Real> v3 = PlaneVertex(list, i1, i4, i3);
          if (!ClosesTetrahedron(v1.det, v3.det, settings.epsC)) continue;
          const PlaneVertexResult<Real> v4 = PlaneVertex(list, i2, i3, i4);
          if (!ClosesTetrahedron(v1.det, v4.det, settings.epsC)) continue;
          StoreVertex(vertices, 0, v1);
          StoreVertex(vertices, 1, v2);
          StoreVertex(vertices, 2, v3);
          StoreVertex(vertices, 3, v4);
          vertices.nv = 4;
          vertices.rmax = LargestVertexDistance(vertices);
          vertices.tetra = {i1, i2, i3, i4};
          for (int p : vertices.tetra) list.used[p] = true;
          return true;
        }
      }
    }
  }
  return false;
}

template <typename Real>
CutOutcome CutWithPlanes(NeighbourList<Real>& list, const Settings<Real>& settings,
                         DomainVertexTable<Real>& vertices) {
  UsedPlanes<Real> used;
  for (int p : vertices.tetra) used.Add(list, p, settings.epsP);
  for (int i = 0; i < list.nnb; ++i) {
    // The list is sorted: once a plane lies beyond every vertex, all later do.
    if (list.hnb[i] > vertices.rmax - settings.epsP) return {};
    if (!RemoveCutVertices(list, i, settings.epsC, vertices)) continue;
    list.used[i] = true;
    used.Add(list, i, settings.epsP);
    // Every plane used before plane i has a number up to m.
    const int m = std::max(vertices.tetra[3], i - 1);
    if (!AddNewVertices(list, used, i, m, settings, vertices)) {
      return {StopKind::DomainVerticesFull, false};
    }
    vertices.rmax = LargestVertexDistance(vertices);
  }
  return {StopKind::None, true};
}

template <typename Real>
CutOutcome BuildPolyhedron(NeighbourList<Real>& list, const Settings<Real>& settings,
                           DomainVertexTable<Real>& vertices) {
  vertices.nv = 0;
  vertices.rmax = 0;
  if (!FindStartTetrahedron(list, settings, vertices)) return {StopKind::NoTetrahedron, false};
  return CutWithPlanes(list, settings, vertices);
}

#define CRYSTAL_DOMAIN_CUT_INSTANTIATE(Real)                                             \
  template bool FindStartTetrahedron<Real>(NeighbourList<Real>&, const Settings<Real>&,  \
                                           DomainVertexTable<Real>&);                    \
  template CutOutcome CutWithPlanes<Real>(NeighbourList<Real>&, const Settings<Real>&,   \
                                          DomainVertexTable<Real>&);                     \
  template CutOutcome BuildPolyhedron<Real>(NeighbourList<Real>&, const Settings<Real>&, \
                                            DomainVertexTable<Real>&);

CRYSTAL_DOMAIN_CUT_INSTANTIATE(float)
CRYSTAL_DOMAIN_CUT_INSTANTIATE(double)

#undef CRYSTAL_DOMAIN_CUT_INSTANTIATE

}  // namespace crystal
