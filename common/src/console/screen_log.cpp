#include "common/console/screen_log.h"

#include <bit>
#include <cstdint>

#include "common/text/cp437.h"
#include "common/text/fast_bytes.h"

namespace rosterprep {

std::size_t rowLineByRule(const ScreenRow& row, char* out) {
  int end = SCREEN_COLUMNS;
  while (end > 0 && (row[end - 1].character == ' ' || row[end - 1].character == 0)) --end;
  std::size_t used = 0;
  for (int column = 0; column < end; ++column) {
    std::string_view glyph = glyphUtf8(row[column].character);
    glyph.copy(out + used, glyph.size());
    used += glyph.size();
  }
  out[used++] = '\n';
  return used;
}

std::size_t rowLine(const ScreenRow& row, int written, char* out) {
  constexpr int CHUNK = fast::CHUNK_CELLS;
  constexpr std::uint32_t ALL = (1u << CHUNK) - 1;
  static_assert(SCREEN_COLUMNS % CHUNK == 0);
  // Each chunk's characters straight into the line (it has room for them): each is its own
  // glyph while they are printable ASCII, as in most rows. A row that holds any other byte is
  // left to the rule.
  fast::ChunkKinds last;
  int from = 0;
  for (; from < written; from += CHUNK) {
    last = fast::copyChunk(row.data() + from, out + from);
    if (last.printable != ALL) return rowLineByRule(row, out);
  }
  // The line ends at the last shown cell: the last chunk's blanks tell where, unless it holds
  // none; then the blanks at the line's end are dropped one by one.
  auto used = static_cast<std::size_t>(from);
  std::uint32_t shown = ~last.blank & ALL;
  if (shown != 0) {
    used -= static_cast<std::size_t>(std::countl_zero(shown) - (32 - CHUNK));
  } else {
    while (used > 0 && out[used - 1] == ' ') --used;
  }
  out[used] = '\n';
  return used + 1;
}

void ScreenLog::grow() {
  buffer_.resize(2 * buffer_.size() + ROW_LINE_MAX);
}

void ScreenLog::screenCleared() {
  if (buffer_.size() - used_ < 2) grow();
  buffer_[used_++] = '\f';
  buffer_[used_++] = '\n';
}

void ScreenLog::finishScreen(const Screen& screen) {
  int row = screen.cursor().row;
  if (!screen.rowIsBlank(row)) rowLeft(screen.cells()[row], screen.writtenColumns(row));
}

}  // namespace rosterprep
