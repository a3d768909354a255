// The Windows console driver. The console API calls it makes:
//   GetConsoleScreenBufferInfo   the cursor at start, the sizes of the buffer and the window
//   Get/SetConsoleMode           key events without line input, echo or Ctrl-C processing;
//                                size changes reported as events
//   Get/SetConsoleCP             code page 437 for input, so that a character typed as an
//                                Alt+numpad code is that byte's glyph
//   WriteConsoleOutputW          the cells that changed, with attribute 7, each as the Unicode
//                                character of its byte's glyph: no byte reaches the console
//                                host as a control character, whatever the host does with them
//   ScrollConsoleScreenBufferW   the screen's rows up when no buffer row is left below them
//   SetConsoleCursorPosition     the cursor
//   ReadConsoleInputW            key events, one at a time, each with its Unicode character,
//                                which gives the byte of its glyph (none: no key);
//                                GetNumberOfConsoleInputEvents with it to take in the
//                                type-ahead without waiting
//   WriteConsoleW                a scripted run's log, when it goes to a console, as the
//                                characters of its UTF-8 text
//   Beep                         the beep of a refused key, through the console
// The screen is 25 rows of 80 cells of the buffer, from row `origin_` and column 0 (in a window
// of 24 rows, the 24 rows in view). Output past its last row moves it down the buffer, as
// console output does, and the rows above stay in the buffer's history; only at the buffer's
// end do the screen's rows scroll. The step of a window of 24 rows from the screen's rows 0-23
// to rows 1-24 is one such move.
#include "win_console_driver.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstddef>

#include "common/console/key_decoder.h"
#include "common/console/shown_frame.h"
#include "common/text/cp437.h"
#include "files/platform_file.h"

