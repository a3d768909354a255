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

SettingsFields splitSettingsLine(const TextValue& settingsLine) {
  SettingsFields fields;
  fields.tag = subText(settingsLine, 1, 5);
  fields.carNumber = subText(settingsLine, 7, 2);
  fields.chanceText = subText(settingsLine, 14, 1);
  fields.changePercentText = subText(settingsLine, 19, 2);
  fields.direction = subText(settingsLine, 21, 1);
  return fields;
}

}  // namespace rosterprep
