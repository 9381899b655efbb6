// The cyclic order of face vertices: faces whose first vertex is a strict
// corner come out exactly as the angle order about the first vertex gives
// them (a copy of that ordering is the reference here); faces whose first
// vertex lies inside an edge, or on one line with two other vertices, come
// out as the polygon's cycle in every orientation.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "geometry/coord_hull.hpp"
#include "geometry/face_order.hpp"

namespace {

using crystal::Cartesian;

// The ordering as it was before faces with a first vertex inside an edge were
// handled: signed angles about the first vertex, selection sort.
template <typename Real, typename PointOf>
void AngleOrderAtFirst(std::span<int> cycle, int n, const Cartesian<Real>& normal, PointOf point) {
  if (n < 3) return;
  std::array<Real, crystal::MAXFV> fang{};
  const Cartesian<Real> p1 = point(cycle[0]);
  const Cartesian<Real> p2 = point(cycle[1]);
  const Real r1x = p2.x - p1.x, r1y = p2.y - p1.y, r1z = p2.z - p1.z;
  const Real r1len = std::sqrt(r1x * r1x + r1y * r1y + r1z * r1z);
  fang[1] = 0;
  for (int k = 2; k < n; ++k) {
    const Cartesian<Real> pk = point(cycle[k]);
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

// A random orthonormal frame: two axes in the face plane and its normal.
struct PlaneFrame {
  std::array<double, 3> e1, e2, normal;
  std::array<double, 3> origin;
};

PlaneFrame RandomFrame(std::mt19937& rng) {
  std::normal_distribution<double> g(0, 1);
  std::array<double, 3> a{g(rng), g(rng), g(rng)}, b{g(rng), g(rng), g(rng)};
  const auto unit = [](std::array<double, 3> v) {
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return std::array<double, 3>{v[0] / l, v[1] / l, v[2] / l};
  };
  a = unit(a);
  const double d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  b = unit({b[0] - d * a[0], b[1] - d * a[1], b[2] - d * a[2]});
  const std::array<double, 3> n{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                                a[0] * b[1] - a[1] * b[0]};
  return {a, b, n, {g(rng), g(rng), g(rng)}};
}

template <typename Real>
Cartesian<Real> InPlane(const PlaneFrame& f, double u, double v) {
  return {Real(f.origin[0] + u * f.e1[0] + v * f.e2[0]),
          Real(f.origin[1] + u * f.e1[1] + v * f.e2[1]),
          Real(f.origin[2] + u * f.e1[2] + v * f.e2[2])};
}

template <typename Real>
Cartesian<Real> NormalOf(const PlaneFrame& f) {
  return {Real(f.normal[0]), Real(f.normal[1]), Real(f.normal[2])};
}

// Twice the fan area about the first vertex, as the hull measures it.
template <typename Real>
Real TwiceFanArea(const std::vector<Cartesian<Real>>& p, std::span<const int> cycle) {
  Real a2 = 0;
  const Cartesian<Real> p1 = p[cycle[0]];
  for (std::size_t k = 1; k + 1 < cycle.size(); ++k) {
    const Cartesian<Real> b = p[cycle[k]], c = p[cycle[k + 1]];
    const Real bx = b.x - p1.x, by = b.y - p1.y, bz = b.z - p1.z;
    const Real cx = c.x - p1.x, cy = c.y - p1.y, cz = c.z - p1.z;
    const Real nx = by * cz - bz * cy, ny = bz * cx - bx * cz, nz = bx * cy - by * cx;
    a2 = a2 + std::sqrt(nx * nx + ny * ny + nz * nz);
  }
  return a2;
}

template <typename Real>
bool SameBits(Real a, Real b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Whether, seen from the first of the ellipse points (u, v) = (ra cos t,
// rb sin t), no two others lie within 0.02 radians of one direction: well
// clear of the rounding of the angle order about the first vertex.
bool DirectionsFromFirstAreClear(const std::vector<double>& t, double ra, double rb) {
  std::vector<double> direction;
  for (std::size_t k = 1; k < t.size(); ++k) {
    direction.push_back(std::atan2(rb * (std::sin(t[k]) - std::sin(t[0])),
                                   ra * (std::cos(t[k]) - std::cos(t[0]))));
  }
  for (std::size_t a = 0; a < direction.size(); ++a) {
    for (std::size_t b = a + 1; b < direction.size(); ++b) {
      const double d = std::fabs(std::remainder(direction[a] - direction[b], 2 * M_PI));
      if (d < 0.02) return false;
    }
  }
  return true;
}

// Random convex polygons (points on an ellipse at random angles, so every
// vertex is a strict corner), labelled at random, in random planes.
template <typename Real>
void CheckRandomConvexPolygons(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> uni(0, 1);
  int unclear = 0;
  for (int trial = 0; trial < 4000; ++trial) {
    const int n = 3 + static_cast<int>(rng() % (crystal::MAXFV - 2));
    std::vector<double> angles(n);
    for (double& a : angles) a = 2 * M_PI * uni(rng);
    const double ra = 0.2 + 2 * uni(rng), rb = 0.2 + 2 * uni(rng);
    const PlaneFrame frame = RandomFrame(rng);
    std::vector<Cartesian<Real>> points;
    for (double a : angles) points.push_back(InPlane<Real>(frame, ra * std::cos(a), rb * std::sin(a)));
    std::array<int, crystal::MAXFV> expected{}, cycle{};
    std::iota(expected.begin(), expected.begin() + n, 0);
    const auto point = [&points](int v) { return points[v]; };
    const bool clear = DirectionsFromFirstAreClear(angles, ra, rb);
    if (clear) {
      AngleOrderAtFirst<Real>(std::span<int>(expected), n, NormalOf<Real>(frame), point);
    } else {
      // Two vertices in nearly one direction from vertex 0: the cycle of
      // the ellipse points, by their parameter from vertex 0 on.
      std::sort(expected.begin() + 1, expected.begin() + n, [&](int a, int b) {
        return std::fmod(angles[a] - angles[0] + 4 * M_PI, 2 * M_PI) <
               std::fmod(angles[b] - angles[0] + 4 * M_PI, 2 * M_PI);
      });
      ++unclear;
    }
    std::iota(cycle.begin(), cycle.begin() + n, 0);
    std::array<Real, crystal::MAXFV> scratch{};
    crystal::OrderFaceCycle<Real>(std::span<int>(cycle), n, NormalOf<Real>(frame), point,
                                  std::span<Real>(scratch));
    ASSERT_TRUE(std::equal(cycle.begin(), cycle.begin() + n, expected.begin()))
        << "seed " << seed << " trial " << trial << " n " << n << " clear " << clear;
    ASSERT_TRUE(SameBits(TwiceFanArea(points, std::span<const int>(cycle.data(), n)),
                         TwiceFanArea(points, std::span<const int>(expected.data(), n))));
  }
  // Both kinds are met often.
  EXPECT_GT(unclear, 1000);
  EXPECT_GT(4000 - unclear, 1000);
}

TEST(FaceOrder, StrictCornerFacesKeepTheAngleOrderAboutTheFirstVertex) {
  CheckRandomConvexPolygons<float>(1);
  CheckRandomConvexPolygons<double>(2);
}

// The same for a face of a hull: the directions from its first vertex, in
// its plane, computed in double from the single-precision positions.
bool DirectionsFromFirstAreClear(const std::vector<Cartesian<float>>& p,
                                 const std::array<int, crystal::MAXFV>& cycle, int n,
                                 const Cartesian<float>& normal) {
  const Cartesian<float> p1 = p[cycle[0]];
  std::array<double, 3> e1{}, e2{};
  const std::array<double, 3> u{normal.x, normal.y, normal.z};
  {
    const Cartesian<float> q = p[cycle[1]];
    std::array<double, 3> d{double(q.x) - p1.x, double(q.y) - p1.y, double(q.z) - p1.z};
    const double along = d[0] * u[0] + d[1] * u[1] + d[2] * u[2];
    for (int i = 0; i < 3; ++i) e1[i] = d[i] - along * u[i];
    e2 = {u[1] * e1[2] - u[2] * e1[1], u[2] * e1[0] - u[0] * e1[2], u[0] * e1[1] - u[1] * e1[0]};
  }
  std::vector<double> direction;
  for (int k = 1; k < n; ++k) {
    const Cartesian<float> q = p[cycle[k]];
    const std::array<double, 3> d{double(q.x) - p1.x, double(q.y) - p1.y, double(q.z) - p1.z};
    direction.push_back(std::atan2(d[0] * e2[0] + d[1] * e2[1] + d[2] * e2[2],
                                   d[0] * e1[0] + d[1] * e1[1] + d[2] * e1[2]));
  }
  const auto [low, high] = std::minmax_element(direction.begin(), direction.end());
  if (*high - *low > M_PI - 0.02) return false;
  for (std::size_t a = 0; a < direction.size(); ++a) {
    for (std::size_t b = a + 1; b < direction.size(); ++b) {
      if (std::fabs(direction[a] - direction[b]) < 0.02) return false;
    }
  }
  return true;
}

// Whole coordination hulls of random prisms (two random convex polygons, one
// above the other, no two points of one close together, so the top and bottom faces have many vertices and no
// vertex lies on an edge), neighbours numbered at random: the same faces in
// the same order and the same volume, bit for bit, as with the reference
// ordering, for every face that has no two vertices in nearly one direction
// from its first, and for every prism without such a face.
TEST(FaceOrder, HullsOfRandomPrismsKeepTheirOrderAndVolumeBits) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> uni(0, 1);
  int clearMultiVertexFaces = 0;
  int comparedVolumes = 0;  // prisms without a face that has two vertices in one direction
  for (int trial = 0; trial < 600; ++trial) {
    const int top = 3 + static_cast<int>(rng() % 12), bottom = 3 + static_cast<int>(rng() % 12);
    std::vector<Cartesian<float>> points;
    const double turn = 2 * M_PI * uni(rng);
    for (int layer = 0; layer < 2; ++layer) {
      const int n = layer == 0 ? top : bottom;
      const double z = layer == 0 ? 0.3 + uni(rng) : -0.3 - uni(rng);
      // Angles at least 0.1 apart: no two points nearly coincide.
      std::vector<double> gap(n);
      for (double& g : gap) g = uni(rng);
      const double spare = (2 * M_PI - 0.1 * n) / std::accumulate(gap.begin(), gap.end(), 0.0);
      double a = 2 * M_PI * uni(rng);
      for (int k = 0; k < n; ++k) {
        a += 0.1 + spare * gap[k];
        const double r = 0.3 + 0.2 * layer;
        const double x = r * std::cos(a), y = 0.7 * r * std::sin(a);
        points.push_back({float(x * std::cos(turn) - y * std::sin(turn)),
                          float(x * std::sin(turn) + y * std::cos(turn)), float(z)});
      }
    }
    std::shuffle(points.begin(), points.end(), rng);
    crystal::FaceTable table;
    table.cnf = table.filled = static_cast<int>(points.size());
    for (int e = 0; e < table.cnf; ++e) {
      table.entry[e].ccx = points[e].x;
      table.entry[e].ccy = points[e].y;
      table.entry[e].ccz = points[e].z;
    }
    crystal::HullFaces hull;
    ASSERT_EQ(crystal::BuildSupportingPlaneHull(table, 1e-3f, hull), crystal::HullStatus::Built);
    crystal::HullFaces reference = hull;
    float referenceVolume = 0;
    const auto point = [&points](int e) { return points[e]; };
    for (int f = 0; f < reference.nhf; ++f) {
      const int n = reference.hnv[f];
      AngleOrderAtFirst<float>(std::span<int>(reference.hiv[f]), n,
                               {reference.hfx[f], reference.hfy[f], reference.hfz[f]}, point);
      referenceVolume =
          referenceVolume +
          reference.hfd[f] * TwiceFanArea(points, std::span<const int>(reference.hiv[f].data(), n)) /
              6.0f;
    }
    const float volume = crystal::OrderHullFacesAndMeasureVolume(table, hull);
    bool allClear = true;
    for (int f = 0; f < hull.nhf; ++f) {
      const int n = hull.hnv[f];
      if (n > 3 && !DirectionsFromFirstAreClear(points, reference.hiv[f], n,
                                                {hull.hfx[f], hull.hfy[f], hull.hfz[f]})) {
        allClear = false;
        continue;
      }
      clearMultiVertexFaces += n > 3;
      ASSERT_TRUE(std::equal(hull.hiv[f].begin(), hull.hiv[f].begin() + n,
                             reference.hiv[f].begin()))
          << "trial " << trial << " face " << f;
    }
    if (!allClear) continue;
    ++comparedVolumes;
    ASSERT_TRUE(SameBits(volume, referenceVolume)) << "trial " << trial;
  }
  EXPECT_GT(clearMultiVertexFaces, 300);
  EXPECT_GT(comparedVolumes, 100);
}

// Polygons listed counter-clockwise in their own plane with vertex 0 inside
// an edge or at the start of a row of three: in every orientation the cycle
// starts at 0 and runs counter-clockwise.
TEST(FaceOrder, AFirstVertexOnAStraightLineWithTwoOthersGivesThePolygonsCycle) {
  struct Case {
    const char* what;
    std::vector<std::array<double, 3>> polygon;  // u, v, label, in counter-clockwise order
  };
  const std::vector<Case> cases = {
      {"inside an edge of a quadrangle", {{0, 0, 0}, {1, 0, 2}, {0.6, 1, 3}, {-1, 0, 1}}},
      {"inside an edge, off its middle", {{0.3, 0, 0}, {1, 0, 3}, {1, 1, 1}, {-1, 1, 4}, {-1, 0, 2}}},
      {"inside an edge of a triangle row", {{0, 0, 0}, {2, 0, 1}, {0, 1, 2}, {-0.5, 0, 3}}},
      {"a corner followed by a row", {{0, 0, 0}, {1, 0, 2}, {2, 0, 1}, {1, 1, 3}}},
      {"a corner ending a row", {{0, 0, 0}, {1, 1, 3}, {-2, 0, 2}, {-1, 0, 1}}},
      {"two rows of three, as in a prism face",
       {{0, 0, 0}, {-1, 0, 6}, {-0.6, -1, 5}, {0.2, -1, 1}, {1.2, -1, 3}, {1.4, 0, 4}, {0.4, 0, 2}}},
  };
  std::mt19937 rng(4);
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.polygon.size());
    std::vector<int> expected;  // labels from 0 on, counter-clockwise
    const auto zero = std::find_if(c.polygon.begin(), c.polygon.end(),
                                   [](const auto& p) { return p[2] == 0; });
    for (int k = 0; k < n; ++k) {
      expected.push_back(int((*(c.polygon.begin() + (zero - c.polygon.begin() + k) % n))[2]));
    }
    for (int trial = 0; trial < 500; ++trial) {
      const PlaneFrame frame = RandomFrame(rng);
      const double scale = std::pow(10.0, -1 + 2 * std::uniform_real_distribution<>(0, 1)(rng));
      std::vector<Cartesian<float>> pf(n);
      std::vector<Cartesian<double>> pd(n);
      for (const auto& p : c.polygon) {
        pf[int(p[2])] = InPlane<float>(frame, scale * p[0], scale * p[1]);
        pd[int(p[2])] = InPlane<double>(frame, scale * p[0], scale * p[1]);
      }
      std::array<int, crystal::MAXFV> cf{}, cd{};
      std::iota(cf.begin(), cf.begin() + n, 0);
      std::iota(cd.begin(), cd.begin() + n, 0);
      std::array<float, crystal::MAXFV> sf{};
      std::array<double, crystal::MAXFV> sd{};
      crystal::OrderFaceCycle<float>(std::span<int>(cf), n, NormalOf<float>(frame),
                                     [&pf](int v) { return pf[v]; }, std::span<float>(sf));
      crystal::OrderFaceCycle<double>(std::span<int>(cd), n, NormalOf<double>(frame),
                                      [&pd](int v) { return pd[v]; }, std::span<double>(sd));
      ASSERT_TRUE(std::equal(expected.begin(), expected.end(), cf.begin())) << c.what << " float";
      ASSERT_TRUE(std::equal(expected.begin(), expected.end(), cd.begin())) << c.what << " double";
    }
  }
}

// A face built in its own plane: the polygon's corners, vertices on its
// edges and vertices inside it, each vertex with its place along the
// boundary (corner k at k, a vertex on the edge from corner k at k + t),
// inner vertices without one. Twins are vertices at nearly one place.
struct BuiltFace {
  std::vector<std::array<double, 2>> uv;  // per vertex label
  std::vector<double> place;              // along the boundary; < 0: inside
  int corners = 0;
  double area = 0;  // of the polygon
};

// Corners on an ellipse at angles at least 0.25 apart; `onEdges` vertices on
// its edges, away from the corners; `inside` vertices well inside (at least
// a tenth of the smaller radius from every edge); `twins` copies of random
// boundary vertices moved by `twinGap` (relative to the face's size) in a
// random direction; all labels shuffled.
BuiltFace BuildFace(std::mt19937& rng, int corners, int onEdges, int inside, int twins,
                    double twinGap) {
  std::uniform_real_distribution<double> uni(0, 1);
  BuiltFace face;
  face.corners = corners;
  const double ra = 0.5 + uni(rng), rb = 0.5 + uni(rng);
  std::vector<double> gap(corners);
  for (double& g : gap) g = uni(rng);
  const double spare = (2 * M_PI - 0.25 * corners) / std::accumulate(gap.begin(), gap.end(), 0.0);
  double a = 2 * M_PI * uni(rng);
  std::vector<std::array<double, 2>> corner;
  for (int k = 0; k < corners; ++k) {
    a += 0.25 + spare * gap[k];
    corner.push_back({ra * std::cos(a), rb * std::sin(a)});
  }
  for (int k = 0; k < corners; ++k) {
    const auto& p = corner[k];
    const auto& q = corner[(k + 1) % corners];
    face.area += 0.5 * (p[0] * q[1] - p[1] * q[0]);
  }
  struct Vertex {
    std::array<double, 2> uv;
    double place;
  };
  std::vector<Vertex> v;
  for (int k = 0; k < corners; ++k) v.push_back({corner[k], double(k)});
  for (int e = 0; e < onEdges; ++e) {
    const int k = static_cast<int>(rng() % corners);
    const double t = 0.1 + 0.8 * uni(rng);
    const auto& p = corner[k];
    const auto& q = corner[(k + 1) % corners];
    v.push_back({{p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1])}, k + t});
  }
  // A thin polygon may hold fewer inner vertices than asked for.
  const double margin = 0.1 * std::min(ra, rb);
  for (int placed = 0, tries = 0; placed < inside && tries < 1000; ++tries) {
    const std::array<double, 2> p{ra * (2 * uni(rng) - 1), rb * (2 * uni(rng) - 1)};
    bool deep = true;
    for (int k = 0; k < corners && deep; ++k) {
      const auto& c = corner[k];
      const auto& d = corner[(k + 1) % corners];
      const double ex = d[0] - c[0], ey = d[1] - c[1];
      deep = (ex * (p[1] - c[1]) - ey * (p[0] - c[0])) / std::hypot(ex, ey) > margin;
    }
    if (!deep) continue;
    v.push_back({p, -1});
    ++placed;
  }
  const int boundary = corners + onEdges;
  for (int t = 0; t < twins; ++t) {
    const Vertex& of = v[rng() % boundary];
    const double turn = 2 * M_PI * uni(rng);
    const double r = twinGap * std::max(ra, rb);
    v.push_back({{of.uv[0] + r * std::cos(turn), of.uv[1] + r * std::sin(turn)}, of.place});
  }
  std::shuffle(v.begin(), v.end(), rng);
  for (const Vertex& x : v) {
    face.uv.push_back(x.uv);
    face.place.push_back(x.place);
  }
  return face;
}

