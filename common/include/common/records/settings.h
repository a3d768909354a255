// One settings line per driver record: "CARNO ", the car number, the chance and the change
// percentage as six-character number texts, the direction letter, CR LF.
#pragma once

#include <string_view>

#include "common/files/line_files.h"
#include "common/records/roster.h"
#include "common/text/text.h"

namespace rosterprep {

// Columns of a settings line (1-based first column and width). TUNEPICK writes each number in
// six columns; the readers take only the last of them for the chance, the last two for the
// percentage.
struct SettingsColumns {
  int first;
  int width;
};
// CARNO xx ccccccpppppp d  (tag 1-5, car 7-8, chance 9-14, percentage 15-20, direction 21)
inline constexpr SettingsColumns SETTINGS_TAG{1, 5};
// The tag as TUNEPICK writes it: a plain run never reads it; --update and --check compare it.
inline constexpr std::string_view SETTINGS_TAG_TEXT = "CARNO";
inline constexpr SettingsColumns SETTINGS_CAR_NUMBER{7, 2};
inline constexpr SettingsColumns SETTINGS_CHANCE_WRITTEN{9, 6};
inline constexpr SettingsColumns SETTINGS_CHANCE_READ{14, 1};
inline constexpr SettingsColumns SETTINGS_PERCENT_WRITTEN{15, 6};
inline constexpr SettingsColumns SETTINGS_PERCENT_READ{19, 2};
inline constexpr SettingsColumns SETTINGS_DIRECTION{21, 1};
// The first column after the direction: nothing there is read.
inline constexpr int SETTINGS_UNREAD_FIRST = SETTINGS_DIRECTION.first + SETTINGS_DIRECTION.width;

// The columns of `line` (a shorter or empty view past its end).
constexpr std::string_view settingsColumns(std::string_view line, SettingsColumns columns) {
  return subView(line, columns.first, columns.width);
}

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

// The highest chance and change percentage TUNEPICK takes; every lower answer is taken, 0 and
// negative ones included.
inline constexpr Integer CHANCE_MAX = 9;
inline constexpr Integer CHANGE_PERCENT_MAX = 99;

// Writes the six texts of one settings line, CR LF included, to `slot`.
OpStatus writeSettingsLine(LineFiles& files, int slot, const SettingsRecord& record);
// Reads the next settings line from `slot`; a line too long for one piece keeps its first
// piece and the rest of it is dropped, so the next read starts on the next line. The status of
// the read that ended the line.
OpStatus readSettingsLine(LineFiles& files, int slot, TextValue& settingsLine);
// readSettingsLine that tells a line from the end of the file: 0 for a line (also a last one
// without a line end), STATUS_END_OF_FILE when none was left, else the status of the failed read.
OpStatus readNextSettingsLine(LineFiles& files, int slot, TextValue& settingsLine);
// The fields by column; a line too short for a column gives a shorter or empty view. The views
// are of `settingsLine`, which must outlive them.
SettingsFields splitSettingsLine(const TextValue& settingsLine);
SettingsFields splitSettingsLine(const TextValue&& settingsLine) = delete;

// Whether a direction text (column 21, or a plan's resolved direction) is the one letter.
inline bool directionIs(std::string_view direction, char letter) {
  return direction.size() == 1 && direction[0] == letter;
}

// Two columns as a field number (one leading blank dropped, then parseInteger), the usual
// "12" and " 5" read at once.
inline Integer parseTwoColumns(std::string_view bytes) {
  if (bytes.size() == 2) {
    unsigned tens = static_cast<unsigned char>(bytes[0]) - unsigned{'0'};
    unsigned ones = static_cast<unsigned char>(bytes[1]) - unsigned{'0'};
    if (ones < 10) {
      if (tens < 10) return static_cast<Integer>(tens * 10 + ones);
      if (bytes[0] == ' ') return static_cast<Integer>(ones);
    }
  }
  return parseFieldNumber(bytes);
}

// The chance and the change percentage as the readers take them: column 14 alone through
// parseInteger (a digit reads as itself, anything else as 0), columns 19-20 as a field number.
inline Integer readChance(const SettingsFields& fields) {
  std::string_view column = fields.chanceText;
  if (column.size() != 1) return parseIntegerBytes(column);
  unsigned digit = static_cast<unsigned char>(column[0]) - unsigned{'0'};
  return digit < 10 ? static_cast<Integer>(digit) : Integer{0};
}
inline Integer readChangePercent(const SettingsFields& fields) {
  return parseTwoColumns(fields.changePercentText);
}

// A car number (a settings line's columns 7-8 or a driver record's carNumber) as the car-number
// check reads it: a field number, so "05" and " 5" are 5 and a text that is no number is 0.
// Two columns give CAR_NUMBER_VALUE_MIN to CAR_NUMBER_VALUE_MAX.
inline constexpr Integer CAR_NUMBER_VALUE_MIN = -9;
inline constexpr Integer CAR_NUMBER_VALUE_MAX = 99;
inline Integer carNumberValue(std::string_view carNumber) {
  return parseTwoColumns(carNumber);
}
// The car-number check of the programs: whether a settings line is for the driver record's car.
// Two equal columns read as the same number, so only differing ones are read.
inline bool carNumbersMatch(std::string_view settingsCarNumber, std::string_view rosterCarNumber) {
  if (settingsCarNumber.size() == 2 && rosterCarNumber.size() == 2 &&
      settingsCarNumber[0] == rosterCarNumber[0] && settingsCarNumber[1] == rosterCarNumber[1]) {
    return true;
  }
  return carNumberValue(settingsCarNumber) == carNumberValue(rosterCarNumber);
}

}  // namespace rosterprep
