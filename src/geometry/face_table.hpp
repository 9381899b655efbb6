#pragma once
// The faces of one centre by decreasing solid angle: one entry per neighbour
// across a face (neighbours whose planes coincide have an entry each, with
// the one face they share). Single precision, as the construction hands it on
// to the coordination polyhedron.
#include <array>
#include <string>

#include "geometry/limits.hpp"

namespace crystal {

struct FaceTableEntry {
  float ccx = 0, ccy = 0, ccz = 0;  // centre -> neighbour, Cartesian
  float cfx = 0, cfy = 0, cfz = 0;  // neighbour, absolute fractional
  float cdist = 0;
  std::string cname;                // 8 characters
  float carea = 0;
  float comeg = 0;                  // solid angle, steradian
  bool cstar = false;
};

struct FaceTable {
  // Entries 0..cnf-1 are the neighbours included in the polyhedron.
  int cnf = 0;
  // How many entries were filled by the current centre (the omissions of the
  // trimming dialogue lower it); answers beyond it never reach other slots.
  int filled = 0;
  std::array<FaceTableEntry, MAXFACENB> entry{};
};

// Moves the entries first..last-1 one place on (`by` = 1, making room at
// `first`) or back (`by` = -1, closing the place before `first`). The caller
// keeps the range and its target inside the table.
void ShiftEntries(FaceTable& table, int first, int last, int by);

}  // namespace crystal
