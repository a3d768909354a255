// The settings editor: walks the master roster, asks for each driver record the chance, the
// change percentage and the direction, and writes one settings line per record.
#pragma once

#include "common/program/runtime.h"

namespace rosterprep {

void runTunepick(Runtime& runtime);

// What --help and --version say about it.
extern const ProgramUsage TUNEPICK_USAGE;

}  // namespace rosterprep
