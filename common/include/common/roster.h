// The roster's driver record by column, its number fields, and the rewrite pass that copies a
// roster line for line while a program works on each driver record.
#pragma once

#include "common/line_files.h"
#include "common/text.h"

namespace rosterprep {

// Columns of a driver line (1-based); separators at 10, 12, 14, 16, 20, ..., 48 are blanks.
struct RosterRecord {
  TextValue recordTag;       // 1-7: "DINFO" and two carried characters
  TextValue carNumber;       // 8-9: " 7", "12"
  TextValue flagA;           // 11
  TextValue flagB;           // 13
  TextValue flagC;           // 15
  TextValue perf1Low;        // 17-19
  TextValue perf1High;       // 21-23
  TextValue perf2Low;        // 25-27
  TextValue perf2High;       // 29-31
  TextValue perf3Low;        // 33-35
  TextValue perf3High;       // 37-39
  TextValue aggressionLow;   // 41-43
  TextValue aggressionHigh;  // 45-47
  TextValue driverName;      // 49 to the end of the piece
};

inline constexpr Integer LOW_VALUE_MAX = 998;
inline constexpr Integer HIGH_VALUE_MAX = 999;
inline constexpr Integer LOW_VALUE_MIN = 1;
inline constexpr Integer HIGH_VALUE_MIN = 2;

// The tag that begins a driver line.
inline constexpr std::string_view DRIVER_TAG = "DINFO";

// Value field k of the record: the performance fields 1 perf1Low .. 6 perf3High, then
// 7 aggressionLow and 8 aggressionHigh.
inline constexpr int PERFORMANCE_FIELD_COUNT = 6;
TextValue& valueField(RosterRecord& record, int k);
const TextValue& valueField(const RosterRecord& record, int k);
// Whether value field k (1 to 8) is a low field (limit 998 above) or a high one (999).
inline bool isLowField(int k) {
  return k % 2 == 1;
}

// Whether a piece just read is a driver record: the first piece of its line (as LinePosition
// tells) that filled the reading budget. The tag is not looked at.
inline bool isDriverRecordPiece(bool pieceBeganLine, OpStatus readStatus) {
  return pieceBeganLine && readStatus == STATUS_LINE_FULL;
}

// Each field the substring of its columns; driverName from column 49 to the end of the piece.
RosterRecord splitRosterRecord(const TextValue& rosterPiece);
// One leading blank dropped, the rest read with parseInteger: "045" 45, " 45" 45, "  7" 0.
inline Integer parseFieldNumber(const TextValue& text) {
  std::string_view bytes = text.view();
  if (!bytes.empty() && bytes[0] == ' ') bytes.remove_prefix(1);
  return parseShortIntegerBytes(bytes);
}
// The last three characters of integerText(n): 7 "  7", 998 "998", 1234 "234".
TextValue formatFieldNumber(Integer n);
// The fields one after the other with a blank before each from flagA on, no line end.
void writeRosterRecord(LineFiles& files, int slot, const RosterRecord& record);

// The per-record work of a program: called for each driver record with its fields, between
// the split and the write; it may change the fields.
class DriverRecordWork {
 public:
  virtual ~DriverRecordWork() = default;
  virtual void onDriverRecord(RosterRecord& record) = 0;
};

enum class RewriteEnd {
  completed,    // the source was read to its end (or a read failed) and everything written
  writeFailed,  // a write to the output failed; opStatus holds its status
};

// Reads the source roster on SLOT_ROSTER piece by piece and writes the output on SLOT_OUTPUT:
// the first piece of a line that fills up is a driver record (split, worked on, rewritten, no
// line end); every other piece is copied as read, a piece that ends its line with CR LF.
// Pieces after the first of a long line are never driver records.
RewriteEnd rewriteRosterPass(LineFiles& files, const OpStatus& opStatus, DriverRecordWork& work);

}  // namespace rosterprep
