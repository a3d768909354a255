/*
 * Converts a time of day to clock ticks, in 64 bits within a day and in WideInteger beyond it, to
 * seed a repeatable sequence of draws.
 */
#include "common/random/random.h"

#include "common/text/decimal.h"

namespace rosterprep {

std::uint32_t ticksFromTimeOfDay(std::int64_t seconds, std::int64_t nanoseconds) {
  // ticks = floor(t * 1193180 / 65536) with t in nanoseconds. Within one day the ratio,
  // reduced to 59659 / 3276800000000, keeps the product inside 64 bits.
  if (seconds >= 0 && seconds < 86400 && nanoseconds >= 0 && nanoseconds < 1000000000) {
    std::int64_t nanos = seconds * 1000000000 + nanoseconds;
    // Both factors are divided by 20. At most 8.64e13 * 59659, about 5.2e18, stays below the
    // 64-bit limit of 9.2e18.
    std::int64_t ticks = nanos * 59659 / 3276800000000;
    return ticks >= TICKS_PER_DAY ? TICKS_PER_DAY - 1 : static_cast<std::uint32_t>(ticks);
  }
  WideInteger nanos = static_cast<WideInteger>(seconds) * 1000000000 + nanoseconds;
  WideInteger ticks = nanos * 1193180 / (static_cast<WideInteger>(65536) * 1000000000);
  // Times before the day give 0, later ones its last tick.
  if (ticks < 0) return 0;
  if (ticks >= TICKS_PER_DAY) return TICKS_PER_DAY - 1;
  return static_cast<std::uint32_t>(ticks);
}

void RandomDraws::seedFromClock() {
  randomSeed_ = clock_.ticksSinceMidnight();
}

Integer RandomDraws::nextRandom() {
  randomSeed_ = randomSeed_ * RANDOM_MULTIPLIER + RANDOM_INCREMENT;
  return static_cast<Integer>(randomSeed_ & 0x7FFF);
}

}  // namespace rosterprep
