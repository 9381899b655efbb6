#include "textio/number_layout.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "textio/blank_fill.hpp"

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

// The field of a number too wide for it, or of one with no digits.
void FillAsterisks(char* field, int width) {
  std::memset(field, '*', static_cast<std::size_t>(std::max(width, 0)));
}

// Writes `length` characters produced by `fill` right-justified in the
// `width` columns of `field`, or asterisks when they do not fit.
template <typename Fill>
void FillRightJustified(char* field, int length, int width, Fill fill) {
  if (length > width) {
    FillAsterisks(field, width);
    return;
  }
  FillBlanks(field, static_cast<std::size_t>(width - length));
  fill(field + (width - length));
}

// Room for a field of `width` columns at the end of `out`.
char* AppendField(std::string& out, int width) {
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(std::max(width, 0)));
  return out.data() + start;
}

// The text of a layout that fills `width` columns.
template <typename Write>
std::string Field(int width, Write write) {
  std::string text(static_cast<std::size_t>(std::max(width, 0)), ' ');
  write(text.data());
  return text;
}

// The decimal digits of 0 to 99, two by two.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The three columns before the point of a fixed-point text whose integer
// part is below 100: the digits without a zero, the sign before them, blanks
// before that ("   ", "  -", "  7", " -7", "-42"). Entry n has no sign,
// entry 100 + n the minus sign; four bytes to an entry.
constexpr std::array<char, 800> kLeadColumns = [] {
  std::array<char, 800> columns{};
  for (int minus = 0; minus < 2; ++minus) {
    for (int n = 0; n < 100; ++n) {
      char* entry = columns.data() + 4 * (100 * minus + n);
      char text[3] = {' ', ' ', ' '};
      int at = 3;
      if (n >= 10) text[--at] = static_cast<char>('0' + n % 10), text[--at] = static_cast<char>('0' + n / 10);
      if (n > 0 && n < 10) text[--at] = static_cast<char>('0' + n);
      if (minus == 1) text[--at] = '-';
      for (int k = 0; k < 3; ++k) entry[k] = text[k];
    }
  }
  return columns;
}();

// 10^0 to 10^19, all that 64 bits hold.
constexpr std::array<std::uint64_t, 20> kPowersOfTen = [] {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t power = 1;
  for (std::uint64_t& p : powers) {
    p = power;
    power *= 10;  // wraps after the last, which is not kept
  }
  return powers;
}();

