#include "tunepick/tunepick.h"

#include "common/program/program_steps.h"
#include "common/records/roster.h"
#include "common/records/settings.h"
#include "tunepick/car_questions.h"
#include "tunepick/update.h"

namespace rosterprep {

namespace {

// The name up to and with its first blank; nothing when it holds no blank.
std::string_view shownName(std::string_view driverName) {
  std::size_t blank = driverName.find(' ');
  return driverName.substr(0, blank == std::string_view::npos ? 0 : blank + 1);
}

// A new screen with the car number and the name up to its first blank.
void showCar(Console& console, std::string_view carNumber, std::string_view rosterPiece) {
  console.clearScreen();
  console.printText("CAR NUMBER: ");
  console.printPart(carNumber);
  console.printText("  DRIVER: ");
  console.printPart(shownName(fieldOf(rosterPiece, RosterField::driverName)));
  console.newLine();
}

// The chance and the change percentage: every answer up to the highest is taken, 0 and
// negative ones included; one that is no whole number is asked for again behind "?".
constexpr NumberQuestion CHANCE_QUESTION = {
    .note = "ZERO (0) MEANS NO CHANCE",
    .question = "1 CHANCE IN ? OF ADJUSTING VALUES - (0,1-9):",
    .highest = CHANCE_MAX,
    .tooHigh = "***ERROR: THIS MUST BE A SINGLE DIGIT***"};
constexpr NumberQuestion CHANGE_PERCENT_QUESTION = {
    .note = "(ie. 75 would equal 75% change)",
    .question = "POWER, DRAG AND TRACTION CHANGE = X% - (1 - 99):",
    .highest = CHANGE_PERCENT_MAX,
    .tooHigh = "***ERROR: THIS MUST BE NO LONGER THAN 2 DIGITS***"};

// Asks for the direction until it is exactly "B", "W" or "E".
std::string_view askDirection(Console& console) {
  for (;;) {
    console.printText("PERFORMANCE: BETTER/WORSE OR EITHER? (ENTER B,W OR E): ");
    TextValue direction;
    console.inputText(direction);
    for (std::string_view letter : {"B", "W", "E"}) {
      if (direction.view() == letter) return letter;
    }
    console.printText("***ERROR: THIS MUST BE AN UPPER CASE 'B', 'W' OR 'E'***");
    console.newLine();
  }
}

}  // namespace

SettingsRecord askCarSettings(Console& console, std::string_view rosterPiece) {
  SettingsRecord settings;
  settings.carNumber = fieldOf(rosterPiece, RosterField::carNumber);
  showCar(console, settings.carNumber, rosterPiece);
  settings.chance = askNumberInRange<CHANCE_QUESTION>(console);
  settings.changePercent = askNumberInRange<CHANGE_PERCENT_QUESTION>(console);
  settings.direction = askDirection(console);
  return settings;
}

namespace {

// Shows one driver record, asks its three settings and writes its settings line.
void askAboutCar(Runtime& runtime, std::string_view rosterPiece) {
  OpStatus written =
      writeSettingsLine(runtime.files, SLOT_OUTPUT, askCarSettings(runtime.console, rosterPiece));
  if (written != STATUS_OK) stopOnWriteFailure(runtime, TUNEPICK_SETTINGS_NAME, written);
}

// Closes the roster and the settings file.
void closeFiles(Runtime& runtime) {
  runtime.files.closeSlot(SLOT_ROSTER);
  closeOutput(runtime, TUNEPICK_SETTINGS_NAME);
}

}  // namespace

const ProgramUsage TUNEPICK_USAGE = {
    "TUNEPICK",
    "Reads the master roster DRIVERS3.TXT in the current folder and asks, for each\n"
    "car, the chance of a change (0 for none, or 1 in 1 to 9), the change in\n"
    "percent (99 at most; 0 keeps the car's values, and a negative answer is taken\n"
    "too: -1 to -9 turn the direction round, -10 to -99 work as 10 to 99) and its\n"
    "direction (B better, W worse, E either). Writes the answers to TUNEPICK.TXT,\n"
    "one line a car, for adjuster. The answers may also come from standard input,\n"
    "one a line.\n",
    {&TUNEPICK_UPDATE_OPTION, 1}};

void runTunepick(Runtime& runtime) {
  openMasterRosterOrSendToTunepick(runtime);
  createOutput(runtime, TUNEPICK_SETTINGS_NAME);
  DriverRecordReader cars(runtime.files);
  while (cars.next()) askAboutCar(runtime, cars.piece());
  stopIfReadFailed(runtime, MASTER_ROSTER_NAME, cars.status());
  closeFiles(runtime);
  endProgram();
}

}  // namespace rosterprep
