#include <algorithm>
#include <cstddef>
#include <cstring>

#include "common/console.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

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

// The cells of `count` characters with attribute 7; sixteen at a time where the machine can,
// each character beside its attribute byte. A run shorter than a block is stored as two
// blocks that overlap in its middle, reading only the run's own characters.
inline void storeCells(const unsigned char* characters, std::size_t count, Cell* cells) {
#if defined(__SSE2__) || defined(_M_X64)
  static_assert(sizeof(Cell) == 2 && offsetof(Cell, character) == 0 &&
                offsetof(Cell, attribute) == 1);
  const __m128i attributes = _mm_set1_epi8(static_cast<char>(TEXT_ATTRIBUTE));
  auto* out = reinterpret_cast<char*>(cells);
  auto storeSixteen = [&](std::size_t at) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(characters + at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * at),
                     _mm_unpacklo_epi8(bytes, attributes));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * at + 16),
                     _mm_unpackhi_epi8(bytes, attributes));
  };
  auto storeEight = [&](std::size_t at) {
    __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(characters + at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * at),
                     _mm_unpacklo_epi8(bytes, attributes));
  };
  auto storeFour = [&](std::size_t at) {
    std::int32_t four;
    std::memcpy(&four, characters + at, sizeof four);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 2 * at),
                     _mm_unpacklo_epi8(_mm_cvtsi32_si128(four), attributes));
  };
  if (count >= 16) {
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) storeSixteen(i);
    // The last sixteen once more, overlapping cells already stored with the same values.
    if (i < count) storeSixteen(count - 16);
    return;
  }
  if (count >= 8) {
    storeEight(0);
    storeEight(count - 8);
    return;
  }
  if (count >= 4) {
    storeFour(0);
    storeFour(count - 4);
    return;
  }
  // One to three cells: the first, the middle and the last cover them all.
  if (count > 0) {
    cells[0] = Cell{characters[0], TEXT_ATTRIBUTE};
    cells[count / 2] = Cell{characters[count / 2], TEXT_ATTRIBUTE};
    cells[count - 1] = Cell{characters[count - 1], TEXT_ATTRIBUTE};
  }
#else
  for (std::size_t i = 0; i < count; ++i) cells[i] = Cell{characters[i], TEXT_ATTRIBUTE};
#endif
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
