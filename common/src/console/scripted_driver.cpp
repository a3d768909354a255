/*
 * Feeds the console with answers read from a stream, as whole lines or as keys that end with
 * Enter. Both ways fill the same line buffer through readAnswer(), which can first flush the log.
 * The end of the input is returned as a result, while a failed read prints a message and throws.
 */
#include "common/console/scripted_driver.h"

#include <cstring>

#include "console/stream_bytes.h"
#include "files/platform_file.h"

namespace rosterprep {

bool ScriptedDriver::answersMayWait(std::FILE* input) {
  return platform::readingMayWait(input);
}

Key ScriptedDriver::readKey() {
  if (!inLine_) {
    if (!readAnswer()) return Key{KeyKind::endOfInput, 0};
    inLine_ = true;
    nextInLine_ = 0;
  }
  if (nextInLine_ < lineLength_) return Key{KeyKind::character, line_[nextInLine_++]};
  // The line is used up, or was empty: Enter closes it, and the next call reads a new one.
  inLine_ = false;
  return Key{KeyKind::enter, 0};
}

ConsoleDriver::LineRead ScriptedDriver::readWholeLine(std::string_view& line) {
  // The rest of a line begun key by key goes on key by key.
  if (inLine_) return LineRead::keyByKey;
  if (!readAnswer()) return LineRead::endOfInput;
  line = std::string_view(reinterpret_cast<const char*>(line_.data()),
                          static_cast<std::size_t>(lineLength_));
  return LineRead::line;
}

inline bool ScriptedDriver::readAnswer() {
  if (flushBeforeAnswers_) {
    log_.write();
    log_.flush();
  }
  return readLine();
}

inline bool ScriptedDriver::readLine() {
  lineLength_ = 0;
  bool carriageReturnHeld = false;
  bool readAny = false;
  long lineBytes = 0;
  auto keep = [this](unsigned char byte) {
    // Characters past INPUT_MAX are read but dropped, so a long answer is cut and its rest does
    // not become the next answer.
    if (byte != 0 && lineLength_ < INPUT_MAX) line_[lineLength_++] = byte;
  };
  for (;;) {
    int c = platform::nextByteUnlocked(input_);
    if (c == EOF) {
      if (inputEnded()) break;
      continue;
    }
    readAny = true;
    if (c == '\n') return true;
    // Counts dropped bytes too, so a stream without line ends cannot keep the loop going for ever.
    if (++lineBytes > ANSWER_LINE_READ_MAX) {
      static_assert(ANSWER_LINE_READ_MAX == 65536);
      stopOnUnreadableAnswers("AN ANSWER LINE RAN PAST 65536 BYTES WITHOUT ITS END");
    }
    // A CR counts as a character unless the line ends right after it.
    if (carriageReturnHeld) keep('\r');
    // Held back until the next byte is known: A, CR, LF gives A, while A, CR, CR, LF gives A and
    // one CR.
    carriageReturnHeld = c == '\r';
    if (!carriageReturnHeld) keep(static_cast<unsigned char>(c));
  }
  if (carriageReturnHeld) keep('\r');
  // A last line without its LF still counts as an answer.
  return readAny;
}

bool ScriptedDriver::inputEnded() {
  int error = 0;
  switch (platform::whyStreamStopped(input_, error)) {
    case platform::StreamStop::ended:
      return true;
    case platform::StreamStop::again:
      return false;
    case platform::StreamStop::failed:
      break;
  }
  stopOnUnreadableAnswers(std::strerror(error));
}

void ScriptedDriver::stopOnUnreadableAnswers(const char* why) {
  std::fprintf(stderr,
               "***ERROR: THE ANSWERS COULD NOT BE READ FROM STANDARD INPUT (%s); NOTHING WAS "
               "CHANGED\n",
               why);
  throw ProgramEnded{EXIT_NOTHING_WRITTEN};
}

void ScriptedDriver::finish(const Screen& screen) {
  log_.finish(screen);
}

}  // namespace rosterprep
