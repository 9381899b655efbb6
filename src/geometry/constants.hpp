#pragma once
// The values the programs share, each named once: the circle constants of
// the angles and solid angles, and the start values of the parameters the
// dialogues let the user change.
#include <numbers>

namespace crystal {

template <typename Real>
inline constexpr Real kPi = std::numbers::pi_v<Real>;

// The full sphere, 4 pi steradian, as the single-precision constant of the
// solid-angle percentages: 12.56637, one unit of the last place below
// 4 * kPi<float>.
inline constexpr float kFullSphere = 12.56637f;

// The puckering limit of the coordination polyhedra before it is asked, in
// Angstrom.
inline constexpr float kDefaultPuckeringLimit = 0.2f;

// The shears of the inclined projection before the projection parameters are
// asked: x and y components per unit of the viewing direction.
inline constexpr double kDefaultShearX = 0.15;
inline constexpr double kDefaultShearY = -0.2598;

}  // namespace crystal
