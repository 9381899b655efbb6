// The number layouts against exact decimal arithmetic: a deterministic set of
// doubles, singles and integers is laid out by the package and, independently,
// by a small Python program that works from the exact decimal value of every
// binary number (Python's Decimal of a float is exact) with integer rounding
// half away from zero. Every difference is reported in one failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "test_support.hpp"
#include "textio/number_layout.hpp"

namespace {

constexpr const char* kPython = "/usr/bin/python3";

// The reference layouts. Input lines: kind, value, width, decimals; the kinds
// are FD/FS (fixed-point double/single), RD/RS (free-format double/single),
// I (integer field) and FI (free-format integer). Reals come as hexadecimal
// floats of the double that holds them; a single is rounded to single
// precision first. Output: one line per case, the text between two bars.
constexpr const char* kReferenceScript = R"PY(
import struct
import sys
from decimal import Decimal


def exact(text, single):
    x = float.fromhex(text)
    if single:
        x = struct.unpack('<f', struct.pack('<f', x))[0]
    return Decimal(x)


def digits(m):
    # m > 0: its significant digits as an integer D of n digits and its decimal
    # exponent e, so that m = 0.D * 10**e.
    sign, digs, exp = m.as_tuple()
    d = int(''.join(str(k) for k in digs))
    n = len(str(d))
    return d, n, n + exp


def round_sig(d, n, e, c):
    # 0.D * 10**e rounded half away from zero to c >= 0 significant digits:
    # (q, p) with the rounded value q * 10**p.
    if c >= n:
        return d * 10 ** (c - n), e - c
    q, r = divmod(d, 10 ** (n - c))
    if 2 * r >= 10 ** (n - c):
        q += 1
    return q, e - c


def fit(body, width):
    return '*' * width if len(body) > width else body.rjust(width)


def fixed(x, width, dec, cap):
    if x == 0:
        return fit('.' + '0' * dec, width)
    d, n, e = digits(abs(x))
    if e < -dec:
        return fit('.' + '0' * dec, width)
    q, p = round_sig(d, n, e, min(dec + e, cap))
    whole, frac = divmod(q * 10 ** (p + dec), 10 ** dec)
    body = ('-' if x < 0 else '') + (str(whole) if whole else '') + '.' + str(frac).zfill(dec)
    return fit(body, width)


def free(x, single):
    width, dec, tdig, cap = (15, 6, 2, 7) if single else (24, 15, 3, 16)
    if x == 0:
        return fit('0.' + '0' * dec + 'E+' + '0' * tdig, width)
    d, n, e = digits(abs(x))
    if 1 <= e <= 7:
        return fixed(x, width, dec, cap)
    q, p = round_sig(d, n, e, min(dec + 1, cap))
    s = str(q)
    power = len(s) + p - 1
    s = s.ljust(dec + 1, '0')[:dec + 1]
    body = (('-' if x < 0 else '') + s[0] + '.' + s[1:] + 'E' + ('-' if power < 0 else '+')
            + str(abs(power)).zfill(tdig))
    return fit(body, width)


def layout(kind, value, width, dec):
    if kind in ('I', 'FI'):
        if kind == 'FI':
            width = 11
        return fit(str(int(value)), width)
    if kind == 'FD':
        return fixed(exact(value, False), width, dec, 16)
    if kind == 'FS':
        return fixed(exact(value, True), width, dec, 7)
    if kind == 'RD':
        return free(exact(value, False), False)
    if kind == 'RS':
        return free(exact(value, True), True)
    raise ValueError(kind)


with open(sys.argv[1]) as cases, open(sys.argv[2], 'w') as out:
    for line in cases:
        kind, value, width, dec = line.split()
        out.write('|' + layout(kind, value, int(width), int(dec)) + '|\n')
)PY";

enum class Kind { FixedDouble, FixedSingle, FreeDouble, FreeSingle, Integer, FreeInteger };

