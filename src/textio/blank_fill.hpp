#pragma once
// Blank runs inside a field or record being built. The runs are short (a few
// columns between fields), so the common lengths are a few overlapping stores
// rather than a call to memset.
#include <cstddef>
#include <cstring>

namespace textio {

[[gnu::always_inline]] inline void FillBlanks(char* at, std::size_t count) {
  static constexpr char kBlanks[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  if (count > 16) {
    std::memset(at, ' ', count);
  } else if (count >= 8) {
    std::memcpy(at, kBlanks, 8);
    std::memcpy(at + count - 8, kBlanks, 8);
  } else if (count >= 4) {
    std::memcpy(at, kBlanks, 4);
    std::memcpy(at + count - 4, kBlanks, 4);
  } else {
    if (count > 0) at[0] = ' ';
    if (count > 1) at[1] = ' ';
    if (count > 2) at[2] = ' ';
  }
}

}  // namespace textio
