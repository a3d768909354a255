#include "common/console/terminal_render.h"

#include <algorithm>

#include "common/text/cp437.h"

namespace rosterprep {

namespace {

void appendNumber(std::string& out, int n) {
  char digits[12];
  int length = 0;
  do {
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

void appendEndMove(std::string& out, int row, const ShownFrame& shown) {
  int displayRow = row - shown.top;
  appendCursorMove(out, std::min(displayRow, shown.viewRows - 1), 0);
  if (displayRow >= shown.viewRows) out += '\n';
}

void appendScreenScroll(std::string& out, int rows, int shownRows) {
  out += "\x1b[1;";
  appendNumber(out, shownRows);
  out += "r\x1b[";
  appendNumber(out, shownRows);
  out += ";1H";
  out.append(static_cast<std::size_t>(rows), '\n');
  out += "\x1b[r";
}

void renderSizeNotice(std::string_view notice, std::string& out) {
  out += "\x1b[H\x1b[2J";
  out += notice;
}

void renderTerminal(const Screen& screen, ShownFrame& shown, std::string& out) {
  if (shown.tooSmall) {
    // The notice goes with everything else the terminal showed: it shows blanks, scrolled as
    // far as the screen, in the view the screen calls for.
    out += "\x1b[H\x1b[2J";
    for (ScreenRow& row : shown.cells) row.fill(BLANK_CELL);
    shown.scrolledRows = screen.scrolledRows();
    shown.top = viewTop(screen, shown.viewRows);
    shown.cursor = ConsoleCursor{shown.top, 0};
    shown.cursorKnown = true;
    shown.noticeGone();
  }
  if (int rows = shown.catchUp(screen, BLANK_CELL); rows > 0) {
    appendScreenScroll(out, rows, shown.viewRows);
  }
  // Rows, cursor and moves by the screen's rows; the terminal's row is the screen's less `top`.
  const int top = shown.top;
  int atRow = shown.cursorKnown ? shown.cursor.row : -1;
  int atColumn = shown.cursorKnown ? shown.cursor.column : -1;
  ScreenView cells = screen.cells();
  for (int row = top; row < top + shown.viewRows; ++row) {
    for (int column = 0; column < SCREEN_COLUMNS; ++column) {
      const Cell& cell = cells[row][column];
      if (cell == shown.cells[row][column] || cell.attribute == UNTOUCHED_ATTRIBUTE) continue;
      if (row != atRow || column != atColumn) appendCursorMove(out, row - top, column);
      out += glyphUtf8(cell.character);
      shown.cells[row][column] = cell;
      atRow = row;
      atColumn = column + 1;  // past column 80 the terminal's cursor waits to wrap: unknown
    }
  }
  ConsoleCursor cursor = screen.cursor();
  if (cursor.row < top) {
    // Set above the view (never by the programs): the cursor waits on the terminal's first row.
    appendCursorMove(out, 0, cursor.column);
    shown.cursorKnown = false;
    return;
  }
  if (cursor.row != atRow || cursor.column != atColumn) {
    appendCursorMove(out, cursor.row - top, cursor.column);
  }
  shown.cursor = cursor;
  shown.cursorKnown = true;
}

}  // namespace rosterprep
