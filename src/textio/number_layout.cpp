#include "textio/number_layout.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace textio {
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
// (std::to_chars), and the value's decimal exponent e (digits before the
// point; 0 for 0.1 <= x < 1, -k when the first significant digit is the
// (k+1)-th after the point). With 25 digits no double can carry into a new
// leading digit, so e is the exponent of the exact value.
constexpr int kScanDigits = 25;

struct DigitScan {
  char digits[kScanDigits];
  int exponent;
};

DigitScan ScanDigits(double magnitude) {
  // "d.<24 digits>e+XXX"
  char buffer[48];
  const char* const end =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific,
                    kScanDigits - 1)
          .ptr;
  DigitScan scan{};
  scan.digits[0] = buffer[0];
  std::copy(buffer + 2, buffer + 1 + kScanDigits, scan.digits + 1);
  const char* exponentText = buffer + 1 + kScanDigits + 1;  // after the 'e'
  if (*exponentText == '+') ++exponentText;
  int power = 0;
  std::from_chars(exponentText, end, power);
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
  std::to_chars(exact, exact + sizeof exact, magnitude, std::chars_format::scientific, 770);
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

void AppendAsterisks(std::string& out, int width) {
  out.append(static_cast<std::size_t>(std::max(width, 0)), '*');
}

// Appends `length` characters produced by `fill` right-justified in `width`
// columns, or asterisks when they do not fit.
template <typename Fill>
void AppendRightJustified(std::string& out, int length, int width, Fill fill) {
  if (length > width) {
    AppendAsterisks(out, width);
    return;
  }
  const std::size_t start = out.size();
  out.append(static_cast<std::size_t>(width), ' ');
  fill(out.data() + start + (width - length));
}

