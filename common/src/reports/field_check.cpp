#include "common/reports/field_check.h"

#include "common/files/line_files.h"
#include "common/records/file_names.h"
#include "common/records/roster.h"
#include "common/records/settings.h"
#include "common/records/settings_by_car.h"
#include "common/reports/report_lines.h"

namespace rosterprep {

namespace {

constexpr std::string_view UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// The lines of the settings file on SLOT_SETTINGS as the programs read them, numbered from 1.
class SettingsLines {
 public:
  explicit SettingsLines(LineFiles& files) : files_(files) {}

  bool next() {
    if (ended_) return false;
    OpStatus read = readNextSettingsLine(files_, SLOT_SETTINGS, text_);
    ended_ = read != STATUS_OK;
    failed_ = ended_ && read != STATUS_END_OF_FILE;
    if (ended_) return false;
    ++line_;
    fields_ = splitSettingsLine(text_);
    return true;
  }
  long line() const { return line_; }
  const TextValue& text() const { return text_; }
  const SettingsFields& fields() const { return fields_; }
  bool failed() const { return failed_; }

 private:
  LineFiles& files_;
  TextValue text_;
  SettingsFields fields_;
  long line_ = 0;
  bool ended_ = false;
  bool failed_ = false;
};

// "column 21", "columns 9-14": how a finding names a settings line's columns.
std::string columnsText(int first, int width) {
  if (width == 1) return "column " + std::to_string(first);
  return "columns " + std::to_string(first) + "-" + std::to_string(first + width - 1);
}
std::string columnsText(SettingsColumns columns) {
  return columnsText(columns.first, columns.width);
}

std::string chanceReading(Integer chance) {
  std::string reads = "reads " + std::to_string(chance);
  if (chance == 0) return reads + ": this car never changes";
  if (chance == 1) return reads + ": this car changes on every run";
  return reads + ": one chance in " + std::to_string(chance);
}

std::string changePercentReading(Integer changePercent) {
  std::string reads = "reads " + std::to_string(changePercent);
  if (changePercent == 0) return reads + ": a car drawn for a change keeps its values";
  if (changePercent < 0) return reads + ": the change is turned round";
  return reads;
}

// A car number as a fact by car number shows it: "9", or quoted when it is not right-aligned.
std::string carNumberShown(std::string_view carNumber) {
  if (rightAlignedCarNumber(carNumber)) return std::string(withoutBlanks(carNumber));
  return quoted(carNumber);
}

class FieldCheck {
 public:
  FieldCheck(const std::string& directory, const FieldCheckNames& names, std::string& out,
             std::string& err)
      : files_(directory),
        names_(names),
        out_(out),
        err_(err),
        notKept_(": " + std::string(names.updateCommand) + " does not keep this line") {}

  int run() {
    if (!openBoth()) return EXIT_FINDINGS;
    LineEnds rosterEnds = files_.scanLineEnds(SLOT_ROSTER);
    LineEnds settingsEnds = files_.scanLineEnds(SLOT_SETTINGS);
    if (readFailed(rosterEnds.status != STATUS_OK, settingsEnds.status != STATUS_OK)) {
      return EXIT_FINDINGS;
    }
    rosterBareLine_ = rosterEnds.firstBareLineFeedLine;
    settingsBareLine_ = settingsEnds.firstBareLineFeedLine;
    reportBareLineFeed(MASTER_ROSTER_NAME, rosterBareLine_);
    reportBareLineFeed(names_.settingsName, settingsBareLine_);
    if (!walkLineByLine()) return EXIT_FINDINGS;
    out_ += findings_.text();
    bool bothRead = rosterBareLine_ == 0 && settingsBareLine_ == 0;
    if (bothRead && !reportByCarNumber()) return EXIT_FINDINGS;
    return reportCounts();
  }

 private:
  bool openBoth() {
    std::string update = "run " + std::string(names_.updateCommand);
    bool roster = openReportInput(files_, SLOT_ROSTER, MASTER_ROSTER_NAME,
                                  "copy the simulation's roster to DRIVERS3.TXT here", err_);
    bool settings = openReportInput(files_, SLOT_SETTINGS, names_.settingsName, update, err_);
    return roster && settings;
  }

