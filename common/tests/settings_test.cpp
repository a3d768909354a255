/*
 * Checks that settings lines are written, read back and cut into fields at fixed columns. One test
 * sends lines through a file, written on slot 2 and read on slot 3; another feeds slot 3 a file
 * with overlong lines; the rest work on texts in memory. Writing gives each number six columns,
 * but splitting takes one column for the chance and two for the change percent, so wider values do
 * not survive the trip whole. The short column readers are held to the general number parsers,
 * whose results they must equal.
 */
#include "common/records/settings.h"

#include <gtest/gtest.h>

#include <string>

#include "common/records/roster.h"
#include "file_fixture.h"

namespace rosterprep {
namespace {

using testing_files::TempFolder;

TEST(SettingsLine, WrittenAsSixTextsAndReadBack) {
  struct Case {
    const char* carNumber;
    Integer chance;
    Integer changePercent;
    const char* direction;
    const char* line;
  };
  // The car number stands in columns 7 and 8, each number is right-aligned in six columns, and the
  // direction is column 21. Even 32767 and -32768 fit, so no later field moves.
  const Case cases[] = {
      {" 7", 3, 75, "B", "CARNO  7     3    75B"},
      {"12", 0, 5, "E", "CARNO 12     0     5E"},
      {"12", 9, 0, "W", "CARNO 12     9     0W"},
      {"12", -3, -5, "B", "CARNO 12    -3    -5B"},
      {"12", 3, -50, "W", "CARNO 12     3   -50W"},
      {"12", 99, 100, "E", "CARNO 12    99   100E"},
      {"12", 32767, -32768, "B", "CARNO 12 32767-32768B"},
  };
  TempFolder folder;
  LineFiles files(folder.path());
  EXPECT_EQ(files.createForWriting(2, "TUNEPICK.TXT"), 0);
  std::string expected;
  for (const Case& c : cases) {
    EXPECT_EQ(writeSettingsLine(files, 2, {c.carNumber, c.chance, c.changePercent, c.direction}),
              0);
    expected += std::string(c.line) + "\r\n";
  }
  // Closed before the bytes are compared and before slot 3 opens the same file, so that everything
  // written is in it.
  EXPECT_EQ(files.closeSlot(2).status, 0);
  EXPECT_EQ(folder.get("TUNEPICK.TXT"), expected);

  EXPECT_EQ(files.openForReading(3, "TUNEPICK.TXT"), 0);
  for (const Case& c : cases) {
    TextValue line;
    // The last read gives 0 too, because that line also ends in CR LF; the text comes back without
    // those two bytes.
    EXPECT_EQ(readSettingsLine(files, 3, line), 0);
    EXPECT_EQ(line.view(), c.line);
  }
}

TEST(SettingsLine, FieldsByColumn) {
  struct Case {
    const char* line;
    const char* tag;
    const char* carNumber;
    const char* chanceText;
    const char* changePercentText;
    const char* direction;
    Integer chance;         // through parseInteger
    Integer changePercent;  // through parseFieldNumber
  };
  // The chance is column 14 alone, the change percent columns 19 and 20. So a written -3 splits to
  // "3", a chance of 50 to "0" and a percent of -50 to "50", while -5 keeps its sign. Fields past
  // the end of a short line are empty and read as 0.
  const Case cases[] = {
      {"CARNO 12     3    75B", "CARNO", "12", "3", "75", "B", 3, 75},
      {"CARNO  7     0     5E", "CARNO", " 7", "0", " 5", "E", 0, 5},
      {"CARNO 12    -3    -5W", "CARNO", "12", "3", "-5", "W", 3, -5},
      {"CARNO 12     3   -50W", "CARNO", "12", "3", "50", "W", 3, 50},
      {"CARNO 12    50     0E", "CARNO", "12", "0", " 0", "E", 0, 0},
      {"CARNO 12    5      5E", "CARNO", "12", " ", " 5", "E", 0, 5},
      {"OTHER 34     1     1", "OTHER", "34", "1", " 1", "", 1, 1},
      {"CARNO 12", "CARNO", "12", "", "", "", 0, 0},
      {"", "", "", "", "", "", 0, 0},
  };
  for (const Case& c : cases) {
    TextValue line(c.line);
    SettingsFields f = splitSettingsLine(line);
    EXPECT_EQ(f.tag, c.tag) << c.line;
    EXPECT_EQ(f.carNumber, c.carNumber) << c.line;
    EXPECT_EQ(f.chanceText, c.chanceText) << c.line;
    EXPECT_EQ(f.changePercentText, c.changePercentText) << c.line;
    EXPECT_EQ(f.direction, c.direction) << c.line;
    EXPECT_EQ(parseIntegerBytes(f.chanceText), c.chance) << c.line;
    // The blank in " 5" is accepted here and gives 5; parseInteger gives 0 for a text with a
    // leading blank.
    EXPECT_EQ(parseFieldNumber(f.changePercentText), c.changePercent) << c.line;
    EXPECT_EQ(readChance(f), c.chance) << c.line;
    EXPECT_EQ(readChangePercent(f), c.changePercent) << c.line;
  }
}

// The short readings of one and two columns against parseInteger and parseFieldNumber, for
// every byte and every pair of bytes; the car-number check against comparing both readings.
TEST(SettingsLine, ColumnReadingsMatchTheNumberRules) {
  // Fills chanceText directly, so readChance also meets two-byte texts, which the single column
  // never yields.
  auto chanceColumn = [](std::string_view text) {
    SettingsFields fields{};
    fields.chanceText = text;
    return readChance(fields);
  };
  std::string_view samples[] = {"",   "5",  " ",  "-",  "12", " 5", "05", "5 ", "-5",
                                "-0", " 0", "00", "  ", " -", "a1", "1a", "99", "-9"};
  for (int first = 0; first < 256; ++first) {
    char one = static_cast<char>(first);
    ASSERT_EQ(chanceColumn(std::string_view(&one, 1)), parseIntegerBytes(std::string_view(&one, 1)))
        << first;
    for (int second = 0; second < 256; ++second) {
      const char pair[2] = {one, static_cast<char>(second)};
      // The explicit length keeps a zero byte as part of the text.
      std::string_view text(pair, 2);
      Integer expected = parseFieldNumber(text);
      ASSERT_EQ(parseTwoColumns(text), expected) << first << " " << second;
      ASSERT_TRUE(carNumbersMatch(text, text)) << first << " " << second;
      for (std::string_view other : samples) {
        // Car numbers match by value, not by bytes: " 0" and "" both read as 0, so they must
        // match, in either argument order.
        ASSERT_EQ(carNumbersMatch(text, other), expected == parseFieldNumber(other));
        ASSERT_EQ(carNumbersMatch(other, text), expected == parseFieldNumber(other));
      }
    }
  }
  // The loop above passes parseTwoColumns exactly two bytes; the empty and one-byte texts are
  // tried here.
  for (std::string_view text : samples) {
    EXPECT_EQ(parseTwoColumns(text), parseFieldNumber(text)) << text;
    EXPECT_EQ(chanceColumn(text), parseIntegerBytes(text)) << text;
  }
  EXPECT_TRUE(directionIs("E", 'E'));
  EXPECT_FALSE(directionIs("", 'E'));
  EXPECT_FALSE(directionIs("EE", 'E'));
  EXPECT_FALSE(directionIs("e", 'E'));
}

TEST(SettingsLine, ALongLineDoesNotSpillIntoTheNext) {
  // Each line starts with 21 bytes, so the fillers bring the lengths to 100, 79 and 200.
  const std::string hundred = std::string("CARNO 11     1     1B") + std::string(79, 'x');
  const std::string line79 = std::string("CARNO 33     3     3W") + std::string(58, 'y');
  const std::string line200 = std::string("CARNO 44     4     4E") + std::string(179, 'z');
  TempFolder folder;
  folder.put("PITPREP2.TXT", hundred + "\r\nCARNO 22     2     2B\r\n" + line79 + "\r\n" + line200 +
                                 "\r\nCARNO 55     5     5B");
  LineFiles files(folder.path());
  EXPECT_EQ(files.openForReading(3, "PITPREP2.TXT"), 0);
  struct Read {
    std::string line;
    OpStatus status;  // of the read that ended the line
  };
  // The 100-byte line comes back as its first 80 bytes, the 200-byte one as its first 79; the rest
  // is dropped up to the line end. The last line has no line end, so its text arrives together
  // with status 99, and further reads give an empty text and 99 again.
  const Read expected[] = {{hundred.substr(0, 80), 0},
                           {"CARNO 22     2     2B", 0},
                           {line79, 0},
                           {line200.substr(0, 79), 0},
                           {"CARNO 55     5     5B", 99},
                           {"", 99},
                           {"", 99}};
  for (const Read& e : expected) {
    // The old content must be replaced even at the end of the file, where the result is empty.
    TextValue line("junk");
    EXPECT_EQ(readSettingsLine(files, 3, line), e.status) << e.line;
    EXPECT_EQ(line.view(), e.line);
  }
}

}  // namespace
}  // namespace rosterprep
