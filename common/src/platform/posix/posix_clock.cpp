// The system clock on a POSIX system: the C library's real-time clock and local time zone
// (so that a preloaded libfaketime can freeze it).
#include <ctime>

#include "common/random/random.h"

namespace rosterprep {

struct SystemClock::Kept {
  // Local time is looked up again only past this real-time second (a quarter-hour
  // boundary), so a clock change still shows while most draws cost one clock read.
  std::int64_t validUntil = -1;
  std::int64_t midnightSeconds = 0;  // real-time seconds of the last local midnight
};

SystemClock::SystemClock() : kept_(std::make_unique<Kept>()) {}

SystemClock::~SystemClock() = default;

std::uint32_t SystemClock::ticksSinceMidnight() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  Kept& kept = *kept_;
  if (now.tv_sec >= kept.validUntil) {
    time_t seconds = now.tv_sec;
    tm local{};
    localtime_r(&seconds, &local);
    kept.midnightSeconds = now.tv_sec - (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
    kept.validUntil = now.tv_sec - (local.tm_min % 15) * 60 - local.tm_sec + 15 * 60;
  }
  return ticksFromTimeOfDay(now.tv_sec - kept.midnightSeconds, now.tv_nsec);
}

}  // namespace rosterprep
