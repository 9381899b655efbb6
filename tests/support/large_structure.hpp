#pragma once
// A large test structure at the capacity of the tables: 100 independent
// framework atoms in P m -3 (generator file rg200, 24 operations), 66 of them
// in general positions (multiplicity 24) and 34 on the mirror planes x = 0 and
// x = 1/2 (multiplicity 12), 1992 atoms in the cubic cell of 32 Angstrom
// (16.4 cubic Angstrom per atom). The positions come from a fixed
// pseudo-random sequence; a position is taken only when none of its images
// comes closer than 2 Angstrom to another image, so the structure is the same
// on every machine and has no near-coincident atoms.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace testing_support {

struct LargeStructure {
  std::string title;
  std::string generatorFile;        // the name typed at the space-group question
  std::string lattice;              // the typed lattice constants
  std::vector<std::string> atoms;   // the typed atom lines
  int cellAtoms = 0;                // images of all atoms in the cell
};

namespace large_structure_detail {

constexpr double kCell = 32.0;        // Angstrom
constexpr double kMinDistance = 2.0;  // Angstrom
constexpr int kGeneral = 66;
constexpr int kOnMirror = 34;

struct Point {
  double x, y, z;
};

// The 24 operations of P m -3: the three cyclic permutations of the
// coordinates, each with all eight sign patterns (the four of 2 2 2 and their
// inverses).
inline std::vector<Point> Images(const Point& p) {
  const std::array<Point, 3> cyclic = {Point{p.x, p.y, p.z}, Point{p.z, p.x, p.y},
                                       Point{p.y, p.z, p.x}};
  auto reduce = [](double t) {
    t -= std::floor(t);
    return t >= 1.0 ? 0.0 : t;
  };
  auto same = [](double a, double b) {
    const double d = std::fabs(a - b);
    return d < 1e-9 || d > 1 - 1e-9;
  };
  std::vector<Point> images;
  for (const Point& c : cyclic) {
    for (int signs = 0; signs < 8; ++signs) {
      const Point q{reduce((signs & 1) ? -c.x : c.x), reduce((signs & 2) ? -c.y : c.y),
                    reduce((signs & 4) ? -c.z : c.z)};
      bool known = false;
      for (const Point& r : images) {
        if (same(q.x, r.x) && same(q.y, r.y) && same(q.z, r.z)) known = true;
      }
      if (!known) images.push_back(q);
    }
  }
  return images;
}

// The shortest distance in Angstrom between two points of the cubic lattice.
inline double Distance(const Point& a, const Point& b) {
  auto wrapped = [](double d) { return d - std::round(d); };
  const double dx = wrapped(a.x - b.x), dy = wrapped(a.y - b.y), dz = wrapped(a.z - b.z);
  return kCell * std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A 64-bit linear congruential sequence; the top 53 bits give [0, 1).
class Sequence {
 public:
  double Next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return double(state_ >> 11) * (1.0 / 9007199254740992.0);
  }

 private:
  std::uint64_t state_ = 20240601ull;
};

// The value as it is typed (five decimals) and read back.
inline double Typed(double t, char* text) {
  std::snprintf(text, 16, "%.5f", t);
  return std::strtod(text, nullptr);
}

}  // namespace large_structure_detail

