// The evener's opening questions: whether to even the field for a superspeedway race, the
// variance percentage, whether to raise the aggression ranges and the lowest aggression value;
// the answers and the two factors made from them.
#pragma once

#include "common/console/console.h"
#include "common/text/decimal.h"
#include "common/text/text.h"

namespace rosterprep {

inline constexpr Integer VARIANCE_MIN = 10;
inline constexpr Integer VARIANCE_MAX = 99;
inline constexpr Integer AGGRESSION_FLOOR_MIN = 100;
inline constexpr Integer AGGRESSION_FLOOR_MAX = 999;

// Filled once at program start, read-only afterwards.
struct EvenerOptions {
  bool evensField = false;        // the first answer was "Y"
  Integer variancePercent = 0;    // 10 to 99; 0 when not asked
  bool raisesAggression = false;  // asked, and the answer was "Y"
  Integer aggressionFloor = 0;    // 100 to 999; 0 when not asked
  Decimal varianceFactor;         // variancePercent x 0.01 when evening, else 0
  Decimal aggressionScale;        // (1000 - aggressionFloor) / 1000 when evening, else 0
};

// Clears the screen and asks until every question asked has an acceptable answer.
EvenerOptions askEvenerOptions(Console& console);

}  // namespace rosterprep
