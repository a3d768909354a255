#include "tunepick/update.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/program/program_steps.h"
#include "common/records/roster.h"
#include "common/records/settings.h"
#include "common/records/settings_by_car.h"
#include "common/reports/report_lines.h"
#include "tunepick/car_questions.h"

namespace rosterprep {

namespace {

// How many of a reason's lines or cars the summary names before "AND n MORE".
constexpr std::size_t NAMED_IN_SUMMARY = 10;

// What the summary says of one reason: how many lines or cars, and the first ones by name.
class NamedList {
 public:
  void add(std::string_view name) {
    if (names_.size() < NAMED_IN_SUMMARY) names_.emplace_back(name);
    ++count_;
  }
  long count() const { return count_; }
  // The names, then "AND n MORE" for the others.
  std::vector<std::string> words() const {
    std::vector<std::string> words = names_;
    long more = count_ - static_cast<long>(names_.size());
    if (more > 0) words.insert(words.end(), {"AND", std::to_string(more), "MORE"});
    return words;
  }

 private:
  std::vector<std::string> names_;  // at most NAMED_IN_SUMMARY
  long count_ = 0;
};

// A car number as the summary shows it: without its blanks.
std::string shownCarNumber(std::string_view carNumber) {
  std::string_view number = withoutBlanks(carNumber);
  return number.empty() ? "BLANK" : std::string(number);
}

// The car numbers of the roster's driver records; the roster is then read again from its start.
CarNumberTally tallyRoster(Runtime& runtime) {
  CarNumberTally roster;
  if (OpStatus read = tallyRosterCars(runtime.files, roster); read != STATUS_OK) {
    stopOnReadFailure(runtime, MASTER_ROSTER_NAME, read);
  }
  return roster;
}

// The next line of the settings file on SLOT_SETTINGS into `line`: false once the file has
// ended. A read that fails stops the program.
bool nextSettingsLine(Runtime& runtime, std::string_view settingsName, TextValue& line) {
  OpStatus read = readNextSettingsLine(runtime.files, SLOT_SETTINGS, line);
  stopIfReadFailed(runtime, settingsName, read);
  return read == STATUS_OK;
}

// Opens the existing settings file on SLOT_SETTINGS: false when there is none. A file that
// is there but cannot be read, or whose lines end with LF alone, stops the program.
bool openKnownSettings(Runtime& runtime, std::string_view settingsName) {
  OpStatus opened = runtime.files.openForReading(SLOT_SETTINGS, TextValue(settingsName));
  if (opened == STATUS_FILE_NOT_FOUND) return false;
  if (opened != STATUS_OK) stopOnOpenFailure(runtime, settingsName);
  refuseBareLineFeeds(runtime, SLOT_SETTINGS, settingsName);
  return true;
}

// The lines that the settings file holds as TUNEPICK writes them, found again by car number
// for the driver records in the roster's order: for each car number, where the search for its
// next line starts. The cars of a number past as many as it has such lines have none.
class KeptLines {
 public:
  KeptLines(Runtime& runtime, std::string_view settingsName)
      : runtime_(runtime), settingsName_(settingsName) {}

  // Sorts every line of the settings file as --update keeps or drops it, noting where the
  // first kept line of each car number stands.
  void find(const CarNumberTally& roster) {
    SettingsLineSorter sorter(roster);
    TextValue line;
    for (;;) {
      std::uint64_t offset = runtime_.files.readOffset(SLOT_SETTINGS);
      if (!nextSettingsLine(runtime_, settingsName_, line)) break;
      SortedLine sorted = sorter.sort(line.view());
      if (sorted.fate != LineFate::kept) continue;
      Search& search = searches_[carNumberKey(splitSettingsLine(line).carNumber)];
      if (search.lines++ == 0) search.next = offset;
    }
  }

  // The next kept line of the car number into `line`: false when its cars have no more.
  bool take(std::string_view carNumber, TextValue& line) {
    auto found = searches_.find(carNumberKey(carNumber));
    if (found == searches_.end() || found->second.lines == 0) return false;
    Search& search = found->second;
    if (OpStatus moved = runtime_.files.seekForReading(SLOT_SETTINGS, search.next);
        moved != STATUS_OK) {
      stopOnReadFailure(runtime_, settingsName_, moved);
    }
    while (nextSettingsLine(runtime_, settingsName_, line)) {
      if (splitSettingsLine(line).carNumber == carNumber && writtenAsTunepickWrites(line.view())) {
        search.next = runtime_.files.readOffset(SLOT_SETTINGS);
        --search.lines;
        return true;
      }
    }
    return false;  // the file no longer holds the line it held when it was sorted
  }

