// The console driver for a Windows console: key events read from the console's input, the
// screen drawn in 80 x 25 cells of its screen buffer as the glyphs of code page 437 (24 of its
// rows in a window of 24 rows, a notice instead while the window is smaller: ScreenWindow),
// the console's modes and input code page restored at the end; and the process-wide pieces
// around it.
#pragma once

#include <string>
#include <string_view>

#include "common/console/console.h"
#include "common/console/console_render.h"
#include "common/console/log_writer.h"
#include "common/console/screen_window.h"

struct _COORD;

namespace rosterprep {

class WinConsoleDriver : public ScreenDriver, private WindowSystem {
 public:
  // Drives the console behind these handles (a HANDLE each).
  WinConsoleDriver(void* input, void* output);
  ~WinConsoleDriver() override;  // restores the console when finish was not reached
  WinConsoleDriver(const WinConsoleDriver&) = delete;
  WinConsoleDriver& operator=(const WinConsoleDriver&) = delete;

  // Key input without echo or line editing in code page 437, the screen's place in the buffer;
  // the size notice when the console window is smaller than 80 x 24. False with `problem` set,
  // and nothing changed, when the console's settings cannot be read.
  bool start(std::string& problem) override;

  ConsoleCursor startCursor() override { return start_; }
  void discardTypeAhead() override;
  Key readKey() override;
  void bell() override;
  // Draws the screen, or leaves it to be drawn once the window is large enough again.
  void show(const Screen& screen) override;
  // The last drawing and the cursor below it; in a window too small, the screen's rows as
  // plain lines in place of the notice.
  void finish(const Screen& screen) override;

  // The notice the window shows while it is too small, or empty.
  const std::string& notice() { return window_.shown().sizeMessage; }
  // The row of the console's screen buffer that shows the screen's first row in view (row 0,
  // or row 1 once a window of 24 rows shows rows 1 to 24).
  int originRow() const { return origin_; }

 private:
  // The system's side of ScreenWindow.
  WindowSize readWindowSize() override;
  bool takeSizeChange() override;
  void showNotice(const std::string& notice) override;
  void drawScreen(const Screen& screen, ShownFrame& shown) override;
  void placeEndCursor(int row, ShownFrame& shown) override;
  void writeOverNotice(std::string_view lines) override;
  bool waitWhileTooSmall() override;

  // Where the notice starts in the buffer (a COORD).
  struct _COORD noticeAt() const;
  // Blanks the cells of the notice.
  void eraseNotice();
  // Reads one input event: true with `key` and its count for a key, false for anything else
  // (a change of size is taken in here).
  bool readEvent(Key& key, int& repeats);
  // Moves the screen's `viewRows` rows in view up by `rows` in the buffer, as printing past the
  // last row does.
  void scrollUp(int rows, int viewRows);
  // The same in the console only: the shown frame is scrolled by the caller.
  void scrollBuffer(int rows, int viewRows);
  // Makes the calls of the screen's drawing (renderConsole).
  void render(const Screen& screen);
  void prepareEndRow(const Screen& screen);
  // While the notice shows, an ending event from now on leaves the screen's rows (none for a
  // null screen) in its place.
  void prepareEndOverNotice(const Screen* screen);
  // Writes one block of the drawing's cells.
  void writeCells(const CellBlock& block);
  // The buffer row that shows the screen's `row`.
  int bufferRow(int row);
  void placeCursor(ConsoleCursor cursor);
  void moveCursor(ConsoleCursor cursor);
  void restoreConsole();

  void* input_;
  void* output_;
  bool started_ = false;
  int origin_ = 0;
  int bufferColumns_ = 0;
  int bufferRows_ = 0;
  ScreenWindow window_{*this};
  ConsoleDrawing drawing_;
  Key repeatedKey_;
  int repeatsLeft_ = 0;
  bool interruptPending_ = false;
  bool inputEnded_ = false;
  bool sizeChanged_ = false;
  ConsoleCursor start_;
  int noticeColumn_ = 0;  // where the size notice starts in the buffer
  int noticeRow_ = 0;
};

// The process's console output opened for reading and writing (a HANDLE), or null.
void* openConsoleOutput();

// Whether the handle (a HANDLE) is a console.
bool isConsole(void* handle);

// A scripted run's log written to a console (a HANDLE) as the characters of its UTF-8 text, so
// that each glyph shows as on the screen whatever the console's code page; a file or a pipe
// gets the UTF-8 bytes themselves.
class ConsoleLogOutput : public LogOutput {
 public:
  explicit ConsoleLogOutput(void* console) : console_(console) {}
  void write(std::string_view text) override;
  void flush() override {}  // every write goes straight to the console

 private:
  void* console_;
  std::wstring characters_;  // kept from one write to the next
};

// On Ctrl-C, Ctrl-Break, the console window closed or the session ending: the console's
// settings back, `discard` called, EXIT_INTERRUPTED (EXIT_HUNG_UP when closed, EXIT_TERMINATED
// at the session's end), or EXIT_OUTPUT_WRITTEN when `outputInPlace` says the run's output is
// in place already.
void installEndingHandler(void (*discard)(), bool (*outputInPlace)());

}  // namespace rosterprep
