// The generator-file records against hostile input: every faulty record is
// refused (false), so that the expansion only ever sees values it can take.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/generator_file.hpp"
#include "test_support.hpp"

namespace {

using testing_support::LineSource;
using Lines = std::vector<std::string>;

// One generator record of 15 integers in three groups of five; the cases below alter the fourth
// and fifth of a group as numerator and denominator.
const std::string kTwofold = "-1 0 0 0 1  0 -1 0 0 1  0 0 1 1 2";

// One case feeds two separate sources, the generator records and the centring records, each with
// its own expected result.
struct HostileCase {
  const char* name;
  Lines generators;  // order, count and generator records
  Lines centring;
  bool generatorsRead;
  bool centringRead;
};

TEST(GeneratorFile, HostileRecords) {
  const std::vector<HostileCase> cases = {
      {"sound file", {"2", "1", kTwofold}, {"P"}, true, true},
      {"largest sound values",
       {"2", "1", "-3 3 0 99 -99  0 -3 0 -99 99  0 0 3 0 0"},
       {"P"},
       true,
       true},
      {"huge matrix elements",
       {"2", "1", "2147483647 0 0 0 1 0 2147483647 0 0 1 0 0 2147483647 0 1"},
       {"P"},
       false,
       true},
      {"smallest integer as element",
       {"2", "1", "-2147483648 0 0 0 1 0 1 0 0 1 0 0 1 0 1"},
       {"P"},
       false,
       true},
      {"element just outside", {"2", "1", "4 0 0 0 1 0 1 0 0 1 0 0 1 0 1"}, {"P"}, false, true},
      {"huge numerator",
       {"2", "1", "-1 0 0 2147483647 1 0 -1 0 0 1 0 0 1 0 1"},
       {"P"},
       false,
       true},
      {"negative huge denominator",
       {"2", "1", "-1 0 0 1 -2147483648 0 -1 0 0 1 0 0 1 0 1"},
       {"P"},
       false,
       true},
      {"negative generator count", {"2", "-1"}, {"P"}, false, true},
      {"huge generator count", {"2", "2147483647"}, {"P"}, false, true},
      {"count beyond 32 bits", {"2", "99999999999"}, {"P"}, false, true},
      {"not a number", {"two"}, {"P"}, false, true},
      {"real as count", {"2.0", "1"}, {"P"}, false, true},
      {"truncated generator", {"2", "1", "-1 0 0 0 1 0 -1"}, {"P"}, false, true},
      {"missing generator", {"2", "2", kTwofold}, {"P"}, false, true},
      {"missing order", {}, {"P"}, false, true},
      {"centring count zero", {"1", "0"}, {"X", "0"}, true, false},
      {"negative centring count", {"1", "0"}, {"X", "-2147483648"}, true, false},
      {"centring count beyond the table", {"1", "0"}, {"X", "17"}, true, false},
      {"explicit centring vector", {"1", "0"}, {"X", "2", "1 2 1 2 0 1"}, true, true},
      {"centring vector beyond the real range",
       {"1", "0"},
       {"X", "2", "1e300 1e-300 0 1 0 1"},
       true,
       false},
      {"centring vector NaN", {"1", "0"}, {"X", "2", "nan 1 0 1 0 1"}, true, false},
      {"centring vector infinite", {"1", "0"}, {"X", "2", "inf 1 0 1 0 1"}, true, false},
      {"truncated centring vector", {"1", "0"}, {"X", "2", "1 2 1"}, true, false},
      {"missing centring", {"1", "0"}, {}, true, false},
      {"overlong centring record", {"1", "0"}, {"I" + std::string(100000, 'x')}, true, true},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    LineSource generators(c.generators);
    crystal::GeneratorSet<double> set;
    // The two reads are independent, so a refused generator file does not stop the centring from
    // being checked.
    EXPECT_EQ(crystal::ReadGenerators(generators, set), c.generatorsRead);
    LineSource centring(c.centring);
    crystal::SymmetryBlock<double> block;
    EXPECT_EQ(crystal::ReadCentring(centring, block), c.centringRead);
    if (c.centringRead) {
      // Whenever the centring is accepted, ncen lies between 1 and MAXCEN, which the expansion
      // relies on.
      EXPECT_GE(block.ncen, 1);
      EXPECT_LE(block.ncen, crystal::MAXCEN);
    }
  }
}

}  // namespace
