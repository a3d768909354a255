// The whole-number average of each of the six performance fields over the driver records of
// the master roster, made in a pass of its own before the roster is rewritten.
#pragma once

#include <array>

#include "common/program/runtime.h"
#include "common/records/roster.h"
#include "common/text/text.h"

namespace rosterprep {

struct FieldAverages {
  // Performance field k at index k - 1.
  std::array<Integer, PERFORMANCE_FIELD_COUNT> fieldAverage{};
};

// Averages over every piece that begins a line with "DINFO" of the master roster open on
// SLOT_ROSTER, whose reading then starts again at the start of the same file. Stops the program
// when the roster cannot be read to its end.
FieldAverages computeFieldAverages(Runtime& runtime);

}  // namespace rosterprep
