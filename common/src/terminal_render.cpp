/*
 * Appends to a string the escape sequences that bring the terminal from the frame last shown to
 * the current screen. The frame is updated as the bytes are appended, so it matches the terminal
 * only once the whole string is sent. A size notice is cleared first, then rows are scrolled, then
 * changed cells are written, and the cursor is placed last.
 */
#include "common/terminal_render.h"

#include <algorithm>

#include "common/cp437.h"

namespace rosterprep {

namespace {

void appendNumber(std::string& out, int n) {
  char digits[12];
  int length = 0;
  do {
    // Digits come lowest first and are turned round below; n must not be negative.
    digits[length++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (length > 0) out += digits[--length];
}

}  // namespace

void appendCursorMove(std::string& out, int row, int column) {
  out += "\x1b[";
  appendNumber(out, row + 1);
  out += ';';
  appendNumber(out, column + 1);
  out += 'H';
}

void appendEndMove(std::string& out, int row) {
  appendCursorMove(out, std::min(row, SCREEN_ROWS - 1), 0);
  // Row 25 is past the screen: the move stops at the last row and the line feed scrolls one row
  // up.
  if (row >= SCREEN_ROWS) out += '\n';
}

void appendScreenScroll(std::string& out, int rows) {
  // Line feeds on the bottom row of a region scroll that region alone, even in a taller window.
  // Resetting the region moves the cursor, so its place must be treated as unknown afterwards.
  out += "\x1b[1;25r\x1b[25;1H";
  out.append(static_cast<std::size_t>(rows), '\n');
  out += "\x1b[r";
}

void renderSizeNotice(int columns, int rows, ShownFrame& shown, std::string& out) {
  shown.tooSmall = true;
  shown.sizeMessage = sizeNotice(columns, rows);
  out += "\x1b[H\x1b[2J";
  out += shown.sizeMessage;
  shown.forget();
}

void renderTerminal(const Screen& screen, ShownFrame& shown, std::string& out) {
  if (shown.tooSmall) {
    // The notice goes with everything else the terminal showed: it shows blanks, scrolled as
    // far as the screen.
    out += "\x1b[H\x1b[2J";
    for (ScreenRow& row : shown.cells) row.fill(BLANK_CELL);
    // Equal counts keep the scroll step below from scrolling the blanks.
    shown.scrolledRows = screen.scrolledRows();
    shown.cursor = ConsoleCursor{0, 0};
    shown.cursorKnown = true;
    shown.tooSmall = false;
    shown.sizeMessage.clear();
  }
  if (int rows = shown.rowsToScroll(screen); rows > 0) {
    appendScreenScroll(out, rows);
    shown.scrollUp(rows, BLANK_CELL);
  }
  int atRow = shown.cursorKnown ? shown.cursor.row : -1;
  int atColumn = shown.cursorKnown ? shown.cursor.column : -1;
  ScreenView cells = screen.cells();
  for (int row = 0; row < SCREEN_ROWS; ++row) {
    for (int column = 0; column < SCREEN_COLUMNS; ++column) {
      const Cell& cell = cells[row][column];
      if (cell == shown.cells[row][column] || cell.attribute == UNTOUCHED_ATTRIBUTE) continue;
      // Changed cells at columns 5, 6 and 7 need one move, since each glyph advances the cursor.
      if (row != atRow || column != atColumn) appendCursorMove(out, row, column);
      out += glyphUtf8(cell.character);
      shown.cells[row][column] = cell;
      atRow = row;
      atColumn = column + 1;  // past column 80 the terminal's cursor waits to wrap: unknown
    }
  }
  ConsoleCursor cursor = screen.cursor();
  if (cursor.row != atRow || cursor.column != atColumn) {
    appendCursorMove(out, cursor.row, cursor.column);
  }
  shown.cursor = cursor;
  shown.cursorKnown = true;
}

}  // namespace rosterprep
