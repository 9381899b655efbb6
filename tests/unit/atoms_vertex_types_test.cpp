/*
 * Tests vertex classification and the listings built from it. ClassifyAndListVertices gives each
 * domain vertex a type, matching it through the group's images against stored positions, and
 * writes the vertex listing. CompleteVertexTypes then sets multiplicities and representatives,
 * which WriteTypeListing prints. CountSymbols feeds WriteSymbolListing, while VoidFileOrder and
 * WriteSummaryListing are tested on hand-filled tables. The helpers build P1, P-1 and the cube
 * domain of a primitive cubic lattice, and Streams gathers the keyboard, screen and listing.
 */
#include "atoms/vertex_types.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "test_support.hpp"

namespace {

// A symbol title as stored: padded to 42 characters.
std::string Title(const char* text) {
  std::string t(text);
  // Pads with blanks to 42, or cuts a longer text to 42.
  t.resize(42, ' ');
  return t;
}

using crystal::Fractional;
using testing_support::LineSink;
using testing_support::LineSource;

crystal::SymmetryBlock<double> P1() {
  crystal::SymmetryBlock<double> g;
  g.nsym = 1;
  // The identity is the only operation; its translation and the centrings keep their defaults.
  g.rot[0] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  g.ncen = 1;
  return g;
}

// The inversion group P-1.
crystal::SymmetryBlock<double> PMinus1() {
  crystal::SymmetryBlock<double> g = P1();
  g.nsym = 2;
  // Adds the inversion with a zero translation, giving two images of each point.
  g.rot[1] = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};
  return g;
}

// The cube domain of one atom at the origin of a cubic P lattice (a = 1):
// eight vertices at (+-1/2, +-1/2, +-1/2), each on three faces and shared by
// eight domains.
crystal::DomainVertexTable<double> CubeVertices() {
  crystal::DomainVertexTable<double> t;
  int v = 0;
  for (int i : {-1, 1}) {
    for (int j : {-1, 1}) {
      for (int k : {-1, 1}) {
        t.vx[v] = 0.5 * i;
        t.vy[v] = 0.5 * j;
        t.vz[v] = 0.5 * k;
        // sqrt(0.75) = 0.86603, the distance shown in the listings.
        t.vr[v] = std::sqrt(0.75);
        t.frac[v] = {0.5 * i, 0.5 * j, 0.5 * k};
        t.nfv[v] = 3;
        t.npv[v] = 8;
        ++v;
      }
    }
  }
  t.nv = v;
  return t;
}

struct Streams {
  // Starts with no lines; a test that expects a pause gives it its own.
  LineSource keyboard{{}};
  LineSink screen;
  LineSink listing;
  atoms::VertexListingIo io() { return {keyboard, screen, listing}; }
};

TEST(VertexTypes, CubeVerticesFormOneTypeOfMultiplicityOne) {
  Streams s;
  atoms::VertexTypeTable types;
  auto vertices = CubeVertices();
  // All eight corners differ by whole cell vectors, so in P1 they reduce to one type.
  atoms::ClassifyAndListVertices({"Po      ", {0, 0, 0}}, vertices, P1(), types, 1.0, 1e-7,
                                 s.io());
  ASSERT_EQ(types.ntype, 1);
  for (int v = 0; v < vertices.nv; ++v) EXPECT_EQ(vertices.vtype[v], 1);
  // Six heading lines, then one line per vertex.
  ASSERT_EQ(s.listing.lines.size(), 6u + 8u);
  EXPECT_EQ(s.listing.lines[2],
            "          Vertices of dir. dom. of Po       at   .00000   .00000   .00000");
  EXPECT_EQ(s.listing.lines[5],
            "              type      cell coordinates       distance   faces    polyhedra");
  EXPECT_EQ(s.listing.lines[6],
            "            1  1   -.50000  -.50000  -.50000     .86603     3          8");

  atoms::CompleteVertexTypes(types, P1(), 1e-7);
  EXPECT_EQ(types.tmult[0], 1);
  // P1 has a single image, giving multiplicity 1, and the stored position is the reduced corner,
  // so -.5 becomes .5.
  EXPECT_DOUBLE_EQ(types.pos[0].x, 0.5);
  LineSink typeListing;
  atoms::WriteTypeListing(types, crystal::PlaneType::Bisecting, 1.0, typeListing);
  EXPECT_EQ(typeListing.lines[5],
            "            1      1    .50000  .50000  .50000    .86603           8");
  // Five lines follow the six heading lines.
  EXPECT_EQ(typeListing.lines.size(), 6u + 5u);
}

