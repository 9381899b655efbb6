/*
 * Tests the fixed, integer and free text layouts of numbers. Each test runs a table of rows
 * through a formatter and compares the exact strings, columns and blanks included. FormatFixed is
 * checked for doubles and floats. FormatInteger and FormatFreeInteger are checked for 64-bit
 * integers. WriteFixed and WriteInteger write into a buffer in place and must match the returned
 * strings byte for byte. FormatFree is checked for both precisions, where the expected text
 * switches between a fixed and an exponent form.
 */
#include "textio/number_layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// One row of a fixed layout: the value, the total field width, the digits after the point, and the
// exact text expected.
struct FixedCase {
  double value;
  int width;
  int decimals;
  std::string expected;
};

// The rows fix the sign near zero case by case. For example, -0.000004 keeps its minus sign in
// "-.00000", while -0.0000004 and -0.0 print with a blank.
TEST(FixedLayout, DoubleValues) {
  const double inf = std::numeric_limits<double>::infinity();
  // Ties are shown with 0.125, which is exact in binary and rounds to .13. The std::nextafter rows
  // show that a double just below or above a tie rounds by its true value.
  const std::vector<FixedCase> cases = {
      // No zero before the point; signs near zero.
      {0.5, 7, 5, " .50000"},
      {-0.25, 7, 5, "-.25000"},
      {0.0, 7, 5, " .00000"},
      {-0.0, 7, 5, " .00000"},
      {-0.000004, 7, 5, "-.00000"},
      {-0.0000004, 7, 5, " .00000"},
      {0.000006, 7, 5, " .00001"},
      {-0.000005, 7, 5, "-.00001"},
      {0.0000049, 7, 5, " .00000"},
      {3.0, 6, 1, "   3.0"},
      // Exact ties round away from zero; values beside a tie do not.
      {0.125, 4, 2, " .13"},
      {-0.125, 4, 2, "-.13"},
      {0.375, 4, 2, " .38"},
      {std::nextafter(0.125, 0.0), 4, 2, " .12"},
      {std::nextafter(0.125, 1.0), 4, 2, " .13"},
      {2.675, 5, 2, " 2.67"},  // the double lies below 2.675
      {1.005, 5, 2, " 1.00"},  // the double lies below 1.005
      {0.1 + 1e-17, 5, 1, "   .1"},
      // A tie far behind the first digit (2^-20 has 14 significant digits).
      {9.5367431640625e-07, 21, 19, " .0000009536743164063"},
      // Carry into a new leading digit.
      {9.996, 6, 2, " 10.00"},
      {-9.9996, 7, 3, "-10.000"},
      {0.99999, 4, 2, "1.00"},
      // At most 16 significant digits, further positions written as 0.
      {1.0 / 3.0, 21, 20, ".33333333333333330000"},
      {123456789.123456789, 20, 10, "123456789.1234568000"},
      {90.0, 18, 15, "90.000000000000000"},
      // Too wide: asterisks; exactly filling: no blank.
      {-100.5, 13, 8, "-100.50000000"},
      {10000.0, 13, 8, "*************"},
      {0.5, 6, 5, ".50000"},
      {-0.5, 6, 5, "******"},
      {inf, 5, 2, "*****"},
      {-inf, 5, 2, "*****"},
      {std::nan(""), 5, 2, "*****"},
  };
  for (const FixedCase& c : cases) {
    // The trace names the value and its width.decimals, so a failing row can be found in the
    // table.
    SCOPED_TRACE(testing::Message() << c.value << " in " << c.width << "." << c.decimals);
    EXPECT_EQ(textio::FormatFixed(c.value, c.width, c.decimals), c.expected);
  }
}

// The value is cast to float, so the float overload is chosen. It keeps seven significant digits
// and writes zeros after them. For example, 1234567.875 is exact as a float; seven digits round it
// to 1234568, giving "    1234568.000".
TEST(FixedLayout, SingleValuesShowTheFloatsDigitsUpToSeven) {
  const std::vector<FixedCase> cases = {
      {0.1, 12, 10, " .1000000000"},       // the float is 0.100000001490116...
      {1.0 / 3.0, 11, 9, " .333333300"},   // the float is 0.333333343267...
      {1234567.875, 15, 3, "    1234568.000"},
      {0.125, 4, 2, " .13"},
      {-0.000004, 7, 5, "-.00000"},
  };
  for (const FixedCase& c : cases) {
    const float value = static_cast<float>(c.value);
    SCOPED_TRACE(testing::Message() << value << " in " << c.width << "." << c.decimals);
    EXPECT_EQ(textio::FormatFixed(value, c.width, c.decimals), c.expected);
  }
}

