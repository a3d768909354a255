#include "adjuster/car_change.h"

#include <cstring>

#include "common/settings.h"

namespace rosterprep {

namespace {

// "E" becomes "B" or "W" by a draw that continues from the generator's last state.
void resolveEitherDirection(CarChangePlan& plan, RandomDraws& random) {
  if (plan.direction != "E") return;
  Integer d = integerAdd(integerRemainder(random.nextRandom(), 2), 1);
  plan.direction = d == 1 ? "B" : "W";
}

// The step fraction (the percent over 100 for "W", over -100 otherwise) and the scale factor; the
// divisions by 100 and -100 never divide by zero.
void computeStepAndScale(CarChangePlan& plan) {
  OpStatus unused = STATUS_OK;
  Integer divisor = plan.direction == "W" ? Integer{100} : Integer{-100};
  plan.stepFraction =
      decimalDivide(decimalFromInteger(plan.changePercent), decimalFromInteger(divisor), unused);
  plan.scaleFactor = decimalSubtract(decimalFromInteger(1), plan.stepFraction);
}

// Whether the car changes: one chance in N, drawn right after seeding from the clock.
void drawChange(CarChangePlan& plan, RandomDraws& random) {
  if (plan.chance == 0) {
    plan.changes = false;
    return;
  }
  random.seedFromClock();
  Integer t = integerAdd(integerRemainder(random.nextRandom(), plan.chance), 1);
  plan.changes = t == 1;
}

}  // namespace

CarChangePlan planCarChange(const TextValue& settingsLine, RandomDraws& random) {
  SettingsFields fields = splitSettingsLine(settingsLine);
  CarChangePlan plan{.settingsCarNumber = fields.carNumber,
                     .chance = readChance(fields),
                     .changePercentText = fields.changePercentText,
                     .changePercent = readChangePercent(fields),
                     .direction = fields.direction,
                     .stepFraction = {},
                     .scaleFactor = {},
                     .changes = false};
  resolveEitherDirection(plan, random);
  computeStepAndScale(plan);
  drawChange(plan, random);
  return plan;
}

Decimal scaledPerformanceValue(const CarChangePlan& plan, int k, Integer perfValue) {
  Decimal value = decimalFromInteger(perfValue);
  if (worseLowers(k)) return decimalMultiply(value, plan.scaleFactor);
  return decimalAdd(value, decimalMultiply(value, plan.stepFraction));
}

Integer limitedPerformanceValue(int k, Decimal value) {
  Integer upper = isLowField(k) ? LOW_VALUE_MAX : HIGH_VALUE_MAX;
  Integer lower = isLowField(k) ? LOW_VALUE_MIN : HIGH_VALUE_MIN;
  Integer limited = decimalGreater(value, decimalFromInteger(upper))
                        ? upper
                        : integerRemainder(decimalToInteger(value), 1000);
  return limited < lower ? lower : limited;
}

void applyCarChange(const CarChangePlan& plan, RosterRecord& record) {
  for (int k = 1; k <= PERFORMANCE_FIELD_COUNT; ++k) {
    Decimal scaled = scaledPerformanceValue(plan, k, record.valueNumber(k));
    record.setValueNumber(k, limitedPerformanceValue(k, scaled));
  }
}

void announceCarChange(Console& console, const CarChangePlan& plan, std::string_view carNumber) {
  if (!plan.changes) return;
  // One text of at most 61 characters: the same cells as printing its parts one by one.
  char line[TEXT_MAX];
  std::size_t used = 0;
  for (std::string_view part :
       {std::string_view("NOW CHANGING PERFORMANCE SETTINGS FOR CAR NUMBER "), carNumber,
        std::string_view(" BY "), plan.changePercentText, std::string_view("% "), plan.direction,
        std::string_view(".")}) {
    std::memcpy(line + used, part.data(), part.size());
    used += part.size();
  }
  console.printText(TextValue::copyOf(std::string_view(line, used)));
  console.newLine();
}

void checkCarNumbers(Console& console, const CarChangePlan& plan, std::string_view carNumber,
                     std::string_view settingsFile, std::string_view settingsProgram) {
  if (carNumbersMatch(plan.settingsCarNumber, carNumber)) return;
  console.printText("CAR NUMBER ");
  console.printText(TextValue::copyOf(plan.settingsCarNumber));
  console.printText(
      concatText(concatText(" IN ", TextValue(settingsFile)), " DOES NOT MATCH CAR NUMBER "));
  console.printText(TextValue::copyOf(carNumber));
  console.printText(" IN DRIVERS3.TXT.");
  console.newLine();
  console.printText(concatText(concatText("EITHER RUN ", TextValue(settingsProgram)),
                               " OR MANUALLY EDIT ONE OF THESE FILES."));
  console.newLine();
  console.printText(" ");
  console.newLine();
  console.printText("PRESS <ENTER> TO CONTINUE");
  console.newLine();
  TextValue ignored;
  console.inputTextQuiet(ignored);
}

}  // namespace rosterprep
