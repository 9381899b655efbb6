/*
 * Reads name and position pairs into the list, raising nvoid as each void arrives and clearing its
 * mark.
 */
#include "voids/void_list.hpp"

#include "records/crystal_file.hpp"

namespace voids {

void ReadVoidList(textio::RecordSource& voidFile, VoidList& voids) {
  voids.nvoid = 0;
  for (int j = 0; j < crystal::MAXVOID; ++j) {
    if (!crystal::ReadVoidRecord(voidFile, voids.name[j], voids.pos[j])) return;
    voids.inside[j] = kNotInside;
    voids.nvoid = j + 1;
  }
}

}  // namespace voids
