#include "common/text/decimal.h"

namespace rosterprep {

namespace {

using Wide = WideInteger;

WideUnsigned magnitude(Wide value) {
  return value < 0 ? WideUnsigned(0) - static_cast<WideUnsigned>(value)
                   : static_cast<WideUnsigned>(value);
}

// Quotient of a 128-bit magnitude: in 64 bits whenever both fit, as nearly every product of
// the programs does, which spares the slow 128-bit division.
WideUnsigned quotient(WideUnsigned dividend, WideUnsigned divisor) {
  if ((dividend >> 64) == 0 && (divisor >> 64) == 0) {
    return static_cast<std::uint64_t>(dividend) / static_cast<std::uint64_t>(divisor);
  }
  return dividend / divisor;
}

// The low 64 bits of the magnitude with the given sign applied.
Decimal signedLow64(WideUnsigned value, bool negative) {
  std::uint64_t low = static_cast<std::uint64_t>(value);
  if (negative) low = 0 - low;
  return Decimal{static_cast<std::int64_t>(low)};
}

}  // namespace

Decimal decimalFromInteger(Integer n) {
  return Decimal{static_cast<std::int64_t>(n) * DECIMAL_SCALE};
}

Decimal decimalFromInt64(std::int64_t n) {
  return Decimal{static_cast<std::int64_t>(static_cast<std::uint64_t>(n) * DECIMAL_SCALE)};
}

Integer decimalToInteger(Decimal d) {
  std::int64_t whole = d.raw / DECIMAL_SCALE;  // C++ division already cuts toward zero
  return static_cast<Integer>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(whole)));
}

Decimal decimalAdd(Decimal a, Decimal b) {
  return Decimal{static_cast<std::int64_t>(static_cast<std::uint64_t>(a.raw) +
                                           static_cast<std::uint64_t>(b.raw))};
}

Decimal decimalSubtract(Decimal a, Decimal b) {
  return Decimal{static_cast<std::int64_t>(static_cast<std::uint64_t>(a.raw) -
                                           static_cast<std::uint64_t>(b.raw))};
}

Decimal decimalMultiply(Decimal a, Decimal b) {
  std::int64_t product = 0;
  // C++ division cuts toward zero, as the wide rule does on the magnitude.
  if (!__builtin_mul_overflow(a.raw, b.raw, &product)) return Decimal{product / DECIMAL_SCALE};
  return decimalMultiplyWide(a, b);
}

Decimal decimalMultiplyWide(Decimal a, Decimal b) {
  Wide product = Wide(a.raw) * Wide(b.raw);
  return signedLow64(quotient(magnitude(product), DECIMAL_SCALE), product < 0);
}

Decimal decimalDivide(Decimal a, Decimal b) {
  if (b.raw == 0) return Decimal{0};
  Wide scaled = Wide(a.raw) * DECIMAL_SCALE;
  bool negative = (a.raw < 0) != (b.raw < 0);
  return signedLow64(quotient(magnitude(scaled), magnitude(b.raw)), negative);
}

bool decimalGreater(Decimal a, Decimal b) {
  return a.raw > b.raw;
}

}  // namespace rosterprep
