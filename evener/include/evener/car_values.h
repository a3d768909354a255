// The new texts of one driver record's value fields in the evener: the per-car change, the
// pull toward the field averages, the aggression rescale, the limits.
#pragma once

#include <array>

#include "adjuster/car_change.h"
#include "common/records/roster.h"
#include "evener/evener_dialogue.h"
#include "evener/field_averages.h"

namespace rosterprep {

// Rewrites the six performance fields, and the two aggression fields when the user asked to
// raise them; `averages` is read only when the user chose to even the field.
void adjustCarValues(RosterRecord& record, const CarChangePlan& plan, const EvenerOptions& options,
                     const FieldAverages& averages);

// adjustCarValues for the records of a run, which keeps what it made: a field's new value
// depends on its value alone where the car does not change (and always for the aggression
// fields), so each such value from 0 to 999 is worked out once a field and then looked up.
class CarValueWork {
 public:
  CarValueWork(const EvenerOptions& options, const FieldAverages& averages)
      : options_(options), averages_(averages) {}
  void adjust(RosterRecord& record, const CarChangePlan& plan);

 private:
  static constexpr int KEPT_VALUES = 1000;  // 0 to 999, what three columns usually hold
  void setWithoutChange(RosterRecord& record, int k, Integer value) {
    if (value < 0 || value >= KEPT_VALUES) {
      record.setValueNumber(k, madeWithoutChange(k, value));
      return;
    }
    ValueColumns& kept = kept_[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(value)];
    if (kept[VALUE_FIELD_WIDTH] == 0) makeKept(k, value, kept);
    record.setValueColumns(k, kept);
  }
  void makeKept(int k, Integer value, ValueColumns& kept) const;
  Integer madeWithoutChange(int k, Integer value) const;

  const EvenerOptions& options_;
  const FieldAverages& averages_;
  // Field k's new columns for value v at [k - 1][v] (32,000 bytes); a 0 in place of the blank
  // after them: not made yet.
  std::array<std::array<ValueColumns, KEPT_VALUES>, VALUE_FIELD_COUNT> kept_{};
};

}  // namespace rosterprep
