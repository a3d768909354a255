// Fuzz target: the screen model and the console operations fed a random sequence of
// operations, with typed answers taken from the input. After every operation the screen must
// match a plain model of 25 x 80 cells: cursor inside, cells as printed, erased or scrolled.
//
// The input is lines ended by "\n". A line ">text" is a typed answer (all of them, in order,
// are the script); "@r,c" as the first line is the start cursor; every other line is one
// operation by its first byte:
//   p text  printText      n newLine        c clearScreen     i inputText
//   q       inputTextQuiet I inputInteger   o inputIntegerOnce
//   k bytes putCharacter of each byte       x hh putCharacter of the byte in hex
//   N       Screen::newLine                 C Screen::clear
//   e...    eraseBack, once per byte of the line
//   s r,c   setCursor to row r mod 25, column c mod 80
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/console/console.h"
#include "common/program/runtime.h"
#include "common/testing/test_console.h"
#include "fuzz_support.h"

namespace {

using namespace rosterprep;
using namespace rosterprep::fuzz;

// The screen as the rules describe it, kept beside the library's.
struct ModelScreen {
  ModelScreen() {
    for (auto& row : cells) row.fill(Cell{' ', UNTOUCHED_ATTRIBUTE});
  }

  void put(unsigned char character) {
    cells[cursor.row][cursor.column] = Cell{character, TEXT_ATTRIBUTE};
    if (++cursor.column == 80) nextRow();
  }
  void nextRow() {
    cursor.column = 0;
    if (cursor.row < 24) {
      ++cursor.row;
      return;
    }
    for (int row = 0; row < 24; ++row) cells[row] = cells[row + 1];
    cells[24].fill(Cell{' ', TEXT_ATTRIBUTE});
  }
  void clear() {
    for (auto& row : cells) row.fill(Cell{' ', TEXT_ATTRIBUTE});
    cursor = {};
  }
  void eraseBack() {
    if (cursor.row == 0 && cursor.column == 0) return;
    if (cursor.column == 0) {
      --cursor.row;
      cursor.column = 80;
    }
    --cursor.column;
    cells[cursor.row][cursor.column] = Cell{' ', TEXT_ATTRIBUTE};
  }
  // A typed line: echoed up to 79 characters, the rest refused with a bell; Enter returns to
  // column 0 of the row typed on.
  std::string typeLine(std::string_view line) {
    std::string kept(line.substr(0, std::min<std::size_t>(line.size(), 79)));
    for (char character : kept) put(static_cast<unsigned char>(character));
    bells += static_cast<int>(line.size() - kept.size());
    cursor.column = 0;
    return kept;
  }

  ScreenCells cells;
  ConsoleCursor cursor;
  int bells = 0;
};

// After every operation: the cursor inside and every cell as in the model. `everyRow` adds
// the row texts and the attributes, which are slower to check and checked at the end.
void checkScreen(const Screen& screen, const ModelScreen& model, bool everyRow) {
  ConsoleCursor cursor = screen.cursor();
  FUZZ_CHECK(cursor.row >= 0 && cursor.row < 25 && cursor.column >= 0 && cursor.column < 80);
  FUZZ_CHECK(cursor == model.cursor);
  // One comparison of the whole cell block: cell by cell it would cost most of the run time.
  static_assert(sizeof(ScreenCells) == 25 * 80 * 2);
  FUZZ_CHECK(std::memcmp(screen.cells().data(), model.cells.data(), sizeof(ScreenCells)) == 0);
  if (!everyRow) return;
  for (int row = 0; row < 25; ++row) {
    std::string bytes = rowBytes(screen, row);
    FUZZ_CHECK(bytes.size() == 80);
    for (int column = 0; column < 80; ++column) {
      const Cell& cell = screen.cell(row, column);
      FUZZ_CHECK(cell.attribute == TEXT_ATTRIBUTE || cell.attribute == UNTOUCHED_ATTRIBUTE);
      FUZZ_CHECK(static_cast<unsigned char>(bytes[column]) == cell.character);
    }
  }
}

// Two numbers in the text, each a run of digits (missing ones are 0).
std::array<int, 2> twoNumbers(std::string_view text) {
  std::array<int, 2> numbers{0, 0};
  std::size_t at = 0;
  for (int& number : numbers) {
    while (at < text.size() && (text[at] < '0' || text[at] > '9')) ++at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      number = (number * 10 + (text[at++] - '0')) % 10000;
    }
  }
  return numbers;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::vector<std::string_view> inputLines(std::string_view input) {
  std::vector<std::string_view> lines;
  while (!input.empty()) {
    std::size_t end = input.find('\n');
    lines.push_back(input.substr(0, end));
    if (end == std::string_view::npos) break;
    input.remove_prefix(end + 1);
  }
  return lines;
}

class Run {
 public:
  Run(std::vector<std::string> answers, ConsoleCursor start)
      : answers_(answers), driver_(std::move(answers), start), console_(driver_) {
    model_.cursor = start;
  }

