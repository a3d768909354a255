#include "common/console/console.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/console/screen_log.h"
#include "common/program/runtime.h"
#include "common/random/random.h"
#include "common/testing/program_run.h"
#include "common/testing/test_console.h"
#include "common/text/cp437.h"

namespace rosterprep {
namespace {

// Fills the text with blanks to a whole row, the form rowBytes returns. Longer text would be cut
// at the row's width without notice.
std::string padded(std::string text) {
  text.resize(SCREEN_COLUMNS, ' ');
  return text;
}

// A console on a test driver with these answer lines, the cursor starting at `start`.
struct Dialogue {
  explicit Dialogue(std::vector<std::string> lines, ConsoleCursor start = {})
      : driver(std::move(lines), start), console(driver) {}
  TestConsole driver;
  Console console;
};

TEST(ConsoleInput, InputTextAnswersBehindTheQuestionAndMovesDown) {
  Dialogue d({"Bob  o'Neil "}, {5, 0});
  TextValue answer;
  d.console.printText("YOUR NAME");
  d.console.inputText(answer);
  EXPECT_EQ(answer.view(), "Bob  o'Neil ");
  EXPECT_EQ(rowBytes(d.console.screen(), 5), padded("YOUR NAME?Bob  o'Neil "));
  EXPECT_EQ(d.console.screen().cursor(), (ConsoleCursor{6, 0}));

  // An empty answer still shows the "?" and replaces the old value with an empty one.
  Dialogue empty({""}, {5, 0});
  answer = "OLD";
  empty.console.inputText(answer);
  EXPECT_TRUE(answer.empty());
  EXPECT_EQ(rowBytes(empty.console.screen(), 5), padded("?"));
}

TEST(ConsoleInput, QuietInputStaysOnItsRowAndIsOverwritten) {
  Dialogue d({"typed"}, {7, 0});
  TextValue answer;
  d.console.inputTextQuiet(answer);
  EXPECT_EQ(answer.view(), "typed");
  EXPECT_EQ(d.console.screen().cursor(), (ConsoleCursor{7, 0}));
  // The quiet input leaves the typed text on the row and puts the cursor back at column 0, so "X"
  // replaces just the "t" of "typed".
  d.console.printText("X");
  EXPECT_EQ(rowBytes(d.console.screen(), 7), padded("Xyped"));
}

TEST(ConsoleInput, EnterReturnsToColumnZeroOfTheRowTypingEndedOn) {
  struct Case {
    const char* what;
    int questionLength;
    std::string answer;
    ConsoleCursor afterQuiet;  // the question, then inputTextQuiet
    ConsoleCursor afterInput;  // the question, then inputText
  };
  // The first case traced: 70 + 20 characters from {10, 0} fill row 10 and ten columns of row 11,
  // so quiet input returns to {11, 0}. With the "?" typing still ends on row 11, and the row
  // change then gives {12, 0}.
  const std::vector<Case> cases = {
      {"answer wraps", 70, std::string(20, 'a'), {11, 0}, {12, 0}},
      // Without "?" the answer ends on column 79; behind "?" it fills the row, so the cursor
      // has wrapped to the next row and the row change leaves that one empty.
      {"answer reaches the last column", 40, std::string(39, 'a'), {10, 0}, {12, 0}},
      {"answer fills the row", 40, std::string(40, 'a'), {11, 0}, {12, 0}},
  };
  for (const Case& c : cases) {
    Dialogue quiet({c.answer}, {10, 0});
    TextValue answer;
    quiet.console.printText(TextValue(std::string(c.questionLength, 'Q')));
    quiet.console.inputTextQuiet(answer);
    EXPECT_EQ(quiet.console.screen().cursor(), c.afterQuiet) << c.what;

    Dialogue asked({c.answer}, {10, 0});
    asked.console.printText(TextValue(std::string(c.questionLength, 'Q')));
    asked.console.inputText(answer);
    EXPECT_EQ(asked.console.screen().cursor(), c.afterInput) << c.what;
  }
}

TEST(ConsoleInput, TypingPastTheLastRowScrolls) {
  // The "?" takes column 70 and nine z's take columns 71 to 79, which leaves 21 for the next row.
  // After the two scrolls the row that began as 24 is row 22, and the rest is on row 23.
  Dialogue d({std::string(30, 'z')}, {24, 70});
  TextValue answer;
  d.console.inputText(answer);
  const Screen& screen = d.console.screen();
  EXPECT_EQ(screen.scrolledRows(), 2u);  // once while typing, once for the row change
  EXPECT_EQ(rowBytes(screen, 22).substr(70), "?" + std::string(9, 'z'));
  EXPECT_EQ(rowBytes(screen, 23), padded(std::string(21, 'z')));
  EXPECT_EQ(screen.cursor(), (ConsoleCursor{24, 0}));
}

TEST(ConsoleInput, AtMostSeventyNineCharactersFurtherKeysBeep) {
  std::string line;
  // Neighbouring letters differ, so a lost or swapped character would show in the answer.
  for (int i = 0; i < 85; ++i) line += static_cast<char>('A' + i % 26);
  Dialogue d({line});
  TextValue answer;
  d.console.inputText(answer);
  EXPECT_EQ(answer.view(), line.substr(0, INPUT_MAX));
  // 85 keys less the 79 accepted leave 6, one bell for each refused key.
  EXPECT_EQ(d.driver.bells(), 6);
}

TEST(ConsoleInput, WholeNumberRule) {
  struct Case {
    const char* line;
    bool whole;
    Integer value;
  };
  // Accepted are an optional minus and at most five digits, with a value from -32767 to 32767; a
  // lone minus is 0. The digits are counted, not just the value: "00032" is 32, but "000001" has
  // six digits and is refused. Blanks and a plus sign are refused too.
  const std::vector<Case> cases = {
      {"0", true, 0},         {"7", true, 7},           {"007", true, 7},
      {"-", true, 0},         {"-0", true, 0},          {"-12345", true, -12345},
      {"32767", true, 32767}, {"-32767", true, -32767}, {"00032", true, 32},
      {"-00001", true, -1},   {"", false, 0},           {" 5", false, 0},
      {"5 ", false, 0},       {"1.5", false, 0},        {"+5", false, 0},
      {"32768", false, 0},    {"-32768", false, 0},     {"99999", false, 0},
      {"123456", false, 0},   {"1234567", false, 0},    {"-123456", false, 0},
      {":", false, 0},        {"--1", false, 0},        {"1-", false, 0},
      {"12a", false, 0},      {"000001", false, 0},     {"012345", false, 0},
  };
  for (const Case& c : cases) {
    // A start value that no case expects, to show that a refused line leaves the variable
    // untouched.
    Integer value = 555;
    EXPECT_EQ(readWholeNumber(TextValue(c.line), value), c.whole) << '"' << c.line << '"';
    EXPECT_EQ(value, c.whole ? c.value : 555) << '"' << c.line << '"';
  }
}

TEST(ConsoleInput, InputIntegerAsksAgainOnANewRowUntilAWholeNumber) {
  Dialogue d({" 5", "5 ", "1.5", "+5", "32768", "1234567", ":", "", "-12345"}, {3, 0});
  d.console.printText("CARS");
  EXPECT_EQ(d.console.inputInteger(), -12345);
  EXPECT_EQ(d.driver.linesRead(), 9);
  EXPECT_EQ(d.driver.transcript(), "CARS? 5\n?5\n?1.5\n?+5\n?32768\n?1234567\n?:\n?\n?-12345\n");
  EXPECT_EQ(d.console.screen().cursor(), (ConsoleCursor{12, 0}));
}

TEST(ConsoleInput, InputIntegerOnceGivesTheNumberOrNothing) {
  struct Case {
    const char* line;
    std::optional<Integer> value;
  };
  const std::vector<Case> cases = {
      {"12", 12}, {"-", 0}, {"X", std::nullopt}, {"", std::nullopt}, {"40000", std::nullopt},
  };
  for (const Case& c : cases) {
    Dialogue d({c.line}, {4, 6});
    EXPECT_EQ(d.console.inputIntegerOnce(), c.value) << c.line;
    EXPECT_EQ(d.console.screen().cursor(), (ConsoleCursor{4, 0})) << c.line;
    EXPECT_EQ(rowBytes(d.console.screen(), 4), padded(std::string(6, ' ') + c.line)) << c.line;
  }
}

TEST(ConsoleInput, EndOfInputEndsTheProgramWithCodeOne) {
  Dialogue d({"ONLY"});
  TextValue answer;
  d.console.inputText(answer);
  try {
    // The script's one line is used up, so this read throws ProgramEnded instead of returning an
    // empty answer.
    d.console.inputTextQuiet(answer);
    FAIL() << "input went on after the last line";
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.exitCode, 1);
  }
}

TEST(ConsoleLog, RowsAsLeftClearedScreensAndTheLastRow) {
  // Trailing blanks are cut from a logged row, so a row holding one blank becomes an empty line.
  // "OVER" covers the first four letters of the quiet answer and "efghij" stays behind it.
  // Clearing logs the current row first, then a form feed on a line of its own.
  Dialogue d({"abcdefghij", "Y"});
  TextValue answer;
  d.console.printText("FIRST   ");
  d.console.newLine();
  d.console.printText(" ");
  d.console.newLine();
  d.console.printText("PRESS <ENTER> TO CONTINUE");
  d.console.newLine();
  d.console.inputTextQuiet(answer);
  d.console.printText("OVER");
  d.console.newLine();
  d.console.printText(TextValue("\x82\x01\x0D\xDB"));
  d.console.clearScreen();
  d.console.printText("AGAIN");
  d.console.inputText(answer);
  d.console.printText("LAST");
  // "LAST" has had no row change, so its row reaches the transcript through finish.
  d.driver.finish(d.console.screen());
  EXPECT_EQ(d.driver.transcript(),
            "FIRST\n"
            "\n"
            "PRESS <ENTER> TO CONTINUE\n"
            "OVERefghij\n"
            "\xC3\xA9\xE2\x98\xBA\xE2\x99\xAA\xE2\x96\x88\n"  // é ☺ ♪ █
            "\f\n"
            "AGAIN?Y\n"
            "LAST\n");
}

// Rows of every kind of cell (blanks and 0 bytes inside and at the end, control and high
// bytes, whole rows of either, the last column filled or not): each logged line is the row's
// glyphs one by one up to its last cell that is neither a blank nor 0, then LF, from the
// log's fast reading and from its plain twin alike.
TEST(ConsoleLog, ALoggedRowIsTheGlyphsUpToItsLastShownCell) {
  // A fixed seed gives the same rows on each run, so a reported round can be repeated.
  std::mt19937 random(11);
  const unsigned char kinds[] = {' ', ' ', 0, 'A', 'z', '~', 127, 1, 13, 31, 128, 200, 255};
  for (int round = 0; round < 2000; ++round) {
    ScreenRow row;
    // Every third round printable ASCII and blanks only, as most rows are.
    const bool plainRow = round % 3 == 1;
    for (Cell& cell : row) {
      if (plainRow) {
        // 33 + 0..93 covers '!' to '~', the printable ASCII characters without the blank.
        cell.character = random() % 4 == 0 ? ' ' : static_cast<unsigned char>(33 + random() % 94);
      } else {
        cell.character =
            round % 5 == 0 ? static_cast<unsigned char>(random()) : kinds[random() % sizeof kinds];
      }
      // The expected line ignores the attribute, so touched and untouched rows must log alike.
      cell.attribute = round % 2 == 0 ? TEXT_ATTRIBUTE : UNTOUCHED_ATTRIBUTE;
    }
    // From 0, a row of nothing but blanks or 0 bytes, to SCREEN_COLUMNS, a row with no forced
    // tail.
    const int blankFrom = static_cast<int>(random() % (SCREEN_COLUMNS + 1));
    for (int column = blankFrom; column < SCREEN_COLUMNS; ++column) {
      row[column].character = !plainRow && random() % 3 == 0 ? 0 : ' ';
    }
    // Counted back afresh, because random blanks just before blankFrom can make the tail longer.
    int end = SCREEN_COLUMNS;
    while (end > 0 && (row[end - 1].character == ' ' || row[end - 1].character == 0)) --end;
    std::string expected;
    for (int column = 0; column < end; ++column) expected += glyphUtf8(row[column].character);
    expected += '\n';
    ScreenLog log;
    log.rowLeft(row, SCREEN_COLUMNS);
    ASSERT_EQ(log.text(), expected) << "round " << round;
    // The plain rule, and the sixteen-at-a-time reading told any column from which on the row
    // holds blanks, give the same line.
    char plain[ROW_LINE_MAX];
    // The row functions return a length and the view is built from it, so the buffer needs no
    // closing 0.
    ASSERT_EQ(std::string_view(plain, rowLineByRule(row, plain)), expected) << "round " << round;
    // `written` promises that nothing is shown from that column on. Starting below blankFrom could
    // break that promise and cut off visible cells.
    for (int written = blankFrom; written <= SCREEN_COLUMNS; ++written) {
      char fast[ROW_LINE_MAX];
      ASSERT_EQ(std::string_view(fast, rowLine(row, written, fast)), expected)
          << "round " << round << ", written " << written;
    }
  }
}

// Rows of 80 cells whose lines take up to the longest a row can give (three-byte glyphs,
// some two-byte ones among them), each followed by a clear, so that a clear meets the log's
// buffer with every room left from 0 bytes up; the sanitizer build sees any write past it.
TEST(ConsoleLog, AClearAfterRowsOfWideGlyphsStaysInsideTheBuffer) {
  const unsigned char threeBytes = 219;  // █
  const unsigned char twoBytes = 130;    // é
  ASSERT_EQ(glyphUtf8(threeBytes).size(), 3u);
  ASSERT_EQ(glyphUtf8(twoBytes).size(), 2u);
  for (int wide = 0; wide <= SCREEN_COLUMNS; ++wide) {
    for (int twoByte = 0; twoByte <= SCREEN_COLUMNS - wide; ++twoByte) {
      ScreenRow row;
      std::string line;
      for (int column = 0; column < SCREEN_COLUMNS; ++column) {
        Cell& cell = row[column];
        cell.character = column < wide             ? threeBytes
                         : column < wide + twoByte ? twoBytes
                                                   : static_cast<unsigned char>('A');
        cell.attribute = TEXT_ATTRIBUTE;
        line += glyphUtf8(cell.character);
      }
      ScreenLog log;
      std::string expected;
      for (int round = 0; round < 3; ++round) {
        log.rowLeft(row, SCREEN_COLUMNS);
        log.screenCleared();
        expected += line + "\n\f\n";
      }
      ASSERT_EQ(log.text(), expected)
          << wide << " three-byte and " << twoByte << " two-byte glyphs";
    }
  }
}

TEST(RunProgram, ExitCodesAndOneFinishOnEveryPath) {
  struct Case {
    const char* what;
    void (*body)(Runtime&);
    int exitCode;
  };
  const std::vector<Case> cases = {
      {"returns", [](Runtime&) {}, 0},
      {"endProgram",
       [](Runtime& r) {
         r.console.printText("BYE");
         endProgram();
       },
       0},
      {"end of input",
       [](Runtime& r) {
         TextValue t;
         r.console.inputText(t);
         r.console.inputText(t);
       },
       1},
  };
  for (const Case& c : cases) {
    // A new driver for each case, so that finishes() counts a single run.
    TestConsole driver({"one"});
    FixedClock clock;
    Runtime runtime(driver, clock);
    EXPECT_EQ(runProgram(runtime, c.body), c.exitCode) << c.what;
    EXPECT_EQ(driver.finishes(), 1) << c.what;
  }

  TestConsole driver({});
  FixedClock clock;
  Runtime runtime(driver, clock);
  // An exception other than ProgramEnded passes through runProgram to the caller, yet the driver
  // is still finished once.
  EXPECT_THROW(runProgram(runtime, [](Runtime&) { throw std::runtime_error("broken"); }),
               std::runtime_error);
  EXPECT_EQ(driver.finishes(), 1);
}

// Writes OUT.TXT and puts it in place: from then on the run has written its output.
void placeOutput(Runtime& runtime) {
  runtime.files.createForWriting(SLOT_OUTPUT, "OUT.TXT");
  runtime.files.writeText(SLOT_OUTPUT, "new\r\n");
  if (runtime.files.closeSlot(SLOT_OUTPUT).status != STATUS_OK) std::abort();
}

// Whatever ends a run after its output is in place (a failure, the end of the answers, an
// interrupt) leaves exit code 0 and the new file; before that each keeps its own end.
TEST(RunProgram, NothingAfterTheOutputIsInPlaceChangesExitCode0) {
  struct Case {
    const char* what;
    void (*body)(Runtime&);
    int before;  // the exit code of the same end before the output is in place, -1: thrown
  };
  const Case cases[] = {
      {"a failure", [](Runtime&) { throw std::bad_alloc(); }, -1},
      {"the end of the answers",
       [](Runtime& r) {
         TextValue t;
         r.console.inputText(t);
       },
       EXIT_NOTHING_WRITTEN},
      {"an interrupt", [](Runtime&) { throw ProgramEnded{EXIT_INTERRUPTED}; }, EXIT_INTERRUPTED},
      {"an error message", [](Runtime&) { endProgramUnwritten(); }, EXIT_NOTHING_WRITTEN},
  };
  static void (*end)(Runtime&) = nullptr;
  for (const Case& c : cases) {
    end = c.body;
    testing::ProgramRun placed;
    placed.writeFile("OUT.TXT", "old\r\n");
    EXPECT_EQ(placed.run(
                  [](Runtime& r) {
                    placeOutput(r);
                    end(r);
                  },
                  {}),
              EXIT_OUTPUT_WRITTEN)
        << c.what;
    EXPECT_EQ(placed.readFile("OUT.TXT"), "new\r\n") << c.what;

    testing::ProgramRun unplaced;
    if (c.before < 0) {
      EXPECT_ANY_THROW(unplaced.run(end, {})) << c.what;
    } else {
      EXPECT_EQ(unplaced.run(end, {}), c.before) << c.what;
    }
  }
}

}  // namespace
}  // namespace rosterprep
