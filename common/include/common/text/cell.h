// One cell of the 80 x 25 text screen: the byte shown there, a glyph of code page 437, and its
// attribute. The screen is made of cells, and the fast paths read a row's characters from them.
#pragma once

#include <cstdint>

namespace rosterprep {

inline constexpr std::uint8_t TEXT_ATTRIBUTE = 7;  // light grey on black
// A cell not printed or cleared since the program started: the display keeps what it showed.
inline constexpr std::uint8_t UNTOUCHED_ATTRIBUTE = 0;

struct Cell {
  unsigned char character = ' ';
  std::uint8_t attribute = TEXT_ATTRIBUTE;
  friend bool operator==(const Cell&, const Cell&) = default;
};

}  // namespace rosterprep
