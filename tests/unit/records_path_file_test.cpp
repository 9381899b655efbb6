/*
 * Tests the path-file records: fixed-column structure records, the three header records, key
 * structures with their captions, and reading all of them back in double and single precision. A
 * key is written with -1.00000 in the a field. On reading, an a of -1 or 0 marks a key, and the
 * next record is then read as its caption. Reads report Success, Malformed or EndOfInput, except a
 * key with no caption after it, which throws. The hostile cases read header and structures in the
 * order the programs use and count the structures up to the first failure.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "records/path_file.hpp"
#include "test_support.hpp"
#include "textio/failure.hpp"

namespace {

using paths::PathEntry;
using paths::PathStructure;
using testing_support::LineSink;
using testing_support::LineSource;
using textio::Handling;
using textio::ReadStatus;
using Lines = std::vector<std::string>;

// The angles 90, 90, 120 and y = 0, z = -.125 print exactly in their columns; only a, b, c and x
// vary.
PathStructure<float> Structure(float a, float b, float c, float x = 0.25f) {
  PathStructure<float> s;
  s.a = a;
  s.b = b;
  s.c = c;
  s.alpha = 90.0f;
  s.beta = 90.0f;
  s.gamma = 120.0f;
  s.x = x;
  s.y = 0.0f;
  s.z = -0.125f;
  return s;
}

TEST(PathFileWriting, StructureRecordColumns) {
  struct Case {
    const char* name;
    PathStructure<float> s;
    std::string expected;
  };
  // Traced: a, b and c take 9 columns with 5 decimals, the angles 7 with 2 and x, y, z 9 with 5,
  // so 27 + 21 + 27 = 75. A c of 100.00000 fills its 9 columns and touches b, and 1000 does not
  // fit and becomes asterisks.
  const std::vector<Case> cases = {
      {"ordinary record, no zero before the point", Structure(1.0f, 1.0f, 2.5f),
       "  1.00000  1.00000  2.50000  90.00  90.00 120.00   .25000   .00000  -.12500"},
      {"a key as stored by a reader", Structure(-1.0f, 1.0f, 2.5f),
       " -1.00000  1.00000  2.50000  90.00  90.00 120.00   .25000   .00000  -.12500"},
      {"the first field may be filled", Structure(999.5f, 1.0f, 2.5f),
       "999.50000  1.00000  2.50000  90.00  90.00 120.00   .25000   .00000  -.12500"},
      {"c of 100 touches b", Structure(1.0f, 1.0f, 100.0f),
       "  1.00000  1.00000100.00000  90.00  90.00 120.00   .25000   .00000  -.12500"},
      {"too wide for its field", Structure(1.0f, 1.0f, 1000.0f),
       "  1.00000  1.00000*********  90.00  90.00 120.00   .25000   .00000  -.12500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(paths::StructureRecordText(c.s), c.expected);
    EXPECT_EQ(c.expected.size(), 75u);
  }
}

TEST(PathFileWriting, HeaderKeysAndCaptions) {
  LineSink file;
  paths::WriteHeader(file, {"hcp path", "rg167_h", 18});
  paths::WriteKeyStructure(file, Structure(1.0f, 1.0f, 2.5f), "");
  paths::WriteStructureRecord(file, Structure(1.0f, 1.0f, 2.6f));
  paths::WriteKeyStructure(file, Structure(1.0f, 1.0f, 2.7f), "turning point");
  // The title is padded to 50, the group to 8, and the multiplicity right-aligned in 12. The key
  // is written with a as -1 although a was stored as 1. An empty caption is an empty record, while
  // "turning point" is padded to 50.
  const Lines expected = {
      "hcp path" + std::string(42, ' '),
      "rg167_h ",
      "          18",
      " -1.00000  1.00000  2.50000  90.00  90.00 120.00   .25000   .00000  -.12500",
      "",
      "  1.00000  1.00000  2.60000  90.00  90.00 120.00   .25000   .00000  -.12500",
      " -1.00000  1.00000  2.70000  90.00  90.00 120.00   .25000   .00000  -.12500",
      "turning point" + std::string(37, ' '),
  };
  EXPECT_EQ(file.lines, expected);
}

const std::string kRecord =
    "  1.00000  1.00000  2.50000  90.00  90.00 120.00   .25000   .00000  -.12500";

// Reads one entry from the given lines and checks it; RecordsRead shows whether a caption record
// was consumed.
template <class Real>
void ExpectEntry(const Lines& lines, ReadStatus status, bool key, Real a, Real c,
                 const std::string& caption, std::size_t records) {
  LineSource file(lines);
  PathEntry<Real> entry;
  EXPECT_EQ(paths::ReadPathEntry(file, entry, Handling::Both), status);
  if (status != ReadStatus::Success) return;
  EXPECT_EQ(entry.key, key);
  EXPECT_EQ(entry.structure.a, a);
  EXPECT_EQ(entry.structure.c, c);
  // Only a key carries a caption, so the caption is not compared for an ordinary structure.
  if (key) {
    EXPECT_EQ(entry.caption, caption);
  }
  EXPECT_EQ(file.RecordsRead(), records);
}

TEST(PathFileReading, StructureRecordAndCaption) {
  const std::string blanks(50, ' ');
  struct Case {
    const char* name;
    Lines lines;
    ReadStatus status;
    bool key;
    double a, c;
    std::string caption;
    std::size_t records;  // read, the caption included
  };
  // The reader splits values on blanks, not on columns. c of 99.99999 keeps its blank and reads,
  // but "100.00000" joined to b's field makes one bad value, and values spread over three records
  // still make one structure.
  const std::vector<Case> cases = {
      {"ordinary record, no caption read",
       {kRecord, "next"},
       ReadStatus::Success,
       false,
       1,
       2.5,
       "",
       1},
      {"a = -1 is a key with its caption",
       {" -1.00000" + kRecord.substr(9), "start", "next"},
       ReadStatus::Success,
       true,
       -1,
       2.5,
       "start" + std::string(45, ' '),
       2},
      {"a = 0 is a key",
       {"   .00000" + kRecord.substr(9), "zero"},
       ReadStatus::Success,
       true,
       0,
       2.5,
       "zero" + std::string(46, ' '),
       2},
      {"an empty caption reads as 50 blanks",
       {" -1.00000" + kRecord.substr(9), ""},
       ReadStatus::Success,
       true,
       -1,
       2.5,
       blanks,
       2},
      {"c = 99.99999 keeps its blank",
       {kRecord.substr(0, 18) + " 99.99999" + kRecord.substr(27)},
       ReadStatus::Success,
       false,
       1,
       99.99999,
       "",
       1},
      {"b = 1 and c = 100 run together",
       {kRecord.substr(0, 18) + "100.00000" + kRecord.substr(27)},
       ReadStatus::Malformed,
       false,
       0,
       0,
       "",
       1},
      {"asterisks are no number",
       {kRecord.substr(0, 18) + "*********" + kRecord.substr(27)},
       ReadStatus::Malformed,
       false,
       0,
       0,
       "",
       1},
      {"the values may span lines",
       {"1 1 2.5", "90 90 120", ".25 0 -.125"},
       ReadStatus::Success,
       false,
       1,
       2.5,
       "",
       3},
      {"end of file", {}, ReadStatus::EndOfInput, false, 0, 0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      SCOPED_TRACE("double");
      ExpectEntry<double>(c.lines, c.status, c.key, c.a, c.c, c.caption, c.records);
    }
    {
      SCOPED_TRACE("float");
      // The same expectations hold in single precision, with the expected values cast to float
      // first.
      ExpectEntry<float>(c.lines, c.status, c.key, static_cast<float>(c.a), static_cast<float>(c.c),
                         c.caption, c.records);
    }
  }
}

TEST(PathFileReading, MissingCaptionAfterKeyIsAnError) {
  // A key record with nothing after it: the missing caption throws instead of returning
  // EndOfInput.
  LineSource file({" -1.00000" + kRecord.substr(9)});
  PathEntry<double> entry;
  EXPECT_THROW(paths::ReadPathEntry(file, entry, Handling::Both), textio::Failure);
}

// A whole file of hostile records read as the programs read it: the three
// header records, then the structures in single precision up to the first
// failure. The multiplicity is any 32-bit integer (the animation compares it
// with the images of the atom); whatever is no number, or beyond the range,
// is malformed.
TEST(PathFileReading, HostileRecords) {
  // Short names for the three results, to keep the case table readable.
  const ReadStatus S = ReadStatus::Success, M = ReadStatus::Malformed, E = ReadStatus::EndOfInput;
  const std::string key = " -1.00000" + kRecord.substr(9);
  struct Case {
    const char* name;
    Lines lines;
    ReadStatus header;  // the first failure among the header records
    std::int32_t multiplicity;
    ReadStatus entries;  // how the structures end
    std::size_t structures;
  };
  // A malformed header still goes on to the structures. With "1.5" or NaN as multiplicity the
  // value stays 0 and nothing follows, while a multiplicity beyond 32 bits is followed by one good
  // structure. A NaN after one good structure stops the count at 1, and a cut structure runs out
  // of input instead.
  const std::vector<Case> cases = {
      {"sound file", {"t", "rg1", "1", kRecord, key, "end"}, S, 1, E, 2},
      {"overlong title and name",
       {std::string(100000, 't'), std::string(1000, 'g'), "1"},
       S,
       1,
       E,
       0},
      {"missing records", {"t"}, E, 0, E, 0},
      {"largest multiplicity", {"t", "g", "2147483647", kRecord}, S, 2147483647, E, 1},
      {"smallest multiplicity", {"t", "g", "-2147483648", kRecord}, S, -2147483648, E, 1},
      {"multiplicity beyond 32 bits", {"t", "g", "4294967297", kRecord}, M, 0, E, 1},
      {"multiplicity NaN", {"t", "g", "nan"}, M, 0, E, 0},
      {"multiplicity real", {"t", "g", "1.5"}, M, 0, E, 0},
      {"structure NaN", {"t", "g", "1", kRecord, "nan" + kRecord.substr(3)}, S, 1, M, 1},
      {"structure infinite", {"t", "g", "1", "-inf" + kRecord.substr(4)}, S, 1, M, 0},
      {"structure beyond the single range",
       {"t", "g", "1", "1e39" + kRecord.substr(4)},
       S,
       1,
       M,
       0},
      {"structure with an endless number", {"t", "g", "1", std::string(100000, '1')}, S, 1, M, 0},
      {"truncated structure", {"t", "g", "1", kRecord.substr(0, 40)}, S, 1, E, 0},
      {"huge repeat count", {"t", "g", "1", "99999999999*1"}, S, 1, M, 0},
      // Nine nulls leave a = 0: a key, with its caption.
      {"nulls repeated beyond the values", {"t", "g", "1", "2147483647*", "cap"}, S, 1, E, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineSource file(c.lines);
    paths::PathHeader header;
    ReadStatus status = paths::ReadTitleRecord(file, header.title, Handling::Both);
    if (status == S) status = paths::ReadSpaceGroupRecord(file, header.groupName, Handling::Both);
    if (status == S)
      status = paths::ReadMultiplicityRecord(file, header.multiplicity, Handling::Both);
    EXPECT_EQ(status, c.header);
    EXPECT_EQ(header.multiplicity, c.multiplicity);
    // Only running out of records ends the case early; after a Malformed header the structures are
    // still read, as the programs do.
    if (status == E) continue;
    // An overlong title or group name is cut to the fixed length, and a short one is padded to it.
    EXPECT_EQ(header.title.size(), paths::kTitleLength);
    EXPECT_EQ(header.groupName.size(), paths::kGroupNameLength);
    PathEntry<float> entry;
    std::size_t structures = 0;
    while ((status = paths::ReadPathEntry(file, entry, Handling::Both)) == S) ++structures;
    EXPECT_EQ(status, c.entries);
    EXPECT_EQ(structures, c.structures);
  }
}

// What the writers write reads back as the values rounded to the columns.
TEST(PathFileReading, WrittenFileReadsBack) {
  LineSink written;
  paths::WriteHeader(written, {"round trip", "rg122", 8});
  // x = 0.36443415 is written with 5 decimals, so it reads back as 0.36443.
  const PathStructure<float> first = Structure(1.0f, 1.0f, 2.0f, 0.36443415f);
  paths::WriteKeyStructure(written, first, "");
  // -0.999994 rounds to -0.99999 in 5 decimals, and 99.99999 fits its 9 columns exactly.
  paths::WriteStructureRecord(written, Structure(1.5f, 2.25f, 99.99999f, -0.999994f));

  LineSource file(written.lines);
  std::string title, group;
  std::int32_t mult = 0;
  paths::ReadTitleRecord(file, title, Handling::None);
  paths::ReadSpaceGroupRecord(file, group, Handling::None);
  paths::ReadMultiplicityRecord(file, mult, Handling::None);
  EXPECT_EQ(title, "round trip" + std::string(40, ' '));
  EXPECT_EQ(group, "rg122   ");
  EXPECT_EQ(mult, 8);

  PathEntry<double> entry;
  ASSERT_EQ(paths::ReadPathEntry(file, entry, Handling::None), ReadStatus::Success);
  EXPECT_TRUE(entry.key);
  // WriteKeyStructure puts -1 in a whatever was stored, and its empty caption reads back as 50
  // blanks.
  EXPECT_EQ(entry.structure.a, -1.0);
  EXPECT_EQ(entry.structure.x, 0.36443);
  EXPECT_EQ(entry.structure.z, -0.125);
  EXPECT_EQ(entry.caption, std::string(50, ' '));
  ASSERT_EQ(paths::ReadPathEntry(file, entry, Handling::None), ReadStatus::Success);
  EXPECT_FALSE(entry.key);
  EXPECT_EQ(entry.structure.a, 1.5);
  EXPECT_EQ(entry.structure.b, 2.25);
  EXPECT_EQ(entry.structure.c, 99.99999);
  EXPECT_EQ(entry.structure.x, -0.99999);
  EXPECT_EQ(entry.structure.gamma, 120.0);
  // After the last structure the next read reports EndOfInput.
  EXPECT_EQ(paths::ReadPathEntry(file, entry, Handling::EndOfInput), ReadStatus::EndOfInput);
}

}  // namespace