  // A file that failed to read part way: no findings stand, only the error.
  bool readFailed(bool rosterFailed, bool settingsFailed) {
    if (!rosterFailed && !settingsFailed) return false;
    out_.clear();
    err_.append(cannotBeRead(rosterFailed ? MASTER_ROSTER_NAME : names_.settingsName));
    return true;
  }

  // Moves the reading of `slot` back to the file's start: false, the error reported, when
  // that fails.
  bool readAgain(int slot) {
    if (files_.seekForReading(slot, 0) == STATUS_OK) return true;
    return !readFailed(slot == SLOT_ROSTER, slot == SLOT_SETTINGS);
  }

  void finding(std::string_view file, long line, const std::string& what) {
    findings_.add(file, line, what);
  }

  void reportBareLineFeed(std::string_view file, long line) {
    if (line == 0) return;
    finding(file, line,
            "line ends with LF alone: the programs refuse the file; save it with CR LF line "
            "ends");
  }

  // The car numbers of every driver record, for the findings that compare a settings line's
  // car number with the roster's cars and for the facts by car number.
  bool tallyRoster() {
    if (tallyRosterCars(files_, rosterCars_) == STATUS_OK) return true;
    readFailed(true, false);
    return false;
  }

  // A file saved with a byte-order mark: its first line reads three columns to the right.
  bool reportByteOrderMark(int slot, std::string_view file) {
    std::string_view piece;
    files_.viewLinePiece(slot, piece);
    if (piece.starts_with(UTF8_BYTE_ORDER_MARK)) {
      finding(file, 1,
              "begins with a UTF-8 byte-order mark: the first line reads shifted by 3 columns; "
              "save it without BOM (ANSI)");
    }
    return readAgain(slot);
  }

  // Both files in step, the n-th driver record with the n-th settings line, as the programs
  // pair them; the columns of every settings line, and what --update does with it. From a
  // line ended by LF alone on, where the lines as read run together, that file is paired no
  // more (nor are its columns read).
  bool walkLineByLine() {
    if (!tallyRoster() || !reportByteOrderMark(SLOT_ROSTER, MASTER_ROSTER_NAME) ||
        !reportByteOrderMark(SLOT_SETTINGS, names_.settingsName)) {
      return false;
    }
    DriverRecordReader cars(files_);
    SettingsLines lines(files_);
    bool pairing = true;
    bool columns = true;
    for (;;) {
      bool car = cars.next();
      bool line = lines.next();
      if (!car && !line) break;
      if (rosterBareLine_ != 0 && cars.line() >= rosterBareLine_) pairing = false;
      if (settingsBareLine_ != 0 && lines.line() >= settingsBareLine_) pairing = columns = false;
      if (car) ++driverLines_;
      if (pairing) checkPair(car ? &cars : nullptr, line ? &lines : nullptr);
      if (line && columns) {
        checkColumns(lines);
        sortLine(lines);
      }
    }
    if (readFailed(cars.status() != STATUS_END_OF_FILE, lines.failed())) return false;
    return readAgain(SLOT_ROSTER);
  }

  void checkPair(const DriverRecordReader* car, const SettingsLines* line) {
    std::string settingsName(names_.settingsName);
    if (car != nullptr && line != nullptr) {
      if (carNumbersMatch(line->fields().carNumber, car->carNumber())) return;
      finding(settingsName, line->line(),
              carText(line->fields().carNumber) + ", but DRIVERS3.TXT:" +
                  std::to_string(car->line()) + " is " + carText(car->carNumber()));
    } else if (car != nullptr) {
      finding(MASTER_ROSTER_NAME, car->line(),
              carText(car->carNumber()) + " has no line in " + settingsName +
                  ", which ends before it: reads no settings, this car never changes");
    } else {
      finding(settingsName, line->line(),
              carText(line->fields().carNumber) +
                  " comes after the last driver line of DRIVERS3.TXT: never read");
    }
    ++pairingFindings_;
  }

