/*
 * Checks that ReadClock gives the local time of day, with hundredths from 0 to 99, no more than
 * two seconds after the time() value read just before it.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "platform/clock.hpp"

namespace {

TEST(Clock, ReadsTheLocalTimeOfDayInHundredths) {
  const std::time_t before = std::time(nullptr);
  const platform::ClockTime t = platform::ReadClock();
  std::tm local{};
  localtime_r(&before, &local);
  EXPECT_GE(t.hundredths, 0);
  EXPECT_LT(t.hundredths, 100);
  EXPECT_LT(t.second, 60);
  // Within two seconds of the time read just before (midnight aside).
  const int seconds = t.hour * 3600 + t.minute * 60 + t.second;
  const int expected = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  // From two seconds before midnight on, the clock may wrap to zero, so the range is only checked
  // before that.
  if (expected < 86398) {
    EXPECT_GE(seconds, expected);
    EXPECT_LE(seconds, expected + 2);
  }
}

}  // namespace
