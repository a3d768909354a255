#include "evener/car_values.h"

#include <array>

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

inline Integer performanceValue(int k, Integer perfValue, const CarChangePlan& plan,
                                const EvenerOptions& options, const FieldAverages& averages) {
  Decimal carValue =
      plan.changes ? scaledPerformanceValue(plan, k, perfValue) : decimalFromInteger(perfValue);
  if (options.evensField) {
    carValue = evenedValue(carValue, averages.fieldAverage[k - 1], options.varianceFactor);
  }
  return limitedPerformanceValue(k, carValue);
}

// Field 7 takes the upper limit of a low field, 8 that of a high one; the floor (100 or more)
// lies above their lower limits of 1 and 2, so it alone holds them from below.
Integer aggressionValue(int k, Integer value, const EvenerOptions& options) {
  Decimal carValue =
      options.evensField ? rescaledAggression(value, options) : decimalFromInteger(value);
  Integer limited = limitedPerformanceValue(k, carValue);
  return limited < options.aggressionFloor ? options.aggressionFloor : limited;
}

// Value field k's new value in a car that does not change: the aggression fields' in any car.
Integer valueOfUnchangedCar(int k, Integer value, const EvenerOptions& options,
                            const FieldAverages& averages) {
  if (k > PERFORMANCE_FIELD_COUNT) return aggressionValue(k, value, options);
  return performanceValue(k, value, CarChangePlan{}, options, averages);
}

}  // namespace

void adjustCarValues(RosterRecord& record, const CarChangePlan& plan, const EvenerOptions& options,
                     const FieldAverages& averages) {
  ValueNumbers values = record.valueNumbers();
  for (int k = 1; k <= PERFORMANCE_FIELD_COUNT; ++k) {
    record.setValueNumber(k, performanceValue(k, values[k - 1], plan, options, averages));
  }
  if (!options.raisesAggression) return;
  for (int k : {AGGRESSION_LOW, AGGRESSION_HIGH}) {
    record.setValueNumber(k, aggressionValue(k, values[k - 1], options));
  }
}

void CarValueWork::adjust(RosterRecord& record, const CarChangePlan& plan) {
  ValueNumbers values = record.valueNumbers();
  // Unrolled, so that each field's columns and limits are constants.
#pragma GCC unroll 6
  for (int k = 1; k <= PERFORMANCE_FIELD_COUNT; ++k) {
    Integer value = values[k - 1];
    if (plan.changes) {
      record.setValueNumber(k, performanceValue(k, value, plan, options_, averages_));
    } else {
      setWithoutChange(record, k, value);
    }
  }
  if (!options_.raisesAggression) return;
  for (int k : {AGGRESSION_LOW, AGGRESSION_HIGH}) setWithoutChange(record, k, values[k - 1]);
}

void CarValueWork::makeKept(int k, Integer value, ValueColumns& kept) const {
  kept = valueColumnsOf(madeWithoutChange(k, value));
}

Integer CarValueWork::madeWithoutChange(int k, Integer value) const {
  return valueOfUnchangedCar(k, value, options_, averages_);
}

}  // namespace rosterprep