TEST(VertexTypes, SymbolsOfTheCube) {
  crystal::NeighbourList<double> neighbours;
  crystal::FaceList<double> faces;
  // Of the 27 neighbours, the first six share a face with four vertices, the next twelve share an
  // edge (2 vertices) and the last eight share a corner (1 vertex).
  neighbours.nnb = faces.nlist = 27;
  faces.nf = 6;
  for (int i = 0; i < 6; ++i) {
    neighbours.nvp[i] = 4;
    neighbours.face[i] = faces.fneighbour[i] = i;
  }
  for (int i = 6; i < 18; ++i) neighbours.nvp[i] = 2;
  for (int i = 18; i < 26; ++i) neighbours.nvp[i] = 1;
  const auto counts = atoms::CountSymbols(neighbours, faces, CubeVertices());
  LineSink screen, listing;
  atoms::WriteSymbolListing(counts, screen, listing);
  ASSERT_EQ(screen.lines.size(), 3u);
  EXPECT_EQ(screen.lines[0], Title(" Face symbol (vertices per face)") + "   6* 4");
  EXPECT_EQ(screen.lines[1], Title(" Vertex symbol 1 (faces per vertex)") + "   8* 3");
  EXPECT_EQ(screen.lines[2], Title(" Vertex symbol 2 (polyhedra per vertex)") + "   8* 8");
  EXPECT_EQ(listing.lines[0], "         " + Title(" Face symbol (vertices per face)") + "   6* 4");
}

TEST(VertexTypes, MoreThanFourPairsContinueUnderTheFirstPair) {
  atoms::SymbolCounts counts{};
  // Six face sizes, 3 to 8, are listed from the largest down, four pairs to a line.
  for (int n = 3; n <= 8; ++n) counts[0][n] = 1;
  LineSink screen, listing;
  atoms::WriteSymbolListing(counts, screen, listing);
  ASSERT_EQ(screen.lines.size(), 4u);
  EXPECT_EQ(screen.lines[0],
            Title(" Face symbol (vertices per face)") + "   1* 8   1* 7   1* 6   1* 5");
  // The continuation is indented to the end of the title: 42 columns on screen and 51 in the
  // listing, which adds 9 columns.
  EXPECT_EQ(screen.lines[1], std::string(42, ' ') + "   1* 4   1* 3");
  EXPECT_EQ(listing.lines[1], std::string(51, ' ') + "   1* 4   1* 3");
  // A symbol with no counts still prints its title line.
  EXPECT_EQ(screen.lines[2], Title(" Vertex symbol 1 (faces per vertex)"));
}

TEST(VertexTypes, RepresentativeHasTheSmallestCoordinateSumAndTiesKeepTheStoredOne) {
  atoms::VertexTypeTable types;
  types.ntype = 2;
  types.pos[0] = {0.7, 0.7, 0.7};   // its inversion image .3 .3 .3 has a smaller sum
  types.pos[1] = {0.25, 0.5, 0.75}; // image .75 .5 .25 has the same sum: kept
  // Under P-1 each type has two distinct images, so both get multiplicity 2.
  atoms::CompleteVertexTypes(types, PMinus1(), 1e-7);
  EXPECT_NEAR(types.pos[0].x, 0.3, 1e-12);
  EXPECT_EQ(types.tmult[0], 2);
  EXPECT_DOUBLE_EQ(types.pos[1].x, 0.25);
  EXPECT_EQ(types.tmult[1], 2);
}

TEST(VertexTypes, VoidFileOrderIsByDistanceThenTypeNumber) {
  atoms::VertexTypeTable types;
  types.ntype = 4;
  // Larger distances come first, and ties keep ascending type order, so the order is 1, 3 (at 0.5)
  // and then 0, 2 (at 0.3). The entries are zero-based indices.
  types.tdist = {0.3, 0.5, 0.3, 0.5};
  std::array<int, crystal::MAXTYPE> order{};
  ASSERT_EQ(atoms::VoidFileOrder(types, order), 4);
  EXPECT_EQ(order[0], 1);
  EXPECT_EQ(order[1], 3);
  EXPECT_EQ(order[2], 0);
  EXPECT_EQ(order[3], 2);
}

