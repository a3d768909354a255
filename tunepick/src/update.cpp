#include "tunepick/update.h"

#include <array>
#include <string>
#include <vector>

#include "common/program_steps.h"
#include "common/roster.h"
#include "common/settings.h"
#include "tunepick/car_questions.h"

namespace rosterprep {

namespace {

// A line of the settings file as read, the car number it is for, and whether a driver record
// has taken it.
struct KnownLine {
  TextValue text;
  Integer carNumber = 0;
  bool kept = false;
};

// Every line of the existing settings file; none when there is no such file. A file that is
// there but cannot be read, or whose lines end with LF alone, stops the program.
std::vector<KnownLine> readKnownLines(Runtime& runtime, std::string_view settingsName) {
  std::vector<KnownLine> lines;
  OpStatus opened = runtime.files.openForReading(SLOT_SETTINGS, TextValue(settingsName));
  if (opened == STATUS_FILE_NOT_FOUND) return lines;
  if (opened != STATUS_OK) stopOnOpenFailure(runtime, settingsName);
  refuseBareLineFeeds(runtime, SLOT_SETTINGS, settingsName);
  TextValue line;
  for (;;) {
    SettingsRead read = readNextSettingsLine(runtime.files, SLOT_SETTINGS, line);
    if (read == SettingsRead::end) break;
    if (read == SettingsRead::failed) stopOnOpenFailure(runtime, settingsName);
    lines.push_back({line, carNumberValue(splitSettingsLine(line).carNumber), false});
  }
  runtime.files.closeSlot(SLOT_SETTINGS);
  return lines;
}

// Hands each driver record the first line of its car number not yet taken, as the car-number
// check compares them: cars that share a number take the lines of that number in their order.
class LinesByCarNumber {
 public:
  explicit LinesByCarNumber(std::vector<KnownLine>& lines) : lines_(lines) {}

  const KnownLine* take(std::string_view carNumber) {
    Integer value = carNumberValue(carNumber);
    std::size_t& next = next_[static_cast<std::size_t>(value - CAR_NUMBER_VALUE_MIN)];
    while (next < lines_.size() && lines_[next].carNumber != value) ++next;
    if (next == lines_.size()) return nullptr;
    lines_[next].kept = true;
    return &lines_[next++];
  }

 private:
  std::vector<KnownLine>& lines_;
  // For each car number, where the search for its next line starts.
  std::array<std::size_t, CAR_NUMBER_VALUE_MAX - CAR_NUMBER_VALUE_MIN + 1> next_{};
};

// A car number as the summary shows it: without its blanks.
std::string shownCarNumber(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "BLANK";
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The words one after the other, a blank between them, a new row where the next would not fit.
void printWrapped(Console& console, const std::vector<std::string>& words) {
  constexpr std::size_t rowMax = SCREEN_COLUMNS - 1;
  std::size_t column = 0;
  for (const std::string& word : words) {
    if (column > 0 && column + 1 + word.size() > rowMax) {
      console.newLine();
      column = 0;
    }
    if (column > 0) {
      console.printText(" ");
      ++column;
    }
    console.printText(TextValue(word));
    column += word.size();
  }
  console.newLine();
}

std::string cars(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " CAR." : " CARS.");
}

// "ASKED ABOUT CAR NUMBERS 44 12." and the like; `none` when the list is empty.
void printCarList(Console& console, const std::string& what,
                  const std::vector<std::string>& carNumbers, const std::string& after,
                  std::string_view none) {
  if (carNumbers.empty()) {
    console.printText(TextValue(none));
    console.newLine();
    return;
  }
  std::vector<std::string> words = {what, carNumbers.size() == 1 ? "CAR NUMBER" : "CAR NUMBERS"};
  words.insert(words.end(), carNumbers.begin(), carNumbers.end());
  words.back() += after;
  printWrapped(console, words);
}

// What the update did, below the last screen.
void printSummary(Console& console, std::string_view settingsName, std::size_t kept,
                  const std::vector<std::string>& asked, const std::vector<KnownLine>& known) {
  std::vector<std::string> dropped;
  for (const KnownLine& line : known) {
    if (!line.kept) dropped.push_back(shownCarNumber(splitSettingsLine(line.text).carNumber));
  }
  printWrapped(console, {"KEPT THE SETTINGS OF", cars(kept)});
  printCarList(console, "ASKED ABOUT", asked, ".", "NOTHING TO ASK.");
  printCarList(console, "DROPPED", dropped, ": NO LONGER IN DRIVERS3.TXT.", "DROPPED NO CAR.");
  printWrapped(console, {std::string(settingsName),
                         "WRITTEN: ONE LINE PER CAR, IN THE ORDER OF DRIVERS3.TXT."});
}

[[noreturn]] void updateSettings(Runtime& runtime, std::string_view settingsName) {
  static const TextValue lineEnd("\r\n");
  openMasterRosterOrSendToTunepick(runtime);
  std::vector<KnownLine> known = readKnownLines(runtime, settingsName);
  createOutput(runtime, settingsName);
  LinesByCarNumber byCarNumber(known);
  std::size_t kept = 0;
  std::vector<std::string> asked;
  RosterReader reader(runtime.files);
  std::string_view rosterPiece;
  while (readNextDriverRecord(reader, rosterPiece)) {
    std::string_view carNumber = fieldOf(rosterPiece, RosterField::carNumber);
    OpStatus written = STATUS_OK;
    if (const KnownLine* line = byCarNumber.take(carNumber)) {
      // A failed write repeats its status on every later one: the last write tells.
      runtime.files.writeText(SLOT_OUTPUT, line->text);
      written = runtime.files.writeText(SLOT_OUTPUT, lineEnd);
      ++kept;
    } else {
      written = writeSettingsLine(runtime.files, SLOT_OUTPUT,
                                  askCarSettings(runtime.console, rosterPiece));
      asked.push_back(shownCarNumber(carNumber));
    }
    if (written != STATUS_OK) stopOnWriteFailure(runtime, settingsName, written);
  }
  runtime.files.closeSlot(SLOT_ROSTER);
  closeOutput(runtime, settingsName);
  printSummary(runtime.console, settingsName, kept, asked, known);
  endProgram();
}

}  // namespace

void runTunepickUpdate(Runtime& runtime) {
  updateSettings(runtime, TUNEPICK_SETTINGS_NAME);
}

void runTunepickUpdateOfPitprep(Runtime& runtime) {
  updateSettings(runtime, PITPREP_SETTINGS_NAME);
}

const ProgramOption TUNEPICK_UPDATE_OPTION = {
    .name = "--update",
    .operand = PITPREP_SETTINGS_NAME,
    .usage =
        "  --update         keep the settings of the cars that TUNEPICK.TXT holds and\n"
        "                   ask only about the other cars of DRIVERS3.TXT; the lines of\n"
        "                   cars no longer there are dropped. Settings lines are matched\n"
        "                   by car number. With PITPREP2.TXT: the same for evener's\n"
        "                   settings.\n",
    .report = nullptr,
    .body = runTunepickUpdate,
    .bodyWithOperand = runTunepickUpdateOfPitprep};

}  // namespace rosterprep
