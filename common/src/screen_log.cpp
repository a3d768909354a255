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
constexpr int CHUNKS = SCREEN_COLUMNS / CHUNK;

// The characters of a row, and for each chunk of 16 of them which are blank (a space or 0)
// and which are printable ASCII, one bit a character.
struct RowCharacters {
  unsigned char bytes[SCREEN_COLUMNS];
  std::uint32_t blank[CHUNKS];
  std::uint32_t printable[CHUNKS];
};

void readRow(const ScreenRow& row, RowCharacters& out) {
#if defined(__SSE2__) || defined(_M_X64)
  static_assert(sizeof(Cell) == 2 && offsetof(Cell, character) == 0);
  const auto* cells = reinterpret_cast<const char*>(row.data());
  const __m128i low = _mm_set1_epi16(0x00FF);
  for (int k = 0; k < CHUNKS; ++k) {
    __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + 2 * CHUNK * k));
    __m128i second =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + 2 * CHUNK * k + CHUNK));
    __m128i bytes = _mm_packus_epi16(_mm_and_si128(first, low), _mm_and_si128(second, low));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out.bytes + CHUNK * k), bytes);
    __m128i blank = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                                 _mm_cmpeq_epi8(bytes, _mm_setzero_si128()));
    // As signed bytes, 128 to 255 are below 0: only 32 to 126 lie between the two bounds.
    __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(' ' - 1)),
                                      _mm_cmplt_epi8(bytes, _mm_set1_epi8(127)));
    out.blank[k] = static_cast<std::uint32_t>(_mm_movemask_epi8(blank));
    out.printable[k] = static_cast<std::uint32_t>(_mm_movemask_epi8(printable));
  }
#else
  for (int k = 0; k < CHUNKS; ++k) {
    out.blank[k] = out.printable[k] = 0;
    for (int i = 0; i < CHUNK; ++i) {
      unsigned char c = row[CHUNK * k + i].character;
      out.bytes[CHUNK * k + i] = c;
      if (c == ' ' || c == 0) out.blank[k] |= 1u << i;
      if (isPrintableAscii(c)) out.printable[k] |= 1u << i;
    }
  }
#endif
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

std::size_t rowLine(const ScreenRow& row, char* out) {
  RowCharacters characters;
  readRow(row, characters);
  // Trailing blanks dropped: the row ends after its last character that is not blank.
  int end = 0;
  for (int k = CHUNKS - 1; k >= 0; --k) {
    std::uint32_t shown = ~characters.blank[k] & 0xFFFFu;
    if (shown != 0) {
      end = CHUNK * k + (CHUNK - std::countl_zero(shown << 16));
      break;
    }
  }
  char* line = out;
  std::size_t used = 0;
  for (int k = 0; CHUNK * k < end; ++k) {
    int count = end - CHUNK * k < CHUNK ? end - CHUNK * k : CHUNK;
    std::uint32_t wanted = count == CHUNK ? 0xFFFFu : (1u << count) - 1;
    const unsigned char* bytes = characters.bytes + CHUNK * k;
    if ((characters.printable[k] & wanted) == wanted) {
      // A whole chunk copied (the line has room), only `count` of it kept: one fixed copy.
      std::memcpy(line + used, bytes, CHUNK);
      used += static_cast<std::size_t>(count);
    } else {
      used += putGlyphs(bytes, static_cast<std::size_t>(count), line + used);
    }
  }
  line[used++] = '\n';
  return used;
}

void ScreenLog::rowLeft(const ScreenRow& row) {
  char line[ROW_LINE_MAX];
  text_.append(line, rowLine(row, line));
}

void ScreenLog::screenCleared() {
  text_ += "\f\n";
}

void ScreenLog::finishScreen(const Screen& screen) {
  int row = screen.cursor().row;
  if (!screen.rowIsBlank(row)) rowLeft(screen.cells()[row]);
}

}  // namespace rosterprep
