// The console driver for a Windows console: key events read from the console's input, the
// screen drawn in 80 x 25 cells of its screen buffer as the glyphs of code page 437, the
// console's modes and input code page restored at the end; and the process-wide pieces around it.
#pragma once

#include <string>
#include <string_view>

#include "common/console.h"
#include "common/console_render.h"
#include "common/log_writer.h"
#include "common/shown_frame.h"

struct _CONSOLE_SCREEN_BUFFER_INFO;

namespace rosterprep {

class WinConsoleDriver : public ScreenDriver {
 public:
  // Drives the console behind these handles (a HANDLE each).
  WinConsoleDriver(void* input, void* output);
  ~WinConsoleDriver() override;  // restores the console when finish was not reached
  WinConsoleDriver(const WinConsoleDriver&) = delete;
  WinConsoleDriver& operator=(const WinConsoleDriver&) = delete;

  // Key input without echo or line editing in code page 437, the screen's place in the buffer;
  // the size notice when the console window is smaller than 80 x 25. False with `problem` set,
  // and nothing changed, when the console's settings cannot be read.
  bool start(std::string& problem) override;

  ConsoleCursor startCursor() override { return start_; }
  void discardTypeAhead() override;
  Key readKey() override;
  void bell() override;
  // Draws the screen, or leaves it to be drawn once the window is large enough again.
  void show(const Screen& screen) override;
  // The last drawing, waiting for a window large enough to show it.
  void finish(const Screen& screen) override;

  // The notice the window shows while it is too small, or empty.
  const std::string& notice() const { return shown_.sizeMessage; }
  // The row of the console's screen buffer that shows the screen's row 0.
  int originRow() const { return origin_; }

 private:
  // Reads the window's size after a change: the notice when it is too small, else everything
  // drawn again.
  void checkSize();
  // Clears the window (too small, as `info` says) and writes the notice at its top left.
  void showSizeNotice(const _CONSOLE_SCREEN_BUFFER_INFO& info);
  // Waits, ignoring every key but the interrupt, while the window is too small.
  void waitUntilLargeEnough();
  // Reads one input event: true with `key` and its count for a key, false for anything else
  // (a change of size is taken in here).
  bool readEvent(Key& key, int& repeats);
  // Moves the screen's rows up by `rows` in the buffer, as printing past the last row does.
  void scrollUp(int rows);
  // The same in the console only: the shown frame is scrolled by the caller.
  void scrollBuffer(int rows);
  // Makes the calls of the screen's drawing (renderConsole).
  void render(const Screen& screen);
  void prepareEndRow(const Screen& screen);
  // Writes one block of the drawing's cells.
  void writeCells(const CellBlock& block);
  void placeCursor(ConsoleCursor cursor);
  void moveCursor(ConsoleCursor cursor);
  void restoreConsole();

  void* input_;
  void* output_;
  bool started_ = false;
  int origin_ = 0;
  int bufferColumns_ = 0;
  int bufferRows_ = 0;
  ShownFrame shown_;
  ConsoleDrawing drawing_;
  const Screen* lastScreen_ = nullptr;
  Key repeatedKey_;
  int repeatsLeft_ = 0;
  bool interruptPending_ = false;
  bool inputEnded_ = false;
  bool sizeChanged_ = false;
  bool programEnding_ = false;  // an interrupt or the end of input was handed out
  ConsoleCursor start_;
  int noticeColumn_ = 0;  // where the size notice starts in the buffer
  int noticeRow_ = 0;
};

// How a program meets its user, from what its standard streams are.
enum class StreamsMode {
  scripted,       // answers from standard input, the screen log to standard output
  console,        // both are the console: keys and the drawing
  consoleAndLog,  // keys from the console on standard input, the drawing on the process's
                  // console (CONOUT$), the screen log to standard output
};
StreamsMode standardStreamsMode();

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
