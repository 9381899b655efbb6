#pragma once
// The faces of one centre by decreasing solid angle, with what the
// coordination polyhedron needs besides: the frame data, the title and the
// limits. Single precision, as the construction hands it on.
#include <array>
#include <string>

#include "geometry/limits.hpp"
#include "geometry/constants.hpp"

namespace crystal {

struct FaceTable {
  int cnf = 0;
  std::array<float, MAXFACE> ccx{}, ccy{}, ccz{};   // centre -> neighbour, Cartesian
  std::array<float, MAXFACE> cfx{}, cfy{}, cfz{};   // neighbour, absolute fractional
  std::array<float, MAXFACE> cdist{};
  std::array<std::string, MAXFACE> cname{};         // 8 characters
  std::array<float, MAXFACE> carea{};
  std::array<float, MAXFACE> comeg{};
  std::array<bool, MAXFACE> cstar{};
  // How many entries were filled by the current centre (the omissions of the
  // trimming dialogue lower it); answers beyond it never reach other slots.
  int filled = 0;

  float cosuv = 0, sinuv = 0;
  std::array<std::array<float, 3>, 3> wmat{};
  std::array<float, 2> shearx{}, sheary{};
  std::string title;   // 50 characters
  std::string csgsym;  // 20 characters
  bool askpuck = true;
  double abcmax = 1, abcmax2 = 1;
  float pucklim = kDefaultPuckeringLimit;
  float omlim = 0;     // steradian
};

}  // namespace crystal