// A width of zero or less gives an empty string. A value that does not fit gives as many asterisks
// as the width. The int64 minimum needs 20 columns, so 19 gives asterisks.
TEST(IntegerLayout, RightJustifiedOrAsterisks) {
  struct Case {
    std::int64_t value;
    int width;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {0, 3, "  0"},   {-5, 3, " -5"}, {123, 3, "123"},
      {100, 2, "**"},  {-10, 2, "**"}, {-2147483648LL, 11, "-2147483648"},
      {7, 0, ""},      {7, -3, ""},
      {9, 3, "  9"},   {10, 3, " 10"}, {99, 3, " 99"}, {999, 3, "999"}, {999, 5, "  999"},
      {1000, 3, "***"}, {1000, 4, "1000"}, {5, 1, "5"}, {42, 2, "42"},
      {std::numeric_limits<std::int64_t>::min(), 20, "-9223372036854775808"},
      {std::numeric_limits<std::int64_t>::max(), 19, "9223372036854775807"},
      {std::numeric_limits<std::int64_t>::min(), 19, "*******************"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(textio::FormatInteger(c.value, c.width), c.expected);
  }
  // The free layout of an integer is right-justified in an 11-column field here: nine blanks, then
  // "18".
  EXPECT_EQ(textio::FormatFreeInteger(18), "         18");
}

// Written into a field in place, a layout fills exactly its width and not
// one column more.
TEST(FieldLayout, FillsExactlyItsWidth) {
  // Each row goes either to the fixed writer or, when decimals is 0, to the integer writer.
  struct Case {
    double value;
    int width;
    int decimals;  // 0: the integer layout of the value
  };
  const std::vector<Case> cases = {
      {12.5, 9, 5},  {-0.000001, 9, 5}, {1e300, 9, 5}, {0.5, 6, 5},   {-0.5, 6, 5},
      {3.0, 1, 1},   {3.0, 0, 1},       {3.0, -2, 1},  {1.0 / 3.0, 30, 20},
      {-42, 3, 0},   {-42, 2, 0},       {42, 0, 0},    {1234567, 20, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " in " << c.width << "." << c.decimals);
    // Starting at offset 1 of a buffer full of '#' shows any byte written before or after the
    // field. The widest row is 30 columns, which fits in the 39 bytes left.
    std::string buffer(40, '#');
    std::string expected;
    if (c.decimals == 0) {
      // The double is converted to std::int64_t before both the write and the format, so both get
      // the same integer.
      textio::WriteInteger(buffer.data() + 1, static_cast<std::int64_t>(c.value), c.width);
      expected = textio::FormatInteger(static_cast<std::int64_t>(c.value), c.width);
    } else {
      textio::WriteFixed(buffer.data() + 1, c.value, c.width, c.decimals);
      expected = textio::FormatFixed(c.value, c.width, c.decimals);
    }
    // A zero or negative width must give an empty field, not a negative size.
    EXPECT_EQ(expected.size(), static_cast<std::size_t>(std::max(c.width, 0)));
    // The buffer must be the leading '#', the field itself, and untouched '#' up to 40 bytes.
    EXPECT_EQ(buffer, "#" + expected + std::string(39 - expected.size(), '#'));
  }
}

struct FreeCase {
  double value;
  std::string expected;
};

// The rows show a 24-column field. 1.0 and 9999999.0 are written with 15 decimals. 0.5, 1e7 and
// the extremes are written as 16 significant digits with a three-digit exponent.
// 0.99999999999999989 stays 9.999999999999999E-001 with no carry to 1, and -0.0 loses its sign.
TEST(FreeLayout, Doubles) {
  const std::vector<FreeCase> cases = {
      {5.43, "       5.430000000000000"},
      {90.0, "      90.000000000000000"},
      {0.5, "  5.000000000000000E-001"},
      {-0.5, " -5.000000000000000E-001"},
      {1.0 / 3.0, "  3.333333333333333E-001"},
      {0.0, "  0.000000000000000E+000"},
      {-0.0, "  0.000000000000000E+000"},
      {1.0, "       1.000000000000000"},
      {9999999.0, " 9999999.000000000000000"},
      {1e7, "  1.000000000000000E+007"},
      {-1234.5, "   -1234.500000000000000"},
      {0.99999999999999989, "  9.999999999999999E-001"},
      {1e-300, "  1.000000000000000E-300"},
      {5e-324, "  4.940656458412465E-324"},
      {std::numeric_limits<double>::max(), "  1.797693134862316E+308"},
  };
  for (const FreeCase& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(textio::FormatFree(c.value), c.expected);
  }
}

// Floats use a 15-column field, seven significant digits and a two-digit exponent. The float
// nearest 9.9999997e-05 rounds up and carries into the exponent, giving 1.000000E-04. The float
// nearest 0.99999994 gives 9.999999E-01 without a carry.
TEST(FreeLayout, Singles) {
  const std::vector<FreeCase> cases = {
      {5.43, "       5.430000"},
      {90.0, "      90.000000"},
      {0.5, "   5.000000E-01"},
      {0.0, "   0.000000E+00"},
      {9999999.0, " 9999999.000000"},
      {1e7, "   1.000000E+07"},
      {1234567.875, " 1234568.000000"},
      {-2.0, "      -2.000000"},
      {9.9999997e-05, "   1.000000E-04"},  // the float 9.99999974...e-05 carries
      {0.99999994, "   9.999999E-01"},
      {1e-45, "   1.401298E-45"},
  };
  for (const FreeCase& c : cases) {
    const float value = static_cast<float>(c.value);
    SCOPED_TRACE(value);
    EXPECT_EQ(textio::FormatFree(value), c.expected);
  }
}

}  // namespace
