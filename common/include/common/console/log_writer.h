// The screen's plain log on its way out, for every driver that keeps one: the rows gathered as
// the cursor leaves them and handed to the output at the moments the driver chooses.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string_view>

#include "common/console/console.h"
#include "common/console/screen_log.h"

namespace rosterprep {

// Where the log's UTF-8 text goes: a C stream, or a console that takes characters.
class LogOutput {
 public:
  virtual ~LogOutput() = default;
  virtual void write(std::string_view text) = 0;
  virtual void flush() = 0;
};

class StreamLogOutput : public LogOutput {
 public:
  explicit StreamLogOutput(std::FILE* stream) : stream_(stream) {}
  void write(std::string_view text) override { std::fwrite(text.data(), 1, text.size(), stream_); }
  void flush() override { std::fflush(stream_); }

 private:
  std::FILE* stream_;
};

// Gathers the rows the console leaves and hands them to the output in batches, whenever a row
// brings the log to a batch's size, and at the moments the driver chooses.
class LogWriter : private RowObserver {
 public:
  // Writes to `output`, which outlives the writer.
  explicit LogWriter(LogOutput& output) : output_(output) {}
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  // What the console tells of the rows it leaves and the screens it clears.
  RowObserver* rows() { return this; }
  // Hands everything logged since the last write to the output.
  void write();
  // Makes what the output was handed reach whoever follows the log.
  void flush() { output_.flush(); }
  // The end of the program: the cursor's row logged when it is not blank, all of it written
  // and flushed.
  void finish(const Screen& screen);

 private:
  static constexpr std::size_t BATCH_BYTES = 16 * 1024;

  // Every byte the same as writing each row at once, far fewer writes when nobody waits on
  // the log.
  void rowLeft(const ScreenRow& row, int written) override {
    log_.rowLeft(row, written);
    if (log_.text().size() >= BATCH_BYTES) write();
  }
  void screenCleared() override { log_.screenCleared(); }

  LogOutput& output_;
  ScreenLog log_;
};

}  // namespace rosterprep
