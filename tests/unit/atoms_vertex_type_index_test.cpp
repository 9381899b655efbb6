// The indexed vertex-type matching against the straightforward one (every
// image against every type, kept here as the reference): on random vertex
// sets with coordinates at the tolerance, near the cell boundary and beyond
// it, in hand-made groups and in groups built from the package's generator
// files, both give the same types, the same stored positions bit for bit and
// the same type for every vertex. The matcher lives in the type table over
// many passes, as in the program, and must notice every change of the table,
// the group or eps.
#include "atoms/vertex_type_index.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "atoms/vertex_types.hpp"
#include "dialogue/space_group_dialogue.hpp"
#include "geometry/metric.hpp"
#include "test_support.hpp"

namespace {

using crystal::Fractional;
using Group = crystal::SymmetryBlock<double>;

int ReferenceMatchingType(const Fractional<double>& p, const Group& group,
                          const atoms::VertexTypeTable& types, double epsx) {
  for (int m = 0; m < group.nsym; ++m) {
    for (int c = 0; c < group.ncen; ++c) {
      const Fractional<double> q = atoms::ReducedImage(group, m, c, p, epsx);
      for (int t = 0; t < types.ntype; ++t) {
        if (atoms::WithinEachComponent(q, types.pos[t], epsx)) return t + 1;
      }
    }
  }
  return 0;
}

// The classification of a domain's vertices as the listing step does it,
// with the reference matching.
std::vector<int> ReferenceClassify(const crystal::DomainVertexTable<double>& vertices,
                                   const Group& group, atoms::VertexTypeTable& types,
                                   double epsx) {
  std::vector<int> result;
  for (int v = 0; v < vertices.nv; ++v) {
    int type = ReferenceMatchingType(vertices.frac[v], group, types, epsx);
    if (type == 0 && types.ntype < crystal::MAXTYPE) {
      const int t = types.ntype++;
      types.pos[t] = crystal::Reduce(vertices.frac[v], epsx);
      type = t + 1;
    }
    result.push_back(type);
  }
  return result;
}

// The multiplicities and representatives after the last atom: every image
// in the rule's order, a new one when no earlier distinct image lies within
// eps, the smallest coordinate sum first.
void ReferenceComplete(atoms::VertexTypeTable& types, const Group& group, double epsx) {
  for (int t = 0; t < types.ntype; ++t) {
    std::vector<Fractional<double>> images;
    Fractional<double> best = types.pos[t];
    for (int m = 0; m < group.nsym; ++m) {
      for (int c = 0; c < group.ncen; ++c) {
        const Fractional<double> q = atoms::ReducedImage(group, m, c, types.pos[t], epsx);
        bool known = false;
        for (const auto& earlier : images) known = known || atoms::WithinEachComponent(q, earlier, epsx);
        if (known) continue;
        images.push_back(q);
        if (q.x + q.y + q.z < best.x + best.y + best.z) best = q;
      }
    }
    types.tmult[t] = static_cast<int>(images.size());
    types.pos[t] = best;
  }
}

void ExpectSameCompletion(atoms::VertexTypeTable& types, atoms::VertexTypeTable& reference,
                          const Group& group, double eps) {
  atoms::CompleteVertexTypes(types, group, eps);
  ReferenceComplete(reference, group, eps);
  ASSERT_EQ(types.ntype, reference.ntype);
  for (int t = 0; t < types.ntype; ++t) EXPECT_EQ(types.tmult[t], reference.tmult[t]) << t;
  EXPECT_EQ(std::memcmp(types.pos.data(), reference.pos.data(),
                        sizeof(types.pos[0]) * static_cast<size_t>(reference.ntype)),
            0);
}

Group WithOperations(std::vector<crystal::Mat3i> rotations,
                     std::vector<Fractional<double>> translations,
                     std::vector<Fractional<double>> centrings) {
  Group g;
  g.nsym = static_cast<int>(rotations.size());
  for (int m = 0; m < g.nsym; ++m) {
    g.rot[m] = rotations[m];
    g.tra[m] = translations[m];
  }
  g.ncen = static_cast<int>(centrings.size()) + 1;
  for (int c = 1; c < g.ncen; ++c) g.cen[c] = centrings[c - 1];
  return g;
}

crystal::Mat3i Product(const crystal::Mat3i& a, const crystal::Mat3i& b) {
  crystal::Mat3i p{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) p[i][j] += a[i][k] * b[k][j];
    }
  }
  return p;
}

