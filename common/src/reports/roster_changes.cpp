#include "common/reports/roster_changes.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/records/file_names.h"
#include "common/records/roster.h"
#include "common/reports/report_lines.h"
#include "common/reports/report_output.h"
#include "common/text/cp437.h"

namespace rosterprep {

namespace {

// The master is read on the roster's slot, the working roster on the other reading slot.
constexpr int SLOT_MASTER = SLOT_ROSTER;
constexpr int SLOT_WORKING = SLOT_SETTINGS;

// Value field k as the report names it, at k - 1.
constexpr std::array<std::string_view, VALUE_FIELD_COUNT> FIELD_NAMES = {
    "performance 1 low", "performance 1 high", "performance 2 low", "performance 2 high",
    "performance 3 low", "performance 3 high", "aggression low",    "aggression high"};
constexpr std::size_t FIELD_NAME_WIDTH = 18;

// The first piece of a line of one file, and the number of that line.
struct LineStart {
  bool present = false;  // false past the last line
  bool isDriverRecord = false;
  RosterRecord record;  // a driver record's columns, separators blanked
  TextValue bytes;      // any other first piece as read
  long line = 0;
};

// One value field of a changed driver line, as the report reads it.
struct FieldChange {
  std::string_view oldText;
  std::string_view newText;
  std::optional<int> oldValue;
  std::optional<int> newValue;

  bool changed() const {
    if (oldValue && newValue) return *oldValue != *newValue;
    return oldText != newText;
  }
  // Up, down, or 0: which way the number moved (0 for a field without a number).
  int direction() const {
    if (!oldValue || !newValue) return 0;
    return *newValue > *oldValue ? 1 : *newValue < *oldValue ? -1 : 0;
  }
  static std::string shown(const std::optional<int>& value, std::string_view text) {
    return value ? std::to_string(*value) : quoted(text);
  }
  // The change in percent of the old value with one decimal, signed: "+10.0", "-5.2"; "-"
  // when the old value is 0 or either holds no number.
  std::string percent() const {
    if (!oldValue || !newValue || *oldValue == 0) return "-";
    long change = 1000L * (*newValue - *oldValue);
    long base = std::labs(*oldValue);
    long tenths = (std::labs(change) * 2 + base) / (2 * base);  // rounded half away from 0
    return std::string(change < 0 ? "-" : "+") + std::to_string(tenths / 10) + "." +
           std::to_string(tenths % 10);
  }
};

// `text` added to `to`, blanks before it to fill `width` columns.
void addRightAligned(std::string& to, std::string_view text, std::size_t width) {
  if (text.size() < width) to.append(width - text.size(), ' ');
  to += text;
}

// A text as one field of a CSV row (RFC 4180), added to `to`: in quotes, its quotes doubled,
// when it holds a comma, a quote or a line end.
void addCsvField(std::string& to, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    to += text;
    return;
  }
  to += '"';
  for (char c : text) {
    if (c == '"') to += '"';
    to += c;
  }
  to += '"';
}

// The driver's name as the screen shows it, added to `to`: each byte its code page 437 glyph,
// in UTF-8, the blanks after it dropped.
void addShownName(std::string& to, std::string_view name) {
  for (char byte : name.substr(0, name.find_last_not_of(' ') + 1)) {
    to += glyphUtf8(static_cast<unsigned char>(byte));
  }
}

// One reading of both files from their start, pairing their lines. Without an output it only
// sees that both read to their end; with one, it writes the report as it reads.
class ChangesPass {
 public:
  // `out` and `err` null for the reading that writes nothing.
  ChangesPass(LineFiles& files, ChangesForm form, const LineEnds& masterEnds,
              const LineEnds& workingEnds, ReportOutput* out, std::string* err)
      : form_(form),
        out_(out),
        err_(err),
        master_(files, SLOT_MASTER, MASTER_ROSTER_NAME, masterEnds.firstBareLineFeedLine),
        working_(files, SLOT_WORKING, OUTPUT_ROSTER_NAME, workingEnds.firstBareLineFeedLine) {}

  // Pairs every line, and ends the report: false after a failed read, which failedFile() names.
  bool run() {
    if (writing() && form_ == ChangesForm::csv) addCsvHeader();
    reportBareLineFeed(master_);
    reportBareLineFeed(working_);
    if (!pairLines()) return false;
    if (findings_ > ReportFindings::FINDINGS_SHOWN) {
      addFindingText(ReportFindings::moreLine(findings_));
    }
    if (writing() && form_ == ChangesForm::text) addSummary();
    return true;
  }
  std::string_view failedFile() const { return failedFile_; }
  long findings() const { return findings_; }