struct Case {
  Kind kind;
  double real = 0.0;  // a single's value, held exactly
  std::int64_t integer = 0;
  int width = 0;
  int decimals = 0;
};

const char* KindCode(Kind kind) {
  switch (kind) {
    case Kind::FixedDouble: return "FD";
    case Kind::FixedSingle: return "FS";
    case Kind::FreeDouble: return "RD";
    case Kind::FreeSingle: return "RS";
    case Kind::Integer: return "I";
    case Kind::FreeInteger: return "FI";
  }
  return "?";
}

std::string Hex(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%a", value);
  return buffer;
}

std::string Laid(const Case& c) {
  switch (c.kind) {
    case Kind::FixedDouble: return textio::FormatFixed(c.real, c.width, c.decimals);
    case Kind::FixedSingle:
      return textio::FormatFixed(static_cast<float>(c.real), c.width, c.decimals);
    case Kind::FreeDouble: return textio::FormatFree(c.real);
    case Kind::FreeSingle: return textio::FormatFree(static_cast<float>(c.real));
    case Kind::Integer: return textio::FormatInteger(c.integer, c.width);
    case Kind::FreeInteger:
      return textio::FormatFreeInteger(static_cast<std::int32_t>(c.integer));
  }
  return {};
}

std::string Describe(const Case& c) {
  std::ostringstream text;
  text << KindCode(c.kind) << ' ';
  char buffer[96];
  if (c.kind == Kind::Integer || c.kind == Kind::FreeInteger) {
    text << c.integer;
  } else {
    std::snprintf(buffer, sizeof buffer, "%.25g (%a)", c.real, c.real);
    text << buffer;
  }
  if (c.kind == Kind::FixedDouble || c.kind == Kind::FixedSingle || c.kind == Kind::Integer) {
    text << " width " << c.width;
  }
  if (c.kind == Kind::FixedDouble || c.kind == Kind::FixedSingle) text << " decimals " << c.decimals;
  return text.str();
}

// The case set; the generator's raw output is fixed by the standard, so the
// set is the same everywhere.
class CaseSet {
 public:
  std::vector<Case> cases;

  int Below(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }
  double Unit() { return static_cast<double>(rng_() >> 11) * 0x1p-53; }
  int Width() { return 4 + Below(21); }
  int Decimals() { return 1 + Below(15); }

  void FixedDouble(double v, int width, int decimals) {
    cases.push_back({Kind::FixedDouble, v, 0, width, decimals});
  }
  void FixedSingle(float v, int width, int decimals) {
    cases.push_back({Kind::FixedSingle, static_cast<double>(v), 0, width, decimals});
  }
  void FreeDouble(double v) { cases.push_back({Kind::FreeDouble, v, 0, 0, 0}); }
  void FreeSingle(float v) { cases.push_back({Kind::FreeSingle, static_cast<double>(v), 0, 0, 0}); }
  void Integer(std::int64_t v, int width) { cases.push_back({Kind::Integer, 0.0, v, width, 0}); }
  void FreeInteger(std::int32_t v) { cases.push_back({Kind::FreeInteger, 0.0, v, 0, 0}); }

  // A double at every number of decimals, in the widest field and in a
  // random one, and in free format; the same for the single nearest to it.
  void Everywhere(double v) {
    for (int d = 1; d <= 15; ++d) {
      FixedDouble(v, 24, d);
      FixedDouble(v, Width(), d);
    }
    FreeDouble(v);
    // Beyond the single range there is no single to lay out.
    if (std::fabs(v) > std::numeric_limits<float>::max()) return;
    const float f = static_cast<float>(v);
    for (int d = 1; d <= 15; ++d) {
      FixedSingle(f, 24, d);
      FixedSingle(f, Width(), d);
    }
    FreeSingle(f);
  }

