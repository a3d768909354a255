#include <algorithm>
#include <cstring>

#include "common/console.h"

namespace rosterprep {

namespace {

constexpr Cell UNTOUCHED_CELL{' ', UNTOUCHED_ATTRIBUTE};

// A whole screen of blank cells, copied in one go when the screen is cleared.
constexpr ScreenCells blankScreen() {
  ScreenCells cells{};
  for (ScreenRow& row : cells) row.fill(BLANK_CELL);
  return cells;
}
constexpr ScreenCells BLANK_SCREEN = blankScreen();
constexpr ScreenRow BLANK_CELL_ROW = BLANK_SCREEN.back();

}  // namespace

Screen::Screen() {
  for (ScreenRow& row : rows_) row.fill(UNTOUCHED_CELL);
}

void Screen::putCharacter(unsigned char character) {
  rowAt(cursor_.row)[cursor_.column] = Cell{character, TEXT_ATTRIBUTE};
  if (++cursor_.column == SCREEN_COLUMNS) moveToNextRow();
}

void Screen::putCharacters(const unsigned char* characters, std::size_t count) {
  while (count > 0) {
    auto room = static_cast<std::size_t>(SCREEN_COLUMNS - cursor_.column);
    std::size_t run = count < room ? count : room;
    Cell* cell = rowAt(cursor_.row).data() + cursor_.column;
    for (std::size_t i = 0; i < run; ++i) cell[i] = Cell{characters[i], TEXT_ATTRIBUTE};
    characters += run;
    count -= run;
    cursor_.column += static_cast<int>(run);
    if (cursor_.column == SCREEN_COLUMNS) moveToNextRow();
  }
}

void Screen::newLine() {
  moveToNextRow();
}

void Screen::clear() {
  if (observer_ != nullptr) {
    if (!rowIsBlank(cursor_.row)) observer_->rowLeft(rowAt(cursor_.row));
    observer_->screenCleared();
  }
  top_ = 0;
  std::memcpy(rows_.data(), BLANK_SCREEN.data(), sizeof BLANK_SCREEN);
  cursor_ = ConsoleCursor{};
}

void Screen::eraseBack() {
  if (cursor_.column > 0) {
    --cursor_.column;
  } else if (cursor_.row > 0) {
    --cursor_.row;
    cursor_.column = SCREEN_COLUMNS - 1;
  } else {
    return;
  }
  rowAt(cursor_.row)[cursor_.column] = BLANK_CELL;
}

void Screen::setCursor(ConsoleCursor cursor) {
  cursor_.row = std::clamp(cursor.row, 0, SCREEN_ROWS - 1);
  cursor_.column = std::clamp(cursor.column, 0, SCREEN_COLUMNS - 1);
}

std::string Screen::rowBytes(int row) const {
  std::string bytes(SCREEN_COLUMNS, ' ');
  for (int column = 0; column < SCREEN_COLUMNS; ++column) {
    bytes[column] = static_cast<char>(rowAt(row)[column].character);
  }
  return bytes;
}

bool Screen::rowIsBlank(int row) const {
  return std::all_of(rowAt(row).begin(), rowAt(row).end(),
                     [](const Cell& cell) { return cell.character == ' '; });
}

void Screen::moveToNextRow() {
  if (observer_ != nullptr) observer_->rowLeft(rowAt(cursor_.row));
  cursor_.column = 0;
  if (cursor_.row < SCREEN_ROWS - 1) {
    ++cursor_.row;
    return;
  }
  if (static_cast<std::size_t>(top_ + SCREEN_ROWS) == rows_.size()) {
    std::memmove(rows_.data(), rows_.data() + top_ + 1, sizeof(ScreenRow) * (SCREEN_ROWS - 1));
    top_ = 0;
  } else {
    ++top_;
  }
  rowAt(SCREEN_ROWS - 1) = BLANK_CELL_ROW;
  ++scrolledRows_;
}

}  // namespace rosterprep
