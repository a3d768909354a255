// The console dialogue on an 80 x 25 screen: printing, line ends, clearing, typed lines and
// whole numbers. The dialogue works on the screen model; a driver shows it and supplies the
// keys, so the same dialogue runs on a terminal, from a script, or in a test.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "common/console/program_end.h"
#include "common/console/screen.h"
#include "common/text/text.h"

namespace rosterprep {

inline constexpr int INPUT_MAX = 79;  // characters of one typed line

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
  enum class LineRead { keyByKey, line, endOfInput };
  // A driver whose keys come a line at a time, and that shows nothing while a line is typed,
  // may hand out a whole typed line at once: its characters up to the Enter (at most
  // INPUT_MAX, no 0 byte) in `line`, the start of INPUT_MAX readable bytes, valid until the next
  // read. keyByKey when it does not.
  virtual LineRead readWholeLine(std::string_view& line) {
    (void)line;
    return LineRead::keyByKey;
  }
  virtual void bell() = 0;
  // Brings the display up to date with the screen: one write per call.
  virtual void show(const Screen& screen) = 0;
  // False for a driver that shows nothing, whose show is never called: its log takes the rows
  // as the screen reports them.
  virtual bool showsScreen() const { return true; }
  // The program ends: last output, terminal settings back as they were. Called once.
  virtual void finish(const Screen& screen) = 0;
  // The observer the console attaches to its screen, or null: drivers that keep a log.
  virtual RowObserver* rowObserver() { return nullptr; }
};

// A driver that draws on a screen of the system (a terminal, a console window).
class ScreenDriver : public ConsoleDriver {
 public:
  // Takes over the screen and keyboard. False with `problem` set, and nothing changed, when
  // the screen cannot be driven. While the screen is smaller than 80 x 24 the driver shows a
  // notice instead and waits for it to grow before it reads a key.
  virtual bool start(std::string& problem) = 0;
};

// The dialogue operations. Each brings the display up to date when it is done, and so does
// every key while a line is typed. End of input and an interrupt key end the program at once
// (ProgramEnded with EXIT_NOTHING_WRITTEN and EXIT_INTERRUPTED).
class Console {
 public:
  // The cursor starts where the driver says it stands.
  explicit Console(ConsoleDriver& driver);

  void printText(const TextValue& text);
  // The same for the text of a literal, without making a text of it first: its first 80 bytes.
  void printText(const char* literal) { printPart(literal); }
  // The same for a part of a text or of a read piece, as printText(TextValue::copyOf(part)).
  void printPart(std::string_view part) {
    printBytes(part.substr(0, part.size() < TEXT_MAX ? part.size() : TEXT_MAX));
  }
  void newLine();
  void clearScreen();
  // "?", one typed line into target, cursor to column 0 of the next row.
  void inputText(TextValue& target);
  // One typed line into target; the cursor stays at column 0 of the row typed on.
  void inputTextQuiet(TextValue& target);
  // "?" and a typed line, again until the line is a whole number: that number.
  Integer inputInteger();
  // One typed line, no prompt: its whole number, or nothing when it is not one.
  std::optional<Integer> inputIntegerOnce();

  const Screen& screen() const { return screen_; }
  Screen& screen() { return screen_; }
  ConsoleDriver& driver() { return driver_; }

 private:
  // In the header, so that where a literal is printed its length is known to the screen's
  // store.
  void printBytes(std::string_view bytes) {
    screen_.putCharacters(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    show();
  }
  // Brings the display up to date, where the driver shows the screen.
  void show() {
    if (showsScreen_) driver_.show(screen_);
  }
  // Reads one line with echo and Backspace; the cursor ends at column 0 of the last row typed on.
  // The line's bytes, in the driver's line or in `typed`, valid until the next read; at most
  // INPUT_MAX, and INPUT_MAX readable from their start.
  std::string_view readTypedLine(std::array<char, INPUT_MAX>& typed);
  // "?" and a typed line, cursor to column 0 of the next row: the line's bytes as above.
  std::string_view askTypedLine(std::array<char, INPUT_MAX>& typed);
  // The keys of a line up to Enter, each echoed and shown, into `typed`: their count.
  int readKeyByKey(std::array<char, INPUT_MAX>& typed);
  Key nextKey();

  ConsoleDriver& driver_;
  Screen screen_;
  bool showsScreen_;
};

// A question whose answer is a whole number from `lowest` to `highest`, asked again until it is.
// Each time `note` is printed on a line of its own and `question` behind it. With no
// `notANumber` the answer is typed behind "?", asked again on the next row until it is a whole
// number (inputInteger); with one it is typed once behind the question (inputIntegerOnce), a
// blank then printed at column 0 of its row and the line ended, and an answer that is no whole
// number gets that line. An answer out of range gets `tooLow` or `tooHigh`.
struct NumberQuestion {
  std::string_view note{};
  std::string_view question{};
  Integer lowest = std::numeric_limits<Integer>::min();
  Integer highest = std::numeric_limits<Integer>::max();
  std::string_view tooLow{};
  std::string_view tooHigh{};
  std::string_view notANumber{};
};

// Asks `question` until its answer is taken: that answer. The question is a template argument,
// so that where it is asked the lengths of its texts are known to the screen's store, as where
// a literal is printed.
template <const NumberQuestion& question>
Integer askNumberInRange(Console& console) {
  auto printLine = [&console](std::string_view line) {
    console.printPart(line);
    console.newLine();
  };
  for (;;) {
    printLine(question.note);
    console.printPart(question.question);
    std::optional<Integer> answer;
    if (question.notANumber.empty()) {
      answer = console.inputInteger();
    } else {
      answer = console.inputIntegerOnce();
      printLine(" ");
    }
    if (!answer) {
      printLine(question.notANumber);
    } else if (*answer > question.highest) {
      printLine(question.tooHigh);
    } else if (*answer < question.lowest) {
      printLine(question.tooLow);
    } else {
      return *answer;
    }
  }
}

// The whole-number test of typed lines: 1 to 6 characters (6 only after "-"), a digit or "-"
// first and digits after it, magnitude at most 32767; a lone "-" is 0.
bool readWholeNumber(std::string_view line, Integer& value);
inline bool readWholeNumber(const TextValue& line, Integer& value) {
  return readWholeNumber(line.view(), value);
}

}  // namespace rosterprep
