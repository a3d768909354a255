// Fuzz target: the whole-number readings of a text (parseInteger, parseFieldNumber, a record's
// value fields, the typed line test) against the rules written out afresh, the number texts of a
// 16-bit number, and the decimal products' short paths against the wide rule.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "common/console/console.h"
#include "common/records/roster.h"
#include "common/text/decimal.h"
#include "common/text/text.h"
#include "fuzz_support.h"

namespace {

using namespace rosterprep;
using namespace rosterprep::fuzz;

void checkReadings(std::string_view bytes) {
  TextValue text(bytes);
  std::string_view kept = text.view();
  // The text is the bytes up to the first NUL, at most 80 of them.
  FUZZ_CHECK(kept == bytes.substr(0, std::min<std::size_t>(bytes.find('\0'), 80)));

  FUZZ_CHECK(parseInteger(text) == expectedInteger(kept));
  FUZZ_CHECK(parseFieldNumber(text.view()) == expectedFieldNumber(kept));
  // A record's value fields, the text's bytes three to a field, each read as the field rule
  // says, however far the record reaches.
  std::string line = "DINFO  12 A B C ";
  for (std::size_t i = 0; line.size() < TEXT_MAX; ++i) {
    line += (line.size() + 1) % 4 == 0 ? ' ' : (i < bytes.size() ? bytes[i] : '0');
  }
  RosterRecord record(std::string_view(line).substr(0, bytes.size() % (TEXT_MAX + 1)));
  ValueNumbers values = record.valueNumbers();
  for (int k = 1; k <= VALUE_FIELD_COUNT; ++k) {
    FUZZ_CHECK(values[k - 1] == expectedFieldNumber(record.field(valueField(k))));
  }
  Integer value = 0;
  int expected = 0;
  bool isNumber = readWholeNumber(text, value);
  FUZZ_CHECK(isNumber == expectedWholeNumber(kept, expected));
  if (isNumber) FUZZ_CHECK(value == expected);
}

// Six characters: blanks, then "-" or a blank, then the digits; read back it gives n again.
void checkNumberTexts(Integer n) {
  char printed[8];
  std::snprintf(printed, sizeof printed, "%6d", static_cast<int>(n));
  TextValue text = integerText(n);
  FUZZ_CHECK(text.length() == 6);
  // "%6d" writes exactly that: even 32767 and -32768 leave the first column to the sign.
  FUZZ_CHECK(text.view() == printed);
  std::string_view digits = text.view();
  digits.remove_prefix(digits.find_first_not_of(' '));
  Integer back = 0;
  if (n == INT16_MIN) {
    // -32768 is the one number whose text does not read back.
    FUZZ_CHECK(parseInteger(TextValue(digits)) == 0);
    FUZZ_CHECK(!readWholeNumber(TextValue(digits), back));
  } else {
    FUZZ_CHECK(parseInteger(TextValue(digits)) == n);
    FUZZ_CHECK(readWholeNumber(TextValue(digits), back) && back == n);
  }
  TextValue field = formatFieldNumber(n);
  FUZZ_CHECK(field.length() == 3);
  FUZZ_CHECK(field.view() == std::string_view(printed + 3, 3));
}

// The decimal product's 64-bit path and the whole-number product against the wide rule.
void checkProducts(const std::uint8_t* data) {
  std::int64_t a = 0;
  std::int64_t b = 0;
  std::memcpy(&a, data, sizeof a);
  std::memcpy(&b, data + sizeof a, sizeof b);
  FUZZ_CHECK(decimalMultiply(Decimal{a}, Decimal{b}).raw ==
             decimalMultiplyWide(Decimal{a}, Decimal{b}).raw);
  std::int32_t n = static_cast<std::int32_t>(a);
  FUZZ_CHECK(decimalMultiplyWhole(n, Decimal{b}).raw ==
             decimalMultiplyWide(Decimal{std::int64_t{n} * DECIMAL_SCALE}, Decimal{b}).raw);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  checkReadings(bytes);
  if (size >= 2)
    checkNumberTexts(static_cast<Integer>(static_cast<std::uint16_t>(data[0] | data[1] << 8)));
  // Every number the text reads as must come back from its own text.
  checkNumberTexts(parseInteger(TextValue(bytes)));
  if (size >= 16) checkProducts(data);
  return 0;
}
