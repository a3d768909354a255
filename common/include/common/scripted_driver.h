// The console driver when standard input or output is not a terminal: answers are read line
// by line from a stream and the screen is written to another stream as its plain log.
#pragma once

#include <array>
#include <cstdio>

#include "common/console.h"
#include "common/screen_log.h"

namespace rosterprep {

class ScriptedDriver : public ConsoleDriver {
 public:
  // Reads answers from `input` and writes the log to `output`; both stay open.
  ScriptedDriver(std::FILE* input, std::FILE* output)
      : input_(input), output_(output), flushBeforeAnswers_(answersMayWait(input)) {}

  // Whether reading the next answer from `input` may wait for whoever writes it (a pipe, a
  // terminal, a stream of unknown kind): all but a regular file, whose answers are all there.
  static bool answersMayWait(std::FILE* input);

  ConsoleCursor startCursor() override { return ConsoleCursor{}; }
  void discardTypeAhead() override {}  // a script's lines are all answers
  Key readKey() override;
  void bell() override {}
  void show(const Screen& screen) override;
  void finish(const Screen& screen) override;
  RowObserver* rowObserver() override { return &log_; }

 private:
  // Log bytes gathered before they are handed to the output stream.
  static constexpr std::size_t LOG_BATCH_BYTES = 16 * 1024;

  // Reads the next line: LF ends it, a CR before the LF is dropped, so are 0 bytes and
  // everything past 79 characters. False at end of input with nothing read.
  bool readLine();
  void writeLog();

  std::FILE* input_;
  std::FILE* output_;
  // The log is written out and flushed before each answer is read only when the reading may
  // wait: whoever feeds the answers may be reading the log to decide them.
  bool flushBeforeAnswers_;
  ScreenLog log_;
  std::array<unsigned char, INPUT_MAX> line_{};
  int lineLength_ = 0;
  int nextInLine_ = 0;
  bool inLine_ = false;
};

}  // namespace rosterprep
