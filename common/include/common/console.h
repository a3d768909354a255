// The console dialogue on an 80 x 25 screen: printing, line ends, clearing, typed lines and
// whole numbers. The screen is a model (cells and a cursor); a driver shows it and supplies
// the keys, so the same dialogue runs on a terminal, from a script, or in a test.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/status.h"
#include "common/text.h"

namespace rosterprep {

inline constexpr int SCREEN_ROWS = 25;
inline constexpr int SCREEN_COLUMNS = 80;
inline constexpr int INPUT_MAX = 79;               // characters of one typed line
inline constexpr std::uint8_t TEXT_ATTRIBUTE = 7;  // light grey on black
// A cell not printed or cleared since the program started: the display keeps what it showed.
inline constexpr std::uint8_t UNTOUCHED_ATTRIBUTE = 0;

struct ConsoleCursor {
  int row = 0;     // 0 .. 24
  int column = 0;  // 0 .. 79
  friend bool operator==(const ConsoleCursor&, const ConsoleCursor&) = default;
};

struct Cell {
  unsigned char character = ' ';
  std::uint8_t attribute = TEXT_ATTRIBUTE;
  friend bool operator==(const Cell&, const Cell&) = default;
};

using ScreenRow = std::array<Cell, SCREEN_COLUMNS>;
using ScreenCells = std::array<ScreenRow, SCREEN_ROWS>;

// Receives each row as the cursor leaves it, before anything can scroll it away, and each
// clearing of the screen: what a plain log of the screen is made of.
class RowObserver {
 public:
  virtual ~RowObserver() = default;
  virtual void rowLeft(const ScreenRow& row) = 0;
  virtual void screenCleared() = 0;
};

// 25 rows of 80 cells and the cursor; no I/O. Rows are reported to the observer when the
// cursor moves down off them (line end, wrap, scroll) and, if not blank, when cleared.
class Screen {
 public:
  Screen();  // untouched blank cells, cursor at row 0, column 0

  // Shows one byte at the cursor and moves right; at column 80 to column 0 of the next row,
  // scrolling the whole screen up when that would be row 25.
  void putCharacter(unsigned char character);
  // Column 0 of the next row, scrolling on row 24.
  void newLine();
  // Every cell blank with attribute 7, cursor at the top left.
  void clear();
  // Moves the cursor back one cell (to column 79 of the row above from column 0) and blanks
  // that cell: the echo of Backspace. Does nothing at row 0, column 0.
  void eraseBack();
  // Moves the cursor without reporting a row: the start position, Enter's return to column 0.
  void setCursor(ConsoleCursor cursor);

  ConsoleCursor cursor() const { return cursor_; }
  const Cell& cell(int row, int column) const { return cells_[row][column]; }
  const ScreenCells& cells() const { return cells_; }
  // The 80 bytes of a row.
  std::string rowBytes(int row) const;
  // Whether every cell of the row holds a blank.
  bool rowIsBlank(int row) const;
  // How many rows have scrolled off the top since the screen was made: drivers compare it
  // with the last value they showed.
  std::uint64_t scrolledRows() const { return scrolledRows_; }
  void setObserver(RowObserver* observer) { observer_ = observer; }

 private:
  void moveToNextRow();

  ScreenCells cells_;
  ConsoleCursor cursor_;
  std::uint64_t scrolledRows_ = 0;
  RowObserver* observer_ = nullptr;
};

enum class KeyKind { character, backspace, enter, endOfInput, interrupt };

struct Key {
  KeyKind kind = KeyKind::endOfInput;
  unsigned char character = 0;  // for KeyKind::character: any byte but 0
};

// Shows the screen and supplies the keys: a terminal, a script on standard input, a test.
class ConsoleDriver {
 public:
  virtual ~ConsoleDriver() = default;
  // Where the cursor stands when the program starts.
  virtual ConsoleCursor startCursor() = 0;
  // Throws away every key pressed and not yet read.
  virtual void discardTypeAhead() = 0;
  // The next key, waiting for it.
  virtual Key readKey() = 0;
  virtual void bell() = 0;
  // Brings the display up to date with the screen: one write per call.
  virtual void show(const Screen& screen) = 0;
  // The program ends: last output, terminal settings back as they were. Called once.
  virtual void finish(const Screen& screen) = 0;
  // The observer the console attaches to its screen, or null: drivers that keep a log.
  virtual RowObserver* rowObserver() { return nullptr; }
};

// A driver that draws on a screen of the system (a terminal, a console window).
class ScreenDriver : public ConsoleDriver {
 public:
  // Takes over the screen and keyboard. False with `problem` set, and nothing changed, when
  // the screen is smaller than 80 x 25 or cannot be driven.
  virtual bool start(std::string& problem) = 0;
  // Why the driver ended the program (the screen became too small), or empty.
  virtual const std::string& endMessage() const = 0;
};

// The dialogue operations. Each brings the display up to date when it is done, and so does
// every key while a line is typed. End of input and an interrupt key end the program at once
// (ProgramEnded with exit code 1 and 130).
class Console {
 public:
  // The cursor starts where the driver says it stands.
  Console(ConsoleDriver& driver, OpStatus& opStatus);

  void printText(const TextValue& text);
  void newLine();
  void clearScreen();
  // "?", one typed line into target, cursor to column 0 of the next row.
  void inputText(TextValue& target);
  // One typed line into target; the cursor stays at column 0 of the row typed on.
  void inputTextQuiet(TextValue& target);
  // "?" and a typed line, again until the line is a whole number.
  void inputInteger(Integer& target);
  // One typed line, no prompt: a whole number into target and opStatus 0, or opStatus 1.
  void inputIntegerOnce(Integer& target);

  const Screen& screen() const { return screen_; }
  Screen& screen() { return screen_; }
  ConsoleDriver& driver() { return driver_; }

 private:
  // Reads one line with echo and Backspace; the cursor ends at column 0 of the last row typed on.
  void readTypedLine(TextValue& target);
  Key nextKey();

  ConsoleDriver& driver_;
  OpStatus& opStatus_;
  Screen screen_;
};

// The whole-number test of typed lines: 1 to 6 characters (6 only after "-"), a digit or "-"
// first and digits after it, magnitude at most 32767; a lone "-" is 0.
bool readWholeNumber(const TextValue& line, Integer& value);

}  // namespace rosterprep
