#include "paths/path_examples.hpp"

#include <cmath>

namespace paths {

namespace {

using S = PathStructure<float>;

// J -> hcp: x = 0.5 - sqrt(c c 2 - 12) / 12
void FollowJToHcp(S& s) { s.x = 0.5f - std::sqrt(s.c * s.c * 2.0f - 12.0f) / 12.0f; }

// T -> cF: x = sqrt(c c 2 - 4) / 8
void FollowTToCF(S& s) { s.x = std::sqrt(s.c * s.c * 2.0f - 4.0f) / 8.0f; }

// J -> I12i: z = (y 8 - 3) / (y 16 - 8)
void FollowJToI12i(S& s) { s.z = (s.y * 8.0f - 3.0f) / (s.y * 16.0f - 8.0f); }

// sodalite: x = sqrt(z z + 0.125), then y = x
void FollowSodalite(S& s) {
  s.x = std::sqrt(s.z * s.z + 0.125f);
  s.y = s.x;
}

// ThSi2: c = 2 / sqrt(z 16 - 1)
void FollowThSi2(S& s) { s.c = 2.0f / std::sqrt(s.z * 16.0f - 1.0f); }

// a, b, c, alpha, beta, gamma, x, y, z; the parameter and the dependent values
// are set along the path.
constexpr S Fixed(float c, float gamma, float x, float y, float z) {
  S s;
  s.a = 1.0f;
  s.b = 1.0f;
  s.c = c;
  s.alpha = 90.0f;
  s.beta = 90.0f;
  s.gamma = gamma;
  s.x = x;
  s.y = y;
  s.z = z;
  return s;
}

const std::array<PathExample, kExampleCount> kExamples = {{
    {" RUVAGEN1", " prepares input file to RUVAZETO for the example J -> hcp", "rg167_h ", 18,
     Fixed(0.0f, 120.0f, 0.0f, 0.0f, 0.25f), 'c', &S::c, FollowJToHcp},
    {" RUVAGEN2", " prepares input file to RUVAZETO for the example T -> cF", "rg122   ", 8,
     Fixed(0.0f, 90.0f, 0.0f, 0.25f, 0.125f), 'c', &S::c, FollowTToCF},
    {" RUVAGEN3", " prepares input file to RUVAZETO for the example J -> I12i", "rg204   ", 24,
     Fixed(1.0f, 90.0f, 0.0f, 0.0f, 0.0f), 'y', &S::y, FollowJToI12i},
    {" RUVAGEN4", " prepares input file to RUVAZETO for the example sodalite", "rg217   ", 24,
     Fixed(1.0f, 90.0f, 0.0f, 0.0f, 0.0f), 'z', &S::z, FollowSodalite},
    {" RUVAGEN5", " prepares input file to RUVAZETO for the example ThSi2", "rg141_1 ", 8,
     Fixed(0.0f, 90.0f, 0.0f, 0.0f, 0.0f), 'z', &S::z, FollowThSi2},
}};

}  // namespace

const std::array<PathExample, kExampleCount>& PathExamples() { return kExamples; }

}  // namespace paths
