/*
 * Checks fixed-point arithmetic that counts in units of 0.00001, where products and quotients are
 * cut toward zero and sums wrap. Operands are built from a unit count or from a 16-bit whole
 * number, and results are mostly compared as unit counts, so a single lost unit fails. Products
 * are checked against fixed figures first, then against the wide multiplication over edge values
 * and random draws.
 */
#include "common/text/decimal.h"

#include <gtest/gtest.h>

#include <random>

namespace rosterprep {
namespace {

// Takes the unit count unscaled: raw(85000) is 0.85. Values beyond an Integer's range can be built
// only this way.
Decimal raw(std::int64_t r) {
  return Decimal{r};
}
Decimal whole(Integer n) {
  return decimalFromInteger(n);
}

TEST(Decimal, FromAndToInteger) {
  // The counter is an int because an Integer cannot pass 32767, so the loop would never end.
  for (int n = -32768; n <= 32767; ++n) {
    ASSERT_EQ(decimalToInteger(whole(static_cast<Integer>(n))), n);
  }
  struct Case {
    std::int64_t raw;
    Integer expected;
  };
  const Case cases[] = {
      {250000, 2}, {299999, 2},          {-250000, -2},
      {-50000, 0}, {3276800000, -32768},  // whole part 32768 keeps its low 16 bits
      {99999, 0}};
  for (const Case& c : cases) EXPECT_EQ(decimalToInteger(raw(c.raw)), c.expected) << c.raw;
  // Neither 40000 as an Integer nor 4000000000 as a signed 32-bit number fits, so narrowing at
  // either step shows.
  EXPECT_EQ(decimalFromInt64(40000).raw, 4000000000LL);
}

TEST(Decimal, MultiplyCutsTowardZero) {
  struct Case {
    std::int64_t a, b, expected;
  };
  // In the last case 2^79 divided by 100000 is about 6.04 x 10^18, which fits 64 bits again. The 1
  // is widened before its shift because a 64-bit value cannot be shifted by 79.
  const Case cases[] = {
      {150000, 150000, 225000},   // 1.5 x 1.5 = 2.25
      {8500000, 85000, 7225000},  // 85 x 0.85 = 72.25
      {1, 50000, 0},              // 0.00001 x 0.5
      {-3, 50000, -1},            // -0.00003 x 0.5 = -0.000015 cut to -0.00001
      {3, -50000, -1},
      {-3, -50000, 1},
      {8500000, 115000, 9775000},  // 85 x 1.15 = 97.75
      // A product far beyond 64 bits is still formed exactly: 2^40 x 2^39 units.
      {1LL << 40, 1LL << 39,
       static_cast<std::int64_t>((static_cast<WideUnsigned>(1) << 79) / 100000)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decimalMultiply(raw(c.a), raw(c.b)).raw, c.expected) << c.a << " x " << c.b;
  }
  EXPECT_EQ(decimalToInteger(decimalMultiply(whole(85), raw(85000))), 72);
  // 97.75 becomes 97, not 98: the fraction is dropped, not rounded.
  EXPECT_EQ(decimalToInteger(decimalMultiply(whole(85), raw(115000))), 97);
}

// The 64-bit path of decimalMultiply against the wide rule, on both sides of the 64-bit edge,
// and the whole-number product against decimalMultiply.
TEST(Decimal, FastProductsMatchTheWideRule) {
  std::mt19937_64 draw(20261225);
  auto someRaw = [&draw]() {
    int bits = static_cast<int>(draw() % 64);
    // Leaves at most bits + 1 low bits, so small and huge factors both come up often and products
    // fall on both sides of the edge.
    auto value = static_cast<std::int64_t>(draw() >> (63 - bits));
    return draw() % 2 == 0 ? value : -value;
  };
  // 3037000499 is the largest number whose square fits a signed 64-bit integer.
  const std::int64_t edges[] = {0,
                                1,
                                -1,
                                99999,
                                100000,
                                -100000,
                                INT32_MAX,
                                INT32_MIN,
                                3037000499,
                                -3037000499,
                                INT64_MAX,
                                INT64_MIN,
                                INT64_MAX / 100000,
                                INT64_MIN / 7};
  for (std::int64_t a : edges) {
    for (std::int64_t b : edges) {
      ASSERT_EQ(decimalMultiply(raw(a), raw(b)).raw, decimalMultiplyWide(raw(a), raw(b)).raw)
          << a << " x " << b;
    }
  }
  for (int i = 0; i < 200000; ++i) {
    std::int64_t a = someRaw();
    std::int64_t b = someRaw();
    ASSERT_EQ(decimalMultiply(raw(a), raw(b)).raw, decimalMultiplyWide(raw(a), raw(b)).raw)
        << a << " x " << b;
    auto n = static_cast<std::int32_t>(draw());
    // Keeps the sign and leaves -1999 to 1999, so small whole numbers are drawn as well as full
    // 32-bit ones.
    if (i % 2 == 0) n %= 2000;
    ASSERT_EQ(decimalMultiplyWhole(n, raw(b)).raw,
              decimalMultiply(raw(std::int64_t{n} * DECIMAL_SCALE), raw(b)).raw)
        << n << " x " << b;
  }
}

TEST(Decimal, DivideCutsTowardZeroAndGivesZeroForAZeroDivisor) {
  struct Case {
    Integer a, b;
    std::int64_t expected;
  };
  // 2/3 gives 66666 where rounding would give 66667.
  const Case cases[] = {{1, 3, 33333},   {2, 3, 66666},    {-2, 3, -66666},    {7, 100, 7000},
                        {1, -8, -12500}, {15, 100, 15000}, {15, -100, -15000}, {-15, -100, 15000},
                        {5, 0, 0},       {-5, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(decimalDivide(whole(c.a), whole(c.b)).raw, c.expected) << c.a << "/" << c.b;
  }
}

TEST(Decimal, AddSubtractWrapAndGreater) {
  EXPECT_EQ(decimalAdd(whole(2), raw(-50000)).raw, 150000);
  EXPECT_EQ(decimalSubtract(whole(1), raw(85000)).raw, 15000);
  EXPECT_EQ(decimalAdd(raw(INT64_MAX), raw(1)).raw, INT64_MIN);
  EXPECT_EQ(decimalSubtract(raw(INT64_MIN), raw(1)).raw, INT64_MAX);
  EXPECT_FALSE(decimalGreater(whole(998), whole(998)));
  // 99800001 is 998.00001, a single unit above 998.
  EXPECT_TRUE(decimalGreater(raw(99800001), whole(998)));
  EXPECT_FALSE(decimalGreater(whole(-1), whole(0)));
}

}  // namespace
}  // namespace rosterprep
