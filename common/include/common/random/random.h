// The one random generator of a run: a 32-bit linear congruential generator that hands out
// the low 15 bits of its state and can be seeded from the clock's tick count since midnight.
#pragma once

#include <cstdint>
#include <memory>

#include "common/text/text.h"

namespace rosterprep {

inline constexpr std::uint32_t RANDOM_MULTIPLIER = 1103515245;  // 0x41C64E6D
inline constexpr std::uint32_t RANDOM_INCREMENT = 12345;
// Ticks per day at 1193180 / 65536 ticks per second: 0 .. 1573039.
inline constexpr std::uint32_t TICKS_PER_DAY = 1573040;

// Where the tick count comes from: the system clock in a program, a set value in tests.
class TickSource {
 public:
  virtual ~TickSource() = default;
  // floor(t * 1193180 / 65536) for t the seconds since local midnight.
  virtual std::uint32_t ticksSinceMidnight() = 0;
};

// Ticks from the C library's real-time clock and local time zone (so faketime can freeze it).
// Each system's clock file defines it and what it keeps between reads.
class SystemClock : public TickSource {
 public:
  SystemClock();
  ~SystemClock() override;
  std::uint32_t ticksSinceMidnight() override;

 private:
  struct Kept;
  std::unique_ptr<Kept> kept_;
};

// A tick count that tests set.
class FixedClock : public TickSource {
 public:
  explicit FixedClock(std::uint32_t ticks = 0) : ticks_(ticks) {}
  void set(std::uint32_t ticks) { ticks_ = ticks; }
  std::uint32_t ticksSinceMidnight() override { return ticks_; }

 private:
  std::uint32_t ticks_;
};

// Exact tick count for `seconds` and `nanoseconds` since local midnight.
std::uint32_t ticksFromTimeOfDay(std::int64_t seconds, std::int64_t nanoseconds);

class RandomDraws {
 public:
  explicit RandomDraws(TickSource& clock) : clock_(clock) {}
  // randomSeed = the clock's tick count; nothing is drawn.
  void seedFromClock();
  // Steps the generator once and gives the low 15 bits of the new state: 0 .. 32767.
  Integer nextRandom();
  std::uint32_t randomSeed() const { return randomSeed_; }

 private:
  TickSource& clock_;
  std::uint32_t randomSeed_ = 0;
};

}  // namespace rosterprep
