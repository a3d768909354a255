/*
 * Carries out string operations on bounded text values and converts between them and 16-bit
 * integers. Positions count from 1, with 0 for not found, and counts and positions are read as
 * unsigned. The simpler calls lean on the others: rightText on subText, parseInteger on
 * parseIntegerBytes, integerText on writeIntegerText. No state is kept between calls, and bytes
 * that are no number in range parse as 0.
 */
#include "common/text/text.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace rosterprep {

namespace {

// A negative count turns into a large one: -1 becomes 65535, so subText with that count takes all
// the rest.
std::uint16_t asUnsigned(Integer n) {
  return static_cast<std::uint16_t>(n);
}

}  // namespace

TextValue concatText(const TextValue& a, const TextValue& b) {
  // Room for two full texts, since the joined length can pass TEXT_MAX before copyOf takes it.
  char joined[2 * TEXT_MAX];
  std::string_view first = a.view();
  std::string_view second = b.view();
  std::memcpy(joined, first.data(), first.size());
  std::memcpy(joined + first.size(), second.data(), second.size());
  return TextValue::copyOf(std::string_view(joined, first.size() + second.size()));
}

TextValue charText(Integer code) {
  char byte = static_cast<char>(static_cast<unsigned char>(asUnsigned(code) & 0xFF));
  return TextValue(std::string_view(&byte, 1));
}

TextValue blankText(Integer n) {
  int count = std::min<int>(asUnsigned(n), TEXT_MAX);
  static constexpr char blanks[TEXT_MAX + 1] =
      "                                                                                ";
  return TextValue(std::string_view(blanks, count));
}

TextValue subText(const TextValue& s, Integer start, Integer count) {
  std::string_view bytes = s.view();
  // Starts 0 and 1 both mean the first byte. A start past the end has to return before substr,
  // which throws for a position beyond the size.
  std::size_t first = std::max<std::size_t>(asUnsigned(start), 1) - 1;
  if (first >= bytes.size()) return TextValue();
  return TextValue::copyOf(bytes.substr(first, asUnsigned(count)));
}

TextValue rightText(const TextValue& s, Integer n) {
  int length = s.length();
  if (length < asUnsigned(n)) return s;
  // For HELLO and 2 this starts at 4 and gives LO; for 0 it starts just past the end and gives an
  // empty text.
  return subText(s, static_cast<Integer>(length - asUnsigned(n) + 1), static_cast<Integer>(length));
}

Integer findText(const TextValue& s, const TextValue& pattern) {
  std::size_t at = s.view().find(pattern.view());
  return at == std::string_view::npos ? Integer{0} : static_cast<Integer>(at + 1);
}

bool textEquals(const TextValue& a, const TextValue& b) {
  return a.view() == b.view();
}

Integer parseInteger(const TextValue& s) {
  return parseIntegerBytes(s.view());
}

Integer parseIntegerBytes(std::string_view bytes) {
  std::size_t length = bytes.size();
  if (length == 0 || length >= 7) return 0;
  if (length <= 4 && bytes[0] != '-') {
    // Up to four digits cannot pass 32767: read straight through.
    int sum = 0;
    for (char c : bytes) {
      if (c < '0' || c > '9') return 0;
      sum = sum * 10 + (c - '0');
    }
    return static_cast<Integer>(sum);
  }
  if (length == 6 && bytes[0] != '-') return 0;
  bool negative = false;
  int sum = 0;
  int place = 1;
  // Goes right to left so that place is each digit's weight; a leading minus ends the loop.
  // "-32768" gives 0, because the sum reaches 32768 before the sign is applied.
  for (std::size_t i = length; i-- > 0; place *= 10) {
    char c = bytes[i];
    if (i == 0 && c == '-') {
      negative = true;
      break;
    }
    if (c < '0' || c > '9') return 0;
    int product = (c - '0') * place;
    sum += product;
    if (product > 32767 || sum > 32767) return 0;
  }
  return static_cast<Integer>(negative ? -sum : sum);
}

namespace {

// The six characters of each whole number 0 to 99, which is what the settings mostly hold.
constexpr auto SMALL_INTEGER_TEXTS = [] {
  std::array<std::array<char, 6>, 100> texts{};
  for (int n = 0; n < 100; ++n) {
    texts[n] = {' ',
                ' ',
                ' ',
                ' ',
                n >= 10 ? static_cast<char>('0' + n / 10) : ' ',
                static_cast<char>('0' + n % 10)};
  }
  return texts;
}();

}  // namespace

void writeIntegerText(Integer n, char out[6]) {
  if (n >= 0 && n < 100) {
    std::memcpy(out, SMALL_INTEGER_TEXTS[static_cast<std::size_t>(n)].data(), 6);
    return;
  }
  // Widened to int first, because the magnitude of -32768 does not fit an Integer.
  int magnitude = n < 0 ? -static_cast<int>(n) : n;
  int at = 6;
  do {
    out[--at] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  // At most five digits were written, so a place for the sign is left: -45 becomes three blanks,
  // then -45.
  out[--at] = n < 0 ? '-' : ' ';
  while (at > 0) out[--at] = ' ';
}

TextValue integerText(Integer n) {
  char digits[6];
  writeIntegerText(n, digits);
  return TextValue::copyOfExactly<6>(digits);
}

Integer integerAdd(Integer a, Integer b) {
  // Wraps instead of overflowing: 32767 plus 1 gives -32768.
  return static_cast<Integer>(static_cast<std::uint16_t>(asUnsigned(a) + asUnsigned(b)));
}

Integer integerRemainder(Integer a, Integer b) {
  // -32768 MOD -1 would overflow the division; its remainder is 0.
  if (b == -1) return 0;
  return static_cast<Integer>(a % b);
}

}  // namespace rosterprep
