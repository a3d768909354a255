// The terminal driver. Besides the drawing's escape sequences (common/terminal_render.h) it
// writes:
//   ESC [ 6 n            ask for the cursor position; the terminal answers ESC [ row ; col R
//   ESC [ 0 m            default colours: attribute 7 shows as the terminal's own text colours
//   LF                   on the terminal's last row, scrolls it up one row
//   BEL                  the beep of a refused key
// Keys arrive as raw bytes (echo, line editing and signal keys off) and go through KeyDecoder.
#include "terminal_driver.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>

#include "common/terminal_render.h"

namespace rosterprep {

namespace {

constexpr int CURSOR_REPORT_WAIT_MS = 500;
constexpr int ESCAPE_WAIT_MS = 50;  // a lone Escape key: nothing follows within this time
constexpr unsigned char CTRL_C = 0x03;

// The settings the terminal had at start, for every way out, signal handlers included.
struct termios savedSettings;
volatile std::sig_atomic_t rawModeOn = 0;
volatile std::sig_atomic_t sizeChanged = 0;
void (*discardOnSignal)() = nullptr;
// The bytes that place the cursor where the end of a run puts it, for the signal handler:
// two copies, so that a signal never sees one half written; -1 while none is ready.
struct EndMove {
  char bytes[16];
  std::size_t size;
};
EndMove endMoves[2];
volatile std::sig_atomic_t readyEndMove = -1;
struct sigaction previousResizeAction;

extern "C" void onResize(int) {
  sizeChanged = 1;
}

extern "C" void onEndingSignal(int signalNumber) {
  if (rawModeOn) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &savedSettings);
    int ready = readyEndMove;
    [[maybe_unused]] ssize_t ignored =
        ready < 0 ? ::write(STDOUT_FILENO, "\r\n", 2)
                  : ::write(STDOUT_FILENO, endMoves[ready].bytes, endMoves[ready].size);
  }
  if (discardOnSignal != nullptr) discardOnSignal();
  ::_exit(128 + signalNumber);
}

// A program that calls exit() leaves without unwinding: the settings go back here too.
extern "C" void restoreAtExit() {
  if (rawModeOn) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &savedSettings);
  rawModeOn = 0;
}

// 0 when the size cannot be read.
void terminalSize(int& columns, int& rows) {
  struct winsize size {};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) size = winsize{};
  columns = size.ws_col;
  rows = size.ws_row;
}

bool tooSmall(int columns, int rows) {
  return columns > 0 && rows > 0 && (columns < SCREEN_COLUMNS || rows < SCREEN_ROWS);
}

std::string sizeMessage(int columns, int rows) {
  return "***ERROR: THE TERMINAL HAS " + std::to_string(columns) + " COLUMNS AND " +
         std::to_string(rows) + " ROWS; AT LEAST 80 COLUMNS AND 25 ROWS ARE NEEDED.\n";
}

void writeAll(const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(STDOUT_FILENO, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

}  // namespace

TerminalDriver::TerminalDriver() {
  out_.reserve(4 * SCREEN_ROWS * SCREEN_COLUMNS);
}

TerminalDriver::~TerminalDriver() {
  restoreTerminal();
}

bool TerminalDriver::start(std::string& problem) {
  int columns = 0;
  terminalSize(columns, terminalRows_);
  if (tooSmall(columns, terminalRows_)) {
    problem = sizeMessage(columns, terminalRows_);
    return false;
  }
  if (::tcgetattr(STDIN_FILENO, &savedSettings) != 0) {
    problem = "***ERROR: THE TERMINAL'S SETTINGS CANNOT BE READ.\n";
    return false;
  }
  struct termios raw = savedSettings;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= CS8;
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) {
    problem = "***ERROR: THE TERMINAL'S SETTINGS CANNOT BE CHANGED.\n";
    return false;
  }
  rawModeOn = 1;
  static const bool exitHookSet = std::atexit(restoreAtExit) == 0;
  (void)exitHookSet;

  struct sigaction resize {};
  resize.sa_handler = onResize;
  sigemptyset(&resize.sa_mask);
  ::sigaction(SIGWINCH, &resize, &previousResizeAction);

  writeAll("\x1b[6n", 4);
  int row = 0;
  int column = 0;
  out_ = "\x1b[0m";
  if (readCursorReport(row, column)) {
    // The screen is the top 25 rows: a cursor further down has the terminal scrolled up
    // until its row is the screen's last; a cursor past column 80 starts on the next row.
    --row;
    --column;
    if (column >= SCREEN_COLUMNS) {
      column = 0;
      ++row;
    }
    if (row >= SCREEN_ROWS) {
      appendCursorMove(out_, std::max(terminalRows_ - 1, row), 0);
      out_.append(static_cast<std::size_t>(row - (SCREEN_ROWS - 1)), '\n');
      row = SCREEN_ROWS - 1;
    }
    start_ = ConsoleCursor{row, column};
  } else {
    // No answer: a fresh bottom row, so that nothing already shown is written over.
    appendScreenScroll(out_, 1);
    start_ = ConsoleCursor{SCREEN_ROWS - 1, 0};
  }
  appendCursorMove(out_, start_.row, start_.column);
  shown_.cursor = start_;
  shown_.cursorKnown = true;
  writeOut();
  return true;
}