inline LargeStructure MakeLargeStructure() {
  using namespace large_structure_detail;
  LargeStructure s;
  s.title = "100 atoms in P m -3, 1992 in the cell";
  s.generatorFile = "rg200";
  s.lattice = "32 32 32 90 90 90";
  std::vector<Point> taken;
  Sequence random;
  int general = 0, onMirror = 0;
  while (general + onMirror < kGeneral + kOnMirror) {
    // Every third atom lies on a mirror plane, the last ones when the general
    // positions are used up.
    const int index = general + onMirror;
    const bool mirror = onMirror < kOnMirror && (general == kGeneral || index % 3 == 1);
    char xs[16], ys[16], zs[16];
    const double x = mirror ? Typed(onMirror % 2 == 0 ? 0.0 : 0.5, xs) : Typed(random.Next(), xs);
    const double y = Typed(random.Next(), ys);
    const double z = Typed(random.Next(), zs);
    const std::vector<Point> images = Images({x, y, z});
    const int mult = mirror ? 12 : 24;
    if (int(images.size()) != mult) continue;
    bool apart = true;
    for (std::size_t i = 0; i < images.size() && apart; ++i) {
      for (std::size_t j = i + 1; j < images.size() && apart; ++j) {
        apart = Distance(images[i], images[j]) >= kMinDistance;
      }
      for (const Point& t : taken) {
        if (!apart) break;
        apart = Distance(images[i], t) >= kMinDistance;
      }
    }
    if (!apart) continue;
    taken.insert(taken.end(), images.begin(), images.end());
    char line[96];
    std::snprintf(line, sizeof line, "'X%d' 1 %d %s %s %s 1.0", index + 1, mult, xs, ys, zs);
    s.atoms.emplace_back(line);
    (mirror ? onMirror : general) += 1;
  }
  s.cellAtoms = int(taken.size());
  return s;
}

// The largest structure of F m m m the tables allow (generator file rg69,
// 8 operations and 4 centring vectors): 62 independent atoms in general
// positions (multiplicity 32), 1984 atoms in an orthorhombic cell of
// 30 x 32 x 34 Angstrom (16.5 cubic Angstrom per atom), drawn as above with
// no two images closer than 2 Angstrom.
inline LargeStructure MakeLargeFaceCentredStructure() {
  using namespace large_structure_detail;
  constexpr int kAtoms = 62;
  constexpr int kMult = 32;
  constexpr double kA = 30, kB = 32, kC = 34;
  LargeStructure s;
  s.title = "62 atoms in F m m m, 1984 in the cell";
  s.generatorFile = "rg69";
  s.lattice = "30 32 34 90 90 90";
  auto reduce = [](double t) {
    t -= std::floor(t);
    return t >= 1.0 ? 0.0 : t;
  };
  auto distance = [&](const Point& a, const Point& b) {
    auto wrapped = [](double d) { return d - std::round(d); };
    const double dx = kA * wrapped(a.x - b.x), dy = kB * wrapped(a.y - b.y),
                 dz = kC * wrapped(a.z - b.z);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
  };
  std::vector<Point> taken;
  Sequence random;
  while (int(s.atoms.size()) < kAtoms) {
    char xs[16], ys[16], zs[16];
    const Point p{Typed(random.Next(), xs), Typed(random.Next(), ys), Typed(random.Next(), zs)};
    std::vector<Point> images;
    const Point centring[4] = {{0, 0, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}};
    for (const Point& t : centring) {
      for (int signs = 0; signs < 8; ++signs) {
        images.push_back({reduce(((signs & 1) ? -p.x : p.x) + t.x),
                          reduce(((signs & 2) ? -p.y : p.y) + t.y),
                          reduce(((signs & 4) ? -p.z : p.z) + t.z)});
      }
    }
    bool apart = true;
    for (std::size_t i = 0; i < images.size() && apart; ++i) {
      for (std::size_t j = i + 1; j < images.size() && apart; ++j) {
        apart = distance(images[i], images[j]) >= kMinDistance;
      }
      for (const Point& t : taken) {
        if (!apart) break;
        apart = distance(images[i], t) >= kMinDistance;
      }
    }
    if (!apart) continue;
    taken.insert(taken.end(), images.begin(), images.end());
    char line[96];
    std::snprintf(line, sizeof line, "'X%d' 1 %d %s %s %s 1.0", int(s.atoms.size()) + 1, kMult,
                  xs, ys, zs);
    s.atoms.emplace_back(line);
  }
  s.cellAtoms = int(taken.size());
  return s;
}

}  // namespace testing_support
