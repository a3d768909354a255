// What a line files' slot is open for, which only the tests look at.
#pragma once

#include "common/files/line_files.h"

namespace rosterprep {

// The mode of `slot`: closed outside 1 to 3.
SlotMode slotMode(const LineFiles& files, int slot);

}  // namespace rosterprep
