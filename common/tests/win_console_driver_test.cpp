// The Windows console driver against the real console of the process: keys are put into the
// console's input as key events, and the screen buffer is read back cell by cell. Needs a
// console (win_console.bats runs it in one).
#include "win_console_driver.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "common/files/line_files.h"
#include "common/program/runtime.h"

namespace rosterprep {
namespace {

constexpr WORD PRIOR_ATTRIBUTE = 0x1E;  // what the console showed before: yellow on blue

HANDLE openConsole(const char* name) {
  return ::CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

class WinConsole : public ::testing::Test {
 protected:
  ~WinConsole() override {
    for (HANDLE handle : {in_, keys_, out_}) ::CloseHandle(handle);
  }

  void SetUp() override {
    ASSERT_TRUE(::GetConsoleMode(in_, &inputMode_) && ::GetConsoleMode(out_, &outputMode_))
        << "no console: run this test through win_console.bats";
    setBuffer(80, 25);
    // A driver that waits for a key that never comes would hold the test up for good.
    watchdog_ = std::thread([this] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!ended_.wait_for(lock, std::chrono::seconds(10), [this] { return testEnded_; })) {
        std::fputs("FAIL: the test still waits after 10 seconds\n", stderr);
        std::fflush(stderr);
        ::TerminateProcess(::GetCurrentProcess(), 1);
      }
    });
  }
  void TearDown() override {
    setBuffer(80, 25);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      testEnded_ = true;
    }
    ended_.notify_one();
    if (watchdog_.joinable()) watchdog_.join();
  }

  // A buffer of `columns` x `rows` cells shown from its top, blank, the cursor at the top left,
  // no keys waiting, code page 437.
  void setBuffer(int columns, int rows) {
    resize(columns, rows);
    DWORD done = 0;
    DWORD cells = static_cast<DWORD>(columns * rows);
    ::FillConsoleOutputCharacterA(out_, ' ', cells, COORD{0, 0}, &done);
    ::FillConsoleOutputAttribute(out_, TEXT_ATTRIBUTE, cells, COORD{0, 0}, &done);
    ::SetConsoleCursorPosition(out_, COORD{0, 0});
    ::FlushConsoleInputBuffer(in_);
    ::SetConsoleCP(437);
    ::SetConsoleOutputCP(437);
  }

