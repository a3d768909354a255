// What both screen drivers, the terminal's and the Windows console's, do the same way around
// their system's calls: the window's size followed (the notice while it is too small, the
// screen drawn again once it is large enough, 24 or 25 of its rows in view), the wait for it
// to grow before a key is read, and the end of the run, which never waits. A driver gives its
// system's side as a WindowSystem; the protocol is ScreenWindow.
#pragma once

#include <string>
#include <string_view>

#include "common/console/screen.h"
#include "common/console/shown_frame.h"

namespace rosterprep {

// How a program meets its user, from what its standard streams are.
enum class StreamsMode {
  scripted,      // answers from standard input, the screen log to standard output
  screen,        // both are the terminal (the console): keys and the drawing
  screenAndLog,  // keys on standard input, the drawing on the process's own terminal (console),
                 // the screen log to standard output
};
// Defined by each system's screen driver.
StreamsMode standardStreamsMode();

// A window's size in cells; 0 for what could not be read.
struct WindowSize {
  int columns = 0;
  int rows = 0;
};

// The calls of one system that the protocol makes.
class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  // Reads the window's size now.
  virtual WindowSize readWindowSize() = 0;
  // Whether the window's size changed since this was last asked, as far as the system has
  // told; the change is taken in when it returns true.
  virtual bool takeSizeChange() = 0;
  // Clears the window and shows `notice` at its top left.
  virtual void showNotice(const std::string& notice) = 0;
  // Brings the window up to date with `screen` from what `shown` says it shows (after the
  // notice: the notice gone first); `shown` becomes what the window shows.
  virtual void drawScreen(const Screen& screen, ShownFrame& shown) = 0;
  // Leaves the cursor at column 0 of the screen's `row` (endRow), in the view of `shown`.
  virtual void placeEndCursor(int row, ShownFrame& shown) = 0;
  // Erases the notice and writes `lines` (UTF-8, each ended by CR LF) from the window's top
  // left, as plain output that leaves the cursor below them.
  virtual void writeOverNotice(std::string_view lines) = 0;
  // While the window is too small: waits for one key or change of size, dropping every key but
  // an interrupt and taking a change of size in through ScreenWindow::sizeChanged. False, and
  // no wait, once an interrupt or the end of input is pending.
  virtual bool waitWhileTooSmall() = 0;
};

class ScreenWindow {
 public:
  explicit ScreenWindow(WindowSystem& system) : system_(system) {}

  // Reads the window's size at start: true when it is large enough, else the notice shows.
  bool start();
  // The window's size changed: the notice when it is too small (again only for another size),
  // else every cell the program set drawn again, in the view of the new size.
  void sizeChanged();
  // Draws the screen, or leaves it to be drawn once the window is large enough again.
  void show(const Screen& screen);
  // Before a key is read: waits while the window is too small, until it grows or an interrupt
  // or the end of input comes.
  void waitUntilLargeEnough();
  // The program ends: the last screen shown and the cursor below it; in a window too small the
  // notice erased and the screen's rows written as plain lines instead, without waiting.
  void finish(const Screen& screen);

  bool tooSmall() const { return shown_.tooSmall; }
  ShownFrame& shown() { return shown_; }
  // The screen last handed to show or finish, or null.
  const Screen* lastScreen() const { return lastScreen_; }

 private:
  WindowSystem& system_;
  ShownFrame shown_;
  const Screen* lastScreen_ = nullptr;
};

// The screen's rows from its first row the program wrote on to the cursor's row, as the
// typed run's log shows them (UTF-8 glyphs, trailing blanks dropped), each ended by CR LF;
// the cursor's row only when it is not blank, so that what follows starts where a run's end
// leaves the cursor (endRow). Rows above the first the program set a cell on show what the
// window held before the program, which the notice cleared: they are left out.
std::string screenAsLines(const Screen& screen);

}  // namespace rosterprep
