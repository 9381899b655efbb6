#pragma once
// Time of day.
#include <cstdint>

namespace platform {

struct ClockTime {
  int hour, minute, second, hundredths;
};

ClockTime ReadClock();

// hour * 360000 + minute * 6000 + second * 100 + hundredths.
inline std::int32_t ClockReading(const ClockTime& t) {
  return t.hour * 360000 + t.minute * 6000 + t.second * 100 + t.hundredths;
}

}  // namespace platform
