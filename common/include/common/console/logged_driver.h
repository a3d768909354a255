// A driver that draws, with the screen's plain log written beside it: a typed run whose
// standard output is a file or a pipe gets the same log as a scripted run.
#pragma once

#include <cstdio>

#include "common/console/console.h"
#include "common/console/log_writer.h"

namespace rosterprep {

class LoggedDriver : public ConsoleDriver {
 public:
  // Draws and reads keys through `screen`; writes the log to `log`, which stays open.
  LoggedDriver(ConsoleDriver& screen, std::FILE* log)
      : screen_(screen), stream_(log), log_(stream_) {}
  LoggedDriver(const LoggedDriver&) = delete;
  LoggedDriver& operator=(const LoggedDriver&) = delete;

  ConsoleCursor startCursor() override { return screen_.startCursor(); }
  void discardTypeAhead() override { screen_.discardTypeAhead(); }
  Key readKey() override;
  void bell() override { screen_.bell(); }
  void show(const Screen& screen) override;
  void finish(const Screen& screen) override;
  RowObserver* rowObserver() override { return log_.rows(); }

 private:
  ConsoleDriver& screen_;
  StreamLogOutput stream_;
  LogWriter log_;
};

}  // namespace rosterprep
