#pragma once
// The structure model: one atom line as entered and the framework atoms of a
// structure (the asymmetric unit).
#include <array>
#include <cstdint>
#include <string>

#include "geometry/limits.hpp"
#include "geometry/vec.hpp"

namespace crystal {

// One atom line: symbol, label (0 a cation or void, any other value a
// framework atom), Wyckoff multiplicity, fractional position, radius in
// Angstrom.
template <typename Real>
struct AtomLine {
  std::string symbol = std::string(8, ' ');  // 8 characters
  std::int32_t label = 0;
  std::int32_t mult = 0;
  Fractional<Real> position{};
  Real radius{};

  bool IsFramework() const { return label != 0; }
};

// The framework atoms of a structure in input order; cations are not stored.
// Slots 0..nat-1 are in use. Refilled from slot 0 by every pass.
template <typename Real>
struct AsymmetricUnit {
  int nat = 0;
  std::array<std::string, MAXASYM> symb{};  // 8 characters
  std::array<int, MAXASYM> mult{};
  std::array<Fractional<Real>, MAXASYM> pos{};  // XA, YA, ZA, reduced into [0,1)
  // RA: the radius divided by the internal length unit (the atom program), or
  // in Angstrom where a program keeps it so.
  std::array<Real, MAXASYM> ra{};
};

}  // namespace crystal
