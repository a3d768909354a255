#include "common/screen_log.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "common/cp437.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace rosterprep {

namespace {

bool isPrintableAscii(unsigned char c) {
  return c >= ' ' && c < 127;
}

// The UTF-8 glyphs of `count` characters; printable ASCII is its own glyph.
std::size_t putGlyphs(const unsigned char* characters, std::size_t count, char* out) {
  std::size_t used = 0;
  for (std::size_t i = 0; i < count; ++i) {
    unsigned char c = characters[i];
    if (isPrintableAscii(c)) {
      out[used++] = static_cast<char>(c);
    } else {
      std::string_view glyph = glyphUtf8(c);
      glyph.copy(out + used, glyph.size());
      used += glyph.size();
    }
  }
  return used;
}

constexpr int CHUNK = 16;
static_assert(SCREEN_COLUMNS % CHUNK == 0);

#if defined(__SSE2__) || defined(_M_X64)
// The characters of 16 cells side by side.
__m128i chunkCharacters(const Cell* cells) {
  static_assert(sizeof(Cell) == 2 && offsetof(Cell, character) == 0);
  const auto* from = reinterpret_cast<const char*>(cells);
  const __m128i low = _mm_set1_epi16(0x00FF);
  __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + CHUNK));
  return _mm_packus_epi16(_mm_and_si128(first, low), _mm_and_si128(second, low));
}

// Which of 16 characters are a blank (a space or 0), one bit a character.
std::uint32_t blankMask(__m128i characters) {
  // Only 0 and a space give a space when the space's bit is set.
  const __m128i space = _mm_set1_epi8(' ');
  return static_cast<std::uint32_t>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(characters, space), space)));
}

// Which of 16 characters are printable ASCII, one bit a character.
std::uint32_t printableMask(__m128i characters) {
  // One more, as a signed byte, is above 32 only for 32 to 126 (127 becomes -128).
  return static_cast<std::uint32_t>(_mm_movemask_epi8(
      _mm_cmpgt_epi8(_mm_add_epi8(characters, _mm_set1_epi8(1)), _mm_set1_epi8(' '))));
}
#endif

// Which of 16 cells hold a blank (a space or 0), one bit a cell.
std::uint32_t blankCells(const Cell* cells) {
#if defined(__SSE2__) || defined(_M_X64)
  return blankMask(chunkCharacters(cells));
#else
  std::uint32_t blank = 0;
  for (int i = 0; i < CHUNK; ++i) {
    if (cells[i].character == ' ' || cells[i].character == 0) blank |= 1u << i;
  }
  return blank;
#endif
}

// The characters of 16 cells into `bytes`; which of them are printable ASCII, one bit a cell.
std::uint32_t copyCharacters(const Cell* cells, char* bytes) {
#if defined(__SSE2__) || defined(_M_X64)
  __m128i characters = chunkCharacters(cells);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), characters);
  return printableMask(characters);
#else
  std::uint32_t printable = 0;
  for (int i = 0; i < CHUNK; ++i) {
    bytes[i] = static_cast<char>(cells[i].character);
    if (isPrintableAscii(cells[i].character)) printable |= 1u << i;
  }
  return printable;
#endif
}

// copyCharacters, and which of the 16 cells hold a blank (a space or 0) into `blank`.
std::uint32_t copyCharacters(const Cell* cells, char* bytes, std::uint32_t& blank) {
#if defined(__SSE2__) || defined(_M_X64)
  __m128i characters = chunkCharacters(cells);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), characters);
  blank = blankMask(characters);
  return printableMask(characters);
#else
  blank = blankCells(cells);
  return copyCharacters(cells, bytes);
#endif
}

// One past the row's last cell before column `written` that is neither a blank nor 0.
int shownColumns(const ScreenRow& row, int written) {
  if (written <= 0) return 0;
  for (unsigned from = static_cast<unsigned>(written - 1) & ~(CHUNK - 1u);; from -= CHUNK) {
    std::uint32_t shown = ~blankCells(row.data() + from) & 0xFFFFu;
    if (shown != 0) return static_cast<int>(from) + 32 - std::countl_zero(shown);
    if (from == 0) return 0;
  }
}

// The glyphs of `count` of the 16 characters at `line`, in their place.
std::size_t replaceByGlyphs(char* line, std::size_t count) {
  unsigned char bytes[CHUNK];
  std::memcpy(bytes, line, CHUNK);
  return putGlyphs(bytes, count, line);
}

// The chunks of the row from column `from` up to its last shown cell `end` into the line
// after its first `used` bytes, each chunk's characters put straight into the line (it has
// room) and replaced by their glyphs where they are not all printable ASCII; then LF.
[[gnu::noinline]] std::size_t putChunks(const ScreenRow& row, int from, int end, char* out,
                                        std::size_t used) {
  for (; from < end; from += CHUNK) {
    auto count = static_cast<std::size_t>(end - from < CHUNK ? end - from : CHUNK);
    if (copyCharacters(row.data() + from, out + used) == 0xFFFFu) {
      used += count;
    } else {
      used += replaceByGlyphs(out + used, count);
    }
  }
  out[used] = '\n';
  return used + 1;
}

// The line once the chunks before `from` were put into it as printable ASCII and the chunk at
// `from` needs glyphs: the rest up to the last shown cell `end`, then LF.
std::size_t lineFromChunk(const ScreenRow& row, int from, int end, char* out) {
  if (end <= from) {
    out[end] = '\n';
    return static_cast<std::size_t>(end) + 1;
  }
  return putChunks(row, from, end, out, static_cast<std::size_t>(from));
}

}  // namespace

std::size_t rowLineByRule(const ScreenRow& row, char* out) {
  int end = SCREEN_COLUMNS;
  while (end > 0 && (row[end - 1].character == ' ' || row[end - 1].character == 0)) --end;
  std::size_t used = 0;
  for (int column = 0; column < end; ++column) {
    unsigned char c = row[column].character;
    used += putGlyphs(&c, 1, out + used);
  }
  out[used++] = '\n';
  return used;
}

std::size_t rowLine(const ScreenRow& row, int written, char* out) {
  if (written <= 0) {
    out[0] = '\n';
    return 1;
  }
  // Chunks of printable ASCII only, as most rows are, need no glyphs: each character is its
  // own byte of the line, and a loop that calls nothing goes on until a chunk needs glyphs.
  const int last = static_cast<int>(static_cast<unsigned>(written - 1) & ~(CHUNK - 1u));
  for (int from = 0; from < last; from += CHUNK) {
    if (copyCharacters(row.data() + from, out + from) != 0xFFFFu) {
      return lineFromChunk(row, from, shownColumns(row, written), out);
    }
  }
  // The last written chunk's characters also tell where the shown cells end.
  std::uint32_t blank = 0;
  std::uint32_t printable = copyCharacters(row.data() + last, out + last, blank);
  std::uint32_t shown = ~blank & 0xFFFFu;
  int end = shown != 0 ? last + 32 - std::countl_zero(shown) : shownColumns(row, last);
  if (printable != 0xFFFFu) return lineFromChunk(row, last, end, out);
  out[end] = '\n';
  return static_cast<std::size_t>(end) + 1;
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
