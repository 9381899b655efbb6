// Reading the void list from the records of a void file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.hpp"
#include "textio/failure.hpp"
#include "voids/void_list.hpp"

namespace {

using testing_support::LineSource;
using Lines = std::vector<std::string>;

// Builds count name/position record pairs, named V1 to Vn, all with the same position.
Lines Pairs(int count) {
  Lines records;
  for (int n = 1; n <= count; ++n) {
    records.push_back("V" + std::to_string(n));
    records.push_back("    .25000000    .50000000    .75000000");
  }
  return records;
}

TEST(VoidList, TakesThePairsOfTheFileUpToItsCapacity) {
  struct Case {
    const char* what;
    Lines records;
    int nvoid;
    std::size_t recordsRead;
  };
  const std::vector<Case> cases = {
      {"an empty file gives no void", {}, 0, 0},
      {"every pair up to the end of the file", Pairs(3), 3, 6},
      {"150 voids at most; the rest of the file is not read", Pairs(151), 150, 300},
  };
  for (const Case& c : cases) {
    LineSource file(c.records);
    voids::VoidList list;
    // nvoid is set to 7 first, so the reader must overwrite it, down to 0 for an empty file.
    list.nvoid = 7;
    voids::ReadVoidList(file, list);
    EXPECT_EQ(list.nvoid, c.nvoid) << c.what;
    // 151 pairs stop after 300 records, so reading ends at the 150th void.
    EXPECT_EQ(file.RecordsRead(), c.recordsRead) << c.what;
    // Every void read starts unmarked.
    for (int n = 0; n < list.nvoid; ++n) EXPECT_EQ(list.inside[n], voids::kNotInside) << c.what;
  }
}

TEST(VoidList, KeepsNamesAndPositionsAsStored) {
  // Names are padded or cut to 8 characters. A position may be separated by blanks or a comma and
  // may go on into the next record, as the z value 2 does here.
  LineSource file({"void 7", " .1 .2 .3", "Na+ long name", "1.5,-.25", "  2"});
  voids::VoidList list;
  voids::ReadVoidList(file, list);
  ASSERT_EQ(list.nvoid, 2);
  EXPECT_EQ(list.name[0], "void 7  ");
  EXPECT_EQ(list.name[1], "Na+ long");
  EXPECT_FLOAT_EQ(list.pos[0].z, 0.3f);
  // Not reduced into the cell.
  EXPECT_FLOAT_EQ(list.pos[1].x, 1.5f);
  EXPECT_FLOAT_EQ(list.pos[1].y, -0.25f);
  EXPECT_FLOAT_EQ(list.pos[1].z, 2.0f);
}

// An empty record after the last pair, or a value that is no number, makes ReadVoidList throw
// textio::Failure.
TEST(VoidList, ANameWithoutItsPositionIsAnError) {
  const std::vector<Lines> damaged = {
      {"V1", " .1 .2 .3", ""},  // an empty record after the last pair
      {"V1", " .1 .2 x"},       // a position that is no number
  };
  for (const Lines& records : damaged) {
    LineSource file(records);
    voids::VoidList list;
    // The last record of the damaged file is added to the failure message to identify the case.
    EXPECT_THROW(voids::ReadVoidList(file, list), textio::Failure) << records.back();
  }
}

}  // namespace