bool TerminalDriver::readCursorReport(int& row, int& column) {
  // The answer may come after keys typed before the start; those are type-ahead and dropped.
  enum { waitEscape, waitBracket, rowDigits, columnDigits } state = waitEscape;
  auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(CURSOR_REPORT_WAIT_MS);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    int result = ::poll(&ready, 1, static_cast<int>(left.count()));
    if (result < 0 && errno == EINTR) continue;
    if (result <= 0) return false;
    unsigned char byte = 0;
    ssize_t got = ::read(STDIN_FILENO, &byte, 1);
    if (got <= 0) {
      if (got < 0 && errno == EINTR) continue;
      inputEnded_ = true;
      return false;
    }
    if (byte == CTRL_C) interruptPending_ = true;
    switch (state) {
      case waitEscape:
        if (byte == 0x1B) state = waitBracket;
        break;
      case waitBracket:
        state = byte == '[' ? rowDigits : waitEscape;
        row = 0;
        break;
      case rowDigits:
        if (byte >= '0' && byte <= '9') {
          row = row * 10 + (byte - '0');
        } else if (byte == ';') {
          state = columnDigits;
          column = 0;
        } else {
          state = byte == 0x1B ? waitBracket : waitEscape;
        }
        break;
      case columnDigits:
        if (byte >= '0' && byte <= '9') {
          column = column * 10 + (byte - '0');
        } else if (byte == 'R' && row > 0 && column > 0) {
          return true;
        } else {
          state = byte == 0x1B ? waitBracket : waitEscape;
        }
        break;
    }
  }
}

void TerminalDriver::drainInput() {
  for (int i = inputStart_; i < inputEnd_; ++i) {
    if (input_[i] == CTRL_C) interruptPending_ = true;
  }
  inputStart_ = inputEnd_ = 0;
  while (!inputEnded_) {
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    int result = ::poll(&ready, 1, 0);
    if (result < 0 && errno == EINTR) continue;
    if (result <= 0) return;
    ssize_t got = ::read(STDIN_FILENO, input_.data(), input_.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      inputEnded_ = true;
      return;
    }
    for (ssize_t i = 0; i < got; ++i) {
      if (input_[static_cast<std::size_t>(i)] == CTRL_C) interruptPending_ = true;
    }
  }
}

void TerminalDriver::discardTypeAhead() {
  drainInput();
  decoder_.timeOut();
}

Key TerminalDriver::readKey() {
  for (;;) {
    if (interruptPending_) {
      interruptPending_ = false;
      return Key{KeyKind::interrupt, 0};
    }
    if (shown_.tooSmall) return Key{KeyKind::endOfInput, 0};
    if (inputStart_ < inputEnd_) {
      Key key;
      if (decoder_.feed(input_[inputStart_++], key)) return key;
      continue;
    }
    if (inputEnded_) return Key{KeyKind::endOfInput, 0};
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    int result = ::poll(&ready, 1, decoder_.pending() ? ESCAPE_WAIT_MS : -1);
    if (result < 0) {
      if (errno != EINTR) {
        inputEnded_ = true;
      } else if (sizeChanged && lastScreen_ != nullptr) {
        show(*lastScreen_);
      }
      continue;
    }
    if (result == 0) {
      decoder_.timeOut();
      continue;
    }
    ssize_t got = ::read(STDIN_FILENO, input_.data(), input_.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      inputEnded_ = true;
      continue;
    }
    inputStart_ = 0;
    inputEnd_ = static_cast<int>(got);
  }
}

void TerminalDriver::bell() {
  writeAll("\a", 1);
}

void TerminalDriver::checkSize() {
  sizeChanged = 0;
  int columns = 0;
  terminalSize(columns, terminalRows_);
  if (tooSmall(columns, terminalRows_)) {
    shown_.tooSmall = true;
    shown_.sizeMessage = '\n' + sizeMessage(columns, terminalRows_);
    readyEndMove = -1;
    return;
  }
  // The terminal may have moved or lost what it showed: every cell the program set is
  // drawn again.
  shown_.forget();
}

void TerminalDriver::show(const Screen& screen) {
  lastScreen_ = &screen;
  if (sizeChanged) checkSize();
  if (shown_.tooSmall) return;
  out_.clear();
  renderTerminal(screen, shown_, out_);
  writeOut();
  // A signal from now on leaves the cursor where the end of the run would.
  std::string move;
  appendEndMove(move, endRow(screen));
  int next = readyEndMove == 0 ? 1 : 0;
  EndMove& end = endMoves[next];
  end.size = std::min(move.size(), sizeof end.bytes);
  std::copy_n(move.data(), end.size, end.bytes);
  readyEndMove = next;
}

void TerminalDriver::writeOut() {
  if (!out_.empty()) writeAll(out_.data(), out_.size());
  out_.clear();
}

void TerminalDriver::finish(const Screen& screen) {
  if (!rawModeOn) return;
  show(screen);
  if (!shown_.tooSmall) {
    // The shell's prompt comes on a fresh row; below the last one the terminal scrolls.
    appendEndMove(out_, endRow(screen));
    writeOut();
  }
  restoreTerminal();
}

void TerminalDriver::restoreTerminal() {
  if (!rawModeOn) return;
  ::tcsetattr(STDIN_FILENO, TCSADRAIN, &savedSettings);
  rawModeOn = 0;
  readyEndMove = -1;
  ::sigaction(SIGWINCH, &previousResizeAction, nullptr);
}

bool standardStreamsAreTerminals() {
  return ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1;
}

void installEndingSignals(void (*discard)()) {
  discardOnSignal = discard;
  struct sigaction ending {};
  ending.sa_handler = onEndingSignal;
  sigemptyset(&ending.sa_mask);
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    ::sigaction(signalNumber, &ending, nullptr);
  }
}

}  // namespace rosterprep
