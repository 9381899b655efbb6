/*
 * Measures the guaranteed delay by polling the clock; each gap between successive readings is
 * added, wrapped over midnight.
 */
#include "animation/guaranteed_delay.hpp"

namespace animation {

std::int32_t HundredthsBetween(std::int32_t earlier, std::int32_t later) {
  std::int32_t difference = later - earlier;
  // Earlier reading kHundredthsPerDay minus 10, later 5: the difference is 15 minus a day, and
  // adding a day gives 15.
  if (difference < 0) difference += platform::kHundredthsPerDay;
  return difference;
}

void WaitOutDelay(platform::TimeOfDay& clock, std::int32_t t0, std::int32_t delay) {
  std::int64_t elapsed = 0;
  std::int32_t previous = t0;
  do {
    const std::int32_t now = clock.Reading();
    elapsed += HundredthsBetween(previous, now);
    previous = now;
  } while (elapsed < delay);
}

}  // namespace animation
