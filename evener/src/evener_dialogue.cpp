/*
 * Runs the opening dialogue in a fixed order and turns the answers into the factors the evening
 * needs. A yes/no question and a number question each repeat until the reply is acceptable, so the
 * steps after them work on valid input alone. "N" to the first question ends the dialogue at once
 * with the default options. After "Y" come the variance, the aggression question and, if that too
 * is "Y", the floor; the factors are made last, once both numbers are settled.
 */
#include "evener/evener_dialogue.h"

namespace rosterprep {

namespace {

constexpr std::string_view UPPER_CASE_ERROR = "***ERROR: MUST USE UPPER CASE 'Y' OR 'N'*** ";
constexpr std::string_view NUMERIC_ERROR = "***ERROR: THIS MUST BE NUMBERIC***";
// The raw number counts hundred-thousandths, so 1000 of them make 0.01.
constexpr Decimal ONE_HUNDREDTH{1000};  // 0.01
constexpr Integer THOUSAND = 1000;

bool isYes(const TextValue& answer) {
  return textEquals(answer, "Y");
}

bool isNo(const TextValue& answer) {
  return textEquals(answer, "N");
}

void printLine(Console& console, std::string_view line) {
  console.printText(TextValue(line));
  console.newLine();
}

// Asks `question` until the whole answer is exactly "Y" or "N"; true for "Y".
bool askYesOrNo(Console& console, std::string_view question) {
  TextValue answer;
  for (;;) {
    console.printText(TextValue(question));
    console.inputText(answer);
    if (isYes(answer) || isNo(answer)) return isYes(answer);
    printLine(console, UPPER_CASE_ERROR);
  }
}

// Each number typed once behind its question, and asked again until it is in range.
constexpr NumberQuestion VARIANCE_QUESTION = {
    .note = "ENTER A VARIANCE PERCENTAGE FROM THE AVERAGE (10 - 99): ",
    .question = "NOTE: THE LOWER THE NUMBER THE CLOSER THE CARS RUN TOGETHER: ",
    .lowest = VARIANCE_MIN,
    .highest = VARIANCE_MAX,
    .tooLow = "***ERROR: THIS MUST BE NO SHORTER THAN 2 DIGITS***",
    .tooHigh = "***ERROR: THIS MUST BE NO LONGER THAN 2 DIGITS***",
    .notANumber = NUMERIC_ERROR};
// Both bounds share one message here, so 99 and 1000 are refused with the same words.
constexpr NumberQuestion AGGRESSION_FLOOR_QUESTION = {
    .note = "AGGRESSION RANGE CAN CHANGE TO X - 999 (WHERE X IS 100 OR MORE)",
    .question = "INPUT THE LOWEST AGGRESSION VALUE: ",
    .lowest = AGGRESSION_FLOOR_MIN,
    .highest = AGGRESSION_FLOOR_MAX,
    .tooLow = "***ERROR: MUST BE IN RANGE OF 100 - 999***",
    .tooHigh = "***ERROR: MUST BE IN RANGE OF 100 - 999***",
    .notANumber = NUMERIC_ERROR};

// Both factors are exact: the scale has at most three decimals, the variance two.
void computeEveningFactors(EvenerOptions& options) {
  Decimal thousand = decimalFromInteger(THOUSAND);
  // A floor that was not asked is still 0, which leaves 1000 and a scale of exactly 1; a floor of
  // 250 leaves 750 and a scale of 0.75.
  Decimal remaining = decimalSubtract(thousand, decimalFromInteger(options.aggressionFloor));
  options.aggressionScale = decimalDivide(remaining, thousand);
  options.varianceFactor =
      decimalMultiply(decimalFromInteger(options.variancePercent), ONE_HUNDREDTH);
}

}  // namespace

EvenerOptions askEvenerOptions(Console& console) {
  EvenerOptions options;
  console.clearScreen();
  options.evensField =
      askYesOrNo(console, "DO YOU WANT TO EVEN THE CARS OUT FOR A SUPER SPEEDWAY RACE? (Y/N)");
  // The factors are not computed on this path and stay 0, not the scale of 1 that a floor of 0
  // would give.
  if (!options.evensField) return options;
  options.variancePercent = askNumberInRange<VARIANCE_QUESTION>(console);
  options.raisesAggression =
      askYesOrNo(console, "DO YOU WANT TO INCREASE THE AGRESSION RANGES? (Y/N)");
  if (options.raisesAggression) {
    options.aggressionFloor = askNumberInRange<AGGRESSION_FLOOR_QUESTION>(console);
  }
  computeEveningFactors(options);
  return options;
}

}  // namespace rosterprep