  // A tie at `decimals` and the doubles on either side of it.
  void DoubleTie(double tie, int decimals) {
    for (double v : {tie, std::nextafter(tie, 0.0), std::nextafter(tie, 2 * tie), -tie,
                     -std::nextafter(tie, 0.0), -std::nextafter(tie, 2 * tie)}) {
      FixedDouble(v, 24, decimals);
      FixedDouble(v, Width(), decimals);
      if (decimals < 15) FixedDouble(v, 24, decimals + 1);
      FreeDouble(v);
    }
  }
  void SingleTie(float tie, int decimals) {
    for (float v : {tie, std::nextafter(tie, 0.0f), std::nextafter(tie, 2 * tie), -tie,
                    -std::nextafter(tie, 0.0f), -std::nextafter(tie, 2 * tie)}) {
      FixedSingle(v, 24, decimals);
      FixedSingle(v, Width(), decimals);
      if (decimals < 15) FixedSingle(v, 24, decimals + 1);
      FreeSingle(v);
    }
  }
  // A value tied in free format and its neighbours.
  void FreeDoubleTie(double tie) {
    for (double v : {tie, std::nextafter(tie, 0.0), std::nextafter(tie, 2 * tie)}) {
      FreeDouble(v);
      FreeDouble(-v);
    }
  }
  void FreeSingleTie(float tie) {
    for (float v : {tie, std::nextafter(tie, 0.0f), std::nextafter(tie, 2 * tie)}) {
      FreeSingle(v);
      FreeSingle(-v);
    }
  }

