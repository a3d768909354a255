// A report's standard output as it is made: held, and handed on to its writer a block at a
// time, so that a report of any length takes no more memory than a block.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rosterprep {

class ReportOutput {
 public:
  // Takes the next bytes of the report, and once more at its end with `last` set (the last
  // bytes, or none) so that it writes them through: 0, or the system's error number (-1 when
  // it gave none) when they could not be written.
  using Writer = int (*)(void* context, std::string_view bytes, bool last);
  // The bytes held before they are handed on.
  static constexpr std::size_t BLOCK_BYTES = 64 * 1024;

  // Without a writer every byte is held, for the tests to read.
  ReportOutput() = default;
  ReportOutput(Writer writer, void* context);

  void add(std::string_view bytes);
  // The bytes not yet handed on (without a writer: the whole report).
  const std::string& held() const { return held_; }
  // Drops the bytes not yet handed on: a report that fails part way writes no more of itself.
  void discardHeld() { held_.clear(); }
  // Hands on what is held, written through: false when this or an earlier write failed.
  bool finish();
  // Whether a write has failed; nothing more is handed on from then on.
  bool failed() const { return error_ != 0; }
  // The error number of the write that failed, 0 for none.
  int error() const { return error_; }

 private:
  void handOn(bool last);

  Writer writer_ = nullptr;
  void* context_ = nullptr;
  std::string held_;
  int error_ = 0;
};

}  // namespace rosterprep
