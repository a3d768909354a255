// How TUNEPICK walks the roster and asks about one car, shared by its plain run and its update
// of a settings file.
#pragma once

#include "common/line_position.h"
#include "common/runtime.h"
#include "common/settings.h"

namespace rosterprep {

// Reads on to the next driver record, false at the end of the roster. Other lines and the
// rest of a long line are passed over; only the first piece of a line can be a record.
bool readNextDriverRecord(Runtime& runtime, LinePosition& position, TextValue& rosterPiece);

// Clears the screen, shows the driver record's car number and name and asks the chance, the
// change percentage and the direction, each again until it is taken: the car's settings.
SettingsRecord askCarSettings(Console& console, const TextValue& rosterPiece);

}  // namespace rosterprep
