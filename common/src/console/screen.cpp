#include "common/console/screen.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace rosterprep {

namespace {

constexpr Cell UNTOUCHED_CELL{' ', UNTOUCHED_ATTRIBUTE};

// A row of blank cells, copied into each row that is cleared or scrolled in.
constexpr ScreenRow blankCellRow() {
  ScreenRow row{};
  row.fill(BLANK_CELL);
  return row;
}
constexpr ScreenRow BLANK_CELL_ROW = blankCellRow();

// The cells of `count` characters with attribute 7.
void storeCells(const unsigned char* characters, std::size_t count, Cell* cells) {
  for (std::size_t i = 0; i < count; ++i) cells[i] = Cell{characters[i], TEXT_ATTRIBUTE};
}

}  // namespace

Screen::Screen() {
  for (ScreenRow& row : rows_) row.fill(UNTOUCHED_CELL);
}

void Screen::putCharacter(unsigned char character) {
  writtenRow(cursor_.row, cursor_.column + 1)[cursor_.column] = Cell{character, TEXT_ATTRIBUTE};
  if (++cursor_.column == SCREEN_COLUMNS) moveToNextRow();
}

void Screen::putCharacters(const unsigned char* characters, std::size_t count) {
  const int column = cursor_.column;
  // Most texts end before the row does: one store, and no row to leave.
  if (count < static_cast<std::size_t>(SCREEN_COLUMNS - column)) {
    int end = column + static_cast<int>(count);
    storeCells(characters, count, writtenRow(cursor_.row, end).data() + column);
    cursor_.column = end;
    return;
  }
  putCharactersAcrossRows(characters, count);
}

void Screen::putCharactersAcrossRows(const unsigned char* characters, std::size_t count) {
  while (count > 0) {
    auto room = static_cast<std::size_t>(SCREEN_COLUMNS - cursor_.column);
    std::size_t run = count < room ? count : room;
    int end = cursor_.column + static_cast<int>(run);
    storeCells(characters, run, writtenRow(cursor_.row, end).data() + cursor_.column);
    characters += run;
    count -= run;
    cursor_.column = end;
    if (cursor_.column == SCREEN_COLUMNS) moveToNextRow();
  }
}

void Screen::newLine() {
  moveToNextRow();
}

void Screen::clear() {
  if (observer_ != nullptr) {
    if (!rowIsBlank(cursor_.row)) {
      observer_->rowLeft(rowAt(cursor_.row), writtenColumns(cursor_.row));
    }
    observer_->screenCleared();
  }
  // Only the rows written since they were last blank need blanking again; a row at a time,
  // a copy of fixed size the compiler makes in place, as a few rows are the usual case.
  for (int row = 0; row < SCREEN_ROWS - blankRows_; ++row) rowAt(row) = BLANK_CELL_ROW;
  std::memset(written_.data() + top_, 0, SCREEN_ROWS);
  blankRows_ = SCREEN_ROWS;
  cursor_ = ConsoleCursor{};
  lastRowReached_ = false;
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
  writtenRow(cursor_.row, 0)[cursor_.column] = BLANK_CELL;
}

void Screen::setCursor(ConsoleCursor cursor) {
  cursor_.row = std::clamp(cursor.row, 0, SCREEN_ROWS - 1);
  cursor_.column = std::clamp(cursor.column, 0, SCREEN_COLUMNS - 1);
  if (cursor_.row == SCREEN_ROWS - 1) lastRowReached_ = true;
}

bool Screen::rowIsBlank(int row) const {
  // Past its written columns a row holds blanks.
  return std::all_of(rowAt(row).begin(), rowAt(row).begin() + writtenColumns(row),
                     [](const Cell& cell) { return cell.character == ' '; });
}

void Screen::moveToNextRow() {
  if (observer_ != nullptr) observer_->rowLeft(rowAt(cursor_.row), writtenColumns(cursor_.row));
  cursor_.column = 0;
  if (cursor_.row < SCREEN_ROWS - 1) {
    if (++cursor_.row == SCREEN_ROWS - 1) lastRowReached_ = true;
    return;
  }
  if (static_cast<std::size_t>(top_ + SCREEN_ROWS) == rows_.size()) {
    std::memmove(rows_.data(), rows_.data() + top_ + 1, sizeof(ScreenRow) * (SCREEN_ROWS - 1));
    std::memmove(written_.data(), written_.data() + top_ + 1, SCREEN_ROWS - 1);
    top_ = 0;
  } else {
    ++top_;
  }
  rowAt(SCREEN_ROWS - 1) = BLANK_CELL_ROW;
  written_[static_cast<std::size_t>(top_ + SCREEN_ROWS - 1)] = 0;
  if (blankRows_ < SCREEN_ROWS) ++blankRows_;
  ++scrolledRows_;
}

}  // namespace rosterprep
