#pragma once
// Coordinate triples, one type per frame: fractional components (of a point
// or of a difference, in cell edges) and Cartesian components in the
// projection frame (X downward, Y to the right, Z towards the viewer). The
// algorithms spell out their sums component by component where the order of
// additions matters; these types only keep the frames apart.
#include <array>
#include <cstdint>

namespace crystal {

struct FractionalFrame;
struct CartesianFrame;

template <typename Real, typename Frame>
struct Vec3 {
  Real x{}, y{}, z{};
  Real& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  const Real& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};

template <typename Real>
using Fractional = Vec3<Real, FractionalFrame>;
template <typename Real>
using Cartesian = Vec3<Real, CartesianFrame>;

// The same triple in another real type, each component converted.
template <typename To, typename From, typename Frame>
Vec3<To, Frame> ConvertedTo(const Vec3<From, Frame>& v) {
  return {To(v.x), To(v.y), To(v.z)};
}

// Integer 3 x 3 matrix, [row][column].
using Mat3i = std::array<std::array<std::int32_t, 3>, 3>;
// Real 3 x 3 matrix, [row][column].
template <typename Real>
using Mat3 = std::array<std::array<Real, 3>, 3>;

template <typename To, typename From>
Mat3<To> ConvertedTo(const Mat3<From>& m) {
  Mat3<To> r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r[std::size_t(i)][std::size_t(j)] = To(m[std::size_t(i)][std::size_t(j)]);
  }
  return r;
}

}  // namespace crystal
