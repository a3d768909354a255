// Fuzz target: the terminal renderer. A random sequence of screen operations, drawn at random
// points; the bytes of every drawing go to a plain model terminal (cursor moves, scroll
// region, clearing, line feed, UTF-8 text, nothing else allowed), which must then show every
// set cell of the screen's rows in view as its glyph, keep what it showed in every cell never
// set (moved only by the terminal's own scrolls), keep its rows below the screen as they were,
// and have its cursor where the screen's is. On a terminal of 24 rows the rows in view are the
// screen's rows 0 to 23 until the cursor has stood on row 24 since the start or the last
// clear, rows 1 to 24 after, and the step between them is one more line feed. After the size
// notice (the terminal cleared, the notice alone at the top left), what it showed is blank.
//
// The first byte gives the terminal's rows (% 7: 0 to 5 give 25 to 30, 6 gives 24). Then each
// byte is an operation:
//   0 putCharacter of the next byte    1 putCharacter of the next n bytes (n the next byte % 90)
//   2 newLine   3 clear   4 eraseBack   5 setCursor (next two bytes: row % 25, column % 80)
//   6 draw      7 the terminal loses what it showed (a resize): forget, then draw
//   8 the terminal too small: the size notice (next byte: its columns % 80), checked alone
#include "common/console/terminal_render.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/console/screen.h"
#include "common/console/shown_frame.h"
#include "common/text/cp437.h"
#include "fuzz_support.h"

namespace {

using namespace rosterprep;

// A terminal of `rows` x 80 cells that understands only what the renderer may send.
class ModelTerminal {
 public:
  explicit ModelTerminal(int rows) : rows_(rows), cells_(rows), bottom_(rows - 1) {
    for (int row = 0; row < rows_; ++row) {
      for (int column = 0; column < 80; ++column) cells_[row][column] = startContent(row, column);
    }
  }

  // What the terminal showed in a cell before the program started: no character's code.
  static std::uint32_t startContent(int row, int column) {
    return 0x80000000U | static_cast<std::uint32_t>(row << 8 | column);
  }

  void apply(const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
      auto byte = static_cast<unsigned char>(bytes[at]);
      if (byte == 0x1B) {
        at = escape(bytes, at + 1);
      } else if (byte == '\n') {
        lineFeed();
        ++at;
      } else {
        FUZZ_CHECK(byte >= 0x20 && byte != 0x7F);  // no other control code, ever
        std::size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        FUZZ_CHECK(at + length <= bytes.size());
        // A glyph in the wrap-pending state would land on the next row: never relied on.
        FUZZ_CHECK(column_ < 80);
        cells_[row_][column_++] = codePoint(bytes.substr(at, length));
        at += length;
      }
    }
  }

  // Every cell blank, as ESC [ 2 J leaves it.
  void clear() {
    for (auto& row : cells_) row.fill(' ');
  }

  // Every cell of the screen's rows lost: it shows something no glyph is.
  void scramble() {
    for (int row = 0; row < std::min(rows_, SCREEN_ROWS); ++row) {
      cells_[row].fill(LOST);
    }
  }

  static constexpr std::uint32_t LOST = 0xFFFFFFFFU;

  // The character of one UTF-8 sequence.
  static std::uint32_t codePoint(std::string_view bytes) {
    auto lead = static_cast<unsigned char>(bytes[0]);
    if (bytes.size() == 1) return lead;
    std::uint32_t code = lead & (0x7FU >> bytes.size());
    for (std::size_t i = 1; i < bytes.size(); ++i) {
      auto next = static_cast<unsigned char>(bytes[i]);
      FUZZ_CHECK((next & 0xC0) == 0x80);
      code = code << 6 | (next & 0x3FU);
    }
    return code;
  }

  std::uint32_t cell(int row, int column) const { return cells_[row][column]; }
  int row() const { return row_; }
  int column() const { return column_; }
  int rows() const { return rows_; }

