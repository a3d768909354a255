// The console driver for an interactive terminal: raw keyboard input, the screen drawn in the
// terminal's top-left 80 x 25 cells with ANSI escape sequences, the terminal's settings
// restored at the end; and the process-wide pieces that go with it (terminal test, signals).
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
  TerminalDriver();
  ~TerminalDriver() override;  // restores the terminal when finish was not reached
  TerminalDriver(const TerminalDriver&) = delete;
  TerminalDriver& operator=(const TerminalDriver&) = delete;

  // Raw mode and the cursor position read from the terminal. False with `problem` set, and
  // nothing written, when the terminal is smaller than 80 x 25 or has no settings to change.
  bool start(std::string& problem) override;

  ConsoleCursor startCursor() override { return start_; }
  void discardTypeAhead() override;
  Key readKey() override;
  void bell() override;
  void show(const Screen& screen) override;
  void finish(const Screen& screen) override;

  // Why the driver ended the program (the terminal became too small), or empty.
  const std::string& endMessage() const override { return shown_.sizeMessage; }

 private:
  // Takes in what the terminal has sent so far, without waiting; keeps an interrupt key.
  void drainInput();
  // Reads the terminal's answer to a cursor position request; false when none came in time.
  bool readCursorReport(int& row, int& column);
  void checkSize();
  void writeOut();
  void restoreTerminal();

  ShownFrame shown_;
  const Screen* lastScreen_ = nullptr;
  std::string out_;  // one write's bytes, reused
  std::array<unsigned char, 64> input_{};
  int inputStart_ = 0;
  int inputEnd_ = 0;
  KeyDecoder decoder_;
  bool interruptPending_ = false;
  bool inputEnded_ = false;
  ConsoleCursor start_;
  int terminalRows_ = SCREEN_ROWS;
};

// Whether standard input and standard output both are terminals.
bool standardStreamsAreTerminals();

// On an interrupt, termination or hang-up signal, or a broken output pipe: the terminal's
// settings back, `discard` called (it must be async-signal-safe), exit code 128 + the signal.
void installEndingSignals(void (*discard)());

}  // namespace rosterprep
