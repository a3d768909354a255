#include "common/console/terminal_render.h"

#include <gtest/gtest.h>

#include <string>

#include "common/console/screen.h"
#include "common/console/shown_frame.h"

namespace rosterprep {
namespace {

// The bytes of one drawing of `screen` over `shown`, which then holds what the terminal shows.
std::string render(const Screen& screen, ShownFrame& shown) {
  std::string out;
  renderTerminal(screen, shown, out);
  return out;
}

void print(Screen& screen, std::string_view text) {
  for (char character : text) screen.putCharacter(static_cast<unsigned char>(character));
}

// A screen already drawn once: the next drawing shows only what changed since.
struct DrawnScreen : ::testing::Test {
  DrawnScreen() { render(screen, shown); }
  Screen screen;
  ShownFrame shown;
};

TEST(TerminalRender, CellsNeverSetAreNotWritten) {
  Screen screen;
  ShownFrame shown;
  // Only the cursor is placed: the terminal keeps what it showed in the untouched cells.
  EXPECT_EQ(render(screen, shown), "\x1b[1;1H");
  screen.setCursor({2, 5});
  print(screen, "A");
  screen.setCursor({2, 7});
  print(screen, "B");
  // Column 7 is still untouched: each set cell gets its own move.
  EXPECT_EQ(render(screen, shown), "\x1b[3;6HA\x1b[3;8HB");
}

TEST_F(DrawnScreen, OnlyChangedCellsAreWrittenWithOneMoveForEachRun) {
  screen.setCursor({3, 10});
  print(screen, "ABC");
  EXPECT_EQ(render(screen, shown), "\x1b[4;11HABC");
  // Nothing changed: nothing written, the cursor already stands where it must.
  EXPECT_EQ(render(screen, shown), "");
  // The same character again is no change; a different one is written alone.
  screen.setCursor({3, 10});
  print(screen, "AXC");
  EXPECT_EQ(render(screen, shown), "\x1b[4;12HX\x1b[4;14H");
}

TEST_F(DrawnScreen, TheCursorMoveAlone) {
  screen.setCursor({9, 19});
  EXPECT_EQ(render(screen, shown), "\x1b[10;20H");
  screen.setCursor({24, 79});
  EXPECT_EQ(render(screen, shown), "\x1b[25;80H");
}

TEST_F(DrawnScreen, ACellInTheLastColumnIsFollowedByAMove) {
  // Past column 80 the terminal waits to wrap, so the next cell is not written blind.
  screen.setCursor({0, 78});
  print(screen, "XYZ");
  EXPECT_EQ(render(screen, shown), "\x1b[1;79HXY\x1b[2;1HZ");
  screen.setCursor({0, 79});
  print(screen, "Q");
  EXPECT_EQ(render(screen, shown), "\x1b[1;80HQ\x1b[2;1H");
}

TEST_F(DrawnScreen, ClearedScreenIsWrittenWholeRowByRow) {
  screen.clear();
  // The cursor already stands at the top left: the first row needs no move.
  std::string expected(80, ' ');
  for (int row = 2; row <= 25; ++row) {
    expected += "\x1b[" + std::to_string(row) + ";1H" + std::string(80, ' ');
  }
  expected += "\x1b[1;1H";
  EXPECT_EQ(render(screen, shown), expected);
}

TEST_F(DrawnScreen, EveryByteIsWrittenAsItsGlyph) {
  struct Case {
    unsigned char byte;
    std::string glyph;
  };
  const Case cases[] = {
      {0x00, " "},      {0x01, "\u263A"}, {0x07, "\u2022"}, {0x0A, "\u25D9"},
      {0x0D, "\u266A"}, {0x1B, "\u2190"}, {0x41, "A"},      {0x7F, "\u2302"},
      {0x82, "\u00E9"}, {0x9B, "\u00A2"}, {0xDB, "\u2588"}, {0xFF, "\u00A0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    screen.setCursor({5, 0});
    screen.putCharacter(c.byte);
    EXPECT_EQ(render(screen, shown), "\x1b[6;1H" + c.glyph);
  }
}

TEST_F(DrawnScreen, ScrolledRowsAreScrolledNotRedrawn) {
  screen.setCursor({23, 0});
  print(screen, "ROW 23");
  screen.newLine();
  print(screen, "ROW 24");
  render(screen, shown);
  screen.newLine();
  // The rows move up inside the scroll region; the row that comes in is blank on both sides,
  // and only the cursor, unknown after the line feed, is placed again.
  EXPECT_EQ(render(screen, shown), "\x1b[1;25r\x1b[25;1H\n\x1b[r\x1b[25;1H");
  print(screen, "NEW");
  screen.newLine();
  screen.newLine();
  EXPECT_EQ(render(screen, shown), "\x1b[1;25r\x1b[25;1H\n\n\x1b[r\x1b[23;1HNEW\x1b[25;1H");
  // More rows than the screen holds: 25 line feeds, every row new.
  for (int i = 0; i < 30; ++i) screen.newLine();
  EXPECT_EQ(render(screen, shown),
            "\x1b[1;25r\x1b[25;1H" + std::string(25, '\n') + "\x1b[r\x1b[25;1H");
}

TEST_F(DrawnScreen, AfterForgettingEverySetCellIsDrawnAgain) {
  screen.setCursor({1, 2});
  print(screen, "AB");
  screen.setCursor({4, 0});
  print(screen, "C");
  render(screen, shown);
  shown.forget();
  EXPECT_EQ(render(screen, shown), "\x1b[2;3HAB\x1b[5;1HC");
}

TEST(SizeNotice, SaysTheSizeNeededAndTheSizeNow) {
  EXPECT_EQ(sizeNotice(70, 20), "MAKE THE WINDOW AT LEAST 80 X 24 TO GO ON (NOW 70 X 20)");
  EXPECT_EQ(sizeNotice(132, 9), "MAKE THE WINDOW AT LEAST 80 X 24 TO GO ON (NOW 132 X 9)");
  struct Case {
    int columns;
    int rows;
    bool tooSmall;
    int shown;  // the screen's rows in view when it is not
  };
  // A size of 0 could not be read: drawn on as if it fitted.
  const Case cases[] = {{80, 25, false, 25},  {200, 60, false, 25}, {80, 24, false, 24},
                        {132, 24, false, 24}, {79, 25, true, 25},   {79, 24, true, 24},
                        {80, 23, true, 25},   {10, 100, true, 25},  {0, 0, false, 25},
                        {0, 10, false, 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
    EXPECT_EQ(displayTooSmall(c.columns, c.rows), c.tooSmall);
    EXPECT_EQ(shownRows(c.rows), c.shown);
  }
}

TEST_F(DrawnScreen, TheNoticeClearsTheTerminal) {
  print(screen, "QUESTION?");
  render(screen, shown);
  std::string out;
  renderSizeNotice(sizeNotice(70, 20), out);
  EXPECT_EQ(out, "\x1b[H\x1b[2JMAKE THE WINDOW AT LEAST 80 X 24 TO GO ON (NOW 70 X 20)");
}

TEST_F(DrawnScreen, AfterTheNoticeTheWholeScreenIsDrawnAsItStands) {
  // Rows scrolled, a cell in the last column, a blank printed over text and cells never set,
  // some before and some while the notice showed.
  screen.setCursor({0, 0});
  print(screen, "TOP");
  screen.setCursor({24, 0});
  print(screen, "LAST");
  render(screen, shown);
  shown.noticeShown(sizeNotice(70, 20));
  screen.newLine();
  print(screen, "A B");
  screen.setCursor({10, 79});
  print(screen, "\x82");
  screen.setCursor({12, 5});
  // The terminal is cleared and every set cell that is not blank is written; no scroll, as the
  // rows stand where the screen has them.
  EXPECT_EQ(render(screen, shown),
            "\x1b[H\x1b[2J\x1b[11;80H\u00E9\x1b[24;1HLAST\x1b[25;1HA\x1b[25;3HB\x1b[13;6H");
  EXPECT_FALSE(shown.tooSmall);
  EXPECT_EQ(shown.sizeMessage, "");
  // From then on only what changes is drawn again.
  EXPECT_EQ(render(screen, shown), "");
  screen.setCursor({24, 3});
  screen.newLine();
  EXPECT_EQ(render(screen, shown), "\x1b[1;25r\x1b[25;1H\n\x1b[r\x1b[25;1H");
}

// A terminal of 24 rows, drawn once: the screen's rows 0 to 23 in view.
struct ShortTerminal : ::testing::Test {
  ShortTerminal() {
    shown.resized(24, screen);
    render(screen, shown);
  }
  Screen screen;
  ShownFrame shown;
};

TEST_F(ShortTerminal, RowsZeroTo23ThenOneLineFeedStepsToRows1To24) {
  screen.setCursor({22, 0});
  print(screen, "ROW 22");
  screen.newLine();
  print(screen, "ROW 23");
  EXPECT_EQ(render(screen, shown), "\x1b[23;1HROW 22\x1b[24;1HROW 23");
  EXPECT_EQ(shown.top, 0);
  // The cursor reaches row 24: the terminal's own scroll brings it in below row 23, so that
  // whatever the terminal showed above moves with the rows.
  // The row that came in is blank, as the terminal's new row is: the blank is not written.
  screen.newLine();
  print(screen, "ROW 24");
  EXPECT_EQ(render(screen, shown), "\x1b[1;24r\x1b[24;1H\n\x1b[r\x1b[24;1HROW\x1b[24;5H24");
  EXPECT_EQ(shown.top, 1);
  // From then on the screen's scroll is the terminal's, row 24 on its last row.
  screen.newLine();
  print(screen, "NEXT");
  EXPECT_EQ(render(screen, shown), "\x1b[1;24r\x1b[24;1H\n\x1b[r\x1b[24;1HNEXT");
  screen.setCursor({5, 3});
  print(screen, "X");
  EXPECT_EQ(render(screen, shown), "\x1b[5;4HX");
}

TEST_F(ShortTerminal, TheStepAndAScrollInOneDrawing) {
  // Two rows printed from row 23: the text reaches row 24 and scrolls the screen once.
  screen.setCursor({23, 0});
  print(screen, std::string(SCREEN_COLUMNS, 'A') + std::string(SCREEN_COLUMNS, 'B'));
  ASSERT_EQ(screen.scrolledRows(), 1U);
  EXPECT_EQ(render(screen, shown), "\x1b[1;24r\x1b[24;1H\n\n\x1b[r\x1b[22;1H" +
                                       std::string(SCREEN_COLUMNS, 'A') + "\x1b[23;1H" +
                                       std::string(SCREEN_COLUMNS, 'B') + "\x1b[24;1H");
}

TEST_F(ShortTerminal, AClearGoesBackToRows0To23WithoutAScroll) {
  screen.setCursor({24, 0});
  print(screen, "LAST");
  render(screen, shown);
  ASSERT_EQ(shown.top, 1);
  screen.clear();
  print(screen, "CAR");
  std::string out = render(screen, shown);
  EXPECT_EQ(shown.top, 0);
  EXPECT_EQ(out.find('\n'), std::string::npos) << "no scroll";
  EXPECT_EQ(out.find("\x1b[25;"), std::string::npos) << "no row 25 on a terminal of 24";
  EXPECT_EQ(out.rfind("\x1b[1;1HCAR", 0), 0U);
  // The terminal's rows now hold the screen's rows 0 to 23 again: nothing left to draw.
  EXPECT_EQ(render(screen, shown), "");
  screen.setCursor({23, 0});
  print(screen, "ROW-23");
  EXPECT_EQ(render(screen, shown), "\x1b[24;1HROW-23");
}

TEST_F(ShortTerminal, AfterTheNoticeTheViewIsTheScreensWithoutAScroll) {
  shown.noticeShown(sizeNotice(80, 20));
  print(screen, "ROW 0");  // row 0 is out of view once the cursor has reached row 24
  screen.setCursor({24, 0});
  print(screen, "LAST");
  shown.resized(24, screen);
  EXPECT_EQ(render(screen, shown), "\x1b[H\x1b[2J\x1b[24;1HLAST");
  EXPECT_EQ(shown.top, 1);
}

TEST(EndMove, BelowTheLastRowInViewTheTerminalScrolls) {
  struct Case {
    int viewRows;
    int top;
    int row;
    const char* move;
  };
  const Case cases[] = {{24, 0, 5, "\x1b[6;1H"},     {24, 0, 23, "\x1b[24;1H"},
                        {24, 0, 24, "\x1b[24;1H\n"}, {24, 1, 5, "\x1b[5;1H"},
                        {24, 1, 24, "\x1b[24;1H"},   {24, 1, 25, "\x1b[24;1H\n"},
                        {25, 0, 24, "\x1b[25;1H"},   {25, 0, 25, "\x1b[25;1H\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.viewRows) + " rows from " + std::to_string(c.top) + ", row " +
                 std::to_string(c.row));
    ShownFrame shown;
    shown.viewRows = c.viewRows;
    shown.top = c.top;
    std::string move;
    appendEndMove(move, c.row, shown);
    EXPECT_EQ(move, c.move);
  }
}

TEST(EndRow, TheCursorsRowWhenBlankElseTheRowBelow) {
  struct Case {
    int row;
    bool text;
    int expected;
    const char* move;  // what the terminal gets for it
  };
  const Case cases[] = {{0, false, 0, "\x1b[1;1H"},
                        {0, true, 1, "\x1b[2;1H"},
                        {12, true, 13, "\x1b[14;1H"},
                        {24, false, 24, "\x1b[25;1H"},
                        {24, true, 25, "\x1b[25;1H\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    Screen screen;
    screen.setCursor({c.row, 30});
    if (c.text) print(screen, "X");
    screen.setCursor({c.row, 0});
    EXPECT_EQ(endRow(screen), c.expected);
    std::string move;
    appendEndMove(move, endRow(screen), ShownFrame{});
    EXPECT_EQ(move, c.move);
  }
}

}  // namespace
}  // namespace rosterprep
