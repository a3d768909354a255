// The new texts of one driver record's value fields in the evener: the per-car change, the
// pull toward the field averages, the aggression rescale, the limits.
#pragma once

#include "adjuster/car_change.h"
#include "common/roster.h"
#include "evener/evener_dialogue.h"
#include "evener/field_averages.h"

namespace rosterprep {

// Rewrites the six performance fields, and the two aggression fields when the user asked to
// raise them; `averages` is read only when the user chose to even the field.
void adjustCarValues(RosterRecord& record, const CarChangePlan& plan, const EvenerOptions& options,
                     const FieldAverages& averages);

}  // namespace rosterprep
