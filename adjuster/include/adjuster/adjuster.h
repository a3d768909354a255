// The adjuster program: pairs each driver record of the master roster with the next line of
// the settings file, changes the car's performance values when its draw says so, and writes
// the whole roster to the working roster.
#pragma once

#include "common/program/runtime.h"

namespace rosterprep {

void runAdjuster(Runtime& runtime);

// What --help and --version say about it.
extern const ProgramUsage ADJUSTER_USAGE;

}  // namespace rosterprep
