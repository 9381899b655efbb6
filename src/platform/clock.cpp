#include "platform/clock.hpp"

#include <sys/time.h>

#include <ctime>

namespace platform {

ClockTime ReadClock() {
  timeval now{};
  ::gettimeofday(&now, nullptr);
  const std::time_t seconds = now.tv_sec;
  std::tm local{};
  ::localtime_r(&seconds, &local);
  // A leap second reads as the last second of its minute.
  const int second = local.tm_sec > 59 ? 59 : local.tm_sec;
  return ClockTime{local.tm_hour, local.tm_min, second, static_cast<int>(now.tv_usec / 10000)};
}

std::int32_t SystemTimeOfDay::Reading() { return ClockReading(ReadClock()); }

}  // namespace platform