 private:
  struct Search {
    std::uint64_t next = 0;  // the offset of the next line to look at
    long lines = 0;          // kept lines not yet taken
  };

  Runtime& runtime_;
  std::string_view settingsName_;
  std::unordered_map<std::uint32_t, Search> searches_;  // one entry per car number
};

// The words as rows of the screen, each within its 79 columns.
void addWrapped(std::vector<std::string>& rows, const std::vector<std::string>& words) {
  addWrappedLines(rows, words, SCREEN_COLUMNS - 1);
}

// `lead`, then the names of a list, then `after`: its first word joined to the last name
// ("36:"), each of its other words a word of its own.
std::vector<std::string> listWords(std::vector<std::string> lead, const NamedList& list,
                                   std::string_view after) {
  std::vector<std::string> words = list.words();
  lead.insert(lead.end(), words.begin(), words.end());
  std::size_t space = after.find(' ');
  lead.back() += after.substr(0, space);
  while (space != std::string_view::npos) {
    after.remove_prefix(space + 1);
    space = after.find(' ');
    lead.emplace_back(after.substr(0, space));
  }
  return lead;
}

// What the update did, made into rows before the new file is put in place: what it kept,
// asked about and did not keep, each reason with the first of its lines or cars.
class UpdateSummary {
 public:
  UpdateSummary(std::string_view settingsName, const CarNumberTally& roster)
      : settingsName_(settingsName), roster_(roster) {}

  void kept() { ++kept_; }
  void asked(std::string_view carNumber) {
    asked_.add(shownCarNumber(carNumber));
    ++askedOfNumber_[carNumberIndex(carNumber)];
  }

  // Every line of the settings file, read again from its start, by what became of it.
  void sortLines(Runtime& runtime) {
    if (OpStatus moved = runtime.files.seekForReading(SLOT_SETTINGS, 0); moved != STATUS_OK) {
      stopOnReadFailure(runtime, settingsName_, moved);
    }
    SettingsLineSorter sorter(roster_);
    TextValue line;
    long number = 0;
    while (nextSettingsLine(runtime, settingsName_, line)) {
      sortLine(line, sorter.sort(line.view()), ++number);
    }
  }

  std::vector<std::string> rows() const {
    std::vector<std::string> rows;
    addWrapped(rows,
               {"KEPT THE SETTINGS OF", std::to_string(kept_) + (kept_ == 1 ? " CAR." : " CARS.")});
    if (asked_.count() == 0) {
      rows.emplace_back("NOTHING TO ASK.");
    } else {
      addWrapped(rows, listWords({"ASKED ABOUT", carNumbers(asked_)}, asked_, "."));
    }
    if (notKeptAsked_.count() > 0) {
      addWrapped(rows, listWords({"NOT KEPT:"}, notKeptAsked_,
                                 ", NOT AS TUNEPICK WRITES A LINE (ASKED AGAIN)."));
    }
    if (notKeptBeside_.count() > 0) {
      addWrapped(rows,
                 listWords({"NOT KEPT:"}, notKeptBeside_, ", NOT AS TUNEPICK WRITES A LINE."));
    }
    if (carsLeft_.count() > 0) {
      addWrapped(rows, listWords({"DROPPED", carNumbers(carsLeft_)}, carsLeft_,
                                 ": NO LONGER IN DRIVERS3.TXT."));
    }
    if (extraLines_.count() == 1) {
      addWrapped(rows, listWords({"DROPPED"}, extraLines_, ": " + firstExtraLine_ + "."));
    } else if (extraLines_.count() > 1) {
      addWrapped(rows, listWords({"DROPPED"}, extraLines_,
                                 ": MORE LINES OF A CAR NUMBER THAN DRIVERS3.TXT HAS CARS OF IT."));
    }
    if (notKeptAsked_.count() + notKeptBeside_.count() + carsLeft_.count() + extraLines_.count() ==
        0) {
      rows.emplace_back("DROPPED NO CAR.");
    }
    addWrapped(rows, {std::string(settingsName_),
                      "WRITTEN: ONE LINE PER CAR, IN THE ORDER OF DRIVERS3.TXT."});
    return rows;
  }

 private:
  static std::string carNumbers(const NamedList& list) {
    return list.count() == 1 ? "CAR NUMBER" : "CAR NUMBERS";
  }