// Against the straightforward order (each place takes the first remaining
// type that no later one exceeds): full and partial tables of few distinct
// distances, so that many tie, signed zeros, and NaN among them.
TEST(VertexTypes, VoidFileOrderAsByRepeatedSelection) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> pool = {0.25, 0.5, 0.75, 0.0, -0.0, 1e-300, 0.5000000000000001};
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    atoms::VertexTypeTable types;
    // Even rounds fill the table, odd rounds use partial tables of 1 to MAXTYPE-1 types.
    types.ntype = round % 2 == 0 ? crystal::MAXTYPE : 1 + round % crystal::MAXTYPE;
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    for (int t = 0; t < types.ntype; ++t) types.tdist[t] = pool[pick(rng)];
    if (round % 10 == 3) types.tdist[round % types.ntype] = nan;
    std::array<int, crystal::MAXTYPE> expected{};
    std::array<bool, crystal::MAXTYPE> placed{};
    for (int k = 0; k < types.ntype; ++k) {
      int chosen = -1;
      for (int t = 0; t < types.ntype; ++t) {
        // The strict > keeps the earliest of equal distances, and 0.0 and -0.0 tie.
        if (!placed[t] && (chosen < 0 || types.tdist[t] > types.tdist[chosen])) chosen = t;
      }
      placed[chosen] = true;
      expected[k] = chosen;
    }
    std::array<int, crystal::MAXTYPE> order{};
    ASSERT_EQ(atoms::VoidFileOrder(types, order), types.ntype);
    ASSERT_EQ(order, expected) << "round " << round;
  }
}

TEST(VertexTypes, VertexJustBelowAnIntegerMatchesATypeAtZero) {
  Streams s;
  atoms::VertexTypeTable types;
  types.ntype = 1;
  types.pos[0] = {0.0, 0.5, 0.5};
  crystal::DomainVertexTable<double> vertices;
  vertices.nv = 1;
  // 1 - 0.99999995 = 5e-8, which is below eps = 1e-7, so the vertex matches the stored x of 0.
  vertices.frac[0] = {0.99999995, 0.5, 0.5};
  atoms::ClassifyAndListVertices({"X       ", {0, 0, 0}}, vertices, P1(), types, 1.0, 1e-7,
                                 s.io());
  EXPECT_EQ(types.ntype, 1);
  EXPECT_EQ(vertices.vtype[0], 1);
}

TEST(VertexTypes, FullTableGivesTypeZeroAndTheMessageOncePerPass) {
  Streams s;
  // Two pause lines are available, but the test below expects only one to be read.
  s.keyboard = LineSource({"", ""});
  atoms::VertexTypeTable types;
  types.ntype = crystal::MAXTYPE;
  // The positions are 0.001 apart, so 0.002 lies at index 2, which is type 3 when numbered from 1.
  for (int t = 0; t < crystal::MAXTYPE; ++t) types.pos[t] = {0.001 * t, 0, 0};
  crystal::DomainVertexTable<double> vertices;
  vertices.nv = 3;
  vertices.frac[0] = {0.5, 0.5, 0.5};    // new: type 0 and the message
  vertices.frac[1] = {0.002, 0, 0};      // matches type 3
  vertices.frac[2] = {0.6, 0.5, 0.5};    // new again: type 0, no second message
  atoms::ClassifyAndListVertices({"X       ", {0, 0, 0}}, vertices, P1(), types, 1.0, 1e-7,
                                 s.io());
  EXPECT_EQ(vertices.vtype[0], 0);
  EXPECT_EQ(vertices.vtype[1], 3);
  EXPECT_EQ(vertices.vtype[2], 0);
  int messages = 0;
  for (const auto& line : s.screen.lines) {
    if (line.find("independent vertices is larger than 100") != std::string::npos) ++messages;
  }
  EXPECT_EQ(messages, 1);
  EXPECT_EQ(s.keyboard.RecordsRead(), 1u);
}

TEST(VertexTypes, SummaryOnScreenAndListing) {
  LineSink screen, listing;
  // Nine screen lines. The listing repeats them with a ten-space indent, with the values at column
  // 42.
  atoms::WriteSummaryListing({1.0, 1.0, 6, 8, 26}, 2.0, 4.0, screen, listing);
  ASSERT_EQ(screen.lines.size(), 9u);
  EXPECT_EQ(screen.lines[2], " Absolute volume                 8.000000");
  EXPECT_EQ(listing.lines[3], "          Relative volume                 1.000000");
  EXPECT_EQ(listing.lines[7], "          Number of adjacent polyhedra   26");
}

}  // namespace
