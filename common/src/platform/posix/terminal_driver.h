// The console driver for an interactive terminal: raw keyboard input, the screen drawn in the
// terminal's top-left 80 x 25 cells with ANSI escape sequences (a notice instead while the
// terminal is smaller), the terminal's settings restored at the end; and the process-wide
// pieces that go with it (which streams are terminals, signals).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/console.h"
#include "common/key_decoder.h"
#include "common/shown_frame.h"

namespace rosterprep {

class TerminalDriver : public ScreenDriver {
 public:
  // Keys from `input`, the drawing to `output`: both the same terminal, open for the run.
  explicit TerminalDriver(int input = STANDARD_INPUT, int output = STANDARD_OUTPUT);
  ~TerminalDriver() override;  // restores the terminal when finish was not reached
  TerminalDriver(const TerminalDriver&) = delete;
  TerminalDriver& operator=(const TerminalDriver&) = delete;

  // Raw mode and the cursor position read from the terminal, or the size notice when it is
  // smaller than 80 x 25. False with `problem` set, and nothing written, when the terminal has
  // no settings to change.
  bool start(std::string& problem) override;

  ConsoleCursor startCursor() override { return start_; }
  void discardTypeAhead() override;
  Key readKey() override;
  void bell() override;
  // Draws the screen, or leaves it to be drawn once the terminal is large enough again.
  void show(const Screen& screen) override;
  // The last drawing, waiting for a terminal large enough to show it.
  void finish(const Screen& screen) override;

  static constexpr int STANDARD_INPUT = 0;
  static constexpr int STANDARD_OUTPUT = 1;

 private:
  // Takes in what the terminal has sent so far, without waiting; keeps an interrupt key.
  void drainInput();
  // Reads the terminal's answer to a cursor position request; false when none came in time.
  bool readCursorReport(int& row, int& column);
  enum class Wait { keys, resized, timedOut };
  // Waits until keys come in or the terminal's size changes (`timeoutMs` -1: no time limit);
  // a change of size is taken in before it returns. timedOut also when the wait failed.
  Wait waitForInput(int timeoutMs);
  // Reads the terminal's size after a change: the notice when it is too small, else
  // everything drawn again.
  void checkSize();
  void prepareEndMove(const Screen& screen);
  // Waits, ignoring every key but the interrupt, while the terminal is too small.
  void waitUntilLargeEnough();
  void writeOut();
  void restoreTerminal();

  int input_;
  int output_;
  ShownFrame shown_;
  const Screen* lastScreen_ = nullptr;
  std::string out_;  // one write's bytes, reused
  std::array<unsigned char, 64> bytes_{};
  int inputStart_ = 0;
  int inputEnd_ = 0;
  KeyDecoder decoder_;
  bool interruptPending_ = false;
  bool inputEnded_ = false;
  bool programEnding_ = false;  // an interrupt or the end of input was handed out
  ConsoleCursor start_;
  int terminalRows_ = SCREEN_ROWS;
};

// How a program meets its user, from what its standard streams are.
enum class StreamsMode {
  scripted,        // answers from standard input, the screen log to standard output
  terminal,        // both are the terminal: keys and the drawing
  terminalAndLog,  // keys from the terminal on standard input, the drawing on the controlling
                   // terminal, the screen log to standard output
};
StreamsMode standardStreamsMode();

// The controlling terminal opened for writing, or -1.
int openControllingTerminal();

// On every signal that ends a run (ending_signals.h: an interrupt, termination or hang-up, a
// broken output pipe, a timer, ...): the terminal's settings back, `discard` called, and exit
// code EXIT_BY_SIGNAL + the signal, or EXIT_OUTPUT_WRITTEN when `outputInPlace` says the run's
// output is in place already. Both must be async-signal-safe.
void installEndingSignals(void (*discard)(), bool (*outputInPlace)());

}  // namespace rosterprep
