// The character set of the screen: the glyph every byte stands for (code page 437), as
// a character for a console, as UTF-8 for a terminal or a log, and the way back from a typed
// character to its byte.
#pragma once

#include <string_view>

namespace rosterprep {

// The character of the glyph shown for `byte` (all of them in one UTF-16 unit); byte 0 shows
// as a blank.
char16_t glyphCharacter(unsigned char byte);

// The UTF-8 bytes of the glyph shown for `byte`; byte 0 shows as a blank.
std::string_view glyphUtf8(unsigned char byte);

// The byte whose glyph is the character `codePoint` (128 and above): false when none is.
bool byteForGlyph(char32_t codePoint, unsigned char& byte);

}  // namespace rosterprep