namespace rosterprep {

namespace {

constexpr unsigned char DELETE_KEY = 0x7F;
constexpr UINT SCREEN_CODE_PAGE = 437;
constexpr DWORD BELL_HERTZ = 800;
constexpr DWORD BELL_MILLISECONDS = 100;

static_assert(sizeof(ConsoleCell) == sizeof(CHAR_INFO));
static_assert(offsetof(ConsoleCell, attributes) == offsetof(CHAR_INFO, Attributes));

// The console's settings at start, for every way out, the handler of Ctrl-C included.
struct SavedConsole {
  HANDLE input = nullptr;
  HANDLE output = nullptr;
  DWORD inputMode = 0;
  UINT inputCodePage = 0;
};
SavedConsole saved;
std::atomic<bool> consoleChanged{false};
// Where the cursor goes when an ending event ends the program: the buffer row (-1 while
// none is known) and whether the screen's rows move up one row first.
std::atomic<int> endBufferRow{-1};
std::atomic<bool> endBelowScreen{false};
void (*discardOnEnd)() = nullptr;
bool (*outputInPlaceOnEnd)() = nullptr;

// The end of a run in a window too small: where the notice stands and how long it is, and the
// screen's rows as the characters of their lines, written in its place.
constexpr std::size_t END_TEXT_MAX = SCREEN_ROWS * (SCREEN_COLUMNS + 2);
struct EndOverNotice {
  COORD notice{};
  DWORD noticeLength = 0;
  wchar_t text[END_TEXT_MAX];
  DWORD length = 0;
};
// What an ending event writes while the notice shows: two copies, so that the handler does not
// read one being made; -1 while none is ready.
EndOverNotice endsOverNotice[2];
std::atomic<int> readyEndOverNotice{-1};

void makeEndOverNotice(COORD notice, DWORD noticeLength, std::string_view lines,
                       EndOverNotice& end) {
  end.notice = notice;
  end.noticeLength = noticeLength;
  int length = lines.empty()
                   ? 0
                   : ::MultiByteToWideChar(CP_UTF8, 0, lines.data(), static_cast<int>(lines.size()),
                                           end.text, static_cast<int>(END_TEXT_MAX));
  end.length = static_cast<DWORD>(std::max(length, 0));
}

// The notice's cells blank, the rows written from its row on as console output, which moves on
// down the buffer.
void writeRowsOverNotice(HANDLE output, const EndOverNotice& end) {
  DWORD done = 0;
  ::FillConsoleOutputCharacterA(output, ' ', end.noticeLength, end.notice, &done);
  ::FillConsoleOutputAttribute(output, TEXT_ATTRIBUTE, end.noticeLength, end.notice, &done);
  ::SetConsoleCursorPosition(output, COORD{0, end.notice.Y});
  if (end.length > 0) ::WriteConsoleW(output, end.text, end.length, &done, nullptr);
}

void restoreSavedConsole() {
  if (!consoleChanged.exchange(false)) return;
  ::SetConsoleMode(saved.input, saved.inputMode);
  ::SetConsoleCP(saved.inputCodePage);
}

BOOL WINAPI onEndingEvent(DWORD event) {
  // Runs on a thread of its own while the program goes on: the console back, the unfinished
  // output removed, and the process ended at once, as a signal ends it on a POSIX system.
  // The cursor goes where the end of a run puts it, so that what comes after starts on a
  // fresh row; a line feed from the screen's last row moves it down the buffer.
  platform::waitWhileEndingHeld();
  bool wasChanged = consoleChanged.load();
  restoreSavedConsole();
  if (wasChanged) {
    DWORD written = 0;
    int row = endBufferRow.load();
    int overNotice = readyEndOverNotice.load();
    if (row < 0 && overNotice >= 0) {
      writeRowsOverNotice(saved.output, endsOverNotice[overNotice]);
    } else if (row < 0) {
      ::WriteConsoleA(saved.output, "\r\n", 2, &written, nullptr);
    } else {
      ::SetConsoleCursorPosition(saved.output, COORD{0, static_cast<SHORT>(row)});
      if (endBelowScreen.load()) ::WriteConsoleA(saved.output, "\r\n", 2, &written, nullptr);
    }
  }
  if (discardOnEnd != nullptr) discardOnEnd();
  UINT exitCode = EXIT_INTERRUPTED;
  if (event == CTRL_CLOSE_EVENT) exitCode = EXIT_HUNG_UP;
  if (event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) exitCode = EXIT_TERMINATED;
  // A run whose output is in place has written it, whatever ends it afterwards.
  if (outputInPlaceOnEnd != nullptr && outputInPlaceOnEnd()) exitCode = EXIT_OUTPUT_WRITTEN;
  ::TerminateProcess(::GetCurrentProcess(), exitCode);
  return TRUE;
}

CHAR_INFO* asCharInfo(ConsoleCell* cells) {
  return reinterpret_cast<CHAR_INFO*>(cells);
}

int windowColumns(const CONSOLE_SCREEN_BUFFER_INFO& info) {
  return info.srWindow.Right - info.srWindow.Left + 1;
}

int windowRows(const CONSOLE_SCREEN_BUFFER_INFO& info) {
  return info.srWindow.Bottom - info.srWindow.Top + 1;
}

// The byte a typed character stands for: itself below 128, else the byte of its glyph. False
// for a character without a glyph (the euro sign), which gives no key, as on a terminal.
bool typedByte(wchar_t character, unsigned char& byte) {
  if (character < 0x80) {
    byte = static_cast<unsigned char>(character);
    return true;
  }
  return byteForGlyph(static_cast<char32_t>(character), byte);
}

// The key of a key event and how many times it came: false for events that give no key
// (releases, cursor and function keys, other control keys, Alt with a letter, characters
// without a glyph). The character of an Alt+numpad code comes with the release of Alt.
bool keyFrom(const KEY_EVENT_RECORD& event, Key& key, int& repeats) {
  unsigned char byte = 0;
  if (!typedByte(event.uChar.UnicodeChar, byte)) return false;
  repeats = std::max<int>(event.wRepeatCount, 1);
  if (!event.bKeyDown) {
    if (event.wVirtualKeyCode != VK_MENU) return false;
    repeats = 1;
  } else {
    DWORD state = event.dwControlKeyState;
    bool alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
    bool ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
    if (alt && !ctrl) return false;  // Ctrl+Alt is AltGr: its characters count
  }
  if (byte == 0) return false;
  if (byte >= 0x20 && byte != DELETE_KEY) {
    key = Key{KeyKind::character, byte};
    return true;
  }
  return controlByteKey(byte, key);
}

}  // namespace

WinConsoleDriver::WinConsoleDriver(void* input, void* output) : input_(input), output_(output) {}

WinConsoleDriver::~WinConsoleDriver() {
  restoreConsole();
}

bool WinConsoleDriver::start(std::string& problem) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  DWORD inputMode = 0;
  DWORD outputMode = 0;
  if (!::GetConsoleScreenBufferInfo(output_, &info) || !::GetConsoleMode(input_, &inputMode) ||
      !::GetConsoleMode(output_, &outputMode)) {
    problem = "***ERROR: THE CONSOLE'S SETTINGS CANNOT BE READ.\n";
    return false;
  }
  saved = SavedConsole{input_, output_, inputMode, ::GetConsoleCP()};
  DWORD keysOnly = (inputMode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                                    ENABLE_PROCESSED_INPUT | ENABLE_MOUSE_INPUT |
                                                    ENABLE_VIRTUAL_TERMINAL_INPUT)) |
                   ENABLE_WINDOW_INPUT;
  consoleChanged = true;
  if (!::SetConsoleMode(input_, keysOnly)) {
    restoreSavedConsole();
    problem = "***ERROR: THE CONSOLE'S SETTINGS CANNOT BE CHANGED.\n";
    return false;
  }
  ::SetConsoleCP(SCREEN_CODE_PAGE);
  started_ = true;

  bufferColumns_ = info.dwSize.X;
  bufferRows_ = info.dwSize.Y;
  // The screen starts at the window's top row; a cursor further down puts it lower, so that
  // the cursor's row is the screen's last in view. A cursor past column 80 starts on the next
  // row.
  const int viewRows = shownRows(windowRows(info));
  int row = info.dwCursorPosition.Y;
  int column = info.dwCursorPosition.X;
  if (column >= SCREEN_COLUMNS) {
    column = 0;
    ++row;
  }
  origin_ = std::clamp<int>(info.srWindow.Top, row - (viewRows - 1), row);
  origin_ = std::clamp(origin_, 0, std::max(bufferRows_ - viewRows, 0));
  if (row - origin_ >= viewRows) {
    scrollUp(row - origin_ - (viewRows - 1), viewRows);
    row = origin_ + viewRows - 1;
  }
  start_ = ConsoleCursor{row - origin_, column};
  if (window_.start()) placeCursor(start_);
  return true;
}

