// What the fuzz targets share: a failed check that stops the run with the input saved, a
// scratch folder per process, whole files in and out, and the reading rule of line pieces
// written out afresh so that the library's reader can be compared with it.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "common/files/status.h"

namespace rosterprep::fuzz {

// Reports the broken invariant and aborts, which libFuzzer reports as a crash with the input.
[[noreturn]] inline void failCheck(const char* file, int line, const char* what) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
  std::abort();
}

#define FUZZ_CHECK(condition) \
  ((condition) ? (void)0 : ::rosterprep::fuzz::failCheck(__FILE__, __LINE__, #condition))

// A folder of this process's own, made on first use and removed when the process exits.
inline const std::string& scratchFolder() {
  // The exit handler runs after the string is gone, so it removes the folder by this copy.
  static char removedAtExit[4096];
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/rosterprep-fuzz-XXXXXX";
    if (pattern.size() >= sizeof removedAtExit || mkdtemp(pattern.data()) == nullptr) {
      failCheck(__FILE__, __LINE__, "cannot make the scratch folder");
    }
    std::memcpy(removedAtExit, pattern.c_str(), pattern.size() + 1);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(removedAtExit, ignored);
    });
    return pattern;
  }();
  return folder;
}

inline void writeWholeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  FUZZ_CHECK(out.good());
}

inline std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  FUZZ_CHECK(in.good());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Buffer sizes the targets pick from by input length, so that both the byte-at-a-time refill
// and the usual large buffer are run, each input always with the same one. An input of 160
// bytes gets a buffer of 160: two lines of 79 leave exactly one piece's 80 bytes at its end.
inline std::size_t bufferBytesFor(std::size_t inputSize) {
  static constexpr std::size_t SIZES[] = {1, 2, 3, 7, 64, 64 * 1024, 160};
  return SIZES[inputSize % std::size(SIZES)];
}

struct Piece {
  std::string text;
  OpStatus status = STATUS_OK;
};

// The pieces a reader hands out for a file of `bytes`, through the first one with status 99:
// each takes at most 80 bytes; CR and NUL end it, LF is skipped but counted, and a piece whose
// count reaches 80 on a stored byte ends with 96.
inline std::vector<Piece> expectedPieces(std::string_view bytes) {
  std::vector<Piece> pieces;
  std::size_t at = 0;
  for (;;) {
    Piece piece;
    int taken = 0;
    for (;;) {
      if (at == bytes.size()) {
        piece.status = STATUS_END_OF_FILE;
        break;
      }
      char byte = bytes[at++];
      ++taken;
      if (byte == '\r' || byte == '\0') break;
      if (byte == '\n') continue;
      piece.text += byte;
      if (taken >= 80) {
        piece.status = STATUS_LINE_FULL;
        break;
      }
    }
    pieces.push_back(piece);
    if (piece.status == STATUS_END_OF_FILE) return pieces;
  }
}

// Whether every LF of `bytes` directly follows a CR (an LF as the first byte does not).
inline bool expectedCrLfOnly(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return false;
  }
  return true;
}

// The whole-number reading of a text: "-" at most once and first, then 1 to 5 digits,
// magnitude at most 32767; anything else gives 0.
inline int expectedInteger(std::string_view text) {
  std::size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
  std::size_t digits = text.size() - first;
  if (digits < 1 || digits > 5) return 0;
  int magnitude = 0;
  for (std::size_t i = first; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    magnitude = magnitude * 10 + (text[i] - '0');
  }
  if (magnitude > 32767) return 0;
  return first == 1 ? -magnitude : magnitude;
}

// The reading of a three-column number field: one leading blank dropped, then as above.
inline int expectedFieldNumber(std::string_view text) {
  if (!text.empty() && text[0] == ' ') text.remove_prefix(1);
  return expectedInteger(text);
}

// The whole-number test of a typed line: whether it is one, and its value. Unlike the
// reading above, a lone "-" is a number (0) here.
inline bool expectedWholeNumber(std::string_view line, int& value) {
  if (line == "-") {
    value = 0;
    return true;
  }
  std::size_t first = !line.empty() && line[0] == '-' ? 1 : 0;
  std::size_t digits = line.size() - first;
  if (digits < 1 || digits > 5) return false;
  int magnitude = 0;
  for (std::size_t i = first; i < line.size(); ++i) {
    if (line[i] < '0' || line[i] > '9') return false;
    magnitude = magnitude * 10 + (line[i] - '0');
  }
  if (magnitude > 32767) return false;
  value = first == 1 ? -magnitude : magnitude;
  return true;
}

}  // namespace rosterprep::fuzz
