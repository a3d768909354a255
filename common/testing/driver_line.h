// Invented driver lines for the tests: the roster's fixed columns filled in one place, each
// test choosing the name, the separators and how the line goes on after the name.
#pragma once

#include <array>
#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>

namespace rosterprep::testing {

// The eight value fields, perf1Low .. perf3High, aggressionLow, aggressionHigh.
using DriverValues = std::array<std::string, 8>;

// The eight fields as a line shows them, "700 740 600 640 500 540 400 600".
inline DriverValues driverValues(std::string_view fields) {
  std::istringstream in{std::string(fields)};
  DriverValues values;
  for (std::string& value : values) in >> value;
  return values;
}

// Everything of a driver line but its car number and values.
struct DriverLineForm {
  std::string name = "DANA TESTRIDER";
  std::string filler = "  ";  // columns 6 and 7
  std::string flags = "ABC";  // columns 11, 13 and 15
  char separator = ' ';       // columns 10, 12, 14, 16, 20, 24, ..., 48
  // The line up to the end of the name padded with blanks or cut to this length (npos: kept as
  // it is); the default fills the first piece of a line after another line.
  std::size_t width = 79;
  std::string rest = " 12 7 RX";  // what follows, past the first piece
};

// "DINFO", the filler, the car number (columns 8 and 9), each flag and value field after a
// separator, one more separator, `name` from column 49, cut or padded to the width, the rest.
inline std::string driverLine(const std::string& car, const DriverValues& values,
                              const std::string& name, const DriverLineForm& form = {}) {
  std::string line = "DINFO" + form.filler + car;
  for (char flag : form.flags) line += {form.separator, flag};
  for (const std::string& value : values) line += form.separator + value;
  line += form.separator + name;
  if (form.width != std::string::npos) line.resize(form.width, ' ');
  return line + form.rest;
}

inline std::string driverLine(const std::string& car, const DriverValues& values,
                              const DriverLineForm& form = {}) {
  return driverLine(car, values, form.name, form);
}

}  // namespace rosterprep::testing
