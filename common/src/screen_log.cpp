#include "common/screen_log.h"

#include "common/cp437.h"

namespace rosterprep {

void ScreenLog::rowLeft(const ScreenRow& row) {
  int end = SCREEN_COLUMNS;
  while (end > 0 && (row[end - 1].character == ' ' || row[end - 1].character == 0)) --end;
  for (int column = 0; column < end; ++column) text_ += glyphUtf8(row[column].character);
  text_ += '\n';
}

void ScreenLog::screenCleared() {
  text_ += "\f\n";
}

void ScreenLog::finishScreen(const Screen& screen) {
  int row = screen.cursor().row;
  if (!screen.rowIsBlank(row)) rowLeft(screen.cells()[row]);
}

}  // namespace rosterprep
