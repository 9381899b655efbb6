#pragma once
// The space group as built from a generator file.
#include <array>
#include <string>

#include "geometry/limits.hpp"
#include "geometry/vec.hpp"

namespace crystal {

template <typename Real>
struct SymmetryBlock {
  int nsym = 0;                              // operations; operation 0 is the identity
  std::array<Mat3i, MAXSYM> rot{};           // rot[m][i][j]: row i, column j
  std::array<Fractional<Real>, MAXSYM> tra{};  // translations, each component in [0,1)
  int ncen = 0;                              // centring vectors, the null vector included
  std::array<Fractional<Real>, MAXCEN> cen{};  // cen[0] is (0, 0, 0)
  std::string sgsym;                         // the 20-character symbol
};

}  // namespace crystal
