/*
 * Tracks what the display last showed, so that a renderer can send differences only.
 */
#include "common/shown_frame.h"

#include <algorithm>

namespace rosterprep {

void ShownFrame::forget() {
  for (ScreenRow& row : cells) row.fill(UNKNOWN_CELL);
  cursorKnown = false;
}

void ShownFrame::scrollUp(int rows, Cell fill) {
  // The clamp keeps the iterators inside the array: scrolling by 3 moves row 3 to row 0 and fills
  // the last three.
  rows = std::clamp(rows, 0, SCREEN_ROWS);
  std::move(cells.begin() + rows, cells.end(), cells.begin());
  for (auto row = cells.end() - rows; row != cells.end(); ++row) row->fill(fill);
  cursorKnown = false;
}

int ShownFrame::rowsToScroll(const Screen& screen) {
  std::uint64_t behind = screen.scrolledRows() - scrolledRows;
  // Catching up here makes a second call return 0; more than a full screen scrolls off everything
  // anyway, hence the cap.
  scrolledRows = screen.scrolledRows();
  return static_cast<int>(std::min<std::uint64_t>(behind, SCREEN_ROWS));
}

bool displayTooSmall(int columns, int rows) {
  return columns > 0 && rows > 0 && (columns < SCREEN_COLUMNS || rows < SCREEN_ROWS);
}

std::string sizeNotice(int columns, int rows) {
  return "MAKE THE WINDOW AT LEAST 80 X 25 TO GO ON (NOW " + std::to_string(columns) + " X " +
         std::to_string(rows) + ")";
}

int endRow(const Screen& screen) {
  int row = screen.cursor().row;
  return screen.rowIsBlank(row) ? row : row + 1;
}

}  // namespace rosterprep
