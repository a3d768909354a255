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

// Which of the characters of a chunk of 16 cells are blank (a space or 0) and which are
// printable ASCII, one bit a character.
struct ChunkKinds {
  std::uint32_t blank;
  std::uint32_t printable;
};

// The characters of 16 cells into `bytes`, and their kinds.
ChunkKinds readChunk(const Cell* cells, char* bytes) {
  ChunkKinds kinds;
#if defined(__SSE2__) || defined(_M_X64)
  static_assert(sizeof(Cell) == 2 && offsetof(Cell, character) == 0);
  const auto* from = reinterpret_cast<const char*>(cells);
  const __m128i low = _mm_set1_epi16(0x00FF);
  const __m128i space = _mm_set1_epi8(' ');
  __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + CHUNK));
  __m128i packed = _mm_packus_epi16(_mm_and_si128(first, low), _mm_and_si128(second, low));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), packed);
  // Only 0 and a space give a space when the space's bit is set.
  __m128i blank = _mm_cmpeq_epi8(_mm_or_si128(packed, space), space);
  // One more, as a signed byte, is above 32 only for 32 to 126 (127 becomes -128).
  __m128i printable = _mm_cmpgt_epi8(_mm_add_epi8(packed, _mm_set1_epi8(1)), space);
  kinds.blank = static_cast<std::uint32_t>(_mm_movemask_epi8(blank));
  kinds.printable = static_cast<std::uint32_t>(_mm_movemask_epi8(printable));
#else
  kinds.blank = kinds.printable = 0;
  for (int i = 0; i < CHUNK; ++i) {
    unsigned char c = cells[i].character;
    bytes[i] = static_cast<char>(c);
    if (c == ' ' || c == 0) kinds.blank |= 1u << i;
    if (isPrintableAscii(c)) kinds.printable |= 1u << i;
  }
#endif
  return kinds;
}

// One past the last of the chunk's characters that is not blank, given it has one.
std::size_t shownEnd(ChunkKinds kinds) {
  return static_cast<std::size_t>(32 - std::countl_zero(~kinds.blank & 0xFFFFu));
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
  // One pass over the chunks the row was written in, each chunk's characters put straight
  // into the line (it has room) and replaced by their glyphs where they are not all ASCII.
  // The line ends after the glyph of the last character that is not blank.
  std::size_t used = 0;
  std::size_t end = 0;
  for (int from = 0; from < written; from += CHUNK) {
    ChunkKinds kinds = readChunk(row.data() + from, out + used);
    bool shown = kinds.blank != 0xFFFFu;
    if (kinds.printable == 0xFFFFu) {
      if (shown) end = used + shownEnd(kinds);
      used += CHUNK;
      continue;
    }
    unsigned char bytes[CHUNK];
    std::memcpy(bytes, out + used, CHUNK);
    std::size_t last = shown ? shownEnd(kinds) : 0;
    used += putGlyphs(bytes, last, out + used);
    if (shown) end = used;
    // What follows the last shown character matters only when a later chunk shows more.
    if (from + CHUNK < written) used += putGlyphs(bytes + last, CHUNK - last, out + used);
  }
  out[end] = '\n';
  return end + 1;
}

void ScreenLog::rowLeft(const ScreenRow& row, int written) {
  if (buffer_.size() - used_ < ROW_LINE_MAX) buffer_.resize(2 * buffer_.size() + ROW_LINE_MAX);
  used_ += rowLine(row, written, buffer_.data() + used_);
}

void ScreenLog::screenCleared() {
  if (buffer_.size() - used_ < 2) buffer_.resize(2 * buffer_.size() + ROW_LINE_MAX);
  buffer_[used_++] = '\f';
  buffer_[used_++] = '\n';
}

void ScreenLog::finishScreen(const Screen& screen) {
  int row = screen.cursor().row;
  if (!screen.rowIsBlank(row)) rowLeft(screen.cells()[row], screen.writtenColumns(row));
}

}  // namespace rosterprep
