// What a display shows of the 80 x 25 screen, as its driver last drew it: the cells, the rows
// scrolled so far, the cursor, which of the screen's rows are in view, and whether the display
// is too small and shows the notice that says so instead. Both the terminal and the console
// driver draw only what differs from it.
#pragma once

#include <cstdint>
#include <string>

#include "common/console/screen.h"

namespace rosterprep {

// A cell the display may show anything in: every cell the program set is drawn there again.
inline constexpr Cell UNKNOWN_CELL{0, 0xFF};

// The fewest rows a display may have: one row short of the screen, it shows 24 of its rows.
inline constexpr int DISPLAY_ROWS_MIN = SCREEN_ROWS - 1;

struct ShownFrame {
  ShownFrame() { forget(); }

  // Nothing known of the display any more (it changed size, moved or lost what it showed).
  void forget();
  // The display changed size to `displayRows` rows (0: not known) and may have moved or lost
  // what it showed: nothing known of it, and the view is the one the screen calls for, taken
  // without a scroll.
  void resized(int displayRows, const Screen& screen);
  // The display's rows moved up by `rows` (at most 25); the rows that came in show `fill`.
  void scrollUp(int rows, Cell fill);
  // Brings the view up to the screen and returns how many rows (at most 26) the display has to
  // scroll first: the rows the screen scrolled since (from then on they count as scrolled),
  // and on a display of 24 rows one more for the step from rows 0-23 to rows 1-24, which
  // brings in the screen's row 24 showing `fill`. After a clear the view goes back to rows
  // 0-23 without a scroll: each display row then stands for the screen row above.
  int catchUp(const Screen& screen, Cell fill);
  // The display shows `notice` instead of the screen, alone on a cleared window.
  void noticeShown(const std::string& notice);
  // The notice is gone from the display.
  void noticeGone();

  ScreenCells cells;  // by the screen's rows; those out of view are not shown
  std::uint64_t scrolledRows = 0;
  ConsoleCursor cursor;  // the screen's row and column where the display's cursor stands
  bool cursorKnown = false;
  int viewRows = SCREEN_ROWS;  // the screen's rows in view: 25, or 24 on a display of 24 rows
  int top = 0;  // the screen's row on the display's first row: 0, or 1 after the step
  bool tooSmall = false;
  std::string sizeMessage;  // the notice shown while the display is too small, or empty
};

// Whether a display of `columns` x `rows` cells cannot show the screen: fewer than 80 columns
// or 24 rows. A size of 0 is one that could not be read: the screen is drawn as if it fitted.
bool displayTooSmall(int columns, int rows);

// How many of the screen's rows a display of `displayRows` rows shows: 24 on a display of
// exactly 24 rows, else all 25 (a size of 0 could not be read).
int shownRows(int displayRows);

// The screen's row that a display showing `rows` of its rows has on its first row: 1 on a
// display of 24 rows once the cursor has reached the screen's last row since the start or the
// last clear, else 0. So the cursor and the newest output are always in view.
int viewTop(const Screen& screen, int rows);

// The notice a display of `columns` x `rows` cells shows instead of the screen while it is too
// small; the program waits until it is large enough.
std::string sizeNotice(int columns, int rows);

// The row the cursor goes to when the program ends, column 0, so that what comes after starts
// on a fresh row: the cursor's row when it is blank, else the row below. SCREEN_ROWS when that
// is below the last row: the display scrolls up one row first.
int endRow(const Screen& screen);

}  // namespace rosterprep
