// Invented rosters and settings lines for the evener tests, and a run that checks what every
// run must keep: exit code 0 and the master roster unchanged.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "common/testing/driver_line.h"
#include "common/testing/program_run.h"

namespace rosterprep::evener_testing {

using testing::driverLine;
using Values = testing::DriverValues;

inline Values sameValues(const std::string& value) {
  Values values;
  values.fill(value);
  return values;
}

// "CARNO " + car + chance and percent as six-character numbers + direction.
inline std::string settingsLine(const std::string& car, int chance, int percent,
                                const std::string& direction) {
  auto six = [](int n) {
    std::string digits = std::to_string(n);
    return std::string(6 - digits.size(), ' ') + digits;
  };
  return "CARNO " + car + six(chance) + six(percent) + direction;
}

// The lines joined with CR LF, the last one ended too unless `endLast` is false.
inline std::string crlfFile(const std::vector<std::string>& lines, bool endLast = true) {
  std::string bytes;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    bytes += lines[i];
    if (endLast || i + 1 < lines.size()) bytes += "\r\n";
  }
  return bytes;
}

inline const std::string HEADER = "[FIELD] SPRING OPEN 2025";

class EvenerRun : public testing::ProgramRun {
 public:
  void roster(const std::vector<std::string>& lines, bool endLast = true) {
    rosterBytes_ = crlfFile(lines, endLast);
    rosterWritten_ = true;
    writeFile("DRIVERS3.TXT", rosterBytes_);
  }
  void settings(const std::vector<std::string>& lines) {
    writeFile("PITPREP2.TXT", crlfFile(lines));
  }

  // Runs the program and checks the exit code and that the master roster is as written.
  void runChecked(ProgramBody program, const std::vector<std::string>& answers,
                  std::uint32_t ticks = 0) {
    runExpecting(EXIT_OUTPUT_WRITTEN, program, answers, ticks);
  }
  // The same for a run that stops after an error message without writing its output.
  void runStopped(ProgramBody program, const std::vector<std::string>& answers) {
    runExpecting(EXIT_NOTHING_WRITTEN, program, answers, 0);
  }

 private:
  void runExpecting(int exitCode, ProgramBody program, const std::vector<std::string>& answers,
                    std::uint32_t ticks) {
    EXPECT_EQ(run(program, answers, ticks), exitCode);
    EXPECT_EQ(linesRead(), static_cast<int>(answers.size())) << "every answer used";
    if (rosterWritten_) {
      EXPECT_EQ(readFile("DRIVERS3.TXT"), rosterBytes_);
    }
  }

  std::string rosterBytes_;
  bool rosterWritten_ = false;
};

}  // namespace rosterprep::evener_testing
