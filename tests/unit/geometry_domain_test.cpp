#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "domain_fixture.hpp"
#include "geometry/domain_cut.hpp"
#include "geometry/neighbours.hpp"

namespace {

using crystal::DomainVertexTable;
using crystal::NeighbourList;
using crystal::StopKind;
using testing_support::FillPlanes;
using testing_support::MakeP1;
using testing_support::PlaneSpec;

const auto& kSettings = crystal::kAtomProgram;

TEST(DomainCut, OneAtomCubicCellGivesTheCube) {
  const auto s = MakeP1<double>({3, 3, 3}, {{"Cu", 0, 0, 0}});
  NeighbourList<double> list;
  DomainVertexTable<double> v;
  crystal::SearchNeighbours(s.InputFor(0), kSettings, list);
  const auto outcome = crystal::BuildPolyhedron(list, kSettings, v);

  EXPECT_EQ(outcome.stop, StopKind::None);
  EXPECT_FALSE(outcome.neighboursRanOut);
  // -x, -y, -z and the first plane with a normal in the opposite octant.
  EXPECT_EQ(v.tetra, (std::array<int, 4>{0, 1, 2, 25}));
  ASSERT_EQ(v.nv, 8);
  for (int k = 0; k < v.nv; ++k) {
    EXPECT_NEAR(std::abs(v.vx[k]), 0.5, 1e-15);
    EXPECT_NEAR(std::abs(v.vy[k]), 0.5, 1e-15);
    EXPECT_NEAR(std::abs(v.vz[k]), 0.5, 1e-15);
    EXPECT_NEAR(v.vr[k], std::sqrt(3.0) / 2, 1e-15);
  }
  EXPECT_NEAR(v.rmax, std::sqrt(3.0) / 2, 1e-15);
  // The six face planes shaped the cube; the edge planes cut nothing.
  for (int j = 0; j < 6; ++j) EXPECT_TRUE(list.used[j]) << j;
  for (int j = 6; j < 18; ++j) EXPECT_FALSE(list.used[j]) << j;
}

TEST(DomainCut, NoTetrahedronWithoutFourPlanesSpanningSpace) {
  struct Case {
    const char* what;
    std::vector<PlaneSpec> planes;
  };
  const Case cases[] = {
      {"three planes", {{1, 0, 0, 1}, {0, 1, 0, 1}, {-1, -1, -1, 1}}},
      {"normals in a half-space (z >= 0)",
       {{1, 0, 1, 1}, {-1, 0, 1, 1}, {0, 1, 1, 1}, {0, -1, 1, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}}},
      {"normals in one plane",
       {{1, 0, 0, 1}, {0, 1, 0, 1}, {-1, 0, 0, 1}, {0, -1, 0, 1}, {1, 1, 0, 1}}},
      {"a slab", {{0, 0, 1, 1}, {0, 0, -1, 1}, {0, 0, 1, 2}, {0, 0, -1, 2}}},
  };
  for (const Case& c : cases) {
    NeighbourList<double> list;
    DomainVertexTable<double> v;
    FillPlanes(list, c.planes);
    EXPECT_EQ(crystal::BuildPolyhedron(list, kSettings, v).stop, StopKind::NoTetrahedron) << c.what;
  }
}

TEST(DomainCut, OppositeNearestPlanesAreSkippedAsAPair) {
  // +x and -x first: the pair is parallel, so the tetrahedron is built from
  // the first quadruple after it in loop order.
  NeighbourList<double> list;
  DomainVertexTable<double> v;
  FillPlanes(list, {{1, 0, 0, 0.5},
                    {-1, 0, 0, 0.5},
                    {0, 1, 0, 0.5},
                    {0, 0, 1, 0.5},
                    {0, -1, 0, 0.5},
                    {0, 0, -1, 0.5},
                    {-1, -1, -1, 1.5}});
  const auto outcome = crystal::BuildPolyhedron(list, kSettings, v);
  EXPECT_EQ(outcome.stop, StopKind::None);
  EXPECT_EQ(v.tetra, (std::array<int, 4>{0, 2, 3, 6}));
  EXPECT_EQ(v.nv, 8);                      // the cube of the six planes
  EXPECT_FALSE(outcome.neighboursRanOut);  // the oblique plane lies beyond the corners
}

TEST(DomainCut, VertexOnTheCuttingPlaneWithinTheToleranceStays) {
  // A box cut by a plane through its corner (0.5, 0.5, 1): a corner less than
  // EPSC beyond the plane is kept; one clearly beyond gives way to three.
  struct Case {
    double shift;
    int vertices;
  };
  const double corner = 2 / std::sqrt(3.0);
  const Case cases[] = {{+0.5e-9, 8}, {-0.5e-9, 8}, {-1e-6, 10}};
  for (const Case& c : cases) {
    NeighbourList<double> list;
    DomainVertexTable<double> v;
    FillPlanes(list, {{-1, 0, 0, 0.5},
                      {0, -1, 0, 0.5},
                      {1, 0, 0, 0.5},
                      {0, 1, 0, 0.5},
                      {0, 0, -1, 1},
                      {0, 0, 1, 1},
                      {1, 1, 1, corner + c.shift},
                      {1, 1, 1, 5}});
    const auto outcome = crystal::BuildPolyhedron(list, kSettings, v);
    EXPECT_EQ(outcome.stop, StopKind::None);
    EXPECT_FALSE(outcome.neighboursRanOut);
    EXPECT_EQ(v.nv, c.vertices) << c.shift;
  }
}

TEST(DomainCut, TheHundredAndFirstVertexStops) {
  struct Case {
    int sides;
    StopKind stop;
    int vertices;
  };
  // Prisms of 2n vertices: 100 fit, the 101st stops at once. A far oblique
  // plane closes the start tetrahedron (caps and sides alone span no
  // tetrahedron) and then fires the stop rule.
  const Case cases[] = {{50, StopKind::None, 100}, {51, StopKind::DomainVerticesFull, 101}};
  for (const Case& c : cases) {
    NeighbourList<double> list;
    DomainVertexTable<double> v;
    auto planes = testing_support::Prism(c.sides, 0.5);
    planes.push_back({-1, -1, -1, 10});
    FillPlanes(list, planes);
    const auto outcome = crystal::BuildPolyhedron(list, kSettings, v);
    EXPECT_EQ(outcome.stop, c.stop) << c.sides;
    EXPECT_EQ(v.nv, c.vertices) << c.sides;
    EXPECT_FALSE(outcome.neighboursRanOut);
  }
}

TEST(DomainCut, AWindowTooSmallForTheDomainRunsOutOfNeighbours) {
  // A strongly oblique cell: its nearest neighbours lie four cells away
  // along a, which a search with ranges 1 does not reach.
  const auto s = MakeP1<double>({1, 1, 4, 90, 165, 90}, {{"A", 0, 0, 0}});
  struct Case {
    std::array<int, 3> ranges;
    bool ranOut;
  };
  const Case cases[] = {{{1, 1, 1}, true}, {{4, 1, 4}, false}};
  for (const Case& c : cases) {
    NeighbourList<double> list;
    DomainVertexTable<double> v;
    auto input = s.InputFor(0);
    input.searchRanges = c.ranges;
    crystal::SearchNeighbours(input, kSettings, list);
    const auto outcome = crystal::BuildPolyhedron(list, kSettings, v);
    EXPECT_EQ(outcome.stop, StopKind::None);
    EXPECT_EQ(outcome.neighboursRanOut, c.ranOut) << c.ranges[0];
  }
}

TEST(DomainCut, SinglePrecisionSettingsBuildTheSameCube) {
  const auto s = MakeP1<float>({3, 3, 3}, {{"Cu", 0, 0, 0}});
  NeighbourList<float> list;
  DomainVertexTable<float> v;
  crystal::SearchNeighbours(s.InputFor(0), crystal::kVoidProgram, list);
  const auto outcome = crystal::BuildPolyhedron(list, crystal::kVoidProgram, v);
  EXPECT_EQ(outcome.stop, StopKind::None);
  EXPECT_FALSE(outcome.neighboursRanOut);
  EXPECT_EQ(v.nv, 8);
}

}  // namespace
