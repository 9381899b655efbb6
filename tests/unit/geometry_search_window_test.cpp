#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "domain_fixture.hpp"
#include "geometry/dirichlet_domain.hpp"
#include "geometry/search_window.hpp"

namespace {

using crystal::DomainConstruction;
using crystal::PlaneType;
using testing_support::CellAtom;
using testing_support::Lattice;
using testing_support::MakeObliqueFiveAtoms;
using testing_support::MakeP1;

const auto& kSettings = crystal::kAtomProgram;

// Cells whose domains reach farther than the window of one or two cells:
// planes of images outside it cut them. Each cell holds one atom or two
// images related by the inversion, so with bisecting and radical planes the
// domain of either fills half the cell (all of it, with one atom).
TEST(SearchWindow, DomainsReachingBeyondTheWindowFillTheirShareOfTheCell) {
  struct Case {
    const char* what;
    Lattice lattice;
    std::vector<CellAtom> atoms;
    PlaneType type;
  };
  const std::vector<Case> cases = {
      {"one atom, a strongly oblique cell", {1, 1, 4, 90, 165, 90}, {{"A", 0, 0, 0}}, PlaneType::Bisecting},
      {"an oblique, flat cell, bisecting planes",
       {7.3, 8.1, 9.4, 60.4, 60.6, 119.4},
       {{"A", .25, .511576, .191694, .74}, {"A", .75, .488424, .808306, .74}},
       PlaneType::Bisecting},
      {"a short axis, radical planes",
       {9, 9.5, 1.6, 90, 97, 90},
       {{"A", .1, .2, .3, 1.1}, {"A", .9, .8, .7, 1.1}},
       PlaneType::Radical},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto s = MakeP1<double>(c.lattice, c.atoms);
    auto input = s.InputFor(0, c.type);
    input.searchRanges = {1, 1, 1};
    DomainConstruction<double> domain;
    crystal::FaceTable table;
    const auto result = crystal::ConstructDomain(input, kSettings, domain, table);
    EXPECT_EQ(result.stop, crystal::StopKind::None);
    EXPECT_FALSE(result.neighboursRanOut);
    const double share = s.metric.vcell / double(c.atoms.size());
    EXPECT_NEAR(domain.faces.vsum / 3, share, 1e-12 * share);
  }
}

// Where the window holds every plane that reaches the domain, the
// construction is that of the window's search and cutting alone, bit for bit.
TEST(SearchWindow, AWindowHoldingEveryTouchingPlaneIsKept) {
  const auto s = MakeObliqueFiveAtoms<double>();
  for (PlaneType type : {PlaneType::Bisecting, PlaneType::Radical, PlaneType::Carter, PlaneType::Hoppe}) {
    const auto input = s.InputFor(2, type);
    DomainConstruction<double> plain;
    crystal::SearchNeighbours(input, kSettings, plain.neighbours);
    crystal::BuildPolyhedron(plain.neighbours, kSettings, plain.vertices);
    DomainConstruction<double> checked;
    crystal::CutWithinReach(input, kSettings, checked);
    ASSERT_EQ(checked.neighbours.nnb, plain.neighbours.nnb);
    ASSERT_EQ(checked.vertices.nv, plain.vertices.nv);
    const auto n = std::size_t(plain.vertices.nv);
    EXPECT_EQ(std::memcmp(checked.vertices.vx.data(), plain.vertices.vx.data(), n * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(checked.neighbours.hnb.data(), plain.neighbours.hnb.data(),
                          std::size_t(plain.neighbours.nnb) * sizeof(double)),
              0);
  }
}

// The ranges of a window reaching a given plane distance: widened only along
// the axes that need it, and kept where the plane distance does not grow with
// the distance.
TEST(SearchWindow, RangesGrowAlongTheAxesThatNeedThem) {
  const auto flat = MakeP1<double>({10, 10, 2}, {{"A", 0, 0, 0, 1}, {"B", .5, .5, .5, 1}});
  auto input = flat.InputFor(0);
  input.searchRanges = {1, 1, 1};
  // Bisecting planes within 0.45 (internal unit) come from images within 0.9:
  // five cells of c = 0.2.
  EXPECT_EQ(crystal::SearchRangesReaching(input, 0.45), (std::array<int, 3>{1, 1, 5}));
  EXPECT_EQ(crystal::SearchRangesReaching(input, 0.05), (std::array<int, 3>{1, 1, 1}));
  const auto small = MakeP1<double>({10, 10, 2}, {{"A", 0, 0, 0, 0}, {"B", .5, .5, .5, 1}});
  auto hoppe = small.InputFor(0, PlaneType::Hoppe);
  hoppe.searchRanges = {1, 1, 1};
  EXPECT_EQ(crystal::SearchRangesReaching(hoppe, 0.45), (std::array<int, 3>{1, 1, 1}));
}

}  // namespace
