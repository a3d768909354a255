/*
 * Hands the gathered log text to the output, then empties it so that nothing is written twice.
 */
#include "common/console/log_writer.h"

#include <string_view>

namespace rosterprep {

void LogWriter::write() {
  std::string_view text = log_.text();
  if (text.empty()) return;
  output_.write(text);
  log_.clearText();
}

void LogWriter::finish(const Screen& screen) {
  log_.finishScreen(screen);
  write();
  flush();
}

}  // namespace rosterprep
