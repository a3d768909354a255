// Settings lines matched to the roster's cars by car number, as TUNEPICK --update keeps them
// and --check reports them. A line is kept for a car only when it is, byte for byte, the line
// TUNEPICK writes for that car; the cars of one number take such lines in the file's order.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "common/files/line_files.h"
#include "common/records/settings.h"
#include "common/text/text.h"

namespace rosterprep {

// A count for each car number as the programs read it (carNumberValue), and a car number's
// place among them.
using CountsByCarNumber = std::array<long, CAR_NUMBER_VALUE_MAX - CAR_NUMBER_VALUE_MIN + 1>;
inline std::size_t carNumberIndex(std::string_view carNumber) {
  return static_cast<std::size_t>(carNumberValue(carNumber) - CAR_NUMBER_VALUE_MIN);
}

// Two digits, or a blank and a digit: a car number as a roster holds it, which names its car.
bool rightAlignedCarNumber(std::string_view carNumber);

// A car number's columns as one number, for a table by car number: their bytes and how many
// there are (a short line holds fewer than two).
std::uint32_t carNumberKey(std::string_view carNumber);

// Whether six columns hold a number as TUNEPICK writes an answer it takes there: the
// integerText of a value of at most `highest`, negative ones included.
bool writtenAsAnswer(std::string_view columns, Integer highest);

// Whether a line's direction column holds a direction TUNEPICK takes: "B", "W" or "E".
bool directionAsTunepickWrites(std::string_view direction);

// Whether `start`, the columns of a line before its car number, are as TUNEPICK writes them:
// its tag, then a blank ("CARNO ").
bool tagAsTunepickWrites(std::string_view start);

// Whether `line` is a line as TUNEPICK writes one for the car its columns 7-8 name: "CARNO ",
// those columns, the chance and the percentage as the texts of answers it takes, "B", "W" or
// "E", and nothing after them.
bool writtenAsTunepickWrites(std::string_view line);

// The driver records of a roster by car number: how many hold each car number's columns as
// they stand, and each number as the programs read it.
class CarNumberTally {
 public:
  void addRosterCar(std::string_view carNumber);
  // Driver records whose car number has these very columns.
  long rosterCars(std::string_view carNumber) const;
  bool holdsNumber(Integer value) const { return first_[index(value)].size != NONE; }
  // The columns of the first driver record with this number; empty for a number it lacks.
  std::string_view firstColumnsOf(Integer value) const {
    const Columns& first = first_[index(value)];
    return first.size == NONE ? std::string_view() : std::string_view(first.bytes, first.size);
  }

 private:
  struct Columns {
    char bytes[2] = {};
    std::uint8_t size = NONE;
  };
  static constexpr std::uint8_t NONE = 0xFF;
  static std::size_t index(Integer value) {
    return static_cast<std::size_t>(value - CAR_NUMBER_VALUE_MIN);
  }

  std::unordered_map<std::uint32_t, long> byColumns_;  // one entry per car number of the roster
  std::array<Columns, CAR_NUMBER_VALUE_MAX - CAR_NUMBER_VALUE_MIN + 1> first_;
};

// Adds the car numbers of the driver records on SLOT_ROSTER to `tally`, then moves the slot's
// reading back to its start: 0, or the status of the read or the move that failed.
OpStatus tallyRosterCars(LineFiles& files, CarNumberTally& tally);

// What becomes of a settings line.
enum class LineFate : std::uint8_t {
  kept,          // as TUNEPICK writes it, for a car of the roster still without its line
  extraLine,     // as TUNEPICK writes it, but the cars of its number already have theirs
  carLeft,       // a car number (right-aligned) that no driver record holds
  notAsWritten,  // any other line: not as TUNEPICK writes a line for a car of the roster
};

struct SortedLine {
  LineFate fate = LineFate::notAsWritten;
  long ofItsCar = 0;    // kept and extraLine: the how-manieth such line of its car number
  long rosterCars = 0;  // kept and extraLine: the driver records of that car number
};

// Sorts the lines of a settings file, given in the file's order, by what becomes of each;
// it keeps one counter per car number, never the lines.
class SettingsLineSorter {
 public:
  explicit SettingsLineSorter(const CarNumberTally& roster) : roster_(roster) {}

  SortedLine sort(std::string_view line);
  // The lines as TUNEPICK writes them sorted so far for car number columns: the cars of that
  // number past as many have none.
  long linesAsWritten(std::string_view carNumber) const;

 private:
  const CarNumberTally& roster_;
  std::unordered_map<std::uint32_t, long> linesAsWritten_;
};

}  // namespace rosterprep
