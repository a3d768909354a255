#include "common/console/logged_driver.h"

namespace rosterprep {

Key LoggedDriver::readKey() {
  // Whoever follows the log sees each question before the answer is waited for.
  log_.flush();
  return screen_.readKey();
}

void LoggedDriver::show(const Screen& screen) {
  log_.write();
  screen_.show(screen);
}

void LoggedDriver::finish(const Screen& screen) {
  log_.finish(screen);
  screen_.finish(screen);
}

}  // namespace rosterprep
