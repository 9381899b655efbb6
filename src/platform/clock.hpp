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

// Hundredths of a second in one day: the time of day runs from 0 to one less.
inline constexpr std::int32_t kHundredthsPerDay = 8'640'000;

// The time of day in hundredths of a second since midnight.
class TimeOfDay {
 public:
  virtual ~TimeOfDay() = default;
  virtual std::int32_t Reading() = 0;
};

// The system's clock.
class SystemTimeOfDay final : public TimeOfDay {
 public:
  std::int32_t Reading() override;
};

}  // namespace platform