void WinConsoleDriver::discardTypeAhead() {
  repeatsLeft_ = 0;
  INPUT_RECORD records[16];
  DWORD pending = 0;
  while (!inputEnded_ && ::GetNumberOfConsoleInputEvents(input_, &pending) && pending > 0) {
    DWORD got = 0;
    if (!::ReadConsoleInputW(input_, records, std::min<DWORD>(pending, 16), &got) || got == 0) {
      inputEnded_ = true;
      return;
    }
    // An interrupt among the discarded keys still counts.
    for (DWORD i = 0; i < got; ++i) {
      Key key;
      int repeats = 0;
      if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) sizeChanged_ = true;
      if (records[i].EventType == KEY_EVENT && keyFrom(records[i].Event.KeyEvent, key, repeats) &&
          key.kind == KeyKind::interrupt) {
        interruptPending_ = true;
      }
    }
  }
}

bool WinConsoleDriver::readEvent(Key& key, int& repeats) {
  INPUT_RECORD record{};
  DWORD got = 0;
  if (!::ReadConsoleInputW(input_, &record, 1, &got) || got == 0) {
    inputEnded_ = true;
    return false;
  }
  if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
    sizeChanged_ = false;
    window_.sizeChanged();
    return false;
  }
  return record.EventType == KEY_EVENT && keyFrom(record.Event.KeyEvent, key, repeats);
}

bool WinConsoleDriver::waitWhileTooSmall() {
  if (interruptPending_ || inputEnded_) return false;
  // The keys typed meanwhile go unseen: only an interrupt counts.
  repeatsLeft_ = 0;
  Key key;
  int repeats = 0;
  if (readEvent(key, repeats) && key.kind == KeyKind::interrupt) interruptPending_ = true;
  return true;
}

Key WinConsoleDriver::readKey() {
  for (;;) {
    window_.waitUntilLargeEnough();
    if (interruptPending_ || inputEnded_) {
      bool interrupted = interruptPending_;
      interruptPending_ = false;
      return Key{interrupted ? KeyKind::interrupt : KeyKind::endOfInput, 0};
    }
    if (repeatsLeft_ > 0) {
      --repeatsLeft_;
      return repeatedKey_;
    }
    int repeats = 0;
    if (!readEvent(repeatedKey_, repeats) || window_.tooSmall()) continue;
    if (repeatedKey_.kind == KeyKind::interrupt) {
      interruptPending_ = true;
      continue;
    }
    repeatsLeft_ = repeats - 1;
    return repeatedKey_;
  }
}

void WinConsoleDriver::bell() {
  if (!window_.tooSmall()) ::Beep(BELL_HERTZ, BELL_MILLISECONDS);
}

WindowSize WinConsoleDriver::readWindowSize() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(output_, &info)) return WindowSize{};
  bufferColumns_ = info.dwSize.X;
  bufferRows_ = info.dwSize.Y;
  return WindowSize{windowColumns(info), windowRows(info)};
}

