/*
 * Checks the new value fields as text, column for column. The worked examples fix adjustCarValues
 * by numbers, a second test shows that each field uses its own average, and the last one takes
 * adjustCarValues as the rule that CarValueWork must match. The helpers build the options,
 * averages, plan and record directly, so no dialogue, file or roster pass is needed.
 */
#include "evener/car_values.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace rosterprep {
namespace {

using Fields = std::array<const char*, 8>;  // perf1Low .. perf3High, aggressionLow, aggressionHigh

EvenerOptions noEvening() {
  EvenerOptions options;
  options.evensField = false;
  return options;
}

// As the dialogue leaves them: variance p gives p x 0.01, floor f gives (1000 - f) / 1000.
EvenerOptions evening(Integer variancePercent, Integer aggressionFloor = 0) {
  EvenerOptions options;
  options.evensField = true;
  options.variancePercent = variancePercent;
  // A floor of 0 stands for the question answered with "N", so fields 7 and 8 stay as they are.
  options.raisesAggression = aggressionFloor != 0;
  options.aggressionFloor = aggressionFloor;
  // A raw Decimal counts hundred-thousandths: 25 percent gives 25000, which is 0.25.
  options.varianceFactor = Decimal{variancePercent * 1000};
  // Floor 500 gives 50000, which is 0.5; floor 0 gives 100000, which is 1.
  options.aggressionScale = Decimal{(1000 - aggressionFloor) * 100};
  return options;
}

FieldAverages allAverages(Integer average) {
  FieldAverages averages;
  averages.fieldAverage.fill(average);
  return averages;
}

// The plan of a settings line, which it keeps beside it. Chance 1 always changes, chance 0
// never does.
struct PlannedChange {
  // The plan is made from the member, not from `line`, so settingsLine must stay declared before
  // plan: members are initialized in the order of their declaration.
  explicit PlannedChange(const char* line) : settingsLine(line), plan(planOf(settingsLine)) {}
  // No copies, so a plan stays beside the very line it was made from.
  PlannedChange(const PlannedChange&) = delete;
  static CarChangePlan planOf(const TextValue& line) {
    // The draws need no particular values, since the lines used here have a chance of 0 or 1.
    FixedClock clock(0);
    RandomDraws random(clock);
    return planCarChange(line, random);
  }
  TextValue settingsLine;
  CarChangePlan plan;
};

// A driver record of car 12 with the eight value fields as given.
RosterRecord recordWith(const Fields& values) {
  std::string line = "DINFO  12 A B C";
  // Each text must be exactly three bytes: with the blank before it a field takes four, and a
  // shorter or longer one would shift all the fields behind it.
  for (const char* value : values) line = line + " " + value;
  return RosterRecord(line);
}
constexpr const char* NO_CHANGE = "CARNO 12     0    10W";
// Worse lowers fields 1 to 4 and raises 5 and 6: 700 becomes 630 in the first four and 770 in the
// other two, before any evening.
constexpr const char* WORSE_10 = "CARNO 12     1    10W";
// Better goes the other way: 951 in field 4 becomes 998.55, written as 998, and 101 in field 5
// becomes 95.95, written as 95.
constexpr const char* BETTER_5 = "CARNO 12     1     5B";

TEST(AdjustCarValues, WorkedExamples) {
  struct Case {
    const char* what;
    const char* settings;
    EvenerOptions options;
    Integer average;
    Fields in, out;
  };
  // With average 500 and variance 50, "  7" gives 250 just as "abc" does: both are read as 0, and
  // 500 + (0 - 500) x 0.5 is 250, where a 7 would give 253. Performance fields are always written
  // anew, so "045" comes back as " 45", while an aggression field that is not raised keeps its
  // "045". With floor 100, 999 becomes 100 + 899.1 = 999.1, which the limits cut to 998 in field 7
  // and 999 in field 8.
  const Case cases[] = {
      {"average 500, variance 25",
       NO_CHANGE,
       evening(25),
       500,
       {"600", "400", "501", "500", " 95", "999", "045", " 95"},
       {"525", "475", "500", "500", "398", "624", "045", " 95"}},
      {"average 500, variance 50",
       NO_CHANGE,
       evening(50),
       500,
       {"497", "503", "  7", "abc", " -5", "000", "300", "600"},
       {"498", "501", "250", "250", "247", "250", "300", "600"}},
      {"change, then evening",
       WORSE_10,
       evening(50),
       500,
       {"700", "700", "700", "700", "700", "700", "700", "700"},
       {"565", "565", "565", "565", "635", "635", "700", "700"}},
      {"no driver record counted",
       NO_CHANGE,
       evening(25),
       0,
       {"600", "600", "  3", "  3", "600", "600", "600", "600"},
       {"150", "150", "  1", "  2", "150", "150", "600", "600"}},
      {"998.5: upper limit in a low field, fraction dropped in a high one",
       NO_CHANGE,
       evening(50),
       998,
       {"999", "998", "998", "999", "999", "999", "999", "999"},
       {"998", "998", "998", "998", "998", "998", "999", "999"}},
      {"neither change nor evening",
       NO_CHANGE,
       noEvening(),
       0,
       {"045", "045", "999", "999", "  7", "abc", "045", " 95"},
       {" 45", " 45", "998", "999", "  1", "  2", "045", " 95"}},
      {"change without evening",
       BETTER_5,
       noEvening(),
       0,
       {"990", "990", "951", "951", "101", "  7", "abc", " -5"},
       {"998", "999", "998", "998", " 95", "  2", "abc", " -5"}},
      {"aggression floor 500",
       NO_CHANGE,
       evening(50, 500),
       500,
       {"500", "500", "500", "500", "500", "500", "300", "600"},
       {"500", "500", "500", "500", "500", "500", "650", "800"}},
      {"aggression floor 100",
       NO_CHANGE,
       evening(50, 100),
       500,
       {"500", "500", "500", "500", "500", "500", "  0", "abc"},
       {"500", "500", "500", "500", "500", "500", "100", "100"}},
      {"aggression floor 100, top values",
       NO_CHANGE,
       evening(50, 100),
       500,
       {"500", "500", "500", "500", "500", "500", "999", "999"},
       {"500", "500", "500", "500", "500", "500", "998", "999"}},
      {"aggression floor 999: the floor wins over the upper limit",
       NO_CHANGE,
       evening(50, 999),
       500,
       {"500", "500", "500", "500", "500", "500", "999", "  1"},
       {"500", "500", "500", "500", "500", "500", "999", "999"}},
      {"aggression floor 250, blank-led value",
       NO_CHANGE,
       evening(50, 250),
       500,
       {"500", "500", "500", "500", "500", "500", " 40", "-40"},
       {"500", "500", "500", "500", "500", "500", "280", "250"}},
  };
  for (const Case& c : cases) {
    RosterRecord record = recordWith(c.in);
    // The temporary PlannedChange lives until the whole call is done, so its line and plan are
    // both there while the record is adjusted.
    adjustCarValues(record, PlannedChange(c.settings).plan, c.options, allAverages(c.average));
    for (int k = 1; k <= 8; ++k) {
      // Compares text, not numbers, so a lost or added leading zero fails too.
      EXPECT_EQ(record.field(valueField(k)), std::string_view(c.out[k - 1]))
          << c.what << ", field " << k;
    }
    // The columns in front of the value fields must come through untouched.
    EXPECT_EQ(record.field(RosterField::carNumber), "12") << c.what;
    EXPECT_EQ(record.field(RosterField::flagC), "C") << c.what;
  }
}

// Each field is pulled toward its own average.
TEST(AdjustCarValues, EachFieldHasItsOwnAverage) {
  RosterRecord record = recordWith({"400", "400", "400", "400", "400", "400", "400", "400"});
  FieldAverages averages;
  // All different, so a field that took a neighbour's average would show: 400 goes to 250 with
  // average 100, but to 300 with 200.
  averages.fieldAverage = {100, 200, 300, 500, 600, 800};
  adjustCarValues(record, PlannedChange(NO_CHANGE).plan, evening(50), averages);
  const char* expected[] = {"250", "300", "350", "450", "500", "600"};
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(record.field(valueField(k)), expected[k - 1]) << k;
}

// The run's value work, which keeps what it made, gives adjustCarValues' fields for every value
// three columns hold, the kept ones again when they come back, a changing car's as well.
TEST(CarValueWork, SameFieldsAsTheRule) {
  // Texts that are not three digits, among them negative ones, whose values lie outside the kept
  // range and are made anew each time.
  std::vector<std::string> texts = {"   ", "  7", "abc", "-99", " -5", "-0 ", "9 9"};
  char digits[4];
  for (int n = 0; n <= 999; ++n) {
    std::snprintf(digits, sizeof digits, "%03d", n);
    texts.emplace_back(digits);
    // The blank-led form of the same number: 45 comes as "045" and as " 45", and both must lead to
    // the same new columns.
    if (n < 100) texts.push_back(std::string(" ") + (digits + 1));
  }
  FieldAverages averages;
  // Averages at and near the limits, where the evened value is most likely to need cutting.
  averages.fieldAverage = {100, 998, 500, 2, 0, 999};
  const EvenerOptions optionSets[] = {noEvening(), evening(10), evening(99, 100), evening(25, 999),
                                      evening(50, 500)};
  const PlannedChange stays(NO_CHANGE);
  const PlannedChange worse(WORSE_10);
  const PlannedChange better(BETTER_5);
  for (const EvenerOptions& options : optionSets) {
    // A new object for each option set, because the values it keeps hold for one set of options
    // and averages only.
    CarValueWork work(options, averages);
    // In the second pass the values from 0 to 999 have been made already, so an unchanged car gets
    // them from the kept columns.
    for (int pass = 0; pass < 2; ++pass) {
      for (std::size_t i = 0; i < texts.size(); ++i) {
        // Each field a different text, so that every field meets every value.
        Fields in{};
        // There are 1107 texts, and the eight fields start 37 apart, at most 259 ahead of the
        // first, so no two fields share a text in one record. The pointers stay good because
        // `texts` no longer grows.
        for (std::size_t k = 0; k < in.size(); ++k)
          in[k] = texts[(i + 37 * k) % texts.size()].c_str();
        for (const PlannedChange* change : {&stays, &worse, &better}) {
          // Two records from the same text, since both ways change their record in place.
          RosterRecord byRule = recordWith(in);
          RosterRecord byWork = recordWith(in);
          adjustCarValues(byRule, change->plan, options, averages);
          work.adjust(byWork, change->plan);
          ASSERT_EQ(byWork.inColumns(), byRule.inColumns())
              << options.variancePercent << " " << options.aggressionFloor << " " << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace rosterprep
