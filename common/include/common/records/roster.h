// The roster's driver record by column, its number fields, the reader that hands out the
// roster's pieces, and the rewrite pass that copies a roster line for line while a program
// works on each driver record.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "common/files/line_files.h"
#include "common/text/fast_bytes.h"
#include "common/text/text.h"

namespace rosterprep {

// The fields of a driver record, in the order of their columns.
enum class RosterField : std::uint8_t {
  recordTag,
  carNumber,
  flagA,
  flagB,
  flagC,
  perf1Low,
  perf1High,
  perf2Low,
  perf2High,
  perf3Low,
  perf3High,
  aggressionLow,
  aggressionHigh,
  driverName,
};
inline constexpr int ROSTER_FIELD_COUNT = 14;

struct RosterColumn {
  RosterField field;
  int first;  // 1-based column
  int width;  // the name: to the end of the piece, at most 80 columns in all
};

// DINFOxx12 A B C 1lo 1hi 2lo 2hi 3lo 3hi alo ahi NAME... (one blank before each from flagA on)
inline constexpr std::array<RosterColumn, ROSTER_FIELD_COUNT> ROSTER_COLUMNS = {{
    {RosterField::recordTag, 1, 7},
    {RosterField::carNumber, 8, 2},
    {RosterField::flagA, 11, 1},
    {RosterField::flagB, 13, 1},
    {RosterField::flagC, 15, 1},
    {RosterField::perf1Low, 17, 3},
    {RosterField::perf1High, 21, 3},
    {RosterField::perf2Low, 25, 3},
    {RosterField::perf2High, 29, 3},
    {RosterField::perf3Low, 33, 3},
    {RosterField::perf3High, 37, 3},
    {RosterField::aggressionLow, 41, 3},
    {RosterField::aggressionHigh, 45, 3},
    {RosterField::driverName, 49, TEXT_MAX - 48},
}};

constexpr const RosterColumn& columnOf(RosterField field) {
  return ROSTER_COLUMNS[static_cast<std::size_t>(field)];
}
// Whether a blank stands in front of the field's columns (the separators 10, 12, ..., 48).
constexpr bool followsSeparator(RosterField field) {
  return field >= RosterField::flagA;
}

// The table holds every field in order, each right behind the one before or its separator.
constexpr bool columnsAbut() {
  for (std::size_t i = 0; i < ROSTER_COLUMNS.size(); ++i) {
    const RosterColumn& c = ROSTER_COLUMNS[i];
    if (static_cast<std::size_t>(c.field) != i) return false;
    int expected = i == 0 ? 1
                          : ROSTER_COLUMNS[i - 1].first + ROSTER_COLUMNS[i - 1].width +
                                (followsSeparator(c.field) ? 1 : 0);
    if (c.first != expected) return false;
  }
  return ROSTER_COLUMNS.back().first - 1 + ROSTER_COLUMNS.back().width == TEXT_MAX;
}
static_assert(columnsAbut());

// The first column of the name: a piece longer than this holds every field before it whole.
inline constexpr int NAME_FIRST = columnOf(RosterField::driverName).first;

// The field's columns in a piece, as subText takes them: shorter or empty past its end.
constexpr std::string_view fieldOf(std::string_view piece, RosterField field) {
  return subView(piece, columnOf(field).first, columnOf(field).width);
}

// Value field k of the record: the performance fields 1 perf1Low .. 6 perf3High, then
// 7 aggressionLow and 8 aggressionHigh.
inline constexpr int PERFORMANCE_FIELD_COUNT = 6;
inline constexpr int VALUE_FIELD_COUNT = 8;
inline constexpr int VALUE_FIELD_WIDTH = 3;
constexpr RosterField valueField(int k) {
  return static_cast<RosterField>(static_cast<int>(RosterField::perf1Low) + k - 1);
}
static_assert(valueField(VALUE_FIELD_COUNT) == RosterField::aggressionHigh);
// Whether value field k (1 to 8) is a low field (limit 998 above) or a high one (999).
inline bool isLowField(int k) {
  return (k & 1) != 0;
}

inline constexpr Integer LOW_VALUE_MAX = 998;
inline constexpr Integer HIGH_VALUE_MAX = 999;
inline constexpr Integer LOW_VALUE_MIN = 1;
inline constexpr Integer HIGH_VALUE_MIN = 2;

// The tag that begins a driver line.
inline constexpr std::string_view DRIVER_TAG = "DINFO";

// The number-field rule, by which the value fields, the settings line's percentage and the car
// numbers are read: one leading blank dropped, the rest read with parseInteger: "045" 45,
// " 45" 45, "  7" 0.
inline Integer parseFieldNumber(std::string_view bytes) {
  if (!bytes.empty() && bytes[0] == ' ') bytes.remove_prefix(1);
  return parseShortIntegerBytes(bytes);
}

// The value fields of a record, field k at k - 1.
using ValueNumbers = std::array<Integer, VALUE_FIELD_COUNT>;
// A value field's three columns as written, and the blank that follows every value field.
using ValueColumns = std::array<char, VALUE_FIELD_WIDTH + 1>;
// The columns a value field is written with: the last three characters of integerText(n),
// then the blank: 7 "  7 ", 998 "998 ", 1234 "234 ".
ValueColumns valueColumnsOf(Integer n);
// The three columns alone, as a text.
TextValue formatFieldNumber(Integer n);
// The one other reading of a value field, beside RosterRecord::valueNumbers, and for the
// report of what a run changed (--changes) alone: the number its columns hold, blanks around it
// dropped, so "  7" is 7 here where the programs read 0 ("045" 45, " -5" -5); nothing when they
// hold no number ("  x", "   ").
std::optional<int> valueFieldForReport(std::string_view bytes);

// A driver record: the bytes of its piece in one buffer at the table's columns, each field a
// view of them. A value field written takes its three columns even where the piece was short.
class RosterRecord {
 public:
  RosterRecord() : bytes_{} {}  // the empty piece
  explicit RosterRecord(std::string_view piece);
  explicit RosterRecord(const TextValue& piece);
  // A piece the reader handed out, copied with one copy of fixed size.
  explicit RosterRecord(const struct RosterPiece& piece);

