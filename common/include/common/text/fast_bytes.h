// The fast paths of the programs, each in two forms side by side: a plain loop that states the
// rule, built on every target, and a form for SSE2 that takes sixteen bytes at once. Callers
// name only the first function of each group, which runs the SSE2 form where the target has
// it, and the plain one where it has not or the build is configured with ROSTERPREP_PLAIN. The
// tests and a fuzz target hold each SSE2 form to its plain twin; each stays while the
// benchmark shows it paying for itself (docs/performance.md). No other file names an intrinsic.
#pragma once

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "common/text/cell.h"
#include "common/text/text.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define ROSTERPREP_SSE2_FORMS 1
#endif
#if defined(ROSTERPREP_SSE2_FORMS) && !defined(ROSTERPREP_PLAIN)
#define ROSTERPREP_RUNS_SSE2 1
#endif

namespace rosterprep::fast {

// Whether the SSE2 forms are built: the tests compare them also where the programs run the
// plain forms alone.
#ifdef ROSTERPREP_SSE2_FORMS
inline constexpr bool SSE2_FORMS_BUILT = true;
#else
inline constexpr bool SSE2_FORMS_BUILT = false;
#endif
// What --version says of a build on the plain forms alone, on a line of its own.
bool builtOnPlainCodePaths();

// Where a piece of a line ends: the first CR, LF or 0 among the COUNT bytes at `bytes` (all
// readable), or COUNT when none is there.
template <std::size_t COUNT>
std::size_t firstLineBytePlain(const char* bytes) {
  auto endsPiece = [](char b) { return b == '\r' || b == '\n' || b == 0; };
  return static_cast<std::size_t>(std::find_if(bytes, bytes + COUNT, endsPiece) - bytes);
}
#ifdef ROSTERPREP_SSE2_FORMS
template <std::size_t COUNT>
std::size_t firstLineByteSse2(const char* bytes) {
  static_assert(COUNT % 16 == 0 && '\r' == 13 && '\n' < 13);
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i nul = _mm_setzero_si128();
  // Only bytes 0 to 13 can end a piece: one unsigned minimum tells a chunk free of them, and
  // only a chunk that holds one is searched for CR, LF and 0.
  const __m128i thirteen = _mm_set1_epi8(13);
  for (std::size_t i = 0; i < COUNT; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, thirteen), v)) == 0) continue;
    __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                               _mm_cmpeq_epi8(v, nul));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(mask));
  }
  return COUNT;
}
#endif
template <std::size_t COUNT>
std::size_t firstLineByte(const char* bytes) {
#ifdef ROSTERPREP_RUNS_SSE2
  return firstLineByteSse2<COUNT>(bytes);
#else
  return firstLineBytePlain<COUNT>(bytes);
#endif
}