  // Each value that stands where the programs do not read it, or that TUNEPICK would not
  // have written. The car number as a driver record holds it is no finding.
  void checkColumns(const SettingsLines& line) {
    std::string_view file = names_.settingsName;
    const TextValue& text = line.text();
    const SettingsFields& fields = line.fields();
    long number = line.line();
    if (text.length() == 0) {
      finding(file, number, "empty line: reads as car 0 with chance 0: this car never changes");
      return;
    }
    std::string_view start = settingsColumns(text.view(), {1, SETTINGS_CAR_NUMBER.first - 1});
    if (!tagAsTunepickWrites(start)) {
      finding(file, number,
              columnsText(1, SETTINGS_CAR_NUMBER.first - 1) + " hold " + quoted(start) + ", not " +
                  quoted(std::string(SETTINGS_TAG_TEXT) + " ") + notKept_);
    }
    checkCarNumber(file, number, fields.carNumber);
    std::string_view chanceColumns = settingsColumns(text.view(), SETTINGS_CHANCE_WRITTEN);
    if (!writtenAsAnswer(chanceColumns, CHANCE_MAX)) {
      finding(file, number,
              "chance " + quoted(chanceColumns) + " in " + columnsText(SETTINGS_CHANCE_WRITTEN) +
                  " is read from " + columnsText(SETTINGS_CHANCE_READ) +
                  " alone: " + chanceReading(readChance(fields)));
    }
    std::string_view percentColumns = settingsColumns(text.view(), SETTINGS_PERCENT_WRITTEN);
    if (!writtenAsAnswer(percentColumns, CHANGE_PERCENT_MAX)) {
      finding(file, number,
              "percentage " + quoted(percentColumns) + " in " +
                  columnsText(SETTINGS_PERCENT_WRITTEN) + " is read from " +
                  columnsText(SETTINGS_PERCENT_READ) +
                  " alone: " + changePercentReading(readChangePercent(fields)));
    }
    checkDirection(file, number, fields.direction);
    std::string_view after = subView(text.view(), SETTINGS_UNREAD_FIRST, TEXT_MAX);
    std::string_view rest = after.substr(0, after.find_last_not_of(' ') + 1);
    if (!rest.empty()) {
      finding(file, number,
              quoted(rest) + " in " +
                  columnsText(SETTINGS_UNREAD_FIRST, static_cast<int>(rest.size())) +
                  " is not read");
    } else if (!after.empty()) {
      finding(file, number,
              "blanks after " + columnsText(SETTINGS_DIRECTION) + " are not read" + notKept_);
    }
  }

  // A car number that no driver record holds as it stands: one not right-aligned, and one
  // written otherwise than the roster writes that car ("07" for " 7").
  void checkCarNumber(std::string_view file, long number, std::string_view carColumns) {
    if (rosterCars_.rosterCars(carColumns) > 0) return;
    Integer value = carNumberValue(carColumns);
    std::string where = " in " + columnsText(SETTINGS_CAR_NUMBER);
    if (!rightAlignedCarNumber(carColumns)) {
      finding(file, number,
              "car number " + quoted(carColumns) + " is not right-aligned" + where + ": reads " +
                  std::to_string(value));
    } else if (rosterCars_.holdsNumber(value)) {
      finding(file, number,
              "car number " + quoted(carColumns) + where + " is not as DRIVERS3.TXT writes " +
                  carText(rosterCars_.firstColumnsOf(value)) + " (" +
                  quoted(rosterCars_.firstColumnsOf(value)) + ")" + notKept_);
    }
  }

  void checkDirection(std::string_view file, long number, std::string_view direction) {
    if (directionAsTunepickWrites(direction)) return;
    // Only "W" and "E" are acted on; anything else is read as better.
    std::string where = columnsText(SETTINGS_DIRECTION);
    if (withoutBlanks(direction).empty()) {
      finding(file, number, "no direction in " + where + ": counts as better (B)");
    } else {
      finding(file, number,
              "direction " + quoted(direction) + " in " + where +
                  " is not B, W or E: counts as better (B)");
    }
  }

