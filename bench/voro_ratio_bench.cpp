// The construction beside voro++'s periodic container on the same periodic
// structures: fcc Cu, alpha-quartz and the 62-atom F m m m structure at the
// table limits (1984 cell atoms). The two alternate in one run, 15 rounds; the
// medians and their ratios are printed. Measured:
//   one domain (fcc Cu, alpha-quartz, the 62-atom structure) against one
//     voro++ cell with its neighbours, vertices and face areas;
//   the whole zeto95 pass over the 62-atom structure (typed dialogue, the
//     listings written) against voro++ filling its container with the 1984
//     cell atoms and computing the cells of the 62 independent atoms.
#include <voro++/voro++.hh>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../tests/support/domain_fixture.hpp"
#include "atoms/domain_listings.hpp"
#include "geometry/dirichlet_domain.hpp"
#include "geometry/metric.hpp"
#include "geometry/projection_frame.hpp"
#include "pass_harness.hpp"

namespace {

using crystal::Fractional;
using namespace pass_harness;

constexpr int kRounds = 15;

// ---- the structures ---------------------------------------------------------

// A periodic structure as both sides take it: the cell atoms (reduced
// fractional) with their slots, and the lattice.
struct Periodic {
  crystal::LatticeConstants<double> lattice;
  std::vector<Fractional<double>> positions;
  std::vector<int> slots;
  int independent = 1;
};

double Reduced(double t) {
  t -= std::floor(t);
  return t >= 1.0 ? 0.0 : t;
}

Periodic FaceCentredCopper() {
  return {{3.615, 3.615, 3.615, 90, 90, 90},
          {{0, 0, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}},
          {0, 0, 0, 0},
          1};
}

// Alpha-quartz, P 32 2 1: Si on 3a, O on 6c.
Periodic AlphaQuartz() {
  Periodic p{{4.9134, 4.9134, 5.4052, 90, 90, 120}, {}, {}, 2};
  const std::array<std::array<double, 3>, 2> atoms = {{{0.4697, 0.0, 0.0}, {0.4135, 0.2669, 0.1191}}};
  for (int slot = 0; slot < 2; ++slot) {
    const double x = atoms[slot][0], y = atoms[slot][1], z = atoms[slot][2];
    const std::array<std::array<double, 3>, 6> images = {{{x, y, z},
                                                          {-y, x - y, z + 2.0 / 3},
                                                          {-x + y, -x, z + 1.0 / 3},
                                                          {y, x, -z},
                                                          {x - y, -y, -z + 1.0 / 3},
                                                          {-x, -x + y, -z + 2.0 / 3}}};
    for (const auto& q : images) {
      const Fractional<double> f{Reduced(q[0]), Reduced(q[1]), Reduced(q[2])};
      bool known = false;
      for (const auto& r : p.positions) {
        known = known || (std::abs(r.x - f.x) < 1e-6 && std::abs(r.y - f.y) < 1e-6 &&
                          std::abs(r.z - f.z) < 1e-6);
      }
      if (!known) {
        p.positions.push_back(f);
        p.slots.push_back(slot);
      }
    }
  }
  return p;
}

// ---- this package -------------------------------------------------------------

struct PackageStructure : testing_support::P1Structure<double> {
  std::vector<int> centres;  // the first cell atom of every slot

  explicit PackageStructure(const Periodic& p) {
    positions = p.positions;
    slots = p.slots;
    crystal::SetUpMetric(p.lattice, crystal::kAtomProgram, metric);
    crystal::BuildProjectionFrame<double>({0, 1, 0}, {1, 0, 0}, metric, crystal::kAtomProgram.epsX,
                                          frame);
    radii.assign(p.independent, 1.0 / metric.abcmax);
    for (int k = 0; k < p.independent; ++k) {
      symbols.push_back("X" + std::to_string(k + 1));
      centres.push_back(int(std::find(slots.begin(), slots.end(), k) - slots.begin()));
    }
  }
};

// ---- voro++ -------------------------------------------------------------------

// The lattice in voro++'s lower-triangular form: a along x, b in the xy plane.
struct LowerTriangular {
  double bx, bxy, by, bxz, byz, bz;
};

LowerTriangular CellOf(const crystal::LatticeConstants<double>& l) {
  const double rad = std::acos(-1.0) / 180;
  const double ca = std::cos(l.alpha * rad), cb = std::cos(l.beta * rad),
               cg = std::cos(l.gamma * rad), sg = std::sin(l.gamma * rad);
  LowerTriangular t{};
  t.bx = l.a;
  t.bxy = l.b * cg;
  t.by = l.b * sg;
  t.bxz = l.c * cb;
  t.byz = l.c * (ca - cb * cg) / sg;
  t.bz = std::sqrt(l.c * l.c - t.bxz * t.bxz - t.byz * t.byz);
  return t;
}

// A container holding the cell atoms, and the order of the independent ones.
struct VoroStructure {
  LowerTriangular cell;
  std::unique_ptr<voro::container_periodic> container;
  std::vector<bool> isCentre;  // by cell atom