  // Makes the window `columns` x `rows`, the buffer as large, keeping what it shows and the
  // keys waiting.
  void resize(int columns, int rows) {
    ::SetConsoleScreenBufferSize(out_, COORD{static_cast<SHORT>(std::max(columns, 80)),
                                             static_cast<SHORT>(std::max(rows, 25))});
    SMALL_RECT window{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
    ::SetConsoleWindowInfo(out_, TRUE, &window);
    ::SetConsoleScreenBufferSize(out_,
                                 COORD{static_cast<SHORT>(columns), static_cast<SHORT>(rows)});
  }
  void setCursor(int row, int column) {
    ::SetConsoleCursorPosition(out_, COORD{static_cast<SHORT>(column), static_cast<SHORT>(row)});
  }
  // Waits (at most 5 seconds) until buffer row `row` shows `text`.
  void waitForRow(int row, const std::string& text) {
    for (int i = 0; i < 1000 && this->row(row) != text; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  DWORD pendingKeys() {
    DWORD pending = 0;
    ::GetNumberOfConsoleInputEvents(keys_, &pending);
    return pending;
  }

  // Shows `text` at `row`, `column` as something that was there before the program.
  void putBefore(int row, int column, const std::string& text) {
    DWORD done = 0;
    COORD at{static_cast<SHORT>(column), static_cast<SHORT>(row)};
    ::WriteConsoleOutputCharacterA(out_, text.data(), static_cast<DWORD>(text.size()), at, &done);
    ::FillConsoleOutputAttribute(out_, PRIOR_ATTRIBUTE, static_cast<DWORD>(text.size()), at, &done);
  }

  // The characters of buffer row `row`, columns 0 to 79, trailing blanks dropped.
  std::string row(int row) {
    CHAR_INFO cells[80];
    for (CHAR_INFO& cell : cells) cell.Char.AsciiChar = ' ';  // past a narrower buffer's end
    SMALL_RECT region{0, static_cast<SHORT>(row), 79, static_cast<SHORT>(row)};
    ::ReadConsoleOutputA(out_, cells, COORD{80, 1}, COORD{0, 0}, &region);
    std::string text;
    for (const CHAR_INFO& cell : cells) text += cell.Char.AsciiChar;
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  WORD attributeAt(int row, int column) {
    WORD attribute = 0;
    DWORD done = 0;
    ::ReadConsoleOutputAttribute(out_, &attribute, 1,
                                 COORD{static_cast<SHORT>(column), static_cast<SHORT>(row)}, &done);
    return attribute;
  }
  COORD cursor() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ::GetConsoleScreenBufferInfo(out_, &info);
    return info.dwCursorPosition;
  }

  // Puts key presses into the console's input: characters, '\r' Enter, '\b' Backspace and
  // '\x03' Ctrl-C.
  void type(const std::string& keys) {
    for (char c : keys) {
      KEY_EVENT_RECORD key{};
      key.bKeyDown = TRUE;
      key.wRepeatCount = 1;
      key.uChar.AsciiChar = c;
      key.wVirtualKeyCode = c == '\r' ? VK_RETURN : c == '\b' ? VK_BACK : 0;
      if (c == '\x03') {
        key.wVirtualKeyCode = 'C';
        key.dwControlKeyState = LEFT_CTRL_PRESSED;
      }
      putKey(key);
      key.bKeyDown = FALSE;
      putKey(key);
    }
  }
  void putKey(const KEY_EVENT_RECORD& key) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent = key;
    DWORD done = 0;
    ::WriteConsoleInputA(keys_, &record, 1, &done);
  }
  // Types `keys` once the driver has taken in everything typed before (the type-ahead).
  std::thread typeWhenTaken(std::string keys) {
    return std::thread([this, keys] {
      DWORD pending = 1;
      while (::GetNumberOfConsoleInputEvents(keys_, &pending) && pending > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      type(keys);
    });
  }

  void expectConsoleRestored() {
    DWORD inputMode = 0;
    DWORD outputMode = 0;
    ::GetConsoleMode(in_, &inputMode);
    ::GetConsoleMode(out_, &outputMode);
    EXPECT_EQ(inputMode, inputMode_);
    EXPECT_EQ(outputMode, outputMode_);
  }

  // The console itself, whatever standard output goes to (the test's report). Keys are put in
  // through a handle of their own: a read waiting on a handle holds up other calls on it.
  HANDLE in_ = openConsole("CONIN$");
  HANDLE keys_ = openConsole("CONIN$");
  HANDLE out_ = openConsole("CONOUT$");
  DWORD inputMode_ = 0;
  DWORD outputMode_ = 0;
  std::thread watchdog_;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool testEnded_ = false;
};

// The console in an input's place, a file named CON, is refused as a device before any key is
// read, as the file layer's tests refuse NUL and a pipe.
TEST(ConsoleAsAnInput, AFileNamedCONIsNotReadAsAFile) {
  LineFiles files(".");
  EXPECT_EQ(files.openForReading(SLOT_SETTINGS, "CON"), STATUS_NOT_A_PLAIN_FILE);
  EXPECT_EQ(files.closeSlot(SLOT_SETTINGS).status, STATUS_NOT_OPEN) << "the slot stays closed";
}

TEST_F(WinConsole, OutputGoesOnFromTheCursorAndLeavesWhatWasShownBefore) {
  putBefore(3, 0, "C:\\>");
  ::SetConsoleCursorPosition(out_, COORD{4, 3});
  WinConsoleDriver driver(in_, out_);
  std::string problem;
  ASSERT_TRUE(driver.start(problem)) << problem;
  EXPECT_EQ(driver.startCursor(), (ConsoleCursor{3, 4}));
  Console console(driver);
  type("JUNK\r");  // typed before the question: thrown away
  std::thread later = typeWhenTaken("BOX\b\bOB\r");
  TextValue name;
  console.printText("NAME");
  console.inputText(name);
  later.join();
  EXPECT_EQ(name.view(), "BOB");
  console.printText("HELLO");
  EXPECT_EQ(row(3), "C:\\>NAME?BOB");
  EXPECT_EQ(row(4), "HELLO");
  EXPECT_EQ(attributeAt(3, 3), PRIOR_ATTRIBUTE);  // never written
  EXPECT_EQ(attributeAt(3, 4), TEXT_ATTRIBUTE);
  EXPECT_EQ(cursor().X, 5);
  EXPECT_EQ(cursor().Y, 4);

  // A quiet line leaves the cursor on the typed row; what comes next writes over it.
  console.newLine();
  std::thread pause = typeWhenTaken("TYPED\r");
  console.inputTextQuiet(name);
  pause.join();
  console.printText("X");
  EXPECT_EQ(row(5), "XYPED");
  driver.finish(console.screen());
  // The prompt of the shell comes on the row below the last one written.
  EXPECT_EQ(cursor().X, 0);
  EXPECT_EQ(cursor().Y, 6);
  expectConsoleRestored();
}

TEST_F(WinConsole, TypedLinesTakeSeventyNineCharactersAndWrap) {
  WinConsoleDriver driver(in_, out_);
  std::string problem;
  ASSERT_TRUE(driver.start(problem)) << problem;
  Console console(driver);
  std::thread later = typeWhenTaken(std::string(85, 'x') + "\b\r");
  TextValue line;
  console.inputText(line);
  later.join();
  // 79 taken, the six refused ones beeped at, and the Backspace took the last one back.
  EXPECT_EQ(line.view(), std::string(78, 'x'));
  EXPECT_EQ(row(0), "?" + std::string(78, 'x'));
  EXPECT_EQ(cursor().Y, 1);
  driver.finish(console.screen());
}

TEST_F(WinConsole, ScrollingMovesTheScreenDownTheBufferUntilItsEnd) {
  struct Case {
    int bufferRows;
    int origin;  // where the screen's row 0 is after 40 lines: 16 rows down, if there is room
  };
  for (const Case& c : {Case{25, 0}, Case{30, 5}, Case{100, 16}}) {
    SCOPED_TRACE(c.bufferRows);
    setBuffer(80, 25);
    ::SetConsoleScreenBufferSize(out_, COORD{80, static_cast<SHORT>(c.bufferRows)});
    WinConsoleDriver driver(in_, out_);
    std::string problem;
    ASSERT_TRUE(driver.start(problem)) << problem;
    Console console(driver);
    for (int line = 1; line <= 40; ++line) {
      console.printText(TextValue("LINE " + std::to_string(line)));
      console.newLine();
    }
    EXPECT_EQ(driver.originRow(), c.origin);
    // The screen shows the last 24 lines and the cursor's empty row.
    EXPECT_EQ(row(c.origin), "LINE 17");
    EXPECT_EQ(row(c.origin + 23), "LINE 40");
    EXPECT_EQ(row(c.origin + 24), "");
    EXPECT_EQ(cursor().Y, c.origin + 24);
    // Lines that left the screen stay in the buffer above it while there is room.
    if (c.origin > 0) {
      EXPECT_EQ(row(0), "LINE 1");
      EXPECT_EQ(row(c.origin - 1), "LINE " + std::to_string(c.origin));
    }
    driver.finish(console.screen());
  }
}

TEST_F(WinConsole, EveryByteIsShownAsItsGlyphAndTypedAsCodePage437) {
  ::SetConsoleOutputCP(850);  // a console set to another code page
  ::SetConsoleCP(850);
  WinConsoleDriver driver(in_, out_);
  std::string problem;
  ASSERT_TRUE(driver.start(problem)) << problem;
  Console console(driver);
  std::thread later([this] {
    while (::GetConsoleCP() != 437) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = TRUE;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.uChar.UnicodeChar = L'\u00A2';  // the cent sign: byte 155 in 437
    DWORD done = 0;
    ::WriteConsoleInputW(keys_, &record, 1, &done);
    type("\r");
  });
  // Control bytes reach the console as glyphs, never as the control characters themselves.
  const std::string_view shown =
      "\x9B\xE1\x01\x1B[2J\x1B"
      "7\x07\x0C\x7F\x9B";  // the last one typed
  console.printText(TextValue(shown.substr(0, shown.size() - 1)));
  TextValue typed;
  console.inputTextQuiet(typed);
  later.join();
  EXPECT_EQ(typed.view(), "\x9B");
  CHAR_INFO cells[13];
  SMALL_RECT region{0, 0, 12, 0};
  ::ReadConsoleOutputW(out_, cells, COORD{13, 1}, COORD{0, 0}, &region);
  const std::wstring_view glyphs =
      L"\u00A2\u00DF\u263A\u2190[2J\u2190"
      L"7\u2022\u2640\u2302\u00A2";
  ASSERT_EQ(glyphs.size(), shown.size());
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    EXPECT_EQ(cells[i].Char.UnicodeChar, glyphs[i])
        << "byte " << static_cast<int>(static_cast<unsigned char>(shown[i]));
  }
  driver.finish(console.screen());
  EXPECT_EQ(::GetConsoleOutputCP(), 850u);
  EXPECT_EQ(::GetConsoleCP(), 850u);
}

TEST_F(WinConsole, AScriptedLogOnTheConsoleShowsEachGlyphWhateverItsCodePage) {
  ConsoleLogOutput log(out_);
  // Two writes, the way the log goes out in batches; the console's output set to 437.
  log.write("\xC3\x84\xC3\x96 \xE2\x99\xAA\n");
  log.write("\xE2\x94\x82x\n");
  log.flush();
  CHAR_INFO cells[4];
  SMALL_RECT region{0, 0, 3, 0};
  ::ReadConsoleOutputW(out_, cells, COORD{4, 1}, COORD{0, 0}, &region);
  const std::wstring_view glyphs = L"\u00C4\u00D6 \u266A";
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    EXPECT_EQ(cells[i].Char.UnicodeChar, glyphs[i]) << i;
  }
  region = SMALL_RECT{0, 1, 1, 1};
  ::ReadConsoleOutputW(out_, cells, COORD{2, 1}, COORD{0, 0}, &region);
  EXPECT_EQ(cells[0].Char.UnicodeChar, L'\u2502');
  EXPECT_EQ(cells[1].Char.UnicodeChar, L'x');
  EXPECT_EQ(cursor().Y, 2);  // each line end starts a new row
  EXPECT_EQ(cursor().X, 0);
}

TEST_F(WinConsole, KeysThatAreNoCharacters) {
  WinConsoleDriver driver(in_, out_);
  std::string problem;
  ASSERT_TRUE(driver.start(problem)) << problem;
  std::thread later([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    KEY_EVENT_RECORD left{};
    left.bKeyDown = TRUE;
    left.wRepeatCount = 1;
    left.wVirtualKeyCode = VK_LEFT;
    putKey(left);
    KEY_EVENT_RECORD altA = left;  // Alt with a letter
    altA.wVirtualKeyCode = 'A';
    altA.uChar.AsciiChar = 'a';
    altA.dwControlKeyState = LEFT_ALT_PRESSED;
    putKey(altA);
    KEY_EVENT_RECORD repeated = altA;  // a key held down: three of it
    repeated.dwControlKeyState = 0;
    repeated.wRepeatCount = 3;
    putKey(repeated);
    KEY_EVENT_RECORD altRelease{};  // Alt+numpad 130 gives its character when Alt goes up
    altRelease.wVirtualKeyCode = VK_MENU;
    altRelease.uChar.AsciiChar = '\x82';
    putKey(altRelease);
    // A character without a glyph in code page 437 gives no key, like Escape and Tab.
    INPUT_RECORD euro{};
    euro.EventType = KEY_EVENT;
    euro.Event.KeyEvent.bKeyDown = TRUE;
    euro.Event.KeyEvent.wRepeatCount = 1;
    euro.Event.KeyEvent.uChar.UnicodeChar = L'\u20AC';
    DWORD done = 0;
    ::WriteConsoleInputW(keys_, &euro, 1, &done);
    type("\x1b\t\x03");
  });
  Key keys[5];
  for (Key& key : keys) key = driver.readKey();
  later.join();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(keys[i].kind, KeyKind::character) << i;
    EXPECT_EQ(keys[i].character, 'a') << i;
  }
  EXPECT_EQ(keys[3].kind, KeyKind::character);
  EXPECT_EQ(keys[3].character, 0x82);
  EXPECT_EQ(keys[4].kind, KeyKind::interrupt);  // the euro sign, Escape and Tab give nothing
  Screen screen;
  driver.finish(screen);
  expectConsoleRestored();
}

