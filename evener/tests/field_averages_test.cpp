#include "evener/field_averages.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/program_steps.h"
#include "evener/value_columns.h"
#include "evener_fixture.h"

namespace rosterprep {
namespace {

using evener_testing::driverLine;
using evener_testing::EvenerRun;
using evener_testing::HEADER;
using evener_testing::sameValues;
using evener_testing::Values;

FieldAverages averaged;
void averageOnly(Runtime& runtime) {
  openMasterRosterOrSendToPitprep2(runtime);
  averaged = computeFieldAverages(runtime);
}

// The averages of a roster made of `lines` (the last one ended unless `endLast` is false).
std::array<Integer, 6> averagesOf(const std::vector<std::string>& lines, bool endLast = true) {
  EvenerRun run;
  run.roster(lines, endLast);
  averaged = FieldAverages{};
  run.runChecked(averageOnly, {});
  EXPECT_EQ(run.log(), "");
  EXPECT_EQ(run.fileNames(), std::vector<std::string>{"DRIVERS3.TXT"});
  return averaged.fieldAverage;
}

TEST(FieldAverages, AverageOfEachFieldRoundedDown) {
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

// digitValuesInColumns against valueInColumns: true exactly when fields 1 to count are three
// digits each, and then the same values.
void expectAllAtOnceAsEachField(const std::string& piece) {
  for (int count : {PERFORMANCE_FIELD_COUNT, VALUE_FIELD_COUNT}) {
    bool digits = true;
    for (int k = 1; k <= count; ++k) {
      std::string_view field = fieldOf(piece, valueField(k));
      for (char c : field) digits = digits && c >= '0' && c <= '9';
    }
    ValueNumbers values{};
    ASSERT_EQ(digitValuesInColumns(piece, count, values), digits) << count << " [" << piece << "]";
    for (int k = 1; digits && k <= count; ++k) {
      ASSERT_EQ(values[k - 1], valueInColumns(piece, k)) << k << " [" << piece << "]";
    }
  }
}

// Whole records of digits, blanks and other bytes anywhere in the value columns and their
// separators, read all at once and field by field.
TEST(ValueInColumns, AllAtOnceAsEachField) {
  std::mt19937 draw(7);
  const std::string bytes = std::string("0123456789 -a") + '\x80' + '\xff' + '/' + ':';
  std::string piece = driverLine("12", sameValues("000"));
  ASSERT_GE(piece.size(), VALUE_COLUMNS_READ);
  for (int round = 0; round < 200000; ++round) {
    for (std::size_t i = 16; i < VALUE_COLUMNS_READ; ++i) {
      // Mostly digits, so that many records are read at once.
      unsigned pick = draw() % 64;
      piece[i] = pick < 60 ? static_cast<char>('0' + pick % 10) : bytes[pick % bytes.size()];
    }
    expectAllAtOnceAsEachField(piece);
  }
}

// The reading straight from the columns against parseValueField of the field's columns, for
// every three bytes drawn from digits and the bytes around them.
TEST(ValueInColumns, ReadsAsTheFieldRule) {
  const std::string bytes = std::string("0123456789 -/:a") + '\x80' + '\xff';
  std::string piece = driverLine("12", sameValues("000"));
  for (int k = 1; k <= VALUE_FIELD_COUNT; ++k) {
    std::size_t at = columnOf(valueField(k)).first - 1;
    for (char first : bytes) {
      for (char second : bytes) {
        for (char third : bytes) {
          piece[at] = first;
          piece[at + 1] = second;
          piece[at + 2] = third;
          ASSERT_EQ(valueInColumns(piece, k), parseValueField(fieldOf(piece, valueField(k))))
              << k << " [" << piece.substr(at, 3) << "]";
          expectAllAtOnceAsEachField(piece);
        }
      }
    }
    piece[at] = piece[at + 1] = piece[at + 2] = '0';
  }
}

}  // namespace
}  // namespace rosterprep
