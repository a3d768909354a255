/*
 * Runs the plain and the SSE2 form of a fast path on the same bytes and words the first difference
 * between them. twinChecks gives the table: a caller takes a row, makes an input of its inputBytes
 * and calls compare at each of its sizes. The compare functions exist only where
 * ROSTERPREP_SSE2_FORMS is defined; elsewhere the table is empty.
 */
#include "common/testing/fast_twins.h"

#include <array>
#include <cstring>

#include "common/text/fast_bytes.h"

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
// Turns the run-time size into the template argument the kernels need. Any size not listed runs as
// 80, so the input must then hold 80 bytes.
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

constexpr std::size_t DIGIT_FIELD_BYTES = 32;
std::string compareThreeDigitFields(const unsigned char* input, std::size_t count) {
  // All 32 bytes are copied whatever the count, so an input must be that long even for one field.
  std::vector<char> fields(input, input + DIGIT_FIELD_BYTES);
  std::array<Integer, fast::DIGIT_FIELDS_MAX> plain{};
  std::array<Integer, fast::DIGIT_FIELDS_MAX> sse2{};
  const int n = static_cast<int>(count);
  bool plainDigits = fast::threeDigitFieldsPlain(fields.data(), n, plain.data());
  bool sse2Digits = fast::threeDigitFieldsSse2(fields.data(), n, sse2.data());
  std::string d = differs("all digits", int{plainDigits}, int{sse2Digits});
  // Values count only when both forms found digits throughout; after a refusal the arrays may
  // differ without being reported.
  for (int k = 0; d.empty() && plainDigits && k < n; ++k) {
    d = differs(("field " + std::to_string(k + 1)).c_str(), int{plain[k]}, int{sse2[k]});
  }
  return d;
}

// 16 cells, a character and an attribute byte each.
std::string compareCopyChunk(const unsigned char* input, std::size_t) {
  // The size is ignored because a chunk has a fixed length; the table lists one size so that the
  // check runs once per input.
  std::vector<Cell> cells(fast::CHUNK_CELLS);
  for (int i = 0; i < fast::CHUNK_CELLS; ++i) cells[i] = Cell{input[2 * i], input[2 * i + 1]};
  std::array<char, fast::CHUNK_CELLS> plainBytes{};
  std::array<char, fast::CHUNK_CELLS> sse2Bytes{};
  fast::ChunkKinds plain = fast::copyChunkPlain(cells.data(), plainBytes.data());
  fast::ChunkKinds sse2 = fast::copyChunkSse2(cells.data(), sse2Bytes.data());
  std::string d = differs("printable", plain.printable, sse2.printable);
  if (d.empty()) d = differs("blank", plain.blank, sse2.blank);
  // Reached with d empty only if both kinds agree, so the report names the first byte that
  // differs, counted from 0.
  for (int i = 0; d.empty() && i < fast::CHUNK_CELLS; ++i) {
    d = differs(("byte " + std::to_string(i)).c_str(), int{plainBytes[i]}, int{sse2Bytes[i]});
  }
  return d;
}

// Both ends are included: upTo(80, 16, 16) gives 16, 32, 48, 64 and 80, the very sizes
// compareLineByte tells apart.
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
  // Built on the first call and kept, so the returned reference stays valid. The odd bytes need
  // the sv suffix: their length then comes from the literal, where a plain C string would end at
  // the first zero byte.
  static const std::vector<TwinCheck> checks = {
#ifdef ROSTERPREP_SSE2_FORMS
      // The bytes below 14 are those the first test lets through.
      {"firstLineByte", upTo(80, 16, 16), 80, TEXT_BYTES, "\r\n\0\x01\x0c\x0e\x80\xff"sv,
       compareLineByte},
      {"threeDigitFields", upTo(8, 1), 32, "0123456789"sv, "/: -\0\x80\xb0\xb9\xff"sv,
       compareThreeDigitFields},
      {"copyChunk", {16}, 32, TEXT_BYTES, "\0\x1f \x7e\x7f\x80\xa0\xff"sv, compareCopyChunk},
#endif
  };
  (void)TEXT_BYTES;
  return checks;
}

}  // namespace rosterprep::testing