// Checks an ordered face: `count` vertices in the cycle, which holds every
// vertex on the boundary, starts at the lowest-numbered of them and runs
// counter-clockwise (twins in either order); the inner vertices behind it
// in ascending order.
::testing::AssertionResult IsTheCycleOf(const BuiltFace& face, std::span<const int> cycle,
                                        int count) {
  const int n = static_cast<int>(face.place.size());
  std::vector<int> boundary, inner;
  for (int v = 0; v < n; ++v) (face.place[v] < 0 ? inner : boundary).push_back(v);
  if (count != static_cast<int>(boundary.size())) {
    return ::testing::AssertionFailure() << "cycle of " << count << " for " << boundary.size();
  }
  if (!std::equal(inner.begin(), inner.end(), cycle.begin() + count)) {
    return ::testing::AssertionFailure() << "inner vertices not behind the cycle";
  }
  if (cycle[0] != boundary[0]) return ::testing::AssertionFailure() << "starts at " << cycle[0];
  const double start = face.place[cycle[0]];
  double last = 0;
  for (int k = 1; k < count; ++k) {
    double along = std::fmod(face.place[cycle[k]] - start + face.corners, face.corners);
    // A twin of the first vertex may close the cycle.
    if (along == 0 && k > 1 && last > 0) along = face.corners;
    if (along < last) {
      return ::testing::AssertionFailure() << "position " << k << " goes back";
    }
    last = along;
  }
  return ::testing::AssertionSuccess();
}

