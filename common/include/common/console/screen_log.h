// The plain log of what the screen shows: each row as one line of UTF-8 glyphs when the cursor
// leaves it, trailing blanks dropped; a line holding a form feed where the screen was cleared.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "common/console/console.h"

namespace rosterprep {

// The most bytes of one logged row: a glyph takes at most three bytes of UTF-8, then LF.
inline constexpr std::size_t ROW_LINE_MAX = SCREEN_COLUMNS * 3 + 1;
// The row as one log line in `out`: the glyphs up to its last character that is neither a
// blank nor 0, then LF; the length. rowLineByRule is the rule, cell by cell over the whole
// row; rowLine, the fast path the tests hold to it, reads sixteen cells at a time and only as
// far as column `written` (Screen::writtenColumns), and leaves a row holding any byte but
// printable ASCII to the rule.
std::size_t rowLine(const ScreenRow& row, int written, char* out);
std::size_t rowLineByRule(const ScreenRow& row, char* out);

class ScreenLog : public RowObserver {
 public:
  void rowLeft(const ScreenRow& row, int written) override {
    if (buffer_.size() - used_ < ROW_LINE_MAX) grow();
    used_ += rowLine(row, written, buffer_.data() + used_);
  }
  void screenCleared() override;
  // The end of the program: the cursor's row is logged when it is not blank.
  void finishScreen(const Screen& screen);

  // What has been logged since the last clearText; valid until the log changes.
  std::string_view text() const { return std::string_view(buffer_.data(), used_); }
  // Empties the log (keeping its storage) after its text was written out.
  void clearText() { used_ = 0; }

 private:
  void grow();

  // Each line is made in place: the buffer keeps room for the longest line past what is used.
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

}  // namespace rosterprep