  CaseSet() {
    // Random mantissas over magnitudes 1e-12 to 1e9, either sign.
    for (int i = 0; i < 700; ++i) {
      const int power = -12 + Below(22);
      double v = (1.0 + 9.0 * Unit()) * std::pow(10.0, power);
      if (Below(2) == 1) v = -v;
      const float f = static_cast<float>(v);
      for (int k = 0; k < 3; ++k) {
        FixedDouble(v, Width(), Decimals());
        FixedSingle(f, Width(), Decimals());
      }
      FixedDouble(v, 24, Decimals());
      FixedSingle(f, 24, Decimals());
      FreeDouble(v);
      FreeSingle(f);
    }

    // Exact ties k/2^n (+ an integer part) at n - 1 decimals; the shown
    // digits stay within the caps.
    for (int n = 2; n <= 16; ++n) {
      for (int k = 0; k < 6; ++k) {
        const std::uint64_t odd = 2 * (rng_() % (std::uint64_t{1} << (n - 1))) + 1;
        const int wholeDigits = k < 2 ? 0 : Below(std::max(1, 17 - n));
        std::uint64_t whole = 0;
        for (int i = 0; i < wholeDigits; ++i) whole = whole * 10 + static_cast<std::uint64_t>(Below(10));
        DoubleTie(static_cast<double>(whole) + std::ldexp(static_cast<double>(odd), -n), n - 1);
      }
    }
    for (int n = 2; n <= 8; ++n) {
      for (int k = 0; k < 6; ++k) {
        const std::uint32_t odd = 2 * static_cast<std::uint32_t>(rng_() % (1u << (n - 1))) + 1;
        std::uint32_t limit = 1;
        for (int i = 0; i < 8 - n; ++i) limit *= 10;
        limit = std::min(limit, 1u << (24 - n));
        const std::uint32_t whole = k < 2 ? 0 : static_cast<std::uint32_t>(rng_() % limit);
        SingleTie(static_cast<float>(whole) + std::ldexp(static_cast<float>(odd), -n), n - 1);
      }
    }
    for (double tie : {0.125, 2.5, 0.375, 1.0625, 0.5, 0.25, 0.0625, 0.03125, 1.5, 99.5,
                       0.9375, 9.5, 999999.5, 0.000030517578125}) {
      for (int d = 1; d <= 4; ++d) DoubleTie(tie, d);
    }
    for (float tie : {0.125f, 2.5f, 0.375f, 1.0625f, 0.0625f, 9.5f, 99.5f, 0.9375f}) {
      for (int d = 1; d <= 4; ++d) SingleTie(tie, d);
    }
    // Ties at the digit caps: 17 significant digits ending in 5 for a double,
    // 8 for a single.
    for (double tie : {1234567890123456.5, 1125899906842624.5, 4503599627370495.5,
                       9007199254740991.0}) {
      for (int d = 1; d <= 3; ++d) DoubleTie(tie, d);
    }
    for (float tie : {1234567.5f, 1048576.5f, 8388607.5f, 9999999.0f}) {
      for (int d = 1; d <= 3; ++d) SingleTie(tie, d);
    }
    for (int i = 0; i < 40; ++i) {
      // k/2^17 in [0.1, 1): exponent form; e digits and 17 - e decimals: fixed-point form.
      const double low = std::ldexp(static_cast<double>(13108 + 2 * Below(58000) + 1), -17);
      FreeDoubleTie(low);
      const int e = 1 + Below(7);
      std::uint64_t whole = 1 + static_cast<std::uint64_t>(Below(9));
      for (int j = 1; j < e; ++j) whole = whole * 10 + static_cast<std::uint64_t>(Below(10));
      const int n = 17 - e;
      const std::uint64_t odd = 2 * (rng_() % (std::uint64_t{1} << (n - 1))) + 1;
      FreeDoubleTie(static_cast<double>(whole) + std::ldexp(static_cast<double>(odd), -n));
      // Singles: k/2^8 in [0.1, 1); 8-digit integers ending in 5; 7 digits and a half.
      FreeSingleTie(std::ldexp(static_cast<float>(26 + 2 * Below(115) + 1), -8));
      FreeSingleTie(static_cast<float>(10000005 + 10 * Below(676000)));
      FreeSingleTie(static_cast<float>(1048576 + Below(7000000)) + 0.5f);
    }

    // More significant digits than the caps, carries into a new leading
    // digit, values near zero, boundaries of the free-format forms.
    const double doubles[] = {
        123456789012345678.9, 98765432109876543210.0, 0.12345678901234567890,
        3.14159265358979323846, 2.0 / 3.0, 1.0 / 3.0, 0.1, 0.2, 0.3, 1e23, 1e16, 1e15,
        9999999999999998.0, 99999999999999990.0, 12345678.0, 16777217.0,
        9.996, 9.9996, 99.995, 0.9999996, 0.99996, 0.096, 0.0096, 999999.9999999999,
        9.9999999999999995, 99999999.99999999, 9999999.999999999, 9999999.9999999999,
        0.99999999999999994, 0.9999999999999999, 0.09999999999999999,
        0.000004, 0.0000004, 0.000005, 0.0000049999, 0.000006, 0.0000050001, 1e-12,
        4e-16, 5e-16, 6e-16, 1e-15, 5e-15, 0.0, 1.0, 10.0, 90.0, 5.43, 0.5, 100.5,
        9999999.0, 10000000.0, 1e9, 999999999.5, 1234567.891, 2.675, 1.005, 0.015625,
        1e-300, 1e300, std::numeric_limits<double>::denorm_min(),
        std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
        static_cast<double>(std::numeric_limits<float>::max()),
        static_cast<double>(std::numeric_limits<float>::denorm_min())};
    for (double v : doubles) {
      Everywhere(v);
      Everywhere(-v);
    }
    const float singles[] = {12345678.0f, 123456.789f, 16777216.0f, 0.1f, 1.0f / 3.0f,
                             3.14159265f, 99999999.0f, 1e9f, 9.9996f, 99999.99f,
                             0.99999994f, 999999.94f, 9999999.0f, 10000000.0f, 0.5f, 5.43f,
                             90.0f, 1e-12f, 0.000004f, 0.0000004f, 1e-30f};
    for (float f : singles) {
      for (float v : {f, -f}) {
        for (int d = 1; d <= 15; ++d) {
          FixedSingle(v, 24, d);
          FixedSingle(v, Width(), d);
        }
        FreeSingle(v);
      }
    }
    // Fields that the text just fills, or misses by one.
    for (double v : {9.996, -9.996, -0.000004, 0.5, -100.5, 10000.0}) {
      for (int w = 4; w <= 14; ++w) {
        FixedDouble(v, w, 2);
        FixedDouble(v, w, 5);
        FixedDouble(v, w, 8);
        FixedSingle(static_cast<float>(v), w, 2);
        FixedSingle(static_cast<float>(v), w, 8);
      }
    }
    // An infinity and NaN belong to no decimal layout and are left to the unit test.

    // Integers of every length and sign, in narrow and wide fields.
    const std::int64_t integers[] = {0, 1, -1, 9, 10, -10, 18, 100, 999, 1000, -1000, 2147483647,
                                     -2147483647 - 1, std::numeric_limits<std::int64_t>::max(),
                                     std::numeric_limits<std::int64_t>::min()};
    for (std::int64_t v : integers) {
      for (int w = 1; w <= 24; ++w) Integer(v, w);
    }
    for (int i = 0; i < 300; ++i) {
      std::int64_t v = static_cast<std::int64_t>(rng_() >> Below(64));
      if (Below(2) == 1) v = -v;
      Integer(v, 1 + Below(24));
      FreeInteger(static_cast<std::int32_t>(static_cast<std::uint32_t>(rng_() >> Below(64))));
    }
    for (std::int32_t v : {0, 18, -1, 2147483647, -2147483647 - 1}) FreeInteger(v);
  }

