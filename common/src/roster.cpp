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

namespace {

// subText(piece, FIRST, COUNT): a fixed-size copy when the piece holds all the columns, as a
// driver record's piece always does up to the aggression fields.
template <int FIRST, int COUNT>
TextValue columns(const TextValue& piece) {
  if (piece.length() >= FIRST - 1 + COUNT) {
    return TextValue::copyOfExactly<COUNT>(piece.data() + (FIRST - 1));
  }
  return subText(piece, FIRST, COUNT);
}

}  // namespace

RosterRecord splitRosterRecord(const TextValue& rosterPiece) {
  // Each field made in place from its columns: the record is built once, not cleared first.
  // The name copies the rest of the 81-byte cell at once, however much of it is the piece's.
  const TextValue& p = rosterPiece;
  constexpr int nameStart = 48;
  TextValue name = p.length() > nameStart
                       ? TextValue::copyOfFirst<TEXT_MAX - nameStart>(
                             p.data() + nameStart, static_cast<std::size_t>(p.length() - nameStart))
                       : TextValue();
  return RosterRecord{columns<1, 7>(p),  columns<8, 2>(p),
                      columns<11, 1>(p), columns<13, 1>(p),
                      columns<15, 1>(p), columns<17, 3>(p),
                      columns<21, 3>(p), columns<25, 3>(p),
                      columns<29, 3>(p), columns<33, 3>(p),
                      columns<37, 3>(p), columns<41, 3>(p),
                      columns<45, 3>(p), name};
}

TextValue formatFieldNumber(Integer n) {
  if (n >= 0 && n <= 999) {
    // The usual value: its digits right-aligned in three columns, blanks in front.
    char field[3] = {n >= 100 ? static_cast<char>('0' + n / 100) : ' ',
                     n >= 10 ? static_cast<char>('0' + n / 10 % 10) : ' ',
                     static_cast<char>('0' + n % 10)};
    return TextValue::copyOfExactly<3>(field);
  }
  char digits[6];
  writeIntegerText(n, digits);
  return TextValue::copyOfExactly<3>(digits + 3);
}

namespace {

// Whether every field but the name has the width of its columns, as a record split from a
// full piece has, its number fields rewritten or not.
bool hasColumnWidths(const RosterRecord& r) {
  return r.recordTag.length() == 7 && r.carNumber.length() == 2 && r.flagA.length() == 1 &&
         r.flagB.length() == 1 && r.flagC.length() == 1 && r.perf1Low.length() == 3 &&
         r.perf1High.length() == 3 && r.perf2Low.length() == 3 && r.perf2High.length() == 3 &&
         r.perf3Low.length() == 3 && r.perf3High.length() == 3 && r.aggressionLow.length() == 3 &&
         r.aggressionHigh.length() == 3;
}

}  // namespace

void writeRosterRecord(LineFiles& files, int slot, const RosterRecord& record) {
  // The fields joined first, then written in one go: the same bytes as one write per field.
  const TextValue* const spaced[] = {
      &record.flagA,     &record.flagB,         &record.flagC,          &record.perf1Low,
      &record.perf1High, &record.perf2Low,      &record.perf2High,      &record.perf3Low,
      &record.perf3High, &record.aggressionLow, &record.aggressionHigh, &record.driverName};
  char joined[14 * TEXT_MAX + 12];
  std::size_t used = 0;
  if (hasColumnWidths(record)) {
    // Every field at its own column: copies of fixed size.
    char* line = joined;
    std::memcpy(line, record.recordTag.data(), 7);
    std::memcpy(line + 7, record.carNumber.data(), 2);
    line[9] = line[11] = line[13] = ' ';
    line[10] = record.flagA.data()[0];
    line[12] = record.flagB.data()[0];
    line[14] = record.flagC.data()[0];
    for (int k = 0; k < 8; ++k) {
      char* field = line + 15 + 4 * k;
      field[0] = ' ';
      std::memcpy(field + 1, spaced[3 + k]->data(), 3);
    }
    line[47] = ' ';
    used = 48;
    std::size_t nameLength = static_cast<std::size_t>(record.driverName.length());
    std::memcpy(line + used, record.driverName.data(), nameLength);
    used += nameLength;
  } else {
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
  }
  files.writeBytes(slot, std::string_view(joined, used));
}

RewriteEnd rewriteRosterPass(LineFiles& files, const OpStatus& opStatus, DriverRecordWork& work) {
  static const TextValue lineEnd("\r\n");
  TextValue rosterPiece;
  LinePosition position;
  for (;;) {
    files.readLinePiece(SLOT_ROSTER, rosterPiece);
    OpStatus readStatus = opStatus;
    if (isDriverRecordPiece(position.pieceBeganLine(readStatus), readStatus)) {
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
