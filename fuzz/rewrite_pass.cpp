// Fuzz target: the line reader and the rewrite pass over a master roster of arbitrary bytes.
// Checks the pieces against the reading rule, the output against the pass rule, and, for a
// roster whose lines all end in CR LF, that every line keeps its length.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/files/line_files.h"
#include "common/records/roster.h"
#include "fuzz_support.h"

namespace {

using namespace rosterprep;
using namespace rosterprep::fuzz;

// Value field k becomes its number plus k in three columns; a field shorter than three
// columns (a record piece shortened by skipped line feeds) stays as it is.
std::string changedValue(std::string_view field, int k) {
  if (field.size() != 3) return std::string(field);
  return std::string(
      formatFieldNumber(integerAdd(parseFieldNumber(field), static_cast<Integer>(k))).view());
}

class ChangeEveryValue : public DriverRecordWork {
 public:
  void onDriverRecord(RosterRecord& record) override {
    for (const RosterColumn& c : ROSTER_COLUMNS) {
      FUZZ_CHECK(record.field(c.field).size() <= static_cast<std::size_t>(c.width));
    }
    for (int k = 1; k <= 8; ++k) {
      std::string_view field = record.field(valueField(k));
      FUZZ_CHECK(field.size() <= 3);
      if (field.size() == 3) {
        record.setValueNumber(k, integerAdd(parseFieldNumber(field), static_cast<Integer>(k)));
      }
    }
    // The buffer as it lies, which the pass writes for a record that holds every column, is
    // the join of the fields by the rule.
    char joined[2 * TEXT_MAX];
    std::string_view byRule(joined, joinRosterFields(record, joined));
    if (record.holdsEveryColumn()) FUZZ_CHECK(record.inColumns() == byRule);
    ++records;
  }

  int records = 0;
};

struct Columns {
  int first;  // 1-based
  int width;
};
// The fields of a driver record that are written behind a blank, flagA to driverName.
constexpr Columns SPACED_FIELDS[] = {{11, 1}, {13, 1}, {15, 1}, {17, 3}, {21, 3}, {25, 3},
                                     {29, 3}, {33, 3}, {37, 3}, {41, 3}, {45, 3}, {49, 80}};
constexpr int FIRST_VALUE_FIELD = 3;  // index of perf1Low in SPACED_FIELDS

std::string columnsOf(std::string_view piece, Columns columns) {
  std::size_t first = static_cast<std::size_t>(columns.first - 1);
  if (first >= piece.size()) return "";
  return std::string(piece.substr(first, static_cast<std::size_t>(columns.width)));
}

// A record piece as the pass writes it: its fields by column, a blank in front of each from
// flagA on, the value fields changed.
std::string expectedRecord(std::string_view piece) {
  std::string out = columnsOf(piece, {1, 7}) + columnsOf(piece, {8, 2});
  for (int i = 0; i < static_cast<int>(std::size(SPACED_FIELDS)); ++i) {
    std::string field = columnsOf(piece, SPACED_FIELDS[i]);
    int k = i - FIRST_VALUE_FIELD + 1;
    if (k >= 1 && k <= 8) field = changedValue(field, k);
    out += ' ';
    out += field;
  }
  return out;
}

// The output the pass must write for these pieces: the first piece of a line that filled up
// is a record, a piece ending at its line end gets CR LF, the rest is copied.
std::string expectedOutput(const std::vector<Piece>& pieces, int& records) {
  std::string out;
  bool atLineStart = true;
  for (const Piece& piece : pieces) {
    if (piece.status == STATUS_LINE_FULL && atLineStart) {
      out += expectedRecord(piece.text);
      ++records;
    } else {
      out += piece.text;
      if (piece.status == STATUS_OK) out += "\r\n";
    }
    atLineStart = piece.status != STATUS_LINE_FULL;
  }
  return out;
}

// The text between CR LF pairs; after the last pair comes the last line, empty or not.
std::vector<std::string_view> crLfLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  for (;;) {
    std::size_t end = bytes.find("\r\n");
    lines.push_back(bytes.substr(0, end));
    if (end == std::string_view::npos) return lines;
    bytes.remove_prefix(end + 2);
  }
}

// Whether the bytes are lines ended by CR LF only (the last one maybe without): no NUL, no
// CR without its LF, no LF without its CR.
bool onlyCrLfLines(std::string_view bytes) {
  if (bytes.find('\0') != std::string_view::npos) return false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) return false;
  }
  return expectedCrLfOnly(bytes);
}

