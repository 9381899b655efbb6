// The inside marking in a cubic cell of edge 1 (the internal length unit),
// with the identity as projection matrix and a cube-shaped coordination
// polyhedron around the current void.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/coord_hull.hpp"
#include "voids/inside_marking.hpp"

namespace {

using crystal::Fractional;
using voids::kNotInside;

// Picks the symmetry used by MakeGroup: the identity alone, the identity plus inversion, or the
// identity plus a body-centring vector.
enum class Group { P1, Inversion, BodyCentred };

// Operation 0 is the identity rotation. Inversion adds a second rotation, -1 on the diagonal.
// BodyCentred adds a second centring vector, (0.5, 0.5, 0.5).
crystal::SymmetryBlock<float> MakeGroup(Group kind) {
  crystal::SymmetryBlock<float> g;
  g.nsym = 1;
  g.rot[0] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  g.ncen = 1;
  if (kind == Group::Inversion) {
    g.nsym = 2;
    g.rot[1] = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
  }
  if (kind == Group::BodyCentred) {
    g.ncen = 2;
    g.cen[1] = {0.5f, 0.5f, 0.5f};
  }
  return g;
}

crystal::MetricBlock<float> CubicMetric() {
  crystal::MetricBlock<float> m;
  // With every edge 1 and a unit diagonal metric, fractional and internal lengths coincide along
  // each axis.
  m.abcmax = m.a = m.b = m.c = 1;
  m.g11 = m.g22 = m.g33 = 1;
  return m;
}

crystal::ProjectionFrame<float> IdentityFrame() {
  crystal::ProjectionFrame<float> f;
  f.cartmat = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  return f;
}

// The hull of the eight corners (+-half, +-half, +-half): six square faces at
// distance `half`.
crystal::HullFaces CubeHull(float half) {
  crystal::FaceTable table;
  // Counts the eight corners written into the face table.
  int e = 0;
  for (float x : {-half, half})
    for (float y : {-half, half})
      for (float z : {-half, half}) {
        table.entry[e].ccx = x;
        table.entry[e].ccy = y;
        table.entry[e].ccz = z;
        // Each corner lies half * sqrt(3) from the centre, the half-diagonal of the cube.
        table.entry[e].cdist = half * std::sqrt(3.0f);
        ++e;
      }
  table.cnf = table.filled = e;
  crystal::HullFaces hull;
  // The hull built from the eight corners must be made, with tolerance 0.01, and must have exactly
  // six faces.
  EXPECT_EQ(crystal::BuildSupportingPlaneHull(table, 0.01f, hull), crystal::HullStatus::Built);
  EXPECT_EQ(hull.nhf, 6);
  return hull;
}

// A void's fractional position and the mark it holds before MarkVoidsInside runs.
struct Void {
  Fractional<float> pos;
  int mark = kNotInside;  // before the marking
};

// current is the index of the void whose polyhedron is used. pucklim is how far beyond a face a
// void may still be marked. dmax is the largest neighbour distance.
struct Case {
  const char* what;
  Group group;
  std::vector<Void> voids;
  int current;
  float half;  // of the cube; 0: a polyhedron without faces
  float pucklim;
  float dmax;
  std::vector<int> expected;  // marks afterwards
};

TEST(InsideMarking, MarksLaterVoidsWithAnImageInsideThePolyhedron) {
  // The distance from the centre to a corner of a cube with half-edge 0.2: 0.2 * sqrt(3), about
  // 0.346.
  const float corner = 0.2f * std::sqrt(3.0f);
  const Fractional<float> centre{0.5f, 0.5f, 0.5f};
  // Worked numbers: z = 0.79 lies 0.29 from the centre, 0.09 beyond a face at 0.2, so it is marked
  // with pucklim 0.1 but not with 0.05. With half 0.3 and dmax 0.25, z = 0.78 lies 0.28 away and
  // is not marked, while 0.74 lies 0.24 away and is. Inversion maps x = 0.7 to -0.7, which is 0.3
  // after a lattice shift. The centring vector moves (0, 0, 0.05) to (0.5, 0.5, 0.55). An x
  // difference of 0.9 and a y difference of -0.93 become -0.1 and 0.07 across the boundary.
  const std::vector<Case> cases = {
      {"the current void is the last: nothing is tested",
       Group::P1,
       {{{0.6f, 0.5f, 0.5f}}, {centre}},
       1,
       0.2f,
       0.01f,
       corner,
       {kNotInside, kNotInside}},
      {"the same position again is marked (the image at distance 0)",
       Group::P1,
       {{centre}, {centre}},
       0,
       0.2f,
       0.01f,
       corner,
       {kNotInside, 0}},
      {"inside, on a face, and beyond a face within the puckering limit",
       Group::P1,
       {{centre}, {{0.6f, 0.5f, 0.5f}}, {{0.5f, 0.3f, 0.5f}}, {{0.5f, 0.5f, 0.79f}}},
       0,
       0.2f,
       0.1f,
       corner,
       {kNotInside, 0, 0, 0}},
      {"beyond a face by more than the puckering limit",
       Group::P1,
       {{centre}, {{0.5f, 0.5f, 0.79f}}},
       0,
       0.2f,
       0.05f,
       corner,
       {kNotInside, kNotInside}},
      {"inside the faces but farther than the largest neighbour distance",
       Group::P1,
       {{centre}, {{0.5f, 0.5f, 0.78f}}, {{0.5f, 0.5f, 0.74f}}},
       0,
       0.3f,
       0.01f,
       0.25f,
       {kNotInside, kNotInside, 0}},
      {"a void marked before keeps its mark; earlier voids are never tested",
       Group::P1,
       {{centre}, {centre}, {centre, 0}},
       1,
       0.2f,
       0.01f,
       corner,
       {kNotInside, kNotInside, 0}},
      {"an image by another operation",
       Group::Inversion,
       {{{0.3f, 0.5f, 0.5f}}, {{0.7f, 0.5f, 0.5f}}},
       0,
       0.2f,
       0.01f,
       corner,
       {kNotInside, 0}},
      {"without that operation the void lies outside",
       Group::P1,
       {{{0.3f, 0.5f, 0.5f}}, {{0.7f, 0.5f, 0.5f}}},
       0,
       0.2f,
       0.01f,
       corner,
       {kNotInside, kNotInside}},
      {"an image by a centring vector",
       Group::BodyCentred,
       {{centre}, {{0.0f, 0.0f, 0.05f}}},
       0,
       0.2f,
       0.01f,
       corner,
       {kNotInside, 0}},
      {"images across the cell boundary, either way",
       Group::P1,
       {{{0.05f, 0.95f, 0.5f}}, {{0.95f, 0.95f, 0.5f}}, {{0.05f, 0.02f, 0.5f}}},
       0,
       0.2f,
       0.01f,
       corner,
       {kNotInside, 0, 0}},
      {"no faces and no neighbours: only the void's own position counts",
       Group::P1,
       {{centre}, {centre}, {{0.5f, 0.5f, 0.51f}}},
       0,
       0.0f,
       0.01f,
       0.0f,
       {kNotInside, 0, kNotInside}},
  };
  // The metric and frame are shared by all rows. The group and hull are built again for each row.
  const crystal::MetricBlock<float> metric = CubicMetric();
  const crystal::ProjectionFrame<float> frame = IdentityFrame();
  for (const Case& c : cases) {
    const crystal::SymmetryBlock<float> group = MakeGroup(c.group);
    // A half of 0 gives a default HullFaces, so the polyhedron has no faces.
    const crystal::HullFaces hull = c.half > 0 ? CubeHull(c.half) : crystal::HullFaces{};
    voids::VoidList list;
    list.nvoid = static_cast<int>(c.voids.size());
    for (int n = 0; n < list.nvoid; ++n) {
      list.pos[n] = c.voids[n].pos;
      // Each void starts with the mark its row gives, so a mark set earlier reaches the call.
      list.inside[n] = c.voids[n].mark;
    }
    voids::MarkVoidsInside(list, voids::VoidPolyhedron{c.current, hull, c.pucklim, c.dmax},
                           voids::MarkingGeometry{group, metric, frame});
    // Only the first nvoid marks are compared; later entries of the list are ignored.
    const std::vector<int> marks(list.inside.begin(), list.inside.begin() + list.nvoid);
    EXPECT_EQ(marks, c.expected) << c.what;
  }
}

// The squared length is x²g11 + y²g22 + z²g33 plus the cross terms. For (1, 1, 0) it is 0.25 +
// 0.25 + 2(-0.125) = 0.25. For (1, -1, 0) it is 0.25 + 0.25 + 0.25 = 0.75.
TEST(InsideMarking, SquaredLengthUsesTheWholeMetric) {
  // A hexagonal cell a = b = 1, c = 2 in the internal unit of c: G12 = a b cos 120.
  crystal::MetricBlock<float> m;
  m.g11 = m.g22 = 0.25f;
  m.g33 = 1;
  m.g12 = -0.125f;
  EXPECT_FLOAT_EQ(voids::SquaredLength(m, {1, 1, 0}), 0.25f);   // a + b has the length of a
  EXPECT_FLOAT_EQ(voids::SquaredLength(m, {1, -1, 0}), 0.75f);  // a - b is sqrt(3) a long
  EXPECT_FLOAT_EQ(voids::SquaredLength(m, {0, 0, -1}), 1.0f);
}

}  // namespace
