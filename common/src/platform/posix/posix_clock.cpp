// The system clock on a POSIX system: the C library's real-time clock and local time zone
// (so that a preloaded libfaketime can freeze it).
#include <ctime>

#include "common/random.h"

namespace rosterprep {

std::uint32_t SystemClock::ticksSinceMidnight() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  if (now.tv_sec >= validUntil_) {
    time_t seconds = now.tv_sec;
    tm local{};
    localtime_r(&seconds, &local);
    midnightSeconds_ = now.tv_sec - (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
    validUntil_ = now.tv_sec - (local.tm_min % 15) * 60 - local.tm_sec + 15 * 60;
  }
  return ticksFromTimeOfDay(now.tv_sec - midnightSeconds_, now.tv_nsec);
}

}  // namespace rosterprep
