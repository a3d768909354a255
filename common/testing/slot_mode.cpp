/*
 * Asks the line files themselves, with no range check here.
 */
#include "common/testing/slot_mode.h"

namespace rosterprep {

SlotMode slotMode(const LineFiles& files, int slot) {
  return files.mode(slot);
}

}  // namespace rosterprep
