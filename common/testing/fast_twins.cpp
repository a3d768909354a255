#include "common/testing/fast_twins.h"

#include <array>
#include <cstring>

#include "common/fast_bytes.h"

namespace rosterprep::testing {

namespace {

#ifdef ROSTERPREP_SSE2_FORMS

template <typename Value>
std::string differs(const char* what, Value plain, Value sse2) {
  if (plain == sse2) return "";
  return std::string(what) + ": plain " + std::to_string(plain) + ", SSE2 " + std::to_string(sse2);
}

template <std::size_t COUNT>
std::string compareLineByteOver(const unsigned char* input) {
  std::vector<char> bytes(input, input + COUNT);
  return differs("first line byte", fast::firstLineBytePlain<COUNT>(bytes.data()),
                 fast::firstLineByteSse2<COUNT>(bytes.data()));
}
std::string compareLineByte(const unsigned char* input, std::size_t size) {
  switch (size) {
    case 16:
      return compareLineByteOver<16>(input);
    case 32:
      return compareLineByteOver<32>(input);
    case 48:
      return compareLineByteOver<48>(input);
    case 64:
      return compareLineByteOver<64>(input);
    default:
      return compareLineByteOver<80>(input);
  }
}

// 80 bytes and, behind them, 48 whose high bit asks for a blank: the record's copy.
constexpr std::size_t RECORD_BYTES = 80;
constexpr std::size_t SEPARATOR_SPAN = 48;
std::string compareCopyBlanking(const unsigned char* input, std::size_t) {
  std::vector<char> from(input, input + RECORD_BYTES);
  std::vector<char> blanks(SEPARATOR_SPAN);
  for (std::size_t i = 0; i < SEPARATOR_SPAN; ++i) {
    blanks[i] = (input[RECORD_BYTES + i] & 0x80) != 0 ? '\xFF' : '\0';
  }
  std::array<char, RECORD_BYTES> plain{};
  std::array<char, RECORD_BYTES> sse2{};
  fast::copyBlankingPlain<RECORD_BYTES, SEPARATOR_SPAN>(from.data(), plain.data(), blanks.data());
  fast::copyBlankingSse2<RECORD_BYTES, SEPARATOR_SPAN>(from.data(), sse2.data(), blanks.data());
  for (std::size_t i = 0; i < RECORD_BYTES; ++i) {
    std::string d = differs(("byte " + std::to_string(i)).c_str(), int{plain[i]}, int{sse2[i]});
    if (!d.empty()) return d;
  }
  return "";
}

constexpr std::size_t DIGIT_FIELD_BYTES = 32;
std::string compareThreeDigitFields(const unsigned char* input, std::size_t count) {
  std::vector<char> fields(input, input + DIGIT_FIELD_BYTES);
  std::array<Integer, fast::DIGIT_FIELDS_MAX> plain{};
  std::array<Integer, fast::DIGIT_FIELDS_MAX> sse2{};
  const int n = static_cast<int>(count);
  bool plainDigits = fast::threeDigitFieldsPlain(fields.data(), n, plain.data());
  bool sse2Digits = fast::threeDigitFieldsSse2(fields.data(), n, sse2.data());
  std::string d = differs("all digits", int{plainDigits}, int{sse2Digits});
  for (int k = 0; d.empty() && plainDigits && k < n; ++k) {
    d = differs(("field " + std::to_string(k + 1)).c_str(), int{plain[k]}, int{sse2[k]});
  }
  return d;
}

// The cells of a run, and the cells around it, which neither form may write.
constexpr std::size_t ROW_CELLS = SCREEN_COLUMNS;
std::string compareStoreCells(const unsigned char* input, std::size_t count) {
  std::vector<unsigned char> characters(input, input + count);
  constexpr Cell untouched{'#', 0x5A};
  std::array<Cell, ROW_CELLS + 32> plain;
  std::array<Cell, ROW_CELLS + 32> sse2;
  plain.fill(untouched);
  sse2.fill(untouched);
  fast::storeCellsPlain(characters.data(), count, plain.data() + 16);
  fast::storeCellsSse2(characters.data(), count, sse2.data() + 16);
  for (std::size_t i = 0; i < plain.size(); ++i) {
    std::string where = "cell " + std::to_string(static_cast<int>(i) - 16);
    std::string d = differs(where.c_str(), plain[i].character * 256 + plain[i].attribute,
                            sse2[i].character * 256 + sse2[i].attribute);
    if (!d.empty()) return d;
  }
  return "";
}

// 16 cells, a character and an attribute byte each.
std::string compareCopyChunk(const unsigned char* input, std::size_t) {
  std::vector<Cell> cells(fast::CHUNK_CELLS);
  for (int i = 0; i < fast::CHUNK_CELLS; ++i) cells[i] = Cell{input[2 * i], input[2 * i + 1]};
  std::array<char, fast::CHUNK_CELLS> plainBytes{};
  std::array<char, fast::CHUNK_CELLS> sse2Bytes{};
  fast::ChunkKinds plain = fast::copyChunkPlain(cells.data(), plainBytes.data());
  fast::ChunkKinds sse2 = fast::copyChunkSse2(cells.data(), sse2Bytes.data());
  std::string d = differs("printable", plain.printable, sse2.printable);
  if (d.empty()) d = differs("blank", plain.blank, sse2.blank);
  for (int i = 0; d.empty() && i < fast::CHUNK_CELLS; ++i) {
    d = differs(("byte " + std::to_string(i)).c_str(), int{plainBytes[i]}, int{sse2Bytes[i]});
  }
  return d;
}

std::vector<std::size_t> upTo(std::size_t last, std::size_t first = 0, std::size_t step = 1) {
  std::vector<std::size_t> sizes;
  for (std::size_t n = first; n <= last; n += step) sizes.push_back(n);
  return sizes;
}

#endif

using namespace std::string_view_literals;
constexpr std::string_view TEXT_BYTES = "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcxyz0123456789.:-"sv;

}  // namespace

bool twinFormsBuilt() {
  return fast::SSE2_FORMS_BUILT;
}

const std::vector<TwinCheck>& twinChecks() {
  static const std::vector<TwinCheck> checks = {
#ifdef ROSTERPREP_SSE2_FORMS
      // The bytes below 14 are those the first test lets through.
      {"firstLineByte", upTo(80, 16, 16), 80, TEXT_BYTES, "\r\n\0\x01\x0c\x0e\x80\xff"sv,
       compareLineByte},
      {"copyBlanking", {80}, 128, "AZaz09 \x01\x7f"sv, "\x80\xff\x00 "sv, compareCopyBlanking},
      {"threeDigitFields", upTo(8, 1), 32, "0123456789"sv, "/: -\0\x80\xb0\xb9\xff"sv,
       compareThreeDigitFields},
      {"storeCells", upTo(80), 80, TEXT_BYTES, "\0\x07\x80\xff"sv, compareStoreCells},
      {"copyChunk", {16}, 32, TEXT_BYTES, "\0\x1f \x7e\x7f\x80\xa0\xff"sv, compareCopyChunk},
#endif
  };
  (void)TEXT_BYTES;
  return checks;
}

}  // namespace rosterprep::testing
