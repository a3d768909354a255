// Fuzz target: the terminal renderer. A random sequence of screen operations, drawn at random
// points; the bytes of every drawing go to a plain model terminal (cursor moves, scroll
// region, clearing, line feed, UTF-8 text, nothing else allowed), which must then show every
// set cell of the screen as its glyph, keep what it showed in every cell never set, keep its
// rows below the screen as they were, and have its cursor where the screen's is. After the
// size notice (the terminal cleared, the notice alone at the top left), what it showed is
// blank.
//
// The first byte gives the terminal's rows (25 to 30). Then each byte is an operation:
//   0 putCharacter of the next byte    1 putCharacter of the next n bytes (n the next byte % 90)
//   2 newLine   3 clear   4 eraseBack   5 setCursor (next two bytes: row % 25, column % 80)
//   6 draw      7 the terminal loses what it showed (a resize): forget, then draw
//   8 the terminal too small: the size notice (next byte: its columns % 80), checked alone
#include "common/terminal_render.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/cp437.h"
#include "common/screen.h"
#include "common/shown_frame.h"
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
    for (int row = 0; row < SCREEN_ROWS; ++row) {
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

// What the terminal showed in the cells the program did not draw.
enum class Before { start, lost, cleared };

void checkTerminal(const Screen& screen, const ShownFrame& shown, const ModelTerminal& terminal,
                   Before before, bool cleared) {
  std::uint64_t scrolled = screen.scrolledRows();
  for (int row = 0; row < SCREEN_ROWS; ++row) {
    for (int column = 0; column < SCREEN_COLUMNS; ++column) {
      const Cell& cell = screen.cell(row, column);
      if (cell.attribute == UNTOUCHED_ATTRIBUTE) {
        // Never set, so never scrolled in: it still shows what was there at the start.
        FUZZ_CHECK(row + scrolled < SCREEN_ROWS);
        std::uint32_t shownBefore =
            before == Before::lost ? ModelTerminal::LOST
            : before == Before::cleared
                ? ' '
                : ModelTerminal::startContent(row + static_cast<int>(scrolled), column);
        FUZZ_CHECK(terminal.cell(row, column) == shownBefore);
      } else {
        FUZZ_CHECK(terminal.cell(row, column) == glyphCodes()[cell.character]);
        FUZZ_CHECK(shown.cells[row][column] == cell);
      }
    }
  }
  for (int row = SCREEN_ROWS; row < terminal.rows(); ++row) {
    for (int column = 0; column < SCREEN_COLUMNS; ++column) {
      FUZZ_CHECK(terminal.cell(row, column) ==
                 (cleared ? ' ' : ModelTerminal::startContent(row, column)));
    }
  }
  FUZZ_CHECK(terminal.row() == screen.cursor().row);
  FUZZ_CHECK(terminal.column() == screen.cursor().column);
  FUZZ_CHECK(shown.cursorKnown && shown.cursor == screen.cursor());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  ModelTerminal terminal(SCREEN_ROWS + data[0] % 6);
  Screen screen;
  ShownFrame shown;
  std::string out;
  Before before = Before::start;
  bool cleared = false;  // rows below the screen blank since a notice
  auto draw = [&] {
    bool afterNotice = shown.tooSmall;
    out.clear();
    renderTerminal(screen, shown, out);
    terminal.apply(out);
    if (afterNotice) before = Before::cleared;
    FUZZ_CHECK(!shown.tooSmall);
    checkTerminal(screen, shown, terminal, before, cleared);
  };
  std::size_t at = 1;
  auto next = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
  while (at < size) {
    switch (next() % 9) {
      case 0:
        screen.putCharacter(next());
        break;
      case 1:
        for (int n = next() % 90; n > 0; --n) screen.putCharacter(next());
        break;
      case 2:
        screen.newLine();
        break;
      case 3:
        screen.clear();
        break;
      case 4:
        screen.eraseBack();
        break;
      case 5: {
        int row = next() % SCREEN_ROWS;
        screen.setCursor(ConsoleCursor{row, next() % SCREEN_COLUMNS});
        break;
      }
      case 6:
        draw();
        break;
      case 7:
        shown.forget();
        terminal.scramble();
        before = Before::lost;
        draw();
        break;
      case 8: {
        out.clear();
        renderSizeNotice(next() % SCREEN_COLUMNS, SCREEN_ROWS - 1, shown, out);
        terminal.apply(out);
        cleared = true;
        FUZZ_CHECK(shown.tooSmall);
        for (int row = 0; row < terminal.rows(); ++row) {
          for (int column = 0; column < SCREEN_COLUMNS; ++column) {
            std::uint32_t expected = ' ';
            if (row == 0 && column < static_cast<int>(shown.sizeMessage.size())) {
              expected = static_cast<unsigned char>(shown.sizeMessage[column]);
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
