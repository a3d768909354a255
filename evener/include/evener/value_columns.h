// Value field k read straight from the columns of a piece or record that holds it whole: its
// three bytes at their fixed place, the same reading as parseValueField of fieldOf.
#pragma once

#include <string_view>

#include "common/roster.h"
#include "common/text.h"
#include "common/value_fields.h"

namespace rosterprep {

// How many bytes a piece needs to hold value fields 1 to k whole.
constexpr std::size_t valueColumnsEnd(int k) {
  return static_cast<std::size_t>(columnOf(valueField(k)).first - 1 + VALUE_FIELD_WIDTH);
}

// parseValueField of the three bytes at `field`, kept out of line: the fields that are not
// three digits are few, and the reading of the usual ones stays short.
[[gnu::cold]] Integer readOtherValueField(const char* field);

// Only for `columns` of at least valueColumnsEnd(k) bytes.
inline Integer valueInColumns(std::string_view columns, int k) {
  const char* field = columns.data() + (columnOf(valueField(k)).first - 1);
  unsigned hundreds = static_cast<unsigned char>(field[0]) - unsigned{'0'};
  unsigned tens = static_cast<unsigned char>(field[1]) - unsigned{'0'};
  unsigned ones = static_cast<unsigned char>(field[2]) - unsigned{'0'};
  if (hundreds < 10 && tens < 10 && ones < 10) {
    return static_cast<Integer>(hundreds * 100 + tens * 10 + ones);
  }
  return readOtherValueField(field);
}

// Value fields 1 to `count` of a piece into `values`, each as parseValueField of fieldOf reads
// it: all at once where they are digits, else from their fixed places where the piece holds
// them whole, else field by field.
inline void readValueFields(std::string_view piece, int count, ValueNumbers& values) {
  if (piece.size() >= VALUE_COLUMNS_READ && digitValuesInColumns(piece, count, values)) return;
  if (piece.size() >= valueColumnsEnd(count)) {
    for (int k = 1; k <= count; ++k) values[k - 1] = valueInColumns(piece, k);
    return;
  }
  for (int k = 1; k <= count; ++k) values[k - 1] = parseValueField(fieldOf(piece, valueField(k)));
}

}  // namespace rosterprep