  void sortLine(const TextValue& line, const SortedLine& sorted, long number) {
    std::string_view carNumber = splitSettingsLine(line).carNumber;
    // Made for a line the summary names alone: most lines are kept.
    auto where = [&] { return std::string(settingsName_) + ":" + std::to_string(number); };
    switch (sorted.fate) {
      case LineFate::kept:
        break;
      case LineFate::extraLine:
        if (extraLines_.count() == 0) firstExtraLine_ = extraLineReason(carNumber, sorted);
        extraLines_.add(where());
        break;
      case LineFate::carLeft:
        if (carLeftLines_[carNumberIndex(carNumber)]++ == 0)
          carsLeft_.add(shownCarNumber(carNumber));
        break;
      case LineFate::notAsWritten:
        // Its car is asked about afresh unless every car of its number kept a line.
        (askedOfNumber_[carNumberIndex(carNumber)] > 0 ? notKeptAsked_ : notKeptBeside_)
            .add(where());
        break;
    }
  }

  // "A SECOND LINE FOR CAR 9 (DRIVERS3.TXT HAS 1 CAR 9)".
  static std::string extraLineReason(std::string_view carNumber, const SortedLine& sorted) {
    std::string text = extraLineText(sorted, shownCarNumber(carNumber));
    for (char& c : text) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
  }

  std::string_view settingsName_;
  const CarNumberTally& roster_;
  long kept_ = 0;
  NamedList asked_;
  NamedList notKeptAsked_;   // lines whose car number's cars were asked about
  NamedList notKeptBeside_;  // lines beside which every car of their number kept its line
  NamedList carsLeft_;       // one name per car number
  NamedList extraLines_;
  std::string firstExtraLine_;
  CountsByCarNumber askedOfNumber_{};
  CountsByCarNumber carLeftLines_{};
};

// Writes one settings line per driver record, in the roster's order: the kept line of its car
// number, else the answers to its questions.
void writeInRosterOrder(Runtime& runtime, std::string_view settingsName, KeptLines* kept,
                        UpdateSummary& summary) {
  static const TextValue lineEnd("\r\n");
  DriverRecordReader cars(runtime.files);
  TextValue line;
  while (cars.next()) {
    OpStatus written = STATUS_OK;
    if (kept != nullptr && kept->take(cars.carNumber(), line)) {
      written = runtime.files.writeText(SLOT_OUTPUT, line);
      if (written == STATUS_OK) written = runtime.files.writeText(SLOT_OUTPUT, lineEnd);
      summary.kept();
    } else {
      written = writeSettingsLine(runtime.files, SLOT_OUTPUT,
                                  askCarSettings(runtime.console, cars.piece()));
      summary.asked(cars.carNumber());
    }
    if (written != STATUS_OK) stopOnWriteFailure(runtime, settingsName, written);
  }
  stopIfReadFailed(runtime, MASTER_ROSTER_NAME, cars.status());
}

[[noreturn]] void updateSettings(Runtime& runtime, std::string_view settingsName) {
  openMasterRosterOrSendToTunepick(runtime);
  CarNumberTally roster = tallyRoster(runtime);
  bool known = openKnownSettings(runtime, settingsName);
  KeptLines kept(runtime, settingsName);
  if (known) kept.find(roster);
  createOutput(runtime, settingsName);
  UpdateSummary summary(settingsName, roster);
  writeInRosterOrder(runtime, settingsName, known ? &kept : nullptr, summary);
  runtime.files.closeSlot(SLOT_ROSTER);
  if (known) summary.sortLines(runtime);
  runtime.files.closeSlot(SLOT_SETTINGS);
  // Made before the new file is in place: from then on nothing may fail.
  std::vector<std::string> rows = summary.rows();
  closeOutput(runtime, settingsName);
  for (const std::string& row : rows) {
    runtime.console.printText(TextValue(row));
    runtime.console.newLine();
  }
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
        "  --update         keep each line of TUNEPICK.TXT that is as TUNEPICK writes it\n"
        "                   for a car of DRIVERS3.TXT, matched by car number, and ask\n"
        "                   only about the other cars; every other line is dropped, and\n"
        "                   the summary says why. With PITPREP2.TXT: the same for\n"
        "                   evener's settings.\n",
    .report = nullptr,
    .body = runTunepickUpdate,
    .bodyWithOperand = runTunepickUpdateOfPitprep};

}  // namespace rosterprep
