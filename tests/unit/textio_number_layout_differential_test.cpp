// The number layouts against the layouts they replaced, which took their
// digits from snprintf("%.24e") and the exact expansion ("%.770e"): the two
// must agree on every value, in every field width and number of decimals.
// The values cover random bit patterns (subnormals and huge numbers among
// them), short decimals that land just beside a tie, exact binary ties, the
// neighbours of powers of ten and those of the free format's switch between
// fixed-point and exponent form.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "textio/number_layout.hpp"

// The earlier implementation, kept here as the reference.
namespace snprintf_layout {
namespace {

// Significant digits a layout may show; further digit positions are "0".
constexpr int kDoubleDigits = 16;
constexpr int kSingleDigits = 7;

// Free-format layouts of the two real kinds.
struct FreeLayout {
  int width;
  int decimals;
  int exponentDigits;
  int digitCap;
};
constexpr FreeLayout kFreeSingle{15, 6, 2, kSingleDigits};
constexpr FreeLayout kFreeDouble{24, 15, 3, kDoubleDigits};
constexpr int kFreeIntegerWidth = 11;
// Free format writes a real with 1 to this many digits before the point in
// fixed-point form.
constexpr int kFreeFixedMaxExponent = 7;

// The first significant digits of a positive finite value, correctly rounded
// by the C library, and the value's decimal exponent e (digits before the
// point; 0 for 0.1 <= x < 1, -k when the first significant digit is the
// (k+1)-th after the point). With 25 digits no double can carry into a new
// leading digit, so e is the exponent of the exact value.
constexpr int kScanDigits = 25;

struct DigitScan {
  char digits[kScanDigits];
  int exponent;
};

DigitScan ScanDigits(double magnitude) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.*e", kScanDigits - 1, magnitude);
  DigitScan scan{};
  scan.digits[0] = buffer[0];
  std::copy(buffer + 2, buffer + 1 + kScanDigits, scan.digits + 1);
  const char* exponentText = buffer + 1 + kScanDigits + 1;  // after the 'e'
  if (*exponentText == '+') ++exponentText;
  int power = 0;
  std::from_chars(exponentText, buffer + sizeof buffer, power);
  scan.exponent = power + 1;
  return scan;
}

// Whether the exact value's digits from significant position `count` on are
// at least one half unit of the last kept digit. Reading the exact expansion
// is costly, so it is done only when the scanned digits show "5000...0",
// which is either an exact tie or a value that rounded to one.
bool TailReachesHalf(const DigitScan& scan, double magnitude, int count) {
  if (scan.digits[count] != '5') return scan.digits[count] > '5';
  for (int i = count + 1; i < kScanDigits; ++i) {
    if (scan.digits[i] != '0') return true;
  }
  // A double's exact decimal expansion has at most 767 significant digits.
  char exact[800];
  std::snprintf(exact, sizeof exact, "%.770e", magnitude);
  const char digit = count == 0 ? exact[0] : exact[count + 1];
  return digit >= '5';
}

// A value's significant digits rounded half away from zero; digit positions
// beyond `count` are zero.
struct RoundedDigits {
  char digits[kDoubleDigits + 1];
  int count;
  int exponent;
  char At(int position) const {
    return position >= 0 && position < count ? digits[position] : '0';
  }
};

// Rounds the scanned value to `count` significant digits (0 <= count <= 16).
// A carry into a new leading digit makes the value a power of ten: digit 1,
// exponent one higher.
RoundedDigits Round(const DigitScan& scan, double magnitude, int count) {
  RoundedDigits rounded{};
  rounded.count = count;
  rounded.exponent = scan.exponent;
  std::copy(scan.digits, scan.digits + count, rounded.digits);
  if (!TailReachesHalf(scan, magnitude, count)) return rounded;
  for (int i = count - 1; i >= 0; --i) {
    if (rounded.digits[i] != '9') {
      ++rounded.digits[i];
      return rounded;
    }
    rounded.digits[i] = '0';
  }
  rounded.digits[0] = '1';
  rounded.count = 1;
  rounded.exponent += 1;
  return rounded;
}

RoundedDigits Zero() {
  RoundedDigits zero{};
  zero.count = 0;
  zero.exponent = 0;
  return zero;
}

std::string Asterisks(int width) { return std::string(static_cast<std::size_t>(std::max(width, 0)), '*'); }

// Places `length` characters produced by `fill` right-justified in `width`
// columns, or asterisks when they do not fit.
template <typename Fill>
std::string RightJustified(int length, int width, Fill fill) {
  if (length > width) return Asterisks(width);
  std::string field(static_cast<std::size_t>(width), ' ');
  fill(field.data() + (width - length));
  return field;
}

// A finite value taken apart for a layout: sign, magnitude and, unless it is
// zero, its scanned digits.
struct Decomposed {
  bool negative = false;
  double magnitude = 0.0;
  DigitScan scan{};
};

Decomposed Decompose(double value) {
  Decomposed parts;
  parts.magnitude = std::fabs(value);
  if (parts.magnitude != 0.0) {
    parts.negative = value < 0.0;
    parts.scan = ScanDigits(parts.magnitude);
  }
  return parts;
}

// Fixed-point text with `decimals` decimals, showing at most `digitCap`
// significant digits.
std::string FixedText(const Decomposed& parts, int width, int decimals, int digitCap) {
  decimals = std::max(decimals, 0);
  bool minus = false;
  RoundedDigits rounded = Zero();
  // Below one unit of the next decimal: only zeros, and no sign.
  if (parts.magnitude != 0.0 && parts.scan.exponent >= -decimals) {
    const int count = std::min(decimals + parts.scan.exponent, digitCap);
    rounded = Round(parts.scan, parts.magnitude, count);
    minus = parts.negative;
  }
  const int integerDigits = std::max(rounded.exponent, 0);
  const int length = (minus ? 1 : 0) + integerDigits + 1 + decimals;
  return RightJustified(length, width, [&](char* out) {
    if (minus) *out++ = '-';
    for (int i = 0; i < integerDigits; ++i) *out++ = rounded.At(i);
    *out++ = '.';
    // The k-th decimal is significant digit e + k - 1 (before the first: a zero).
    for (int k = 1; k <= decimals; ++k) *out++ = rounded.At(rounded.exponent + k - 1);
  });
}

// Exponent form: one digit, the point, `decimals` digits, "E", the sign and
// the exponent e - 1 zero-padded to `exponentDigits` digits. Zero has
// exponent 0.
std::string ExponentText(const Decomposed& parts, const FreeLayout& layout) {
  RoundedDigits rounded = Zero();
  int power = 0;
  if (parts.magnitude != 0.0) {
    rounded = Round(parts.scan, parts.magnitude, std::min(layout.decimals + 1, layout.digitCap));
    power = rounded.exponent - 1;
  }
  char powerText[8];
  const auto powerEnd = std::to_chars(powerText, powerText + sizeof powerText, std::abs(power)).ptr;
  const int powerLength = static_cast<int>(powerEnd - powerText);
  const int paddedPower = std::max(powerLength, layout.exponentDigits);
  const int length = (parts.negative ? 1 : 0) + 2 + layout.decimals + 2 + paddedPower;
  return RightJustified(length, layout.width, [&](char* out) {
    if (parts.negative) *out++ = '-';
    *out++ = rounded.At(0);
    *out++ = '.';
    for (int k = 1; k <= layout.decimals; ++k) *out++ = rounded.At(k);
    *out++ = 'E';
    *out++ = power < 0 ? '-' : '+';
    for (int i = powerLength; i < paddedPower; ++i) *out++ = '0';
    std::copy(powerText, powerEnd, out);
  });
}

// Non-finite values have no digits to show; they are written as asterisks.
std::string FixedField(double value, int width, int decimals, int digitCap) {
  if (!std::isfinite(value)) return Asterisks(width);
  return FixedText(Decompose(value), width, decimals, digitCap);
}

// The form is chosen by the exponent before rounding.
std::string FreeText(double value, const FreeLayout& layout) {
  if (!std::isfinite(value)) return Asterisks(layout.width);
  const Decomposed parts = Decompose(value);
  const bool fixedForm = parts.magnitude != 0.0 && parts.scan.exponent >= 1 &&
                         parts.scan.exponent <= kFreeFixedMaxExponent;
  if (fixedForm) return FixedText(parts, layout.width, layout.decimals, layout.digitCap);
  return ExponentText(parts, layout);
}

}  // namespace

