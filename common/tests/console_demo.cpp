// A small dialogue over every console operation, for the end-to-end test on a terminal.
// "console_demo" runs the whole dialogue; "console_demo short" asks one question and waits;
// "console_demo rows" prints 30 numbered rows first; "console_demo line80" prints a line of
// exactly 80 characters and a line after it first; "console_demo pause" waits at a pause.
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "common/program/runtime.h"

namespace {

using rosterprep::Integer;
using rosterprep::Runtime;
using rosterprep::TextValue;

bool numberedRows = false;
bool fullLine = false;

TextValue number(int n) {
  return TextValue(std::to_string(n));
}

void line(Runtime& r, const TextValue& text) {
  r.console.printText(text);
  r.console.newLine();
}

void pause(Runtime& r) {
  TextValue typed;
  line(r, "PRESS <ENTER> TO CONTINUE");
  r.console.inputTextQuiet(typed);
}

void dialogue(Runtime& r) {
  auto& console = r.console;
  TextValue name;
  console.printText("WHAT IS YOUR NAME");
  console.inputText(name);
  console.printText("HELLO, ");
  line(r, name);

  console.printText("HOW MANY CARS");
  Integer cars = console.inputInteger();
  console.printText("CARS: ");
  line(r, number(cars));

  pause(r);
  line(r, "OVERWRITTEN");

  // Keys typed while the program works are not taken as the next answer.
  line(r, "WORKING");
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  TextValue answer;
  console.printText("ANSWER");
  console.inputText(answer);
  console.printText("GOT ");
  console.printText(answer);
  console.printText(" CODES");
  for (int i = 1; i <= answer.length(); ++i) {
    console.printText(" ");
    console.printText(number(answer.at(i)));
  }
  console.newLine();
  line(r, "GLYPHS \x01\x0D\x0A\x1B\x82\x9A\xE1\xDB\x7F");
  pause(r);

  // Wrap and scroll, while printing and while typing.
  console.clearScreen();
  for (int row = 0; row < 23; ++row) {
    line(r, TextValue(std::string("ROW ") + (row < 10 ? "0" : "") + std::to_string(row)));
  }
  console.printText(TextValue(std::string(80, 'C')));
  console.printText(TextValue(std::string(40, 'D')));
  console.printText(TextValue(std::string(45, 'E')));
  TextValue longAnswer;
  console.inputText(longAnswer);
  console.printText("LENGTH ");
  line(r, number(longAnswer.length()));
  console.printText("END");
  console.inputText(answer);
  rosterprep::endProgram();
}

void shortDialogue(Runtime& r) {
  TextValue answer;
  if (numberedRows) {
    for (int row = 1; row <= 30; ++row) {
      line(r, TextValue(std::string("NEW ") + (row < 10 ? "0" : "") + std::to_string(row)));
    }
  }
  if (fullLine) {
    r.console.printText(TextValue(std::string(40, 'F') + std::string(40, 'L')));
    line(r, "NEXT OUTPUT");
  }
  r.console.printText("INTERRUPT ME");
  r.console.inputText(answer);
  line(r, "NOT INTERRUPTED");
}

void pauseOnly(Runtime& r) {
  pause(r);
}

}  // namespace

int main(int argc, char** argv) {
  numberedRows = argc > 1 && std::strcmp(argv[1], "rows") == 0;
  fullLine = argc > 1 && std::strcmp(argv[1], "line80") == 0;
  bool isShort = numberedRows || fullLine || (argc > 1 && std::strcmp(argv[1], "short") == 0);
  // Its own arguments are taken above; the program run sees none.
  static const rosterprep::ProgramUsage usage = {"console_demo", "A dialogue for the tests.\n"};
  rosterprep::ProgramBody body = isShort ? shortDialogue : dialogue;
  if (argc > 1 && std::strcmp(argv[1], "pause") == 0) body = pauseOnly;
  return rosterprep::runMain(body, usage, 1, argv);
}
