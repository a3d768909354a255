#include "common/console/scripted_driver.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/console/logged_driver.h"
#include "common/program/runtime.h"
#include "common/random/random.h"
#include "common/testing/test_console.h"

namespace rosterprep {
namespace {

// The answers the dialogue below took, shown as their bytes.
std::vector<std::string> answers;

void askUntilTheInputEnds(Runtime& runtime) {
  for (;;) {
    TextValue answer;
    runtime.console.printText("ANSWER");
    runtime.console.inputText(answer);
    answers.emplace_back(answer.view());
  }
}

// Temporary files standing in for standard input and output.
class ScriptedRun : public ::testing::Test {
 protected:
  void SetUp() override {
    input_ = std::tmpfile();
    output_ = std::tmpfile();
    ASSERT_NE(input_, nullptr);
    ASSERT_NE(output_, nullptr);
  }
  void TearDown() override {
    if (input_ != nullptr) std::fclose(input_);
    if (output_ != nullptr) std::fclose(output_);
  }
  void giveInput(const std::string& bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), input_);
    std::rewind(input_);
  }
  std::string output() {
    std::fflush(output_);
    std::rewind(output_);
    std::string bytes;
    for (int c = std::fgetc(output_); c != EOF; c = std::fgetc(output_)) {
      bytes += static_cast<char>(c);
    }
    return bytes;
  }
  // askUntilTheInputEnds run on the answers of `input`: its exit code, and in `standardError`
  // what it wrote there.
  int askUntilTheEnd(std::FILE* input, std::string& standardError) {
    answers.clear();
    ScriptedDriver driver(input, output_);
    FixedClock clock;
    Runtime runtime(driver, clock);
    ::testing::internal::CaptureStderr();
    int exitCode = runProgram(runtime, askUntilTheInputEnds);
    standardError = ::testing::internal::GetCapturedStderr();
    return exitCode;
  }

  std::FILE* input_ = nullptr;
  std::FILE* output_ = nullptr;
};

TEST_F(ScriptedRun, LinesAreReadAsTypedAndInputEndEndsTheRunWithCodeOne) {
  const std::string longLine(100, 'L');
  giveInput("Y\r\n25\n\nA\rB\n" + std::string("N\0U\0L", 5) + "\n" + longLine + "\nafter\r\nlast");
  std::string standardError;
  EXPECT_EQ(askUntilTheEnd(input_, standardError), 1);
  const std::vector<std::string> expected = {
      "Y", "25", "", "A\rB", "NUL", longLine.substr(0, INPUT_MAX), "after", "last"};
  EXPECT_EQ(answers, expected);
}

// Only a CR right before LF is part of the line end: one that ends the input is the last
// answer's own character.
TEST_F(ScriptedRun, ACarriageReturnThatEndsTheInputStaysInTheLastAnswer) {
  giveInput("3\n10\nB\r");
  std::string standardError;
  EXPECT_EQ(askUntilTheEnd(input_, standardError), 1);
  const std::vector<std::string> expected = {"3", "10", "B\r"};
  EXPECT_EQ(answers, expected);
}

// Every byte read counts toward an answer line's 64 KiB, the dropped ones too: a line of exactly
// that many before its LF is an answer, one byte more ends the run as answers that cannot be
// read, with the line on standard error, before anything after it is taken.
TEST_F(ScriptedRun, AnAnswerLineMayTake64KiBOfInputAndNoMore) {
  const std::string fullLine = std::string(ANSWER_LINE_READ_MAX - 4, '\0') + "abc\r";
  giveInput(fullLine + "\nY\n" + std::string(ANSWER_LINE_READ_MAX + 1, 'x') + "\nnever\n");
  std::string standardError;
  EXPECT_EQ(askUntilTheEnd(input_, standardError), 1);
  EXPECT_EQ(standardError,
            "***ERROR: THE ANSWERS COULD NOT BE READ FROM STANDARD INPUT (AN ANSWER LINE RAN PAST "
            "65536 BYTES WITHOUT ITS END); NOTHING WAS CHANGED\n");
  const std::vector<std::string> expected = {"abc", "Y"};
  EXPECT_EQ(answers, expected);
}

