// Records of the crystal file and the void file, as written and read back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "records/crystal_file.hpp"
#include "test_support.hpp"
#include "textio/failure.hpp"

namespace {

using crystal::AtomLine;
using crystal::Fractional;
using testing_support::LineSink;
using testing_support::LineSource;

// Pads on the left to width; text must be no wider than width, since the size_t subtraction would
// otherwise wrap.
std::string Right(const std::string& text, std::size_t width) {
  return std::string(width - text.size(), ' ') + text;
}

TEST(CrystalFile, AtomRecordAsTyped) {
  LineSink file;
  // Fields: symbol, the two integers, the fractional position and the radius.
  AtomLine<double> chlorine{"Cl", 1, 4, {0, 0, 0}, 1.81};
  crystal::WriteAtomRecord(file, chlorine);
  AtomLine<double> negative{"O1", 2, 8, {-0.25, 0.5, 1.0 / 3.0}, 0};
  crystal::WriteAtomRecord(file, negative);
  AtomLine<float> single{"O1", 1, 8, {-0.25f, 0.5f, 1.0f / 3.0f}, 1.4f};
  crystal::WriteAtomRecord(file, single);
  // The symbol is padded to 8. The numbers give two integers of width 4, three coordinates of
  // width 13 with 8 decimals and no zero before the point, then the radius in width 8 with 3
  // decimals. The single-precision third coordinate prints .33333330 where the double prints
  // .33333333.
  EXPECT_EQ(file.lines, (std::vector<std::string>{
                            "Cl      ",
                            "   1   4    .00000000    .00000000    .00000000   1.810",
                            "O1      ",
                            "   2   8   -.25000000    .50000000    .33333333    .000",
                            "O1      ",
                            "   1   8   -.25000000    .50000000    .33333330   1.400",
                        }));
  // 55 = 2×4 for the integers + 3×13 for the coordinates + 8 for the radius.
  EXPECT_EQ(file.lines[1].size(), 55u);
}

TEST(CrystalFile, LatticeRecordsOfDoublesAndSingles) {
  LineSink doubles, singles;
  crystal::WriteLatticeRecord(doubles,
                              crystal::LatticeConstants<double>{5.64, 5.64, 5.64, 90, 90, 90});
  crystal::WriteLatticeRecord(singles,
                              crystal::LatticeConstants<float>{5.64f, 5.64f, 5.64f, 90, 90, 90});
  // Doubles take 24 columns with 15 decimals, three values to a record: 1 + 24 + 1 + 24 + 1 + 24 =
  // 75.
  const std::string d1 = Right("5.640000000000000", 24), d2 = Right("90.000000000000000", 24);
  EXPECT_EQ(doubles.lines, (std::vector<std::string>{" " + d1 + " " + d1 + " " + d1,
                                                     " " + d2 + " " + d2 + " " + d2}));
  EXPECT_EQ(doubles.lines[0].size(), 75u);
  // Singles take 15 columns with 6 decimals, four on the first record (4×16 = 64) and two on the
  // second (2×16 = 32).
  const std::string s1 = Right("5.640000", 15), s2 = Right("90.000000", 15);
  EXPECT_EQ(singles.lines, (std::vector<std::string>{" " + s1 + " " + s1 + " " + s1 + " " + s2,
                                                     " " + s2 + " " + s2}));
  EXPECT_EQ(singles.lines[0].size(), 64u);
  EXPECT_EQ(singles.lines[1].size(), 32u);

  // Six reals whatever the split over records.
  LineSource back(singles.lines);
  crystal::LatticeConstants<double> read;
  crystal::ReadLatticeRecord(back, read);
  EXPECT_EQ(read.a, 5.64);
  EXPECT_EQ(read.gamma, 90.0);
}

TEST(CrystalFile, SmallRecords) {
  LineSink file;
  crystal::WriteTitleRecord(file, "Rock salt");
  crystal::WriteSpaceGroupRecord(file, "fm-3m");
  crystal::WriteEndRecord(file);
  crystal::WritePlaneTypeRecord(file, 7);
  crystal::WriteVoidProgramEndRecords(file);
  // The title is padded to 50 (9 + 41 blanks) and the space group to 8. The plane type is
  // right-aligned in 3 columns, and the program end is "END" and then " 0".
  EXPECT_EQ(file.lines, (std::vector<std::string>{"Rock salt" + std::string(41, ' '), "fm-3m   ",
                                                  "END", "  7", "END", " 0"}));
}

TEST(CrystalFile, AtomListEndsAtAnEndSymbol) {
  struct Case {
    const char* symbol;
    bool ends;
  };
  // END, end and End end the list, trailing blanks allowed. ENd, a longer word and a leading blank
  // do not, and their numbers record is read as an atom.
  const std::vector<Case> cases = {{"END", true},      {"end     ", true}, {"End", true},
                                   {"ENd", false},     {"END1", false},    {" END", false},
                                   {"ENDx    ", false}};
  for (const auto& c : cases) {
    // The numbers record is free-form, with blanks between the values instead of fixed columns.
    LineSource file({c.symbol, "1 2 .1 .2 .3 1.5"});
    AtomLine<double> line;
    EXPECT_EQ(crystal::ReadAtomRecord(file, line), !c.ends) << c.symbol;
    if (!c.ends) {
      EXPECT_EQ(line.mult, 2);
      EXPECT_EQ(line.position.z, 0.3);
      EXPECT_EQ(line.radius, 1.5);
    }
  }
}

TEST(CrystalFile, ReadsDoNotHandleEndOfFile) {
  LineSource empty({});
  // Running out of records throws, both for a missing title and for an atom symbol with no numbers
  // record.
  EXPECT_THROW(crystal::ReadTitleRecord(empty), textio::Failure);
  LineSource symbolOnly({"Na"});
  AtomLine<double> line;
  EXPECT_THROW(crystal::ReadAtomRecord(symbolOnly, line), textio::Failure);
  LineSource kavoEnd({"END", " 0"});
  // At END the atom read returns false and leaves the next record, so the plane type then reads 0
  // from " 0".
  EXPECT_FALSE(crystal::ReadAtomRecord(kavoEnd, line));
  EXPECT_EQ(crystal::ReadPlaneTypeRecord(kavoEnd), 0);
}

TEST(VoidFile, RecordPairs) {
  LineSink file;
  crystal::WriteVoidRecord(file, "Na", Fractional<double>{0.5, 0.75, 0});
  crystal::WriteVoidRecord(file, "K", Fractional<float>{1.0f / 3.0f, 0, 0});
  // A vertex type is written as "void" with the number in 2 columns; 100 does not fit and shows as
  // "**".
  crystal::WriteVertexTypeVoidRecord(file, 7, {0.25, 0.25, 0.25});
  crystal::WriteVertexTypeVoidRecord(file, 12, {0, 0, 0});
  crystal::WriteVertexTypeVoidRecord(file, 100, {0, 0, 0});
  const std::string zeros = "    .00000000    .00000000    .00000000";
  EXPECT_EQ(file.lines, (std::vector<std::string>{
                            "Na      ",
                            "    .50000000    .75000000    .00000000",
                            "K       ",
                            "    .33333330    .00000000    .00000000",
                            "void 7",
                            "    .25000000    .25000000    .25000000",
                            "void12",
                            zeros,
                            "void**",
                            zeros,
                        }));

  LineSource back(file.lines);
  std::string name;
  Fractional<float> position;
  ASSERT_TRUE(crystal::ReadVoidRecord(back, name, position));
  EXPECT_EQ(name, "Na      ");
  EXPECT_EQ(position.y, 0.75f);
  // After the first pair, four more pairs read; at the end of the records the read returns false
  // and does not throw.
  for (int pair = 1; pair < 5; ++pair) ASSERT_TRUE(crystal::ReadVoidRecord(back, name, position));
  EXPECT_FALSE(crystal::ReadVoidRecord(back, name, position));

  LineSource nameOnly({"void 3"});
  // A name with no position record after it throws, unlike an empty source.
  EXPECT_THROW(crystal::ReadVoidRecord(nameOnly, name, position), textio::Failure);
}

// What a read of hostile records gives: the values, or the message of the
// unhandled failure ("" when the read succeeds).
std::string FailureOf(const std::function<void()>& read) {
  try {
    read();
  } catch (const textio::Failure& failure) {
    return failure.what();
  }
  return "";
}

// These are the whole messages the readers throw for a bad value and for missing records; the
// cases compare them exactly.
const std::string kMalformed = "malformed value on test input";
const std::string kEnded = "end of input on test input";

TEST(CrystalFile, HostileRecords) {
  enum class Reader { Title, Lattice, Atom, PlaneType };
  struct Case {
    const char* name;
    Reader reader;
    std::vector<std::string> lines;
    std::string failure;
  };
  // A number of 100000 digits, far beyond any real.
  const std::string huge(100000, '9');
  const std::vector<Case> cases = {
      {"overlong title is cut", Reader::Title, {std::string(100000, 'T')}, ""},
      {"missing title", Reader::Title, {}, kEnded},
      {"lattice NaN", Reader::Lattice, {"nan 1 1 90 90 90"}, kMalformed},
      {"lattice infinite", Reader::Lattice, {"1 inf 1 90 90 90"}, kMalformed},
      {"lattice beyond the real range", Reader::Lattice, {"1e400 1 1 90 90 90"}, kMalformed},
      {"lattice with an endless number", Reader::Lattice, {huge + " 1 1 90 90 90"}, kMalformed},
      {"lattice with an endless exponent",
       Reader::Lattice,
       {"1e" + huge + " 1 1 90 90 90"},
       kMalformed},
      {"truncated lattice", Reader::Lattice, {"1 1 1 90"}, kEnded},
      {"atom label beyond 32 bits", Reader::Atom, {"Na", "2147483648 4 0 0 0 1"}, kMalformed},
      {"atom multiplicity not a number", Reader::Atom, {"Na", "1 four 0 0 0 1"}, kMalformed},
      {"atom multiplicity real", Reader::Atom, {"Na", "1 4.0 0 0 0 1"}, kMalformed},
      {"atom extreme integers", Reader::Atom, {"Na", "-2147483648 2147483647 0 0 0 1"}, ""},
      {"atom huge repeat count", Reader::Atom, {"Na", "2147483648*1"}, kMalformed},
      {"atom nulls repeated beyond the targets", Reader::Atom, {"Na", "2147483647*"}, ""},
      {"atom position NaN", Reader::Atom, {"Na", "1 4 nan 0 0 1"}, kMalformed},
      {"truncated atom", Reader::Atom, {"Na", "1 4 0"}, kEnded},
      {"missing atom numbers", Reader::Atom, {"Na"}, kEnded},
      {"plane type beyond 32 bits", Reader::PlaneType, {"99999999999"}, kMalformed},
      {"plane type text", Reader::PlaneType, {"'0'"}, kMalformed},
      {"missing plane type", Reader::PlaneType, {}, kEnded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineSource file(c.lines);
    const std::string failure = FailureOf([&] {
      switch (c.reader) {
        case Reader::Title:
          // These checks run inside the read; a throw skips them, and the failure message is
          // compared afterwards.
          EXPECT_EQ(crystal::ReadTitleRecord(file).size(), crystal::kTitleLength);
          break;
        case Reader::Lattice: {
          crystal::LatticeConstants<float> lattice;
          crystal::ReadLatticeRecord(file, lattice);
          break;
        }
        case Reader::Atom: {
          AtomLine<double> line;
          EXPECT_TRUE(crystal::ReadAtomRecord(file, line));
          // A short symbol such as "Na" comes back padded to kNameLength, just as an overlong one
          // is cut to it.
          EXPECT_EQ(line.symbol.size(), crystal::kNameLength);
          break;
        }
        case Reader::PlaneType:
          crystal::ReadPlaneTypeRecord(file);
          break;
      }
    });
    EXPECT_EQ(failure, c.failure);
  }
}

TEST(VoidFile, HostileRecords) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    bool read;
    std::string failure;
  };
  const std::vector<Case> cases = {
      {"empty file", {}, false, ""},
      {"overlong name is cut", {std::string(100000, 'v'), "0 0 0"}, true, ""},
      {"missing position", {"Na"}, true, kEnded},
      {"truncated position", {"Na", ".5 .5"}, true, kEnded},
      {"position NaN", {"Na", "nan 0 0"}, true, kMalformed},
      {"position infinite", {"Na", "0 -inf 0"}, true, kMalformed},
      {"position beyond the single range", {"Na", "0 0 1e39"}, true, kMalformed},
      {"position text", {"Na", "'x' 0 0"}, true, kMalformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineSource file(c.lines);
    std::string name;
    Fractional<float> position;
    // Starts true so that a read that throws leaves it true, matching the true given for the
    // failing cases.
    bool read = true;
    EXPECT_EQ(FailureOf([&] { read = crystal::ReadVoidRecord(file, name, position); }), c.failure);
    EXPECT_EQ(read, c.read);
    if (c.read && c.failure.empty()) {
      // Both the cut and the normal name come back exactly kNameLength long.
      EXPECT_EQ(name.size(), crystal::kNameLength);
    }
  }
}

}  // namespace
