#include "geometry/faces.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "geometry/constants.hpp"
#include "geometry/face_order.hpp"
#include "geometry/neighbours.hpp"
#include "textio/failure.hpp"

namespace crystal {

namespace {

// Arc cosine of a cosine that rounding may have pushed past +-1.
template <typename Real>
Real ClampedAcos(Real cosine) {
  return std::acos(std::clamp(cosine, Real(-1), Real(1)));
}

// Cosine of the angle at the centre between vertices a and b.
template <typename Real>
Real CentralCosine(const DomainVertexTable<Real>& v, int a, int b) {
  return (v.vx[a] * v.vx[b] + v.vy[a] * v.vy[b] + v.vz[a] * v.vz[b]) / (v.vr[a] * v.vr[b]);
}

// Twice the area of the triangle (a, b, c): |(b - a) x (c - a)|.
template <typename Real>
Real DoubleTriangleArea(const DomainVertexTable<Real>& v, int a, int b, int c) {
  const Real ux = v.vx[b] - v.vx[a], uy = v.vy[b] - v.vy[a], uz = v.vz[b] - v.vz[a];
  const Real wx = v.vx[c] - v.vx[a], wy = v.vy[c] - v.vy[a], wz = v.vz[c] - v.vz[a];
  const Real cx = uy * wz - uz * wy;
  const Real cy = uz * wx - ux * wz;
  const Real cz = ux * wy - uy * wx;
  return std::sqrt(cx * cx + cy * cy + cz * cz);
}

// Solid angle of the triangle (a, b, c) seen from the centre, by the ratio
// of the triple product to the sum of lengths and dot products (no
// difference of nearly equal angles, so it holds for thin triangles too).
template <typename Real>
double ThinTriangleSolidAngle(const DomainVertexTable<Real>& v, int a, int b, int c) {
  const double ax = v.vx[a], ay = v.vy[a], az = v.vz[a];
  const double bx = v.vx[b], by = v.vy[b], bz = v.vz[b];
  const double cx = v.vx[c], cy = v.vy[c], cz = v.vz[c];
  const double la = std::sqrt(ax * ax + ay * ay + az * az);
  const double lb = std::sqrt(bx * bx + by * by + bz * bz);
  const double lc = std::sqrt(cx * cx + cy * cy + cz * cz);
  const double triple = ax * (by * cz - bz * cy) + ay * (bz * cx - bx * cz) + az * (bx * cy - by * cx);
  const double ab = ax * bx + ay * by + az * bz;
  const double ac = ax * cx + ay * cy + az * cz;
  const double bc = bx * cx + by * cy + bz * cz;
  return 2 * std::atan2(std::abs(triple), la * lb * lc + ab * lc + ac * lb + bc * la);
}

// Solid angle of the spherical triangle (a, b, c) added to `omega`, the sum
// taken in double precision and stored back in single as the face's running
// solid angle. The spherical excess from the triangle's angles needs the
// sines of its sides; where two of the vertices are seen in the same
// direction within epsX, the triangle (thin, but not always small: a face's
// fan holds such triangles between two close vertices and a far one) is
// measured by its triple product instead.
template <typename Real>
float AddSphericalTriangle(const DomainVertexTable<Real>& v, int a, int b, int c, Real epsX,
                           Real pi, float omega) {
  const Real cab = CentralCosine(v, a, b);
  const Real cac = CentralCosine(v, a, c);
  const Real cbc = CentralCosine(v, b, c);
  const Real limit = Real(1) - epsX;
  if (!(cab <= limit && cac <= limit && cbc <= limit)) {
    return static_cast<float>(double(omega) + ThinTriangleSolidAngle(v, a, b, c));
  }
  const Real sab = std::sqrt(Real(1) - cab * cab);
  const Real sac = std::sqrt(Real(1) - cac * cac);
  const Real sbc = std::sqrt(Real(1) - cbc * cbc);
  const Real gamma = ClampedAcos((cab - cac * cbc) / (sac * sbc));
  const Real beta = ClampedAcos((cac - cab * cbc) / (sab * sbc));
  const Real alpha = ClampedAcos((cbc - cab * cac) / (sab * sac));
  const double sum = ((double(gamma) + double(beta)) + double(alpha)) + double(omega) - double(pi);
  return static_cast<float>(sum);
}

// The face of an earlier neighbour whose plane is the plane of neighbour i:
// the same vertices lie on both (`on`, ascending) and their normals point the
// same way, parallel within epsX as a pair of the start tetrahedron is
// tested. -1 where there is none. Three or more vertices not on one line fix
// a plane; the normals tell apart the planes through one line of vertices
// (or through vertices that coincide, where the domain is a point).
template <typename Real>
int CoincidingFace(const NeighbourList<Real>& list, const FaceList<Real>& faces, int i,
                   std::span<const int> on, Real epsX) {
  for (int f = 0; f < faces.nf; ++f) {
    const int j = faces.fneighbour[f];
    if (list.nvp[j] != static_cast<int>(on.size()) || faces.fv[f][0] != on[0]) continue;
    if (!std::equal(on.begin(), on.end(), faces.fv[f].begin())) continue;
    if (NormalsParallel(list, i, j, epsX) &&
        AlongNormal(list, j, list.px[i], list.py[i], list.pz[i]) > 0) {
      return f;
    }
  }
  return -1;
}

}  // namespace

template <typename Real>
void PrepareVertices(DomainVertexTable<Real>& vertices, const ProjectionFrame<Real>& frame,
                     const Fractional<Real>& centre) {
  const Fractional<Real>& ex = frame.ex;
  const Fractional<Real>& ey = frame.ey;
  const Fractional<Real>& ez = frame.ez;
  for (int k = 0; k < vertices.nv; ++k) {
    const Real x = vertices.vx[k], y = vertices.vy[k], z = vertices.vz[k];
    vertices.frac[k] = {centre.x + x * ex.x + y * ey.x + z * ez.x,
                        centre.y + x * ex.y + y * ey.y + z * ez.y,
                        centre.z + x * ex.z + y * ey.z + z * ez.z};
    vertices.nfv[k] = 0;
    vertices.npv[k] = 1;
  }
}

template <typename Real>
StopKind FindContacts(NeighbourList<Real>& list, DomainVertexTable<Real>& vertices,
                      FaceList<Real>& faces, const Settings<Real>& settings) {
  DomainVertexTable<Real>& v = vertices;
  faces.nf = 0;
  faces.nfn = 0;
  faces.ne = 0;
  // No touching neighbour yet. A domain can have none at all: with radical,
  // Carter's or Hoppe's planes a small atom's planes may cut away every
  // vertex, and its domain is then empty.
  faces.ilast = -1;
  // A plane farther than every vertex (by more than EPSP and the rounding of
  // the products) touches none; in the sorted list all later ones neither.
  Real reach = 0;
  for (int k = 0; k < v.nv; ++k) reach = std::max(reach, v.vr[k]);
  reach = reach * (Real(1) + Real(64) * std::numeric_limits<Real>::epsilon()) + Real(2) * settings.epsP;
  bool sorted = true;
  for (int i = 1; i < list.nnb && sorted; ++i) sorted = list.hnb[i - 1] <= list.hnb[i];
  for (int i = 0; i < list.nnb; ++i) {
    if (sorted && list.hnb[i] > reach) {
      for (int j = i; j < list.nnb; ++j) list.nvp[j] = 0;
      break;
    }
    // The vertices on plane i, gathered without a branch per vertex.
    int n = 0;
    for (int k = 0; k < v.nv; ++k) {
      const bool on =
          std::abs(AlongNormal(list, i, v.vx[k], v.vy[k], v.vz[k]) - list.hnb[i]) < settings.epsP;
      v.icut[n] = k;
      n += on ? 1 : 0;
      v.npv[k] += on ? 1 : 0;
    }
    if (n > MAXFV) return StopKind::FaceVerticesFull;
    list.nvp[i] = n;
    if (n >= 3) {
      const int shared =
          CoincidingFace(list, faces, i, std::span<const int>(v.icut.data(), n), settings.epsX);
      ++faces.nfn;
      faces.ilast = i;
      if (shared >= 0) {
        list.face[i] = shared;
        continue;
      }
      ++faces.nf;
      if (faces.nf > MAXFACE) return StopKind::FacesFull;
      const int f = faces.nf - 1;
      for (int k = 0; k < n; ++k) {
        faces.fv[f][k] = v.icut[k];
        ++v.nfv[v.icut[k]];
      }
      faces.fneighbour[f] = i;
      list.face[i] = f;
    } else if (n >= 1) {
      const int e = faces.ne++;
      for (int k = 0; k < n; ++k) faces.ev[e][k] = v.icut[k];
      faces.ilast = i;
    }
  }
  return StopKind::None;
}

template <typename Real>
void FindCoordinationCutOff(const NeighbourList<Real>& list, FaceList<Real>& faces,
                            const Settings<Real>& settings) {
  faces.nlist = list.nnb;
  const int last = faces.ilast;
  if (last < 0) return;  // an empty domain lists every neighbour
  for (int i = last + 1; i < list.nnb; ++i) {
    if (std::abs(list.dnb[i] - list.dnb[last]) > settings.epsX) {
      faces.nlist = i + 1;
      return;
    }
  }
}

template <typename Real>
bool FootPointOutside(const NeighbourList<Real>& list, int nlist, int i, Real epsP) {
  for (int k = 0; k < nlist - 1; ++k) {
    const Real along = list.px[k] * list.px[i] + list.py[k] * list.py[i] + list.pz[k] * list.pz[i];
    if (along * list.hnb[i] > list.hnb[k] + epsP) return true;
  }
  return false;
}

template <typename Real>
void OrderFaceVertices(const NeighbourList<Real>& list, const DomainVertexTable<Real>& vertices,
                       FaceList<Real>& faces, int face, int neighbour) {
  const Cartesian<Real> normal{list.px[neighbour], list.py[neighbour], list.pz[neighbour]};
  const auto point = [&vertices](int v) {
    return Cartesian<Real>{vertices.vx[v], vertices.vy[v], vertices.vz[v]};
  };
  faces.fcv[face] = OrderFaceCycle<Real>(std::span<int>(faces.fv[face]), list.nvp[neighbour],
                                         normal, point, std::span<Real>(faces.fang));
}

template <typename Real>
FaceMeasure<Real> MeasureFace(const DomainVertexTable<Real>& vertices, std::span<const int> cycle,
                              Real epsX) {
  const Real pi = kPi<Real>;
  Real areaSum = 0;
  float omega = 0;
  const int a = cycle[0];
  for (std::size_t k = 1; k + 1 < cycle.size(); ++k) {
    const int b = cycle[k];
    const int c = cycle[k + 1];
    omega = AddSphericalTriangle(vertices, a, b, c, epsX, pi, omega);
    areaSum = areaSum + DoubleTriangleArea(vertices, a, b, c);
  }
  return {areaSum / Real(2.0), omega};
}

void InsertIntoFaceTable(FaceTable& table, int count, const FaceTableEntry& entry) {
  if (count < 1 || count > MAXFACENB) {
    throw textio::InternalFault("face table: entry " + std::to_string(count) + " outside the table");
  }
  int at = count - 1;
  while (at > 0 && !(table.entry[at - 1].comeg > entry.comeg)) --at;
  ShiftEntries(table, at, count - 1, 1);
  table.entry[at] = entry;
}

namespace {

std::string_view SymbolOfSlot(std::span<const std::string> symbols, int slot) {
  if (slot < 0 || static_cast<std::size_t>(slot) >= symbols.size()) return {};
  return symbols[static_cast<std::size_t>(slot)];
}

}  // namespace

template <typename Real>
void AnalyseFaces(NeighbourList<Real>& list, const DomainVertexTable<Real>& vertices,
                  FaceList<Real>& faces, FaceTable& table, std::span<const std::string> symbols,
                  const Settings<Real>& settings) {
  const int nlist = faces.nlist;
  faces.vsum = 0;
  faces.nf = 0;
  faces.nfn = 0;
  faces.ne = 0;
  std::fill(list.star.begin(), list.star.begin() + nlist, false);
  for (int i = 0; i < nlist; ++i) {
    const int n = list.nvp[i];
    if (n >= 3) {
      list.star[i] = FootPointOutside(list, nlist, i, settings.epsP);
      // The faces come in the order of pass 1: the first neighbour across a
      // face orders and measures it; a later one whose plane coincides
      // shares its area and solid angle.
      const int f = list.face[i];
      if (f < 0 || f > faces.nf || f >= MAXFACE) {
        throw textio::InternalFault("faces: neighbour " + std::to_string(i + 1) +
                                    " across a face outside the face list");
      }
      if (f == faces.nf) {
        ++faces.nf;
        OrderFaceVertices(list, vertices, faces, f, i);
        const FaceMeasure<Real> m = MeasureFace(
            vertices, std::span<const int>(faces.fv[f].data(), faces.fcv[f]), settings.epsX);
        faces.farea[f] = m.area;
        faces.fomega[f] = m.omega;
        faces.vsum = faces.vsum + list.hnb[i] * m.area;
      }
      ++faces.nfn;
      const Real d = list.dnb[i];
      InsertIntoFaceTable(table, faces.nfn,
                          {static_cast<float>(list.px[i] * d), static_cast<float>(list.py[i] * d),
                           static_cast<float>(list.pz[i] * d), static_cast<float>(list.pos[i].x),
                           static_cast<float>(list.pos[i].y), static_cast<float>(list.pos[i].z),
                           static_cast<float>(d), std::string(SymbolOfSlot(symbols, list.nbat[i])),
                           static_cast<float>(faces.farea[f]), faces.fomega[f], list.star[i]});
    } else if (n >= 1) {
      ++faces.ne;
    }
  }
}

template <typename Real>
void OrderFaces(const NeighbourList<Real>& list, const DomainVertexTable<Real>& vertices,
                FaceList<Real>& faces) {
  for (int f = 0; f < faces.nf; ++f) OrderFaceVertices(list, vertices, faces, f, faces.fneighbour[f]);
}

void FinishFaceTable(FaceTable& table, int entries) {
  table.cnf = entries;
  table.filled = entries;
}

#define CRYSTAL_FACES_INSTANTIATE(Real)                                                       \
  template void PrepareVertices<Real>(DomainVertexTable<Real>&, const ProjectionFrame<Real>&, \
                                      const Fractional<Real>&);                               \
  template StopKind FindContacts<Real>(NeighbourList<Real>&, DomainVertexTable<Real>&,        \
                                       FaceList<Real>&, const Settings<Real>&);               \
  template void FindCoordinationCutOff<Real>(const NeighbourList<Real>&, FaceList<Real>&,     \
                                             const Settings<Real>&);                          \
  template bool FootPointOutside<Real>(const NeighbourList<Real>&, int, int, Real);           \
  template void OrderFaceVertices<Real>(                                                      \
      const NeighbourList<Real>&, const DomainVertexTable<Real>&, FaceList<Real>&, int, int); \
  template FaceMeasure<Real> MeasureFace<Real>(const DomainVertexTable<Real>&,                \
                                               std::span<const int>, Real);                   \
  template void AnalyseFaces<Real>(NeighbourList<Real>&, const DomainVertexTable<Real>&,      \
                                   FaceList<Real>&, FaceTable&, std::span<const std::string>, \
                                   const Settings<Real>&);                                    \
  template void OrderFaces<Real>(const NeighbourList<Real>&, const DomainVertexTable<Real>&,  \
                                 FaceList<Real>&);

CRYSTAL_FACES_INSTANTIATE(float)
CRYSTAL_FACES_INSTANTIATE(double)

#undef CRYSTAL_FACES_INSTANTIATE

}  // namespace crystal
