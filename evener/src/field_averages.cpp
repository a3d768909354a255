#include "evener/field_averages.h"

#include <cstdint>

#include "common/program/program_steps.h"
#include "common/records/roster.h"
#include "common/text/decimal.h"

namespace rosterprep {

namespace {

// Wide enough for any roster: 43 cars of 999 already pass 16 bits.
struct FieldSums {
  std::int64_t driverCount = 0;
  std::array<std::int64_t, PERFORMANCE_FIELD_COUNT> fieldSum{};
  OpStatus ended = STATUS_END_OF_FILE;  // the status of the read that ended the roster
};

// A piece too short for a field gives it shorter or empty, and so it adds 0.
void addDriverRecord(const RosterPiece& piece, FieldSums& sums) {
  ++sums.driverCount;
  ValueNumbers values = RosterRecord(piece).valueNumbers(PERFORMANCE_FIELD_COUNT);
  for (int k = 1; k <= PERFORMANCE_FIELD_COUNT; ++k) sums.fieldSum[k - 1] += values[k - 1];
}

// Reads the roster to its end or to a failed read; the piece that read ends on is not counted.
FieldSums sumDriverFields(LineFiles& files) {
  FieldSums sums;
  RosterReader reader(files);
  for (;;) {
    RosterPiece piece = reader.next();
    if (piece.endsRoster) {
      sums.ended = piece.status;
      return sums;
    }
    if (beginsWithDriverTag(piece)) addDriverRecord(piece, sums);
  }
}

// Each sum over the count, the fraction dropped; no driver record gives 0 (the division by
// zero's result).
FieldAverages averagesOf(const FieldSums& sums) {
  FieldAverages averages;
  Decimal count = decimalFromInt64(sums.driverCount);
  for (int k = 0; k < PERFORMANCE_FIELD_COUNT; ++k) {
    Decimal average = decimalDivide(decimalFromInt64(sums.fieldSum[k]), count);
    averages.fieldAverage[k] = integerRemainder(decimalToInteger(average), 1000);
  }
  return averages;
}

}  // namespace

FieldAverages computeFieldAverages(Runtime& runtime) {
  FieldSums sums = sumDriverFields(runtime.files);
  OpStatus ended = sums.ended;
  if (ended == STATUS_END_OF_FILE) ended = runtime.files.seekForReading(SLOT_ROSTER, 0);
  if (ended != STATUS_OK) stopOnReadFailure(runtime, MASTER_ROSTER_NAME, ended);
  return averagesOf(sums);
}

}  // namespace rosterprep
