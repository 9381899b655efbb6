#pragma once
// From the finished polyhedron to faces and contacts: which vertices lie on
// which neighbour's plane, the contact kind of every neighbour, the
// coordination list cut-off, the star test, the cyclic order of each face's
// vertices, face areas, solid angles, the volume sum and the face table.
#include <span>
#include <string>
#include <string_view>

#include "geometry/domain_tables.hpp"
#include "geometry/face_table.hpp"
#include "geometry/projection_frame.hpp"
#include "geometry/settings.hpp"
#include "geometry/stop_kind.hpp"

namespace crystal {

// Absolute fractional coordinates of every vertex; NFV and NPV reset.
template <typename Real>
void PrepareVertices(DomainVertexTable<Real>& vertices, const ProjectionFrame<Real>& frame,
                     const Fractional<Real>& centre);

// Pass 1 over the whole neighbour list: the vertices on each plane (NVP, NPV),
// the faces with their vertices in ascending order (FV, NFV), the edge and
// vertex contacts (EV) and the last touching neighbour. A neighbour whose
// plane coincides with that of an earlier face (the same vertices on it, the
// normal the same within EPSX) shares that face: it is counted among the
// neighbours across a face, but adds no face and raises no NFV. Returns
// FaceVerticesFull for a plane holding more than 30 vertices, FacesFull at
// the 101st face, else None.
template <typename Real>
StopKind FindContacts(NeighbourList<Real>& list, DomainVertexTable<Real>& vertices,
                      FaceList<Real>& faces, const Settings<Real>& settings);

// NLIST: the touching neighbours, those after the last one at its distance,
// and the first neighbour at another distance.
template <typename Real>
void FindCoordinationCutOff(const NeighbourList<Real>& list, FaceList<Real>& faces,
                            const Settings<Real>& settings);

// Whether the foot point of neighbour i's plane lies beyond the plane of one
// of the neighbours 1..NLIST-1.
template <typename Real>
bool FootPointOutside(const NeighbourList<Real>& list, int nlist, int i, Real epsP);

// Puts the vertices of face `face` (the plane of neighbour `neighbour`) into
// cyclic order, counter-clockwise seen from outside, from the face's
// lowest-numbered vertex on, with any vertex inside the face behind the
// cycle, and sets the length of the cycle.
template <typename Real>
void OrderFaceVertices(const NeighbourList<Real>& list, const DomainVertexTable<Real>& vertices,
                       FaceList<Real>& faces, int face, int neighbour);

// Area (from the fan triangles) and solid angle of an ordered face.
template <typename Real>
struct FaceMeasure {
  Real area;
  float omega;
};
template <typename Real>
FaceMeasure<Real> MeasureFace(const DomainVertexTable<Real>& vertices, std::span<const int> cycle,
                              Real epsX);

// Stores entry number `count` (counting from 1) by decreasing solid angle
// among the first `count` - 1 entries, before those of equal solid angle.
void InsertIntoFaceTable(FaceTable& table, int count, const FaceTableEntry& entry);

// Pass 2 over the neighbours 1..NLIST: STAR, the face order, areas, solid
// angles and VSUM of the faces (each face once), the face table entries (one
// for every neighbour across a face, named by `symbols` of the neighbours'
// slots) and the recount of faces and contacts. Throws textio::InternalFault
// where a neighbour's face does not follow pass 1.
template <typename Real>
void AnalyseFaces(NeighbourList<Real>& list, const DomainVertexTable<Real>& vertices,
                  FaceList<Real>& faces, FaceTable& table, std::span<const std::string> symbols,
                  const Settings<Real>& settings);

// Orders the faces, each about the normal of its first neighbour (the path
// animation needs no more of pass 2).
template <typename Real>
void OrderFaces(const NeighbourList<Real>& list, const DomainVertexTable<Real>& vertices,
                FaceList<Real>& faces);

// The face table's count: all `entries` filled and included.
void FinishFaceTable(FaceTable& table, int entries);

}  // namespace crystal
