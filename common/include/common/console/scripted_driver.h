// The console driver when standard input or output is not a terminal: answers are read line
// by line from a stream and the screen is written to another stream as its plain log.
#pragma once

#include <array>
#include <cstdio>

#include "common/console/console.h"
#include "common/console/log_writer.h"

namespace rosterprep {

// The most bytes one answer line may take from the input before its line end (dropped ones
// counted): more ends the input as unreadable, so that endless bytes without a line end (a
// device of NUL bytes) cannot keep a run waiting for its answer.
inline constexpr long ANSWER_LINE_READ_MAX = 64 * 1024;

class ScriptedDriver : public ConsoleDriver {
 public:
  // Reads answers from `input` and writes the log to `output`; both stay open.
  ScriptedDriver(std::FILE* input, std::FILE* output)
      : input_(input), stream_(output), log_(stream_), flushBeforeAnswers_(answersMayWait(input)) {}
  // The same with the log written to `output`, which outlives the driver.
  ScriptedDriver(std::FILE* input, LogOutput& output)
      : input_(input), stream_(nullptr), log_(output), flushBeforeAnswers_(answersMayWait(input)) {}
  ScriptedDriver(const ScriptedDriver&) = delete;
  ScriptedDriver& operator=(const ScriptedDriver&) = delete;

  // Whether reading the next answer from `input` may wait for whoever writes it (a pipe, a
  // terminal, a stream of unknown kind): all but a regular file, whose answers are all there.
  static bool answersMayWait(std::FILE* input);

  ConsoleCursor startCursor() override { return ConsoleCursor{}; }
  void discardTypeAhead() override {}  // a script's lines are all answers
  Key readKey() override;
  LineRead readWholeLine(std::string_view& line) override;
  void bell() override {}
  void show(const Screen&) override {}
  bool showsScreen() const override { return false; }
  void finish(const Screen& screen) override;
  RowObserver* rowObserver() override { return log_.rows(); }

 private:
  // The next answer's line, the log written out first where the reading may wait; false at
  // end of input.
  bool readAnswer();
  // Reads the next line: LF ends it, a CR before the LF is dropped, so are 0 bytes and
  // everything past 79 characters. False at end of input with nothing read. A read that
  // fails, or a line that runs past ANSWER_LINE_READ_MAX bytes, ends the program (exit code 1)
  // with a line on standard error: what was read is not taken for answers.
  bool readLine();
  // Once a byte read gave EOF: true at the end of the input, false when it can be read again.
  bool inputEnded();
  [[noreturn]] static void stopOnUnreadableAnswers(const char* why);

  std::FILE* input_;
  StreamLogOutput stream_;  // the output when the driver is given a stream
  LogWriter log_;
  // The log is written out and flushed before each answer is read only when the reading may
  // wait: whoever feeds the answers may be reading the log to decide them.
  bool flushBeforeAnswers_;
  std::array<unsigned char, INPUT_MAX> line_{};
  int lineLength_ = 0;
  int nextInLine_ = 0;
  bool inLine_ = false;
};

}  // namespace rosterprep
