/*
 * Turns one atom's Dirichlet domain into picture faces and shows them as the two-picture drawing.
 * CollectDomainFaces copies the vertex table into the picture's points. For each face it takes the
 * plane normal of the face's neighbour and the face's vertex numbers, clamping every count and
 * index to the fixed capacities. DrawDomain then fills a TwoPictureDrawing from the subject and
 * hands both to ShowTwoPictures.
 */
#include "drawing/domain_picture.hpp"

#include <algorithm>

namespace crystal {

template <typename Real>
void CollectDomainFaces(const NeighbourList<Real>& neighbours, const FaceList<Real>& faces,
                        const DomainVertexTable<Real>& vertices, PictureFaces<Real>& out) {
  // A negative nv gives no points and one above MAXPICTUREPOINT is cut, so the copy below never
  // runs past either array.
  out.pointCount = std::clamp(vertices.nv, 0, MAXPICTUREPOINT);
  for (int v = 0; v < out.pointCount; ++v) {
    out.points[v] = {vertices.vx[v], vertices.vy[v], vertices.vz[v]};
  }
  // Each face once, seen along the normal of its first neighbour.
  out.faceCount = std::clamp(faces.nf, 0, MAXFACE);
  for (int f = 0; f < out.faceCount; ++f) {
    // An out-of-range neighbour number reads the first or last neighbour row instead of leaving
    // the arrays.
    const int n = std::clamp(faces.fneighbour[f], 0, MAXNB - 1);
    out.normal[f] = {neighbours.px[n], neighbours.py[n], neighbours.pz[n]};
    // Only the count is bounded here. The copied vertex numbers are checked later by
    // FaceIsDrawable, which skips a face naming a missing point.
    const int copied = std::clamp(faces.fcv[f], 0, MAXFV);
    out.vertexCount[f] = copied;
    std::copy_n(faces.fv[f].begin(), copied, out.vertex[f].begin());
  }
}

DrawingEnd DrawDomain(platform::Screen& screen, textio::RecordSource& keyboard,
                      const DomainDrawingSubject& subject, double scale, double eps) {
  PictureFaces<double> faces;
  CollectDomainFaces(subject.neighbours, subject.faces, subject.vertices, faces);
  const ProjectionFrame<double>& frame = subject.frame;
  TwoPictureDrawing<double> drawing;
  drawing.title = subject.title;
  drawing.name = subject.symbol;
  drawing.caption = "Dirichlet domain";
  drawing.sgsym = subject.sgsym;
  drawing.view = ViewOf<double>(frame);
  // The typed scale is cm per Angstrom and the points are in internal units, so s = scale ·
  // abcmax. For example, scale 2 and abcmax 5 give 10 cm per unit, and row 30 shows 10 / 5 = 2.
  drawing.scale = scale * subject.abcmax;
  drawing.scaleShown = drawing.scale / subject.abcmax;
  drawing.eps = eps;
  return ShowTwoPictures(screen, keyboard, faces, drawing);
}

template void CollectDomainFaces<double>(const NeighbourList<double>&, const FaceList<double>&,
                                         const DomainVertexTable<double>&, PictureFaces<double>&);
template void CollectDomainFaces<float>(const NeighbourList<float>&, const FaceList<float>&,
                                        const DomainVertexTable<float>&, PictureFaces<float>&);

}  // namespace crystal
