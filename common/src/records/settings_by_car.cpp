/*
 * Sorts settings lines by car number against the roster instead of by position. The roster's cars
 * are tallied first, by the exact bytes of their columns and by number, and each settings line is
 * then looked up in that tally, so the tally must be complete before the first line is sorted.
 * Running counts of accepted lines tell a car's own lines from extra ones, so the outcome depends
 * on the order of the lines.
 */
#include "common/records/settings_by_car.h"

#include "common/records/roster.h"

namespace rosterprep {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

// The length goes above bit 16 and the two bytes below it, so spellings of one number stay apart:
// " 7" gives 0x22037, "07" gives 0x23037 and a cut-off "7" gives 0x13700.
std::uint32_t carNumberKey(std::string_view carNumber) {
  std::uint32_t key = static_cast<std::uint32_t>(carNumber.size()) << 16;
  for (std::size_t i = 0; i < carNumber.size() && i < 2; ++i) {
    key |= static_cast<std::uint32_t>(static_cast<unsigned char>(carNumber[i])) << (8 * (1 - i));
  }
  return key;
}

bool rightAlignedCarNumber(std::string_view carNumber) {
  return carNumber.size() == 2 && (carNumber[0] == ' ' || isDigit(carNumber[0])) &&
         isDigit(carNumber[1]);
}

bool writtenAsAnswer(std::string_view columns, Integer highest) {
  std::string_view digits = withoutBlanks(columns);
  if (digits.empty()) return false;
  // Turning the number back into text and comparing rejects columns that parse well but are laid
  // out differently.
  Integer value = parseIntegerBytes(digits);
  return value <= highest && textEquals(integerText(value), columns);
}

bool directionAsTunepickWrites(std::string_view direction) {
  return direction == "B" || direction == "W" || direction == "E";
}

bool tagAsTunepickWrites(std::string_view start) {
  static_assert(SETTINGS_TAG.first == 1 && SETTINGS_CAR_NUMBER.first == SETTINGS_TAG.width + 2);
  return start.size() == SETTINGS_TAG_TEXT.size() + 1 && start.starts_with(SETTINGS_TAG_TEXT) &&
         start.back() == ' ';
}

bool writtenAsTunepickWrites(std::string_view line) {
  // The exact length rules out trailing blanks as well as short lines.
  return line.size() == SETTINGS_UNREAD_FIRST - 1 &&
         tagAsTunepickWrites(line.substr(0, SETTINGS_CAR_NUMBER.first - 1)) &&
         writtenAsAnswer(settingsColumns(line, SETTINGS_CHANCE_WRITTEN), CHANCE_MAX) &&
         writtenAsAnswer(settingsColumns(line, SETTINGS_PERCENT_WRITTEN), CHANGE_PERCENT_MAX) &&
         directionAsTunepickWrites(settingsColumns(line, SETTINGS_DIRECTION));
}

void CarNumberTally::addRosterCar(std::string_view carNumber) {
  ++byColumns_[carNumberKey(carNumber)];
  Columns& first = first_[index(carNumberValue(carNumber))];
  // Only the first spelling of a number is kept; a later one still raises its own count in
  // byColumns_.
  if (first.size != NONE) return;
  first.size = static_cast<std::uint8_t>(carNumber.size());
  carNumber.copy(first.bytes, sizeof first.bytes);
}

long CarNumberTally::rosterCars(std::string_view carNumber) const {
  auto found = byColumns_.find(carNumberKey(carNumber));
  return found == byColumns_.end() ? 0 : found->second;
}

OpStatus tallyRosterCars(LineFiles& files, CarNumberTally& tally) {
  DriverRecordReader cars(files);
  while (cars.next()) tally.addRosterCar(cars.carNumber());
  if (cars.status() != STATUS_END_OF_FILE) return cars.status();
  // Back to the start, so that the caller can read the roster again.
  return files.seekForReading(SLOT_ROSTER, 0);
}

SortedLine SettingsLineSorter::sort(std::string_view line) {
  std::string_view carNumber = settingsColumns(line, SETTINGS_CAR_NUMBER);
  long rosterCars = roster_.rosterCars(carNumber);
  if (rosterCars > 0 && writtenAsTunepickWrites(line)) {
    // Only well-written lines are counted. With one such car in the roster, its second line gets 2
    // against 1 and is extra.
    long ofItsCar = ++linesAsWritten_[carNumberKey(carNumber)];
    return {ofItsCar <= rosterCars ? LineFate::kept : LineFate::extraLine, ofItsCar, rosterCars};
  }
  // The roster must lack the number in every spelling: "07" where the roster has " 7" falls
  // through to notAsWritten.
  if (rightAlignedCarNumber(carNumber) && !roster_.holdsNumber(carNumberValue(carNumber))) {
    return {LineFate::carLeft};
  }
  return {LineFate::notAsWritten};
}

long SettingsLineSorter::linesAsWritten(std::string_view carNumber) const {
  auto found = linesAsWritten_.find(carNumberKey(carNumber));
  return found == linesAsWritten_.end() ? 0 : found->second;
}

}  // namespace rosterprep
