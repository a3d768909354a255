// The evener program: its questions, the field averages when the field is evened, then the
// rewrite of the master roster into the working roster with the settings of PITPREP2.TXT.
#pragma once

#include "common/program/runtime.h"

namespace rosterprep {

// The whole run; it always ends the program.
void runEvener(Runtime& runtime);

// What --help and --version say about it.
extern const ProgramUsage EVENER_USAGE;

}  // namespace rosterprep
