#pragma once
// The tables of one Dirichlet domain under construction: the neighbour list
// with its planes, the vertex table and the face list. They are owned by the
// program for its whole run and refilled for every centre; nothing here is
// allocated per centre. Indices are 0-based; counts are as in the listings.
#include <array>
#include <cstdint>

#include "geometry/limits.hpp"
#include "geometry/vec.hpp"

namespace crystal {

// Neighbours of one centre in ascending plane distance, at most MAXNB. Slot
// MAXNB (the 201st) only receives the entry pushed out of a full list.
template <typename Real>
struct NeighbourList {
  int nnb = 0;
  Real hmax{};                                    // largest plane distance held
  std::array<int, MAXNB + 1> nbat{};              // asymmetric-unit atom (0-based), or -1
  std::array<Fractional<Real>, MAXNB + 1> pos{};  // absolute fractional, not reduced
  std::array<Real, MAXNB + 1> dnb{};              // distance from the centre
  std::array<Real, MAXNB + 1> hnb{};              // plane distance
  std::array<Real, MAXNB> px{}, py{}, pz{};       // unit normal in the projection frame
  std::array<int, MAXNB + 1> nvp{};               // domain vertices on the plane
  // Face (0-based) that the plane bounds, for a neighbour with 3 or more
  // vertices on its plane (read through FaceOf). Neighbours whose planes
  // coincide bound one face and share its number.
  std::array<int, MAXNB + 1> face{};
  std::array<bool, MAXNB> used{};                 // plane shaped the domain
  std::array<bool, MAXNB> star{};                 // foot point beyond another plane
};

// Vertices of the domain, Cartesian relative to the centre. 101 slots so that
// a 101st vertex can be formed and tested before the pass stops.
template <typename Real>
struct DomainVertexTable {
  int nv = 0;
  Real rmax{};
  std::array<Real, MAXVERT + 1> vx{}, vy{}, vz{}, vr{};
  std::array<int, MAXVERT> npv{};                // domains meeting at the vertex
  std::array<int, MAXVERT> nfv{};                // faces of this domain at the vertex
  std::array<Fractional<Real>, MAXVERT> frac{};  // absolute fractional, not reduced
  std::array<int, MAXVERT> icut{};               // scratch list of vertex numbers
  std::array<int, MAXVERT> vtype{};              // vertex type (1-based), 0 for none
  std::array<int, 4> tetra{};                    // plane numbers I1..I4 (0-based)
};

// The largest vertex distance of vertices 0..nv-1 (101 after a stop at a
// full table), a strictly larger value replacing the current.
template <typename Real>
Real LargestVertexDistance(const DomainVertexTable<Real>& v) {
  Real rmax = 0;
  for (int j = 0; j < v.nv; ++j) {
    if (v.vr[j] > rmax) rmax = v.vr[j];
  }
  return rmax;
}

// Faces of the domain (one per plane with 3 or more vertices on it, in the
// order of the first neighbour of that plane) and its edge and vertex
// contacts. Where the planes of several neighbours coincide (two atoms on one
// site, or a plane through an atom of radius 0 that is also the plane towards
// an image farther away) they bound one face, counted once.
template <typename Real>
struct FaceList {
  int nf = 0;
  // Vertex numbers (0-based) per face: ascending after the contacts are
  // found; once the faces are ordered, the first fcv in cyclic order (the
  // corners and the vertices on an edge), then those inside the face.
  std::array<std::array<int, MAXFV>, MAXFACE> fv{};
  std::array<int, MAXFACE> fcv{};                    // vertices in the cycle of each face
  std::array<int, MAXFACE> fneighbour{};             // first neighbour (0-based) of each face
  std::array<Real, MAXFV> fang{};                    // scratch: signed angles
  int ne = 0;
  // Vertices of each edge or vertex contact (the second unused for a vertex).
  // Every neighbour has at most one contact, so the table holds one per
  // neighbour.
  std::array<std::array<int, 2>, MAXNB> ev{};
  std::array<Real, MAXFACE> farea{};  // face areas, internal unit squared
  std::array<float, MAXFACE> fomega{};  // solid angles of the faces, steradian
  int nfn = 0;                        // neighbours across a face: nf, and those sharing one
  int ilast = -1;                     // last touching neighbour (0-based)
  int nlist = 0;                      // coordination list cut-off (a count)
  Real vsum{};                        // sum of plane distance times area
};

// The face that neighbour i's plane bounds (0-based), or -1 for none.
template <typename Real>
int FaceOf(const NeighbourList<Real>& list, const FaceList<Real>& faces, int i) {
  if (i < 0 || i >= list.nnb || list.nvp[i] < 3) return -1;
  const int f = list.face[i];
  return f >= 0 && f < faces.nf ? f : -1;
}

// Whether neighbour i is the first of the neighbours across its face, the
// one the face is listed under.
template <typename Real>
bool FirstAcrossFace(const NeighbourList<Real>& list, const FaceList<Real>& faces, int i) {
  const int f = FaceOf(list, faces, i);
  return f >= 0 && faces.fneighbour[f] == i;
}

// The three tables of one centre's construction together, and the neighbour
// list of a wider window, searched when the domain may reach beyond the
// first one.
template <typename Real>
struct DomainConstruction {
  NeighbourList<Real> neighbours;
  DomainVertexTable<Real> vertices;
  FaceList<Real> faces;
  NeighbourList<Real> wider;
};

}  // namespace crystal
