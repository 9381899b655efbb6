/*
 * Checks the lattice constants and builds the metric block: lengths scaled to the internal unit,
 * cosines with near-right angles set to zero, metric coefficients, search ranges and, in the
 * internal unit only, the cell volume. The block is built in a local copy and written to `metric`
 * only once every check has passed, so a NoCell return leaves it untouched.
 */
#include "geometry/metric.hpp"

#include <cmath>

#include "geometry/constants.hpp"

namespace crystal {
namespace {

template <typename Real>
bool IsPositiveLength(Real length) {
  // NaN and infinities fail the first test; zero and negative lengths fail the second.
  return std::isfinite(length) && length > 0;
}

// The cosine of an angle in degrees; exactly 0 within epsX of 90 degrees,
// where `oblique` stays false.
template <typename Real>
Real CosineOf(Real angle, Real deg2rad, Real epsX, bool& oblique) {
  oblique = std::fabs(angle - 90) > epsX;
  return oblique ? std::cos(angle * deg2rad) : Real(0);
}

}  // namespace

template <typename Real>
LatticeStatus SetUpMetric(const LatticeConstants<Real>& lattice, const Settings<Real>& settings,
                          MetricBlock<Real>& metric) {
  if (!IsPositiveLength(lattice.a) || !IsPositiveLength(lattice.b) ||
      !IsPositiveLength(lattice.c)) {
    return LatticeStatus::NoCell;
  }
  if (!std::isfinite(lattice.alpha) || !std::isfinite(lattice.beta) ||
      !std::isfinite(lattice.gamma)) {
    return LatticeStatus::NoCell;
  }

  MetricBlock<Real> m;
  m.abcmax = Real(1);
  // Scaling makes the largest constant 1: a=5, b=10, c=7 gives abcmax 10 and a=0.5, b=1, c=0.7.
  if (settings.internalLengthUnit) {
    m.abcmax = lattice.a;
    if (lattice.b > m.abcmax) m.abcmax = lattice.b;
    if (lattice.c > m.abcmax) m.abcmax = lattice.c;
  }
  m.abcmax2 = m.abcmax * m.abcmax;
  m.a = lattice.a / m.abcmax;
  m.b = lattice.b / m.abcmax;
  m.c = lattice.c / m.abcmax;

  const Real pi = kPi<Real>;
  const Real deg2rad = pi / 180;
  m.nrx = m.nry = m.nrz = 1;
  bool oblique = false;
  m.cosal = CosineOf(lattice.alpha, deg2rad, settings.epsX, oblique);
  // Alpha lies between b and c, so an oblique alpha widens the search along those two axes.
  if (oblique) m.nry = m.nrz = 2;
  m.cosbe = CosineOf(lattice.beta, deg2rad, settings.epsX, oblique);
  if (oblique) m.nrx = m.nrz = 2;
  m.cosga = CosineOf(lattice.gamma, deg2rad, settings.epsX, oblique);
  if (oblique) m.nrx = m.nry = 2;

  m.g11 = m.a * m.a;
  m.g22 = m.b * m.b;
  m.g33 = m.c * m.c;
  m.g12 = m.a * m.b * m.cosga;
  m.g13 = m.a * m.c * m.cosbe;
  m.g23 = m.b * m.c * m.cosal;

  // This is 1 - cos²α - cos²β - cos²γ + 2cosαcosβcosγ. With all three angles at 120 degrees it is
  // 1 - 0.75 - 0.25 = 0, so NoCell.
  Real radicand = 1 - m.cosal * m.cosal;
  radicand = radicand + 2 * m.cosal * m.cosbe * m.cosga;
  radicand = radicand - m.cosbe * m.cosbe;
  radicand = radicand - m.cosga * m.cosga;
  // Each test is written as !(x > 0) so that NaN is also rejected.
  if (!(radicand > 0) || !(m.g11 > 0) || !(m.g22 > 0) || !(m.g33 > 0)) {
    return LatticeStatus::NoCell;
  }
  m.vcell = settings.internalLengthUnit ? m.a * m.b * m.c * std::sqrt(radicand) : Real(0);

  metric = m;
  return LatticeStatus::Cell;
}

template LatticeStatus SetUpMetric<float>(const LatticeConstants<float>&, const Settings<float>&,
                                          MetricBlock<float>&);
template LatticeStatus SetUpMetric<double>(const LatticeConstants<double>&, const Settings<double>&,
                                           MetricBlock<double>&);

}  // namespace crystal
