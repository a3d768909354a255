// The terminal driver. Besides the drawing's escape sequences (common/console/terminal_render.h) it
// writes:
//   ESC [ 6 n            ask for the cursor position; the terminal answers ESC [ row ; col R
//   ESC [ 0 m            default colours: attribute 7 shows as the terminal's own text colours
//   LF                   on the terminal's last row, scrolls it up one row
//   BEL                  the beep of a refused key
// Keys arrive as raw bytes (echo, line editing and signal keys off) and go through KeyDecoder.
#include "terminal_driver.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>

#include "common/console/program_end.h"
#include "common/console/screen_log.h"
#include "common/console/terminal_render.h"
#include "ending_signals.h"

namespace rosterprep {

namespace {

constexpr int CURSOR_REPORT_WAIT_MS = 500;
constexpr int ESCAPE_WAIT_MS = 50;  // a lone Escape key: nothing follows within this time
constexpr unsigned char CTRL_C = 0x03;

static_assert(EXIT_HUNG_UP == EXIT_BY_SIGNAL + SIGHUP &&
              EXIT_INTERRUPTED == EXIT_BY_SIGNAL + SIGINT &&
              EXIT_BROKEN_PIPE == EXIT_BY_SIGNAL + SIGPIPE &&
              EXIT_TERMINATED == EXIT_BY_SIGNAL + SIGTERM);

// The settings the terminal had at start, for every way out, signal handlers included.
struct termios savedSettings;
volatile std::sig_atomic_t rawModeOn = 0;
volatile std::sig_atomic_t terminalInput = STDIN_FILENO;
volatile std::sig_atomic_t terminalOutput = STDOUT_FILENO;
void (*discardOnSignal)() = nullptr;
bool (*outputInPlaceOnSignal)() = nullptr;
// What a signal writes to leave the terminal as the end of a run does: the move of the cursor
// below the screen or, while the notice shows, the terminal cleared and the screen's rows as
// lines. Two copies, so that a signal never sees one half written; -1 while none is ready.
constexpr std::size_t END_BYTES_MAX = 8 + SCREEN_ROWS * (ROW_LINE_MAX + 1);
struct EndBytes {
  char bytes[END_BYTES_MAX];
  std::size_t size;
};
EndBytes endBytes[2];
volatile std::sig_atomic_t readyEnd = -1;
struct sigaction previousResizeAction;
// A change of the terminal's size writes a byte here, so that a wait for keys ends at once
// however the signal falls.
int resizePipe[2] = {-1, -1};

extern "C" void onResize(int) {
  int savedErrno = errno;
  [[maybe_unused]] ssize_t ignored = ::write(resizePipe[1], "", 1);
  errno = savedErrno;
}

extern "C" void onEndingSignal(int signalNumber) {
  if (rawModeOn) {
    ::tcsetattr(terminalInput, TCSANOW, &savedSettings);
    int ready = readyEnd;
    [[maybe_unused]] ssize_t ignored =
        ready < 0 ? ::write(terminalOutput, "\r\n", 2)
                  : ::write(terminalOutput, endBytes[ready].bytes, endBytes[ready].size);
  }
  if (discardOnSignal != nullptr) discardOnSignal();
  // A run whose output is in place has written it, whatever ends it afterwards.
  bool written = outputInPlaceOnSignal != nullptr && outputInPlaceOnSignal();
  ::_exit(written ? EXIT_OUTPUT_WRITTEN : EXIT_BY_SIGNAL + signalNumber);
}

// A program that calls exit() leaves without unwinding: the settings go back here too.
extern "C" void restoreAtExit() {
  if (rawModeOn) ::tcsetattr(terminalInput, TCSADRAIN, &savedSettings);
  rawModeOn = 0;
}

// 0 when the size cannot be read.
void terminalSize(int terminal, int& columns, int& rows) {
  struct winsize size {};
  if (::ioctl(terminal, TIOCGWINSZ, &size) != 0) size = winsize{};
  columns = size.ws_col;
  rows = size.ws_row;
}

// Takes in every byte the resize signal wrote: true when there was one.
bool takeResizes() {
  bool resized = false;
  char bytes[16];
  while (::read(resizePipe[0], bytes, sizeof bytes) > 0) resized = true;
  return resized;
}

// From now on a signal writes `bytes` (at most END_BYTES_MAX of them).
void prepareEnd(std::string_view bytes) {
  int next = readyEnd == 0 ? 1 : 0;
  EndBytes& end = endBytes[next];
  end.size = std::min(bytes.size(), sizeof end.bytes);
  std::copy_n(bytes.data(), end.size, end.bytes);
  readyEnd = next;
}

void writeAll(int output, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(output, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

}  // namespace

TerminalDriver::TerminalDriver(int input, int output) : input_(input), output_(output) {
  out_.reserve(4 * SCREEN_ROWS * SCREEN_COLUMNS);
}

TerminalDriver::~TerminalDriver() {
  restoreTerminal();
}

bool TerminalDriver::start(std::string& problem) {
  if (::tcgetattr(input_, &savedSettings) != 0) {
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
  if (resizePipe[0] < 0 && ::pipe2(resizePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    problem = "***ERROR: THE TERMINAL'S SIZE CANNOT BE FOLLOWED.\n";
    return false;
  }
  terminalInput = input_;
  terminalOutput = output_;
  if (::tcsetattr(input_, TCSAFLUSH, &raw) != 0) {
    problem = "***ERROR: THE TERMINAL'S SETTINGS CANNOT BE CHANGED.\n";
    return false;
  }
  rawModeOn = 1;
  static const bool exitHookSet = std::atexit(restoreAtExit) == 0;
  (void)exitHookSet;

  struct sigaction resize {};
  resize.sa_handler = onResize;
  sigemptyset(&resize.sa_mask);
  resize.sa_flags = SA_RESTART;
  ::sigaction(SIGWINCH, &resize, &previousResizeAction);

  out_ = "\x1b[0m";
  if (!window_.start()) {
    // The screen starts at the top left once the terminal is large enough: the notice
    // clears it.
    start_ = ConsoleCursor{0, 0};
    return true;
  }
  ShownFrame& shown = window_.shown();
  const int lastRow = shown.viewRows - 1;  // the screen's last row in view: 24, or 23
  writeAll(output_, "\x1b[6n", 4);
  int row = 0;
  int column = 0;
  if (readCursorReport(row, column)) {
    // The screen is the top rows: a cursor further down has the terminal scrolled up until its
    // row is the last in view; a cursor past column 80 starts on the next row.
    --row;
    --column;
    if (column >= SCREEN_COLUMNS) {
      column = 0;
      ++row;
    }
    if (row > lastRow) {
      appendCursorMove(out_, std::max(terminalRows_ - 1, row), 0);
      out_.append(static_cast<std::size_t>(row - lastRow), '\n');
      row = lastRow;
    }
    start_ = ConsoleCursor{row, column};
  } else {
    // No answer: a fresh bottom row, so that nothing already shown is written over.
    appendScreenScroll(out_, 1, shown.viewRows);
    start_ = ConsoleCursor{lastRow, 0};
  }
  appendCursorMove(out_, start_.row, start_.column);
  shown.cursor = start_;
  shown.cursorKnown = true;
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
    pollfd ready{input_, POLLIN, 0};
    int result = ::poll(&ready, 1, static_cast<int>(left.count()));
    if (result < 0 && errno == EINTR) continue;
    if (result <= 0) return false;
    unsigned char byte = 0;
    ssize_t got = ::read(input_, &byte, 1);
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
    if (bytes_[i] == CTRL_C) interruptPending_ = true;
  }
  inputStart_ = inputEnd_ = 0;
  while (!inputEnded_) {
    pollfd ready{input_, POLLIN, 0};
    int result = ::poll(&ready, 1, 0);
    if (result < 0 && errno == EINTR) continue;
    if (result <= 0) return;
    ssize_t got = ::read(input_, bytes_.data(), bytes_.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      inputEnded_ = true;
      return;
    }
    for (ssize_t i = 0; i < got; ++i) {
      if (bytes_[static_cast<std::size_t>(i)] == CTRL_C) interruptPending_ = true;
    }
  }
}

void TerminalDriver::discardTypeAhead() {
  drainInput();
  decoder_.timeOut();
}

TerminalDriver::Wait TerminalDriver::waitForInput(int timeoutMs) {
  for (;;) {
    pollfd ready[2] = {{input_, POLLIN, 0}, {resizePipe[0], POLLIN, 0}};
    int result = ::poll(ready, 2, timeoutMs);
    if (result < 0 && errno == EINTR) continue;
    if (result < 0) inputEnded_ = true;
    if (result <= 0) return Wait::timedOut;
    if (takeResizes()) {
      window_.sizeChanged();
      return Wait::resized;
    }
    if ((ready[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) return Wait::keys;
  }
}

bool TerminalDriver::waitWhileTooSmall() {
  if (interruptPending_ || inputEnded_) return false;
  // The keys typed meanwhile go unseen: only an interrupt counts.
  drainInput();
  decoder_.timeOut();
  if (interruptPending_ || inputEnded_) return false;
  waitForInput(-1);
  return true;
}

Key TerminalDriver::readKey() {
  for (;;) {
    window_.waitUntilLargeEnough();
    if (interruptPending_) {
      interruptPending_ = false;
      return Key{KeyKind::interrupt, 0};
    }
    if (inputStart_ < inputEnd_) {
      Key key;
      if (decoder_.feed(bytes_[inputStart_++], key)) return key;
      continue;
    }
    if (inputEnded_) return Key{KeyKind::endOfInput, 0};
    Wait wait = waitForInput(decoder_.pending() ? ESCAPE_WAIT_MS : -1);
    if (wait == Wait::timedOut) decoder_.timeOut();
    if (wait != Wait::keys) continue;
    ssize_t got = ::read(input_, bytes_.data(), bytes_.size());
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
  if (!window_.tooSmall()) writeAll(output_, "\a", 1);
}

WindowSize TerminalDriver::readWindowSize() {
  int columns = 0;
  terminalSize(output_, columns, terminalRows_);
  return WindowSize{columns, terminalRows_};
}

bool TerminalDriver::takeSizeChange() {
  return takeResizes();
}

void TerminalDriver::showNotice(const std::string& notice) {
  renderSizeNotice(notice, out_);
  writeOut();
  prepareEndOverNotice(window_.lastScreen());
}

void TerminalDriver::show(const Screen& screen) {
  window_.show(screen);
  if (window_.tooSmall()) prepareEndOverNotice(&screen);
}

void TerminalDriver::prepareEndOverNotice(const Screen* screen) {
  endOverNotice_ = "\x1b[H\x1b[2J";
  if (screen != nullptr) endOverNotice_ += screenAsLines(*screen);
  prepareEnd(endOverNotice_);
}

void TerminalDriver::drawScreen(const Screen& screen, ShownFrame& shown) {
  renderTerminal(screen, shown, out_);
  writeOut();
  prepareEndMove(screen);
}

// A signal from now on leaves the cursor where the end of the run would.
void TerminalDriver::prepareEndMove(const Screen& screen) {
  std::string move;
  appendEndMove(move, endRow(screen), window_.shown());
  prepareEnd(move);
}

void TerminalDriver::writeOut() {
  if (!out_.empty()) writeAll(output_, out_.data(), out_.size());
  out_.clear();
}

void TerminalDriver::finish(const Screen& screen) {
  if (!rawModeOn) return;
  window_.finish(screen);
  restoreTerminal();
}

void TerminalDriver::placeEndCursor(int row, ShownFrame& shown) {
  appendEndMove(out_, row, shown);
  writeOut();
}

void TerminalDriver::writeOverNotice(std::string_view lines) {
  // The notice goes with the rest of the terminal, which it alone showed.
  out_ += "\x1b[H\x1b[2J";
  out_ += lines;
  writeOut();
}

void TerminalDriver::restoreTerminal() {
  if (!rawModeOn) return;
  ::tcsetattr(input_, TCSADRAIN, &savedSettings);
  rawModeOn = 0;
  readyEnd = -1;
  ::sigaction(SIGWINCH, &previousResizeAction, nullptr);
}

StreamsMode standardStreamsMode() {
  if (::isatty(STDIN_FILENO) != 1) return StreamsMode::scripted;
  return ::isatty(STDOUT_FILENO) == 1 ? StreamsMode::screen : StreamsMode::screenAndLog;
}

int openControllingTerminal() {
  return ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
}

void installEndingSignals(void (*discard)(), bool (*outputInPlace)()) {
  discardOnSignal = discard;
  outputInPlaceOnSignal = outputInPlace;
  struct sigaction ending {};
  ending.sa_handler = onEndingSignal;
  // A second ending signal waits while the handler runs: it would end the process anyway.
  ending.sa_mask = platform::endingSignals();
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    if (sigismember(&ending.sa_mask, signalNumber) == 1)
      ::sigaction(signalNumber, &ending, nullptr);
  }
}

}  // namespace rosterprep