// The text that `append` appends to an empty string.
template <typename Append>
std::string Appended(Append append) {
  std::string text;
  append(text);
  return text;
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
void AppendFixedText(std::string& out, const Decomposed& parts, int width, int decimals,
                     int digitCap) {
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
  AppendRightJustified(out, length, width, [&](char* field) {
    if (minus) *field++ = '-';
    for (int i = 0; i < integerDigits; ++i) *field++ = rounded.At(i);
    *field++ = '.';
    // The k-th decimal is significant digit e + k - 1 (before the first: a zero).
    for (int k = 1; k <= decimals; ++k) *field++ = rounded.At(rounded.exponent + k - 1);
  });
}

// Exponent form: one digit, the point, `decimals` digits, "E", the sign and
// the exponent e - 1 zero-padded to `exponentDigits` digits. Zero has
// exponent 0.
void AppendExponentText(std::string& out, const Decomposed& parts, const FreeLayout& layout) {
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
  AppendRightJustified(out, length, layout.width, [&](char* field) {
    if (parts.negative) *field++ = '-';
    *field++ = rounded.At(0);
    *field++ = '.';
    for (int k = 1; k <= layout.decimals; ++k) *field++ = rounded.At(k);
    *field++ = 'E';
    *field++ = power < 0 ? '-' : '+';
    for (int i = powerLength; i < paddedPower; ++i) *field++ = '0';
    std::copy(powerText, powerEnd, field);
  });
}

// q / 10^D and q mod 10^D with D a constant, which compiles to multiplications.
template <int D>
void SplitAtPointBy(std::uint64_t q, std::uint64_t& integerPart, std::uint64_t& decimalPart) {
  constexpr std::uint64_t kPower = [] {
    std::uint64_t p = 1;
    for (int k = 0; k < D; ++k) p *= 10;
    return p;
  }();
  integerPart = q / kPower;
  decimalPart = q % kPower;
}

// q split at the point of a fixed-point number with 1 to 9 decimals.
void SplitAtPoint(std::uint64_t q, int decimals, std::uint64_t& integerPart,
                  std::uint64_t& decimalPart) {
  switch (decimals) {
    case 1: return SplitAtPointBy<1>(q, integerPart, decimalPart);
    case 2: return SplitAtPointBy<2>(q, integerPart, decimalPart);
    case 3: return SplitAtPointBy<3>(q, integerPart, decimalPart);
    case 4: return SplitAtPointBy<4>(q, integerPart, decimalPart);
    case 5: return SplitAtPointBy<5>(q, integerPart, decimalPart);
    case 6: return SplitAtPointBy<6>(q, integerPart, decimalPart);
    case 7: return SplitAtPointBy<7>(q, integerPart, decimalPart);
    case 8: return SplitAtPointBy<8>(q, integerPart, decimalPart);
    default: return SplitAtPointBy<9>(q, integerPart, decimalPart);
  }
}

// Fixed-point text computed from the binary value itself: with the value
// m 2^k (m below 2^53), |value| 10^decimals = m 10^decimals 2^k is rounded
// half away from zero to an integer q in 128-bit arithmetic, which is exact
// for up to 9 decimals (m 10^9 < 2^83). The sign shows from one unit of the
// decimal after the last on (|value| 10^decimals >= 1/10), as in AppendFixedText.
// Returns false, leaving the value to AppendFixedText, where q has more digits than
// the cap allows (so the cap could cut it) or the value is too large.
bool AppendFixedFromBinary(std::string& text, double value, int width, int decimals,
                           int digitCap) {
  constexpr int kMaxDecimals = 9;
  static constexpr std::uint64_t kPowers[kMaxDecimals + 1] = {
      1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
  static constexpr std::uint64_t kCapLimit[kDoubleDigits + 1] = {
      1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000,
      10000000000ull, 100000000000ull, 1000000000000ull, 10000000000000ull,
      100000000000000ull, 1000000000000000ull, 10000000000000000ull};
  if (decimals < 1 || decimals > kMaxDecimals || digitCap < 1 || digitCap > kDoubleDigits) {
    return false;
  }
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const std::uint64_t mantissa = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  const int power2 = (biased == 0 ? 1 : biased) - 1075;
  if (mantissa == 0) return false;  // zero: AppendFixedText
  using U128 = unsigned __int128;
  const U128 scaled = U128{mantissa} * kPowers[decimals];
  U128 q = 0;
  bool signShown = true;
  if (power2 >= 0) {
    if (power2 > 40) return false;
    q = scaled << power2;
  } else if (-power2 < 120) {
    const int shift = -power2;
    const U128 one = U128{1} << shift;
    q = scaled >> shift;
    if ((scaled & (one - 1)) >= (one >> 1)) ++q;
    signShown = scaled * 10 >= one;
  } else {
    signShown = false;  // below 2^-1000 after scaling: zero, no sign
  }
  if (q >= kCapLimit[digitCap]) return false;
  const auto rounded = static_cast<std::uint64_t>(q);
  const bool minus = negative && signShown;
  std::uint64_t integerPart = 0;
  std::uint64_t decimalPart = 0;
  SplitAtPoint(rounded, decimals, integerPart, decimalPart);
  char integerText[24];
  char* integerEnd =
      integerPart == 0 ? integerText
                       : std::to_chars(integerText, integerText + sizeof integerText, integerPart).ptr;
  const int integerDigits = static_cast<int>(integerEnd - integerText);
  const int length = (minus ? 1 : 0) + integerDigits + 1 + decimals;
  AppendRightJustified(text, length, width, [&](char* out) {
    if (minus) *out++ = '-';
    out = std::copy(integerText, integerEnd, out);
    *out++ = '.';
    std::uint64_t rest = decimalPart;
    for (int k = decimals - 1; k >= 0; --k) {
      out[k] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    }
  });
  return true;
}

// Non-finite values have no digits to show; they are written as asterisks.
void AppendFixedField(std::string& out, double value, int width, int decimals, int digitCap) {
  if (!std::isfinite(value)) {
    AppendAsterisks(out, width);
    return;
  }
  if (AppendFixedFromBinary(out, value, width, decimals, digitCap)) return;
  AppendFixedText(out, Decompose(value), width, decimals, digitCap);
}

// The form is chosen by the exponent before rounding.
std::string FreeText(double value, const FreeLayout& layout) {
  std::string text;
  if (!std::isfinite(value)) {
    AppendAsterisks(text, layout.width);
    return text;
  }
  const Decomposed parts = Decompose(value);
  const bool fixedForm = parts.magnitude != 0.0 && parts.scan.exponent >= 1 &&
                         parts.scan.exponent <= kFreeFixedMaxExponent;
  if (fixedForm) {
    AppendFixedText(text, parts, layout.width, layout.decimals, layout.digitCap);
  } else {
    AppendExponentText(text, parts, layout);
  }
  return text;
}

}  // namespace

void AppendInteger(std::string& out, std::int64_t value, int width) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const int length = static_cast<int>(end - digits);
  AppendRightJustified(out, length, width, [&](char* field) { std::copy(digits, end, field); });
}

void AppendFixed(std::string& out, double value, int width, int decimals) {
  AppendFixedField(out, value, width, decimals, kDoubleDigits);
}

void AppendFixed(std::string& out, float value, int width, int decimals) {
  AppendFixedField(out, static_cast<double>(value), width, decimals, kSingleDigits);
}

std::string FormatInteger(std::int64_t value, int width) {
  return Appended([&](std::string& text) { AppendInteger(text, value, width); });
}

std::string FormatFixed(double value, int width, int decimals) {
  return Appended([&](std::string& text) { AppendFixed(text, value, width, decimals); });
}

std::string FormatFixed(float value, int width, int decimals) {
  return Appended([&](std::string& text) { AppendFixed(text, value, width, decimals); });
}

std::string FormatFreeInteger(std::int32_t value) { return FormatInteger(value, kFreeIntegerWidth); }

std::string FormatFree(float value) { return FreeText(static_cast<double>(value), kFreeSingle); }

std::string FormatFree(double value) { return FreeText(value, kFreeDouble); }

}  // namespace textio
