#include "common/logged_driver.h"

namespace rosterprep {

Key LoggedDriver::readKey() {
  // Whoever follows the log sees each question before the answer is waited for.
  std::fflush(log_);
  return screen_.readKey();
}

void LoggedDriver::show(const Screen& screen) {
  writeLog();
  screen_.show(screen);
}

void LoggedDriver::finish(const Screen& screen) {
  rows_.finishScreen(screen);
  writeLog();
  std::fflush(log_);
  screen_.finish(screen);
}

void LoggedDriver::writeLog() {
  const std::string& text = rows_.text();
  if (text.empty()) return;
  std::fwrite(text.data(), 1, text.size(), log_);
  rows_.clearText();
}

}  // namespace rosterprep
