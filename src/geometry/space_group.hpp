#pragma once
// The space group from its generators: squares and powers, the coset
// expansion, the translation reduction and the lattice centrings named by a
// letter.
#include <array>
#include <cmath>
#include <cstdint>

#include "geometry/limits.hpp"
#include "geometry/symmetry.hpp"
#include "geometry/vec.hpp"

namespace crystal {

// The range of a generator that the expansion can take. The rotation part of
// a crystallographic generator has small integer elements (-1..1 in the
// conventional lattice bases; a little more in others); with every element
// within +-kMaxGeneratorElement no product of the expansion leaves 32 bits
// (see the check below). A translation component is a numerator over a
// denominator, both within +-kMaxTranslationTerm, so it lies within that
// range too (it is listed in 7 columns with 3 decimals).
inline constexpr int kMaxGeneratorElement = 3;
inline constexpr int kMaxTranslationTerm = 99;

// The largest element magnitude of a product of `factors` integer 3x3
// matrices whose elements lie within +-`bound`: bound^factors * 3^(factors-1).
constexpr long long ProductElementBound(int factors, long long bound) {
  long long value = bound;
  for (int k = 1; k < factors; ++k) value *= 3 * bound;
  return value;
}
// An operation of the expansion is a product of one power (the generator or
// its square) of each generator: at most 2 * MAXGEN factors.
static_assert(ProductElementBound(2 * MAXGEN, kMaxGeneratorElement) <= INT32_MAX,
              "the expansion's products must fit 32-bit integers");

// One generator as read, with its square and the translation of its square.
template <typename Real>
struct Generator {
  Mat3i r{};
  Fractional<Real> t{};
  Mat3i square{};
  Fractional<Real> squareT{};
  int ipow = 1;
};

// The generators of a group as read: the point-group order, the generators.
template <typename Real>
struct GeneratorSet {
  std::int32_t order = 0;
  std::int32_t ngen = 0;
  std::array<Generator<Real>, MAXGEN> gen{};
};

// Squares and powers: a generator whose square is the identity (trace 3) or
// an earlier generator's matrix needs only its first power.
template <typename Real>
void SetPowers(GeneratorSet<Real>& set);

// The number of operations the coset expansion gives (after SetPowers).
template <typename Real>
int ExpandedCount(const GeneratorSet<Real>& set);

// Coset expansion without duplicate test, in the order generator, power,
// operation; the caller has checked that the count fits the table.
template <typename Real>
void Expand(const GeneratorSet<Real>& set, SymmetryBlock<Real>& block);

// The translation reduction: t minus its integer part; a remainder below
// epsTra in magnitude becomes 0, a negative one gets 1 added. A remainder just
// below 1 stays (there is no upper test).
template <typename Real>
Real ReduceTranslation(Real t, Real epsTra) {
  Real r = std::fmod(t, Real(1));
  if (std::fabs(r) < epsTra) return Real(0);
  if (r < 0) r = r + 1;
  return r;
}

// Every translation of the block reduced.
template <typename Real>
void ReduceTranslations(SymmetryBlock<Real>& block, Real epsTra);

// The centring vectors of the lattice named by `letter` (P, A, B, C, I, F, R
// in either case); false, with the block unchanged, for any other letter.
template <typename Real>
bool SetLatticeCentring(char letter, SymmetryBlock<Real>& block);

}  // namespace crystal