 private:
  // One of the two files as the pairing reads it.
  struct Side {
    Side(LineFiles& files, int slot, std::string_view file, long firstBareLine)
        : reader(files, slot), name(file), bareLine(firstBareLine) {}

    RosterReader reader;
    std::string_view name;
    long bareLine = 0;  // the first line ended by LF alone, 0 for none
    long lines = 0;     // lines read so far
    bool ended = false;
    RosterPiece last;  // the last piece read
  };

  bool writing() const { return out_ != nullptr; }

  // Findings go among the changes in the text form, to standard error beside the CSV.
  void addFindingText(std::string_view text) {
    if (!writing()) return;
    if (form_ == ChangesForm::text) {
      out_->add(text);
    } else {
      err_->append(text);
    }
  }

  void finding(std::string_view file, long line, const std::string& what) {
    if (++findings_ > ReportFindings::FINDINGS_SHOWN || !writing()) return;
    std::string found = std::string(file) + ":" + std::to_string(line) + ": " + what;
    text_.clear();
    addReportLine(text_, found);
    addFindingText(text_);
  }

  void reportBareLineFeed(const Side& side) {
    if (side.bareLine == 0) return;
    finding(side.name, side.bareLine, "line ends with LF alone: save it with CR LF line ends");
  }

  // The n-th line of one file with the n-th line of the other, up to the first line ended by
  // LF alone in either, or until the output takes no more: false after a failed read.
  bool pairLines() {
    for (;;) {
      if (writing() && out_->failed()) return true;
      LineStart a;
      LineStart b;
      if (!readLineStart(master_, a) || !readLineStart(working_, b)) return false;
      if (!a.present && !b.present) return true;
      if (pastBareLineFeed(master_, a) || pastBareLineFeed(working_, b)) return true;
      bool sameRest = true;
      if (!compareRests(sameRest)) return false;
      if (b.present && b.isDriverRecord) ++driverLines_;
      pair(a, b, sameRest);
    }
  }
  static bool pastBareLineFeed(const Side& side, const LineStart& start) {
    return start.present && side.bareLine != 0 && start.line >= side.bareLine;
  }

  // Reads the next piece of a side: false, the file named, when the read failed.
  bool readPiece(Side& side) {
    side.last = side.reader.next();
    side.ended = side.last.endsRoster;
    if (!isReadFailure(side.last.status)) return true;
    failedFile_ = side.name;
    return false;
  }

  // The first piece of the side's next line; none once the file has no line left.
  bool readLineStart(Side& side, LineStart& start) {
    side.last = RosterPiece{};
    if (side.ended) return true;
    if (!readPiece(side)) return false;
    const RosterPiece& piece = side.last;
    if (piece.endsRoster && piece.bytes.empty()) return true;
    start.present = true;
    start.line = ++side.lines;
    start.isDriverRecord = piece.isDriverRecord;
    if (piece.isDriverRecord) {
      start.record = RosterRecord(piece);
    } else {
      start.bytes = TextValue::copyOf(piece.bytes);
    }
    return true;
  }

  // The rest of both lines after their first pieces, read in step: whether they are the same
  // bytes, ended the same way. A line that goes on where the other has ended is read to its
  // end. False after a failed read.
  bool compareRests(bool& same) {
    auto goesOn = [](const Side& side) { return side.last.status == STATUS_LINE_FULL; };
    same = master_.last.endsLine == working_.last.endsLine;
    while (goesOn(master_) || goesOn(working_)) {
      if (goesOn(master_) && goesOn(working_)) {
        if (!readPiece(master_)) return false;
        // The master's piece stays valid while the other slot is read.
        std::string_view bytes = master_.last.bytes;
        if (!readPiece(working_)) return false;
        same =
            same && bytes == working_.last.bytes && master_.last.endsLine == working_.last.endsLine;
        continue;
      }
      same = false;
      if (!readPiece(goesOn(master_) ? master_ : working_)) return false;
    }
    return true;
  }

