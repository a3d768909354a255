/*
 * Turns the local time of day into clock ticks and seeds a random sequence with them, so equal
 * seeds give equal draws.
 */
#include "common/random.h"

#include <ctime>

#include "common/decimal.h"

namespace rosterprep {

std::uint32_t ticksFromTimeOfDay(std::int64_t seconds, std::int64_t nanoseconds) {
  // ticks = floor(t * 1193180 / 65536) with t in nanoseconds, exact in 128 bits.
  WideInteger nanos = static_cast<WideInteger>(seconds) * 1000000000 + nanoseconds;
  // One second gives 1193180 / 65536 = 18.2, cut to 18.
  WideInteger ticks = nanos * 1193180 / (static_cast<WideInteger>(65536) * 1000000000);
  if (ticks < 0) return 0;
  if (ticks >= TICKS_PER_DAY) return TICKS_PER_DAY - 1;
  return static_cast<std::uint32_t>(ticks);
}

std::uint32_t SystemClock::ticksSinceMidnight() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  if (now.tv_sec >= validUntil_) {
    time_t seconds = now.tv_sec;
    tm local{};
    localtime_r(&seconds, &local);
    midnightSeconds_ = now.tv_sec - (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
    // The cached midnight holds until the next quarter hour: at 10:07:30 this gives 10:15:00.
    validUntil_ = now.tv_sec - (local.tm_min % 15) * 60 - local.tm_sec + 15 * 60;
  }
  return ticksFromTimeOfDay(now.tv_sec - midnightSeconds_, now.tv_nsec);
}

void RandomDraws::seedFromClock() {
  randomSeed_ = clock_.ticksSinceMidnight();
}

Integer RandomDraws::nextRandom() {
  randomSeed_ = randomSeed_ * RANDOM_MULTIPLIER + RANDOM_INCREMENT;
  // Returns 0 to 32767, while the whole seed is kept for the next step.
  return static_cast<Integer>(randomSeed_ & 0x7FFF);
}

}  // namespace rosterprep
