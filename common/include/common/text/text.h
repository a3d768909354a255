// Texts of 0 to 80 bytes in a fixed 81-byte cell, 16-bit whole numbers, and the operations on
// them that the programs compute with. Nothing here allocates, prints or touches a file.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace rosterprep {

// A 16-bit two's complement whole number; addition wraps (integerAdd).
using Integer = std::int16_t;

inline constexpr int TEXT_MAX = 80;

// The characters (bytes 1 to 255), then a 0 byte. Starts out empty. The cell's last byte
// holds 80 minus the length: free behind a shorter text, the terminating 0 behind a full one.
class TextValue {
 public:
  constexpr TextValue() : cell_{} { cell_[TEXT_MAX] = TEXT_MAX; }
  // The first 80 bytes of `bytes`, up to its first 0 byte.
  TextValue(
      std::string_view bytes) {  // NOLINT(google-explicit-constructor): literals read as texts
    std::size_t n = bytes.size() < TEXT_MAX ? bytes.size() : TEXT_MAX;
    if (const void* zero = std::memchr(bytes.data(), 0, n)) {
      n = static_cast<std::size_t>(static_cast<const char*>(zero) - bytes.data());
    }
    std::memcpy(cell_.data(), bytes.data(), n);
    setLength(static_cast<int>(n));
  }
  TextValue(const char* bytes) : TextValue(std::string_view(bytes)) {}  // NOLINT

  // The first 80 bytes of `bytes`, which hold no 0 byte (a part of a text or of a read piece).
  static TextValue copyOf(std::string_view bytes) {
    TextValue text(Unfilled{});
    text.assign(bytes);
    return text;
  }
  // Exactly N bytes (1 to 80, no 0 byte among them): a copy of fixed size, for the columns of
  // a record whose piece is known to hold them.
  template <std::size_t N>
  static TextValue copyOfExactly(const char* bytes) {
    static_assert(N >= 1 && N <= TEXT_MAX);
    TextValue text(Unfilled{});
    std::memcpy(text.cell_.data(), bytes, N);
    text.setLength(static_cast<int>(N));
    return text;
  }
  // The first n (at most N) of N readable bytes, which hold no 0 byte among the first n: one
  // copy of fixed size, for a text taken from a buffer known to hold N bytes there.
  template <std::size_t N>
  static TextValue copyOfFirst(const char* bytes, std::size_t n) {
    static_assert(N >= 1 && N <= TEXT_MAX);
    TextValue text(Unfilled{});
    text.assignFirst<N>(bytes, n);
    return text;
  }
  template <std::size_t N>
  void assignFirst(const char* bytes, std::size_t n) {
    static_assert(N >= 1 && N <= TEXT_MAX);
    std::memcpy(cell_.data(), bytes, N);
    setLength(static_cast<int>(n < N ? n : N));
  }
  // Becomes the first 80 bytes of `bytes`, which hold no 0 byte.
  void assign(std::string_view bytes) {
    std::size_t n = bytes.size() < TEXT_MAX ? bytes.size() : TEXT_MAX;
    std::memcpy(cell_.data(), bytes.data(), n);
    setLength(static_cast<int>(n));
  }

  int length() const { return TEXT_MAX - static_cast<unsigned char>(cell_[TEXT_MAX]); }
  bool empty() const { return cell_[0] == 0; }
  std::string_view view() const {
    return std::string_view(cell_.data(), static_cast<std::size_t>(length()));
  }
  const char* data() const { return cell_.data(); }
  // The byte at 1-based position p; only for 1 <= p <= length().
  unsigned char at(int p) const { return static_cast<unsigned char>(cell_[p - 1]); }

  void clear() {
    cell_[0] = 0;
    cell_[TEXT_MAX] = TEXT_MAX;
  }

 private:
  struct Unfilled {};
  // A cell about to be filled: not cleared first (copyOf sets every byte it reads).
  explicit TextValue(Unfilled) {}  // NOLINT(cppcoreguidelines-pro-type-member-init)

  void setLength(int n) {
    cell_[n] = 0;
    cell_[TEXT_MAX] = static_cast<char>(TEXT_MAX - n);
  }

  std::array<char, TEXT_MAX + 1> cell_;
};
static_assert(sizeof(TextValue) == TEXT_MAX + 1);

// a followed by b, only the first 80 characters kept.
TextValue concatText(const TextValue& a, const TextValue& b);
// The one-character text of the low byte of `code`; a low byte of 0 gives the empty text.
TextValue charText(Integer code);
// n blanks, n taken as unsigned 16-bit: 0 empty, 1..80 that many, anything larger 80.
TextValue blankText(Integer n);
// The characters of s from 1-based `start` on, at most `count` of them (both unsigned 16-bit).
TextValue subText(const TextValue& s, Integer start, Integer count);
// subText's columns as a view of the bytes: from 1-based `first` (at least 1) on, at most
// `count` of them; empty when `first` lies past the end.
constexpr std::string_view subView(std::string_view bytes, int first, int count) {
  auto from = static_cast<std::size_t>(first - 1);
  // Past the end: the empty view at the end of the bytes, never a null pointer.
  if (from >= bytes.size()) return std::string_view(bytes.data() + bytes.size(), 0);
  std::size_t left = bytes.size() - from;
  auto wanted = static_cast<std::size_t>(count);
  return std::string_view(bytes.data() + from, wanted < left ? wanted : left);
}
// The bytes with the blanks at both ends dropped: "  12 " gives "12", blanks alone nothing.
constexpr std::string_view withoutBlanks(std::string_view bytes) {
  std::size_t first = bytes.find_first_not_of(' ');
  if (first == std::string_view::npos) return bytes.substr(bytes.size());
  return bytes.substr(first, bytes.find_last_not_of(' ') - first + 1);
}
// The last n characters of s (n unsigned); all of s when n is not smaller than its length.
TextValue rightText(const TextValue& s, Integer n);
// 1-based position of the first occurrence of pattern in s, 0 when none; 1 for an empty pattern.
Integer findText(const TextValue& s, const TextValue& pattern);
// Same length and same bytes.
bool textEquals(const TextValue& a, const TextValue& b);
// The same against the text of a literal or a constant (at most 80 bytes, no 0 byte), without
// making a text of it first.
inline bool textEquals(const TextValue& a, std::string_view b) {
  return a.view() == b;
}
inline bool textEquals(const TextValue& a, const char* b) {
  return a.view() == std::string_view(b);
}

// One to five digits, optionally after one "-", magnitude at most 32767; anything else reads 0.
Integer parseInteger(const TextValue& s);
// The same reading of the bytes of a text or of a part of one.
Integer parseIntegerBytes(std::string_view bytes);
// parseIntegerBytes for up to four bytes, inline: the number fields of a record.
inline Integer parseShortIntegerBytes(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > 4 || bytes[0] == '-') return parseIntegerBytes(bytes);
  int sum = 0;
  for (char c : bytes) {
    if (c < '0' || c > '9') return 0;
    sum = sum * 10 + (c - '0');
  }
  return static_cast<Integer>(sum);
}
// Exactly six characters: blanks, then "-" or a blank, then the digits.
TextValue integerText(Integer n);
// The six characters of integerText(n) written to `out`.
void writeIntegerText(Integer n, char out[6]);

// The sum modulo 2^16.
Integer integerAdd(Integer a, Integer b);
// a - b * trunc(a / b): the sign of a. b must not be 0.
Integer integerRemainder(Integer a, Integer b);

}  // namespace rosterprep
