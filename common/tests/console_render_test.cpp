#include "common/console/console_render.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/console/screen.h"
#include "common/console/shown_frame.h"

namespace rosterprep {

void PrintTo(const CellBlock& block, std::ostream* out) {
  *out << "rows " << block.top << "-" << block.bottom << ", columns " << block.left << "-"
       << block.right;
}

namespace {

using Blocks = std::vector<CellBlock>;

// One drawing of `screen` over `shown`, which then holds what the console shows.
ConsoleDrawing draw(const Screen& screen, ShownFrame& shown) {
  ConsoleDrawing drawing;
  renderConsole(screen, shown, drawing);
  return drawing;
}

ConsoleCell cellAt(const ConsoleDrawing& drawing, int row, int column) {
  return drawing.cells[row * SCREEN_COLUMNS + column];
}

void print(Screen& screen, std::string_view text) {
  for (char character : text) screen.putCharacter(static_cast<unsigned char>(character));
}

// A screen already drawn once: the next drawing shows only what changed since.
struct DrawnConsole : ::testing::Test {
  DrawnConsole() { draw(screen, shown); }
  Screen screen;
  ShownFrame shown;
};

TEST(ConsoleRender, CellsNeverSetAreNotWritten) {
  Screen screen;
  ShownFrame shown;
  // Only the cursor is placed: the console keeps what it showed in the untouched cells.
  ConsoleDrawing first = draw(screen, shown);
  EXPECT_EQ(first.blocks, Blocks{});
  EXPECT_TRUE(first.cursorMoves);
  EXPECT_EQ(first.cursor, (ConsoleCursor{0, 0}));
  screen.setCursor({2, 5});
  print(screen, "A");
  screen.setCursor({2, 7});
  print(screen, "B");
  // Column 7 is still untouched: each set cell is a block of its own.
  ConsoleDrawing second = draw(screen, shown);
  EXPECT_EQ(second.blocks, (Blocks{{2, 5, 2, 5}, {2, 7, 2, 7}}));
  EXPECT_EQ(cellAt(second, 2, 5), (ConsoleCell{u'A', TEXT_ATTRIBUTE}));
  EXPECT_EQ(cellAt(second, 2, 7), (ConsoleCell{u'B', TEXT_ATTRIBUTE}));
  EXPECT_EQ(second.scrolledRows, 0);
}

TEST_F(DrawnConsole, AChangedCellIsWrittenInItsRowsStretch) {
  screen.setCursor({3, 10});
  print(screen, "ABC");
  ConsoleDrawing drawing = draw(screen, shown);
  EXPECT_EQ(drawing.blocks, (Blocks{{3, 10, 3, 12}}));
  EXPECT_TRUE(drawing.cursorMoves);
  EXPECT_EQ(drawing.cursor, (ConsoleCursor{3, 13}));
  // Nothing changed: nothing written, the cursor already stands where it must.
  drawing = draw(screen, shown);
  EXPECT_EQ(drawing.blocks, Blocks{});
  EXPECT_FALSE(drawing.cursorMoves);
  // The same character again is no change, but one between two changes is written with them.
  screen.setCursor({3, 10});
  print(screen, "XBZ");
  drawing = draw(screen, shown);
  EXPECT_EQ(drawing.blocks, (Blocks{{3, 10, 3, 12}}));
  EXPECT_FALSE(drawing.cursorMoves);
  screen.setCursor({3, 11});
  print(screen, "Q");
  drawing = draw(screen, shown);
  EXPECT_EQ(drawing.blocks, (Blocks{{3, 11, 3, 11}}));
  EXPECT_EQ(cellAt(drawing, 3, 11), (ConsoleCell{u'Q', TEXT_ATTRIBUTE}));
  EXPECT_TRUE(drawing.cursorMoves);
  EXPECT_EQ(drawing.cursor, (ConsoleCursor{3, 12}));
}

TEST_F(DrawnConsole, RowsChangedWholeGoInOneBlock) {
  screen.clear();
  ConsoleDrawing drawing = draw(screen, shown);
  EXPECT_EQ(drawing.blocks, (Blocks{{0, 0, 24, 79}}));
  EXPECT_FALSE(drawing.cursorMoves);  // the cleared screen's cursor stands at the top left
  // Two whole rows and a row's single cell further down.
  screen.setCursor({5, 0});
  print(screen, std::string(2 * SCREEN_COLUMNS, 'X'));
  screen.setCursor({8, 3});
  print(screen, "Y");
  drawing = draw(screen, shown);
  EXPECT_EQ(drawing.blocks, (Blocks{{5, 0, 6, 79}, {8, 3, 8, 3}}));
  // Whole rows followed by a row changed in part, at the screen's end.
  screen.setCursor({22, 0});
  print(screen, std::string(2 * SCREEN_COLUMNS + 1, 'Z'));
  drawing = draw(screen, shown);
  EXPECT_EQ(drawing.blocks, (Blocks{{22, 0, 23, 79}, {24, 0, 24, 0}}));
}

TEST_F(DrawnConsole, TheCursorMoveAlone) {
  screen.setCursor({9, 19});
  ConsoleDrawing drawing = draw(screen, shown);
  EXPECT_EQ(drawing.blocks, Blocks{});
  EXPECT_TRUE(drawing.cursorMoves);
  EXPECT_EQ(drawing.cursor, (ConsoleCursor{9, 19}));
  EXPECT_FALSE(draw(screen, shown).cursorMoves);
  // A console whose cursor is no longer known gets it placed again.
  shown.forget();
  EXPECT_TRUE(draw(screen, shown).cursorMoves);
}

TEST_F(DrawnConsole, EveryByteIsWrittenAsItsGlyph) {
  struct Case {
    unsigned char byte;
    char16_t glyph;
  };
  const Case cases[] = {
      {0x00, u' '},      {0x01, u'\u263A'}, {0x07, u'\u2022'}, {0x0A, u'\u25D9'},
      {0x0D, u'\u266A'}, {0x1B, u'\u2190'}, {0x41, u'A'},      {0x7F, u'\u2302'},
      {0x82, u'\u00E9'}, {0x9B, u'\u00A2'}, {0xDB, u'\u2588'}, {0xFF, u'\u00A0'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    screen.setCursor({5, 0});
    screen.putCharacter(c.byte);
    ConsoleDrawing drawing = draw(screen, shown);
    EXPECT_EQ(drawing.blocks, (Blocks{{5, 0, 5, 0}}));
    EXPECT_EQ(cellAt(drawing, 5, 0), (ConsoleCell{c.glyph, TEXT_ATTRIBUTE}));
  }
}

TEST_F(DrawnConsole, ScrolledRowsAreScrolledNotRedrawn) {
  screen.setCursor({23, 0});
  print(screen, "ROW 23");
  screen.newLine();
  print(screen, "ROW 24");
  EXPECT_EQ(draw(screen, shown).blocks, (Blocks{{23, 0, 23, 5}, {24, 0, 24, 5}}));
  screen.newLine();
  // The rows move up; the row that comes in shows whatever the console's buffer held there,
  // so its blanks are written. The cursor is unknown after the scroll.
  ConsoleDrawing drawing = draw(screen, shown);
  EXPECT_EQ(drawing.scrolledRows, 1);
  EXPECT_EQ(drawing.blocks, (Blocks{{24, 0, 24, 79}}));
  EXPECT_TRUE(drawing.cursorMoves);
  EXPECT_EQ(drawing.cursor, (ConsoleCursor{24, 0}));
  print(screen, "NEW");
  screen.newLine();
  screen.newLine();
  drawing = draw(screen, shown);
  EXPECT_EQ(drawing.scrolledRows, 2);
  EXPECT_EQ(drawing.blocks, (Blocks{{22, 0, 22, 2}, {23, 0, 24, 79}}));
  // More rows than the screen holds: 25, every set row new.
  for (int i = 0; i < 30; ++i) screen.newLine();
  drawing = draw(screen, shown);
  EXPECT_EQ(drawing.scrolledRows, 25);
  EXPECT_EQ(drawing.blocks, (Blocks{{0, 0, 24, 79}}));
}

TEST_F(DrawnConsole, NothingIsDrawnUnderTheSizeNoticeAndEverySetCellAfterIt) {
  print(screen, "QUESTION?");
  draw(screen, shown);
  // The driver shows the notice: the console's cells are unknown from then on.
  shown.tooSmall = true;
  shown.sizeMessage = sizeNotice(70, 20);
  shown.forget();
  screen.setCursor({24, 0});
  print(screen, "LAST");
  screen.newLine();
  print(screen, "A B");
  screen.setCursor({12, 5});
  ConsoleDrawing drawing = draw(screen, shown);
  EXPECT_EQ(drawing.scrolledRows, 0);
  EXPECT_EQ(drawing.blocks, Blocks{});
  EXPECT_FALSE(drawing.cursorMoves);
  EXPECT_EQ(shown.scrolledRows, 0U);
  // The window large enough again, the notice gone: the rows scrolled meanwhile are scrolled
  // and every set cell is drawn, blanks included; cells never set stay as the console has them.
  shown.tooSmall = false;
  shown.sizeMessage.clear();
  drawing = draw(screen, shown);
  EXPECT_EQ(drawing.scrolledRows, 1);
  EXPECT_EQ(drawing.blocks, (Blocks{{23, 0, 23, 3}, {24, 0, 24, 79}}));
  EXPECT_EQ(cellAt(drawing, 24, 2), (ConsoleCell{u'B', TEXT_ATTRIBUTE}));
  EXPECT_TRUE(drawing.cursorMoves);
  EXPECT_EQ(drawing.cursor, (ConsoleCursor{12, 5}));
  EXPECT_EQ(draw(screen, shown).blocks, Blocks{});
}

// A window of 24 rows: the blocks hold only the screen's rows in view, and the step from rows
// 0-23 to rows 1-24 is one row more to scroll.
TEST(ConsoleRender, AWindowOf24RowsShowsRows0To23ThenRows1To24) {
  Screen screen;
  ShownFrame shown;
  shown.resized(24, screen);
  screen.setCursor({23, 0});
  print(screen, "ROW 23");
  screen.setCursor({24, 0});  // row 24 set, not yet in view...
  screen.setCursor({23, 6});
  ConsoleDrawing drawing = draw(screen, shown);
  EXPECT_EQ(drawing.scrolledRows, 1);  // ...but the cursor has reached it: the step
  EXPECT_EQ(shown.top, 1);
  EXPECT_EQ(drawing.blocks, (Blocks{{23, 0, 23, 5}}));
  screen.clear();
  drawing = draw(screen, shown);
  EXPECT_EQ(drawing.scrolledRows, 0);
  EXPECT_EQ(shown.top, 0);
  EXPECT_EQ(drawing.blocks, (Blocks{{0, 0, 23, 79}}));
  // Printed past row 23: the step and a scroll of the screen, then rows 1 to 24 in view.
  screen.setCursor({23, 0});
  print(screen, std::string(2 * SCREEN_COLUMNS, 'X'));
  drawing = draw(screen, shown);
  EXPECT_EQ(drawing.scrolledRows, 2);
  EXPECT_EQ(drawing.blocks, (Blocks{{22, 0, 24, 79}}));
  EXPECT_EQ(drawing.cursor, (ConsoleCursor{24, 0}));
}

}  // namespace
}  // namespace rosterprep
