/*
 * Checks the text listings of a Dirichlet domain. In the first case ConstructDomain builds the
 * neighbours and faces of a one-atom cubic cell, and WriteNeighbourListing, WriteDomainListing and
 * ComputeDomainVolume turn them into fixed-column rows and a volume. The other cases fill
 * NeighbourList and FaceList by hand to reach the wrapping of long vertex lists and the widest
 * vertex number. LineSink keeps each written line, so rows are compared whole.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atoms/domain_listings.hpp"
#include "domain_fixture.hpp"
#include "geometry/dirichlet_domain.hpp"
#include "test_support.hpp"

namespace {

using crystal::DomainConstruction;
using testing_support::LineSink;

TEST(DomainListings, OneAtomCubicCell) {
  // Lattice constant 3 Angstrom: the internal unit is 3.
  const auto s = testing_support::MakeP1<double>({3, 3, 3}, {{"Cu", 0, 0, 0}});
  DomainConstruction<double> d;
  crystal::FaceTable table;
  ASSERT_EQ(crystal::ConstructDomain(s.InputFor(0), crystal::kAtomProgram, d, table).stop,
            crystal::StopKind::None);
  // The last two values scale distances and face areas: a distance of 1 internal unit lists as
  // 3.00000 and a unit face as 9.00000 = 1 * 3 * 3.
  const atoms::DomainListingInput in{"Cu", {0, 0, 0}, d.neighbours, d.faces, s.symbols, 3.0, 9.0};

  LineSink neighbours;
  atoms::WriteNeighbourListing(neighbours, in);
  // Four head lines, then 27 neighbours: 6 sharing a face at 3, 12 an edge at 3 * sqrt 2 =
  // 4.24264, 8 a vertex at 3 * sqrt 3 = 5.19615, and the second-shell neighbour at 6 with no
  // contact.
  ASSERT_EQ(neighbours.lines.size(), 4u + 27u);
  const std::vector<std::string> head(neighbours.lines.begin(), neighbours.lines.begin() + 4);
  EXPECT_EQ(head, (std::vector<std::string>{
                      "", "          Neighbours of atom Cu       at     .00000   .00000   .00000",
                      "", "                                  distance          cell coordinates"}));
  EXPECT_EQ(neighbours.lines[4],
            "            1 Cu       face  1     3.00000    -1.00000   .00000   .00000");
  EXPECT_EQ(neighbours.lines[9],
            "            6 Cu       face  6     3.00000     1.00000   .00000   .00000");
  EXPECT_EQ(neighbours.lines[10],
            "            7 Cu       edge        4.24264    -1.00000 -1.00000   .00000");
  EXPECT_EQ(neighbours.lines[29],
            "           26 Cu       vertex      5.19615     1.00000  1.00000  1.00000");
  EXPECT_EQ(neighbours.lines[30],
            "           27 Cu                   6.00000    -2.00000   .00000   .00000");

  LineSink domain;
  atoms::WriteDomainListing(domain, in);
  // Five head lines and one row for each of the 26 contacts; neighbour 27 touches nothing and gets
  // none. Face rows give area and vertices, edge rows two vertex numbers, vertex rows one.
  ASSERT_EQ(domain.lines.size(), 5u + 26u);
  const std::vector<std::string> dhead(domain.lines.begin(), domain.lines.begin() + 5);
  EXPECT_EQ(
      dhead,
      (std::vector<std::string>{
          "", "", "          Dirichlet domain of atom Cu       at     .00000   .00000   .00000", "",
          "                                  area          vertices"}));
  EXPECT_EQ(domain.lines[5], "            1 Cu       face  1  9.00000  4-gon  1  2  4  3");
  EXPECT_EQ(domain.lines[10], "            6 Cu       face  6  9.00000  4-gon  5  7  6  8");
  EXPECT_EQ(domain.lines[11], "            7 Cu       edge                     1  2");
  EXPECT_EQ(domain.lines[30], "           26 Cu       vertex                   5");

  const atoms::DomainVolume volume = atoms::ComputeDomainVolume(d.faces, s.metric.vcell);
  // The volume is in internal units, one cube of edge 1; times 3 * 3 * 3 it is 27 cubic Angstrom.
  // The domain fills one cell, so its volume relative to the cell is 1.
  EXPECT_NEAR(volume.volume * 27.0, 27.0, 1e-13);  // a^3 in cubic Angstrom
  EXPECT_NEAR(volume.relativeVolume, 1.0, 1e-15);
  EXPECT_EQ(volume.adjacentPolyhedra, 26);
}

// One neighbour per face size (plus a starred one and one without contact),
// to see the continuation lines.
TEST(DomainListings, FaceRowsContinueTenVertexNumbersToALine) {
  struct Case {
    int vertices;
    bool starred;
    std::vector<std::string> rows;
  };
  // The lead ends at column 22, where the star of a starred face sits; continuation rows start
  // after 46 blanks, under the first vertex number, and carry ten three-column numbers each.
  const std::string lead = "            1 Si      ";
  const std::string cont(46, ' ');
  const Case cases[] = {
      {3, false, {lead + " face  1 12.50000  3-gon  1  2  3"}},
      {10, true, {lead + "*face  1 12.50000 10-gon  1  2  3  4  5  6  7  8  9 10"}},
      {11, false, {lead + " face  1 12.50000 11-gon  1  2  3  4  5  6  7  8  9 10", cont + " 11"}},
      {20,
       false,
       {lead + " face  1 12.50000 20-gon  1  2  3  4  5  6  7  8  9 10",
        cont + " 11 12 13 14 15 16 17 18 19 20"}},
      {30,
       false,
       {lead + " face  1 12.50000 30-gon  1  2  3  4  5  6  7  8  9 10",
        cont + " 11 12 13 14 15 16 17 18 19 20", cont + " 21 22 23 24 25 26 27 28 29 30"}},
  };
  for (const Case& c : cases) {
    crystal::NeighbourList<double> nb;
    crystal::FaceList<double> faces;
    nb.nnb = 2;
    nb.nbat[0] = 0, nb.nbat[1] = 0;
    nb.nvp[0] = c.vertices, nb.nvp[1] = 0;
    nb.star[0] = c.starred;
    // Face vertex k is stored 0-based and listed 1-based, so the 30-gon lists 1 to 30.
    for (int k = 0; k < c.vertices; ++k) faces.fv[0][k] = k;
    // 0.5 times the area scale 25 gives the 12.50000 of every row.
    faces.farea[0] = 0.5;
    faces.nf = 1;
    // nlist 2 takes in both neighbours; the second has nvp 0, so it has no contact.
    faces.nlist = 2;
    const std::vector<std::string> symbols{"Si"};
    const atoms::DomainListingInput in{"Si", {0.5, 0.25, 0}, nb, faces, symbols, 2.0, 25.0};
    LineSink sink;
    atoms::WriteDomainListing(sink, in);
    // The neighbour without contact has no row.
    const std::vector<std::string> rows(sink.lines.begin() + 5, sink.lines.end());
    EXPECT_EQ(rows, c.rows) << c.vertices;

    LineSink list;
    atoms::WriteNeighbourListing(list, in);
    // The neighbour listing keeps both neighbours, 4 head lines and 2 rows; the one without
    // contact has a blank contact field.
    ASSERT_EQ(list.lines.size(), 6u);
    EXPECT_EQ(list.lines[1],
              "          Neighbours of atom Si       at     .50000   .25000   .00000");
    // Column 22 carries the star of a starred face.
    EXPECT_EQ(list.lines[4].substr(22, 8), c.starred ? "*face  1" : " face  1");
    EXPECT_EQ(list.lines[5].substr(10, 20), "  2 Si" + std::string(14, ' '));
  }
}

TEST(DomainListings, VertexNumberHundredTouchesItsNeighbour) {
  crystal::NeighbourList<double> nb;
  crystal::FaceList<double> faces;
  nb.nnb = 1;
  nb.nvp[0] = 2;
  // Stored vertices 98 and 99 list as 99 and 100; each number is right-aligned in three columns,
  // so 100 fills its field and meets 99 with no blank.
  faces.ev[0] = {98, 99};
  faces.ne = 1;
  faces.nlist = 1;
  const std::vector<std::string> symbols{"O"};
  const atoms::DomainListingInput in{"O", {0, 0, 0}, nb, faces, symbols, 1.0, 1.0};
  LineSink sink;
  atoms::WriteDomainListing(sink, in);
  ASSERT_EQ(sink.lines.size(), 6u);
  EXPECT_EQ(sink.lines[5], "            1 O        edge" + std::string(20, ' ') + "99100");
}

}  // namespace