bool WinConsoleDriver::takeSizeChange() {
  bool changed = sizeChanged_;
  sizeChanged_ = false;
  return changed;
}

void WinConsoleDriver::showNotice(const std::string& notice) {
  // The window is cleared and the notice written at its top left; nothing else is drawn
  // until the window is large enough again.
  endBufferRow = -1;
  readyEndOverNotice = -1;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(output_, &info)) return;
  DWORD done = 0;
  for (SHORT row = info.srWindow.Top; row <= info.srWindow.Bottom; ++row) {
    COORD from{info.srWindow.Left, row};
    auto width = static_cast<DWORD>(windowColumns(info));
    ::FillConsoleOutputCharacterA(output_, ' ', width, from, &done);
    ::FillConsoleOutputAttribute(output_, TEXT_ATTRIBUTE, width, from, &done);
  }
  noticeColumn_ = info.srWindow.Left;
  noticeRow_ = info.srWindow.Top;
  auto length = static_cast<DWORD>(notice.size());
  ::WriteConsoleOutputCharacterA(output_, notice.data(), length,
                                 COORD{info.srWindow.Left, info.srWindow.Top}, &done);
  // The cursor behind the notice, where the console's writing wraps it.
  DWORD end = static_cast<DWORD>(noticeColumn_) + length;
  ::SetConsoleCursorPosition(
      output_, COORD{static_cast<SHORT>(end % static_cast<DWORD>(info.dwSize.X)),
                     static_cast<SHORT>(noticeRow_ + end / static_cast<DWORD>(info.dwSize.X))});
  prepareEndOverNotice(window_.lastScreen());
}

COORD WinConsoleDriver::noticeAt() const {
  return COORD{static_cast<SHORT>(noticeColumn_), static_cast<SHORT>(noticeRow_)};
}

void WinConsoleDriver::eraseNotice() {
  DWORD done = 0;
  auto length = static_cast<DWORD>(window_.shown().sizeMessage.size());
  ::FillConsoleOutputCharacterA(output_, ' ', length, noticeAt(), &done);
  ::FillConsoleOutputAttribute(output_, TEXT_ATTRIBUTE, length, noticeAt(), &done);
}

void WinConsoleDriver::drawScreen(const Screen& screen, ShownFrame& shown) {
  if (shown.tooSmall) {
    // The notice goes: its cells blank, whatever the screen then draws over them.
    eraseNotice();
    shown.noticeGone();
  }
  // After a change of size the screen keeps its rows in the buffer where they still fit.
  origin_ = std::clamp(origin_, 0, std::max(bufferRows_ - shown.viewRows, 0));
  render(screen);
  prepareEndRow(screen);
}

void WinConsoleDriver::scrollUp(int rows, int viewRows) {
  scrollBuffer(rows, viewRows);
  // Rows moved down the buffer show whatever the buffer held there.
  window_.shown().scrollUp(rows, UNKNOWN_CELL);
}

void WinConsoleDriver::scrollBuffer(int rows, int viewRows) {
  int moved = std::min(rows, std::max(bufferRows_ - viewRows - origin_, 0));
  origin_ += moved;
  if (int left = rows - moved; left > 0) {
    // The buffer's end: the screen's own rows scroll, its top rows are lost.
    SHORT top = static_cast<SHORT>(origin_);
    SHORT bottom = static_cast<SHORT>(origin_ + viewRows - 1);
    SHORT right = static_cast<SHORT>(bufferColumns_ - 1);
    SMALL_RECT from{0, static_cast<SHORT>(top + std::min(left, viewRows - 1)), right, bottom};
    SMALL_RECT clip{0, top, right, bottom};
    CHAR_INFO fill{};
    fill.Char.UnicodeChar = L' ';
    fill.Attributes = TEXT_ATTRIBUTE;
    ::ScrollConsoleScreenBufferW(output_, &from, &clip, COORD{0, top}, &fill);
  }
}

// An ending event from now on leaves the cursor where the end of the run would.
void WinConsoleDriver::prepareEndRow(const Screen& screen) {
  const ShownFrame& shown = window_.shown();
  int row = endRow(screen) - shown.top;
  endBufferRow = origin_ + std::min(row, shown.viewRows - 1);
  endBelowScreen = row >= shown.viewRows;
}

void WinConsoleDriver::render(const Screen& screen) {
  ShownFrame& shown = window_.shown();
  renderConsole(screen, shown, drawing_);
  if (drawing_.scrolledRows > 0) scrollBuffer(drawing_.scrolledRows, shown.viewRows);
  for (const CellBlock& block : drawing_.blocks) writeCells(block);
  if (drawing_.cursorMoves) moveCursor(drawing_.cursor);
}

