#pragma once
// Small structures for the domain construction tests, built by hand: a P1
// cell with every atom of the cell given, its metric in the internal length
// unit (the largest lattice constant) and a Cartesian frame with a along X
// and b in the X-Y plane. For a cubic cell the frame is the identity, as the
// a,b plane of projection makes it.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/domain_tables.hpp"
#include "geometry/metric.hpp"
#include "geometry/neighbours.hpp"
#include "geometry/projection_frame.hpp"

namespace testing_support {

struct Lattice {
  double a, b, c, alpha = 90, beta = 90, gamma = 90;  // Angstrom, degrees
};

struct CellAtom {
  std::string symbol;
  double x, y, z;
  double radius = 1;  // Angstrom
};

// A cell as the construction reads it: the cell atoms with their slots, one
// radius and one symbol per slot (MakeP1 gives every atom a slot of its own;
// the benchmarks fill the tables their way).
template <typename Real>
struct P1Structure {
  crystal::MetricBlock<Real> metric;
  crystal::ProjectionFrame<Real> frame;
  std::vector<crystal::Fractional<Real>> positions;
  std::vector<int> slots;
  std::vector<Real> radii;  // internal unit
  std::vector<std::string> symbols;

  crystal::ConstructionInput<Real> InputFor(
      int atom, crystal::PlaneType type = crystal::PlaneType::Bisecting) const {
    return {.centre = positions[atom],
            .cellPositions = positions,
            .cellSlots = slots,
            .metric = metric,
            .searchRanges = crystal::NeighbourSearchRanges(metric, int(positions.size())),
            .frame = frame,
            .planeType = type,
            .centreRadius = radii[slots[atom]],
            .radii = radii,
            .symbols = symbols};
  }
};

inline double Cosine90(double degrees) {
  return std::abs(degrees - 90) > 1e-7 ? std::cos(degrees * std::numbers::pi / 180) : 0.0;
}

template <typename Real>
P1Structure<Real> MakeP1(const Lattice& lattice, const std::vector<CellAtom>& atoms) {
  P1Structure<Real> s;
  const double unit = std::max({lattice.a, lattice.b, lattice.c});
  const double a = lattice.a / unit, b = lattice.b / unit, c = lattice.c / unit;
  const double ca = Cosine90(lattice.alpha), cb = Cosine90(lattice.beta),
               cg = Cosine90(lattice.gamma);
  auto& m = s.metric;
  m.abcmax = Real(unit);
  m.abcmax2 = Real(unit * unit);
  m.a = Real(a), m.b = Real(b), m.c = Real(c);
  m.cosal = Real(ca), m.cosbe = Real(cb), m.cosga = Real(cg);
  m.g11 = Real(a * a), m.g22 = Real(b * b), m.g33 = Real(c * c);
  m.g12 = Real(a * b * cg), m.g13 = Real(a * c * cb), m.g23 = Real(b * c * ca);
  m.vcell = Real(a * b * c * std::sqrt(1 - ca * ca + 2 * ca * cb * cg - cb * cb - cg * cg));
  m.nrx = (cb != 0 || cg != 0) ? 2 : 1;
  m.nry = (ca != 0 || cg != 0) ? 2 : 1;
  m.nrz = (ca != 0 || cb != 0) ? 2 : 1;

  // Columns: the lattice vectors in Cartesian components.
  const double sg = std::sqrt(1 - cg * cg);
  const double cy = c * (ca - cb * cg) / sg;
  const double cz = std::sqrt(c * c - c * cb * c * cb - cy * cy);
  const double A[3][3] = {{a, b * cg, c * cb}, {0, b * sg, cy}, {0, 0, cz}};
  // The inverse of the upper triangular A: its columns are EX, EY, EZ.
  double inv[3][3] = {};
  inv[0][0] = 1 / A[0][0];
  inv[1][1] = 1 / A[1][1];
  inv[2][2] = 1 / A[2][2];
  inv[0][1] = -A[0][1] / (A[0][0] * A[1][1]);
  inv[1][2] = -A[1][2] / (A[1][1] * A[2][2]);
  inv[0][2] = (A[0][1] * A[1][2] - A[0][2] * A[1][1]) / (A[0][0] * A[1][1] * A[2][2]);
  auto& f = s.frame;
  for (int r = 0; r < 3; ++r) {
    for (int col = 0; col < 3; ++col) f.cartmat[r][col] = Real(A[r][col]);
  }
  f.ex = {Real(inv[0][0]), Real(inv[1][0]), Real(inv[2][0])};
  f.ey = {Real(inv[0][1]), Real(inv[1][1]), Real(inv[2][1])};
  f.ez = {Real(inv[0][2]), Real(inv[1][2]), Real(inv[2][2])};
  f.cosuv = 0, f.sinuv = 1;
  f.shearx = {0, Real(0.15)};
  f.sheary = {0, Real(-0.2598)};

  for (std::size_t k = 0; k < atoms.size(); ++k) {
    s.positions.push_back({Real(atoms[k].x), Real(atoms[k].y), Real(atoms[k].z)});
    s.slots.push_back(int(k));
    s.radii.push_back(Real(atoms[k].radius / unit));
    s.symbols.push_back(atoms[k].symbol);
  }
  return s;
}

// Five atoms of different radii in a triclinic cell.
template <typename Real>
P1Structure<Real> MakeObliqueFiveAtoms() {
  return MakeP1<Real>({4.1, 5.3, 6.2, 80, 100, 115}, {{"A", 0.1, 0.2, 0.3, 1.2},
                                                      {"B", 0.6, 0.45, 0.8, 0.7},
                                                      {"C", 0.3, 0.9, 0.55, 1.0},
                                                      {"D", 0.8, 0.1, 0.05, 0.9},
                                                      {"E", 0.45, 0.6, 0.1, 1.1}});
}

// A neighbour list filled directly with planes (unit normal, plane distance),
// in the order given, which must be ascending in plane distance. Each
// neighbour lies at twice its plane distance along the normal.
struct PlaneSpec {
  double nx, ny, nz, h;
};

template <typename Real>
void FillPlanes(crystal::NeighbourList<Real>& list, const std::vector<PlaneSpec>& planes) {
  list.nnb = 0;
  for (const PlaneSpec& p : planes) {
    const double len = std::sqrt(p.nx * p.nx + p.ny * p.ny + p.nz * p.nz);
    const int n = list.nnb++;
    list.px[n] = Real(p.nx / len);
    list.py[n] = Real(p.ny / len);
    list.pz[n] = Real(p.nz / len);
    list.hnb[n] = Real(p.h);
    list.dnb[n] = Real(2 * p.h);
    list.nbat[n] = 0;
    list.pos[n] = {Real(2 * p.h * p.nx / len), Real(2 * p.h * p.ny / len),
                   Real(2 * p.h * p.nz / len)};
    list.used[n] = false;
  }
  list.hmax = list.nnb > 0 ? list.hnb[list.nnb - 1] : Real(0);
}

// An n-gonal prism: the two caps at distance h, then the n sides (inradius 1).
inline std::vector<PlaneSpec> Prism(int n, double h) {
  std::vector<PlaneSpec> planes{{0, 0, 1, h}, {0, 0, -1, h}};
  for (int k = 0; k < n; ++k) {
    const double phi = 2 * std::numbers::pi * k / n;
    planes.push_back({std::cos(phi), std::sin(phi), 0, 1});
  }
  return planes;
}

// A bipyramid over an n-gon (equator inradius 1, apices at height +-1): 2n
// triangular faces meeting in n + 2 vertices, upper and lower faces in turn.
inline std::vector<PlaneSpec> Bipyramid(int n) {
  std::vector<PlaneSpec> planes;
  const double norm = std::sqrt(2.0);
  for (int k = 0; k < n; ++k) {
    const double phi = 2 * std::numbers::pi * k / n;
    planes.push_back({std::cos(phi), std::sin(phi), 1, 1 / norm});
    planes.push_back({std::cos(phi), std::sin(phi), -1, 1 / norm});
  }
  return planes;
}

}  // namespace testing_support
