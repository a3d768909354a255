#include "common/console/screen_window.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "common/console/screen.h"
#include "common/console/shown_frame.h"

namespace rosterprep {
namespace {

void print(Screen& screen, std::string_view text) {
  for (char character : text) screen.putCharacter(static_cast<unsigned char>(character));
}

// A window whose size the test sets, that records every call the protocol makes of it and
// takes the events of a wait while too small from a list.
class FakeWindow : public WindowSystem {
 public:
  FakeWindow() : window(*this) {}

  // The window takes another size; the system reports it at the next ask.
  void resize(int columns, int rows) {
    size = WindowSize{columns, rows};
    changePending = true;
  }
  // An event of the wait: the window resized, its change taken in as a driver takes it.
  std::function<void()> resizedTo(int columns, int rows) {
    return [this, columns, rows] {
      size = WindowSize{columns, rows};
      window.sizeChanged();
    };
  }

  WindowSize readWindowSize() override { return size; }
  bool takeSizeChange() override {
    bool changed = changePending;
    changePending = false;
    return changed;
  }
  void showNotice(const std::string& notice) override { calls.push_back("notice " + notice); }
  void drawScreen(const Screen& screen, ShownFrame& shown) override {
    // What was known of the window: nothing after a notice or a change of size.
    bool whole = shown.tooSmall || !shown.cursorKnown;
    calls.push_back("draw " + std::to_string(shown.viewRows) + " rows from " +
                    std::to_string(shown.top) + (whole ? ", whole" : ""));
    shown.noticeGone();
    shown.cells = ScreenCells{};
    shown.cursor = screen.cursor();
    shown.cursorKnown = true;
  }
  void placeEndCursor(int row, ShownFrame&) override {
    calls.push_back("end on row " + std::to_string(row));
  }
  void writeOverNotice(std::string_view lines) override {
    calls.push_back("lines " + std::string(lines));
  }

  bool waitWhileTooSmall() override {
    if (interrupted) return false;
    if (events.empty()) {
      ADD_FAILURE() << "a wait with nothing left to come: it would never end";
      return false;
    }
    std::function<void()> event = events.front();
    events.pop_front();
    event();
    calls.push_back("waited");
    return true;
  }

  // The calls since the last look, and none kept.
  std::vector<std::string> taken() { return std::exchange(calls, {}); }