  void pair(const LineStart& a, const LineStart& b, bool sameRest) {
    // Made for a finding alone: most lines pair without one.
    auto masterLine = [&a] { return "DRIVERS3.TXT:" + std::to_string(a.line); };
    if (!b.present) {
      finding(MASTER_ROSTER_NAME, a.line, "has no line in DRIVERS2.TXT, which ends before it");
      return;
    }
    if (!a.present) {
      finding(OUTPUT_ROSTER_NAME, b.line, "comes after the last line of DRIVERS3.TXT");
      return;
    }
    if (!a.isDriverRecord && !b.isDriverRecord) {
      if (!sameRest || a.bytes.view() != b.bytes.view()) {
        finding(OUTPUT_ROSTER_NAME, b.line, "differs from " + masterLine());
      }
      return;
    }
    if (!a.isDriverRecord || !b.isDriverRecord) {
      std::string what =
          b.isDriverRecord ? carText(b.record.field(RosterField::carNumber)) : "no driver line";
      std::string other =
          a.isDriverRecord ? carText(a.record.field(RosterField::carNumber)) : "no driver line";
      finding(OUTPUT_ROSTER_NAME, b.line, what + ", but " + masterLine() + " is " + other);
      return;
    }
    std::string_view carNumber = b.record.field(RosterField::carNumber);
    if (carNumber != a.record.field(RosterField::carNumber)) {
      finding(OUTPUT_ROSTER_NAME, b.line,
              carText(carNumber) + ", but " + masterLine() + " is " +
                  carText(a.record.field(RosterField::carNumber)));
      return;
    }
    if (!sameRest || !sameBeyondValues(a.record, b.record)) {
      finding(OUTPUT_ROSTER_NAME, b.line,
              carText(carNumber) + " differs from " + masterLine() + " in more than its values");
      return;
    }
    reportChange(a.record, b.record, b.line);
  }

  // Every field but the eight value fields, the separators blanked in both.
  static bool sameBeyondValues(const RosterRecord& a, const RosterRecord& b) {
    for (const RosterColumn& column : ROSTER_COLUMNS) {
      bool value = column.field >= valueField(1) && column.field <= valueField(VALUE_FIELD_COUNT);
      if (!value && a.field(column.field) != b.field(column.field)) return false;
    }
    return true;
  }

  void reportChange(const RosterRecord& before, const RosterRecord& after, long line) {
    std::array<FieldChange, VALUE_FIELD_COUNT> fields;
    bool changed = false;
    for (int k = 1; k <= VALUE_FIELD_COUNT; ++k) {
      FieldChange& field = fields[k - 1];
      field.oldText = before.field(valueField(k));
      field.newText = after.field(valueField(k));
      field.oldValue = valueFieldForReport(field.oldText);
      field.newValue = valueFieldForReport(field.newText);
      changed = changed || field.changed();
    }
    if (!changed) return;
    ++changedLines_;
    countDirection(fields);
    if (!writing()) return;
    // Each line made in one text kept from line to line, then added to the output.
    text_.clear();
    if (form_ == ChangesForm::csv) {
      addCsvRow(fields, after, line);
    } else {
      addChangeLines(fields, after, line);
    }
    out_->add(text_);
  }

  void addChangeLines(const std::array<FieldChange, VALUE_FIELD_COUNT>& fields,
                      const RosterRecord& after, long line) {
    text_.append("DRIVERS2.TXT:").append(std::to_string(line)).append(": ");
    text_ += carText(after.field(RosterField::carNumber));
    std::string_view name = after.field(RosterField::driverName);
    if (name.find_first_not_of(' ') != std::string_view::npos) {
      text_ += ", ";
      addShownName(text_, name);
    }
    text_ += '\n';
    for (int k = 1; k <= VALUE_FIELD_COUNT; ++k) {
      const FieldChange& field = fields[k - 1];
      if (!field.changed()) continue;
      text_ += "  ";
      text_ += FIELD_NAMES[k - 1];
      text_.append(FIELD_NAME_WIDTH - FIELD_NAMES[k - 1].size() + 1, ' ');
      addRightAligned(text_, field.shown(field.oldValue, field.oldText), 4);
      text_ += " -> ";
      addRightAligned(text_, field.shown(field.newValue, field.newText), 4);
      text_ += "  ";
      std::string percent = field.percent();
      if (percent != "-") percent += '%';
      addRightAligned(text_, percent, 7);
      text_ += '\n';
    }
  }

  // Better raises fields 1 to 4 and lowers 5 and 6, worse the other way; performance fields
  // that moved otherwise (as the evening moves them) count as evened.
  void countDirection(const std::array<FieldChange, VALUE_FIELD_COUNT>& fields) {
    bool better = false;
    bool worse = false;
    bool other = false;
    for (int k = 1; k <= PERFORMANCE_FIELD_COUNT; ++k) {
      const FieldChange& field = fields[k - 1];
      if (!field.changed()) continue;
      int towardBetter = field.direction() * (k <= 4 ? 1 : -1);
      if (towardBetter > 0) better = true;
      if (towardBetter < 0) worse = true;
      if (towardBetter == 0) other = true;
    }
    if (better && !worse && !other) ++better_;
    if (worse && !better && !other) ++worse_;
    if (other || (better && worse)) ++evened_;
    if (fields[6].changed() || fields[7].changed()) ++aggressionChanged_;
  }

  void addCsvHeader() {
    text_ = "line,car number,driver name";
    for (std::string_view name : FIELD_NAMES) {
      for (std::string_view column : {" old", " new", " change %"}) {
        text_.append(",").append(name).append(column);
      }
    }
    text_ += "\r\n";
    out_->add(text_);
  }

