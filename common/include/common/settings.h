// One settings line per driver record: "CARNO ", the car number, the chance and the change
// percentage as six-character number texts, the direction letter, CR LF.
#pragma once

#include <string_view>

#include "common/line_files.h"
#include "common/text.h"

namespace rosterprep {

// A settings line as TUNEPICK writes it.
struct SettingsRecord {
  std::string_view carNumber;  // 7-8, the driver record's carNumber unchanged
  Integer chance = 0;          // 9-14
  Integer changePercent = 0;   // 15-20
  std::string_view direction;  // 21: "B", "W" or "E"
};

// A settings line as the readers take it apart, each field a view of its columns in the line.
struct SettingsFields {
  std::string_view tag;                // 1-5, never compared
  std::string_view carNumber;          // 7-8
  std::string_view chanceText;         // 14 alone
  std::string_view changePercentText;  // 19-20
  std::string_view direction;          // 21
};

// Writes the six texts of one settings line, CR LF included, to `slot`.
void writeSettingsLine(LineFiles& files, int slot, const SettingsRecord& record);
// Reads the next settings line from `slot`; a line too long for one piece keeps its first
// piece and the rest of it is dropped, so the next read starts on the next line. opStatus is
// left as the read that ended the line set it.
void readSettingsLine(LineFiles& files, const OpStatus& opStatus, int slot,
                      TextValue& settingsLine);
// The fields by column; a line too short for a column gives a shorter or empty view. The views
// are of `settingsLine`, which must outlive them.
SettingsFields splitSettingsLine(const TextValue& settingsLine);
SettingsFields splitSettingsLine(const TextValue&& settingsLine) = delete;

}  // namespace rosterprep
