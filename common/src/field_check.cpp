#include "common/field_check.h"

#include <array>
#include <cstdio>

#include "common/arguments.h"
#include "common/line_files.h"
#include "common/program_steps.h"
#include "common/roster.h"
#include "common/settings.h"

namespace rosterprep {

namespace {

constexpr std::string_view CANNOT_READ =
    ": cannot be read; check that it is a file and that you may read it\n";

// A text as a finding quotes it: printable ASCII as it is, any other byte as \xHH.
std::string quoted(std::string_view bytes) {
  std::string text = "\"";
  for (char byte : bytes) {
    auto code = static_cast<unsigned char>(byte);
    if (code >= 32 && code < 127 && byte != '"' && byte != '\\') {
      text += byte;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", code);
      text += escaped;
    }
  }
  return text + "\"";
}

std::string_view withoutBlanks(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Two digits, or a blank and a digit: a car number as a roster holds it.
bool rightAlignedCarNumber(std::string_view carNumber) {
  return carNumber.size() == 2 && (carNumber[0] == ' ' || isDigit(carNumber[0])) &&
         isDigit(carNumber[1]);
}

// "car 36"; "car "9 "" for one that stands elsewhere in its columns; "no car number".
std::string carText(std::string_view carNumber) {
  std::string_view number = withoutBlanks(carNumber);
  if (number.empty()) return "no car number";
  if (rightAlignedCarNumber(carNumber)) return "car " + std::string(number);
  return "car " + quoted(carNumber);
}

std::string counted(long count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// How many cars of each number a file holds, numbers read as the car-number check reads them.
class CarNumberTally {
 public:
  // Counts the car; how many of its number came before it.
  int add(std::string_view carNumber) { return counts_[index(carNumber)]++; }
  int count(std::string_view carNumber) const { return counts_[index(carNumber)]; }

 private:
  static std::size_t index(std::string_view carNumber) {
    return static_cast<std::size_t>(carNumberValue(carNumber) - CAR_NUMBER_VALUE_MIN);
  }
  std::array<int, CAR_NUMBER_VALUE_MAX - CAR_NUMBER_VALUE_MIN + 1> counts_{};
};

// The driver records of the roster on SLOT_ROSTER as the programs find them, each with the
// number of the line it begins.
class DriverRecords {
 public:
  explicit DriverRecords(LineFiles& files) : reader_(files) {}

  // On to the next driver record; false at the end of the roster or after a failed read.
  bool next() {
    while (!ended_) {
      RosterPiece piece = reader_.next();
      if (piece.beginsLine) ++line_;
      if (piece.isDriverRecord) {
        carNumber_ = TextValue::copyOf(fieldOf(piece.bytes, RosterField::carNumber));
        return true;
      }
      ended_ = piece.endsRoster;
      failed_ = ended_ && piece.status != STATUS_END_OF_FILE;
    }
    return false;
  }
  long line() const { return line_; }
  std::string_view carNumber() const { return carNumber_.view(); }
  bool failed() const { return failed_; }

 private:
  RosterReader reader_;
  TextValue carNumber_;
  long line_ = 0;
  bool ended_ = false;
  bool failed_ = false;
};

// The lines of the settings file on SLOT_SETTINGS as the programs read them, numbered from 1.
class SettingsLines {
 public:
  explicit SettingsLines(LineFiles& files) : files_(files) {}

  bool next() {
    if (ended_) return false;
    SettingsRead read = readNextSettingsLine(files_, SLOT_SETTINGS, text_);
    ended_ = read != SettingsRead::line;
    failed_ = read == SettingsRead::failed;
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

// Whether six columns hold a number as TUNEPICK writes an answer it takes there: the
// integerText of a value of at most `highest`, negative ones included.
bool writtenAsAnswer(std::string_view columns, Integer highest) {
  std::string_view digits = withoutBlanks(columns);
  if (digits.empty()) return false;
  Integer value = parseIntegerBytes(digits);
  return value <= highest && textEquals(integerText(value), columns);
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

class FieldCheck {
 public:
  FieldCheck(const std::string& directory, const FieldCheckNames& names, std::string& out,
             std::string& err)
      : files_(directory), names_(names), out_(out), err_(err) {}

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
    bool bothRead = rosterBareLine_ == 0 && settingsBareLine_ == 0;
    if (bothRead && pairingFindings_ > 0 && !reportByCarNumber()) return EXIT_FINDINGS;
    out_ += counted(driverLines_, "driver line", "driver lines") + " in " +
            std::string(MASTER_ROSTER_NAME) + ", " + counted(settingsLines_, "line", "lines") +
            " in " + std::string(names_.settingsName) + ", " +
            counted(findings_, "finding", "findings") + "\n";
    return findings_ == 0 ? EXIT_NOTHING_TO_REPORT : EXIT_FINDINGS;
  }

 private:
  bool openBoth() {
    bool roster =
        open(SLOT_ROSTER, MASTER_ROSTER_NAME, "copy the simulation's roster to DRIVERS3.TXT here");
    std::string update = "run " + std::string(names_.updateCommand);
    bool settings = open(SLOT_SETTINGS, names_.settingsName, update);
    return roster && settings;
  }

  bool open(int slot, std::string_view name, std::string_view whatToDo) {
    OpStatus opened = files_.openForReading(slot, TextValue(name));
    if (opened == STATUS_OK) return true;
    err_.append(name);
    if (opened == STATUS_FILE_NOT_FOUND) {
      err_.append(": there is no such file in this folder; ").append(whatToDo).append("\n");
    } else {
      err_.append(CANNOT_READ);
    }
    return false;
  }

  // A file that failed to read part way: no findings stand, only the error.
  bool readFailed(bool rosterFailed, bool settingsFailed) {
    if (!rosterFailed && !settingsFailed) return false;
    out_.clear();
    err_.append(rosterFailed ? MASTER_ROSTER_NAME : names_.settingsName).append(CANNOT_READ);
    return true;
  }

  void finding(std::string_view file, long line, const std::string& what) {
    out_.append(file).append(":").append(std::to_string(line)).append(": ");
    out_.append(what).append("\n");
    ++findings_;
  }

  void reportBareLineFeed(std::string_view file, long line) {
    if (line == 0) return;
    finding(file, line,
            "line ends with LF alone: the programs refuse the file; save it with CR LF line "
            "ends");
  }

  // Both files in step, the n-th driver record with the n-th settings line, as the programs
  // pair them; the columns of every settings line. From a line ended by LF alone on, where
  // the lines as read run together, that file is paired no more (nor are its columns read).
  bool walkLineByLine() {
    DriverRecords cars(files_);
    SettingsLines lines(files_);
    bool pairing = true;
    bool columns = true;
    for (;;) {
      bool car = cars.next();
      bool line = lines.next();
      if (!car && !line) break;
      if (rosterBareLine_ != 0 && cars.line() >= rosterBareLine_) pairing = false;
      if (settingsBareLine_ != 0 && lines.line() >= settingsBareLine_) pairing = columns = false;
      if (car) {
        ++driverLines_;
        rosterCars_.add(cars.carNumber());
      }
      if (line) {
        ++settingsLines_;
        settingsCars_.add(lines.fields().carNumber);
      }
      if (pairing) checkPair(car ? &cars : nullptr, line ? &lines : nullptr);
      if (line && columns) {
        std::string_view rosterCarNumber = cars.carNumber();
        checkColumns(lines, car && pairing ? &rosterCarNumber : nullptr);
      }
    }
    return !readFailed(cars.failed(), lines.failed());
  }

  void checkPair(const DriverRecords* car, const SettingsLines* line) {
    std::string settingsName(names_.settingsName);
    std::string what;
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
  // have written. The car number TUNEPICK copied from its driver record is no finding.
  void checkColumns(const SettingsLines& line, const std::string_view* rosterCarNumber) {
    std::string_view file = names_.settingsName;
    const TextValue& text = line.text();
    const SettingsFields& fields = line.fields();
    long number = line.line();
    if (text.length() == 0) {
      finding(file, number, "empty line: reads as car 0 with chance 0: this car never changes");
      return;
    }
    std::string_view carColumns = fields.carNumber;
    if (!rightAlignedCarNumber(carColumns) &&
        (rosterCarNumber == nullptr || *rosterCarNumber != carColumns)) {
      finding(file, number,
              "car number " + quoted(carColumns) + " is not right-aligned in " +
                  columnsText(SETTINGS_CAR_NUMBER) + ": reads " +
                  std::to_string(carNumberValue(fields.carNumber)));
    }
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
    std::string_view rest = subView(text.view(), SETTINGS_UNREAD_FIRST, TEXT_MAX);
    rest = rest.substr(0, rest.find_last_not_of(' ') + 1);
    if (!rest.empty()) {
      finding(file, number,
              quoted(rest) + " in " +
                  columnsText(SETTINGS_UNREAD_FIRST, static_cast<int>(rest.size())) +
                  " is not read");
    }
  }

  void checkDirection(std::string_view file, long number, std::string_view direction) {
    if (direction == "B" || direction == "W" || direction == "E") return;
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

  // The cars of either file without a line in the other, matched by car number in their
  // order: what an update would drop and what it would ask about. Both files are read again
  // from their start, the same files as the first time.
  bool reportByCarNumber() {
    bool rosterRewound = files_.rewind(SLOT_ROSTER) == STATUS_OK;
    bool settingsRewound = files_.rewind(SLOT_SETTINGS) == STATUS_OK;
    if (readFailed(!rosterRewound, !settingsRewound)) return false;
    std::string settingsName(names_.settingsName);
    std::string facts;
    SettingsLines lines(files_);
    CarNumberTally seen;
    while (lines.next()) {
      std::string_view carNumber = lines.fields().carNumber;
      if (seen.add(carNumber) < rosterCars_.count(carNumber)) continue;
      facts += settingsName + ":" + std::to_string(lines.line()) + ": " + carText(carNumber) +
               " is no longer in DRIVERS3.TXT\n";
    }
    DriverRecords cars(files_);
    CarNumberTally seenCars;
    while (cars.next()) {
      std::string_view carNumber = cars.carNumber();
      if (seenCars.add(carNumber) < settingsCars_.count(carNumber)) continue;
      facts += "DRIVERS3.TXT:" + std::to_string(cars.line()) + ": " + carText(carNumber) +
               " has no line in " + settingsName + "\n";
    }
    if (readFailed(cars.failed(), lines.failed())) return false;
    std::string update(names_.updateCommand);
    if (facts.empty()) {
      out_ += "The same cars in another order: " + update + " puts " + settingsName +
              " in the order of DRIVERS3.TXT.\n";
    } else {
      out_ += "By car number:\n" + facts + update + " puts " + settingsName +
              " in step with DRIVERS3.TXT.\n";
    }
    return true;
  }

  LineFiles files_;
  const FieldCheckNames& names_;
  std::string& out_;
  std::string& err_;
  long rosterBareLine_ = 0;  // the first line ended by LF alone, 0 for none
  long settingsBareLine_ = 0;
  long driverLines_ = 0;
  long settingsLines_ = 0;
  long findings_ = 0;
  long pairingFindings_ = 0;
  CarNumberTally rosterCars_;
  CarNumberTally settingsCars_;
};

}  // namespace

int checkField(const std::string& directory, const FieldCheckNames& names,
               std::string& standardOutput, std::string& standardError) {
  FieldCheck check(directory, names, standardOutput, standardError);
  return check.run();
}

}  // namespace rosterprep
