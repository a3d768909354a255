#include "adjuster/car_change.h"

#include <cassert>
#include <cstring>

#include "common/records/settings.h"

namespace rosterprep {

namespace {

// "E" becomes "B" or "W" by a draw that continues from the generator's last state.
void resolveEitherDirection(CarChangePlan& plan, RandomDraws& random) {
  if (!directionIs(plan.direction, 'E')) return;
  Integer d = integerAdd(integerRemainder(random.nextRandom(), 2), 1);
  plan.direction = d == 1 ? "B" : "W";
}

void computeStepAndScale(CarChangePlan& plan) {
  plan.stepFraction = stepFractionOf(plan.changePercent, directionIs(plan.direction, 'W'));
  plan.scaleFactor = decimalSubtract(decimalFromInteger(1), plan.stepFraction);
}

// Appends a part of at most two bytes (a car number, a percentage or a direction column) byte
// by byte, which spares a library call for each.
void appendShortPart(char* line, std::size_t& used, std::string_view part) {
  assert(part.size() <= 2);
  if (!part.empty()) line[used] = part[0];
  if (part.size() > 1) line[used + 1] = part[1];
  used += part.size();
}

// Appends a literal of N - 1 characters in one copy of fixed size.
template <std::size_t N>
void appendLiteral(char* line, std::size_t& used, const char (&literal)[N]) {
  std::memcpy(line + used, literal, N - 1);
  used += N - 1;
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
  if (worseLowers(k)) return decimalMultiplyWhole(perfValue, plan.scaleFactor);
  return decimalAdd(decimalFromInteger(perfValue),
                    decimalMultiplyWhole(perfValue, plan.stepFraction));
}

Integer limitedPerformanceValue(int k, Decimal value) {
  Integer upper = isLowField(k) ? LOW_VALUE_MAX : HIGH_VALUE_MAX;
  Integer lower = isLowField(k) ? LOW_VALUE_MIN : HIGH_VALUE_MIN;
  Integer limited = 0;
  if (decimalGreater(value, decimalFromInteger(upper))) {
    limited = upper;
  } else if (value.raw >= 0) {
    // 0 to the upper limit: the whole part is below 1000 already.
    limited = static_cast<Integer>(static_cast<std::uint64_t>(value.raw) / DECIMAL_SCALE);
  } else {
    limited = integerRemainder(decimalToInteger(value), 1000);
  }
  return limited < lower ? lower : limited;
}

void applyCarChange(const CarChangePlan& plan, RosterRecord& record) {
  ValueNumbers values = record.valueNumbers(PERFORMANCE_FIELD_COUNT);
  for (int k = 1; k <= PERFORMANCE_FIELD_COUNT; ++k) {
    Decimal scaled = scaledPerformanceValue(plan, k, values[static_cast<std::size_t>(k - 1)]);
    record.setValueNumber(k, limitedPerformanceValue(k, scaled));
  }
}

void announceCarChange(Console& console, const CarChangePlan& plan, std::string_view carNumber) {
  if (!plan.changes) return;
  // One text of at most 61 characters: the same cells as printing its parts one by one.
  char line[TEXT_MAX] = {};
  std::size_t used = 0;
  appendLiteral(line, used, "NOW CHANGING PERFORMANCE SETTINGS FOR CAR NUMBER ");
  appendShortPart(line, used, carNumber);
  appendLiteral(line, used, " BY ");
  appendShortPart(line, used, plan.changePercentText);
  appendLiteral(line, used, "% ");
  appendShortPart(line, used, plan.direction);
  appendLiteral(line, used, ".");
  console.printText(TextValue::copyOfFirst<TEXT_MAX>(line, used));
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
