// How TUNEPICK asks about one car, shared by its plain run and its update of a settings file.
#pragma once

#include <string_view>

#include "common/program/runtime.h"
#include "common/records/roster.h"
#include "common/records/settings.h"

namespace rosterprep {

// Clears the screen, shows the driver record's car number and name and asks the chance, the
// change percentage and the direction, each again until it is taken: the car's settings.
SettingsRecord askCarSettings(Console& console, std::string_view rosterPiece);

}  // namespace rosterprep