// Faces with vertices on their edges, inside them and nearly coinciding
// with others (closer than the in-plane tolerance, a twin of the first
// vertex among them), puckered off their plane, in random planes and sizes:
// the cycle of the polygon, inner vertices behind it, and the fan area of
// the cycle that of the polygon.
template <typename Real>
void CheckFacesWithInnerAndNearlyCoincidentVertices(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> uni(0, 1);
  const double tolerance = crystal::face_order_detail::kInPlaneTolerance<Real>;
  int withInner = 0, withTwins = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    const int corners = 3 + static_cast<int>(rng() % 10);
    const int onEdges = static_cast<int>(rng() % 4);
    const int inside = trial % 3 == 0 ? 0 : 1 + static_cast<int>(rng() % 8);
    const int twins = trial % 4 == 0 ? 1 + static_cast<int>(rng() % 2) : 0;
    const BuiltFace face = BuildFace(rng, corners, onEdges, inside, twins, 0.05 * tolerance);
    const int n = static_cast<int>(face.uv.size());
    if (n > crystal::MAXFV) continue;
    withInner += std::count_if(face.place.begin(), face.place.end(), [](double p) { return p < 0; }) > 0;
    withTwins += twins > 0;
    const PlaneFrame frame = RandomFrame(rng);
    const double scale = std::pow(10.0, -1 + 2 * uni(rng));
    const double pucker = trial % 5 == 0 ? 0.05 * scale : 0;
    std::vector<Cartesian<Real>> points;
    for (const auto& uv : face.uv) {
      const double off = pucker * (2 * uni(rng) - 1);
      Cartesian<Real> p = InPlane<Real>(frame, scale * uv[0], scale * uv[1]);
      p.x += Real(off * frame.normal[0]);
      p.y += Real(off * frame.normal[1]);
      p.z += Real(off * frame.normal[2]);
      points.push_back(p);
    }
    std::array<int, crystal::MAXFV> cycle{};
    std::iota(cycle.begin(), cycle.begin() + n, 0);
    std::array<Real, crystal::MAXFV> scratch{};
    const int count = crystal::OrderFaceCycle<Real>(
        std::span<int>(cycle), n, NormalOf<Real>(frame), [&points](int v) { return points[v]; },
        std::span<Real>(scratch));
    ASSERT_TRUE(IsTheCycleOf(face, std::span<const int>(cycle.data(), n), count))
        << "seed " << seed << " trial " << trial;
    if (pucker > 0) continue;  // the fan of a puckered face is no plane polygon
    const double fan = TwiceFanArea(points, std::span<const int>(cycle.data(), count)) / 2;
    const double area = face.area * scale * scale;
    ASSERT_NEAR(fan, area, 1e-3 * area) << "trial " << trial;
  }
  EXPECT_GT(withInner, 1500);
  EXPECT_GT(withTwins, 500);
}

