/*
 * Builds the orthonormal projection frame from two lattice vectors under the cell metric. Each
 * product, length and orthogonality is taken through G, so a cell that is not orthogonal is
 * handled. ey is U made unit length. ex is the part of V orthogonal to U, also made unit length.
 * ez is the metric normal of both, with its sign chosen so that the frame is right-handed. cartmat
 * is the inverse of the matrix whose columns are ex, ey and ez.
 */
#include "geometry/projection_frame.hpp"

#include <cmath>

namespace crystal {
namespace {

template <typename Real>
using Triple = std::array<Real, 3>;

template <typename Real>
Mat3<Real> MetricMatrix(const MetricBlock<Real>& m) {
  return {{{m.g11, m.g12, m.g13}, {m.g12, m.g22, m.g23}, {m.g13, m.g23, m.g33}}};
}

// x . G . y: the sum over i, then j, of G(i,j) x(i) y(j).
template <typename Real>
Real MetricProduct(const Triple<Real>& x, const Mat3<Real>& g, const Triple<Real>& y) {
  Real sum = 0;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) sum = sum + g[i][j] * x[i] * y[j];
  }
  return sum;
}

// G x: the covariant triple.
template <typename Real>
Triple<Real> Lower(const Mat3<Real>& g, const Triple<Real>& x) {
  Triple<Real> r;
  for (int i = 0; i < 3; ++i) r[i] = g[i][0] * x[0] + g[i][1] * x[1] + g[i][2] * x[2];
  return r;
}

template <typename Real>
Triple<Real> Cross(const Triple<Real>& a, const Triple<Real>& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

template <typename Real>
Triple<Real> Divided(const Triple<Real>& a, Real d) {
  return {a[0] / d, a[1] / d, a[2] / d};
}

// The plain determinant of the matrix with columns a, b, c.
template <typename Real>
Real Determinant(const Triple<Real>& a, const Triple<Real>& b, const Triple<Real>& c) {
  return a[0] * (b[1] * c[2] - c[1] * b[2]) - b[0] * (a[1] * c[2] - c[1] * a[2]) +
         c[0] * (a[1] * b[2] - b[1] * a[2]);
}

template <typename Real>
Triple<Real> AsTriple(const Fractional<Real>& f) {
  return {f.x, f.y, f.z};
}

template <typename Real>
Fractional<Real> AsFractional(const Triple<Real>& t) {
  return {t[0], t[1], t[2]};
}

template <typename Real>
bool AllFinite(const Mat3<Real>& m) {
  for (const auto& row : m) {
    for (Real x : row) {
      if (!std::isfinite(x)) return false;
    }
  }
  return true;
}

}  // namespace

template <typename Real>
FrameStatus BuildProjectionFrame(const Fractional<Real>& uIn, const Fractional<Real>& vIn,
                                 const MetricBlock<Real>& metric, Real epsX,
                                 ProjectionFrame<Real>& frame) {
  const Mat3<Real> g = MetricMatrix(metric);
  const Triple<Real> u = AsTriple(uIn);
  const Triple<Real> v = AsTriple(vIn);

  const Real uu = MetricProduct(u, g, u);
  const Real vv = MetricProduct(v, g, v);
  // Written as negated comparisons so that a NaN length also returns Undefined.
  if (!(uu > 0) || !(vv > 0) || !std::isfinite(uu) || !std::isfinite(vv)) {
    return FrameStatus::Undefined;
  }
  const Real lu = std::sqrt(uu);
  const Real lv = std::sqrt(vv);
  const Triple<Real> ey = Divided(u, lu);

  const Real uv = MetricProduct(u, g, v);
  // Gram–Schmidt step: subtracting (u·v/u·u) u leaves w metric-orthogonal to U.
  const Real factor = uv / uu;
  Triple<Real> w;
  for (int i = 0; i < 3; ++i) w[i] = v[i] - factor * u[i];
  const Real ww = MetricProduct(w, g, w);
  // ww / vv is the squared sine of the angle between U and V.
  if (!(ww > epsX * vv)) return FrameStatus::Undefined;
  const Real cosuv = uv / (lu * lv);
  const Real sinuv = std::sqrt(1 - cosuv * cosuv);
  const Triple<Real> ex = Divided(w, std::sqrt(ww));

  // The cross product of the lowered vectors is metric-orthogonal to both: u·G·n = (Gu)·(Gu×Gv) =
  // 0.
  const Triple<Real> n = Cross(Lower(g, u), Lower(g, v));
  Real ln = std::sqrt(MetricProduct(n, g, n));
  const Real d = Determinant(ex, ey, n);
  if (!(ln > 0) || d == 0) return FrameStatus::Undefined;
  // Flips ez so that det(ex, ey, ez) = d/ln is positive. With the identity metric, u=(1,0,0) and
  // v=(0,1,0), d is −1, so ez becomes (0,0,−1) and dPrime becomes 1.
  if (d < 0) ln = -ln;
  const Triple<Real> ez = Divided(n, ln);
  const Real dPrime = d / ln;

  // Rows (b×c)/det, (c×a)/det, (a×b)/det give the inverse of the matrix with columns ex, ey, ez.
  // This maps fractional components to (X, Y, Z).
  Mat3<Real> cartmat = {Divided(Cross(ey, ez), dPrime), Divided(Cross(ez, ex), dPrime),
                        Divided(Cross(ex, ey), dPrime)};
  if (!AllFinite(cartmat)) return FrameStatus::Undefined;

  Real largest = std::fabs(ez[0]);
  if (std::fabs(ez[1]) > largest) largest = std::fabs(ez[1]);
  if (std::fabs(ez[2]) > largest) largest = std::fabs(ez[2]);

  // The frame is written only after every check has passed, so Undefined leaves it untouched.
  frame.u = uIn;
  frame.v = vIn;
  frame.ex = AsFractional(ex);
  frame.ey = AsFractional(ey);
  frame.ez = AsFractional(ez);
  frame.cartmat = cartmat;
  frame.cosuv = cosuv;
  frame.sinuv = sinuv;
  frame.wmat = {v, u, Divided(ez, largest)};
  return FrameStatus::Built;
}

// The template is defined here rather than in the header, so it is instantiated explicitly for the
// two real types.
#define CRYSTAL_PROJECTION_INSTANCES(Real)                                                       \
  template FrameStatus BuildProjectionFrame<Real>(                                               \
      const Fractional<Real>&, const Fractional<Real>&, const MetricBlock<Real>&, Real,          \
      ProjectionFrame<Real>&);
CRYSTAL_PROJECTION_INSTANCES(float)
CRYSTAL_PROJECTION_INSTANCES(double)
#undef CRYSTAL_PROJECTION_INSTANCES

}  // namespace crystal