int WinConsoleDriver::bufferRow(int row) {
  return origin_ + std::max(row - window_.shown().top, 0);
}

void WinConsoleDriver::writeCells(const CellBlock& block) {
  SMALL_RECT region{static_cast<SHORT>(block.left), static_cast<SHORT>(bufferRow(block.top)),
                    static_cast<SHORT>(block.right), static_cast<SHORT>(bufferRow(block.bottom))};
  ::WriteConsoleOutputW(
      output_, asCharInfo(drawing_.cells.data()), COORD{SCREEN_COLUMNS, SCREEN_ROWS},
      COORD{static_cast<SHORT>(block.left), static_cast<SHORT>(block.top)}, &region);
}

void WinConsoleDriver::placeCursor(ConsoleCursor cursor) {
  ShownFrame& shown = window_.shown();
  if (shown.cursorKnown && cursor == shown.cursor) return;
  moveCursor(cursor);
  shown.cursor = cursor;
  shown.cursorKnown = true;
}

void WinConsoleDriver::moveCursor(ConsoleCursor cursor) {
  ::SetConsoleCursorPosition(
      output_, COORD{static_cast<SHORT>(cursor.column), static_cast<SHORT>(bufferRow(cursor.row))});
}

void WinConsoleDriver::finish(const Screen& screen) {
  if (!started_) return;
  window_.finish(screen);
  restoreConsole();
}

void WinConsoleDriver::placeEndCursor(int row, ShownFrame& shown) {
  // The prompt comes on a fresh row; below the last one in view the screen's rows scroll.
  int inView = row - shown.top;
  if (inView >= shown.viewRows) {
    scrollUp(1, shown.viewRows);
    inView = shown.viewRows - 1;
  }
  ::SetConsoleCursorPosition(output_, COORD{0, static_cast<SHORT>(origin_ + inView)});
}

void WinConsoleDriver::writeOverNotice(std::string_view lines) {
  EndOverNotice end;
  makeEndOverNotice(noticeAt(), static_cast<DWORD>(window_.shown().sizeMessage.size()), lines, end);
  writeRowsOverNotice(output_, end);
}

void WinConsoleDriver::show(const Screen& screen) {
  window_.show(screen);
  if (window_.tooSmall()) prepareEndOverNotice(&screen);
}

void WinConsoleDriver::prepareEndOverNotice(const Screen* screen) {
  int next = readyEndOverNotice.load() == 0 ? 1 : 0;
  makeEndOverNotice(noticeAt(), static_cast<DWORD>(window_.shown().sizeMessage.size()),
                    screen != nullptr ? screenAsLines(*screen) : std::string(),
                    endsOverNotice[next]);
  readyEndOverNotice = next;
}

void WinConsoleDriver::restoreConsole() {
  if (!started_) return;
  restoreSavedConsole();
  endBufferRow = -1;
  readyEndOverNotice = -1;
  started_ = false;
}

StreamsMode standardStreamsMode() {
  DWORD mode = 0;
  if (!::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode)) return StreamsMode::scripted;
  return ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) ? StreamsMode::screen
                                                                    : StreamsMode::screenAndLog;
}

void ConsoleLogOutput::write(std::string_view text) {
  if (text.empty()) return;
  // The log's rows end within the text handed over, so no character is split between writes.
  int length =
      ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  characters_.resize(static_cast<std::size_t>(length));
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), characters_.data(),
                        length);
  // In pieces: older consoles refuse a single very large write.
  constexpr std::size_t PIECE = 8192;
  for (std::size_t done = 0; done < characters_.size();) {
    DWORD count = static_cast<DWORD>(std::min(PIECE, characters_.size() - done));
    DWORD written = 0;
    if (!::WriteConsoleW(console_, characters_.data() + done, count, &written, nullptr) ||
        written == 0) {
      return;
    }
    done += written;
  }
}

bool isConsole(void* handle) {
  DWORD mode = 0;
  return ::GetConsoleMode(handle, &mode) != 0;
}

void* openConsoleOutput() {
  HANDLE console =
      ::CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  return console == INVALID_HANDLE_VALUE ? nullptr : console;
}

void installEndingHandler(void (*discard)(), bool (*outputInPlace)()) {
  discardOnEnd = discard;
  outputInPlaceOnEnd = outputInPlace;
  ::SetConsoleCtrlHandler(onEndingEvent, TRUE);
}

}  // namespace rosterprep
