#include "common/records/settings.h"

#include <cstring>

namespace rosterprep {

OpStatus writeSettingsLine(LineFiles& files, int slot, const SettingsRecord& record) {
  // The tag and the blank up to the car number; each number as its six-character text in its
  // written columns, the percentage right behind the chance.
  constexpr auto tagColumns = static_cast<std::size_t>(SETTINGS_CAR_NUMBER.first - 1);
  constexpr auto chanceWidth = static_cast<std::size_t>(SETTINGS_CHANCE_WRITTEN.width);
  constexpr auto percentWidth = static_cast<std::size_t>(SETTINGS_PERCENT_WRITTEN.width);
  static_assert(SETTINGS_TAG_TEXT.size() == SETTINGS_TAG.width && SETTINGS_TAG.first == 1 &&
                tagColumns == SETTINGS_TAG_TEXT.size() + 1);
  static_assert(chanceWidth == 6 && percentWidth == 6 &&
                SETTINGS_PERCENT_WRITTEN.first ==
                    SETTINGS_CHANCE_WRITTEN.first + SETTINGS_CHANCE_WRITTEN.width);
  // The line made in the slot's buffer: the same bytes as one write of a text. Two views of
  // at most a text each, and the tag, the numbers and the line end.
  static_assert(tagColumns + chanceWidth + percentWidth + 2 + 2 * TEXT_MAX <= OUTPUT_ROOM_MAX);
  std::size_t length = tagColumns + record.carNumber.size() + chanceWidth + percentWidth +
                       record.direction.size() + 2;
  char* line = nullptr;
  OpStatus status = files.outputRoom(slot, length, line);
  if (line == nullptr) return status;
  std::size_t used = 0;
  auto add = [line, &used](std::string_view bytes) {
    std::memcpy(line + used, bytes.data(), bytes.size());
    used += bytes.size();
  };
  add(SETTINGS_TAG_TEXT);
  add(" ");
  add(record.carNumber);
  writeIntegerText(record.chance, line + used);
  writeIntegerText(record.changePercent, line + used + chanceWidth);
  used += chanceWidth + percentWidth;
  add(record.direction);
  add("\r\n");
  files.commitOutput(slot, used);
  return STATUS_OK;
}

OpStatus readSettingsLine(LineFiles& files, int slot, TextValue& settingsLine) {
  OpStatus status = files.readLinePiece(slot, settingsLine);
  if (status != STATUS_LINE_FULL) return status;
  TextValue rest;
  do {
    status = files.readLinePiece(slot, rest);
  } while (status == STATUS_LINE_FULL);
  return status;
}

OpStatus readNextSettingsLine(LineFiles& files, int slot, TextValue& settingsLine) {
  OpStatus status = readSettingsLine(files, slot, settingsLine);
  if (status == STATUS_END_OF_FILE && settingsLine.length() > 0) return STATUS_OK;
  return status;
}

SettingsFields splitSettingsLine(const TextValue& settingsLine) {
  std::string_view s = settingsLine.view();
  if (s.size() >= SETTINGS_UNREAD_FIRST - 1) {
    // Every column there: each field at its place, whole.
    auto whole = [&s](SettingsColumns c) {
      return std::string_view(s.data() + (c.first - 1), static_cast<std::size_t>(c.width));
    };
    return SettingsFields{whole(SETTINGS_TAG), whole(SETTINGS_CAR_NUMBER),
                          whole(SETTINGS_CHANCE_READ), whole(SETTINGS_PERCENT_READ),
                          whole(SETTINGS_DIRECTION)};
  }
  return SettingsFields{settingsColumns(s, SETTINGS_TAG), settingsColumns(s, SETTINGS_CAR_NUMBER),
                        settingsColumns(s, SETTINGS_CHANCE_READ),
                        settingsColumns(s, SETTINGS_PERCENT_READ),
                        settingsColumns(s, SETTINGS_DIRECTION)};
}

}  // namespace rosterprep
