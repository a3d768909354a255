#include "common/settings.h"

namespace rosterprep {

void writeSettingsLine(LineFiles& files, int slot, const SettingsRecord& record) {
  static const TextValue tag("CARNO ");
  static const TextValue lineEnd("\r\n");
  files.writeText(slot, tag);
  files.writeText(slot, record.carNumber);
  files.writeText(slot, integerText(record.chance));
  files.writeText(slot, integerText(record.changePercent));
  files.writeText(slot, record.direction);
  files.writeText(slot, lineEnd);
}

void readSettingsLine(LineFiles& files, const OpStatus& opStatus, int slot,
                      TextValue& settingsLine) {
  files.readLinePiece(slot, settingsLine);
  if (opStatus != STATUS_LINE_FULL) return;
  TextValue rest;
  do {
    files.readLinePiece(slot, rest);
  } while (opStatus == STATUS_LINE_FULL);
}

SettingsRead readNextSettingsLine(LineFiles& files, const OpStatus& opStatus, int slot,
                                  TextValue& settingsLine) {
  readSettingsLine(files, opStatus, slot, settingsLine);
  if (opStatus == STATUS_OK) return SettingsRead::line;
  if (opStatus != STATUS_END_OF_FILE) return SettingsRead::failed;
  return settingsLine.length() > 0 ? SettingsRead::line : SettingsRead::end;
}

SettingsFields splitSettingsLine(const TextValue& settingsLine) {
  const TextValue& s = settingsLine;
  if (s.length() >= 21) {
    // The usual line holds every column: fixed-size copies.
    return SettingsFields{
        TextValue::copyOfExactly<5>(s.data()), TextValue::copyOfExactly<2>(s.data() + 6),
        TextValue::copyOfExactly<1>(s.data() + 13), TextValue::copyOfExactly<2>(s.data() + 18),
        TextValue::copyOfExactly<1>(s.data() + 20)};
  }
  return SettingsFields{subText(s, 1, 5), subText(s, 7, 2), subText(s, 14, 1), subText(s, 19, 2),
                        subText(s, 21, 1)};
}

}  // namespace rosterprep
