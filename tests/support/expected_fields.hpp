#pragma once
// Fields of expected listing records, built independently of the package's
// own number layouts (from printf's rounding of values that are no ties).
#include <algorithm>
#include <cstdio>
#include <string>

namespace testing_support {

inline std::string Indented(const std::string& text) { return std::string(10, ' ') + text; }

inline std::string PadRight(std::string text, std::size_t width) {
  text.resize(std::max(width, text.size()), ' ');
  return text;
}

inline std::string PadLeft(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

inline std::string Int(int value, std::size_t width) {
  return PadLeft(std::to_string(value), width);
}

// A fixed-point field: no zero before the decimal point, no negative zero.
inline std::string Fixed(double value, std::size_t width, int decimals) {
  if (value == 0.0) value = 0.0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string text = buffer;
  if (text.rfind("0.", 0) == 0) text.erase(0, 1);
  if (text.rfind("-0.", 0) == 0) text.erase(1, 1);
  return PadLeft(text, width);
}

}  // namespace testing_support