TEST(FaceOrder, InnerVerticesStandBehindTheCycleAndTwinsInIt) {
  CheckFacesWithInnerAndNearlyCoincidentVertices<float>(5);
  CheckFacesWithInnerAndNearlyCoincidentVertices<double>(6);
}

// The first two vertices nearly coincide and the direction between them
// points into the face, so the angles about the first vertex are clear of
// each other but give a folded cycle (1 0 ... with the far vertices on both
// sides): the polygon's cycle all the same, its area kept.
TEST(FaceOrder, ATwinOfTheFirstVertexPointingIntoTheFace) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 500; ++trial) {
    const PlaneFrame frame = RandomFrame(rng);
    // Triangle (0, 0), (1, -0.6), (1, 0.8) with the twin of vertex 0 a
    // hundred-thousandth along (1, 0.3).
    const std::vector<std::array<double, 2>> uv = {{0, 0}, {1e-5, 0.3e-5}, {1, -0.6}, {1, 0.8}};
    std::vector<Cartesian<float>> points;
    for (const auto& p : uv) points.push_back(InPlane<float>(frame, p[0], p[1]));
    std::array<int, crystal::MAXFV> cycle{0, 1, 2, 3};
    std::array<float, crystal::MAXFV> scratch{};
    const int count = crystal::OrderFaceCycle<float>(
        std::span<int>(cycle), 4, NormalOf<float>(frame), [&points](int v) { return points[v]; },
        std::span<float>(scratch));
    ASSERT_EQ(count, 4);
    const std::vector<int> got(cycle.begin(), cycle.begin() + 4);
    ASSERT_TRUE(got == (std::vector<int>{0, 1, 2, 3}) || got == (std::vector<int>{0, 2, 3, 1}))
        << got[0] << got[1] << got[2] << got[3];
    ASSERT_NEAR(TwiceFanArea(points, std::span<const int>(cycle.data(), 4)), 1.4f, 1e-4f);
  }
}

}  // namespace