  std::string_view field(RosterField f) const;
  // The one reading of the value fields for the programs (valueFieldForReport is the report's):
  // fields 1 to `count`, each by the number-field rule (parseFieldNumber of its columns, as
  // field() gives them); those past `count` unspecified.
  // The usual fields, three digits each, are read all at once where the piece holds them.
  ValueNumbers valueNumbers(int count = VALUE_FIELD_COUNT) const {
    assert(count >= 1 && count <= VALUE_FIELD_COUNT);
    constexpr int first = columnOf(valueField(1)).first - 1;
    static_assert(VALUE_FIELD_WIDTH + 1 == 4 && first + 32 <= TEXT_MAX);
    ValueNumbers values{};
    if (pieceLength_ >= first + 4 * count - 1 &&
        fast::threeDigitFields(bytes_.data() + first, count, values.data())) {
      return values;
    }
    return eachValueNumber(count);
  }
  // The one writing of them: value field k's columns, and the blank after them, as
  // valueColumnsOf made them; the field then takes its three columns even where the piece
  // was short.
  void setValueColumns(int k, const ValueColumns& columns) {
    assert(k >= 1 && k <= VALUE_FIELD_COUNT && columns[VALUE_FIELD_WIDTH] == ' ');
    std::memcpy(bytes_.data() + (columnOf(valueField(k)).first - 1), columns.data(),
                columns.size());
    writtenValues_ = static_cast<std::uint16_t>(writtenValues_ | 1u << (k - 1));
  }
  void setValueNumber(int k, Integer n) { setValueColumns(k, valueColumnsOf(n)); }
  // Whether the piece reached the name: every other field whole, and the record as written
  // is its buffer with blanks in the separators.
  bool holdsEveryColumn() const { return pieceLength_ >= NAME_FIRST - 2; }
  // For holdsEveryColumn only: the record as written, a view of its buffer.
  std::string_view inColumns() const;

 private:
  // valueNumbers field by field.
  ValueNumbers eachValueNumber(int count) const;

