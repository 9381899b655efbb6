#pragma once
// The voids of one pass: read from the void file in file order, at most
// MAXVOID of them, each with its name, its position as stored and the mark
// that the coordination polyhedron of an earlier void may give it.
#include <array>
#include <string>

#include "geometry/limits.hpp"
#include "geometry/vec.hpp"
#include "textio/record_stream.hpp"

namespace voids {

// The mark of a void that lies in no earlier void's coordination polyhedron.
inline constexpr int kNotInside = -1;

struct VoidList {
  int nvoid = 0;
  std::array<std::string, crystal::MAXVOID> name{};                // 8 characters
  std::array<crystal::Fractional<float>, crystal::MAXVOID> pos{};  // as read, not reduced again
  // The index of the earlier void in whose coordination polyhedron an image of
  // this void lies, or kNotInside.
  std::array<int, crystal::MAXVOID> inside{};
};

// Fills the list from the records of `voidFile` (from where it stands; the
// caller rewinds it): name and position pairs until the end of the file at a
// name record, or until the list is full; the rest of the file is not read.
// A name record without its three coordinates is not handled (throws
// textio::Failure).
void ReadVoidList(textio::RecordSource& voidFile, VoidList& voids);

}  // namespace voids
