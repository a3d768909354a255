// A console driver for tests: hands out scripted answer lines as keys and keeps the screen
// log the scripted driver would write, so a whole dialogue can be compared as one text; and a
// screen's row as the bytes tests compare.
#pragma once

#include <string>
#include <vector>

#include "common/console/console.h"
#include "common/console/screen_log.h"

namespace rosterprep {

class TestConsole : public ConsoleDriver {
 public:
  // Each line's characters are typed, then Enter; after the last line input ends.
  explicit TestConsole(std::vector<std::string> lines, ConsoleCursor start = {});

  ConsoleCursor startCursor() override { return start_; }
  void discardTypeAhead() override {}
  Key readKey() override;
  void bell() override { ++bells_; }
  void show(const Screen&) override {}
  void finish(const Screen& screen) override;
  RowObserver* rowObserver() override { return &log_; }

  // The log so far: rows as the cursor left them, "\f" lines for cleared screens, and after
  // finish the cursor's row when it is not blank.
  std::string_view transcript() const { return log_.text(); }
  // Lines typed to their Enter.
  int linesRead() const { return linesRead_; }
  int bells() const { return bells_; }
  int finishes() const { return finishes_; }

 private:
  std::vector<std::string> lines_;
  ConsoleCursor start_;
  ScreenLog log_;
  std::size_t nextLine_ = 0;
  std::size_t nextCharacter_ = 0;
  int linesRead_ = 0;
  int bells_ = 0;
  int finishes_ = 0;
};

// The 80 bytes of the screen's row `row`.
std::string rowBytes(const Screen& screen, int row);

}  // namespace rosterprep
