// The plain log of what the screen shows: each row as one line of UTF-8 glyphs when the cursor
// leaves it, trailing blanks dropped; a line holding a form feed where the screen was cleared.
#pragma once

#include <string>

#include "common/console.h"

namespace rosterprep {

class ScreenLog : public RowObserver {
 public:
  void rowLeft(const ScreenRow& row) override;
  void screenCleared() override;
  // The end of the program: the cursor's row is logged when it is not blank.
  void finishScreen(const Screen& screen);

  // What has been logged since the last clearText.
  const std::string& text() const { return text_; }
  // Empties the log (keeping its storage) after its text was written out.
  void clearText() { text_.clear(); }

 private:
  std::string text_;
};

}  // namespace rosterprep
