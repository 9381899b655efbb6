#pragma once
// The number layouts: every number the package writes, to a file or to the
// screen, is laid out here. Reals are written from the exact decimal digits of
// their binary value, rounded half away from zero; a double shows at most 16
// and a single at most 7 significant digits, further digit positions as "0".
// Fixed-point texts carry no zero before the point (.50000). A number too wide
// for its field, and an infinity or NaN, is written as asterisks filling the
// field.
#include <cstdint>
#include <string>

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
void WriteInteger(char* field, std::int64_t value, int width);
void WriteFixed(char* field, double value, int width, int decimals);
void WriteFixed(char* field, float value, int width, int decimals);

// Free-format number items, each already right-justified in its columns:
// integers in 11, singles in 15, doubles in 24 columns. A real with 1 to 7
// digits before the point is fixed-point with 6 (single) or 15 (double)
// decimals, every other real (zero included) in exponent form.
std::string FormatFreeInteger(std::int32_t value);
std::string FormatFree(float value);
std::string FormatFree(double value);

}  // namespace textio
