/*
 * Pins down the fixed-size text value and the number routines around it, mostly at their limits.
 * Text operations cut long results at 80 bytes and answer odd positions or counts with an empty or
 * a whole text instead of an error. Parsing gives 0 for what it does not accept, so a caller
 * cannot tell that from a real zero. Arithmetic stays within -32768 to 32767.
 */
#include "common/text/text.h"

#include <gtest/gtest.h>

#include <string>

namespace rosterprep {
namespace {

// Makes an owned copy, so the result does not depend on how long the TextValue lives.
std::string str(const TextValue& t) {
  return std::string(t.view());
}

TEST(TextValue, HoldsAtMostEightyBytesInItsCell) {
  EXPECT_EQ(sizeof(TextValue), 81u);
  EXPECT_TRUE(TextValue().empty());
  EXPECT_EQ(TextValue(std::string(100, 'x')).length(), 80);
  // All five bytes are passed in, yet the text ends at the zero byte.
  EXPECT_EQ(str(TextValue(std::string_view("AB\0CD", 5))), "AB");
  // Bytes above 127 are ordinary characters.
  EXPECT_EQ(TextValue("\xE9\xFF").length(), 2);
}

TEST(TextOperations, ConcatCharAndBlank) {
  std::string fifty(50, 'a');
  std::string fiftyB(50, 'b');
  // 50 and 50 bytes make 100: the first text stays whole and the second keeps 30.
  EXPECT_EQ(str(concatText(TextValue(fifty), TextValue(fiftyB))), fifty + std::string(30, 'b'));
  std::string eighty(80, 'c');
  EXPECT_EQ(str(concatText(TextValue(eighty), "XYZ")), eighty);
  EXPECT_EQ(str(concatText(charText(13), charText(10))), "\r\n");
  EXPECT_TRUE(charText(0).empty());
  EXPECT_TRUE(charText(256).empty());  // only the low byte counts
  // The low byte of 0x141 is 0x41, the letter A.
  EXPECT_EQ(str(charText(0x141)), "A");
  EXPECT_EQ(str(charText(200)), "\xC8");
  EXPECT_TRUE(blankText(0).empty());
  EXPECT_EQ(str(blankText(1)), " ");
  EXPECT_EQ(str(blankText(100)), std::string(80, ' '));
  EXPECT_EQ(str(blankText(-1)), std::string(80, ' '));
}

TEST(TextOperations, SubText) {
  struct Case {
    Integer start, count;
    const char* expected;
  };
  // Positions count from 1, and a start of 0 is taken as 1. A negative number acts like a very
  // large one: as a start it lies past the end and gives nothing, as a count it takes all that is
  // left.
  const Case cases[] = {{2, 3, "BCD"}, {0, 2, "AB"},   {4, 10, "DE"},   {6, 1, ""},
                        {2, 0, ""},    {-1, 2, ""},    {2, -1, "BCDE"}, {1, 5, "ABCDE"},
                        {5, 1, "E"},   {-32768, 1, ""}};
  for (const Case& c : cases) {
    TextValue s("ABCDE");
    EXPECT_EQ(str(subText(s, c.start, c.count)), c.expected) << c.start << "," << c.count;
    s = subText(s, c.start, c.count);  // cut in place
    EXPECT_EQ(str(s), c.expected);
  }
}

TEST(TextOperations, RightFindEquals) {
  EXPECT_EQ(str(rightText("ABCDE", 3)), "CDE");
  EXPECT_EQ(str(rightText("AB", 3)), "AB");
  // Cuts a six-character number text down to three columns, keeping its alignment.
  EXPECT_EQ(str(rightText("     7", 3)), "  7");
  EXPECT_TRUE(rightText("ABC", 0).empty());
  EXPECT_EQ(str(rightText("ABC", -1)), "ABC");

  struct Find {
    const char* s;
    const char* pattern;
    Integer expected;
  };
  // The result is the first match, counted from 1, with 0 for none. An empty pattern is found at
  // 1, even in an empty text.
  const Find finds[] = {{"ACE RACER", " ", 4}, {"RACER", " ", 0}, {"AAB", "AB", 2},
                        {"ABC", "CD", 0},      {"ABC", "", 1},    {"", "", 1},
                        {"", "A", 0},          {"ABAB", "B", 2}};
  for (const Find& f : finds) EXPECT_EQ(findText(f.s, f.pattern), f.expected) << f.s;

  EXPECT_FALSE(textEquals("B", "b"));
  EXPECT_TRUE(textEquals("", ""));
  EXPECT_FALSE(textEquals("B ", "B"));
  EXPECT_TRUE(textEquals("DINFO", "DINFO"));
}

TEST(Numbers, ParseInteger) {
  struct Case {
    const char* text;
    Integer expected;
  };
  // Leading zeros are fine, but blanks, a plus sign or any other stray character make the whole
  // text 0. The digits may reach 32767 with either sign, so "-32767" is read and "-32768" gives 0.
  const Case cases[] = {
      {"045", 45},  {"-12", -12},  {"-12345", -12345}, {"32767", 32767}, {"-32767", -32767},
      {"0", 0},     {"-0", 0},     {"9", 9},           {" 7", 0},        {"7 ", 0},
      {"", 0},      {"-", 0},      {"+5", 0},          {"1-2", 0},       {"--5", 0},
      {"1.5", 0},   {"32768", 0},  {"-32768", 0},      {"123456", 0},    {"1234567", 0},
      {"99999", 0}, {"040000", 0}, {"abc", 0},         {":", 0}};
  for (const Case& c : cases) EXPECT_EQ(parseInteger(c.text), c.expected) << '"' << c.text << '"';
}

TEST(Numbers, IntegerTextIsAlwaysSixCharacters) {
  struct Case {
    Integer n;
    const char* expected;
  };
  const Case cases[] = {{0, "     0"},   {7, "     7"},     {-7, "    -7"},     {42, "    42"},
                        {998, "   998"}, {32767, " 32767"}, {-32768, "-32768"}, {-3, "    -3"}};
  for (const Case& c : cases) EXPECT_EQ(str(integerText(c.n)), c.expected);
  // The counter is an int because it must reach 32768, one past the last value tested, to end the
  // loop.
  for (int n = -32768; n <= 32767; ++n) {
    TextValue t = integerText(static_cast<Integer>(n));
    ASSERT_EQ(t.length(), 6) << n;
    // Every value but -32768 reads back through parseInteger once its blanks are cut.
    std::string_view v = t.view();
    // There is a digit in every text, so the search finds a position to cut at.
    v.remove_prefix(v.find_first_not_of(' '));
    if (n != -32768) {
      ASSERT_EQ(parseInteger(TextValue(v)), n);
    }
  }
}

TEST(Numbers, WrappingAdditionAndRemainder) {
  // 32768 is one too many and comes round to -32768.
  EXPECT_EQ(integerAdd(32767, 1), -32768);
  EXPECT_EQ(integerAdd(-32768, -1), 32767);
  EXPECT_EQ(integerAdd(20, -25), -5);
  struct Case {
    Integer a, b, expected;
  };
  // The remainder takes the sign of the first number: -7 by 3 gives -1, 7 by -3 gives 1. For
  // -32768 by -1 the quotient 32768 would not fit an Integer, but the remainder must still be 0.
  const Case cases[] = {{7, 3, 1},    {-7, 3, -1},       {7, -3, 1},
                        {-7, -3, -1}, {-32768, -1, 0},   {12345, 2, 1},
                        {5, 5, 0},    {1234, 1000, 234}, {-1234, 1000, -234}};
  for (const Case& c : cases)
    EXPECT_EQ(integerRemainder(c.a, c.b), c.expected) << c.a << "," << c.b;
}

}  // namespace
}  // namespace rosterprep