std::string FormatInteger(std::int64_t value, int width) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const int length = static_cast<int>(end - digits);
  return RightJustified(length, width, [&](char* out) { std::copy(digits, end, out); });
}

std::string FormatFixed(double value, int width, int decimals) {
  return FixedField(value, width, decimals, kDoubleDigits);
}

std::string FormatFixed(float value, int width, int decimals) {
  return FixedField(static_cast<double>(value), width, decimals, kSingleDigits);
}

std::string FormatFreeInteger(std::int32_t value) { return FormatInteger(value, kFreeIntegerWidth); }

std::string FormatFree(float value) { return FreeText(static_cast<double>(value), kFreeSingle); }

std::string FormatFree(double value) { return FreeText(value, kFreeDouble); }

}  // namespace snprintf_layout

namespace {

std::vector<double> DifferentialValues() {
  std::mt19937_64 random(20240615);
  std::vector<double> values;
  auto add = [&](double v) {
    if (std::isfinite(v)) values.push_back(v);
  };
  for (int i = 0; i < 1500; ++i) add(std::bit_cast<double>(random()));
  // Short decimals: their doubles lie just above or below the decimal.
  for (int i = 0; i < 1500; ++i) {
    const int digits = 1 + static_cast<int>(random() % 17);
    std::uint64_t mantissa = 0;
    for (int k = 0; k < digits; ++k) mantissa = mantissa * 10 + random() % 10;
    const int power = -22 + static_cast<int>(random() % 32);
    add(static_cast<double>(mantissa) * std::pow(10.0, power));
    // The midpoint between two decimals of `digits` digits.
    add((static_cast<double>(mantissa) + 0.5) * std::pow(10.0, power));
  }
  // Exact binary ties: odd multiples of 2^-n.
  for (int i = 0; i < 1000; ++i) {
    const int n = 1 + static_cast<int>(random() % 60);
    const double odd = static_cast<double>((random() % (1u << 20)) | 1u);
    add(std::ldexp(odd, -n));
    add(std::ldexp(odd, -n) * (1 << (random() % 20)));
  }
  // Powers of ten and the free format's form boundaries, with neighbours.
  for (int p = -40; p <= 40; ++p) {
    const double ten = std::pow(10.0, p);
    for (double v : {ten, 0.5 * ten, 9.5 * ten, 0.95 * ten, 9.9999999999999995 * ten}) {
      add(v);
      add(std::nextafter(v, 0.0));
      add(std::nextafter(v, HUGE_VAL));
    }
  }
  // Around 2^-11, where the binary exponent of the scaled value passes 64
  // bits, and just below 10^16 units of the last decimal, where rounding
  // can carry past the sixteen significant digits.
  for (int e = -13; e <= -9; ++e) {
    const double power = std::ldexp(1.0, e);
    add(power);
    add(std::nextafter(power, 0.0));
    for (int i = 0; i < 40; ++i) add(power * (1.0 + static_cast<double>(random() >> 12) * 0x1p-52));
  }
  for (int decimals = 1; decimals <= 9; ++decimals) {
    const double top = std::pow(10.0, 16 - decimals);
    const double halfUnit = 0.5 * std::pow(10.0, -decimals);
    for (double v : {top - halfUnit, top - 2 * halfUnit, top - 3 * halfUnit}) {
      add(v);
      add(std::nextafter(v, 0.0));
      add(std::nextafter(v, HUGE_VAL));
    }
  }
  for (double v : {0.0, -0.0, 1e-320, 5e-324, 1.7976931348623157e308, 4503599627370495.5,
                   9007199254740993.0, 0.5, 1.5, 2.5, 99999995.0, 9999999.5}) {
    add(v);
  }
  const std::size_t count = values.size();
  for (std::size_t i = 0; i < count; ++i) values.push_back(-values[i]);
  return values;
}

// Compares one layout at the width that fits, one column fewer (asterisks)
// and a wider field.
template <typename Layout, typename Reference>
void CompareWidths(Layout layout, Reference reference, std::vector<std::string>& differences,
                   const std::string& what) {
  const std::string wide = reference(80);
  const int length = static_cast<int>(wide.size() - wide.find_first_not_of(' '));
  for (int width : {length - 1, length, 80}) {
    if (width < 1) continue;
    const std::string expected = reference(width);
    const std::string actual = layout(width);
    if (actual != expected && differences.size() < 20) {
      differences.push_back(what + " width " + std::to_string(width) + ": |" + actual +
                            "| expected |" + expected + "|");
    }
  }
}

std::string Describe(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%a (%.17g)", v, v);
  return text;
}

TEST(NumberLayoutDifferential, SameTextsAsTheSnprintfLayouts) {
  const std::vector<double> values = DifferentialValues();
  std::vector<std::string> differences;
  for (double v : values) {
    const float f = static_cast<float>(v);
    for (int decimals = 1; decimals <= 20; ++decimals) {
      CompareWidths([&](int w) { return textio::FormatFixed(v, w, decimals); },
                    [&](int w) { return snprintf_layout::FormatFixed(v, w, decimals); },
                    differences, "fixed double " + Describe(v) + " decimals " + std::to_string(decimals));
      if (!std::isfinite(f)) continue;
      CompareWidths([&](int w) { return textio::FormatFixed(f, w, decimals); },
                    [&](int w) { return snprintf_layout::FormatFixed(f, w, decimals); },
                    differences, "fixed single " + Describe(f) + " decimals " + std::to_string(decimals));
    }
    if (textio::FormatFree(v) != snprintf_layout::FormatFree(v) && differences.size() < 20) {
      differences.push_back("free double " + Describe(v) + ": |" + textio::FormatFree(v) + "|");
    }
    if (textio::FormatFree(f) != snprintf_layout::FormatFree(f) && differences.size() < 20) {
      differences.push_back("free single " + Describe(f) + ": |" + textio::FormatFree(f) + "|");
    }
  }
  std::string report;
  for (const std::string& d : differences) report += d + "\n";
  EXPECT_TRUE(differences.empty()) << values.size() << " values\n" << report;
}

// The listings' 5 and 6 decimals are written by a digit method of their own:
// every decimal part (a stride of them for 6), a quarter unit off the tie.
TEST(NumberLayoutDifferential, EveryDecimalPartOfTheListingLayouts) {
  for (const int decimals : {5, 6}) {
    const double unit = std::pow(10.0, -decimals);
    const int parts = decimals == 5 ? 100000 : 1000000;
    for (int n = 0; n < parts; n += decimals == 5 ? 1 : 7) {
      const double v = 3 + (n + 0.25) * unit;
      ASSERT_EQ(textio::FormatFixed(v, 12, decimals), snprintf_layout::FormatFixed(v, 12, decimals))
          << Describe(v) << " decimals " << decimals;
      ASSERT_EQ(textio::FormatFixed(-v, 12, decimals),
                snprintf_layout::FormatFixed(-v, 12, decimals))
          << Describe(-v) << " decimals " << decimals;
    }
  }
}

// The integer layout takes the listings' small counts from a table; every
// value around that range, in every width up to a few columns beyond it.
TEST(NumberLayoutDifferential, SameIntegerTextsAsToChars) {
  for (std::int64_t v = -1100; v <= 1100; ++v) {
    for (int width = -1; width <= 6; ++width) {
      ASSERT_EQ(textio::FormatInteger(v, width), snprintf_layout::FormatInteger(v, width))
          << v << " in " << width;
    }
  }
}

}  // namespace