 private:
  // ESC [ params H or r; returns where the bytes go on.
  std::size_t escape(const std::string& bytes, std::size_t at) {
    FUZZ_CHECK(at < bytes.size() && bytes[at] == '[');
    ++at;
    std::vector<int> params{0};
    while (at < bytes.size() && (bytes[at] == ';' || (bytes[at] >= '0' && bytes[at] <= '9'))) {
      if (bytes[at] == ';') {
        params.push_back(0);
      } else {
        params.back() = params.back() * 10 + (bytes[at] - '0');
        FUZZ_CHECK(params.back() < 1000);
      }
      ++at;
    }
    FUZZ_CHECK(at < bytes.size());
    char final = bytes[at];
    FUZZ_CHECK(params.size() <= 2);
    int first = params[0];
    int second = params.size() > 1 ? params[1] : 0;
    if (final == 'J') {
      FUZZ_CHECK(params.size() == 1 && first == 2);
      clear();
    } else if (final == 'H') {
      row_ = std::min(std::max(first, 1), rows_) - 1;
      column_ = std::min(std::max(second, 1), 80) - 1;
    } else {
      FUZZ_CHECK(final == 'r');
      if (params.size() == 1 && first == 0) {
        top_ = 0;
        bottom_ = rows_ - 1;
      } else {
        FUZZ_CHECK(params.size() == 2 && first >= 1 && first < second && second <= rows_);
        top_ = first - 1;
        bottom_ = second - 1;
      }
      row_ = 0;
      column_ = 0;
    }
    return at + 1;
  }

  void lineFeed() {
    if (column_ == 80) column_ = 79;
    if (row_ == bottom_) {
      for (int row = top_; row < bottom_; ++row) cells_[row] = cells_[row + 1];
      cells_[bottom_].fill(' ');
    } else if (row_ < rows_ - 1) {
      ++row_;
    }
  }

  int rows_;
  std::vector<std::array<std::uint32_t, 80>> cells_;
  int top_ = 0;
  int bottom_;
  int row_ = 0;
  int column_ = 0;
};

// The character each byte's glyph is, read back from its UTF-8 once.
const std::array<std::uint32_t, 256>& glyphCodes() {
  static const std::array<std::uint32_t, 256> codes = [] {
    std::array<std::uint32_t, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
      table[byte] = ModelTerminal::codePoint(glyphUtf8(static_cast<unsigned char>(byte)));
    }
    return table;
  }();
  return codes;
}

// What the terminal shows where the program draws nothing, as it must be: what it showed at
// the start, lost to a resize or blank after the notice, moved by the scrolls the drawings
// owed it (the screen's, and the step to rows 1 to 24), worked out from the operations alone.
struct Background {
  explicit Background(int rows) : cells(static_cast<std::size_t>(rows)) {
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < 80; ++column) {
        cells[row][column] = ModelTerminal::startContent(row, column);
      }
    }
  }
  // The top `regionRows` rows up by `rows`, blank ones coming in.
  void scroll(int rows, int regionRows) {
    for (; rows > 0; --rows) {
      for (int row = 0; row + 1 < regionRows; ++row) cells[row] = cells[row + 1];
      cells[regionRows - 1].fill(' ');
    }
  }
  void fill(int rows, std::uint32_t content) {
    for (int row = 0; row < rows; ++row) cells[row].fill(content);
  }

  std::vector<std::array<std::uint32_t, 80>> cells;
};

