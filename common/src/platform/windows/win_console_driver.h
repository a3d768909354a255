// The console driver for a Windows console: key events read from the console's input, the
// screen drawn in 80 x 25 cells of its screen buffer as the glyphs of code page 437, the
// console's modes and input code page restored at the end; and the process-wide pieces around it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/console.h"
#include "common/shown_frame.h"

namespace rosterprep {

// One cell as the console's screen buffer holds it (the layout of CHAR_INFO).
struct ConsoleCell {
  char16_t character = 0;  // the glyph of the byte
  std::uint16_t attributes = 0;
  friend bool operator==(const ConsoleCell&, const ConsoleCell&) = default;
};

class WinConsoleDriver : public ScreenDriver {
 public:
  // Drives the console behind these handles (a HANDLE each).
  WinConsoleDriver(void* input, void* output);
  ~WinConsoleDriver() override;  // restores the console when finish was not reached
  WinConsoleDriver(const WinConsoleDriver&) = delete;
  WinConsoleDriver& operator=(const WinConsoleDriver&) = delete;

  // Key input without echo or line editing in code page 437, the screen's place in the buffer.
  // False with `problem` set, and nothing changed, when the console window is smaller than
  // 80 x 25 or its settings cannot be read.
  bool start(std::string& problem) override;

  ConsoleCursor startCursor() override { return start_; }
  void discardTypeAhead() override;
  Key readKey() override;
  void bell() override;
  void show(const Screen& screen) override;
  void finish(const Screen& screen) override;

  // Why the driver ended the program (the console became too small), or empty.
  const std::string& endMessage() const override { return shown_.sizeMessage; }
  // The row of the console's screen buffer that shows the screen's row 0.
  int originRow() const { return origin_; }

 private:
  void checkSize();
  // Moves the screen's rows up by `rows` in the buffer, as printing past the last row does.
  void scrollUp(int rows);
  void render(const Screen& screen);
  // Writes the cells of rows `row` to `lastRow`, columns `firstColumn` to `endColumn` - 1.
  void writeCells(int row, int firstColumn, int lastRow, int endColumn);
  void placeCursor(ConsoleCursor cursor);
  void restoreConsole();

  void* input_;
  void* output_;
  bool started_ = false;
  int origin_ = 0;
  int bufferColumns_ = 0;
  int bufferRows_ = 0;
  ShownFrame shown_;
  std::array<ConsoleCell, SCREEN_ROWS * SCREEN_COLUMNS> frame_{};  // the cells of one write
  const Screen* lastScreen_ = nullptr;
  Key repeatedKey_;
  int repeatsLeft_ = 0;
  bool interruptPending_ = false;
  bool inputEnded_ = false;
  bool sizeChanged_ = false;
  ConsoleCursor start_;
};

// Whether standard input and standard output both are a console.
bool standardStreamsAreConsole();

// On Ctrl-C, Ctrl-Break, the console window closed or the session ending: the console's
// settings back, `discard` called, exit code 130 (129 when closed, 143 at the session's end).
void installEndingHandler(void (*discard)());

}  // namespace rosterprep
