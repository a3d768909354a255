// The terminal's drawing as a plain function: from the screen and what the terminal shows,
// the bytes that bring the terminal up to date. No I/O; the terminal driver writes the bytes.
// The escape sequences it uses:
//   ESC [ row ; col H    move the cursor (rows and columns counted from 1)
//   ESC [ 1 ; 25 r       make rows 1 to 25 the scroll region, so that a line feed on row 25
//                        scrolls only the screen's rows (1 to 24 on a terminal of 24 rows)
//   ESC [ r              scroll region back to the whole terminal (also moves the cursor home)
//   ESC [ 2 J            clear the terminal (with the cursor home first: the size notice and
//                        the whole drawing after it)
//   LF                   (output processing off) one row down; on the last row of the region
//                        scrolls it up one row
// Every cell is written as the UTF-8 glyph of its byte, so no byte acts as a control code.
#pragma once

#include <string>
#include <string_view>

#include "common/console/screen.h"
#include "common/console/shown_frame.h"

namespace rosterprep {

// Appends to `out` what makes the terminal show `screen`: the scroll of the rows the screen
// scrolled since, every set cell in view that differs from `shown`, and the cursor's move. On a
// terminal of 24 rows (`shown.viewRows`) the screen's rows 0 to 23 are in view until the cursor
// reaches row 24, then rows 1 to 24 (viewTop): the step is one more line feed on the
// terminal's last row, so that what the terminal showed above moves with the screen's rows.
// Cells the program never set are not written: there the terminal keeps what it showed. When
// `shown` holds the size notice, the terminal is cleared first and the whole screen drawn on
// it. `shown` becomes what the terminal shows after the bytes.
void renderTerminal(const Screen& screen, ShownFrame& shown, std::string& out);

// Appends to `out` what shows the size notice on a terminal too small for the screen: the
// terminal cleared and `notice` at its top left.
void renderSizeNotice(std::string_view notice, std::string& out);

// Appends the move of the cursor to `row`, `column` of the terminal (counted from 0).
void appendCursorMove(std::string& out, int row, int column);

// Appends the move of the cursor to column 0 of the screen's `row`, the row the end of a run
// gives (endRow), in the view of `shown`: below the last row in view, to the terminal's last
// row and a line feed, which scrolls the terminal there.
void appendEndMove(std::string& out, int row, const ShownFrame& shown);

// Appends the scroll of the terminal's top `shownRows` rows (the screen's rows in view) up by
// `rows`; the cursor is left on the last of them.
void appendScreenScroll(std::string& out, int rows, int shownRows);

}  // namespace rosterprep
