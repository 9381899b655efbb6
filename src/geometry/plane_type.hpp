#pragma once
// The plane types of the construction: how the plane between a centre and a
// neighbour is placed. Everything the programs know of a type is its row in
// kPlaneTypes: the prompt and the listing read their texts from it, the
// neighbour search and the vertex-type listing whether it depends on the
// radii. The formulas are in PlaneDistance (geometry/neighbours). A new type
// is a row here and its case there.
//
// The texts are kept here, as constant data beside the kinds they name, so
// that one table describes a type completely; the geometry itself writes
// nothing.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace crystal {

// Where the plane between a centre (radius r1) and a neighbour at distance d
// (radius r2) lies, measured from the centre. The number of each kind is the
// one typed at the plane-type prompt and kept in the crystal file.
enum class PlaneType {
  Bisecting = 0,  // d/2
  Radical = 1,    // d/2 + (r1^2 - r2^2)/(2d)
  Carter = 2,     // d/2 + (r1 - r2)/2
  Hoppe = 3,      // d r1/(r1 + r2)
};

struct PlaneTypeEntry {
  PlaneType kind;
  std::string_view menuLine;     // its line in the plane-type question
  std::string_view listingName;  // after "Dirichlet domains constructed with"
  // Whether the plane depends on the radii of the two atoms. When it does
  // not, every vertex of a domain is equally far from all its atoms, so the
  // listing of the vertex types gives that distance.
  bool needsRadii;
};

// In the order of their numbers.
inline constexpr std::array<PlaneTypeEntry, 4> kPlaneTypes = {{
    {PlaneType::Bisecting, "     0 = bisecting planes", " bisecting planes ", false},
    {PlaneType::Radical, "     1 = radical planes", " radical planes   ", true},
    {PlaneType::Carter, "     2 = Carter's planes", " Carter's planes  ", true},
    {PlaneType::Hoppe, "     3 = Hoppe's planes", " Hoppe's planes   ", true},
}};

inline constexpr std::size_t kPlaneTypeListingNameLength = 18;

// The kind of a number typed or read from a crystal file; nothing for a
// number that names no plane type.
constexpr std::optional<PlaneType> PlaneTypeOfNumber(std::int32_t number) {
  if (number < 0 || static_cast<std::size_t>(number) >= kPlaneTypes.size()) return std::nullopt;
  return kPlaneTypes[static_cast<std::size_t>(number)].kind;
}

// The row of a kind.
constexpr const PlaneTypeEntry& PlaneTypeRow(PlaneType kind) {
  for (const PlaneTypeEntry& row : kPlaneTypes) {
    if (row.kind == kind) return row;
  }
  return kPlaneTypes[0];  // not reached: every kind has its row (checked below)
}

namespace plane_type_checks {
// Row n holds the kind numbered n, its menu line shows that digit after five
// blanks, and the listing names fill their field.
constexpr bool RowsInNumberOrder() {
  for (std::size_t n = 0; n < kPlaneTypes.size(); ++n) {
    const PlaneTypeEntry& row = kPlaneTypes[n];
    if (static_cast<std::size_t>(row.kind) != n) return false;
    if (row.menuLine.size() < 6 || row.menuLine[5] != static_cast<char>('0' + n)) return false;
    if (row.listingName.size() != kPlaneTypeListingNameLength) return false;
  }
  return true;
}
static_assert(kPlaneTypes.size() <= 10 && RowsInNumberOrder());
}  // namespace plane_type_checks

}  // namespace crystal
