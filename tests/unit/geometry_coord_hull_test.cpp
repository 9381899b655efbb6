#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/coord_hull.hpp"

namespace {

using crystal::Cartesian;
using crystal::FaceTable;
using crystal::HullFaces;
using crystal::HullStatus;
using Points = std::vector<Cartesian<float>>;

FaceTable TableOf(const Points& points) {
  FaceTable t;
  t.cnf = t.filled = static_cast<int>(points.size());
  for (int e = 0; e < t.cnf; ++e) {
    t.entry[e].ccx = points[e].x;
    t.entry[e].ccy = points[e].y;
    t.entry[e].ccz = points[e].z;
    t.entry[e].cdist = std::sqrt(points[e].x * points[e].x + points[e].y * points[e].y +
                           points[e].z * points[e].z);
  }
  return t;
}

Points Octahedron(float r) {
  return {{r, 0, 0}, {-r, 0, 0}, {0, r, 0}, {0, -r, 0}, {0, 0, r}, {0, 0, -r}};
}

Points Cube(float half) {
  Points p;
  for (float x : {-half, half})
    for (float y : {-half, half})
      for (float z : {-half, half}) p.push_back({x, y, z});
  return p;
}

// A box whose top corner (-1, -1) stands 0.1 above the plane of the other
// three top corners.
Points PuckeredBox() {
  return {{1, 1, 1},  {-1, 1, 1},  {1, -1, 1},  {-1, -1, 1.1f},
          {1, 1, -1}, {-1, 1, -1}, {1, -1, -1}, {-1, -1, -1}};
}

// Points spread over the unit sphere, no four of them on one plane.
Points SpherePoints(int n) {
  Points p;
  const float golden = 2.39996323f;
  for (int i = 0; i < n; ++i) {
    const float z = 1 - (2.0f * i + 1) / n;
    const float r = std::sqrt(1 - z * z);
    p.push_back({r * std::cos(golden * i), r * std::sin(golden * i), z});
  }
  return p;
}

// n points on a circle in the plane z = 1, and an apex below the centre.
Points Cone(int n) {
  Points p;
  for (int i = 0; i < n; ++i) {
    const float a = 6.2831853f * i / n;
    p.push_back({std::cos(a), std::sin(a), 1});
  }
  p.push_back({0, 0, -1});
  return p;
}

std::vector<int> VertexCounts(const HullFaces& hull) {
  std::vector<int> counts(hull.hnv.begin(), hull.hnv.begin() + hull.nhf);
  std::sort(counts.begin(), counts.end());
  return counts;
}

struct ShapeCase {
  const char* name;
  Points points;
  float pucklim;
  std::vector<int> vertexCounts;  // sorted
  int facesPerEntry;              // -1: not checked
  float volume;                   // < 0: not checked
};

TEST(CoordHull, FacesAndVolumeOfClosedShapes) {
  const std::vector<ShapeCase> cases = {
      {"octahedron", Octahedron(1.5f), 0.2f, std::vector<int>(8, 3), 4, 4.0f / 3 * 3.375f},
      {"cube", Cube(1), 0.2f, std::vector<int>(6, 4), 3, 8},
      {"puckered face within the limit", PuckeredBox(), 0.2f, std::vector<int>(6, 4), -1, -1},
      {"puckered face beyond the limit", PuckeredBox(), 0.05f, {3, 3, 4, 4, 4, 4, 4}, -1, -1},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const FaceTable table = TableOf(c.points);
    HullFaces hull;
    ASSERT_EQ(crystal::BuildSupportingPlaneHull(table, c.pucklim, hull), HullStatus::Built);
    EXPECT_EQ(VertexCounts(hull), c.vertexCounts);
    if (c.facesPerEntry >= 0) {
      for (int e = 0; e < table.cnf; ++e) EXPECT_EQ(hull.nface[e], c.facesPerEntry);
    }
    const float vol = crystal::OrderHullFacesAndMeasureVolume(table, hull);
    if (c.volume >= 0) {
      EXPECT_NEAR(vol, c.volume, 1e-5f * c.volume);
    }
  }
}

// Each ordered face starts at its lowest entry and runs counter-clockwise
// seen from outside; its normal points away from the centre.
TEST(CoordHull, OrderedFacesRunCounterClockwiseFromOutside) {
  for (const Points& points : {Octahedron(1), Cube(1), PuckeredBox(), SpherePoints(20)}) {
    const FaceTable table = TableOf(points);
    HullFaces hull;
    ASSERT_EQ(crystal::BuildSupportingPlaneHull(table, 1e-4f, hull), HullStatus::Built);
    const std::array<int, crystal::MAXFACE> found = hull.hnv;
    crystal::OrderHullFacesAndMeasureVolume(table, hull);
    for (int f = 0; f < hull.nhf; ++f) {
      const int n = hull.hnv[f];
      ASSERT_EQ(n, found[f]);
      const auto& v = hull.hiv[f];
      EXPECT_EQ(*std::min_element(v.begin(), v.begin() + n), v[0]);
      EXPECT_GE(hull.hfd[f], 0);
      for (int k = 0; k < n; ++k) {
        const auto a = crystal::EntryPosition(table, v[k]);
        const auto b = crystal::EntryPosition(table, v[(k + 1) % n]);
        const auto c = crystal::EntryPosition(table, v[(k + 2) % n]);
        const float bx = b.x - a.x, by = b.y - a.y, bz = b.z - a.z;
        const float cx = c.x - a.x, cy = c.y - a.y, cz = c.z - a.z;
        const float turn = (by * cz - bz * cy) * hull.hfx[f] + (bz * cx - bx * cz) * hull.hfy[f] +
                           (bx * cy - by * cx) * hull.hfz[f];
        EXPECT_GT(turn, 0) << "face " << f << " position " << k;
      }
    }
  }
}

TEST(CoordHull, EdgesFollowTheCyclicOrder) {
  struct Case {
    const char* name;
    Points points;
    int edges;
  };
  for (const Case& c : {Case{"octahedron", Octahedron(1), 12}, Case{"cube", Cube(1), 12},
                        Case{"sphere points", SpherePoints(20), 3 * 20 - 6}}) {
    SCOPED_TRACE(c.name);
    const FaceTable table = TableOf(c.points);
    HullFaces hull;
    ASSERT_EQ(crystal::BuildSupportingPlaneHull(table, 1e-4f, hull), HullStatus::Built);
    crystal::OrderHullFacesAndMeasureVolume(table, hull);
    int edges = 0;
    for (int i = 0; i < table.cnf; ++i)
      for (int j = i + 1; j < table.cnf; ++j) {
        EXPECT_EQ(crystal::SharesHullEdge(hull, i, j), crystal::SharesHullEdge(hull, j, i));
        edges += crystal::SharesHullEdge(hull, i, j);
      }
    EXPECT_EQ(edges, c.edges);
  }
}

TEST(CoordHull, FewNeighboursGiveNoClosedHull) {
  struct Case {
    const char* name;
    Points points;
    int faces;
    int facesPerEntry;
    float volume;
  };
  const std::vector<Case> cases = {
      {"none", {}, 0, 0, 0},
      {"one", {{1, 0, 0}}, 0, 0, 0},
      {"two", {{1, 0, 0}, {0, 1, 0}}, 0, 0, 0},
      // One triangle: the volume is that of the pyramid over it.
      {"three", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1, 1, 1.0f / 6},
      {"three collinear", {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 0, 0, 0},
      {"three coincident", {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FaceTable table = TableOf(c.points);
    HullFaces hull;
    hull.nface.fill(7);  // left from an earlier calculation
    ASSERT_EQ(crystal::BuildSupportingPlaneHull(table, 0.2f, hull), HullStatus::Built);
    EXPECT_EQ(hull.nhf, c.faces);
    for (int e = 0; e < table.cnf; ++e) EXPECT_EQ(hull.nface[e], c.facesPerEntry);
    EXPECT_FLOAT_EQ(crystal::OrderHullFacesAndMeasureVolume(table, hull), c.volume);
  }
}

// A plane through the centre (three neighbours and the centre coplanar)
// still gets a unit normal and the distance 0.
TEST(CoordHull, PlaneThroughTheCentre) {
  const FaceTable table = TableOf({{1, 0, 0}, {0, 1, 0}, {-1, -1, 0}, {0, 0, -1}});
  HullFaces hull;
  ASSERT_EQ(crystal::BuildSupportingPlaneHull(table, 0.01f, hull), HullStatus::Built);
  ASSERT_EQ(hull.nhf, 4);
  EXPECT_EQ(hull.hfd[0], 0.0f);
  EXPECT_FLOAT_EQ(std::fabs(hull.hfz[0]), 1.0f);
}

TEST(CoordHull, CapacitiesOfTheHull) {
  struct Case {
    const char* name;
    Points points;
    float pucklim;
    HullStatus status;
    int largestFace;
  };
  const std::vector<Case> cases = {
      // 2n - 4 triangles for n points in general position on a sphere.
      {"100 faces", SpherePoints(52), 1e-4f, HullStatus::Built, 3},
      {"101st face", SpherePoints(53), 1e-4f, HullStatus::TooManyFaces, 0},
      {"30 vertices on a face", Cone(30), 1e-3f, HullStatus::Built, 30},
      {"31st vertex on a face", Cone(31), 1e-3f, HullStatus::TooManyFaceVertices, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FaceTable table = TableOf(c.points);
    HullFaces hull;
    ASSERT_EQ(crystal::BuildSupportingPlaneHull(table, c.pucklim, hull), c.status);
    if (c.status == HullStatus::Built) {
      EXPECT_EQ(VertexCounts(hull).back(), c.largestFace);
      if (c.largestFace == 3) {
        EXPECT_EQ(hull.nhf, 100);
      }
    } else {
      EXPECT_EQ(hull.nhf, 0);  // the faces found so far are dropped
    }
  }
}

// Two layers of neighbours, as between two atom planes: a hexagonal prism
// with neighbours inside its top, bottom and one side face and on three of
// its edges. A neighbour inside a face is on that face only and in no
// cycle; one on an edge splits it in two; the volume is the prism's.
TEST(CoordHull, LayersWithNeighboursInsideAndOnTheEdgesOfFaces) {
  Points points;
  for (float z : {1.0f, -1.0f}) {
    for (int k = 0; k < 6; ++k) {
      const float a = 1.0471976f * k;
      points.push_back({std::cos(a), std::sin(a), z});
    }
  }
  const auto middle = [&points](int i, int j) {
    const auto& p = points[i];
    const auto& q = points[j];
    return Cartesian<float>{(p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2};
  };
  const Points onEdges = {middle(0, 1), middle(3, 4), middle(8, 2)};  // top, top, upright
  const Points inside = {{0.1f, 0.2f, 1}, {-0.3f, 0, 1}, {0.2f, -0.5f, 1},
                         {0, 0.1f, -1},   {0.4f, 0, -1}, middle(0, 7)};  // last: a side face
  points.insert(points.end(), onEdges.begin(), onEdges.end());
  points.insert(points.end(), inside.begin(), inside.end());
  const FaceTable table = TableOf(points);
  HullFaces hull;
  ASSERT_EQ(crystal::BuildSupportingPlaneHull(table, 1e-3f, hull), HullStatus::Built);
  EXPECT_EQ(hull.nhf, 8);
  for (int e = 0; e < table.cnf; ++e) {
    EXPECT_EQ(hull.nface[e], e < 12 ? 3 : (e < 15 ? 2 : 1)) << "entry " << e;
  }
  EXPECT_NEAR(crystal::OrderHullFacesAndMeasureVolume(table, hull), 3 * std::sqrt(3.0f), 1e-5f);
  int edges = 0;
  for (int i = 0; i < table.cnf; ++i) {
    for (int j = i + 1; j < table.cnf; ++j) {
      if (!crystal::SharesHullEdge(hull, i, j)) continue;
      ++edges;
      EXPECT_LT(i, 15) << i << "-" << j;
      EXPECT_LT(j, 15) << i << "-" << j;
    }
  }
  EXPECT_EQ(edges, 18 + 3);
  EXPECT_TRUE(crystal::SharesHullEdge(hull, 0, 12));   // the top edge 0-1 split at 12
  EXPECT_TRUE(crystal::SharesHullEdge(hull, 12, 1));
  EXPECT_FALSE(crystal::SharesHullEdge(hull, 0, 1));
  EXPECT_TRUE(crystal::SharesHullEdge(hull, 2, 14));   // the upright edge 2-8 split at 14
}

}  // namespace
