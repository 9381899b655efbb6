#include "voids/inside_marking.hpp"

#include "geometry/expansion.hpp"
#include "geometry/settings.hpp"

namespace voids {

namespace {

using crystal::Fractional;

// The images of a void are made as the cell atoms are (rotation products,
// centring vector, translation) but reduced with the polyhedron's tolerance.
constexpr crystal::Settings<float> ImageSettings() {
  crystal::Settings<float> settings = crystal::kVoidProgram;
  settings.epsX = crystal::EPSH;
  return settings;
}
constexpr crystal::Settings<float> kImageSettings = ImageSettings();

// The difference from the current void to a reduced image, each component
// below -EPSH brought up by one cell edge.
Fractional<float> DifferenceToImage(const Fractional<float>& image,
                                    const Fractional<float>& current) {
  Fractional<float> d;
  for (int i = 0; i < 3; ++i) {
    d[i] = image[i] - current[i];
    if (d[i] < -crystal::EPSH) d[i] = d[i] + 1;
  }
  return d;
}

// Whether one of the 27 lattice shifts of `d` (the first shift running
// slowest) lies within the bound and inside the hull.
bool SomeShiftInside(const Fractional<float>& d, const VoidPolyhedron& polyhedron,
                     const MarkingGeometry& geometry) {
  const float bound = polyhedron.dmax * polyhedron.dmax;
  for (int l1 = -1; l1 <= 1; ++l1) {
    for (int l2 = -1; l2 <= 1; ++l2) {
      for (int l3 = -1; l3 <= 1; ++l3) {
        const Fractional<float> q{d.x + static_cast<float>(l1), d.y + static_cast<float>(l2),
                                  d.z + static_cast<float>(l3)};
        if (SquaredLength(geometry.metric, q) > bound) continue;
        const crystal::Cartesian<float> t = crystal::ToCartesian(geometry.frame, q);
        if (LiesInsideHull(polyhedron.hull, t, polyhedron.pucklim)) return true;
      }
    }
  }
  return false;
}

// Whether some image of `position` (operations, and within each the centring
// vectors) lies inside the polyhedron.
bool SomeImageInside(const Fractional<float>& position, const Fractional<float>& current,
                     const VoidPolyhedron& polyhedron, const MarkingGeometry& geometry) {
  for (int m = 0; m < geometry.group.nsym; ++m) {
    for (int c = 0; c < geometry.group.ncen; ++c) {
      const Fractional<float> image =
          crystal::ImageOf(position, geometry.group, m, c, kImageSettings);
      if (SomeShiftInside(DifferenceToImage(image, current), polyhedron, geometry)) return true;
    }
  }
  return false;
}

}  // namespace

float SquaredLength(const crystal::MetricBlock<float>& g, const Fractional<float>& q) {
  return crystal::SquaredLength(g, q.x, q.y, q.z);
}

bool LiesInsideHull(const crystal::HullFaces& hull, const crystal::Cartesian<float>& t,
                    float pucklim) {
  for (int f = 0; f < hull.nhf; ++f) {
    const float beyond = hull.hfx[f] * t.x + hull.hfy[f] * t.y + hull.hfz[f] * t.z - hull.hfd[f];
    if (beyond > pucklim) return false;
  }
  return true;
}

void MarkVoidsInside(VoidList& voids, const VoidPolyhedron& polyhedron,
                     const MarkingGeometry& geometry) {
  if (polyhedron.current < 0 || polyhedron.current >= voids.nvoid) return;
  const Fractional<float>& current = voids.pos[polyhedron.current];
  for (int n = polyhedron.current + 1; n < voids.nvoid; ++n) {
    if (voids.inside[n] != kNotInside) continue;
    if (SomeImageInside(voids.pos[n], current, polyhedron, geometry)) {
      voids.inside[n] = polyhedron.current;
    }
  }
}

}  // namespace voids
