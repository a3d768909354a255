#include "tunepick/tunepick.h"

#include "common/program_steps.h"
#include "common/roster.h"
#include "common/settings.h"
#include "tunepick/car_questions.h"
#include "tunepick/update.h"

namespace rosterprep {

bool readNextDriverRecord(Runtime& runtime, LinePosition& position, TextValue& rosterPiece) {
  for (;;) {
    runtime.files.readLinePiece(SLOT_ROSTER, rosterPiece);
    bool beganLine = position.pieceBeganLine(runtime.opStatus);
    if (isDriverRecordPiece(beganLine, runtime.opStatus)) return true;
    if (runtime.opStatus != STATUS_OK && runtime.opStatus != STATUS_LINE_FULL) return false;
  }
}

namespace {

constexpr std::string_view SETTINGS_NAME = "TUNEPICK.TXT";

// A new screen with the car number and the name up to its first blank.
void showCar(Console& console, const TextValue& carNumber, const TextValue& rosterPiece) {
  console.clearScreen();
  TextValue driverName = subText(rosterPiece, 49, TEXT_MAX);
  TextValue shownName = subText(driverName, 1, findText(driverName, " "));
  console.printText("CAR NUMBER: ");
  console.printText(carNumber);
  console.printText("  DRIVER: ");
  console.printText(shownName);
  console.newLine();
}

// Asks for the chance until it is 9 or less.
Integer askChance(Console& console) {
  for (;;) {
    console.printText("ZERO (0) MEANS NO CHANCE");
    console.newLine();
    console.printText("1 CHANCE IN ? OF ADJUSTING VALUES - (0,1-9):");
    Integer chance = 0;
    console.inputInteger(chance);
    if (chance <= CHANCE_MAX) return chance;
    console.printText("***ERROR: THIS MUST BE A SINGLE DIGIT***");
    console.newLine();
  }
}

// Asks for the change percent until it is 99 or less.
Integer askChangePercent(Console& console) {
  for (;;) {
    console.printText("(ie. 75 would equal 75% change)");
    console.newLine();
    console.printText("POWER, DRAG AND TRACTION CHANGE = X% - (1 - 99):");
    Integer changePercent = 0;
    console.inputInteger(changePercent);
    if (changePercent <= CHANGE_PERCENT_MAX) return changePercent;
    console.printText("***ERROR: THIS MUST BE NO LONGER THAN 2 DIGITS***");
    console.newLine();
  }
}

// Asks for the direction until it is exactly "B", "W" or "E".
TextValue askDirection(Console& console) {
  for (;;) {
    console.printText("PERFORMANCE: BETTER/WORSE OR EITHER? (ENTER B,W OR E): ");
    TextValue direction;
    console.inputText(direction);
    if (textEquals(direction, "B") || textEquals(direction, "W") || textEquals(direction, "E")) {
      return direction;
    }
    console.printText("***ERROR: THIS MUST BE AN UPPER CASE 'B', 'W' OR 'E'***");
    console.newLine();
  }
}

}  // namespace

SettingsRecord askCarSettings(Console& console, const TextValue& rosterPiece) {
  SettingsRecord settings;
  settings.carNumber = subText(rosterPiece, 8, 2);
  showCar(console, settings.carNumber, rosterPiece);
  settings.chance = askChance(console);
  settings.changePercent = askChangePercent(console);
  settings.direction = askDirection(console);
  return settings;
}

namespace {

// Shows one driver record, asks its three settings and writes its settings line.
void askAboutCar(Runtime& runtime, const TextValue& rosterPiece) {
  writeSettingsLine(runtime.files, SLOT_OUTPUT, askCarSettings(runtime.console, rosterPiece));
  if (runtime.opStatus != STATUS_OK) stopOnWriteFailure(runtime, SETTINGS_NAME);
}

// Closes the roster and the settings file.
void closeFiles(Runtime& runtime) {
  runtime.files.closeSlot(SLOT_ROSTER);
  closeOutput(runtime, SETTINGS_NAME);
}

}  // namespace

const ProgramUsage TUNEPICK_USAGE = {
    "TUNEPICK",
    "Reads the master roster DRIVERS3.TXT in the current folder and asks, for each\n"
    "car, the chance of a change (0 for none, or 1 in 1 to 9), the change in\n"
    "percent (1 to 99) and its direction (B better, W worse, E either). Writes the\n"
    "answers to TUNEPICK.TXT, one line a car, for adjuster. The answers may also\n"
    "come from standard input, one a line.\n",
    &TUNEPICK_UPDATE_OPTION};

void runTunepick(Runtime& runtime) {
  openMasterRosterOrSendToTunepick(runtime);
  createOutput(runtime, SETTINGS_NAME);
  LinePosition position;
  TextValue rosterPiece;
  while (readNextDriverRecord(runtime, position, rosterPiece)) askAboutCar(runtime, rosterPiece);
  closeFiles(runtime);
  endProgram();
}

}  // namespace rosterprep
