/*
 * Reads exactly three bytes through parseValueField, for fields not all digits.
 */
#include "evener/value_columns.h"

namespace rosterprep {

Integer readOtherValueField(const char* field) {
  return parseValueField(std::string_view(field, VALUE_FIELD_WIDTH));
}

}  // namespace rosterprep
