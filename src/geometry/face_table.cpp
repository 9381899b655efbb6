/*
 * Shifts face-table entries in place to open or close one slot.
 */
#include "geometry/face_table.hpp"

#include <algorithm>

namespace crystal {

void ShiftEntries(FaceTable& table, int first, int last, int by) {
  if (first >= last) return;
  auto begin = table.entry.begin() + first;
  auto end = table.entry.begin() + last;
  // Copying from the end keeps overlapping entries from being overwritten before they move.
  if (by > 0) {
    std::copy_backward(begin, end, end + by);
  } else {
    std::copy(begin, end, begin + by);
  }
}

}  // namespace crystal