  // Carries out one operation on both screens; false once the script has run out.
  bool apply(std::string_view line) {
    char op = line[0];
    std::string_view argument = line.substr(1);
    Screen& screen = console_.screen();
    try {
      switch (op) {
        case 'p': {
          TextValue text(argument);
          ConsoleCursor from = screen.cursor();
          console_.printText(text);
          for (char character : text.view()) model_.put(static_cast<unsigned char>(character));
          // The cursor moves on by the length, wrapping at column 80 and staying on row 24.
          int reached = from.row * 80 + from.column + text.length();
          FUZZ_CHECK(screen.cursor().column == reached % 80);
          FUZZ_CHECK(screen.cursor().row == std::min(24, reached / 80));
          break;
        }
        case 'n':
          console_.newLine();
          model_.nextRow();
          break;
        case 'c':
          console_.clearScreen();
          model_.clear();
          break;
        case 'i': {
          TextValue target;
          model_.put('?');
          std::string typed;
          if (std::string_view answer; takeAnswer(answer)) {
            typed = model_.typeLine(answer);
            model_.nextRow();
          }
          console_.inputText(target);
          FUZZ_CHECK(target.view() == typed);
          break;
        }
        case 'q': {
          TextValue target;
          std::string typed;
          if (std::string_view answer; takeAnswer(answer)) typed = model_.typeLine(answer);
          console_.inputTextQuiet(target);
          FUZZ_CHECK(target.view() == typed);
          break;
        }
        case 'I': {
          int expected = 0;
          for (;;) {
            model_.put('?');
            std::string_view answer;
            if (!takeAnswer(answer)) break;
            bool isNumber = expectedWholeNumber(model_.typeLine(answer), expected);
            model_.nextRow();
            if (isNumber) break;
          }
          FUZZ_CHECK(console_.inputInteger() == expected);
          break;
        }
        case 'o': {
          int expected = 0;
          bool isNumber = false;
          if (std::string_view answer; takeAnswer(answer)) {
            isNumber = expectedWholeNumber(model_.typeLine(answer), expected);
          }
          std::optional<Integer> number = console_.inputIntegerOnce();
          FUZZ_CHECK(number.has_value() == isNumber);
          if (isNumber) FUZZ_CHECK(*number == expected);
          break;
        }
        case 'k':
          for (char character : argument) {
            screen.putCharacter(static_cast<unsigned char>(character));
            model_.put(static_cast<unsigned char>(character));
          }
          break;
        case 'x':
          if (argument.size() >= 2 && hexDigit(argument[0]) >= 0 && hexDigit(argument[1]) >= 0) {
            auto character =
                static_cast<unsigned char>(hexDigit(argument[0]) * 16 + hexDigit(argument[1]));
            screen.putCharacter(character);
            model_.put(character);
          }
          break;
        case 'N':
          screen.newLine();
          model_.nextRow();
          break;
        case 'C':
          screen.clear();
          model_.clear();
          break;
        case 'e':
          for (std::size_t i = 0; i < line.size(); ++i) {
            screen.eraseBack();
            model_.eraseBack();
          }
          break;
        case 's': {
          std::array<int, 2> at = twoNumbers(argument);
          ConsoleCursor cursor{at[0] % 25, at[1] % 80};
          screen.setCursor(cursor);
          model_.cursor = cursor;
          break;
        }
        default:
          return true;
      }
    } catch (const ProgramEnded& ended) {
      // Only an input operation with no answer left ends the run, as end of input does.
      FUZZ_CHECK(ended.exitCode == 1);
      FUZZ_CHECK(scriptEnded_);
      FUZZ_CHECK(driver_.linesRead() == static_cast<int>(answers_.size()));
      checkScreen(screen, model_, false);
      return false;
    }
    FUZZ_CHECK(!scriptEnded_);
    FUZZ_CHECK(driver_.bells() == model_.bells);
    checkScreen(screen, model_, false);
    return true;
  }

  void finish() {
    checkScreen(console_.screen(), model_, true);
    driver_.finish(console_.screen());
  }

 private:
  // The next typed answer; once there is none, the model stops where the console will.
  bool takeAnswer(std::string_view& answer) {
    if (nextAnswer_ == answers_.size()) {
      scriptEnded_ = true;
      return false;
    }
    answer = answers_[nextAnswer_++];
    return true;
  }

  std::vector<std::string> answers_;
  std::size_t nextAnswer_ = 0;
  bool scriptEnded_ = false;
  TestConsole driver_;
  Console console_;
  ModelScreen model_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string_view> lines =
      inputLines(std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<std::string> answers;
  for (std::string_view line : lines) {
    if (line.empty() || line[0] != '>') continue;
    // Typed keys are never byte 0.
    std::string answer;
    for (char character : line.substr(1)) {
      if (character != '\0') answer += character;
    }
    answers.push_back(answer);
  }
  ConsoleCursor start;
  if (!lines.empty() && !lines[0].empty() && lines[0][0] == '@') {
    std::array<int, 2> at = twoNumbers(lines[0].substr(1));
    start = ConsoleCursor{at[0] % 25, at[1] % 80};
  }

  Run run(std::move(answers), start);
  for (std::string_view line : lines) {
    if (line.empty() || line[0] == '>' || line[0] == '@') continue;
    if (!run.apply(line)) break;
  }
  run.finish();
  return 0;
}