void checkTerminal(const Screen& screen, const ShownFrame& shown, const ModelTerminal& terminal,
                   const Background& background, int top) {
  FUZZ_CHECK(shown.top == top);
  std::uint64_t scrolled = screen.scrolledRows();
  for (int row = top; row < top + shown.viewRows; ++row) {
    int shownRow = row - top;
    for (int column = 0; column < SCREEN_COLUMNS; ++column) {
      const Cell& cell = screen.cell(row, column);
      if (cell.attribute == UNTOUCHED_ATTRIBUTE) {
        // Never set, so never scrolled in.
        FUZZ_CHECK(row + scrolled < SCREEN_ROWS);
        FUZZ_CHECK(terminal.cell(shownRow, column) == background.cells[shownRow][column]);
      } else {
        FUZZ_CHECK(terminal.cell(shownRow, column) == glyphCodes()[cell.character]);
        FUZZ_CHECK(shown.cells[row][column] == cell);
      }
    }
  }
  for (int row = shown.viewRows; row < terminal.rows(); ++row) {
    for (int column = 0; column < SCREEN_COLUMNS; ++column) {
      FUZZ_CHECK(terminal.cell(row, column) == background.cells[row][column]);
    }
  }
  ConsoleCursor cursor = screen.cursor();
  FUZZ_CHECK(terminal.column() == cursor.column);
  if (cursor.row < top) {
    // Set above the rows in view, as the programs never do: it waits on the first row.
    FUZZ_CHECK(terminal.row() == 0);
    return;
  }
  FUZZ_CHECK(terminal.row() == cursor.row - top);
  FUZZ_CHECK(shown.cursorKnown && shown.cursor == cursor);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int rows = data[0] % 7 == 6 ? DISPLAY_ROWS_MIN : SCREEN_ROWS + data[0] % 7;
  ModelTerminal terminal(rows);
  Background background(rows);
  Screen screen;
  ShownFrame shown;
  shown.resized(rows, screen);
  std::string out;
  // What the operations call for: the cursor on the screen's last row since the last clear,
  // the rows in view, and the screen's scrolls the terminal has had.
  bool lastRowReached = false;
  int top = 0;
  std::uint64_t scrolledShown = 0;
  auto follow = [&] { lastRowReached = lastRowReached || screen.cursor().row == SCREEN_ROWS - 1; };
  auto draw = [&] {
    bool afterNotice = shown.tooSmall;
    out.clear();
    renderTerminal(screen, shown, out);
    terminal.apply(out);
    int wantedTop = shown.viewRows < SCREEN_ROWS && lastRowReached ? 1 : 0;
    if (afterNotice) {
      background.fill(rows, ' ');  // cleared again, the view taken without a scroll
    } else {
      auto behind =
          static_cast<int>(std::min<std::uint64_t>(screen.scrolledRows() - scrolledShown, 25));
      background.scroll(behind + (wantedTop > top ? 1 : 0), shown.viewRows);
    }
    top = wantedTop;
    scrolledShown = screen.scrolledRows();
    FUZZ_CHECK(!shown.tooSmall);
    checkTerminal(screen, shown, terminal, background, top);
  };
  std::size_t at = 1;
  auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
  while (at < size) {
    switch (next() % 9) {
      case 0:
        screen.putCharacter(next());
        follow();
        break;
      case 1:
        for (int n = next() % 90; n > 0; --n) {
          screen.putCharacter(next());
          follow();
        }
        break;
      case 2:
        screen.newLine();
        follow();
        break;
      case 3:
        screen.clear();
        lastRowReached = false;
        break;
      case 4:
        screen.eraseBack();
        break;
      case 5: {
        int row = next() % SCREEN_ROWS;
        screen.setCursor(ConsoleCursor{row, next() % SCREEN_COLUMNS});
        follow();
        break;
      }
      case 6:
        draw();
        break;
      case 7:
        // The view the screen calls for, taken without a scroll.
        shown.resized(rows, screen);
        terminal.scramble();
        background.fill(std::min(rows, SCREEN_ROWS), ModelTerminal::LOST);
        top = shown.viewRows < SCREEN_ROWS && lastRowReached ? 1 : 0;
        draw();
        break;
      case 8: {
        std::string notice = sizeNotice(next() % SCREEN_COLUMNS, DISPLAY_ROWS_MIN - 1);
        shown.noticeShown(notice);
        out.clear();
        renderSizeNotice(notice, out);
        terminal.apply(out);
        for (int row = 0; row < terminal.rows(); ++row) {
          for (int column = 0; column < SCREEN_COLUMNS; ++column) {
            std::uint32_t expected = ' ';
            if (row == 0 && column < static_cast<int>(notice.size())) {
              expected = static_cast<unsigned char>(notice[column]);
            }
            FUZZ_CHECK(terminal.cell(row, column) == expected);
          }
        }
        break;
      }
    }
  }
  draw();
  return 0;
}
