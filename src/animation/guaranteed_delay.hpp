#pragma once
// The guaranteed delay of the automatic animation: a drawing stays on the
// screen for at least a given number of hundredths of a second, measured on
// the time of day from the time stamp taken after it. The wait is a busy wait
// that polls the clock.
#include <cstdint>

namespace animation {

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

// Hundredths from `earlier` to `later`, two readings less than a day apart:
// a later reading below the earlier one lies after midnight.
std::int32_t HundredthsBetween(std::int32_t earlier, std::int32_t later);

// Polls `clock` until `delay` hundredths have passed since the reading `t0`.
// The time is summed from poll to poll, so that a wait across midnight (or a
// delay longer than a day) still ends. A delay of 0 or less reads the clock
// once and returns.
void WaitOutDelay(TimeOfDay& clock, std::int32_t t0, std::int32_t delay);

}  // namespace animation