#ifndef _WIN32
// A failed read of the answers (a folder read as a stream fails with EISDIR) is no end of them:
// the run ends with exit code 1 and a line on standard error that names the failure.
TEST_F(ScriptedRun, AFailedReadEndsTheRunWithALineOnStandardError) {
  std::FILE* folder = std::fopen(".", "r");
  ASSERT_NE(folder, nullptr);
  std::string standardError;
  EXPECT_EQ(askUntilTheEnd(folder, standardError), 1);
  EXPECT_EQ(standardError, "***ERROR: THE ANSWERS COULD NOT BE READ FROM STANDARD INPUT (" +
                               std::string(std::strerror(EISDIR)) + "); NOTHING WAS CHANGED\n");
  EXPECT_TRUE(answers.empty());
  std::fclose(folder);
}

// A pipe left non-blocking, its answers written late: each is waited for, and the end of the
// pipe is still the end of the answers, with nothing on standard error.
TEST_F(ScriptedRun, ANonBlockingInputIsWaitedOn) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ASSERT_EQ(::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK), 0);
  std::FILE* piped = ::fdopen(ends[0], "r");
  ASSERT_NE(piped, nullptr);
  std::thread writer([writeEnd = ends[1]] {
    for (const char* line : {"Y\n", "2", "5\n"}) {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      EXPECT_EQ(::write(writeEnd, line, std::strlen(line)),
                static_cast<ssize_t>(std::strlen(line)));
    }
    ::close(writeEnd);
  });
  std::string standardError;
  EXPECT_EQ(askUntilTheEnd(piped, standardError), 1);
  EXPECT_EQ(standardError, "");
  writer.join();
  const std::vector<std::string> expected = {"Y", "25"};
  EXPECT_EQ(answers, expected);
  std::fclose(piped);
}
#endif

TEST_F(ScriptedRun, OutputIsTheScreenLog) {
  giveInput("12\nxy\n");
  ScriptedDriver driver(input_, output_);
  FixedClock clock;
  Runtime runtime(driver, clock);
  int exitCode = runProgram(runtime, [](Runtime& r) {
    r.console.printText("HOW MANY   ");
    r.console.inputInteger();
    r.console.printText(TextValue("\x01\x0D\x0A\x1B\x82"));
    r.console.newLine();
    r.console.clearScreen();
    r.console.printText("PRESS <ENTER> TO CONTINUE");
    r.console.newLine();
    TextValue pause;
    r.console.inputTextQuiet(pause);
    r.console.printText("A");
    r.console.inputText(pause);  // input ends here
  });
  EXPECT_EQ(exitCode, 1);
  EXPECT_EQ(output(),
            "HOW MANY   ?12\n"
            "\u263A\u266A\u25D9\u2190\u00E9\n"
            "\f\n"
            "PRESS <ENTER> TO CONTINUE\n"
            "A?\n");
}

// Questions printed from every column, some answers long enough to wrap, enough of them to
// scroll: the scripted driver hands out each answer as a whole line, the test console key by
// key, and the screens and logs come out the same.
void askFromEveryColumn(Runtime& runtime) {
  for (int round = 0;; ++round) {
    runtime.console.printText(
        TextValue(std::string(static_cast<std::size_t>(round * 7 % 80), '.')));
    TextValue answer;
    if (round % 3 == 0) {
      runtime.console.inputTextQuiet(answer);
    } else {
      runtime.console.inputText(answer);
    }
    runtime.console.printText(answer);
    runtime.console.newLine();
  }
}

TEST_F(ScriptedRun, WholeAnswerLinesLeaveTheScreenAsTheirKeysDo) {
  std::vector<std::string> lines;
  std::string input;
  for (int i = 0; i < 60; ++i) {
    std::string line(static_cast<std::size_t>(i * 13 % (INPUT_MAX + 1)),
                     static_cast<char>('A' + i % 26));
    if (i % 5 == 0) line.replace(0, line.size() < 3 ? line.size() : 3, "\x82\x01\xFF");
    lines.push_back(line);
    input += line + "\n";
  }
  giveInput(input);
  ScriptedDriver scripted(input_, output_);
  FixedClock clock;
  Runtime scriptedRun(scripted, clock);
  EXPECT_EQ(runProgram(scriptedRun, askFromEveryColumn), 1);
  TestConsole keys(lines);
  Runtime keysRun(keys, clock);
  EXPECT_EQ(runProgram(keysRun, askFromEveryColumn), 1);
  EXPECT_EQ(output(), keys.transcript());
  EXPECT_GT(scriptedRun.console.screen().scrolledRows(), 25u);
  for (int row = 0; row < SCREEN_ROWS; ++row) {
    EXPECT_EQ(rowBytes(scriptedRun.console.screen(), row), rowBytes(keysRun.console.screen(), row))
        << "row " << row;
  }
}