bool isSeparatorColumn(int column) {
  return column == 10 || column == 12 || column == 14 ||
         (column >= 16 && column <= 48 && column % 4 == 0);
}

bool isValueColumn(int column) {
  return column >= 17 && column <= 47 && column % 4 != 0;
}

// Same lines, same lengths; a driver line differs only in its separators (blanks now) and in
// its value fields.
void checkLinesKept(std::string_view source, std::string_view output) {
  std::vector<std::string_view> sourceLines = crLfLines(source);
  std::vector<std::string_view> outputLines = crLfLines(output);
  FUZZ_CHECK(sourceLines.size() == outputLines.size());
  for (std::size_t i = 0; i < sourceLines.size(); ++i) {
    std::string_view in = sourceLines[i];
    std::string_view out = outputLines[i];
    FUZZ_CHECK(in.size() == out.size());
    bool driverLine = in.size() >= (i == 0 ? 80u : 79u);
    if (!driverLine) {
      FUZZ_CHECK(in == out);
      continue;
    }
    for (int column = 1; column <= static_cast<int>(in.size()); ++column) {
      char was = in[column - 1];
      char now = out[column - 1];
      if (isSeparatorColumn(column)) {
        FUZZ_CHECK(now == ' ');
      } else if (!isValueColumn(column)) {
        FUZZ_CHECK(now == was);
      }
    }
  }
}

// The line-end scan of the roster, which reads it to its end: whether it has CR LF ends alone.
bool rosterLineEndsAreCrLf(LineFiles& files) {
  LineEnds ends = files.scanLineEnds(SLOT_ROSTER);
  FUZZ_CHECK(ends.status == STATUS_OK);
  return ends.firstBareLineFeedLine == 0;
}

// Reads the file piece by piece and compares each piece with the rule; asks for the line ends
// part way, which must not move the reading on.
void checkPieces(const std::string& folder, std::size_t bufferBytes,
                 const std::vector<Piece>& expected, bool crLfOnly) {
  LineFiles files(folder, bufferBytes);
  FUZZ_CHECK(files.openForReading(SLOT_ROSTER, "DRIVERS3.TXT") == STATUS_OK);
  TextValue piece;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    OpStatus status = files.readLinePiece(SLOT_ROSTER, piece);
    FUZZ_CHECK(piece.length() <= 80);
    FUZZ_CHECK(piece.view().find_first_of("\r\n") == std::string_view::npos);
    FUZZ_CHECK(status == expected[i].status);
    FUZZ_CHECK(piece.view() == expected[i].text);
    if (i == 0) FUZZ_CHECK(rosterLineEndsAreCrLf(files) == crLfOnly);
  }
  FUZZ_CHECK(files.readLinePiece(SLOT_ROSTER, piece) == STATUS_END_OF_FILE && piece.empty());
  FUZZ_CHECK(files.closeSlot(SLOT_ROSTER).status == STATUS_OK);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view source(reinterpret_cast<const char*>(data), size);
  const std::string& folder = scratchFolder();
  writeWholeFile(folder + "/DRIVERS3.TXT", source);
  std::size_t bufferBytes = bufferBytesFor(size);
  std::vector<Piece> pieces = expectedPieces(source);
  bool crLfOnly = expectedCrLfOnly(source);

  checkPieces(folder, bufferBytes, pieces, crLfOnly);

  ChangeEveryValue work;
  {
    LineFiles files(folder, bufferBytes);
    FUZZ_CHECK(files.openForReading(SLOT_ROSTER, "DRIVERS3.TXT") == STATUS_OK);
    FUZZ_CHECK(rosterLineEndsAreCrLf(files) == crLfOnly);
    FUZZ_CHECK(files.createForWriting(SLOT_OUTPUT, "DRIVERS2.TXT") == STATUS_OK);
    FUZZ_CHECK(rewriteRosterPass(files, work).status == STATUS_OK);
    FUZZ_CHECK(files.closeSlot(SLOT_OUTPUT).status == STATUS_OK);
    FUZZ_CHECK(files.closeSlot(SLOT_ROSTER).status == STATUS_OK);
  }
  std::string output = readWholeFile(folder + "/DRIVERS2.TXT");

  int expectedRecords = 0;
  FUZZ_CHECK(output == expectedOutput(pieces, expectedRecords));
  FUZZ_CHECK(work.records == expectedRecords);
  if (onlyCrLfLines(source)) checkLinesKept(source, output);
  return 0;
}
