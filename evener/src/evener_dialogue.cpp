#include "evener/evener_dialogue.h"

namespace rosterprep {

namespace {

constexpr std::string_view UPPER_CASE_ERROR = "***ERROR: MUST USE UPPER CASE 'Y' OR 'N'*** ";
constexpr std::string_view NUMERIC_ERROR = "***ERROR: THIS MUST BE NUMBERIC***";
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

// The number typed behind a prompt, then the blank and line end printed after it. The blank
// lands at column 0 of the typed row, where the number input leaves the cursor.
void readNumberAnswer(Console& console, Integer& target) {
  console.inputIntegerOnce(target);
  printLine(console, " ");
}

void askVariancePercent(Console& console, const OpStatus& opStatus, EvenerOptions& options) {
  for (;;) {
    printLine(console, "ENTER A VARIANCE PERCENTAGE FROM THE AVERAGE (10 - 99): ");
    console.printText("NOTE: THE LOWER THE NUMBER THE CLOSER THE CARS RUN TOGETHER: ");
    readNumberAnswer(console, options.variancePercent);
    if (opStatus == STATUS_INVALID) {
      printLine(console, NUMERIC_ERROR);
    } else if (options.variancePercent > VARIANCE_MAX) {
      printLine(console, "***ERROR: THIS MUST BE NO LONGER THAN 2 DIGITS***");
    } else if (options.variancePercent < VARIANCE_MIN) {
      printLine(console, "***ERROR: THIS MUST BE NO SHORTER THAN 2 DIGITS***");
    } else {
      return;
    }
  }
}

void askAggressionFloor(Console& console, const OpStatus& opStatus, EvenerOptions& options) {
  for (;;) {
    printLine(console, "AGGRESSION RANGE CAN CHANGE TO X - 999 (WHERE X IS 100 OR MORE)");
    console.printText("INPUT THE LOWEST AGGRESSION VALUE: ");
    readNumberAnswer(console, options.aggressionFloor);
    if (opStatus == STATUS_INVALID) {
      printLine(console, NUMERIC_ERROR);
    } else if (options.aggressionFloor >= AGGRESSION_FLOOR_MIN &&
               options.aggressionFloor <= AGGRESSION_FLOOR_MAX) {
      return;
    } else {
      printLine(console, "***ERROR: MUST BE IN RANGE OF 100 - 999***");
    }
  }
}

// Both factors are exact: the scale has at most three decimals, the variance two; the division
// by 1000 never fails.
void computeEveningFactors(EvenerOptions& options) {
  OpStatus unused = STATUS_OK;
  Decimal thousand = decimalFromInteger(THOUSAND);
  Decimal remaining = decimalSubtract(thousand, decimalFromInteger(options.aggressionFloor));
  options.aggressionScale = decimalDivide(remaining, thousand, unused);
  options.varianceFactor =
      decimalMultiply(decimalFromInteger(options.variancePercent), ONE_HUNDREDTH);
}

}  // namespace

EvenerOptions askEvenerOptions(Console& console, OpStatus& opStatus) {
  EvenerOptions options;
  console.clearScreen();
  options.evensField =
      askYesOrNo(console, "DO YOU WANT TO EVEN THE CARS OUT FOR A SUPER SPEEDWAY RACE? (Y/N)");
  if (!options.evensField) return options;
  askVariancePercent(console, opStatus, options);
  options.raisesAggression =
      askYesOrNo(console, "DO YOU WANT TO INCREASE THE AGRESSION RANGES? (Y/N)");
  if (options.raisesAggression) askAggressionFloor(console, opStatus, options);
  computeEveningFactors(options);
  return options;
}

}  // namespace rosterprep
