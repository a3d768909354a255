// Value field k read straight from the columns of a piece or record that holds it whole: its
// three bytes at their fixed place, the same reading as parseValueField of fieldOf.
#pragma once

#include <string_view>

#include "common/roster.h"
#include "common/text.h"

namespace rosterprep {

// How many bytes a piece needs to hold value fields 1 to k whole.
constexpr std::size_t valueColumnsEnd(int k) {
  return static_cast<std::size_t>(columnOf(valueField(k)).first - 1 + VALUE_FIELD_WIDTH);
}

// Only for `columns` of at least valueColumnsEnd(k) bytes.
inline Integer valueInColumns(std::string_view columns, int k) {
  return parseValueField(
      std::string_view(columns.data() + (columnOf(valueField(k)).first - 1), VALUE_FIELD_WIDTH));
}

}  // namespace rosterprep
