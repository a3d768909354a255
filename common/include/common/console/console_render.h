// The Windows console's drawing as a plain function: from the screen and what the console
// shows, the blocks of cells to write, the rows to scroll first and the cursor's place. No I/O;
// the console driver makes the calls (WriteConsoleOutputW for each block from the drawing's
// cells, at the screen's place in the console's buffer).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "common/console/screen.h"
#include "common/console/shown_frame.h"

namespace rosterprep {

// One cell as the console's screen buffer holds it (the layout of CHAR_INFO).
struct ConsoleCell {
  char16_t character = 0;  // the glyph of the byte
  std::uint16_t attributes = 0;
  friend bool operator==(const ConsoleCell&, const ConsoleCell&) = default;
};

// Rows `top` to `bottom` and columns `left` to `right` of the screen, all counted from 0 and
// included: a block written in one call.
struct CellBlock {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  friend bool operator==(const CellBlock&, const CellBlock&) = default;
};

// What brings the console up to date, in this order: the screen's rows scrolled up, the
// blocks written, the cursor placed.
struct ConsoleDrawing {
  ConsoleDrawing() { blocks.reserve(SCREEN_ROWS); }

  // At most 26 (ShownFrame::catchUp); the rows that come in show whatever the console held.
  int scrolledRows = 0;
  // The screen's cells as the console holds them, row by row: what every block is cut from.
  std::array<ConsoleCell, SCREEN_ROWS * SCREEN_COLUMNS> cells{};
  std::vector<CellBlock> blocks;
  bool cursorMoves = false;
  ConsoleCursor cursor;  // where the cursor goes when it moves
};

// Fills `drawing` with what makes the console show `screen`: the rows the screen scrolled
// since (and on a window of 24 rows the step from the screen's rows 0-23 to rows 1-24, as one
// row more), every set cell in view that differs from `shown` (rows that change whole in one block
// together, else each row's stretch from its first to its last change, split where a cell the
// program never set lies between), and the cursor when it stands elsewhere. Cells the program
// never set are not written: there the console keeps what it showed. While `shown` holds the
// size notice nothing is drawn. `shown` becomes what the console shows after the drawing.
void renderConsole(const Screen& screen, ShownFrame& shown, ConsoleDrawing& drawing);

}  // namespace rosterprep