// Writes the decimal digits of `value` (none for 0) and then, when `minus`,
// a minus sign leftwards from `end`, not before `first`; returns where they
// start, or nullptr when they do not fit.
char* WriteDigitsLeftOf(char* first, char* end, std::uint64_t value, bool minus) {
  for (; value != 0; value /= 10) {
    if (end == first) return nullptr;
    *--end = static_cast<char>('0' + value % 10);
  }
  if (minus) {
    if (end == first) return nullptr;
    *--end = '-';
  }
  return end;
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
void WriteFixedText(char* field, const Decomposed& parts, int width, int decimals,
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
  FillRightJustified(field, length, width, [&](char* out) {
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
void WriteExponentText(char* field, const Decomposed& parts, const FreeLayout& layout) {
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
  FillRightJustified(field, length, layout.width, [&](char* out) {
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

// The field of q / 10^D with D decimals (D a constant, so that the split and
// the digits compile to multiplications): no zero before the point, a minus
// sign when `minus`, asterisks when it is wider than `width`.
template <int D>
[[gnu::always_inline]] inline void WriteScaledInteger(char* field, std::uint64_t q, bool minus,
                                                      int width) {
  constexpr std::uint64_t kPower = kPowersOfTen[D];
  const std::uint64_t integerPart = q / kPower;
  // Below 10^9, so 32-bit arithmetic suffices.
  auto decimalPart = static_cast<std::uint32_t>(q - integerPart * kPower);
  if (width < D + 1) {
    FillAsterisks(field, width);
    return;
  }
  char* start = field + width;
  if constexpr (D == 5 || D == 6) {
    // The listings' decimals from the left: decimalPart 10^-4 as a 32.32
    // fixed-point number (the multiplier rounded up, which is exact to the
    // digit below 10^6), its integer part the first digit or two, each
    // further two the integer part of the fraction times 100.
    constexpr std::uint64_t kScale = (std::uint64_t{1} << 32) / 10000 + 1;
    constexpr std::uint64_t kFraction = 0xFFFFFFFF;
    start -= D;
    char* out = start;
    std::uint64_t t = std::uint64_t{decimalPart} * kScale;
    if constexpr (D == 5) {
      *out++ = static_cast<char>('0' + (t >> 32));
    } else {
      std::memcpy(out, kDigitPairs + 2 * (t >> 32), 2);
      out += 2;
    }
    t = (t & kFraction) * 100;
    std::memcpy(out, kDigitPairs + 2 * (t >> 32), 2);
    t = (t & kFraction) * 100;
    std::memcpy(out + 2, kDigitPairs + 2 * (t >> 32), 2);
  } else {
    for (int k = 0; k + 1 < D; k += 2) {
      start -= 2;
      std::memcpy(start, kDigitPairs + 2 * (decimalPart % 100), 2);
      decimalPart /= 100;
    }
    if constexpr (D % 2 == 1) *--start = static_cast<char>('0' + decimalPart);
  }
  *--start = '.';
  // No zero before the point. The listings' integer parts have at most two
  // digits; with the sign they take the three columns before the point.
  if (integerPart < 100 && start - field >= 3) {
    const auto columns = static_cast<std::size_t>(start - field);
    std::memcpy(start - 3, kLeadColumns.data() + 4 * (integerPart + (minus ? 100 : 0)), 3);
    FillBlanks(field, columns - 3);
    return;
  }
  if (integerPart < 100) {
    const int digits = integerPart >= 10 ? 2 : (integerPart > 0 ? 1 : 0);
    if (start - field < digits + (minus ? 1 : 0)) {
      FillAsterisks(field, width);
      return;
    }
    if (digits == 2) {
      start -= 2;
      std::memcpy(start, kDigitPairs + 2 * integerPart, 2);
    } else if (digits == 1) {
      *--start = static_cast<char>('0' + integerPart);
    }
    if (minus) *--start = '-';
  } else {
    start = WriteDigitsLeftOf(field, start, integerPart, minus);
    if (start == nullptr) {
      FillAsterisks(field, width);
      return;
    }
  }
  FillBlanks(field, static_cast<std::size_t>(start - field));
}

// Fixed-point text computed from the binary value itself: with the value
// m 2^k (m below 2^53), |value| 10^D = m 10^D 2^k is rounded half away from
// zero to an integer q in 128-bit arithmetic, which is exact for up to 9
// decimals (m 10^9 < 2^83). The sign shows from one unit of the decimal after
// the last on (|value| 10^D >= 1/10), as in WriteFixedText. Returns false,
// leaving the value to WriteFixedText, where q has more digits than the cap
// allows (so the cap could cut it), for zero and where the value is too large
// (an infinity or NaN among them, whose exponent is the largest).
template <int D>
[[gnu::always_inline]] inline bool WriteFixedFromBinary(char* field, double value, int width,
                                                        int digitCap) {
  static_assert(D >= 1 && D <= 9);
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const std::uint64_t mantissa = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  const int power2 = (biased == 0 ? 1 : biased) - 1075;
  if (mantissa == 0) return false;  // zero: WriteFixedText
  using U128 = unsigned __int128;
  const U128 scaled = U128{mantissa} * kPowersOfTen[D];
  std::uint64_t q = 0;
  bool signShown = true;
  if (power2 < 0 && power2 > -64) [[likely]] {
    // The values from 2^-11 to 2^52: q = floor(scaled / 2^shift + 1/2), the
    // shift of the 128-bit sum in its two 64-bit halves. A value that rounds
    // to q >= 1 is at least half a unit of the last decimal, and so shows its
    // sign.
    const int shift = -power2;
    const U128 sum = scaled + (std::uint64_t{1} << (shift - 1));
    const auto low = static_cast<std::uint64_t>(sum);
    const auto high = static_cast<std::uint64_t>(sum >> 64);
    if ((high >> shift) != 0) return false;  // q >= 2^64, above every cap
    q = (low >> shift) | (high << (64 - shift));
    if (q == 0) signShown = scaled * 10 >= (U128{1} << shift);
  } else if (power2 >= 0) {
    if (power2 > 40) return false;
    const U128 product = scaled << power2;
    if (product >= kPowersOfTen[digitCap]) return false;
    q = static_cast<std::uint64_t>(product);
  } else if (-power2 < 120) {
    const int shift = -power2;
    const U128 rounded = (scaled + (U128{1} << (shift - 1))) >> shift;
    if (rounded >= kPowersOfTen[digitCap]) return false;
    q = static_cast<std::uint64_t>(rounded);
    if (q == 0) signShown = scaled * 10 >= (U128{1} << shift);
  } else {
    signShown = false;  // below 2^-1000 after scaling: zero, no sign
  }
  if (q >= kPowersOfTen[digitCap]) return false;
  WriteScaledInteger<D>(field, q, negative && signShown, width);
  return true;
}

// What the binary layout leaves: zero, values beyond its range and, as
// asterisks, non-finite values, which have no digits to show.
[[gnu::noinline]] void WriteFixedByDigits(char* field, double value, int width, int decimals,
                                          int digitCap) {
  if (!std::isfinite(value)) {
    FillAsterisks(field, width);
    return;
  }
  WriteFixedText(field, Decompose(value), width, decimals, digitCap);
}

// The fixed-point layout with D decimals, each D a function of its own, so
// that the common path keeps its few registers.
template <int D>
[[gnu::noinline]] void WriteFixedWith(char* field, double value, int width, int digitCap) {
  if (!WriteFixedFromBinary<D>(field, value, width, digitCap)) {
    WriteFixedByDigits(field, value, width, D, digitCap);
  }
}

// The fixed-point layout, `digitCap` between 1 and 16: the number of
// decimals picks the binary layout made for it.
void WriteFixedField(char* field, double value, int width, int decimals, int digitCap) {
  switch (decimals) {
    case 1: return WriteFixedWith<1>(field, value, width, digitCap);
    case 2: return WriteFixedWith<2>(field, value, width, digitCap);
    case 3: return WriteFixedWith<3>(field, value, width, digitCap);
    case 4: return WriteFixedWith<4>(field, value, width, digitCap);
    case 5: return WriteFixedWith<5>(field, value, width, digitCap);
    case 6: return WriteFixedWith<6>(field, value, width, digitCap);
    case 7: return WriteFixedWith<7>(field, value, width, digitCap);
    case 8: return WriteFixedWith<8>(field, value, width, digitCap);
    case 9: return WriteFixedWith<9>(field, value, width, digitCap);
    default: return WriteFixedByDigits(field, value, width, decimals, digitCap);
  }
}

// The form is chosen by the exponent before rounding.
std::string FreeText(double value, const FreeLayout& layout) {
  return Field(layout.width, [&](char* field) {
    if (!std::isfinite(value)) {
      FillAsterisks(field, layout.width);
      return;
    }
    const Decomposed parts = Decompose(value);
    const bool fixedForm = parts.magnitude != 0.0 && parts.scan.exponent >= 1 &&
                           parts.scan.exponent <= kFreeFixedMaxExponent;
    if (fixedForm) {
      WriteFixedText(field, parts, layout.width, layout.decimals, layout.digitCap);
    } else {
      WriteExponentText(field, parts, layout);
    }
  });
}

}  // namespace

void WriteIntegerBeyondThreeColumns(char* field, std::int64_t value, int width) {
  const bool negative = value < 0;
  const std::uint64_t magnitude =
      negative ? std::uint64_t{0} - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  char* end = field + std::max(width, 0);
  if (magnitude == 0 && end != field) *--end = '0';
  char* const start = WriteDigitsLeftOf(field, end, magnitude, negative);
  if (start == nullptr) {
    FillAsterisks(field, width);
    return;
  }
  FillBlanks(field, static_cast<std::size_t>(start - field));
}

void WriteFixed(char* field, double value, int width, int decimals) {
  WriteFixedField(field, value, width, decimals, kDoubleDigits);
}

void WriteFixed(char* field, float value, int width, int decimals) {
  WriteFixedField(field, static_cast<double>(value), width, decimals, kSingleDigits);
}

void AppendInteger(std::string& out, std::int64_t value, int width) {
  WriteInteger(AppendField(out, width), value, width);
}

void AppendFixed(std::string& out, double value, int width, int decimals) {
  WriteFixed(AppendField(out, width), value, width, decimals);
}

void AppendFixed(std::string& out, float value, int width, int decimals) {
  WriteFixed(AppendField(out, width), value, width, decimals);
}

std::string FormatInteger(std::int64_t value, int width) {
  return Field(width, [&](char* field) { WriteInteger(field, value, width); });
}

std::string FormatFixed(double value, int width, int decimals) {
  return Field(width, [&](char* field) { WriteFixed(field, value, width, decimals); });
}

std::string FormatFixed(float value, int width, int decimals) {
  return Field(width, [&](char* field) { WriteFixed(field, value, width, decimals); });
}

std::string FormatFreeInteger(std::int32_t value) { return FormatInteger(value, kFreeIntegerWidth); }

std::string FormatFree(float value) { return FreeText(static_cast<double>(value), kFreeSingle); }

std::string FormatFree(double value) { return FreeText(value, kFreeDouble); }

}  // namespace textio
