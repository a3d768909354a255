// The value fields of a driver record read all at once where they are digits, as the record
// loops of the programs take them.
#pragma once

#include <array>
#include <cassert>
#include <string_view>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "common/roster.h"
#include "common/text.h"

namespace rosterprep {

// The eight value fields of a record, field k at k - 1.
using ValueNumbers = std::array<Integer, VALUE_FIELD_COUNT>;
// The bytes a piece needs for digitValuesInColumns: the eight fields and the blank after them.
inline constexpr std::size_t VALUE_COLUMNS_READ =
    static_cast<std::size_t>(columnOf(valueField(VALUE_FIELD_COUNT)).first + VALUE_FIELD_WIDTH);

// When value fields 1 to `count` are each three digits: all eight read at once into `values`
// (the ones past `count` unspecified), as parseValueField of each field reads them. Otherwise
// false, and `values` is left to the reading field by field. `columns` holds VALUE_COLUMNS_READ
// bytes at least.
inline bool digitValuesInColumns(std::string_view columns, int count, ValueNumbers& values) {
  assert(columns.size() >= VALUE_COLUMNS_READ && count >= 1 && count <= VALUE_FIELD_COUNT);
#if defined(__SSE2__) || defined(_M_X64)
  // The fields and their blanks make 32 bytes from column 17 on, four to a field.
  static_assert(columnOf(valueField(1)).first == 17 && VALUE_COLUMNS_READ == 16 + 32);
  const char* first = columns.data() + 16;
  const __m128i zero = _mm_setzero_si128();
  const __m128i nine = _mm_set1_epi8(9);
  __m128i low =
      _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first)), _mm_set1_epi8('0'));
  __m128i high = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 16)),
                              _mm_set1_epi8('0'));
  unsigned digits =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(low, nine), low))) |
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(high, nine), high)))
          << 16;
  // Bits 0 to 2 of each four: a field's three digits (the blank after it is not looked at).
  unsigned needed = 0x77777777u >> (4 * (VALUE_FIELD_COUNT - count));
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
  static_assert(sizeof(ValueNumbers) == 16);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(values.data()), _mm_packs_epi32(fields14, fields58));
  return true;
#else
  (void)columns;
  (void)count;
  (void)values;
  return false;
#endif
}

}  // namespace rosterprep