Group FromGeneratorFile(const std::string& name) {
  std::ifstream in(std::string(SOURCE_DIR) + "/data/rggen/" + name, std::ios::binary);
  std::vector<std::string> records;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    records.push_back(line);
  }
  testing_support::LineSource file(records);
  testing_support::LineSink screen;
  Group g;
  EXPECT_EQ(crystal::BuildFromGeneratorFile<double>(file, crystal::kAtomProgram.epsTra, g, screen,
                                                    nullptr),
            crystal::GeneratorFileResult::Built)
      << name;
  return g;
}

std::vector<Group> Groups() {
  const crystal::Mat3i e{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const crystal::Mat3i i{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
  const crystal::Mat3i mx{{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const crystal::Mat3i my{{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
  const crystal::Mat3i mz{{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
  const crystal::Mat3i six{{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}};  // x-y, x, z
  const crystal::Mat3i three{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}};
  const Fractional<double> o{0, 0, 0};
  std::vector<Group> groups;
  groups.push_back(WithOperations({e}, {o}, {}));
  groups.push_back(WithOperations({e, i}, {o, o}, {}));
  // As many operations as the group before, other ones.
  groups.push_back(FromGeneratorFile("rg3"));
  // F m m m: the mirrors and their products, four centrings.
  groups.push_back(WithOperations({e, mx, my, mz, i, Product(mx, my), Product(my, mz), Product(mx, mz)},
                                  {o, o, o, o, o, o, o, o},
                                  {{0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}}));
  // A screw axis with translations that do not add up exactly.
  groups.push_back(WithOperations({e, six, three, Product(six, three), i},
                                  {o, {0, 0, 1.0 / 6}, {0, 0, 1.0 / 3}, {0, 0, 0.5}, o},
                                  {{2.0 / 3, 1.0 / 3, 1.0 / 3}, {1.0 / 3, 2.0 / 3, 2.0 / 3}}));
  // F m m m (the large test structure's), P 6/m m m, R -3 m on hexagonal
  // axes, I 41/a with its quarter translations, F d -3 m (192 images).
  for (const char* name : {"rg69", "rg191", "rg166_h", "rg88_2", "rg227_2"}) {
    groups.push_back(FromGeneratorFile(name));
  }
  return groups;
}

// A coordinate from a few special values, shifted by about the tolerance or
// exactly by it, or a plain random one.
double Coordinate(std::mt19937& rng, double eps) {
  static const double kBases[] = {0,   1,   -1,  0.5, 0.25, 0.75, 1.0 / 3, 2.0 / 3,
                                  1.0 / 6, 0.125, 2,   -0.5, 1.5, 0.1};
  std::uniform_int_distribution<int> pick(0, 9);
  std::uniform_int_distribution<int> base(0, std::size(kBases) - 1);
  std::uniform_real_distribution<double> unit(-1, 1);
  const double b = kBases[base(rng)];
  switch (pick(rng)) {
    case 0: return b;
    case 1: return b + eps;
    case 2: return b - eps;
    case 3: return std::nextafter(b + eps, 10.0);
    case 4: return std::nextafter(b - eps, -10.0);
    case 5: return std::nextafter(b + eps, -10.0);
    case 6: return b + 2 * eps * unit(rng);
    case 7: return b + 0.5 * eps * unit(rng);
    case 8: return 1 - eps * (1 + unit(rng) * 1e-12);
    default: return 2 * unit(rng);
  }
}

// A vertex set: fresh coordinates, and images of earlier vertices moved by
// about the tolerance, so that many match an earlier type through an image.
crystal::DomainVertexTable<double> RandomVertices(std::mt19937& rng, const Group& group,
                                                  double eps, int count) {
  crystal::DomainVertexTable<double> t;
  std::uniform_int_distribution<int> kind(0, 3);
  std::uniform_int_distribution<int> op(0, group.nsym - 1);
  std::uniform_int_distribution<int> cen(0, group.ncen - 1);
  std::uniform_real_distribution<double> unit(-1, 1);
  for (int v = 0; v < count; ++v) {
    Fractional<double> p{Coordinate(rng, eps), Coordinate(rng, eps), Coordinate(rng, eps)};
    if (v > 0 && kind(rng) != 0) {
      std::uniform_int_distribution<int> earlier(0, v - 1);
      p = atoms::ReducedImage(group, op(rng), cen(rng), t.frac[earlier(rng)], eps);
      for (int i = 0; i < 3; ++i) {
        if (kind(rng) == 0) p[i] += eps * unit(rng) * 1.5;
        if (kind(rng) == 0) p[i] = std::nextafter(p[i] + eps, 10.0 * unit(rng));
      }
    }
    t.frac[v] = p;
  }
  t.nv = count;
  return t;
}

// Returns how many vertices matched an existing type.
int ExpectSameClassification(crystal::DomainVertexTable<double> vertices, const Group& group,
                             atoms::VertexTypeTable& types, atoms::VertexTypeTable& reference,
                             double eps) {
  const int typesBefore = reference.ntype;
  const std::vector<int> expected = ReferenceClassify(vertices, group, reference, eps);
  testing_support::LineSource keyboard(std::vector<std::string>(4, ""));
  testing_support::LineSink screen;
  testing_support::LineSink listing;
  atoms::ClassifyAndListVertices({"X       ", {0, 0, 0}}, vertices, group, types, 1.0, eps,
                                 {keyboard, screen, listing});
  EXPECT_EQ(types.ntype, reference.ntype);
  int matched = 0;
  for (int v = 0; v < vertices.nv; ++v) {
    EXPECT_EQ(vertices.vtype[v], expected[v]) << "vertex " << v;
    if (expected[v] != 0) ++matched;
  }
  EXPECT_EQ(std::memcmp(types.pos.data(), reference.pos.data(),
                        sizeof(types.pos[0]) * static_cast<size_t>(reference.ntype)),
            0);
  return matched - (reference.ntype - typesBefore);
}

TEST(VertexTypeIndex, MatchesLikeEveryImageAgainstEveryType) {
  std::mt19937 rng(15);
  const std::vector<Group> groups = Groups();
  int matched = 0;
  // One table for every round, as the program keeps one for all passes.
  atoms::VertexTypeTable types;
  for (int round = 0; round < 400; ++round) {
    // A few passes of one group, then the next group; eps changes in between
    // within a group and between groups.
    const Group& group = groups[(round / 3) % groups.size()];
    const double eps = std::array<double, 5>{1e-7, 1e-5, 1e-3, 2e-3, 0.04}[(round / 4) % 5];
    types.Clear();
    atoms::VertexTypeTable reference;
    // Several domains into one pass, the table filling up in the later rounds.
    const int domains = 1 + round % 5;
    for (int d = 0; d < domains; ++d) {
      const auto vertices = RandomVertices(rng, group, eps, 20 + (round * 7 + d * 13) % (crystal::MAXVERT - 19));
      matched += ExpectSameClassification(vertices, group, types, reference, eps);
      if (HasFailure()) return;
      // Changes of the table between two domains: representatives written
      // over the stored positions, and a copy of the table going on.
      if (d == 1 && round % 3 == 0) ExpectSameCompletion(types, reference, group, eps);
      if (d == 2 && round % 3 == 1) {
        const atoms::VertexTypeTable copy = types;
        types = copy;
      }
    }
    // The end of the pass, which leaves other positions in the table.
    ExpectSameCompletion(types, reference, group, eps);
    if (HasFailure()) return;
  }
  EXPECT_GT(matched, 10000) << matched;
}

TEST(VertexTypeIndex, CoordinatesWithoutACellAreComparedOneByOne) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Group p1 = Groups()[0];
  crystal::DomainVertexTable<double> vertices;
  const Fractional<double> points[] = {{nan, 0.5, 0.5}, {inf, 0, 0},    {0.5, 0.5, 0.5},
                                       {nan, 0.5, 0.5}, {0.5, 0.5, 0.5}, {1e300, 0, 0},
                                       {1e300, 0, 0},   {0.5, -inf, 0},  {1e20, 0.5, 0.5},
                                       {-3e17, 0.5, 0.5}, {100.5, 0.5, 0.5}, {-64.5, 0.5, 0.5}};
  vertices.nv = static_cast<int>(std::size(points));
  for (int v = 0; v < vertices.nv; ++v) vertices.frac[v] = points[v];
  for (const double eps : {1e-7, 0.0, -1.0, 1e-310, 1e300, nan}) {
    atoms::VertexTypeTable types;
    atoms::VertexTypeTable reference;
    ExpectSameClassification(vertices, p1, types, reference, eps);
    // Their images after the last atom, in a group with several images.
    ExpectSameCompletion(types, reference, Groups()[3], eps);
  }
}

}  // namespace
