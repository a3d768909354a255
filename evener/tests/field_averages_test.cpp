/*
 * Runs the field averaging on rosters written for each test and compares the six averages with
 * values worked out by hand. Each test builds its lines and passes them to averagesOf, which
 * writes the roster, runs averageOnly as the program and returns what that step left in a shared
 * variable. The roster has to be opened before the averages are computed, so averageOnly does both
 * in that order.
 */
#include "evener/field_averages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/program/program_steps.h"
#include "evener_fixture.h"

namespace rosterprep {
namespace {

using evener_testing::driverLine;
using evener_testing::EvenerRun;
using evener_testing::HEADER;
using evener_testing::sameValues;
using evener_testing::Values;

// Carries the result out of averageOnly, which returns nothing; averagesOf reads it after the run.
FieldAverages averaged;
void averageOnly(Runtime& runtime) {
  openMasterRosterOrSendToPitprep2(runtime);
  averaged = computeFieldAverages(runtime);
}

// The averages of a roster made of `lines` (the last one ended unless `endLast` is false).
std::array<Integer, 6> averagesOf(const std::vector<std::string>& lines, bool endLast = true) {
  EvenerRun run;
  run.roster(lines, endLast);
  // Cleared before each run so that averages from an earlier roster cannot pass for this one's.
  averaged = FieldAverages{};
  run.runChecked(averageOnly, {});
  EXPECT_EQ(run.log(), "");
  EXPECT_EQ(run.fileNames(), std::vector<std::string>{"DRIVERS3.TXT"});
  return averaged.fieldAverage;
}

TEST(FieldAverages, AverageOfEachFieldRoundedDown) {
  // Only one leading blank is dropped before a number is read, so " 95" gives 95 while "  5" and "
  // 7" give 0. In the sixth field "abc" gives 0 and -30 cancels 030. The 999s in the last two
  // fields must not show up in the six averages.
  std::vector<std::string> lines = {
      HEADER,
      driverLine("12", {"100", "200", "045", " 95", "  7", "abc", "999", "999"}),
      driverLine("14", {"101", "201", "045", "095", "  7", "-30", "999", "999"}),
      driverLine("15", {"103", "203", "046", "  5", "  7", "030", "999", "999"}),
      "END OF FIELD",
  };
  // 304/3 = 101.33; 604/3; 136/3 = 45.33; (95+95+0)/3 = 63.33; "  7" reads 0; 0/3.
  EXPECT_EQ(averagesOf(lines), (std::array<Integer, 6>{101, 201, 45, 63, 0, 0}));
}

TEST(FieldAverages, WhichPiecesCount) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    bool endLast;
    Integer perf1LowAverage;
  };
  const std::string car300 = driverLine("12", sameValues("300"));
  // The short line counts as a second car: (300 + 900) / 2 = 600. Where it must not count, the
  // average stays 300. The cut at 79 matters: the line feed ending the header uses one of the 80
  // bytes of the next piece, so the following piece starts exactly at the tag, or after 80 more
  // bytes in the very long line.
  const Case cases[] = {
      {"no driver line", {HEADER, " DINFO  12 A B C 900", "dinfo  12 A B C 900"}, true, 0},
      {"empty roster", {}, true, 0},
      {"a short line with the tag counts", {HEADER, car300, "DINFO  99 A B C 900"}, true, 600},
      // The rest of a long line beginning with the tag is no driver record.
      {"rest of a long line",
       {HEADER, car300.substr(0, 79) + "DINFO  99 A B C 900 900"},
       true,
       300},
      {"rest of a very long line",
       {HEADER, car300.substr(0, 79) + std::string(80, 'R') + "DINFO  99 A B C 900"},
       true,
       300},
      {"a last line without its end is not counted",
       {HEADER, car300, "DINFO  99 A B C 900"},
       false,
       300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(averagesOf(c.lines, c.endLast)[0], c.perf1LowAverage);
  }
}

// 43 cars of 999 sum to 42957 and 100 cars to 99900, both beyond 16 bits.
TEST(FieldAverages, FullFieldsBeyondSixteenBits) {
  for (int cars : {43, 100}) {
    std::vector<std::string> lines = {HEADER};
    for (int i = 0; i < cars; ++i) lines.push_back(driverLine("12", sameValues("999")));
    // "  1" reads 0 just as "000" does, so this car raises the count but not the sums of fields 2
    // and 3: 42957 / 44 = 976 and 99900 / 101 = 989.
    lines.push_back(
        driverLine("13", Values{"956", "  1", "000", "999", "999", "999", "500", "500"}));
    SCOPED_TRACE(cars);
    // (cars x 999 + 956) / (cars + 1) is 998 for both; field 2: cars x 999 / (cars + 1).
    std::array<Integer, 6> expected{998,
                                    static_cast<Integer>(cars * 999 / (cars + 1)),
                                    static_cast<Integer>(cars * 999 / (cars + 1)),
                                    999,
                                    999,
                                    999};
    EXPECT_EQ(averagesOf(lines), expected);
  }
}

}  // namespace
}  // namespace rosterprep
