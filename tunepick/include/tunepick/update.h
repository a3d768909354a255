// TUNEPICK --update: a settings file put in step with the roster after the field changed. A line
// that is, byte for byte, the line TUNEPICK writes for a car of the roster is kept for it, the
// other cars are asked about, and every other line is dropped.
#pragma once

#include "common/program/arguments.h"
#include "common/program/runtime.h"

namespace rosterprep {

// The update of TUNEPICK.TXT, and of PITPREP2.TXT (the evener's settings); each ends the
// program.
void runTunepickUpdate(Runtime& runtime);
void runTunepickUpdateOfPitprep(Runtime& runtime);

// The option --update [PITPREP2.TXT] as the arguments and --help know it.
extern const ProgramOption TUNEPICK_UPDATE_OPTION;

}  // namespace rosterprep
