#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "domain_fixture.hpp"
#include "geometry/dirichlet_domain.hpp"
#include "geometry/domain_cut.hpp"
#include "geometry/faces.hpp"
#include "geometry/neighbours.hpp"

namespace {

using crystal::DomainConstruction;
using crystal::FaceTable;
using crystal::StopKind;
using testing_support::FillPlanes;
using testing_support::MakeP1;
using testing_support::PlaneSpec;

const auto& kSettings = crystal::kAtomProgram;

// The face steps on a neighbour list filled directly with planes; the frame
// is the identity and the centre the origin.
StopKind AnalysePlanes(const std::vector<PlaneSpec>& planes, DomainConstruction<double>& d,
                       FaceTable& table) {
  FillPlanes(d.neighbours, planes);
  const auto cut = crystal::BuildPolyhedron(d.neighbours, kSettings, d.vertices);
  if (cut.stop != StopKind::None) return cut.stop;
  const auto s = MakeP1<double>({1, 1, 1}, {{"X", 0, 0, 0}});
  crystal::PrepareVertices(d.vertices, s.frame, {0, 0, 0});
  const StopKind stop = crystal::FindContacts(d.neighbours, d.vertices, d.faces, kSettings);
  if (stop != StopKind::None) return stop;
  crystal::FindCoordinationCutOff(d.neighbours, d.faces, kSettings);
  crystal::AnalyseFaces(d.neighbours, d.vertices, d.faces, table, s.symbols, kSettings);
  crystal::FinishFaceTable(table, d.faces.nfn);
  return StopKind::None;
}

// Far oblique planes close the start tetrahedron of prisms and bipyramids and
// then fire the stop rule.
std::vector<PlaneSpec> WithFarPlanes(std::vector<PlaneSpec> planes) {
  planes.push_back({-1, -1, -1, 10});
  planes.push_back({1, 1, -1, 10});
  return planes;
}

TEST(Faces, OneAtomCubicCellGivesSixSquaresTwelveEdgesAndEightCorners) {
  const auto s = MakeP1<double>({3, 3, 3}, {{"Cu", 0, 0, 0}});
  DomainConstruction<double> d;
  FaceTable table;
  const auto result = crystal::ConstructDomain(s.InputFor(0), kSettings, d, table);
  ASSERT_EQ(result.stop, StopKind::None);
  EXPECT_FALSE(result.neighboursRanOut);
  const auto& nb = d.neighbours;
  const auto& f = d.faces;
  const auto& v = d.vertices;

  EXPECT_EQ(f.nf, 6);
  EXPECT_EQ(f.ne, 20);
  EXPECT_EQ(f.ilast, 25);
  EXPECT_EQ(f.nlist, 27);
  EXPECT_EQ(nb.dnb[26], 2.0);
  for (int i = 0; i < 27; ++i) {
    const int expected = i < 6 ? 4 : (i < 18 ? 2 : (i < 26 ? 1 : 0));
    EXPECT_EQ(nb.nvp[i], expected) << i;
    EXPECT_FALSE(nb.star[i]) << i;
  }
  for (int face = 0; face < 6; ++face) {
    EXPECT_EQ(f.fneighbour[face], face);
    EXPECT_NEAR(f.farea[face], 1.0, 1e-15);
    // The cycle starts at the lowest vertex number and runs counter-clockwise
    // seen from outside.
    const auto& c = f.fv[face];
    EXPECT_EQ(c[0], std::min({c[0], c[1], c[2], c[3]}));
    const int i = f.fneighbour[face];
    const double ux = v.vx[c[1]] - v.vx[c[0]], uy = v.vy[c[1]] - v.vy[c[0]],
                 uz = v.vz[c[1]] - v.vz[c[0]];
    const double wx = v.vx[c[2]] - v.vx[c[0]], wy = v.vy[c[2]] - v.vy[c[0]],
                 wz = v.vz[c[2]] - v.vz[c[0]];
    EXPECT_GT((uy * wz - uz * wy) * nb.px[i] + (uz * wx - ux * wz) * nb.py[i] +
                  (ux * wy - uy * wx) * nb.pz[i],
              0.5);
  }
  EXPECT_NEAR(f.vsum / 3.0, 1.0, 1e-15);
  for (int k = 0; k < v.nv; ++k) {
    EXPECT_EQ(v.nfv[k], 3);
    EXPECT_EQ(v.npv[k], 8);  // eight cubes meet at a corner
    EXPECT_NEAR(std::abs(v.frac[k].x), 0.5, 1e-15);
  }

  EXPECT_EQ(table.cnf, 6);
  EXPECT_EQ(table.filled, 6);
  for (int e = 0; e < 6; ++e) {
    EXPECT_NEAR(table.entry[e].comeg, 4 * std::numbers::pi / 6, 1e-6);
    EXPECT_NEAR(table.entry[e].carea, 1.0f, 1e-6);
    EXPECT_EQ(table.entry[e].cdist, 1.0f);
    EXPECT_EQ(table.entry[e].cname, "Cu");
  }
  // Entries by decreasing solid angle; of equal ones the later neighbour
  // first (the entry's vector to the neighbour names it).
  auto neighbourOf = [&](int e) {
    for (int i = 0; i < 6; ++i) {
      if (table.entry[e].ccx == float(nb.px[i]) && table.entry[e].ccy == float(nb.py[i]) &&
          table.entry[e].ccz == float(nb.pz[i])) {
        return i;
      }
    }
    return -1;
  };
  for (int e = 1; e < 6; ++e) {
    EXPECT_GE(table.entry[e - 1].comeg, table.entry[e].comeg);
    if (table.entry[e - 1].comeg == table.entry[e].comeg) {
      EXPECT_GT(neighbourOf(e - 1), neighbourOf(e));
    }
  }
}

TEST(Faces, EqualSolidAnglesStandLaterNeighbourFirst) {
  // Entries inserted in neighbour order; ties go before the equal ones.
  struct Case {
    std::vector<float> omegas;
    std::vector<int> order;  // neighbour (insertion) numbers by entry
  };
  const Case cases[] = {
      {{1.0f, 1.0f, 1.0f}, {2, 1, 0}},
      {{1.0f, 2.0f, 1.0f}, {1, 2, 0}},
      {{3.0f, 2.0f, 1.0f}, {0, 1, 2}},
      {{1.0f, 1.0f + 1e-7f, 1.0f}, {1, 2, 0}},  // distinct in single precision
  };
  for (const Case& c : cases) {
    FaceTable table;
    for (std::size_t n = 0; n < c.omegas.size(); ++n) {
      crystal::InsertIntoFaceTable(table, int(n) + 1,
                                   {float(n), 0, 0, 0, 0, 0, 0, "X", 0, c.omegas[n], false});
    }
    for (std::size_t e = 0; e < c.order.size(); ++e) {
      EXPECT_EQ(table.entry[e].ccx, float(c.order[e])) << e;
    }
  }
}

TEST(Faces, ABipyramidOfAHundredFacesFitsAndOneMoreStops) {
  struct Case {
    int sides;
    StopKind stop;
    int faces;
  };
  const Case cases[] = {{50, StopKind::None, 100}, {51, StopKind::FacesFull, 101}};
  for (const Case& c : cases) {
    DomainConstruction<double> d;
    FaceTable table;
    EXPECT_EQ(AnalysePlanes(WithFarPlanes(testing_support::Bipyramid(c.sides)), d, table), c.stop)
        << c.sides;
    EXPECT_EQ(d.vertices.nv, c.sides + 2);
    EXPECT_EQ(d.faces.nf, c.faces);
  }
}

// The planes of `planes` given again after them, those of `count` of them.
std::vector<PlaneSpec> WithCopies(std::vector<PlaneSpec> planes, std::size_t count) {
  const std::size_t n = planes.size();
  for (std::size_t k = 0; k < count && k < n; ++k) planes.push_back(planes[k]);
  return planes;
}

TEST(Faces, PlanesThatCoincideBoundOneFace) {
  // A cube (edge 2) with every plane twice, and a bipyramid of a hundred
  // faces with 98 of its planes twice: the face table holds one entry per
  // neighbour across a face, more than the hundred faces there can be.
  struct Case {
    const char* name;
    std::vector<PlaneSpec> planes;
    int distinct;  // planes before the copies
    int faces;
    int entries;
    double volume;
  };
  const double bipyramid = 2.0 / 3 * 50 * std::tan(std::numbers::pi / 50);
  const Case cases[] = {
      {"cube", WithCopies(testing_support::Prism(4, 1), 6), 6, 6, 12, 8},
      {"bipyramid", WithCopies(testing_support::Bipyramid(50), 98), 100, 100, 198, bipyramid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DomainConstruction<double> d;
    FaceTable table;
    ASSERT_EQ(AnalysePlanes(WithFarPlanes(c.planes), d, table), StopKind::None);
    const auto& nb = d.neighbours;
    const auto& f = d.faces;
    EXPECT_EQ(f.nf, c.faces);
    EXPECT_EQ(f.nfn, c.entries);
    EXPECT_NEAR(f.vsum / 3.0, c.volume, 1e-12);
    EXPECT_EQ(table.cnf, c.entries);
    // A copy shares the face of its original, which is listed under the
    // original; the copy adds no face at the vertices but is a plane there.
    for (int i = 0; i < c.entries; ++i) {
      const int original = i < c.distinct ? i : i - c.distinct;
      EXPECT_EQ(nb.face[i], nb.face[original]) << i;
      EXPECT_EQ(crystal::FirstAcrossFace(nb, f, i), i == original) << i;
    }
    int npv = 0, nfv = 0;
    for (int k = 0; k < d.vertices.nv; ++k) {
      npv += d.vertices.npv[k] - 1;
      nfv += d.vertices.nfv[k];
    }
    int vertices = 0;
    for (int face = 0; face < f.nf; ++face) vertices += nb.nvp[f.fneighbour[face]];
    EXPECT_EQ(nfv, vertices);
    int onPlanes = 0;
    for (int i = 0; i < nb.nnb; ++i) onPlanes += nb.nvp[i];
    EXPECT_EQ(npv, onPlanes);
    double omega = 0;
    for (int face = 0; face < f.nf; ++face) omega += f.fomega[face];
    EXPECT_NEAR(omega, 4 * std::numbers::pi, 1e-5);
    // Every entry carries the area and solid angle of its face.
    for (int e = 0; e < table.cnf; ++e) {
      const auto& entry = table.entry[e];
      bool found = false;
      for (int face = 0; face < f.nf && !found; ++face) {
        found = entry.carea == float(f.farea[face]) && entry.comeg == f.fomega[face];
      }
      EXPECT_TRUE(found) << e;
    }
  }
}

TEST(Faces, AFaceOfThirtyVerticesFitsAndOneOfThirtyOneStops) {
  struct Case {
    int sides;
    StopKind stop;
  };
  const Case cases[] = {{30, StopKind::None}, {31, StopKind::FaceVerticesFull}};
  for (const Case& c : cases) {
    DomainConstruction<double> d;
    FaceTable table;
    EXPECT_EQ(AnalysePlanes(WithFarPlanes(testing_support::Prism(c.sides, 0.5)), d, table), c.stop)
        << c.sides;
    if (c.stop == StopKind::None) {
      EXPECT_EQ(d.faces.nf, c.sides + 2);
      EXPECT_EQ(d.neighbours.nvp[0], 30);
      // The cap's cycle runs round the polygon: consecutive vertices are
      // neighbours on it.
      const auto& cycle = d.faces.fv[0];
      const auto& v = d.vertices;
      for (int k = 0; k < 30; ++k) {
        const int a = cycle[k], b = cycle[(k + 1) % 30];
        const double side = std::hypot(v.vx[a] - v.vx[b], v.vy[a] - v.vy[b]);
        EXPECT_NEAR(side, 2 * std::tan(std::numbers::pi / 30), 1e-12) << k;
      }
    }
  }
}

TEST(Faces, AFootPointBeyondAnotherPlaneStarsTheFace) {
  // A box with a plane across one of its vertical edges; its foot point lies
  // beyond the +x plane.
  DomainConstruction<double> d;
  FaceTable table;
  ASSERT_EQ(AnalysePlanes({{-1, 0, 0, 1},
                           {0, -1, 0, 1},
                           {0, 0, -1, 1},
                           {1, 0, 0, 1},
                           {0, 1, 0, 1},
                           {0, 0, 1, 1},
                           {1, 0.2, 0, 1.05},
                           {1, 1, 1, 10}},
                          d, table),
            StopKind::None);
  EXPECT_EQ(d.faces.nf, 7);
  EXPECT_EQ(d.faces.nlist, 8);
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(d.neighbours.star[i]) << i;
  EXPECT_TRUE(d.neighbours.star[6]);
  int starred = 0;
  for (int e = 0; e < table.cnf; ++e) starred += table.entry[e].cstar;
  EXPECT_EQ(starred, 1);
}

TEST(Faces, CycleRunsCounterClockwiseFromTheLowestVertex) {
  // A square in the plane z = 1 numbered across: 0 (1,1), 1 (-1,-1), 2 (1,-1), 3 (-1,1).
  crystal::NeighbourList<double> list;
  FillPlanes(list, {{0, 0, 1, 1}});
  list.nvp[0] = 4;
  crystal::DomainVertexTable<double> v;
  const double xy[4][2] = {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
  for (int k = 0; k < 4; ++k) {
    v.vx[k] = xy[k][0], v.vy[k] = xy[k][1], v.vz[k] = 1;
  }
  v.nv = 4;
  crystal::FaceList<double> faces;
  faces.fv[0] = {0, 1, 2, 3};
  crystal::OrderFaceVertices(list, v, faces, 0, 0);
  EXPECT_EQ((std::vector<int>(faces.fv[0].begin(), faces.fv[0].begin() + 4)),
            (std::vector<int>{0, 3, 1, 2}));
}

TEST(Faces, ThinTrianglesAddTheirSolidAngle) {
  // b lies close to a, both seen from the centre at a side cosine above
  // 1 - EPSX (1e-6, the void program's), below 1 - 1e-12; c lies far from
  // both, so the thin triangle subtends a solid angle that counts. Measured
  // by its triple product it agrees with the spherical excess that the finer
  // tolerance takes.
  for (const double gap : {1e-5, 1e-3}) {
    SCOPED_TRACE(gap);
    crystal::DomainVertexTable<double> v;
    const double p[3][3] = {{0, 0, 1}, {gap, 0, 1}, {0, 1, 1}};
    for (int k = 0; k < 3; ++k) {
      v.vx[k] = p[k][0], v.vy[k] = p[k][1], v.vz[k] = p[k][2];
      v.vr[k] = std::sqrt(p[k][0] * p[k][0] + p[k][1] * p[k][1] + p[k][2] * p[k][2]);
    }
    const int cycle[] = {0, 1, 2};
    const auto coarse = crystal::MeasureFace<double>(v, cycle, 1e-6);
    const auto fine = crystal::MeasureFace<double>(v, cycle, 1e-12);
    EXPECT_GT(coarse.omega, 0.0f);
    EXPECT_NEAR(coarse.omega, fine.omega, 1e-6 * fine.omega);
    EXPECT_NEAR(coarse.area, gap / 2, 1e-15);
    EXPECT_EQ(fine.area, coarse.area);
  }
}

TEST(Faces, CutOffTakesTheNeighboursAtTheLastDistanceAndOneMore) {
  struct Case {
    std::vector<double> distances;
    int ilast;
    int nlist;
  };
  const Case cases[] = {
      {{1, 1, 1.5, 2}, 1, 3},           // the next distance follows at once
      {{1, 1.5, 1.5, 1.5, 2}, 1, 5},    // the others at 1.5 come along
      {{1, 1.5, 1.5 + 5e-8, 2}, 1, 4},  // within EPSX counts as equal
      {{1, 1.5, 1.5, 1.5}, 1, 4},       // none at another distance: all
      {{1, 1.5}, 1, 2},                 // the last entry touches
  };
  for (const Case& c : cases) {
    crystal::NeighbourList<double> list;
    list.nnb = int(c.distances.size());
    for (int i = 0; i < list.nnb; ++i) list.dnb[i] = c.distances[i];
    crystal::FaceList<double> faces;
    faces.ilast = c.ilast;
    crystal::FindCoordinationCutOff(list, faces, kSettings);
    EXPECT_EQ(faces.nlist, c.nlist) << c.distances.size();
  }
}

TEST(Faces, SinglePrecisionConstructionGivesTheCube) {
  const auto s = MakeP1<float>({3, 3, 3}, {{"Cu", 0, 0, 0}});
  DomainConstruction<float> d;
  FaceTable table;
  const auto result = crystal::ConstructDomain(s.InputFor(0), crystal::kVoidProgram, d, table);
  ASSERT_EQ(result.stop, StopKind::None);
  EXPECT_EQ(d.faces.nf, 6);
  EXPECT_EQ(d.faces.nlist, 27);
  EXPECT_NEAR(d.faces.vsum / 3.0f, 1.0f, 1e-6f);
  EXPECT_NEAR(table.entry[0].comeg, 4 * std::numbers::pi / 6, 1e-6);
}

TEST(Faces, OutlineOrdersTheFacesWithoutTheSecondPass) {
  const auto s = MakeP1<double>({3, 3, 3}, {{"Cu", 0, 0, 0}});
  DomainConstruction<double> full, outline;
  FaceTable table;
  auto input = s.InputFor(0);
  input.cellSlots = {};
  ASSERT_EQ(crystal::ConstructDomain(s.InputFor(0), kSettings, full, table).stop, StopKind::None);
  ASSERT_EQ(crystal::ConstructDomainOutline(input, kSettings, outline).stop, StopKind::None);
  ASSERT_EQ(outline.faces.nf, 6);
  for (int face = 0; face < 6; ++face) EXPECT_EQ(outline.faces.fv[face], full.faces.fv[face]);
}

}  // namespace
