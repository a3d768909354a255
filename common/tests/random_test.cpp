#include "common/random/random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace rosterprep {
namespace {

TEST(RandomDraws, SequenceFromTheStartingState) {
  FixedClock clock(0);
  RandomDraws random(clock);
  const Integer expected[] = {12345, 5758, 10207, 7212, 5877, 7306};
  for (Integer value : expected) EXPECT_EQ(random.nextRandom(), value);
}

TEST(RandomDraws, SeedingFromTheClock) {
  FixedClock clock(1000000);
  RandomDraws random(clock);
  random.seedFromClock();
  EXPECT_EQ(random.randomSeed(), 1000000u);
  EXPECT_EQ(random.nextRandom(), 25977);
  // The same tick gives the same draw again; the values alternate odd and even.
  random.seedFromClock();
  EXPECT_EQ(random.nextRandom(), 25977);
  Integer previous = random.nextRandom();
  for (int i = 0; i < 1000; ++i) {
    Integer value = random.nextRandom();
    ASSERT_GE(value, 0);
    ASSERT_LE(value, 32767);
    ASSERT_NE(value % 2, previous % 2);
    previous = value;
  }
}

TEST(Ticks, FromTimeOfDay) {
  struct Case {
    std::int64_t seconds, nanos;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {0, 0, 0},
      {0, 54925000, 0},  // just under one tick (54.9254 ms)
      {0, 54926000, 1},
      {1, 0, 18},                   // 18.2065 ticks in the first second
      {3600, 0, 65543},             // 3600 x 1193180 / 65536 = 65543.6
      {86399, 999999999, 1573039},  // right before midnight
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ticksFromTimeOfDay(c.seconds, c.nanos), c.expected) << c.seconds << "." << c.nanos;
  }
}

TEST(Ticks, SystemClockCountsFromLocalMidnight) {
#ifdef _WIN32
  // Compare with the local time of day the C runtime reports in the system's time zone (the
  // runtime would take a TZ variable of its own instead).
  _putenv("TZ=");
  _tzset();
#else
  // Compare with the local time of day the C library reports, in a fixed time zone.
  setenv("TZ", "EST5", 1);
  tzset();
#endif
  SystemClock clock;
  std::uint32_t ticks = clock.ticksSinceMidnight();
  time_t now = time(nullptr);
  tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  std::int64_t seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  std::uint32_t expected = ticksFromTimeOfDay(seconds, 0);
  // The two readings may straddle a second boundary, or even midnight.
  bool close = ticks >= expected ? ticks - expected <= 19 : expected - ticks <= 19;
  bool aroundMidnight = ticks > TICKS_PER_DAY - 40 || expected > TICKS_PER_DAY - 40;
  EXPECT_TRUE(close || aroundMidnight) << ticks << " vs " << expected;
#ifndef _WIN32
  unsetenv("TZ");
  tzset();
#endif
}

}  // namespace
}  // namespace rosterprep
