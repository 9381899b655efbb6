#pragma once
// The drawing of a coordination polyhedron: the hull faces at the positions
// of the FaceTable's neighbours, shown as the two pictures with
// "coord. polyhedron" in row 1.
#include <string>

#include "drawing/picture.hpp"
#include "geometry/coord_hull.hpp"
#include "geometry/face_table.hpp"
#include "platform/screen.hpp"
#include "textio/record_stream.hpp"

namespace crystal {

// What the drawing of a polyhedron is made from.
struct PolyhedronPicture {
  const FaceTable& table;         // positions (CCX, CCY, CCZ)
  const HullFaces& hull;          // the faces in cyclic order, with their normals
  const ViewFrame<float>& view;   // vector panel, axis glyph, shears
  const std::string& title;       // row 1 of the pictures
  const std::string& name;        // the centre's symbol
  const std::string& spaceGroup;  // row 2 of the pictures
  float scale;                    // cm per Angstrom, as typed
  float cmscale;                  // cm per internal length unit
  double abcmax;                  // internal length unit in Angstrom
};

// The faces of a coordination polyhedron: the hull faces 1..NHF with their
// outward normals, their vertices at the positions (CCX, CCY, CCZ) of the
// FaceTable entries HIV in cyclic order.
void CollectHullFaces(const FaceTable& table, const HullFaces& hull, PictureFaces<float>& out);

// The polyhedron drawing: the two pictures of the domain drawing with the
// hull faces, visibility tolerance EPSH, s = CMSCALE, "coord. polyhedron" in
// row 1, the view of the pass and row 30 showing CMSCALE / ABCMAX.
DrawingEnd DrawCoordPolyhedron(platform::Screen& screen, textio::RecordSource& keyboard,
                               const PolyhedronPicture& picture);

}  // namespace crystal
