#pragma once
// The projection frame: an orthonormal frame chosen by two lattice vectors,
// U to the right and V downward, the normal towards the viewer.
#include <array>

#include "geometry/metric.hpp"
#include "geometry/settings.hpp"
#include "geometry/vec.hpp"

namespace crystal {

template <typename Real>
struct ProjectionFrame {
  Fractional<Real> u{}, v{};          // the user vectors as typed or set by the plane choice
  Fractional<Real> ex{}, ey{}, ez{};  // fractional components of the unit axes
  Mat3<Real> cartmat{};               // fractional difference -> Cartesian (X, Y, Z)
  Real cosuv{}, sinuv{};
  Mat3<Real> wmat{};             // rows: V, U, EZ scaled to a largest component of magnitude 1
  std::array<Real, 2> shearx{};  // picture 1 (orthogonal): 0; picture 2: PROJX
  std::array<Real, 2> sheary{};  // picture 1: 0; picture 2: PROJY
};

// The same frame in another real type, each value converted.
template <typename To, typename From>
ProjectionFrame<To> ConvertedTo(const ProjectionFrame<From>& f) {
  return {ConvertedTo<To>(f.u),       ConvertedTo<To>(f.v),  ConvertedTo<To>(f.ex),
          ConvertedTo<To>(f.ey),      ConvertedTo<To>(f.ez), ConvertedTo<To>(f.cartmat),
          To(f.cosuv),                To(f.sinuv),           ConvertedTo<To>(f.wmat),
          {To(f.shearx[0]), To(f.shearx[1])}, {To(f.sheary[0]), To(f.sheary[1])}};
}

enum class FrameStatus {
  Built,
  // U or V is a null vector, or the two are parallel (their squared metric
  // sine is below epsX): they span no plane. The frame is left unchanged.
  Undefined,
};

// Builds ex, ey, ez, cartmat, cosuv, sinuv and wmat from u and v with the
// lattice metric; u and v are stored in the frame, the shears are kept.
template <typename Real>
FrameStatus BuildProjectionFrame(const Fractional<Real>& u, const Fractional<Real>& v,
                                 const MetricBlock<Real>& metric, Real epsX,
                                 ProjectionFrame<Real>& frame);

// Cartesian coordinates (X, Y, Z) of a fractional difference: cartmat d.
template <typename Real>
Cartesian<Real> ToCartesian(const ProjectionFrame<Real>& frame, const Fractional<Real>& d) {
  Cartesian<Real> p;
  for (int i = 0; i < 3; ++i) {
    p[i] = frame.cartmat[i][0] * d[0] + frame.cartmat[i][1] * d[1] + frame.cartmat[i][2] * d[2];
  }
  return p;
}

// Fractional components of a Cartesian vector: X ex + Y ey + Z ez.
template <typename Real>
Fractional<Real> ToFractional(const ProjectionFrame<Real>& frame, const Cartesian<Real>& p) {
  Fractional<Real> d;
  for (int i = 0; i < 3; ++i) d[i] = p.x * frame.ex[i] + p.y * frame.ey[i] + p.z * frame.ez[i];
  return d;
}

}  // namespace crystal
