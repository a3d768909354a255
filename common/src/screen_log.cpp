#include "common/screen_log.h"

#include "common/cp437.h"

namespace rosterprep {

void ScreenLog::rowLeft(const ScreenRow& row) {
  int end = SCREEN_COLUMNS;
  while (end > 0 && (row[end - 1].character == ' ' || row[end - 1].character == 0)) --end;
  char line[SCREEN_COLUMNS * 3 + 1];  // a glyph takes at most three bytes of UTF-8
  std::size_t used = 0;
  for (int column = 0; column < end; ++column) {
    unsigned char c = row[column].character;
    if (c >= ' ' && c < 127) {
      line[used++] = static_cast<char>(c);  // printable ASCII is its own glyph
    } else {
      std::string_view glyph = glyphUtf8(c);
      glyph.copy(line + used, glyph.size());
      used += glyph.size();
    }
  }
  line[used++] = '\n';
  text_.append(line, used);
}

void ScreenLog::screenCleared() {
  text_ += "\f\n";
}

void ScreenLog::finishScreen(const Screen& screen) {
  int row = screen.cursor().row;
  if (!screen.rowIsBlank(row)) rowLeft(screen.cells()[row]);
}

}  // namespace rosterprep
