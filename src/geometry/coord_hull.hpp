#pragma once
// The hull of a coordination polyhedron: the planes through three included
// neighbours that leave no included neighbour outside (supporting planes),
// each with every neighbour within the puckering limit of it as a vertex;
// the vertices of each face in cyclic order; the volume. Single precision
// throughout, in the internal length unit, positions taken from the
// FaceTable entries 0..cnf-1 (CCX, CCY, CCZ: centre -> neighbour).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "geometry/face_order.hpp"
#include "geometry/face_table.hpp"
#include "geometry/limits.hpp"
#include "geometry/settings.hpp"
#include "geometry/vec.hpp"

namespace crystal {

// The faces of one coordination polyhedron, refilled by every calculation.
struct HullFaces {
  int nhf = 0;
  std::array<float, MAXFACE> hfx{}, hfy{}, hfz{};  // outward unit normal
  std::array<float, MAXFACE> hfd{};                // plane distance from the centre, >= 0
  std::array<int, MAXFACE> hnv{};                  // vertices of the face
  // FaceTable entries (0-based) at the vertices: ascending when the face is
  // found; once the faces are ordered, the first hcv in cyclic order (the
  // corners and the entries on an edge), then those inside the face.
  std::array<std::array<int, MAXFV>, MAXFACE> hiv{};
  std::array<int, MAXFACE> hcv{};  // entries in the cycle of the face
  std::array<std::int16_t, MAXFACENB> nface{};  // per entry: faces it is a vertex of
  std::array<float, MAXFV> fang{};            // scratch: signed vertex angles
};

enum class HullStatus {
  Built,
  TooManyFaces,         // a 101st supporting plane
  TooManyFaceVertices,  // a 31st neighbour on one supporting plane
};

// The position of FaceTable entry e relative to the centre.
inline Cartesian<float> EntryPosition(const FaceTable& table, int e) {
  return {table.entry[e].ccx, table.entry[e].ccy, table.entry[e].ccz};
}

// Finds the supporting planes of entries 0..cnf-1 (which the caller has
// checked against the table's capacity) and counts per entry the faces it
// lies on. `pucklim` is the puckering limit in the internal length unit.
// A stop drops the faces found so far (nhf is 0 afterwards).
HullStatus BuildSupportingPlaneHull(const FaceTable& table, float pucklim, HullFaces& hull);

// Puts the vertices of every hull face into cyclic order (entries inside a
// face behind its cycle) and returns the volume of the polyhedron: the sum
// over the faces of plane distance times twice the fan area of the cycle,
// divided by 6.
float OrderHullFacesAndMeasureVolume(const FaceTable& table, HullFaces& hull);

// Whether entries i and j follow each other in the cycle of some hull face
// (its last position followed by the first).
bool SharesHullEdge(const HullFaces& hull, int i, int j);

}  // namespace crystal
