// The options of the two programs that rewrite the roster, adjuster and evener: --check of the
// settings file their usage names, and --changes [--csv], what their last run changed.
#pragma once

#include <array>

#include "common/program/arguments.h"

namespace rosterprep {

extern const std::array<ProgramOption, 2> ROSTER_PROGRAM_OPTIONS;

}  // namespace rosterprep
