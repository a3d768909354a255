#include "evener/car_values.h"

namespace rosterprep {

namespace {

constexpr int AGGRESSION_LOW = 7;
constexpr int AGGRESSION_HIGH = 8;

// The average plus only the variance share of the value's distance from it.
Decimal evenedValue(Decimal value, Integer average, Decimal varianceFactor) {
  Decimal a = decimalFromInteger(average);
  Decimal distance = decimalMultiply(decimalSubtract(value, a), varianceFactor);
  return decimalAdd(a, distance);
}

// 0 to 1000 mapped linearly onto the floor to 1000.
Decimal rescaledAggression(Integer value, const EvenerOptions& options) {
  Decimal share = decimalMultiplyWhole(value, options.aggressionScale);
  return decimalAdd(decimalFromInteger(options.aggressionFloor), share);
}

void adjustPerformanceField(RosterRecord& record, int k, const CarChangePlan& plan,
                            const EvenerOptions& options, const FieldAverages& averages) {
  Integer perfValue = record.valueNumber(k);
  Decimal carValue =
      plan.changes ? scaledPerformanceValue(plan, k, perfValue) : decimalFromInteger(perfValue);
  if (options.evensField) {
    carValue = evenedValue(carValue, averages.fieldAverage[k - 1], options.varianceFactor);
  }
  record.setValueNumber(k, limitedPerformanceValue(k, carValue));
}

// Field 7 takes the upper limit of a low field, 8 that of a high one; the floor (100 or more)
// lies above their lower limits of 1 and 2, so it alone holds them from below.
void adjustAggressionField(RosterRecord& record, int k, const EvenerOptions& options) {
  Integer value = record.valueNumber(k);
  Decimal carValue =
      options.evensField ? rescaledAggression(value, options) : decimalFromInteger(value);
  Integer limited = limitedPerformanceValue(k, carValue);
  record.setValueNumber(k, limited < options.aggressionFloor ? options.aggressionFloor : limited);
}

}  // namespace

void adjustCarValues(RosterRecord& record, const CarChangePlan& plan, const EvenerOptions& options,
                     const FieldAverages& averages) {
  for (int k = 1; k <= PERFORMANCE_FIELD_COUNT; ++k) {
    adjustPerformanceField(record, k, plan, options, averages);
  }
  if (!options.raisesAggression) return;
  adjustAggressionField(record, AGGRESSION_LOW, options);
  adjustAggressionField(record, AGGRESSION_HIGH, options);
}

}  // namespace rosterprep