TEST_F(WinConsole, AnInterruptAmongTheTypeAheadEndsTheProgram) {
  WinConsoleDriver driver(in_, out_);
  std::string problem;
  ASSERT_TRUE(driver.start(problem)) << problem;
  Console console(driver);
  type("AB\003CD\r");
  TextValue line;
  int exitCode = 0;
  try {
    console.inputText(line);
  } catch (const ProgramEnded& ended) {
    exitCode = ended.exitCode;
  }
  EXPECT_EQ(exitCode, 130);
  driver.finish(console.screen());
  expectConsoleRestored();
}

TEST_F(WinConsole, AWindowMadeTooSmallShowsTheNoticeThenTheScreenAsItStood) {
  WinConsoleDriver driver(in_, out_);
  std::string problem;
  ASSERT_TRUE(driver.start(problem)) << problem;
  Console console(driver);
  console.printText("LINE ONE");
  console.newLine();
  std::thread user([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    resize(70, 20);
    waitForRow(0, "MAKE THE WINDOW AT LEAST 80 X 24 TO GO ON (NOW 70 X 20)");
    // Typed while the notice shows: not taken.
    type("LOST\r");
    while (pendingKeys() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    resize(80, 25);
    waitForRow(0, "LINE ONE");
    type("BOB\r");
  });
  TextValue name;
  console.printText("NAME");
  console.inputText(name);
  user.join();
  EXPECT_EQ(name.view(), "BOB");
  // The notice is gone and every row shows what the screen holds.
  EXPECT_EQ(row(0), "LINE ONE");
  EXPECT_EQ(row(1), "NAME?BOB");
  EXPECT_EQ(row(2), "");
  EXPECT_EQ(driver.notice(), "");
  driver.finish(console.screen());
  expectConsoleRestored();
}

TEST_F(WinConsole, AWindowTooSmallAtStartShowsOnlyTheNoticeAndCtrlCStillEnds) {
  putBefore(2, 0, "C:\\>");
  setCursor(2, 4);
  resize(70, 20);
  WinConsoleDriver driver(in_, out_);
  std::string problem;
  ASSERT_TRUE(driver.start(problem)) << problem;
  EXPECT_EQ(driver.notice(), "MAKE THE WINDOW AT LEAST 80 X 24 TO GO ON (NOW 70 X 20)");
  EXPECT_EQ(row(0), "MAKE THE WINDOW AT LEAST 80 X 24 TO GO ON (NOW 70 X 20)");
  EXPECT_EQ(row(2), "");  // the window is cleared for the notice
  Console console(driver);
  std::thread later = typeWhenTaken("AB\003");
  TextValue line;
  int exitCode = 0;
  try {
    console.printText("QUESTION");
    console.inputText(line);
  } catch (const ProgramEnded& ended) {
    exitCode = ended.exitCode;
  }
  later.join();
  EXPECT_EQ(exitCode, 130);
  EXPECT_EQ(row(0), "MAKE THE WINDOW AT LEAST 80 X 24 TO GO ON (NOW 70 X 20)");
  driver.finish(console.screen());
  expectConsoleRestored();
}

// A window of 24 rows shows the screen's rows 0 to 23 until the cursor reaches row 24, then
// rows 1 to 24: the step moves them down the buffer as a scroll does.
TEST_F(WinConsole, AWindowOf24RowsShowsRows0To23ThenRows1To24) {
  struct Case {
    int bufferRows;
    int origin;  // the buffer row of the screen's row 1 after 40 lines: 17 down, if there is room
  };
  for (const Case& c : {Case{24, 0}, Case{30, 6}, Case{100, 17}}) {
    SCOPED_TRACE(c.bufferRows);
    setBuffer(80, 24);
    ::SetConsoleScreenBufferSize(out_, COORD{80, static_cast<SHORT>(c.bufferRows)});
    WinConsoleDriver driver(in_, out_);
    std::string problem;
    ASSERT_TRUE(driver.start(problem)) << problem;
    Console console(driver);
    for (int line = 1; line <= 23; ++line) {
      console.printText(TextValue("LINE " + std::to_string(line)));
      console.newLine();
    }
    // Rows 0 to 23 in view, the cursor on row 23.
    EXPECT_EQ(driver.originRow(), 0);
    EXPECT_EQ(row(0), "LINE 1");
    EXPECT_EQ(row(22), "LINE 23");
    EXPECT_EQ(cursor().Y, 23);
    for (int line = 24; line <= 40; ++line) {
      console.printText(TextValue("LINE " + std::to_string(line)));
      console.newLine();
    }
    // The screen holds lines 17 to 40 and the cursor's row; rows 1 to 24 are in view.
    EXPECT_EQ(driver.originRow(), c.origin);
    EXPECT_EQ(row(c.origin), "LINE 18");
    EXPECT_EQ(row(c.origin + 22), "LINE 40");
    EXPECT_EQ(row(c.origin + 23), "");
    EXPECT_EQ(cursor().Y, c.origin + 23);
    // Lines that left the rows in view stay in the buffer above them while there is room.
    if (c.origin > 0) {
      EXPECT_EQ(row(0), "LINE 1");
      EXPECT_EQ(row(c.origin - 1), "LINE " + std::to_string(c.origin));
    }
    // A clear: rows 0 to 23 again, where the rows in view were.
    console.clearScreen();
    console.printText("TOP");
    EXPECT_EQ(driver.originRow(), c.origin);
    EXPECT_EQ(row(c.origin), "TOP");
    EXPECT_EQ(row(c.origin + 1), "");
    EXPECT_EQ(cursor().Y, c.origin);
    driver.finish(console.screen());
    // The end on the row below the last one written.
    EXPECT_EQ(cursor().Y, c.origin + 1);
  }
}

TEST_F(WinConsole, AWindowMade24RowsAndBackShowsTheRowsItCanHold) {
  WinConsoleDriver driver(in_, out_);
  std::string problem;
  ASSERT_TRUE(driver.start(problem)) << problem;
  Console console(driver);
  for (int line = 1; line <= 30; ++line) {
    console.printText(TextValue("LINE " + std::to_string(line)));
    console.newLine();
  }
  std::string shownIn24[3];
  std::thread user([this, &shownIn24] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // The cursor has reached the last row: in 24 rows the screen's rows 1 to 24.
    resize(80, 24);
    waitForRow(0, "LINE 8");
    type("AB");
    waitForRow(23, "NAME?AB");
    shownIn24[0] = row(0);
    shownIn24[1] = row(22);
    shownIn24[2] = row(23);
    resize(80, 25);
    waitForRow(0, "LINE 7");
    type("C\r");
  });
  TextValue name;
  console.printText("NAME");
  console.inputText(name);
  user.join();
  EXPECT_EQ(name.view(), "ABC");
  EXPECT_EQ(shownIn24[0], "LINE 8");
  EXPECT_EQ(shownIn24[1], "LINE 30");
  EXPECT_EQ(shownIn24[2], "NAME?AB");
  EXPECT_EQ(row(0), "LINE 8");  // scrolled by the answer's line end
  EXPECT_EQ(row(22), "LINE 30");
  EXPECT_EQ(row(23), "NAME?ABC");
  EXPECT_EQ(cursor().Y, 24);
  driver.finish(console.screen());
  expectConsoleRestored();
}