 private:
  std::mt19937_64 rng_{0x5eed2024u};
};

TEST(NumberLayoutReference, MatchesExactDecimalArithmetic) {
  if (access(kPython, X_OK) != 0) GTEST_SKIP() << kPython << " is not available";

  const CaseSet set;
  const std::vector<Case>& cases = set.cases;
  testing_support::WorkDir dir;
  const std::filesystem::path script = dir.Path() / "layouts.py";
  const std::filesystem::path input = dir.Path() / "cases.txt";
  const std::filesystem::path output = dir.Path() / "expected.txt";
  const std::filesystem::path errors = dir.Path() / "errors.txt";
  dir.WriteFile("layouts.py", kReferenceScript);
  {
    std::ofstream out(input);
    for (const Case& c : cases) {
      out << KindCode(c.kind) << ' ';
      if (c.kind == Kind::Integer || c.kind == Kind::FreeInteger) {
        out << c.integer;
      } else {
        out << Hex(c.real);
      }
      out << ' ' << c.width << ' ' << c.decimals << '\n';
    }
  }
  const std::string command = std::string(kPython) + " -I " + script.string() + ' ' +
                              input.string() + ' ' + output.string() + " 2> " + errors.string();
  const int status = std::system(command.c_str());
  ASSERT_EQ(status, 0) << command << '\n' << dir.ReadFile("errors.txt");

  std::ifstream in(output);
  std::vector<std::string> expected;
  for (std::string line; std::getline(in, line);) {
    ASSERT_GE(line.size(), 2u) << line;
    ASSERT_EQ(line.front(), '|') << line;
    ASSERT_EQ(line.back(), '|') << line;
    expected.push_back(line.substr(1, line.size() - 2));
  }
  ASSERT_EQ(expected.size(), cases.size());

  std::ostringstream report;
  std::size_t differences = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string got = Laid(cases[i]);
    if (got == expected[i]) continue;
    ++differences;
    report << Describe(cases[i]) << "\n  expected \"" << expected[i] << "\"\n  got      \"" << got
           << "\"\n";
  }
  EXPECT_EQ(differences, 0u) << differences << " of " << cases.size()
                             << " layouts differ:\n" << report.str();
  std::printf("%zu layouts compared\n", cases.size());
}

}  // namespace
