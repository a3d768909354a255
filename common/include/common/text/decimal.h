// Signed fixed-point decimals with five places: a 64-bit count of units of 0.00001.
// Multiplication and division form the exact product in 128 bits and cut toward zero.
#pragma once

#include <cstdint>

#include "common/text/text.h"

namespace rosterprep {

inline constexpr std::int64_t DECIMAL_SCALE = 100000;

// 128-bit integers for exact products (a compiler extension of g++ and clang).
__extension__ typedef __int128 WideInteger;
__extension__ typedef unsigned __int128 WideUnsigned;

struct Decimal {
  std::int64_t raw = 0;  // value = raw / DECIMAL_SCALE
};

// raw = n * 100000, exact.
Decimal decimalFromInteger(Integer n);
// The same for a 64-bit count or sum (the field averages), modulo 2^64.
Decimal decimalFromInt64(std::int64_t n);
// The whole part, fraction dropped toward zero, low 16 bits kept.
Integer decimalToInteger(Decimal d);
Decimal decimalAdd(Decimal a, Decimal b);       // modulo 2^64
Decimal decimalSubtract(Decimal a, Decimal b);  // a - b, modulo 2^64
// Cut toward zero at the fifth place. A product within 64 bits, as nearly all are, is divided
// there; any other takes decimalMultiplyWide, the rule written out in 128 bits.
Decimal decimalMultiply(Decimal a, Decimal b);
Decimal decimalMultiplyWide(Decimal a, Decimal b);
// decimalMultiply(Decimal{n x 100000}, d) for a whole n: n x raw d modulo 2^64, as no fraction is
// cut.
inline Decimal decimalMultiplyWhole(std::int32_t n, Decimal d) {
  return Decimal{static_cast<std::int64_t>(static_cast<std::uint64_t>(d.raw) *
                                           static_cast<std::uint64_t>(std::int64_t{n}))};
}
// a / b cut toward zero; 0 when b is 0.
Decimal decimalDivide(Decimal a, Decimal b);
bool decimalGreater(Decimal a, Decimal b);  // raw a > raw b

}  // namespace rosterprep
