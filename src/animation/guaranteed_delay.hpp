#pragma once
// The guaranteed delay of the automatic animation: a drawing stays on the
// screen for at least a given number of hundredths of a second, measured on
// the time of day from the time stamp taken after it. The wait is a busy wait
// that polls the clock.
#include <cstdint>

#include "platform/clock.hpp"

namespace animation {

// Hundredths from `earlier` to `later`, two readings less than a day apart:
// a later reading below the earlier one lies after midnight.
std::int32_t HundredthsBetween(std::int32_t earlier, std::int32_t later);

// Polls `clock` until `delay` hundredths have passed since the reading `t0`.
// The time is summed from poll to poll, so that a wait across midnight (or a
// delay longer than a day) still ends. A delay of 0 or less reads the clock
// once and returns.
void WaitOutDelay(platform::TimeOfDay& clock, std::int32_t t0, std::int32_t delay);

}  // namespace animation
