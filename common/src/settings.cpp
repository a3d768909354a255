/*
 * Writes a settings record as one line straight into a file slot's output buffer, and reads such a
 * line back and cuts it into fields by column. Of a line too long for one text only the first
 * piece is kept; the rest is read and dropped so that the next read starts at a new line.
 */
#include "common/settings.h"

#include <cstring>

namespace rosterprep {

OpStatus writeSettingsLine(LineFiles& files, int slot, const SettingsRecord& record) {
  // The line made in the slot's buffer: the same bytes as one write of a text.
  constexpr std::string_view tag = "CARNO ";
  // Two views of at most a text each, and 20 bytes of tag, numbers and line end.
  static_assert(6 + 12 + 2 + 2 * TEXT_MAX <= OUTPUT_ROOM_MAX);
  // The 12 is two numbers of six characters and the 2 is CR LF: a car number of 2 and a direction
  // of 5 make 6 + 2 + 12 + 5 + 2 = 27 bytes.
  std::size_t length = tag.size() + record.carNumber.size() + 12 + record.direction.size() + 2;
  OpStatus status = STATUS_OK;
  char* line = files.outputRoom(slot, length, status);
  if (line == nullptr) return status;
  std::size_t used = 0;
  auto add = [line, &used](std::string_view bytes) {
    std::memcpy(line + used, bytes.data(), bytes.size());
    used += bytes.size();
  };
  add(tag);
  add(record.carNumber);
  writeIntegerText(record.chance, line + used);
  writeIntegerText(record.changePercent, line + used + 6);
  used += 12;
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
    // The status returned is that of the last piece, so a failure while skipping fails the whole
    // line.
    status = files.readLinePiece(slot, rest);
  } while (status == STATUS_LINE_FULL);
  return status;
}

SettingsRead readNextSettingsLine(LineFiles& files, int slot, TextValue& settingsLine) {
  OpStatus status = readSettingsLine(files, slot, settingsLine);
  if (status == STATUS_OK) return SettingsRead::line;
  if (status != STATUS_END_OF_FILE) return SettingsRead::failed;
  // A last line that the file's end cuts off still counts if it holds text.
  return settingsLine.length() > 0 ? SettingsRead::line : SettingsRead::end;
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
