/*
 * Builds the picture faces of a coordination polyhedron and shows them as the two-picture drawing.
 * CollectHullFaces uses the face table's neighbour positions as points and copies each hull face's
 * normal and vertex numbers. DrawCoordPolyhedron fills the drawing from the picture, with EPSH as
 * the visibility tolerance.
 */
#include "drawing/polyhedron_picture.hpp"

#include <algorithm>

#include "geometry/settings.hpp"

namespace crystal {

void CollectHullFaces(const FaceTable& table, const HullFaces& hull, PictureFaces<float>& out) {
  // The point count is bounded by both the table's and the picture's capacity.
  out.pointCount = std::clamp(table.cnf, 0, std::min(MAXFACENB, MAXPICTUREPOINT));
  for (int e = 0; e < out.pointCount; ++e) {
    out.points[e] = {table.entry[e].ccx, table.entry[e].ccy, table.entry[e].ccz};
  }
  out.faceCount = std::clamp(hull.nhf, 0, MAXFACE);
  for (int f = 0; f < out.faceCount; ++f) {
    out.normal[f] = {hull.hfx[f], hull.hfy[f], hull.hfz[f]};
    // The count and the vertex numbers are copied unchecked. DrawFacePass skips any face whose
    // count or numbers fall outside the point table.
    out.vertexCount[f] = hull.hcv[f];
    out.vertex[f] = hull.hiv[f];
  }
}

DrawingEnd DrawCoordPolyhedron(platform::Screen& screen, textio::RecordSource& keyboard,
                               const PolyhedronPicture& picture) {
  const FaceTable& table = picture.table;
  PictureFaces<float> faces;
  CollectHullFaces(table, picture.hull, faces);
  TwoPictureDrawing<float> drawing;
  drawing.title = picture.title;
  drawing.name = picture.name;
  drawing.caption = "coord. polyhedron";
  drawing.sgsym = picture.spaceGroup;
  drawing.view = picture.view;
  drawing.scale = picture.cmscale;
  // cmscale is cm per internal unit; dividing by abcmax (Angstrom per unit) gives the cm per
  // Angstrom shown in row 30.
  drawing.scaleShown = picture.cmscale / picture.abcmax;
  drawing.eps = EPSH;
  return ShowTwoPictures(screen, keyboard, faces, drawing);
}

}  // namespace crystal