// Value fields of three columns, one after the other with a blank between two: when the first
// `count` (1 to 8) are three digits each, their numbers into `values` (the values past `count`
// unspecified) and true; otherwise false, `values` unspecified. 32 bytes are readable from
// `fields`, the first field's first column.
inline constexpr int DIGIT_FIELDS_MAX = 8;
inline bool threeDigitFieldsPlain(const char* fields, int count, Integer* values) {
  assert(count >= 1 && count <= DIGIT_FIELDS_MAX);
  for (int k = 0; k < count; ++k) {
    const char* field = fields + 4 * k;
    unsigned hundreds = static_cast<unsigned char>(field[0]) - unsigned{'0'};
    unsigned tens = static_cast<unsigned char>(field[1]) - unsigned{'0'};
    unsigned ones = static_cast<unsigned char>(field[2]) - unsigned{'0'};
    if (hundreds > 9 || tens > 9 || ones > 9) return false;
    values[k] = static_cast<Integer>(hundreds * 100 + tens * 10 + ones);
  }
  return true;
}
#ifdef ROSTERPREP_SSE2_FORMS
inline bool threeDigitFieldsSse2(const char* fields, int count, Integer* values) {
  assert(count >= 1 && count <= DIGIT_FIELDS_MAX);
  static_assert(sizeof(Integer) == 2);
  const __m128i zero = _mm_setzero_si128();
  const __m128i nine = _mm_set1_epi8(9);
  __m128i low =
      _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(fields)), _mm_set1_epi8('0'));
  __m128i high = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(fields + 16)),
                              _mm_set1_epi8('0'));
  unsigned digits =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(low, nine), low))) |
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(high, nine), high)))
          << 16;
  // Bits 0 to 2 of each four: a field's three digits (the blank after it is not looked at).
  unsigned needed = 0x77777777u >> (4 * (DIGIT_FIELDS_MAX - count));
  if ((digits & needed) != needed) return false;
  // Each field's bytes as words times 100, 10, 1, 0, summed by pairs and then by fours.
  const __m128i weights = _mm_setr_epi16(100, 10, 1, 0, 100, 10, 1, 0);
  const __m128i ones = _mm_set1_epi16(1);
  auto pairs = [&](__m128i bytes, bool upper) {
    return _mm_madd_epi16(upper ? _mm_unpackhi_epi8(bytes, zero) : _mm_unpacklo_epi8(bytes, zero),
                          weights);
  };
  __m128i fields14 = _mm_madd_epi16(_mm_packs_epi32(pairs(low, false), pairs(low, true)), ones);
  __m128i fields58 = _mm_madd_epi16(_mm_packs_epi32(pairs(high, false), pairs(high, true)), ones);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(values), _mm_packs_epi32(fields14, fields58));
  return true;
}
#endif
inline bool threeDigitFields(const char* fields, int count, Integer* values) {
#ifdef ROSTERPREP_RUNS_SSE2
  return threeDigitFieldsSse2(fields, count, values);
#else
  return threeDigitFieldsPlain(fields, count, values);
#endif
}

// Sixteen cells' characters copied to `bytes`, and which of them are printable ASCII (32 to
// 126) and which a blank (a space or 0), one bit a cell.
inline constexpr int CHUNK_CELLS = 16;
struct ChunkKinds {
  std::uint32_t printable = 0;
  std::uint32_t blank = 0;
};
inline ChunkKinds copyChunkPlain(const Cell* cells, char* bytes) {
  ChunkKinds kinds;
  for (int i = 0; i < CHUNK_CELLS; ++i) {
    unsigned char c = cells[i].character;
    bytes[i] = static_cast<char>(c);
    if (c >= ' ' && c < 127) kinds.printable |= 1u << i;
    if (c == ' ' || c == 0) kinds.blank |= 1u << i;
  }
  return kinds;
}
#ifdef ROSTERPREP_SSE2_FORMS
inline ChunkKinds copyChunkSse2(const Cell* cells, char* bytes) {
  static_assert(sizeof(Cell) == 2 && offsetof(Cell, character) == 0);
  const auto* from = reinterpret_cast<const char*>(cells);
  const __m128i low = _mm_set1_epi16(0x00FF);
  __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + CHUNK_CELLS));
  __m128i characters = _mm_packus_epi16(_mm_and_si128(first, low), _mm_and_si128(second, low));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), characters);
  const __m128i space = _mm_set1_epi8(' ');
  ChunkKinds kinds;
  // One more, as a signed byte, is above 32 only for 32 to 126 (127 becomes -128).
  kinds.printable = static_cast<std::uint32_t>(
      _mm_movemask_epi8(_mm_cmpgt_epi8(_mm_add_epi8(characters, _mm_set1_epi8(1)), space)));
  // Only 0 and a space give a space when the space's bit is set.
  kinds.blank = static_cast<std::uint32_t>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(characters, space), space)));
  return kinds;
}
#endif
inline ChunkKinds copyChunk(const Cell* cells, char* bytes) {
#ifdef ROSTERPREP_RUNS_SSE2
  return copyChunkSse2(cells, bytes);
#else
  return copyChunkPlain(cells, bytes);
#endif
}

}  // namespace rosterprep::fast
