#include "common/records/roster.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace rosterprep {

namespace {

// The columns of each usual value 0 to 999: its digits right-aligned, blanks in front, and the
// blank after the field.
constexpr auto USUAL_VALUE_COLUMNS = [] {
  std::array<ValueColumns, 1000> columns{};
  for (int n = 0; n < 1000; ++n) {
    columns[n] = {n >= 100 ? static_cast<char>('0' + n / 100) : ' ',
                  n >= 10 ? static_cast<char>('0' + n / 10 % 10) : ' ',
                  static_cast<char>('0' + n % 10), ' '};
  }
  return columns;
}();

}  // namespace

ValueColumns valueColumnsOf(Integer n) {
  if (n >= 0 && n <= 999) return USUAL_VALUE_COLUMNS[static_cast<std::size_t>(n)];
  char digits[6];
  writeIntegerText(n, digits);
  return {digits[3], digits[4], digits[5], ' '};
}

std::optional<int> valueFieldForReport(std::string_view bytes) {
  std::string_view number = withoutBlanks(bytes);
  bool negative = !number.empty() && number[0] == '-';
  std::string_view digits = number.substr(negative ? 1 : 0);
  if (digits.empty()) return std::nullopt;
  int value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

TextValue formatFieldNumber(Integer n) {
  return TextValue::copyOfExactly<VALUE_FIELD_WIDTH>(valueColumnsOf(n).data());
}

namespace {

// The separator columns, blanked in a record's buffer so that a record holding every column
// is written as it lies.
constexpr auto SEPARATOR_COLUMNS = [] {
  std::array<int, ROSTER_FIELD_COUNT - 2> columns{};
  int n = 0;
  for (const RosterColumn& c : ROSTER_COLUMNS) {
    if (followsSeparator(c.field)) columns[n++] = c.first - 1;
  }
  return columns;
}();

void blankSeparators(std::array<char, TEXT_MAX>& bytes) {
  for (int column : SEPARATOR_COLUMNS) bytes[static_cast<std::size_t>(column - 1)] = ' ';
}

}  // namespace

RosterRecord::RosterRecord(std::string_view piece)
    : bytes_{},
      pieceLength_(static_cast<std::uint8_t>(std::min<std::size_t>(piece.size(), TEXT_MAX))) {
  if (pieceLength_ > 0) std::memcpy(bytes_.data(), piece.data(), pieceLength_);
  blankSeparators(bytes_);
}

RosterRecord::RosterRecord(const TextValue& piece)
    : pieceLength_(static_cast<std::uint8_t>(piece.length())) {
  // The text's cell holds 80 readable bytes whatever its length: one copy of fixed size.
  std::memcpy(bytes_.data(), piece.data(), TEXT_MAX);
  blankSeparators(bytes_);
}

RosterRecord::RosterRecord(const RosterPiece& piece)
    : pieceLength_(static_cast<std::uint8_t>(piece.bytes.size())) {
  static_assert(PIECE_MAX == TEXT_MAX);
  std::memcpy(bytes_.data(), piece.bytes.data(), TEXT_MAX);
  blankSeparators(bytes_);
}

std::string_view RosterRecord::field(RosterField f) const {
  const RosterColumn& c = columnOf(f);
  int length = c.width;
  if (pieceLength_ < c.first - 1 + c.width) {
    // Past the end of the piece, but for a value field written since.
    int k = static_cast<int>(f) - static_cast<int>(RosterField::perf1Low) + 1;
    bool written = k >= 1 && k <= VALUE_FIELD_COUNT && (writtenValues_ >> (k - 1) & 1) != 0;
    if (!written) length = std::clamp(pieceLength_ - (c.first - 1), 0, c.width);
  }
  return std::string_view(bytes_.data() + (c.first - 1), static_cast<std::size_t>(length));
}

ValueNumbers RosterRecord::eachValueNumber(int count) const {
  ValueNumbers values{};
  for (int k = 1; k <= count; ++k) values[k - 1] = parseFieldNumber(field(valueField(k)));
  return values;
}

std::string_view RosterRecord::inColumns() const {
  assert(holdsEveryColumn());
  return std::string_view(bytes_.data(), std::max<std::size_t>(pieceLength_, NAME_FIRST - 1));
}

std::size_t joinRosterFields(const RosterRecord& record, char* out) {
  std::size_t used = 0;
  for (const RosterColumn& c : ROSTER_COLUMNS) {
    if (followsSeparator(c.field)) out[used++] = ' ';
    std::string_view bytes = record.field(c.field);
    std::memcpy(out + used, bytes.data(), bytes.size());
    used += bytes.size();
  }
  return used;
}

OpStatus writeRosterRecord(LineFiles& files, int slot, const RosterRecord& record) {
  if (!record.holdsEveryColumn()) {
    char line[2 * TEXT_MAX];
    return files.writeBytes(slot, std::string_view(line, joinRosterFields(record, line)));
  }
  // Made in the slot's buffer: the record's TEXT_MAX bytes in one copy of fixed size, its
  // length taken.
  std::string_view columns = record.inColumns();
  char* room = nullptr;
  OpStatus status = files.outputRoom(slot, columns.size(), room);
  if (room == nullptr) return status;
  std::memcpy(room, columns.data(), TEXT_MAX);
  files.commitOutput(slot, columns.size());
  return STATUS_OK;
}

RosterPiece RosterReader::next() {
  RosterPiece piece;
  OpStatus status = files_.viewLinePiece(slot_, piece.bytes);
  piece.beginsLine = atLineStart_;
  piece.isDriverRecord = atLineStart_ && status == STATUS_LINE_FULL;
  piece.endsLine = status == STATUS_OK;
  piece.endsRoster = status != STATUS_OK && status != STATUS_LINE_FULL;
  piece.status = status;
  atLineStart_ = status != STATUS_LINE_FULL;
  return piece;
}

namespace {

// A piece as read, and CR LF when it ends its line, made straight in the output slot's buffer.
OpStatus writePiece(LineFiles& files, const RosterPiece& piece) {
  std::size_t length = piece.bytes.size() + (piece.endsLine ? 2 : 0);
  char* room = nullptr;
  OpStatus status = files.outputRoom(SLOT_OUTPUT, length, room);
  if (room == nullptr) return status;
  std::memcpy(room, piece.bytes.data(), PIECE_MAX);  // readable, and room for them
  if (piece.endsLine) std::memcpy(room + piece.bytes.size(), "\r\n", 2);
  files.commitOutput(SLOT_OUTPUT, length);
  return STATUS_OK;
}

}  // namespace

RewriteEnd rewriteRosterPass(LineFiles& files, DriverRecordWork& work) {
  RosterReader reader(files);
  for (;;) {
    RosterPiece piece = reader.next();
    OpStatus written = STATUS_OK;
    if (piece.isDriverRecord) {
      RosterRecord record(piece);
      work.onDriverRecord(record);
      written = writeRosterRecord(files, SLOT_OUTPUT, record);
    } else if (piece.endsRoster && isReadFailure(piece.status)) {
      // A read that failed ends the pass before its piece, which may be cut short, is written.
      return {piece.status, SLOT_ROSTER};
    } else {
      written = writePiece(files, piece);
    }
    if (written != STATUS_OK) return {written, SLOT_OUTPUT};
    if (piece.endsRoster) return {STATUS_OK, 0};
  }
}

}  // namespace rosterprep
