/*
 * Drives the dialogue with scripted answers and compares the whole screen log and the returned
 * options with what is expected. Each test goes through runDialogue, which runs askOnly as the
 * program body and picks up the result from a variable at namespace scope. The cases cover the
 * early end after "N", a declined aggression question, refused answers at each question and the
 * bounds of both ranges. Factors are compared as raw numbers, where 100000 stands for 1.
 */
#include "evener/evener_dialogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/testing/program_run.h"

namespace rosterprep {
namespace {

// The last question mark is not part of the question text in the dialogue; it appears when the
// answer is read.
const std::string EVEN_QUESTION =
    "DO YOU WANT TO EVEN THE CARS OUT FOR A SUPER SPEEDWAY RACE? (Y/N)?";
// The note in the dialogue ends in a blank, which the log drops at the end of a row.
const std::string VARIANCE_LINE = "ENTER A VARIANCE PERCENTAGE FROM THE AVERAGE (10 - 99):\n";
// The blank printed after the typed number lands on column 0 of the prompt row.
const std::string VARIANCE_PROMPT = " OTE: THE LOWER THE NUMBER THE CLOSER THE CARS RUN TOGETHER: ";
const std::string AGGRESSION_QUESTION = "DO YOU WANT TO INCREASE THE AGRESSION RANGES? (Y/N)?";
const std::string FLOOR_LINE = "AGGRESSION RANGE CAN CHANGE TO X - 999 (WHERE X IS 100 OR MORE)\n";
// The blank that follows the typed number covers the "I" of "INPUT", as it covers the "N" of
// "NOTE" above.
const std::string FLOOR_PROMPT = " NPUT THE LOWEST AGGRESSION VALUE: ";
// The dialogue's constant ends in a blank that the log does not show.
const std::string UPPER_CASE = "***ERROR: MUST USE UPPER CASE 'Y' OR 'N'***\n";
const std::string NUMERIC = "***ERROR: THIS MUST BE NUMBERIC***\n";
const std::string LONGER = "***ERROR: THIS MUST BE NO LONGER THAN 2 DIGITS***\n";
const std::string SHORTER = "***ERROR: THIS MUST BE NO SHORTER THAN 2 DIGITS***\n";
const std::string RANGE = "***ERROR: MUST BE IN RANGE OF 100 - 999***\n";

// A screen row as the log shows it: trailing blanks dropped, then the line end.
std::string row(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text + "\n";
}

// Carries the options out of askOnly, which returns nothing and so has no other way to hand them
// to runDialogue.
EvenerOptions asked;
void askOnly(Runtime& runtime) {
  asked = askEvenerOptions(runtime.console);
}

EvenerOptions runDialogue(testing::ProgramRun& run, const std::vector<std::string>& answers) {
  // Clears what an earlier run left, so that a dialogue that fails to finish cannot pass with old
  // answers.
  asked = EvenerOptions{};
  EXPECT_EQ(run.run(askOnly, answers), 0);
  // A smaller count means that the dialogue ended before some answer was asked for, for instance
  // because a reply meant to be refused was accepted.
  EXPECT_EQ(run.linesRead(), static_cast<int>(answers.size())) << "every answer used";
  EXPECT_TRUE(run.fileNames().empty()) << "no file touched";
  return asked;
}

TEST(EvenerDialogue, FirstAnswerNoAsksNothingMore) {
  testing::ProgramRun run;
  EvenerOptions options = runDialogue(run, {"N"});
  // The form feed and line end at the start of the log come from clearing the screen.
  EXPECT_EQ(run.log(), "\f\n" + EVEN_QUESTION + "N\n");
  EXPECT_FALSE(options.evensField);
  EXPECT_EQ(options.variancePercent, 0);
  EXPECT_FALSE(options.raisesAggression);
  EXPECT_EQ(options.aggressionFloor, 0);
  EXPECT_EQ(options.varianceFactor.raw, 0);
  EXPECT_EQ(options.aggressionScale.raw, 0);
}

TEST(EvenerDialogue, AggressionNoKeepsTheScaleAtOne) {
  testing::ProgramRun run;
  EvenerOptions options = runDialogue(run, {"Y", "25", "N"});
  EXPECT_EQ(run.log(), "\f\n" + EVEN_QUESTION + "Y\n" + VARIANCE_LINE + VARIANCE_PROMPT + "25\n" +
                           AGGRESSION_QUESTION + "N\n");
  EXPECT_TRUE(options.evensField);
  EXPECT_EQ(options.variancePercent, 25);
  EXPECT_FALSE(options.raisesAggression);
  EXPECT_EQ(options.aggressionFloor, 0);
  EXPECT_EQ(options.varianceFactor.raw, 25000);    // 0.25
  // With the floor left at 0 the scale is (1000 - 0) / 1000.
  EXPECT_EQ(options.aggressionScale.raw, 100000);  // exactly 1
}

// Every refused answer prints its message and asks the same question again: a yes/no
// question alone, the variance and floor questions with both their lines.
TEST(EvenerDialogue, RefusedAnswersAreAskedAgain) {
  testing::ProgramRun run;
  EvenerOptions options =
      runDialogue(run, {"y",     "",   " Y", "Y",   "abc", "",   " 50",  "9",    "0", "-5", "100",
                        "32768", "25", "n",  "YES", "Y",   "99", "1000", "-100", "x", "250"});
  std::string expected = "\f\n";
  // Lower case, an empty answer and a leading blank are each refused, since the answer is compared
  // as a whole.
  for (const char* refused : {"y", "", " Y"}) expected += row(EVEN_QUESTION + refused) + UPPER_CASE;
  expected += row(EVEN_QUESTION + "Y");
  struct Refusal {
    const char* typed;
    // A reference is enough, as the messages are constants at namespace scope that outlive the
    // list.
    const std::string& message;
  };
  // The message depends on how the text reads as a number: 0 and -5 are numbers below 10 and so
  // too short, 100 is too long, while 32768, one more than a signed 16-bit number can hold, counts
  // as no number at all. A leading blank also makes " 50" not numeric.
  for (const Refusal& r : {Refusal{"abc", NUMERIC}, Refusal{"", NUMERIC}, Refusal{" 50", NUMERIC},
                           Refusal{"9", SHORTER}, Refusal{"0", SHORTER}, Refusal{"-5", SHORTER},
                           Refusal{"100", LONGER}, Refusal{"32768", NUMERIC}}) {
    // Needs row() because an empty reply leaves the prompt's own last blank at the end of the row,
    // where the log drops it.
    expected += VARIANCE_LINE + row(VARIANCE_PROMPT + r.typed) + r.message;
  }
  expected += VARIANCE_LINE + VARIANCE_PROMPT + "25\n";
  for (const char* refused : {"n", "YES"}) {
    expected += row(AGGRESSION_QUESTION + refused) + UPPER_CASE;
  }
  expected += AGGRESSION_QUESTION + "Y\n";
  // -100 is a number below the range, so it gets the range message, not the numeric one.
  for (const Refusal& r : {Refusal{"99", RANGE}, Refusal{"1000", RANGE}, Refusal{"-100", RANGE},
                           Refusal{"x", NUMERIC}}) {
    expected += FLOOR_LINE + row(FLOOR_PROMPT + r.typed) + r.message;
  }
  expected += FLOOR_LINE + FLOOR_PROMPT + "250\n";
  EXPECT_EQ(run.log(), expected);

  EXPECT_EQ(options.variancePercent, 25);
  EXPECT_TRUE(options.raisesAggression);
  EXPECT_EQ(options.aggressionFloor, 250);
  EXPECT_EQ(options.varianceFactor.raw, 25000);
  // (1000 - 250) / 1000 is 0.75, or 75000 raw.
  EXPECT_EQ(options.aggressionScale.raw, 75000);  // 0.75
}

TEST(EvenerDialogue, AcceptsTheBoundsOfEachRange) {
  struct Case {
    const char* variance;
    const char* floor;
    Integer variancePercent, aggressionFloor;
    std::int64_t varianceFactor, aggressionScale;
  };
  // The highest floor, 999, leaves 1 of 1000, a scale of 0.001 or 100 raw; the lowest, 100, leaves
  // 900, or 90000 raw.
  const Case cases[] = {
      {"10", "100", 10, 100, 10000, 90000},
      {"99", "999", 99, 999, 99000, 100},
      {"050", "0500", 50, 500, 50000, 50000},  // leading zeros are numbers too
  };
  for (const Case& c : cases) {
    testing::ProgramRun run;
    EvenerOptions options = runDialogue(run, {"Y", c.variance, "Y", c.floor});
    // A bound wrongly refused would print an error, so the log must hold none.
    EXPECT_EQ(run.log().find("***ERROR"), std::string::npos) << run.log();
    EXPECT_EQ(options.variancePercent, c.variancePercent) << c.variance;
    EXPECT_EQ(options.aggressionFloor, c.aggressionFloor) << c.floor;
    EXPECT_EQ(options.varianceFactor.raw, c.varianceFactor) << c.variance;
    EXPECT_EQ(options.aggressionScale.raw, c.aggressionScale) << c.floor;
  }
}

}  // namespace
}  // namespace rosterprep
