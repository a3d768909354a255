#include "common/console/screen_window.h"

#include <algorithm>
#include <array>

#include "common/console/screen_log.h"

namespace rosterprep {

namespace {

bool rowUntouched(const ScreenRow& row) {
  return std::all_of(row.begin(), row.end(),
                     [](const Cell& cell) { return cell.attribute == UNTOUCHED_ATTRIBUTE; });
}

}  // namespace

bool ScreenWindow::start() {
  WindowSize size = system_.readWindowSize();
  shown_.viewRows = shownRows(size.rows);
  shown_.top = 0;
  if (!displayTooSmall(size.columns, size.rows)) return true;
  shown_.noticeShown(sizeNotice(size.columns, size.rows));
  system_.showNotice(shown_.sizeMessage);
  return false;
}

void ScreenWindow::sizeChanged() {
  WindowSize size = system_.readWindowSize();
  if (displayTooSmall(size.columns, size.rows)) {
    std::string notice = sizeNotice(size.columns, size.rows);
    if (shown_.sizeMessage == notice) return;
    shown_.noticeShown(notice);
    system_.showNotice(notice);
    return;
  }
  // Large enough again, the notice goes and the screen is drawn whole, as it stood; else the
  // window may have moved or lost what it showed: every cell the program set is drawn again.
  static const Screen nothingShownYet;
  const Screen& screen = lastScreen_ != nullptr ? *lastScreen_ : nothingShownYet;
  shown_.resized(size.rows, screen);
  system_.drawScreen(screen, shown_);
}

void ScreenWindow::show(const Screen& screen) {
  lastScreen_ = &screen;
  if (system_.takeSizeChange()) sizeChanged();
  if (shown_.tooSmall) return;
  system_.drawScreen(screen, shown_);
}

void ScreenWindow::waitUntilLargeEnough() {
  if (system_.takeSizeChange()) sizeChanged();
  while (shown_.tooSmall && system_.waitWhileTooSmall()) {
  }
}

void ScreenWindow::finish(const Screen& screen) {
  show(screen);
  if (shown_.tooSmall) {
    system_.writeOverNotice(screenAsLines(screen));
    return;
  }
  // The shell's prompt comes on a fresh row; below the last one the window scrolls.
  system_.placeEndCursor(endRow(screen), shown_);
}

std::string screenAsLines(const Screen& screen) {
  ScreenView rows = screen.cells();
  int first = 0;
  int end = endRow(screen);
  while (first < end && rowUntouched(rows[first])) ++first;
  std::string lines;
  std::array<char, ROW_LINE_MAX> line{};
  for (int row = first; row < end; ++row) {
    std::size_t length = rowLine(rows[row], screen.writtenColumns(row), line.data());
    lines.append(line.data(), length - 1);  // without its LF
    lines += "\r\n";
  }
  return lines;
}

}  // namespace rosterprep