  WindowSize size{80, 25};
  bool changePending = false;
  bool interrupted = false;
  std::deque<std::function<void()>> events;
  std::vector<std::string> calls;
  ScreenWindow window;
};

using Calls = std::vector<std::string>;

const std::string NOTICE = "notice MAKE THE WINDOW AT LEAST 80 X 24 TO GO ON (NOW ";

TEST(ScreenWindow, TooSmallAtStartTheNoticeUntilItIsLargeEnough) {
  FakeWindow fake;
  fake.size = WindowSize{70, 20};
  EXPECT_FALSE(fake.window.start());
  EXPECT_EQ(fake.taken(), Calls{NOTICE + "70 X 20)"});
  Screen screen;
  print(screen, "QUESTION");
  fake.window.show(screen);
  EXPECT_EQ(fake.taken(), Calls{}) << "nothing is drawn under the notice";
  // Before a key: another size still too small brings its notice, a key is dropped, and the
  // window made large enough ends the wait with the screen drawn whole.
  fake.events = {fake.resizedTo(75, 22), [] {}, fake.resizedTo(80, 25)};
  fake.window.waitUntilLargeEnough();
  EXPECT_EQ(fake.taken(), (Calls{NOTICE + "75 X 22)", "waited", "waited",
                                 "draw 25 rows from 0, whole", "waited"}));
  EXPECT_FALSE(fake.window.tooSmall());
  // Large enough: no wait at all.
  fake.window.waitUntilLargeEnough();
  EXPECT_EQ(fake.taken(), Calls{});
}

TEST(ScreenWindow, MadeSmallMidRunAndLargeAgain) {
  FakeWindow fake;
  ASSERT_TRUE(fake.window.start());
  Screen screen;
  print(screen, "QUESTION");
  fake.window.show(screen);
  fake.window.show(screen);
  EXPECT_EQ(fake.taken(), (Calls{"draw 25 rows from 0, whole", "draw 25 rows from 0"}));
  // One row short of 24: the notice, once for the same size, again for another.
  fake.resize(80, 23);
  fake.window.show(screen);
  fake.resize(80, 23);
  fake.window.show(screen);
  fake.resize(79, 30);
  fake.window.show(screen);
  EXPECT_EQ(fake.taken(), (Calls{NOTICE + "80 X 23)", NOTICE + "79 X 30)"}));
  // The cursor reaches the last row meanwhile: a window of 24 rows shows rows 1 to 24, taken
  // without a scroll, everything drawn again.
  screen.setCursor({24, 0});
  print(screen, "LAST");
  fake.resize(80, 24);
  fake.window.show(screen);
  EXPECT_EQ(fake.taken(), (Calls{"draw 24 rows from 1, whole", "draw 24 rows from 1"}));
  // Made larger, or smaller but still large enough: every cell drawn again, all rows in view.
  fake.resize(100, 40);
  fake.window.show(screen);
  EXPECT_EQ(fake.taken(), (Calls{"draw 25 rows from 0, whole", "draw 25 rows from 0"}));
}

TEST(ScreenWindow, AnInterruptEndsTheWaitWhileTheWindowIsTooSmall) {
  FakeWindow fake;
  fake.size = WindowSize{70, 20};
  fake.window.start();
  fake.events = {[] {}, [&fake] { fake.interrupted = true; }};
  fake.window.waitUntilLargeEnough();
  EXPECT_TRUE(fake.window.tooSmall());
  EXPECT_TRUE(fake.events.empty());
}

TEST(ScreenWindow, TheEndInALargeWindowLeavesTheCursorBelowTheScreen) {
  FakeWindow fake;
  fake.window.start();
  Screen screen;
  screen.setCursor({3, 0});
  print(screen, "DONE");
  fake.window.finish(screen);
  EXPECT_EQ(fake.taken(), (Calls{"draw 25 rows from 0, whole", "end on row 4"}));
}

TEST(ScreenWindow, TheEndInASmallWindowWritesTheRowsAndDoesNotWait) {
  FakeWindow fake;
  fake.window.start();
  Screen screen;
  screen.setCursor({2, 0});  // below two rows of the shell's
  print(screen, "LINE ONE");
  screen.newLine();
  print(screen, "\x82\x01 A  ");
  screen.newLine();
  print(screen, "ANSWERED?Y");
  fake.window.show(screen);
  fake.taken();
  fake.resize(60, 20);
  fake.window.show(screen);
  const std::string lines = "LINE ONE\r\n\u00E9\u263A A\r\nANSWERED?Y\r\n";
  // Made too small, then the program ends: no event is waited for (the fake fails a wait).
  fake.window.finish(screen);
  EXPECT_EQ(fake.taken(), (Calls{NOTICE + "60 X 20)", "lines " + lines}));
}

TEST(ScreenAsLines, FromTheFirstRowWrittenToTheCursorsRow) {
  struct Case {
    const char* what;
    std::function<void(Screen&)> output;
    std::string lines;
  };
  const Case cases[] = {
      {"nothing written", [](Screen&) {}, ""},
      {"a blank cursor row is left for what follows",
       [](Screen& s) {
         s.setCursor({4, 0});
         print(s, "PRESS <ENTER> TO CONTINUE");
         s.newLine();
       },
       "PRESS <ENTER> TO CONTINUE\r\n"},
      {"a cleared screen from its top row, blank rows as empty lines",
       [](Screen& s) {
         print(s, "SHELL");
         s.clear();
         s.newLine();
         print(s, "CAR");
       },
       "\r\nCAR\r\n"},
      {"an empty line printed as a blank",
       [](Screen& s) {
         s.setCursor({1, 0});
         print(s, " ");
         s.newLine();
         print(s, "NEXT");
       },
       "\r\nNEXT\r\n"},
      {"the screen's last row",
       [](Screen& s) {
         s.setCursor({23, 0});
         print(s, "ROW 23");
         s.newLine();
         print(s, std::string(SCREEN_COLUMNS, 'F'));  // the screen scrolls: row 22 holds it
       },
       "ROW 23\r\n" + std::string(SCREEN_COLUMNS, 'F') + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen screen;
    c.output(screen);
    EXPECT_EQ(screenAsLines(screen), c.lines);
  }
}

}  // namespace
}  // namespace rosterprep