  void addCsvRow(const std::array<FieldChange, VALUE_FIELD_COUNT>& fields,
                 const RosterRecord& after, long line) {
    text_.append(std::to_string(line)).append(",");
    addCsvField(text_, withoutBlanks(after.field(RosterField::carNumber)));
    text_ += ',';
    name_.clear();
    addShownName(name_, after.field(RosterField::driverName));
    addCsvField(text_, name_);
    for (const FieldChange& field : fields) {
      if (!field.changed()) {
        text_ += ",,,";
        continue;
      }
      for (const auto& [value, columns] :
           {std::pair{field.oldValue, field.oldText}, std::pair{field.newValue, field.newText}}) {
        text_ += ',';
        if (value) {
          text_ += std::to_string(*value);
        } else {
          addCsvField(text_, columns);
        }
      }
      std::string percent = field.percent();
      text_.append(",").append(percent[0] == '+' ? percent.substr(1) : percent);
    }
    text_ += "\r\n";
  }

  // The last lines: the counts, wrapped where they would pass the report's 79 columns.
  void addSummary() {
    std::vector<std::string> lines;
    addWrappedLines(
        lines, {counted(driverLines_, "driver line", "driver lines") + ",",
                std::to_string(changedLines_) + " changed:", std::to_string(better_) + " better,",
                std::to_string(worse_) + " worse,", std::to_string(evened_) + " evened;",
                aggressionChanged_ > 0 ? "aggression changed" : "aggression same"});
    for (const std::string& line : lines) {
      out_->add(line);
      out_->add("\n");
    }
  }

  ChangesForm form_;
  ReportOutput* out_;
  std::string* err_;
  Side master_;
  Side working_;
  std::string text_;  // the lines being made
  std::string name_;  // a driver's name as shown
  std::string_view failedFile_;
  long findings_ = 0;
  long driverLines_ = 0;
  long changedLines_ = 0;
  long better_ = 0;
  long worse_ = 0;
  long evened_ = 0;
  long aggressionChanged_ = 0;
};

// Both files opened and scanned, read once to see that they read to their end, then read
// again for the report: a file that cannot be read to its end leaves standard output empty,
// and the memory taken does not grow with the report.
class ChangesReport {
 public:
  ChangesReport(const std::string& directory, ChangesForm form, ReportOutput& out, std::string& err)
      : files_(directory), form_(form), out_(out), err_(err) {}

  int run() {
    bool master = openReportInput(files_, SLOT_MASTER, MASTER_ROSTER_NAME,
                                  "copy the simulation's roster to DRIVERS3.TXT here", err_);
    bool working = openReportInput(files_, SLOT_WORKING, OUTPUT_ROSTER_NAME,
                                   "run adjuster or evener first", err_);
    if (!master || !working) return EXIT_FINDINGS;
    LineEnds masterEnds = files_.scanLineEnds(SLOT_MASTER);
    LineEnds workingEnds = files_.scanLineEnds(SLOT_WORKING);
    if (masterEnds.status != STATUS_OK) return cannotBeReadAtAll(MASTER_ROSTER_NAME);
    if (workingEnds.status != STATUS_OK) return cannotBeReadAtAll(OUTPUT_ROSTER_NAME);
    ChangesPass reading(files_, form_, masterEnds, workingEnds, nullptr, nullptr);
    if (!reading.run()) return cannotBeReadAtAll(reading.failedFile());
    if (!readAgain(SLOT_MASTER)) return cannotBeReadAtAll(MASTER_ROSTER_NAME);
    if (!readAgain(SLOT_WORKING)) return cannotBeReadAtAll(OUTPUT_ROSTER_NAME);
    // Read again to the sizes they had at open: a file changed in between is a read error.
    ChangesPass report(files_, form_, masterEnds, workingEnds, &out_, &err_);
    if (!report.run()) {
      out_.discardHeld();
      return cannotBeReadAtAll(report.failedFile());
    }
    return report.findings() == 0 ? EXIT_NOTHING_TO_REPORT : EXIT_FINDINGS;
  }

 private:
  bool readAgain(int slot) { return files_.seekForReading(slot, 0) == STATUS_OK; }

  // No report stands, only the error.
  int cannotBeReadAtAll(std::string_view name) {
    err_ = cannotBeRead(name);
    return EXIT_FINDINGS;
  }

  LineFiles files_;
  ChangesForm form_;
  ReportOutput& out_;
  std::string& err_;
};

}  // namespace

int reportRosterChanges(const std::string& directory, ChangesForm form,
                        ReportOutput& standardOutput, std::string& standardError) {
  ChangesReport report(directory, form, standardOutput, standardError);
  return report.run();
}

}  // namespace rosterprep
