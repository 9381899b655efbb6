// The guaranteed delay: a busy wait on the time of day that ends once the
// delay has passed since the time stamp, across midnight too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "animation/guaranteed_delay.hpp"

namespace {

using platform::kHundredthsPerDay;

// A clock that gives the readings of a script, then repeats the last one.
class ScriptedClock : public platform::TimeOfDay {
 public:
  explicit ScriptedClock(std::vector<std::int32_t> readings) : readings_(std::move(readings)) {}
  std::int32_t Reading() override {
    const std::int32_t r = readings_[std::min(count_, readings_.size() - 1)];
    ++count_;
    return r;
  }
  std::size_t Count() const { return count_; }

 private:
  std::vector<std::int32_t> readings_;
  std::size_t count_ = 0;
};

TEST(GuaranteedDelay, HundredthsBetweenReadings) {
  struct Case {
    std::int32_t earlier, later, expected;
  };
  const std::vector<Case> cases = {
      {1000, 1300, 300},
      {1000, 1000, 0},
      {kHundredthsPerDay - 10, 5, 15},  // across midnight
      {kHundredthsPerDay - 1, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(animation::HundredthsBetween(c.earlier, c.later), c.expected)
        << c.earlier << " -> " << c.later;
  }
}

// The wait reads the clock until the delay has passed: the number of
// readings it takes tells where it stopped.
TEST(GuaranteedDelay, WaitEndsAtTheFirstReadingAfterTheDelay) {
  struct Case {
    const char* what;
    std::int32_t t0;
    std::int32_t delay;
    std::vector<std::int32_t> readings;
    std::size_t readingsTaken;
  };
  const std::vector<Case> cases = {
      {"the computation took longer than the delay", 1000, 20, {1050}, 1},
      {"300 hundredths", 1000, 300, {1100, 1200, 1299, 1300, 1400}, 4},
      {"0 never waits", 1000, 0, {1000, 2000}, 1},
      {"a negative delay never waits", 1000, -5, {1000, 2000}, 1},
      {"midnight passes", kHundredthsPerDay - 10, 20, {kHundredthsPerDay - 5, 0, 9, 10, 11}, 4},
      {"a delay longer than a day",
       0,
       kHundredthsPerDay + 100,
       {4'000'000, 8'000'000, 50, 100, 200},
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedClock clock(c.readings);
    animation::WaitOutDelay(clock, c.t0, c.delay);
    EXPECT_EQ(clock.Count(), c.readingsTaken);
  }
}

}  // namespace
