// How TUNEPICK walks the roster and asks about one car, shared by its plain run and its update
// of a settings file.
#pragma once

#include <string_view>

#include "common/roster.h"
#include "common/runtime.h"
#include "common/settings.h"

namespace rosterprep {

// Reads on to the next driver record, false at the end of the roster. Other lines and the
// rest of a long line are passed over; the piece is valid until the next read.
bool readNextDriverRecord(RosterReader& reader, std::string_view& rosterPiece);

// Clears the screen, shows the driver record's car number and name and asks the chance, the
// change percentage and the direction, each again until it is taken: the car's settings.
SettingsRecord askCarSettings(Console& console, std::string_view rosterPiece);

}  // namespace rosterprep
