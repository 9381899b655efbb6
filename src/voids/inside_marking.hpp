#pragma once
// The inside marking: after the coordination polyhedron of one void has been
// built without a note, every later void that is not yet marked and of which
// a symmetry image lies inside that polyhedron (up to the puckering limit
// beyond its faces) is marked with the number of this void.
#include "geometry/coord_hull.hpp"
#include "geometry/metric.hpp"
#include "geometry/projection_frame.hpp"
#include "geometry/symmetry.hpp"
#include "geometry/vec.hpp"
#include "voids/void_list.hpp"

namespace voids {

// What the images are made and measured with: the space group, the metric
// (internal length unit) and the projection frame, whose CARTMAT turns a
// fractional difference into the Cartesian frame of the hull.
struct MarkingGeometry {
  const crystal::SymmetryBlock<float>& group;
  const crystal::MetricBlock<float>& metric;
  const crystal::ProjectionFrame<float>& frame;
};

// The polyhedron of void `current` (0-based): its hull faces, the puckering
// limit and the largest distance of its included neighbours, both in the
// internal length unit.
struct VoidPolyhedron {
  int current;
  const crystal::HullFaces& hull;
  float pucklim;
  float dmax;
};

// The squared length q.G.q of a fractional difference, internal unit squared.
float SquaredLength(const crystal::MetricBlock<float>& metric, const crystal::Fractional<float>& q);

// Whether the Cartesian vector `t` from the centre lies inside every hull
// face, at most `pucklim` beyond its plane; the first face that rejects it
// ends the test.
bool LiesInsideHull(const crystal::HullFaces& hull, const crystal::Cartesian<float>& t,
                    float pucklim);

// Marks the voids after `polyhedron.current` as described above. An image is
// tried only when it lies within dmax of the void (q.G.q <= dmax^2): every
// point of the polyhedron does, since its vertices are the included
// neighbours.
void MarkVoidsInside(VoidList& voids, const VoidPolyhedron& polyhedron,
                     const MarkingGeometry& geometry);

}  // namespace voids