// An output that keeps each piece of the log it is handed and counts its flushes.
class KeptLog : public LogOutput {
 public:
  void write(std::string_view text) override { pieces.emplace_back(text); }
  void flush() override { ++flushes; }

  std::vector<std::string> pieces;
  int flushes = 0;
};

// How many pieces of the log the output had been handed after the 268th line below.
std::size_t piecesAt268;
KeptLog* kept;

void print300Lines(Runtime& runtime) {
  for (int i = 1; i <= 300; ++i) {
    runtime.console.printText(TextValue(std::string(60, 'X')));
    runtime.console.newLine();
    if (i == 268) piecesAt268 = kept->pieces.size();
  }
}

TEST_F(ScriptedRun, AnswersFromAFileLetTheLogGoOutInBatchesOf16KiBAndAtTheEnd) {
  giveInput("");
  KeptLog log;
  kept = &log;
  ScriptedDriver driver(input_, log);
  FixedClock clock;
  Runtime runtime(driver, clock);
  EXPECT_EQ(runProgram(runtime, print300Lines), 0);
  // 268 lines of 61 bytes stay short of 16 KiB, the 269th reaches it; the rest goes at the end.
  EXPECT_EQ(piecesAt268, 0u);
  ASSERT_EQ(log.pieces.size(), 2u);
  EXPECT_EQ(log.pieces[0].size(), 269u * 61u);
  EXPECT_EQ(log.pieces[1].size(), 31u * 61u);
  EXPECT_EQ(log.pieces[0].substr(0, 61), std::string(60, 'X') + "\n");
  EXPECT_EQ(log.flushes, 1);
}

#ifndef _WIN32
TEST_F(ScriptedRun, TheLogIsOutBeforeAnAnswerThatMayWaitIsRead) {
  // Answers from a pipe may come from whoever reads the log: what the screen showed must be in
  // the output by the time the driver waits for the next answer. Answers from a file are all
  // there, so the log may wait for its buffer to fill.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], "7\n", 2), 2);
  std::FILE* piped = fdopen(ends[0], "r");
  ASSERT_NE(piped, nullptr);
  EXPECT_TRUE(ScriptedDriver::answersMayWait(piped));
  EXPECT_FALSE(ScriptedDriver::answersMayWait(input_));
  {
    ScriptedDriver driver(piped, output_);
    FixedClock clock;
    Runtime runtime(driver, clock);
    runtime.console.printText("QUESTION");
    runtime.console.newLine();
    Key key = driver.readKey();
    EXPECT_EQ(key.character, '7');
    struct stat written;
    ASSERT_EQ(fstat(fileno(output_), &written), 0);
    EXPECT_EQ(written.st_size, 9);  // "QUESTION\n" without a flush by the test
  }
  std::fclose(piped);
  close(ends[1]);
}
TEST_F(ScriptedRun, ATypedRunsLogIsOutBeforeEachKeyIsRead) {
  // Keys typed on the screen, the log into a file: each question is in the file before the
  // key is waited for, though the stream's buffer would have held it.
  TestConsole screen({"7"});
  LoggedDriver driver(screen, output_);
  FixedClock clock;
  Runtime runtime(driver, clock);
  runtime.console.printText("QUESTION");
  runtime.console.newLine();
  struct stat written;
  ASSERT_EQ(fstat(fileno(output_), &written), 0);
  EXPECT_EQ(written.st_size, 0);
  EXPECT_EQ(driver.readKey().character, '7');
  ASSERT_EQ(fstat(fileno(output_), &written), 0);
  EXPECT_EQ(written.st_size, 9);
}
#else
TEST_F(ScriptedRun, AnswersFromAPipeMayWaitFromAFileNot) {
  int ends[2];
  ASSERT_EQ(_pipe(ends, 64, _O_BINARY), 0);
  std::FILE* piped = _fdopen(ends[0], "rb");
  ASSERT_NE(piped, nullptr);
  EXPECT_TRUE(ScriptedDriver::answersMayWait(piped));
  EXPECT_FALSE(ScriptedDriver::answersMayWait(input_));
  std::fclose(piped);
  _close(ends[1]);
}
#endif

}  // namespace
}  // namespace rosterprep