  VoroStructure(const Periodic& p, const std::vector<int>& centreAtoms) : cell(CellOf(p.lattice)) {
    Fill(p, centreAtoms);
  }
  void Fill(const Periodic& p, const std::vector<int>& centreAtoms) {
    // About five atoms per block, as voro++'s own examples choose.
    const double volume = cell.bx * cell.by * cell.bz;
    const double blocks = std::max(1.0, double(p.positions.size()) / 5);
    const double edge = std::cbrt(volume / blocks);
    const auto count = [edge](double length) { return std::max(1, int(std::lround(length / edge))); };
    container = std::make_unique<voro::container_periodic>(
        cell.bx, cell.bxy, cell.by, cell.bxz, cell.byz, cell.bz, count(cell.bx), count(cell.by),
        count(cell.bz), 8);
    isCentre.assign(p.positions.size(), false);
    for (int k : centreAtoms) isCentre[k] = true;
    for (std::size_t k = 0; k < p.positions.size(); ++k) {
      const Fractional<double>& f = p.positions[k];
      const double x = cell.bx * f.x + cell.bxy * f.y + cell.bxz * f.z;
      const double y = cell.by * f.y + cell.byz * f.z;
      const double z = cell.bz * f.z;
      container->put(int(k), x, y, z);
    }
  }
  // The cells of the independent atoms with what a domain listing needs.
  double ComputeCentres(voro::voronoicell_neighbor& c, std::vector<int>& neighbours,
                        std::vector<double>& areas, std::vector<double>& vertices) {
    double sum = 0;
    voro::c_loop_all_periodic loop(*container);
    if (loop.start()) do {
        if (!isCentre[loop.pid()]) continue;
        if (container->compute_cell(c, loop)) {
          double x, y, z;
          loop.pos(x, y, z);
          c.neighbors(neighbours);
          c.face_areas(areas);
          c.vertices(x, y, z, vertices);
          sum += c.volume() + double(neighbours.size());
        }
      } while (loop.inc());
    return sum;
  }
};

// ---- timing -------------------------------------------------------------------

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

volatile double gSink = 0;

// `ours` and `theirs` each return the number of units they did; the medians
// over the rounds of the time per unit and their ratio are printed.
template <typename Ours, typename Theirs>
void Compare(const char* work, int repeats, Ours ours, Theirs theirs) {
  std::vector<double> a, b;
  ours();
  theirs();
  for (int round = 0; round < kRounds; ++round) {
    double start = Now();
    int units = 0;
    for (int r = 0; r < repeats; ++r) units += ours();
    a.push_back((Now() - start) / units);
    start = Now();
    units = 0;
    for (int r = 0; r < repeats; ++r) units += theirs();
    b.push_back((Now() - start) / units);
  }
  const double ma = Median(a), mb = Median(b);
  std::printf("%-58s %10.2f us %10.2f us %7.2f\n", work, ma * 1e6, mb * 1e6, ma / mb);
}

// One domain after another through the independent atoms of `p`, against
// voro++ computing their cells.
void CompareDomains(const char* work, const Periodic& p, int repeats) {
  const PackageStructure ours(p);
  VoroStructure theirs(p, ours.centres);
  auto domain = std::make_unique<crystal::DomainConstruction<double>>();
  auto table = std::make_unique<crystal::FaceTable>();
  voro::voronoicell_neighbor cell;
  std::vector<int> neighbours;
  std::vector<double> areas, vertices;
  Compare(
      work, repeats,
      [&] {
        for (int atom : ours.centres) {
          const auto result =
              crystal::ConstructDomain(ours.InputFor(atom), crystal::kAtomProgram, *domain, *table);
          gSink = gSink + domain->faces.vsum + double(result.stop);
        }
        return int(ours.centres.size());
      },
      [&] {
        gSink = gSink + theirs.ComputeCentres(cell, neighbours, areas, vertices);
        return int(ours.centres.size());
      });
}

// The structure of a pass as the program holds it after reading it.
Periodic PeriodicOf(const atoms::StructureTables& t) {
  Periodic p;
  const auto& m = t.metric;
  const double deg = 180 / std::acos(-1.0);
  p.lattice = {m.a * m.abcmax, m.b * m.abcmax, m.c * m.abcmax, std::acos(m.cosal) * deg,
               std::acos(m.cosbe) * deg, std::acos(m.cosga) * deg};
  for (int k = 0; k < t.cell.ncell; ++k) {
    p.positions.push_back(t.cell.pos[k]);
    p.slots.push_back(t.cell.iat[k]);
  }
  p.independent = t.unit.nat;
  return p;
}

void CompareLargeStructure() {
  PassSetUp s(testing_support::MakeLargeFaceCentredStructure());
  if (!s.error.empty()) {
    std::printf("the pass over the 62-atom structure failed: %s\n", s.error.c_str());
    return;
  }
  Keyboard keyboard(s.passInput);
  Screen screen;
  const auto program = ProgramAtAtomLoop(keyboard, screen, s.dir.Files());
  if (!program) {
    std::printf("the steps before the atom loop did not run\n");
    return;
  }
  atoms::StructureTables& t = program->tables;
  const Periodic p = PeriodicOf(t);
  std::printf("62-atom structure: %d independent atoms, %d cell atoms\n", t.unit.nat, t.cell.ncell);
  std::vector<int> centres;
  for (int k = 0; k < t.unit.nat; ++k) {
    centres.push_back(int(std::find(p.slots.begin(), p.slots.end(), k) - p.slots.begin()));
  }
  VoroStructure theirs(p, centres);
  voro::voronoicell_neighbor cell;
  std::vector<int> neighbours;
  std::vector<double> areas, vertices;
  Compare(
      "one domain, 62-atom F m m m structure (1984 cell atoms)", 3,
      [&] {
        for (int ia = 0; ia < t.unit.nat; ++ia) {
          const auto result = crystal::ConstructDomain(atoms::ConstructionInputOf(t, ia),
                                                       crystal::kAtomProgram, t.domain, t.faceTable);
          gSink = gSink + t.domain.faces.vsum + double(result.stop);
        }
        return t.unit.nat;
      },
      [&] {
        gSink = gSink + theirs.ComputeCentres(cell, neighbours, areas, vertices);
        return t.unit.nat;
      });
  program->run.listing.Close();
  Compare(
      "whole zeto95 pass (listings) vs voro++ 62 cells, per pass", 1,
      [&] {
        keyboard.Rewind();
        program->run.listing.Close();
        RemovePassFiles(s.dir);
        if (atoms::RunPass(*program) != Flow::Next) std::printf("the pass did not end\n");
        program->run.listing.Close();
        return 1;
      },
      [&] {
        theirs.Fill(p, centres);
        gSink = gSink + theirs.ComputeCentres(cell, neighbours, areas, vertices);
        return 1;
      });
  if (FileContent(s.dir.Path() / "zetoprnt" / kFileName) != s.programListing) {
    std::printf("the pass's listing differs from the whole program's\n");
  }
}

}  // namespace

int main() {
  std::printf("%-58s %13s %13s %7s\n", "work (medians of 15 alternating rounds)", "package",
              "voro++", "ratio");
  CompareDomains("one domain, fcc Cu, bisecting", FaceCentredCopper(), 2000);
  CompareDomains("one domain, alpha-quartz, bisecting", AlphaQuartz(), 500);
  CompareLargeStructure();
  return 0;
}
