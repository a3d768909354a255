// The per-car performance change: from one settings line, decide (with the random draws)
// whether the car changes on this run, which way and by how much; scale its six performance
// values; announce the change. Shared by adjuster and evener.
#pragma once

#include "common/console/console.h"
#include "common/random/random.h"
#include "common/records/roster.h"
#include "common/text/decimal.h"
#include "common/text/text.h"

namespace rosterprep {

// The texts are views of the settings line the plan was made from, or of constants.
struct CarChangePlan {
  std::string_view settingsCarNumber;  // columns 7-8 of the settings line, as read
  Integer chance = 0;                  // one in `chance`; 0 never
  std::string_view changePercentText;  // columns 19-20, as read; shown in the announcement
  Integer changePercent = 0;
  std::string_view direction;  // column 21; "E" resolved to "B" or "W"
  Decimal stepFraction;        // changePercent / 100 for "W", / -100 otherwise
  Decimal scaleFactor;         // 1 - stepFraction
  bool changes = false;        // the chance draw said so
};

// A car numbered exactly " 0" takes its settings line and makes its draws like any other, so
// that the cars after it keep their own lines and draws; its record is then written back as
// read, with no value work, no car-number check and no announcement.
inline bool carIsLeftAlone(std::string_view carNumber) {
  return carNumber.size() == 2 && carNumber[0] == ' ' && carNumber[1] == '0';
}

// The plan's step fraction: the percent over 100 for a worse change, over -100 otherwise. A
// whole number over 100 is exact at five places, so the quotient is the percent in thousandths.
inline Decimal stepFractionOf(Integer changePercent, bool worse) {
  return Decimal{std::int64_t{changePercent} * (worse ? 1000 : -1000)};
}

// Reads the settings line and makes the draws: the direction draw for "E" (never reseeded),
// then, for a chance other than 0, the chance draw right after seeding from the clock. The
// plan views the line, which must outlive it.
CarChangePlan planCarChange(const TextValue& settingsLine, RandomDraws& random);
CarChangePlan planCarChange(const TextValue&& settingsLine, RandomDraws& random) = delete;

// The performance fields a "worse" change lowers, 1 to 4 (the first two pairs); the third pair
// moves the other way.
inline constexpr int FIELDS_LOWERED_WHEN_WORSE = 4;
inline bool worseLowers(int k) {
  return k <= FIELDS_LOWERED_WHEN_WORSE;
}

// Value k (1 to 6) after the change: the fields worseLowers names times scaleFactor, fields 5
// and 6 plus their product with stepFraction.
Decimal scaledPerformanceValue(const CarChangePlan& plan, int k, Integer perfValue);
// The whole part held within field k's limits (998/999 above, 1/2 below).
Integer limitedPerformanceValue(int k, Decimal value);

// Replaces the six performance values of the record by their changed values.
void applyCarChange(const CarChangePlan& plan, RosterRecord& record);

// "NOW CHANGING PERFORMANCE SETTINGS FOR CAR NUMBER 12 BY  5% B." when the car changes.
void announceCarChange(Console& console, const CarChangePlan& plan, std::string_view carNumber);

// The car-number check: both numbers read with parseFieldNumber. On a mismatch, four lines
// naming `settingsFile` and `settingsProgram` and a pause; the run goes on afterwards.
void checkCarNumbers(Console& console, const CarChangePlan& plan, std::string_view carNumber,
                     std::string_view settingsFile, std::string_view settingsProgram);

}  // namespace rosterprep
