/*
 * Checks how a screen of 25 rows by 80 columns moves its cursor, wraps, scrolls, clears and
 * erases. The first tests play lists of steps through a Console and then compare the cursor and
 * the rows of its screen. The later ones call Screen directly, to look at attributes, erasing and
 * the rows it reports to an observer. RowRecorder gathers those reports in one ordered list, and
 * the last test uses two of them to compare bulk output with output byte by byte over a long
 * random run.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/console/console.h"
#include "common/testing/test_console.h"

namespace rosterprep {
namespace {

// One output step of a case: a printText, a newLine or a clearScreen.
struct Step {
  // The text counts for a print alone; run ignores it for the other two kinds.
  enum Kind { print, lineEnd, clear } kind;
  std::string text;
};
Step print(std::string text) {
  return Step{Step::print, std::move(text)};
}
const Step NEW_LINE{Step::lineEnd, ""};
const Step CLEAR{Step::clear, ""};

void run(Console& console, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    switch (step.kind) {
      case Step::print:
        console.printText(TextValue(step.text));
        break;
      case Step::lineEnd:
        console.newLine();
        break;
      case Step::clear:
        console.clearScreen();
        break;
    }
  }
}

std::string padded(std::string text) {
  // Rows are compared over their full width, so the blanks after the text are checked too. A text
  // longer than a row would be cut here.
  text.resize(SCREEN_COLUMNS, ' ');
  return text;
}

TEST(ScreenOutput, CursorAfterPrintNewLineAndClear) {
  struct Case {
    const char* what;
    ConsoleCursor start;
    std::vector<Step> steps;
    ConsoleCursor expected;
  };
  // The cursor wraps as soon as column 79 is written and does not rest past it: from {3, 70}, ten
  // characters end at {4, 0} and twelve at {4, 2}. A line end after a full row therefore moves
  // down once more, from {11, 0} to {12, 0}. CR and LF inside a text take a cell each like other
  // characters, so "A\r\nB" moves four columns.
  const std::vector<Case> cases = {
      {"80 characters fill the row", {10, 0}, {print(std::string(80, 'A'))}, {11, 0}},
      {"a line end after a full row leaves it empty",
       {10, 0},
       {print(std::string(80, 'A')), NEW_LINE},
       {12, 0}},
      {"the rest of a row", {3, 70}, {print("0123456789")}, {4, 0}},
      {"one short of the row", {3, 70}, {print("012345678")}, {3, 79}},
      {"wrap onto the next row", {3, 70}, {print("0123456789AB")}, {4, 2}},
      {"last cell scrolls at once", {24, 79}, {print("Z")}, {24, 0}},
      {"new line on the last row", {24, 5}, {NEW_LINE}, {24, 0}},
      {"new line mid screen", {7, 33}, {NEW_LINE}, {8, 0}},
      {"clear then AB", {17, 40}, {CLEAR, print("AB")}, {0, 2}},
      {"empty text changes nothing", {9, 9}, {print("")}, {9, 9}},
      {"a CR and LF in a text move nothing", {2, 0}, {print("A\r\nB")}, {2, 4}},
      {"160 characters from row 24 scroll twice", {24, 0}, {print(std::string(160, 'x'))}, {24, 0}},
  };
  for (const Case& c : cases) {
    TestConsole driver({}, c.start);
    Console console(driver);
    run(console, c.steps);
    EXPECT_EQ(console.screen().cursor(), c.expected) << c.what;
  }
}

TEST(ScreenOutput, ScrollLosesTheTopRowAndBringsABlankOne) {
  TestConsole driver({});
  Console console(driver);
  // The 24 line ends bring the cursor to row 24 without a scroll. The 80 characters printed next
  // fill that row and cause the single scroll: ROW 0 is lost, ROW 1 moves to row 0 and ROW 23 to
  // row 22.
  for (int row = 0; row < SCREEN_ROWS - 1; ++row) {
    run(console, {print("ROW " + std::to_string(row)), NEW_LINE});
  }
  run(console, {print(std::string(79, '-') + "!")});
  const Screen& screen = console.screen();
  EXPECT_EQ(screen.scrolledRows(), 1u);
  EXPECT_EQ(rowBytes(screen, 0), padded("ROW 1"));
  EXPECT_EQ(rowBytes(screen, 22), padded("ROW 23"));
  EXPECT_EQ(rowBytes(screen, 23), std::string(79, '-') + "!");
  EXPECT_EQ(rowBytes(screen, 24), std::string(80, ' '));
  // The row brought in by a scroll counts as written, with the text attribute and not the
  // untouched one.
  EXPECT_EQ(screen.cell(24, 0).attribute, TEXT_ATTRIBUTE);
  EXPECT_EQ(screen.cursor(), (ConsoleCursor{24, 0}));
}

// Many more scrolls than the screen has rows, with clears between them: every row as printed
// or blank, and the rows handed out as the screen stands the same as its cells.
TEST(ScreenOutput, LongScrollsAndClearsKeepEveryRow) {
  TestConsole driver({});
  Console console(driver);
  const Screen& screen = console.screen();
  for (int round = 0; round < 3; ++round) {
    const int lines = 30 + 37 * round;  // past the screen's height, and once past twice it
    for (int line = 0; line < lines; ++line)
      run(console, {print("LINE " + std::to_string(line)), NEW_LINE});
    for (int row = 0; row < SCREEN_ROWS - 1; ++row) {
      ASSERT_EQ(rowBytes(screen, row), padded("LINE " + std::to_string(lines - 24 + row)))
          << round << " " << row;
    }
    EXPECT_TRUE(screen.rowIsBlank(SCREEN_ROWS - 1));
    ScreenView rows = screen.cells();
    for (int row = 0; row < SCREEN_ROWS; ++row) {
      for (int column = 0; column < SCREEN_COLUMNS; ++column) {
        ASSERT_EQ(rows[row][column], screen.cell(row, column)) << row << " " << column;
      }
    }
    // The closing CLEAR also puts the cursor back at the top left, where the next round has to
    // start for its line numbers to fit the rows.
    run(console, {CLEAR, print("TOP"), NEW_LINE, print("SECOND"), CLEAR});
    for (int row = 0; row < SCREEN_ROWS; ++row) {
      for (int column = 0; column < SCREEN_COLUMNS; ++column) {
        ASSERT_EQ(screen.cell(row, column), BLANK_CELL) << round << " " << row << " " << column;
      }
    }
  }
}

// A cell that was cleared and one that was never written differ in their attribute, which a
// comparison of characters alone would not show.
TEST(ScreenOutput, OnlyPrintedAndClearedCellsAreTouched) {
  Screen screen;
  EXPECT_EQ(screen.cell(0, 0).attribute, UNTOUCHED_ATTRIBUTE);
  screen.putCharacter('A');
  EXPECT_EQ(screen.cell(0, 0), (Cell{'A', TEXT_ATTRIBUTE}));
  EXPECT_EQ(screen.cell(0, 1).attribute, UNTOUCHED_ATTRIBUTE);
  screen.clear();
  for (int row = 0; row < SCREEN_ROWS; ++row) {
    for (int column = 0; column < SCREEN_COLUMNS; ++column) {
      ASSERT_EQ(screen.cell(row, column), (Cell{' ', TEXT_ATTRIBUTE}));
    }
  }
}

TEST(ScreenOutput, EraseBackCrossesRowsButNotTheTopLeft) {
  Screen screen;
  // 'a' takes the last cell of row 4 and 'b' the first of row 5. The two erasures go back over
  // them in reverse, the second one crossing to the row above.
  screen.setCursor({4, 79});
  screen.putCharacter('a');
  screen.putCharacter('b');
  ASSERT_EQ(screen.cursor(), (ConsoleCursor{5, 1}));
  screen.eraseBack();
  screen.eraseBack();
  EXPECT_EQ(screen.cursor(), (ConsoleCursor{4, 79}));
  EXPECT_EQ(screen.cell(4, 79), (Cell{' ', TEXT_ATTRIBUTE}));
  EXPECT_EQ(screen.cell(5, 0), (Cell{' ', TEXT_ATTRIBUTE}));
  screen.setCursor({0, 0});
  screen.eraseBack();
  EXPECT_EQ(screen.cursor(), (ConsoleCursor{0, 0}));
}

// Records what the screen reports, as the rows' bytes with trailing blanks dropped, and checks
// that each row holds blanks from the column the screen says it was written to.
class RowRecorder : public RowObserver {
 public:
  void rowLeft(const ScreenRow& row, int written) override {
    for (int column = written; column < SCREEN_COLUMNS; ++column) {
      EXPECT_EQ(row[column].character, ' ') << "column " << column << " of " << events.size();
    }
    std::string bytes;
    for (const Cell& cell : row) bytes += static_cast<char>(cell.character);
    // For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // string is erased and the row is recorded as "".
    bytes.erase(bytes.find_last_not_of(' ') + 1);
    events.push_back(bytes);
  }
  void screenCleared() override { events.push_back("<clear>"); }
  // Rows and clears share one list, so a comparison also checks the order between them.
  std::vector<std::string> events;
};

TEST(ScreenOutput, RowsAreReportedWhenTheCursorLeavesThem) {
  Screen screen;
  RowRecorder recorder;
  screen.setObserver(&recorder);
  for (char c : std::string("HELLO")) screen.putCharacter(static_cast<unsigned char>(c));
  screen.newLine();
  screen.newLine();
  // The move up from blank row 2 adds no event. Five of the seven digits fill row 1, which is
  // reported as the cursor wraps; "56" lands on row 2, where 'X' then replaces the '5'. The first
  // clear reports that row as "X6" before its own event.
  screen.setCursor({1, 75});
  for (char c : std::string("0123456")) screen.putCharacter(static_cast<unsigned char>(c));
  screen.setCursor({2, 0});  // a move along a row reports nothing
  screen.putCharacter('X');
  screen.clear();
  screen.clear();  // a blank cursor row is not reported
  screen.setCursor({24, 78});
  screen.putCharacter('Y');
  screen.putCharacter('Z');
  const std::vector<std::string> expected = {
      "HELLO",   "",        std::string(75, ' ') + "01234", "X6",
      "<clear>", "<clear>", std::string(78, ' ') + "YZ"};
  EXPECT_EQ(recorder.events, expected);
}

// Random steps on two screens, one given runs of every length at once and one given the same
// bytes one at a time: the same cells, cursor and reported rows, every row blank from the
// column the screen says it was written to, and the last row reached exactly when the cursor
// has stood on it, byte by byte, since the last clear.
TEST(ScreenOutput, RunsOfCharactersAreTheirCharactersOneByOne) {
  // The fixed seed gives the same steps on each run, so a step number in a failure can be
  // reproduced.
  std::mt19937 random(5);
  Screen runs;
  Screen single;
  RowRecorder runsRows;
  RowRecorder singleRows;
  runs.setObserver(&runsRows);
  single.setObserver(&singleRows);
  unsigned char bytes[200];
  bool reached = false;
  // Follows the single screen's cursor, so the expected value does not rest on lastRowReached
  // itself. Erasing needs no call, since it cannot bring the cursor down to the last row.
  auto follow = [&] { reached = reached || single.cursor().row == SCREEN_ROWS - 1; };
  for (int step = 0; step < 20000; ++step) {
    switch (random() % 8) {
      case 0: {
        // Values in braces are evaluated from left to right, so the row is drawn before the column
        // with every compiler.
        ConsoleCursor to{static_cast<int>(random() % SCREEN_ROWS),
                         static_cast<int>(random() % SCREEN_COLUMNS)};
        runs.setCursor(to);
        single.setCursor(to);
        follow();
        break;
      }
      case 1:
        runs.eraseBack();
        single.eraseBack();
        break;
      case 2:
        runs.newLine();
        single.newLine();
        follow();
        break;
      case 3:
        // A clear comes about once in 64 steps, which leaves room for many scrolls between two
        // clears.
        if (random() % 8 == 0) {
          runs.clear();
          single.clear();
          reached = false;
          for (int row = 0; row < SCREEN_ROWS; ++row) {
            for (int column = 0; column < SCREEN_COLUMNS; ++column) {
              ASSERT_EQ(runs.cell(row, column), BLANK_CELL) << step << " " << row;
            }
          }
        }
        break;
      default: {
        // Lengths stay within 0 to 199, inside the buffer. The long runs can cross more than two
        // rows in one call, and a run of length 0 must change nothing.
        std::size_t count = random() % 4 == 0 ? random() % sizeof bytes : random() % 20;
        for (std::size_t i = 0; i < count; ++i) {
          // Extra blanks make runs that end in blanks common, which tests the written column
          // against the row's real content.
          bytes[i] = random() % 3 == 0 ? ' ' : static_cast<unsigned char>(random());
        }
        runs.putCharacters(bytes, count);
        for (std::size_t i = 0; i < count; ++i) {
          single.putCharacter(bytes[i]);
          follow();
        }
      }
    }
    ASSERT_EQ(runs.cursor(), single.cursor()) << "step " << step;
    ASSERT_EQ(runs.lastRowReached(), reached) << "step " << step;
    ASSERT_EQ(single.lastRowReached(), reached) << "step " << step;
    for (int row = 0; row < SCREEN_ROWS; ++row) {
      for (int column = 0; column < SCREEN_COLUMNS; ++column) {
        ASSERT_EQ(runs.cell(row, column), single.cell(row, column)) << step << " " << row;
        // This binds in one direction: nothing but blanks may stand from that column on, while
        // blanks before it are allowed.
        if (column >= runs.writtenColumns(row)) {
          ASSERT_EQ(runs.cell(row, column).character, ' ') << step << " " << row;
        }
      }
    }
  }
  EXPECT_EQ(runsRows.events, singleRows.events);
  // Makes sure the random steps really scrolled often; otherwise the agreement above would say
  // little about scrolling.
  EXPECT_GT(runs.scrolledRows(), 100u);
}

}  // namespace
}  // namespace rosterprep
