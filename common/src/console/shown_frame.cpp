/*
 * Keeps a record of what the display shows, so that a drawing can be limited to the cells that
 * differ. catchUp() shifts the record as the screen scrolled and has to run before cells are
 * compared; a resize or a notice marks every cell unknown instead. A display one size too short
 * shows a view that moves down once the screen's last row is reached.
 */
#include "common/console/shown_frame.h"

#include <algorithm>

namespace rosterprep {

void ShownFrame::forget() {
  for (ScreenRow& row : cells) row.fill(UNKNOWN_CELL);
  cursorKnown = false;
}

void ShownFrame::resized(int displayRows, const Screen& screen) {
  forget();
  viewRows = shownRows(displayRows);
  top = viewTop(screen, viewRows);
}

void ShownFrame::scrollUp(int rows, Cell fill) {
  rows = std::clamp(rows, 0, SCREEN_ROWS);
  std::move(cells.begin() + rows, cells.end(), cells.begin());
  for (auto row = cells.end() - rows; row != cells.end(); ++row) row->fill(fill);
  cursorKnown = false;
}

int ShownFrame::catchUp(const Screen& screen, Cell fill) {
  std::uint64_t behind = screen.scrolledRows() - scrolledRows;
  scrolledRows = screen.scrolledRows();
  // After SCREEN_ROWS scrolls nothing of the old picture is left, so a larger count adds nothing.
  int scrolled = static_cast<int>(std::min<std::uint64_t>(behind, SCREEN_ROWS));
  int wantedTop = viewTop(screen, viewRows);
  int displayScroll = scrolled;
  // The cursor reached the last row before the screen could scroll: the step comes first.
  if (wantedTop > top) {
    cells[SCREEN_ROWS - 1].fill(fill);
    cursorKnown = false;
    ++displayScroll;
  }
  if (scrolled > 0) scrollUp(scrolled, fill);
  // The view went back up while the display stood still: the record shifts to match, and this step
  // is not in the count returned.
  if (wantedTop < top) scrollUp(top - wantedTop, UNKNOWN_CELL);
  top = wantedTop;
  return displayScroll;
}

void ShownFrame::noticeShown(const std::string& notice) {
  tooSmall = true;
  sizeMessage = notice;
  forget();
}

void ShownFrame::noticeGone() {
  tooSmall = false;
  sizeMessage.clear();
}

bool displayTooSmall(int columns, int rows) {
  // A size of 0 or less does not count as too small.
  return columns > 0 && rows > 0 && (columns < SCREEN_COLUMNS || rows < DISPLAY_ROWS_MIN);
}

int shownRows(int displayRows) {
  return displayRows == DISPLAY_ROWS_MIN ? DISPLAY_ROWS_MIN : SCREEN_ROWS;
}

int viewTop(const Screen& screen, int rows) {
  return rows < SCREEN_ROWS && screen.lastRowReached() ? SCREEN_ROWS - rows : 0;
}

std::string sizeNotice(int columns, int rows) {
  return "MAKE THE WINDOW AT LEAST 80 X 24 TO GO ON (NOW " + std::to_string(columns) + " X " +
         std::to_string(rows) + ")";
}

int endRow(const Screen& screen) {
  int row = screen.cursor().row;
  return screen.rowIsBlank(row) ? row : row + 1;
}

}  // namespace rosterprep
