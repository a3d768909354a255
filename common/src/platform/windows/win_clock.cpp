// The system clock on Windows: the local time of day that the system clock gives.
#include <windows.h>

#include "common/random/random.h"

namespace rosterprep {

// The system gives the local time of day itself: nothing is kept between reads.
struct SystemClock::Kept {};

SystemClock::SystemClock() = default;

SystemClock::~SystemClock() = default;

std::uint32_t SystemClock::ticksSinceMidnight() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  std::int64_t seconds = now.wHour * 3600 + now.wMinute * 60 + now.wSecond;
  return ticksFromTimeOfDay(seconds, static_cast<std::int64_t>(now.wMilliseconds) * 1000000);
}

}  // namespace rosterprep
