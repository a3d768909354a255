/*
 * Plays back lines as keys, keeping its place as a line and a character in it.
 */
#include "common/testing/test_console.h"

#include <utility>

namespace rosterprep {

TestConsole::TestConsole(std::vector<std::string> lines, ConsoleCursor start)
    : lines_(std::move(lines)), start_(start) {}

Key TestConsole::readKey() {
  // Nothing advances here, so further calls keep giving end of input.
  if (nextLine_ == lines_.size()) return Key{KeyKind::endOfInput, 0};
  const std::string& line = lines_[nextLine_];
  if (nextCharacter_ < line.size()) {
    return Key{KeyKind::character, static_cast<unsigned char>(line[nextCharacter_++])};
  }
  // A line counts as read only at its Enter; an empty one is Enter alone.
  ++nextLine_;
  nextCharacter_ = 0;
  ++linesRead_;
  return Key{KeyKind::enter, 0};
}

void TestConsole::finish(const Screen& screen) {
  ++finishes_;
  log_.finishScreen(screen);
}

std::string rowBytes(const Screen& screen, int row) {
  std::string bytes(SCREEN_COLUMNS, ' ');
  for (int column = 0; column < SCREEN_COLUMNS; ++column) {
    bytes[column] = static_cast<char>(screen.cell(row, column).character);
  }
  return bytes;
}

}  // namespace rosterprep