// A program that ends while the window is too small leaves its rows as plain lines in place of
// the notice, without waiting.
TEST_F(WinConsole, TheEndInAWindowTooSmallWritesTheRowsWhereTheNoticeWas) {
  struct Case {
    const char* what;
    bool tooSmallAtStart;
  };
  for (const Case& c : {Case{"too small at start", true}, Case{"made small mid-run", false}}) {
    SCOPED_TRACE(c.what);
    setBuffer(80, 25);
    if (c.tooSmallAtStart) resize(70, 20);
    WinConsoleDriver driver(in_, out_);
    std::string problem;
    ASSERT_TRUE(driver.start(problem)) << problem;
    Console console(driver);
    console.printText("FIRST LINE");
    console.newLine();
    console.printText("\x82\x01 END  ");
    if (!c.tooSmallAtStart) {
      // Made small while the program waits for a key, then ended by Ctrl-C.
      std::thread user([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        resize(70, 20);
        waitForRow(0, "MAKE THE WINDOW AT LEAST 80 X 24 TO GO ON (NOW 70 X 20)");
        type("\003");
      });
      TextValue line;
      EXPECT_THROW(console.inputText(line), ProgramEnded);
      user.join();
    }
    EXPECT_FALSE(driver.notice().empty());
    driver.finish(console.screen());
    EXPECT_EQ(row(0), "FIRST LINE");
    // The glyphs as the screen has them, trailing blanks dropped.
    CHAR_INFO cells[10];
    SMALL_RECT region{0, 1, 9, 1};
    ::ReadConsoleOutputW(out_, cells, COORD{10, 1}, COORD{0, 0}, &region);
    std::wstring second;
    for (const CHAR_INFO& cell : cells) second += cell.Char.UnicodeChar;
    second.erase(second.find_last_not_of(L' ') + 1);
    EXPECT_TRUE(second == (c.tooSmallAtStart ? L"\u00E9\u263A END" : L"\u00E9\u263A END  ?"));
    EXPECT_EQ(row(2), "");
    EXPECT_EQ(cursor().X, 0);
    EXPECT_EQ(cursor().Y, 2);
    expectConsoleRestored();
  }
}

}  // namespace
}  // namespace rosterprep
