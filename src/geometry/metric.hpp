#pragma once
// Lattice metric, internal length unit, cell reduction and the images of the
// framework atoms in the unit cell.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "geometry/limits.hpp"
#include "geometry/settings.hpp"
#include "geometry/vec.hpp"

namespace crystal {

template <typename Real>
struct LatticeConstants {
  Real a{}, b{}, c{}, alpha{}, beta{}, gamma{};  // Angstrom (or path unit), degrees
};

template <typename Real>
struct MetricBlock {
  Real abcmax{};       // the largest lattice constant: the internal length unit (1 when unscaled)
  Real abcmax2{};      // abcmax squared
  Real a{}, b{}, c{};  // lattice constants in the internal unit
  Real cosal{}, cosbe{}, cosga{};
  Real g11{}, g22{}, g33{}, g12{}, g13{}, g23{};
  Real vcell{};                   // cell volume in the internal unit cubed
  int nrx = 1, nry = 1, nrz = 1;  // search ranges of the neighbour search
};

// The same metric in another real type, each value converted.
template <typename To, typename From>
MetricBlock<To> ConvertedTo(const MetricBlock<From>& m) {
  return {To(m.abcmax), To(m.abcmax2), To(m.a),   To(m.b),   To(m.c),   To(m.cosal), To(m.cosbe),
          To(m.cosga),  To(m.g11),     To(m.g22), To(m.g33), To(m.g12), To(m.g13),   To(m.g23),
          To(m.vcell),  m.nrx,         m.nry,     m.nrz};
}

// The squared length of the fractional difference (dx, dy, dz) in the
// metric: the diagonal terms, then twice the mixed ones, in this order.
template <typename Real>
inline Real SquaredLength(const MetricBlock<Real>& g, Real dx, Real dy, Real dz) {
  return g.g11 * (dx * dx) + g.g22 * (dy * dy) + g.g33 * (dz * dz) +
         Real(2) * (g.g12 * dx * dy + g.g13 * dx * dz + g.g23 * dy * dz);
}

enum class LatticeStatus {
  Cell,    // the metric is set up
  NoCell,  // a length of zero or below (or not finite), or angles that span no volume
};

// The metric set-up: the internal length unit (the largest lattice constant,
// or 1 when the settings keep the lengths as given), the cosines (exactly 0
// within epsX of 90 degrees), the metric coefficients, the cell volume (only
// in the internal length unit) and the search ranges. A lattice that forms no
// cell leaves `metric` unchanged and gives NoCell, so that nothing downstream
// divides by a zero length or takes the root of a negative volume.
template <typename Real>
LatticeStatus SetUpMetric(const LatticeConstants<Real>& lattice, const Settings<Real>& settings,
                          MetricBlock<Real>& metric);

// The cell reduction: x mod 1 with the sign of x, plus 1 when negative, and 0
// when above 1 - eps. The result lies in [0, 1 - eps].
// x mod 1 is taken as x - trunc(x) below 2^(digits-1), where that difference
// is exact (x and its integer part lie within a factor of two), and its zero
// keeps the sign of x, as fmod gives it; beyond, and for infinities and NaN,
// from fmod.
// It runs for every image of every vertex and atom, so it is always inlined.
template <typename Real>
[[gnu::always_inline]] inline Real Reduce(Real x, Real eps) {
  constexpr Real kExactBelow = Real(std::uint64_t{1} << (std::numeric_limits<Real>::digits - 1));
  Real r;
  if (std::fabs(x) < kExactBelow) {
    r = x - std::trunc(x);
    if (r == 0) r = std::copysign(Real(0), x);
  } else {
    r = std::fmod(x, Real(1));
  }
  if (r < 0) r = r + 1;
  if (r > 1 - eps) r = 0;
  return r;
}

// The cell reduction of the three coordinates of a point.
template <typename Real>
[[gnu::always_inline]] inline Fractional<Real> Reduce(const Fractional<Real>& x, Real eps) {
  return {Reduce(x.x, eps), Reduce(x.y, eps), Reduce(x.z, eps)};
}

// The images of the framework atoms in the unit cell.
template <typename Real, int Capacity = MAXCELL>
struct CellAtomList {
  int ncell = 0;
  std::array<int, Capacity> iat{};               // asymmetric-unit slot (0-based) of the atom
  std::array<Fractional<Real>, Capacity> pos{};  // reduced into [0,1)
};

}  // namespace crystal
