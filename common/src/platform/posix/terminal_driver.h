// The console driver for an interactive terminal: raw keyboard input, the screen drawn in the
// terminal's top-left 80 x 25 cells with ANSI escape sequences (24 of its rows on a terminal
// of 24 rows, a notice instead while the terminal is smaller: ScreenWindow), the terminal's
// settings restored at the end; and the process-wide pieces that go with it (which streams are
// terminals, signals).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/console/console.h"
#include "common/console/key_decoder.h"
#include "common/console/screen_window.h"

namespace rosterprep {

class TerminalDriver : public ScreenDriver, private WindowSystem {
 public:
  // Keys from `input`, the drawing to `output`: both the same terminal, open for the run.
  explicit TerminalDriver(int input = STANDARD_INPUT, int output = STANDARD_OUTPUT);
  ~TerminalDriver() override;  // restores the terminal when finish was not reached
  TerminalDriver(const TerminalDriver&) = delete;
  TerminalDriver& operator=(const TerminalDriver&) = delete;

  // Raw mode and the cursor position read from the terminal, or the size notice when it is
  // smaller than 80 x 24. False with `problem` set, and nothing written, when the terminal has
  // no settings to change.
  bool start(std::string& problem) override;

  ConsoleCursor startCursor() override { return start_; }
  void discardTypeAhead() override;
  Key readKey() override;
  void bell() override;
  // Draws the screen, or leaves it to be drawn once the terminal is large enough again.
  void show(const Screen& screen) override;
  // The last drawing and the cursor below it; in a terminal too small, the screen's rows as
  // plain lines in place of the notice.
  void finish(const Screen& screen) override;

  static constexpr int STANDARD_INPUT = 0;
  static constexpr int STANDARD_OUTPUT = 1;

 private:
  // The system's side of ScreenWindow.
  WindowSize readWindowSize() override;
  bool takeSizeChange() override;
  void showNotice(const std::string& notice) override;
  void drawScreen(const Screen& screen, ShownFrame& shown) override;
  void placeEndCursor(int row, ShownFrame& shown) override;
  void writeOverNotice(std::string_view lines) override;
  bool waitWhileTooSmall() override;

  // Takes in what the terminal has sent so far, without waiting; keeps an interrupt key.
  void drainInput();
  // Reads the terminal's answer to a cursor position request; false when none came in time.
  bool readCursorReport(int& row, int& column);
  enum class Wait { keys, resized, timedOut };
  // Waits until keys come in or the terminal's size changes (`timeoutMs` -1: no time limit);
  // a change of size is taken in before it returns. timedOut also when the wait failed.
  Wait waitForInput(int timeoutMs);
  void prepareEndMove(const Screen& screen);
  // While the notice shows, a signal from now on leaves the screen's rows (none for a null
  // screen) in its place.
  void prepareEndOverNotice(const Screen* screen);
  void writeOut();
  void restoreTerminal();

  int input_;
  int output_;
  ScreenWindow window_{*this};
  std::string out_;            // one write's bytes, reused
  std::string endOverNotice_;  // what a signal writes in place of the notice, reused
  std::array<unsigned char, 64> bytes_{};
  int inputStart_ = 0;
  int inputEnd_ = 0;
  KeyDecoder decoder_;
  bool interruptPending_ = false;
  bool inputEnded_ = false;
  ConsoleCursor start_;
  int terminalRows_ = SCREEN_ROWS;
};

// The controlling terminal opened for writing, or -1.
int openControllingTerminal();

// On every signal that ends a run (ending_signals.h: an interrupt, termination or hang-up, a
// broken output pipe, a timer, ...): the terminal's settings back, `discard` called, and exit
// code EXIT_BY_SIGNAL + the signal, or EXIT_OUTPUT_WRITTEN when `outputInPlace` says the run's
// output is in place already. Both must be async-signal-safe.
void installEndingSignals(void (*discard)(), bool (*outputInPlace)());

}  // namespace rosterprep
