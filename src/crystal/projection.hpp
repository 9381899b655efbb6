#pragma once
// The projection frame: an orthonormal frame chosen by two lattice vectors,
// U to the right and V downward, the normal towards the viewer.
#include <array>

#include "crystal/vec.hpp"

namespace crystal {

template <typename Real>
struct ProjectionFrame {
  Fractional<Real> u{}, v{};     // the user vectors as typed or set by the plane choice
  Fractional<Real> ex{}, ey{}, ez{};  // fractional components of the unit axes
  Mat3<Real> cartmat{};          // fractional difference -> Cartesian (X, Y, Z)
  Real cosuv{}, sinuv{};
  Mat3<Real> wmat{};             // rows: V, U, EZ scaled to a largest component of magnitude 1
  std::array<Real, 2> shearx{};  // picture 1 (orthogonal): 0; picture 2: PROJX
  std::array<Real, 2> sheary{};  // picture 1: 0; picture 2: PROJY
};

}  // namespace crystal
