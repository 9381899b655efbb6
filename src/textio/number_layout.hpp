#pragma once
// The number layouts: every number the package writes, to a file or to the
// screen, is laid out here. Reals are written from the exact decimal digits of
// their binary value, rounded half away from zero; a double shows at most 16
// and a single at most 7 significant digits, further digit positions as "0".
// Fixed-point texts carry no zero before the point (.50000). A number too wide
// for its field, and an infinity or NaN, is written as asterisks filling the
// field.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "textio/blank_fill.hpp"

namespace textio {

// Integer right-justified in `width` columns.
std::string FormatInteger(std::int64_t value, int width);

// Fixed-point, right-justified in `width` columns with `decimals` decimals (>= 1).
std::string FormatFixed(double value, int width, int decimals);
std::string FormatFixed(float value, int width, int decimals);
// The same layouts appended to `out` (a record being built), without a
// string of their own.
void AppendInteger(std::string& out, std::int64_t value, int width);
void AppendFixed(std::string& out, double value, int width, int decimals);
void AppendFixed(std::string& out, float value, int width, int decimals);
// The same layouts written into `field`, which has room for `width`
// characters: an integer or fixed-point layout always fills exactly
// max(width, 0) columns (the number right-justified, or asterisks).
inline void WriteInteger(char* field, std::int64_t value, int width);
void WriteFixed(char* field, double value, int width, int decimals);
void WriteFixed(char* field, float value, int width, int decimals);

// Free-format number items, each already right-justified in its columns:
// integers in 11, singles in 15, doubles in 24 columns. A real with 1 to 7
// digits before the point is fixed-point with 6 (single) or 15 (double)
// decimals, every other real (zero included) in exponent form.
std::string FormatFreeInteger(std::int32_t value);
std::string FormatFree(float value);
std::string FormatFree(double value);

namespace layout_detail {

// 0 to 999 right-justified in three columns ("  7", " 42", "123"), four
// bytes to an entry.
inline constexpr std::array<char, 4000> kThreeColumns = [] {
  std::array<char, 4000> columns{};
  for (int n = 0; n < 1000; ++n) {
    char* entry = columns.data() + 4 * n;
    entry[0] = n >= 100 ? static_cast<char>('0' + n / 100) : ' ';
    entry[1] = n >= 10 ? static_cast<char>('0' + n / 10 % 10) : ' ';
    entry[2] = static_cast<char>('0' + n % 10);
  }
  return columns;
}();

}  // namespace layout_detail

// Every integer that is not from 0 to 999 in three or more columns.
void WriteIntegerBeyondThreeColumns(char* field, std::int64_t value, int width);

// The listings' counts and vertex numbers, 0 to 999 in three or more columns,
// come from a table.
inline void WriteInteger(char* field, std::int64_t value, int width) {
  if (value >= 0 && value < 1000 && width >= 3) {
    FillBlanks(field, static_cast<std::size_t>(width - 3));
    std::memcpy(field + (width - 3), layout_detail::kThreeColumns.data() + 4 * value, 3);
    return;
  }
  WriteIntegerBeyondThreeColumns(field, value, width);
}

}  // namespace textio
