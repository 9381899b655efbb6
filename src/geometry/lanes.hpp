#pragma once
// Sixteen bytes of Real values (two doubles or four floats) computed on lane
// by lane: each lane gives exactly what the same operations on one value
// give, so loops can test several planes or vertices at once.
#include <cstring>

namespace crystal {

template <typename Real>
struct SixteenBytesOf;
template <>
struct SixteenBytesOf<float> {
  typedef float type __attribute__((vector_size(16)));
};
template <>
struct SixteenBytesOf<double> {
  typedef double type __attribute__((vector_size(16)));
};

template <typename Real>
using Lanes = typename SixteenBytesOf<Real>::type;

template <typename Real>
inline constexpr int kLanes = 16 / int(sizeof(Real));

// The lanes from `values` on (kLanes of them must be there).
template <typename Real>
Lanes<Real> LoadLanes(const Real* values) {
  Lanes<Real> lanes;
  std::memcpy(&lanes, values, sizeof lanes);
  return lanes;
}

}  // namespace crystal
