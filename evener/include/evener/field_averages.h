// The whole-number average of each of the six performance fields over the driver records of
// the master roster, made in a pass of its own before the roster is rewritten.
#pragma once

#include <array>

#include "common/roster.h"
#include "common/runtime.h"
#include "common/text.h"

namespace rosterprep {

struct FieldAverages {
  // Performance field k at index k - 1.
  std::array<Integer, PERFORMANCE_FIELD_COUNT> fieldAverage{};
};

// Averages over every piece that begins a line with "DINFO"; the roster is closed again.
// Stops the program when the roster cannot be opened.
FieldAverages computeFieldAverages(Runtime& runtime);

}  // namespace rosterprep
