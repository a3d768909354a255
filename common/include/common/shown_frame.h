// What a display shows of the 80 x 25 screen, as its driver last drew it: the cells, the rows
// scrolled so far, the cursor, and whether the display is too small and shows the notice that
// says so instead. Both the terminal and the console driver draw only what differs from it.
#pragma once

#include <cstdint>
#include <string>

#include "common/screen.h"

namespace rosterprep {

// A cell the display may show anything in: every cell the program set is drawn there again.
inline constexpr Cell UNKNOWN_CELL{0, 0xFF};

struct ShownFrame {
  ShownFrame() { forget(); }

  // Nothing known of the display any more (it changed size, moved or lost what it showed).
  void forget();
  // The display's rows moved up by `rows` (at most 25); the rows that came in show `fill`.
  void scrollUp(int rows, Cell fill);
  // How many rows (at most 25) the display has to scroll to catch up with the screen; from
  // then on they count as scrolled.
  int rowsToScroll(const Screen& screen);

  ScreenCells cells;
  std::uint64_t scrolledRows = 0;
  ConsoleCursor cursor;
  bool cursorKnown = false;
  bool tooSmall = false;
  std::string sizeMessage;  // the notice shown while the display is too small, or empty
};

// Whether a display of `columns` x `rows` cells cannot show the screen. A size of 0 is one that
// could not be read: the screen is drawn as if it fitted.
bool displayTooSmall(int columns, int rows);

// The notice a display of `columns` x `rows` cells shows instead of the screen while it is too
// small; the program waits until it is large enough.
std::string sizeNotice(int columns, int rows);

// The row the cursor goes to when the program ends, column 0, so that what comes after starts
// on a fresh row: the cursor's row when it is blank, else the row below. SCREEN_ROWS when that
// is below the last row: the display scrolls up one row first.
int endRow(const Screen& screen);

}  // namespace rosterprep
