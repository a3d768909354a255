/*
 * Carries a program's output and questions between a screen held in memory and a driver that reads
 * the answers. Output changes the screen first and calls show() after. An answer comes from the
 * driver as a whole line where it can, else key by key, and both ways leave the same echo. End of
 * input or an interrupt leaves as a ProgramEnded exception through all the callers.
 */
#include "common/console/console.h"

#include <array>
#include <optional>

#include "common/console/program_end.h"

namespace rosterprep {

namespace {

constexpr int WHOLE_NUMBER_MAX = 32767;

}  // namespace

Console::Console(ConsoleDriver& driver) : driver_(driver), showsScreen_(driver.showsScreen()) {
  screen_.setObserver(driver_.rowObserver());
  screen_.setCursor(driver_.startCursor());
}

void Console::printText(const TextValue& text) {
  printBytes(text.view());
}

void Console::newLine() {
  screen_.newLine();
  show();
}

void Console::clearScreen() {
  screen_.clear();
  show();
}

// The view returned points into `typed` or into bytes the driver holds, so it must be used before
// the next read.
std::string_view Console::askTypedLine(std::array<char, INPUT_MAX>& typed) {
  screen_.putCharacter('?');
  std::string_view line = readTypedLine(typed);
  screen_.newLine();
  show();
  return line;
}

void Console::inputText(TextValue& target) {
  std::array<char, INPUT_MAX> typed;
  std::string_view line = askTypedLine(typed);
  target = TextValue::copyOfFirst<INPUT_MAX>(line.data(), line.size());
}

void Console::inputTextQuiet(TextValue& target) {
  std::array<char, INPUT_MAX> typed;
  std::string_view line = readTypedLine(typed);
  show();
  target = TextValue::copyOfFirst<INPUT_MAX>(line.data(), line.size());
}

Integer Console::inputInteger() {
  std::array<char, INPUT_MAX> typed;
  Integer value = 0;
  // An answer that is no whole number, an empty one too, brings a new question mark on the next
  // row.
  while (!readWholeNumber(askTypedLine(typed), value)) {
  }
  return value;
}

std::optional<Integer> Console::inputIntegerOnce() {
  TextValue line;
  inputTextQuiet(line);
  Integer value = 0;
  if (!readWholeNumber(line, value)) return std::nullopt;
  return value;
}

std::string_view Console::readTypedLine(std::array<char, INPUT_MAX>& typed) {
  driver_.discardTypeAhead();
  // The question must be on show before the driver waits for its answer.
  show();
  std::string_view line;
  ConsoleDriver::LineRead read = driver_.readWholeLine(line);
  if (read == ConsoleDriver::LineRead::endOfInput) throw ProgramEnded{EXIT_NOTHING_WRITTEN};
  if (read == ConsoleDriver::LineRead::line) {
    // The echo of the whole line, as its keys one by one would have left it.
    screen_.putCharacters(reinterpret_cast<const unsigned char*>(line.data()), line.size());
    show();
  } else {
    typed.fill(0);
    line = std::string_view(typed.data(), static_cast<std::size_t>(readKeyByKey(typed)));
  }
  // The cursor goes back to column 0 of the row where the echo ended; askTypedLine then leaves
  // that row, inputTextQuiet stays on it.
  screen_.setCursor(ConsoleCursor{screen_.cursor().row, 0});
  return line;
}

int Console::readKeyByKey(std::array<char, INPUT_MAX>& typed) {
  int count = 0;
  for (;;) {
    Key key = nextKey();
    if (key.kind == KeyKind::enter) return count;
    if (key.kind == KeyKind::backspace) {
      // Only what was typed into this line can be erased.
      if (count == 0) continue;
      --count;
      screen_.eraseBack();
    } else if (count == INPUT_MAX) {
      // A full line takes no more characters, but Enter and backspace still work.
      driver_.bell();
      continue;
    } else {
      typed[static_cast<std::size_t>(count++)] = static_cast<char>(key.character);
      screen_.putCharacter(key.character);
    }
    show();
  }
}

Key Console::nextKey() {
  Key key = driver_.readKey();
  if (key.kind == KeyKind::endOfInput) throw ProgramEnded{EXIT_NOTHING_WRITTEN};
  if (key.kind == KeyKind::interrupt) throw ProgramEnded{EXIT_INTERRUPTED};
  return key;
}

bool readWholeNumber(std::string_view text, Integer& value) {
  bool negative = !text.empty() && text[0] == '-';
  // Five digits make 99999 at most, so `magnitude` cannot overflow before the range check: 32767
  // and -32767 pass, 32768 and -32768 do not. `value` is set only on success.
  std::size_t maxLength = negative ? 6 : 5;
  if (text.empty() || text.size() > maxLength) return false;
  int magnitude = 0;
  for (std::size_t i = negative ? 1 : 0; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    magnitude = magnitude * 10 + (text[i] - '0');
  }
  if (magnitude > WHOLE_NUMBER_MAX) return false;
  value = static_cast<Integer>(negative ? -magnitude : magnitude);
  return true;
}

}  // namespace rosterprep
