// The terminal's drawing as a plain function: from the screen and what the terminal shows,
// the bytes that bring the terminal up to date. No I/O; the terminal driver writes the bytes.
// The escape sequences it uses:
//   ESC [ row ; col H    move the cursor (rows and columns counted from 1)
//   ESC [ 1 ; 25 r       make rows 1 to 25 the scroll region, so that a line feed on row 25
//                        scrolls only the screen's rows
//   ESC [ r              scroll region back to the whole terminal (also moves the cursor home)
//   ESC [ 2 J            clear the terminal (with the cursor home first: the size notice and
//                        the whole drawing after it)
//   LF                   (output processing off) one row down; on the last row of the region
//                        scrolls it up one row
// Every cell is written as the UTF-8 glyph of its byte, so no byte acts as a control code.
#pragma once

#include <string>

#include "common/screen.h"
#include "common/shown_frame.h"

namespace rosterprep {

// Appends to `out` what makes the terminal show `screen`: the scroll of the rows the screen
// scrolled since, every set cell that differs from `shown`, and the cursor's move. Cells the
// program never set are not written: there the terminal keeps what it showed. When `shown`
// holds the size notice, the terminal is cleared first and the whole screen drawn on it.
// `shown` becomes what the terminal shows after the bytes.
void renderTerminal(const Screen& screen, ShownFrame& shown, std::string& out);

// Appends to `out` what shows, on a terminal of `columns` x `rows` cells that is too small for
// the screen, the notice that says so: the terminal cleared and the notice at its top left.
// `shown` then holds the notice instead of the screen.
void renderSizeNotice(int columns, int rows, ShownFrame& shown, std::string& out);

// Appends the move of the cursor to `row`, `column` (counted from 0).
void appendCursorMove(std::string& out, int row, int column);

// Appends the move of the cursor to column 0 of `row`, the row the end of a run gives
// (endRow): SCREEN_ROWS is the last row and a line feed, which scrolls the terminal there.
void appendEndMove(std::string& out, int row);

// Appends the scroll of the screen's 25 rows up by `rows`; the cursor is left on row 25.
void appendScreenScroll(std::string& out, int rows);

}  // namespace rosterprep
