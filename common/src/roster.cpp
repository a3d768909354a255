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
  // Each field made in place from its columns: the record is built once, not cleared first.
  auto columns = [&rosterPiece](Integer first, Integer count) {
    return subText(rosterPiece, first, count);
  };
  return RosterRecord{columns(1, 7),  columns(8, 2),        columns(11, 1), columns(13, 1),
                      columns(15, 1), columns(17, 3),       columns(21, 3), columns(25, 3),
                      columns(29, 3), columns(33, 3),       columns(37, 3), columns(41, 3),
                      columns(45, 3), columns(49, TEXT_MAX)};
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
