// The hot paths of a run over a large roster: reading pieces, splitting and rewriting a
// driver record, the per-car change, and the clock read before every chance draw.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "adjuster/car_change.h"
#include "common/files/line_files.h"
#include "common/random/random.h"
#include "common/records/roster.h"

namespace rosterprep {
namespace {

// Longer than the 79 characters that the record benches below cut it to, so they work on its first
// part only.
const std::string RECORD =
    "DINFO  12 1 0 A 700 740 600 640 500 540 400 600 Dusty Carburetti                BENCH TEAM";

// A folder of its own with a roster of `lines` driver lines.
struct BenchFolder {
  explicit BenchFolder(int lines) {
    // The process id keeps two bench runs at the same time out of each other's folder.
    dir = std::filesystem::temp_directory_path() / ("rosterprep-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    FILE* f = std::fopen((dir / "DRIVERS3.TXT").c_str(), "wb");
    for (int i = 0; i < lines; ++i) std::fprintf(f, "%s\r\n", RECORD.c_str());
    std::fclose(f);
  }
  // A LineFiles declared after the folder is destroyed before it, so the folder outlives the
  // object working in it.
  ~BenchFolder() { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

void readPieces(benchmark::State& state) {
  constexpr int LINES = 100000;
  BenchFolder folder(LINES);
  TextValue piece;
  for (auto _ : state) {
    // Made anew in each iteration, so opening and closing the roster are timed along with the
    // reading.
    LineFiles files(folder.dir.string());
    files.openForReading(SLOT_ROSTER, "DRIVERS3.TXT");
    OpStatus status = STATUS_OK;
    do {
      // A full piece does not end the loop, since more of the same line can follow.
      status = files.readLinePiece(SLOT_ROSTER, piece);
    } while (status == STATUS_OK || status == STATUS_LINE_FULL);
    files.closeSlot(SLOT_ROSTER);
  }
  state.SetBytesProcessed(state.iterations() * LINES *
                          static_cast<std::int64_t>(RECORD.size() + 2));
}
BENCHMARK(readPieces)->Unit(benchmark::kMillisecond);

void splitAndRewriteRecord(benchmark::State& state) {
  BenchFolder folder(0);
  LineFiles files(folder.dir.string());
  files.createForWriting(SLOT_OUTPUT, "DRIVERS2.TXT");
  TextValue piece(std::string_view(RECORD).substr(0, 79));
  // The output is created once before the loop, so only splitting and writing are timed.
  for (auto _ : state) {
    RosterRecord record(piece);
    writeRosterRecord(files, SLOT_OUTPUT, record);
  }
  files.closeSlot(SLOT_OUTPUT);
}
BENCHMARK(splitAndRewriteRecord);

void perCarChange(benchmark::State& state) {
  SystemClock clock;
  RandomDraws random(clock);
  RosterRecord record(std::string_view(RECORD).substr(0, 79));
  // Chance 1 makes every plan a change, as any draw modulo 1 plus 1 is 1; "E" adds the direction
  // draw.
  TextValue settings("CARNO 12     1    10E");
  for (auto _ : state) {
    CarChangePlan plan = planCarChange(settings, random);
    // A fresh copy keeps the changes from compounding: 700 lowered by 10% gives 630 each time, not
    // 567 on the second pass.
    RosterRecord changed = record;
    applyCarChange(plan, changed);
    benchmark::DoNotOptimize(changed);
  }
}
BENCHMARK(perCarChange);

void tickCount(benchmark::State& state) {
  SystemClock clock;
  for (auto _ : state) benchmark::DoNotOptimize(clock.ticksSinceMidnight());
}
BENCHMARK(tickCount);

}  // namespace
}  // namespace rosterprep

BENCHMARK_MAIN();
