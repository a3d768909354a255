#include "adjuster/car_change.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/testing/test_console.h"

namespace rosterprep {
namespace {

std::string str(std::string_view t) {
  return std::string(t);
}

// A settings line for car 12 with the given chance column text, percent columns and direction.
TextValue settingsLine(const char* chance, const char* percent, const char* direction) {
  return TextValue(std::string("CARNO 12     ") + chance + "    " + percent + direction);
}

// Seed 0 draws 12345 (odd) first; tick 1000000 draws 25977 right after seeding.
TEST(PlanCarChange, ReadsTheColumnsAndMakesTheDraws) {
  FixedClock clock(1000000);
  RandomDraws random(clock);
  TextValue line = settingsLine("1", "75", "B");
  CarChangePlan plan = planCarChange(line, random);
  EXPECT_EQ(str(plan.settingsCarNumber), "12");
  EXPECT_EQ(plan.chance, 1);
  EXPECT_EQ(str(plan.changePercentText), "75");
  EXPECT_EQ(plan.changePercent, 75);
  EXPECT_EQ(str(plan.direction), "B");
  EXPECT_EQ(plan.stepFraction.raw, -75000);
  EXPECT_EQ(plan.scaleFactor.raw, 175000);
  EXPECT_TRUE(plan.changes);
  EXPECT_EQ(random.randomSeed(), 1000000u * RANDOM_MULTIPLIER + RANDOM_INCREMENT)
      << "one chance draw right after seeding";
}

TEST(PlanCarChange, EitherBecomesWorseOnTheFirstDrawOfARun) {
  FixedClock clock(5);
  RandomDraws random(clock);
  TextValue line = settingsLine("0", "10", "E");
  CarChangePlan plan = planCarChange(line, random);
  EXPECT_EQ(str(plan.direction), "W");
  EXPECT_EQ(plan.stepFraction.raw, 10000);
  EXPECT_EQ(plan.scaleFactor.raw, 90000);
  EXPECT_FALSE(plan.changes);
  // The direction draw moved the generator although no chance draw was made.
  EXPECT_EQ(random.randomSeed(), RANDOM_INCREMENT);
  // The next direction draw continues without reseeding: 5758 is even, so "B".
  EXPECT_EQ(str(planCarChange(line, random).direction), "B");
}

TEST(PlanCarChange, ChanceDrawAfterTheDirectionDraw) {
  // Direction draw from seed 0 (12345), then reseed to 1000000 and draw 25977: 25977 MOD 3 = 0.
  FixedClock clock(1000000);
  RandomDraws random(clock);
  TextValue first = settingsLine("3", " 5", "E");
  CarChangePlan plan = planCarChange(first, random);
  EXPECT_EQ(str(plan.direction), "W");
  EXPECT_TRUE(plan.changes);
  TextValue second = settingsLine("2", " 5", "B");
  EXPECT_FALSE(planCarChange(second, random).changes);
}

TEST(PlanCarChange, ColumnReadings) {
  struct Case {
    std::string line;
    Integer chance, percent;
    const char* direction;
    bool changes;
  };
  FixedClock clock(0);
  const Case cases[] = {
      {"", 0, 0, "", false},  // settings file ran out
      {"CARNO 12    -3    75B", 3, 75, "B",
       true},  // sign in column 13 unseen; seed 0 draws 12345 = 3 x 4115
      {"CARNO 12     9    -5W", 9, -5, "W", false},
      {"CARNO 12    50     5b", 0, 5, "b", false},  // "0" in column 14
      {"CARNO 12     5   -50B", 5, 50, "B",
       true},  // two-digit negative reads positive; 12345 = 5 x 2469
      {"CARNO 12     x    5 W", 0, 0, "W", false},  // "5 " reads 0
      {"CARNO 12     1", 1, 0, "", true},
  };
  for (const Case& c : cases) {
    RandomDraws random(clock);
    TextValue line(c.line);
    CarChangePlan plan = planCarChange(line, random);
    EXPECT_EQ(plan.chance, c.chance) << c.line;
    EXPECT_EQ(plan.changePercent, c.percent) << c.line;
    EXPECT_EQ(str(plan.direction), c.direction) << c.line;
    EXPECT_EQ(plan.changes, c.changes) << c.line;
  }
}

// The six fields after applyCarChange with the given direction and percent text, in a record
// that ends after them or in one that holds every column (read all at once where it can).
std::string changed(const char* direction, const char* percent, const char* fields,
                    bool wholeRecord) {
  FixedClock clock(0);
  RandomDraws random(clock);
  TextValue line = settingsLine("1", percent, direction);
  CarChangePlan plan = planCarChange(line, random);
  std::string rest = wholeRecord ? " 050 060 INVENTED DRIVER" : "";
  RosterRecord record(std::string("DINFO  12 A B C ") + fields + rest);
  EXPECT_EQ(record.holdsEveryColumn(), wholeRecord);
  applyCarChange(plan, record);
  std::string out;
  for (int k = 1; k <= 6; ++k)
    out += std::string(k > 1 ? " " : "") + str(record.field(valueField(k)));
  return out;
}

TEST(ApplyCarChange, ScalesLimitsAndRewritesTheFields) {
  struct Case {
    const char* direction;
    const char* percent;
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"W", "10", "700 740 600 640 500 540", "630 666 540 576 550 594"},
      {"B", "10", "700 740 600 640 500 540", "770 814 660 704 450 486"},
      {"B", " 5", "990 990 951 951 100 951",
       "998 999 998 998  95 903"},  // upper limits, fraction dropped
      {"W", " 5", "100 951 100 951 100 951", " 95 903  95 903 105 998"},
      {"W", "99", "  1   2   1   2   1   2", "  1   2   1   2   1   2"},  // "  1" reads 0
      {"W", "99", "001 002 001 002 001 002",
       "  1   2   1   2   1   3"},  // 0.01 and 0.02 held at 1 and 2
      {"W", "33", "101 101 101 101 101 101", " 67  67  67  67 134 134"},
      {"B", "00", "045 999 999 999 -50 abc", " 45 999 998 999   1   2"},
      {"W", "-5", "100 100 100 100 100 100",
       "105 105 105 105  95  95"},  // negative percent reverses
      {"x", "10", "100 100 100 100 100 100", "110 110 110 110  90  90"},  // any other letter is "B"
  };
  for (const Case& c : cases) {
    for (bool wholeRecord : {false, true}) {
      EXPECT_EQ(changed(c.direction, c.percent, c.before, wholeRecord), c.after)
          << c.direction << " " << c.percent << " " << c.before << " " << wholeRecord;
    }
  }
}

// The step fraction by multiplication against the division it stands for, for every percent.
TEST(PlanCarChange, StepFractionIsThePercentOverOneHundred) {
  for (int p = INT16_MIN; p <= INT16_MAX; ++p) {
    auto percent = static_cast<Integer>(p);
    for (bool worse : {true, false}) {
      Decimal divided =
          decimalDivide(decimalFromInteger(percent), decimalFromInteger(worse ? 100 : -100));
      ASSERT_EQ(stepFractionOf(percent, worse).raw, divided.raw) << p << " " << worse;
    }
  }
}

// The limit against its rule (above the upper limit the limit, else the whole part MOD 1000,
// then the lower limit), around every edge of its shortcut for values from 0 to the limit.
TEST(LimitedPerformanceValue, MatchesTheLimitRule) {
  auto rule = [](int k, Decimal value) {
    Integer upper = isLowField(k) ? LOW_VALUE_MAX : HIGH_VALUE_MAX;
    Integer lower = isLowField(k) ? LOW_VALUE_MIN : HIGH_VALUE_MIN;
    Integer limited = decimalGreater(value, decimalFromInteger(upper))
                          ? upper
                          : integerRemainder(decimalToInteger(value), 1000);
    return limited < lower ? lower : limited;
  };
  std::vector<std::int64_t> raws = {
      INT64_MIN, INT64_MIN + 1, INT64_MAX, -3276800000, -100000000, -99999, -1, 0, 1, 199999};
  for (std::int64_t whole = -1100; whole <= 1100; ++whole) {
    for (std::int64_t fraction : {-1, 0, 1, 99999}) raws.push_back(whole * 100000 + fraction);
  }
  for (int k = 1; k <= VALUE_FIELD_COUNT; ++k) {
    for (std::int64_t raw : raws) {
      ASSERT_EQ(limitedPerformanceValue(k, Decimal{raw}), rule(k, Decimal{raw})) << k << " " << raw;
    }
  }
}

TEST(AnnounceCarChange, OneLineOnlyWhenTheCarChanges) {
  FixedClock clock(0);
  RandomDraws random(clock);
  TestConsole driver({});
  Console console(driver);
  TextValue changes = settingsLine("1", " 5", "B");
  TextValue stays = settingsLine("0", " 5", "B");
  announceCarChange(console, planCarChange(changes, random), " 7");
  announceCarChange(console, planCarChange(stays, random), "12");
  std::string expected = "NOW CHANGING PERFORMANCE SETTINGS FOR CAR NUMBER  7 BY  5% B.";
  EXPECT_EQ(rowBytes(console.screen(), 0), expected + std::string(80 - expected.size(), ' '));
  EXPECT_EQ(rowBytes(console.screen(), 1), std::string(80, ' '));
  EXPECT_EQ(console.screen().cursor(), (ConsoleCursor{1, 0}));
  // A settings line that ends after the chance: empty percent and direction columns.
  TextValue cut("CARNO 12     1");
  announceCarChange(console, planCarChange(cut, random), "12");
  expected = "NOW CHANGING PERFORMANCE SETTINGS FOR CAR NUMBER 12 BY % .";
  EXPECT_EQ(rowBytes(console.screen(), 1), expected + std::string(80 - expected.size(), ' '));
}

}  // namespace
}  // namespace rosterprep
