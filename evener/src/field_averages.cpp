#include "evener/field_averages.h"

#include <cstdint>

#include "common/decimal.h"
#include "common/line_position.h"
#include "common/program_steps.h"
#include "common/roster.h"

namespace rosterprep {

namespace {

// Wide enough for any roster: 43 cars of 999 already pass 16 bits.
struct FieldSums {
  std::int64_t driverCount = 0;
  std::array<std::int64_t, PERFORMANCE_FIELD_COUNT> fieldSum{};
};

bool beginsWithDriverTag(const TextValue& rosterPiece) {
  return rosterPiece.view().starts_with(DRIVER_TAG);
}

// A piece too short for a field gives it shorter or empty, and so it adds 0.
void addDriverRecord(const TextValue& rosterPiece, FieldSums& sums) {
  ++sums.driverCount;
  constexpr int lastPerformanceColumn = 39;
  if (rosterPiece.length() >= lastPerformanceColumn) {
    // Every performance field there: read from its columns (17-19, 21-23, ... 37-39).
    for (int k = 0; k < PERFORMANCE_FIELD_COUNT; ++k) {
      std::string_view field(rosterPiece.data() + 16 + 4 * k, 3);
      if (field[0] == ' ') field.remove_prefix(1);
      sums.fieldSum[k] += parseShortIntegerBytes(field);
    }
    return;
  }
  RosterRecord record = splitRosterRecord(rosterPiece);
  for (int k = 1; k <= PERFORMANCE_FIELD_COUNT; ++k) {
    sums.fieldSum[k - 1] += parseFieldNumber(valueField(record, k));
  }
}

// Reads the roster to its end or to a failed read. Only a piece that begins a line is looked
// at: the rest of a long line is never a driver record, whatever it begins with.
FieldSums sumDriverFields(LineFiles& files, const OpStatus& opStatus) {
  FieldSums sums;
  TextValue rosterPiece;
  LinePosition position;
  for (;;) {
    files.readLinePiece(SLOT_ROSTER, rosterPiece);
    if (opStatus != STATUS_OK && opStatus != STATUS_LINE_FULL) return sums;
    bool beganLine = position.pieceBeganLine(opStatus);
    if (beganLine && beginsWithDriverTag(rosterPiece)) addDriverRecord(rosterPiece, sums);
  }
}

// Each sum over the count, the fraction dropped; no driver record gives 0 (and the division
// by zero sets the status).
FieldAverages averagesOf(const FieldSums& sums, OpStatus& opStatus) {
  FieldAverages averages;
  Decimal count = decimalFromInt64(sums.driverCount);
  for (int k = 0; k < PERFORMANCE_FIELD_COUNT; ++k) {
    Decimal average = decimalDivide(decimalFromInt64(sums.fieldSum[k]), count, opStatus);
    averages.fieldAverage[k] = integerRemainder(decimalToInteger(average), 1000);
  }
  return averages;
}

}  // namespace

FieldAverages computeFieldAverages(Runtime& runtime) {
  openMasterRosterOrSendToPitprep2(runtime);
  FieldSums sums = sumDriverFields(runtime.files, runtime.opStatus);
  FieldAverages averages = averagesOf(sums, runtime.opStatus);
  runtime.files.closeSlot(SLOT_ROSTER);
  return averages;
}

}  // namespace rosterprep
