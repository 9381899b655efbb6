// The plane-type table: which numbers typed or read name a type.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "geometry/plane_type.hpp"

namespace {

using crystal::PlaneType;

// Only 0 to 3 name a type; -1, 4 and both ends of the int32 range give no type, so numbers just
// outside and far outside are refused alike.
TEST(PlaneType, NumbersZeroToThreeNameTheTypesAndNoOthers) {
  struct Case {
    std::int32_t number;
    std::optional<PlaneType> kind;
  };
  const Case cases[] = {
      {0, PlaneType::Bisecting},
      {1, PlaneType::Radical},
      {2, PlaneType::Carter},
      {3, PlaneType::Hoppe},
      {-1, std::nullopt},
      {4, std::nullopt},
      {std::numeric_limits<std::int32_t>::min(), std::nullopt},
      {std::numeric_limits<std::int32_t>::max(), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(crystal::PlaneTypeOfNumber(c.number), c.kind) << c.number;
  }
}

}  // namespace
