// The 80 x 25 screen as a plain value: cells, the cursor and the rows it leaves behind. No
// I/O; the console dialogue writes to it and a driver shows it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/text/cell.h"

namespace rosterprep {

inline constexpr int SCREEN_ROWS = 25;
inline constexpr int SCREEN_COLUMNS = 80;

struct ConsoleCursor {
  int row = 0;     // 0 .. 24
  int column = 0;  // 0 .. 79
  friend bool operator==(const ConsoleCursor&, const ConsoleCursor&) = default;
};

// What a cleared or scrolled-in cell holds.
inline constexpr Cell BLANK_CELL{' ', TEXT_ATTRIBUTE};

using ScreenRow = std::array<Cell, SCREEN_COLUMNS>;
using ScreenCells = std::array<ScreenRow, SCREEN_ROWS>;

// The 25 rows of a screen as it stands, one after the other; valid until the screen changes.
class ScreenView {
 public:
  explicit ScreenView(const ScreenRow* rows) : rows_(rows) {}
  const ScreenRow& operator[](int row) const { return rows_[row]; }
  const ScreenRow* data() const { return rows_; }

 private:
  const ScreenRow* rows_;
};

// Receives each row as the cursor leaves it, before anything can scroll it away, and each
// clearing of the screen: what a plain log of the screen is made of.
class RowObserver {
 public:
  virtual ~RowObserver() = default;
  // Every cell of `row` from column `written` on holds a blank.
  virtual void rowLeft(const ScreenRow& row, int written) = 0;
  virtual void screenCleared() = 0;
};

// 25 rows of 80 cells and the cursor; no I/O. Rows are reported to the observer when the
// cursor moves down off them (line end, wrap, scroll) and, if not blank, when cleared.
//
// What the screen keeps beside its cells, so that scrolls, clears and the log touch only what
// was written:
// - The window: the rows are kept twice the screen's height, and the screen is the 25 from
//   top_ on. A scroll moves top_ one row down and blanks the row that comes in; only when the
//   rows run out are the 24 kept moved back to the start, with their written_, and top_ set
//   to 0.
// - written_ (writtenColumns): for each kept row, a column from which on every cell of the row
//   holds a blank (printed, cleared or untouched). Every store raises it to the column after
//   the last cell stored; Backspace and cursor moves leave it, so it may lie past the last
//   cell that is not a blank. It is reset to 0 for every row of the screen by a clear and for
//   the row a scroll brings in.
// - blankRows_: how many rows at the bottom of the screen hold only blank cells of attribute
//   7, so that a clear leaves them as they are (untouched rows never count: a clear must give
//   them attribute 7). It starts at 0, is 25 after a clear, grows by one with each scroll (to
//   at most 25), and shrinks to the rows below the row a store or Backspace reaches.
// The observer is given a row with its writtenColumns, and reads the row only up to there.
class Screen {
 public:
  Screen();  // untouched blank cells, cursor at row 0, column 0

  // Shows one byte at the cursor and moves right; at column 80 to column 0 of the next row,
  // scrolling the whole screen up when that would be row 25.
  void putCharacter(unsigned char character);
  // putCharacter for each of the bytes in turn, a row's share at a time.
  void putCharacters(const unsigned char* characters, std::size_t count);
  // Column 0 of the next row, scrolling on row 24.
  void newLine();
  // Every cell blank with attribute 7, cursor at the top left.
  void clear();
  // Moves the cursor back one cell (to column 79 of the row above from column 0) and blanks
  // that cell: the echo of Backspace. Does nothing at row 0, column 0.
  void eraseBack();
  // Moves the cursor without reporting a row: the start position, Enter's return to column 0.
  void setCursor(ConsoleCursor cursor);

  ConsoleCursor cursor() const { return cursor_; }
  const Cell& cell(int row, int column) const { return rowAt(row)[column]; }
  ScreenView cells() const { return ScreenView(rows_.data() + top_); }
  // Whether every cell of the row holds a blank.
  bool rowIsBlank(int row) const;
  // How far the row has been written since it was last blank: every cell from that column on
  // holds a blank (see above).
  int writtenColumns(int row) const { return written_[static_cast<std::size_t>(top_ + row)]; }
  // How many rows have scrolled off the top since the screen was made: drivers compare it
  // with the last value they showed.
  std::uint64_t scrolledRows() const { return scrolledRows_; }
  // Whether the cursor has stood on the last row since the screen was made or last cleared: a
  // display one row short shows rows 1 to 24 from then on, rows 0 to 23 before.
  bool lastRowReached() const { return lastRowReached_; }
  void setObserver(RowObserver* observer) { observer_ = observer; }

 private:
  void moveToNextRow();
  // Kept out of line, so that putCharacters, for a text that ends before its row does, stays
  // small enough to be inlined where it is printed.
  [[gnu::noinline]] void putCharactersAcrossRows(const unsigned char* characters,
                                                 std::size_t count);
  ScreenRow& rowAt(int row) { return rows_[static_cast<std::size_t>(top_ + row)]; }
  const ScreenRow& rowAt(int row) const { return rows_[static_cast<std::size_t>(top_ + row)]; }
  // A row about to be written up to column `end`: blankRows_ and written_ as above.
  ScreenRow& writtenRow(int row, int end) {
    if (SCREEN_ROWS - row <= blankRows_) blankRows_ = SCREEN_ROWS - 1 - row;
    std::uint8_t& written = written_[static_cast<std::size_t>(top_ + row)];
    if (written < end) written = static_cast<std::uint8_t>(end);
    return rowAt(row);
  }

  std::array<ScreenRow, 2 * SCREEN_ROWS> rows_;
  std::array<std::uint8_t, 2 * SCREEN_ROWS> written_{};
  int top_ = 0;
  int blankRows_ = 0;
  ConsoleCursor cursor_;
  std::uint64_t scrolledRows_ = 0;
  bool lastRowReached_ = false;
  RowObserver* observer_ = nullptr;
};

}  // namespace rosterprep