  // What --update does with the line, by car number: the lines it drops for a car that left or
  // for one line too many of a car are facts of their own, in the file's order.
  void sortLine(const SettingsLines& line) {
    std::string_view carNumber = line.fields().carNumber;
    SortedLine sorted = sorter_.sort(line.text().view());
    if (sorted.fate == LineFate::carLeft) {
      facts_.add(names_.settingsName, line.line(),
                 carText(carNumber) + " is no longer in DRIVERS3.TXT");
    } else if (sorted.fate == LineFate::extraLine) {
      facts_.add(names_.settingsName, line.line(),
                 extraLineText(sorted, carNumberShown(carNumber)));
    } else if (sorted.fate == LineFate::notAsWritten) {
      ++linesNotKept_;
      if (rightAlignedCarNumber(carNumber)) ++notKeptOfNumber_[carNumberIndex(carNumber)];
    }
  }

  // The cars of either file without a line in the other, matched by car number in their
  // order: what an update would drop and what it would ask about. The roster is read again
  // from its start (the walk moved its reading back there), the same file as the first time.
  bool reportByCarNumber() {
    std::string settingsName(names_.settingsName);
    DriverRecordReader cars(files_);
    CarNumberTally seen;
    while (cars.next()) {
      std::string_view carNumber = cars.carNumber();
      seen.addRosterCar(carNumber);
      if (seen.rosterCars(carNumber) <= sorter_.linesAsWritten(carNumber)) continue;
      bool malformed =
          rightAlignedCarNumber(carNumber) && notKeptOfNumber_[carNumberIndex(carNumber)] > 0;
      facts_.add(MASTER_ROSTER_NAME, cars.line(),
                 carText(carNumber) + " has no line in " + settingsName +
                     (malformed ? " as TUNEPICK writes one" : ""));
    }
    if (readFailed(cars.status() != STATUS_END_OF_FILE, false)) return false;
    std::string update(names_.updateCommand);
    if (facts_.count() > 0) {
      out_ += "By car number:\n" + facts_.text() + update + " puts " + settingsName +
              " in step with DRIVERS3.TXT.\n";
    } else if (linesNotKept_ > 0) {
      out_ += update + " puts " + settingsName + " in step with DRIVERS3.TXT.\n";
    } else if (pairingFindings_ > 0) {
      out_ += "The same cars in another order: " + update + " puts " + settingsName +
              " in the order of DRIVERS3.TXT.\n";
    }
    return true;
  }

  // The last line: the driver lines as the programs read them, the settings file's lines as
  // an editor counts them, and the findings.
  int reportCounts() {
    LineCount settingsLines = files_.countLines(SLOT_SETTINGS);
    if (readFailed(false, settingsLines.status != STATUS_OK)) return EXIT_FINDINGS;
    out_ += counted(driverLines_, "driver line", "driver lines") + " in " +
            std::string(MASTER_ROSTER_NAME) + ", " + counted(settingsLines.lines, "line", "lines") +
            " in " + std::string(names_.settingsName) + ", " +
            counted(findings_.count(), "finding", "findings") + "\n";
    return findings_.count() == 0 ? EXIT_NOTHING_TO_REPORT : EXIT_FINDINGS;
  }

  LineFiles files_;
  const FieldCheckNames& names_;
  std::string& out_;
  std::string& err_;
  const std::string notKept_;  // the end of a column finding of a line --update does not keep
  long rosterBareLine_ = 0;    // the first line ended by LF alone, 0 for none
  long settingsBareLine_ = 0;
  long driverLines_ = 0;
  long pairingFindings_ = 0;
  ReportFindings findings_;
  CarNumberTally rosterCars_;
  SettingsLineSorter sorter_{rosterCars_};
  ReportFindings facts_{"more", "more"};  // the facts by car number
  long linesNotKept_ = 0;  // lines --update keeps for no car, nor drops as a fact of their own
  CountsByCarNumber notKeptOfNumber_{};
};

}  // namespace

int checkField(const std::string& directory, const FieldCheckNames& names,
               std::string& standardOutput, std::string& standardError) {
  FieldCheck check(directory, names, standardOutput, standardError);
  return check.run();
}

}  // namespace rosterprep
