#include "common/roster.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "common/line_position.h"

namespace rosterprep {

namespace {

constexpr TextValue RosterRecord::*VALUE_FIELDS[] = {
    &RosterRecord::perf1Low,      &RosterRecord::perf1High,     &RosterRecord::perf2Low,
    &RosterRecord::perf2High,     &RosterRecord::perf3Low,      &RosterRecord::perf3High,
    &RosterRecord::aggressionLow, &RosterRecord::aggressionHigh};

}  // namespace

TextValue& valueField(RosterRecord& record, int k) {
  assert(k >= 1 && k <= 8);
  return record.*VALUE_FIELDS[k - 1];
}

const TextValue& valueField(const RosterRecord& record, int k) {
  assert(k >= 1 && k <= 8);
  return record.*VALUE_FIELDS[k - 1];
}

RosterRecord splitRosterRecord(const TextValue& rosterPiece) {
  RosterRecord r;
  r.recordTag = subText(rosterPiece, 1, 7);
  r.carNumber = subText(rosterPiece, 8, 2);
  r.flagA = subText(rosterPiece, 11, 1);
  r.flagB = subText(rosterPiece, 13, 1);
  r.flagC = subText(rosterPiece, 15, 1);
  r.perf1Low = subText(rosterPiece, 17, 3);
  r.perf1High = subText(rosterPiece, 21, 3);
  r.perf2Low = subText(rosterPiece, 25, 3);
  r.perf2High = subText(rosterPiece, 29, 3);
  r.perf3Low = subText(rosterPiece, 33, 3);
  r.perf3High = subText(rosterPiece, 37, 3);
  r.aggressionLow = subText(rosterPiece, 41, 3);
  r.aggressionHigh = subText(rosterPiece, 45, 3);
  r.driverName = subText(rosterPiece, 49, TEXT_MAX);
  return r;
}

Integer parseFieldNumber(const TextValue& text) {
  if (!text.empty() && text.at(1) == ' ') return parseInteger(subText(text, 2, TEXT_MAX));
  return parseInteger(text);
}

TextValue formatFieldNumber(Integer n) {
  return rightText(integerText(n), 3);
}

void writeRosterRecord(LineFiles& files, int slot, const RosterRecord& record) {
  // The fields joined first, then handed over in texts of at most 80 bytes: the same bytes as
  // one write per field, at a fraction of the calls.
  const TextValue* const spaced[] = {
      &record.flagA,     &record.flagB,         &record.flagC,          &record.perf1Low,
      &record.perf1High, &record.perf2Low,      &record.perf2High,      &record.perf3Low,
      &record.perf3High, &record.aggressionLow, &record.aggressionHigh, &record.driverName};
  char joined[14 * TEXT_MAX + 12];
  std::size_t used = 0;
  auto add = [&joined, &used](const TextValue& text) {
    std::memcpy(joined + used, text.data(), static_cast<std::size_t>(text.length()));
    used += static_cast<std::size_t>(text.length());
  };
  add(record.recordTag);
  add(record.carNumber);
  for (const TextValue* field : spaced) {
    joined[used++] = ' ';
    add(*field);
  }
  std::size_t at = 0;
  do {
    std::size_t n = std::min<std::size_t>(used - at, TEXT_MAX);
    files.writeText(slot, TextValue::copyOf(std::string_view(joined + at, n)));
    at += n;
  } while (at < used);
}

RewriteEnd rewriteRosterPass(LineFiles& files, const OpStatus& opStatus, DriverRecordWork& work) {
  static const TextValue lineEnd("\r\n");
  TextValue rosterPiece;
  LinePosition position;
  for (;;) {
    files.readLinePiece(SLOT_ROSTER, rosterPiece);
    OpStatus readStatus = opStatus;
    if (position.pieceBeganLine(readStatus) && readStatus == STATUS_LINE_FULL) {
      RosterRecord record = splitRosterRecord(rosterPiece);
      work.onDriverRecord(record);
      writeRosterRecord(files, SLOT_OUTPUT, record);
    } else {
      files.writeText(SLOT_OUTPUT, rosterPiece);
      if (readStatus == STATUS_OK) files.writeText(SLOT_OUTPUT, lineEnd);
    }
    // A failed write repeats its status on every later one, so the last write tells.
    if (opStatus != STATUS_OK) return RewriteEnd::writeFailed;
    if (readStatus != STATUS_OK && readStatus != STATUS_LINE_FULL) return RewriteEnd::completed;
  }
}

}  // namespace rosterprep