  // Every byte set by each constructor: copied, or 0 past a piece shorter than TEXT_MAX.
  std::array<char, TEXT_MAX> bytes_;
  std::uint8_t pieceLength_ = 0;
  std::uint16_t writtenValues_ = 0;  // bit k - 1 for value field k
};

// The fields one after the other with a blank before each from flagA on, no line end: the
// rule the record is written by. Returns the length; `out` holds at least 2 * TEXT_MAX bytes.
std::size_t joinRosterFields(const RosterRecord& record, char* out);
// The same bytes to `slot`: the buffer as it lies for a record that holds every column.
OpStatus writeRosterRecord(LineFiles& files, int slot, const RosterRecord& record);

// One piece of the roster as the reader handed it out.
struct RosterPiece {
  // At most 80, no CR, LF or 0 byte; a view of the slot's bytes, valid until the next read,
  // with PIECE_MAX bytes readable from its start.
  std::string_view bytes;
  bool beginsLine = true;
  // Begins its line and filled the read's 80 bytes: what the rewrite and TUNEPICK take for a
  // driver record. The rest of a long line never is one, whatever it begins with.
  bool isDriverRecord = false;
  bool endsLine = false;        // a CR ended it: the rewrite writes CR LF after it
  bool endsRoster = false;      // the read found no byte after it, or failed (the status tells)
  OpStatus status = STATUS_OK;  // of the read that gave it
};

// The averages' rule, kept apart from isDriverRecord: a short line that begins with "DINFO"
// counts for the averages, yet the rewrite copies it as text.
inline bool beginsWithDriverTag(const RosterPiece& piece) {
  // A compare of fixed size, which the compiler does in place of a library call.
  return piece.beginsLine && piece.bytes.size() >= DRIVER_TAG.size() &&
         std::memcmp(piece.bytes.data(), DRIVER_TAG.data(), DRIVER_TAG.size()) == 0;
}

// Reads a roster slot piece by piece: `RosterReader reader(files);` then
// `for (;;) { RosterPiece p = reader.next(); ...; if (p.endsRoster) break; }`.
class RosterReader {
 public:
  explicit RosterReader(LineFiles& files, int slot = SLOT_ROSTER) : files_(files), slot_(slot) {}
  RosterPiece next();

 private:
  LineFiles& files_;
  int slot_;
  bool atLineStart_ = true;
};

// The driver records of a roster slot one after the other, as TUNEPICK and the reports walk
// them: every other line, and the rest of a record's line, passed over.
class DriverRecordReader {
 public:
  explicit DriverRecordReader(LineFiles& files, int slot = SLOT_ROSTER) : reader_(files, slot) {}

  // On to the next driver record: false at the end of the roster or after a failed read, which
  // status() then tells apart.
  bool next() {
    for (;;) {
      RosterPiece piece = reader_.next();
      if (piece.beginsLine) ++line_;
      if (piece.isDriverRecord) {
        piece_ = piece.bytes;
        return true;
      }
      if (piece.endsRoster) {
        status_ = piece.status;
        return false;
      }
    }
  }
  // The record's piece, valid until the slot's next read.
  std::string_view piece() const { return piece_; }
  std::string_view carNumber() const { return fieldOf(piece_, RosterField::carNumber); }
  // The number of the line the record begins, counted from 1 as the reader finds lines.
  long line() const { return line_; }
  // Once next() gave false: STATUS_END_OF_FILE at the roster's end, else the failed read's.
  OpStatus status() const { return status_; }

 private:
  RosterReader reader_;
  std::string_view piece_;
  long line_ = 0;
  OpStatus status_ = STATUS_OK;
};

// The per-record work of a program: called for each driver record with its fields, between
// the read and the write; it may change the value fields.
class DriverRecordWork {
 public:
  virtual ~DriverRecordWork() = default;
  virtual void onDriverRecord(RosterRecord& record) = 0;
};

// How a rewrite pass ended: `status` 0 when the master roster was read to its end and every
// piece written; else the status of the first read or write that failed, and `slot` the slot
// it failed on (SLOT_ROSTER or SLOT_OUTPUT).
struct RewriteEnd {
  OpStatus status = STATUS_OK;
  int slot = 0;
};

// Reads the master roster on SLOT_ROSTER and writes the output on SLOT_OUTPUT: a driver
// record is worked on and rewritten (no line end); every other piece is copied as read, a
// piece that ends its line with CR LF. The pass stops at the first read or write that fails;
// the piece a read failed in is not written. The caller puts the output in place only when
// the pass ended with 0.
RewriteEnd rewriteRosterPass(LineFiles& files, DriverRecordWork& work);

}  // namespace rosterprep
