// Writes a roster of N invented drivers with a few other lines, and TUNEPICK.TXT and
// PITPREP2.TXT whose car numbers match it line for line, into a folder, plus the scripted
// answers for TUNEPICK (three per car).
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Writes a whole file or exits with a message.
struct Output {
  explicit Output(const std::string& path) : file(std::fopen(path.c_str(), "wb")) {
    if (file == nullptr) {
      std::perror(path.c_str());
      std::exit(1);
    }
    // setvbuf has to come before anything is written to the stream; the null pointer lets the
    // library allocate the 1 MiB buffer itself.
    std::setvbuf(file, nullptr, _IOFBF, 1 << 20);
  }
  ~Output() {
    // Buffered bytes may reach the disk only here, so a full disk can first show in fclose; the
    // run then ends with 1 although main was returning 0.
    if (std::fclose(file) != 0) {
      std::perror("close");
      std::exit(1);
    }
  }
  FILE* file;
};

const char* const FIRST[] = {"Dusty",  "Rusty",  "Axel",   "Clutch",
                             "Piston", "Sparky", "Gasket", "Lugnut"};
const char* const LAST[] = {"Carburetti", "Grindlewick", "Smogbottom", "Torqueley",
                            "McGee",      "Sprocketson", "Throttleby", "Camberwell"};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_bench_files FOLDER DRIVERS\n");
    return 2;
  }
  std::string folder = argv[1];
  // Text that is not a number gives 0: the roster then holds only its two comment lines and the
  // other files are empty.
  long drivers = std::atol(argv[2]);
  Output roster(folder + "/DRIVERS3.TXT");
  Output tunepick(folder + "/TUNEPICK.TXT");
  Output pitprep(folder + "/PITPREP2.TXT");
  Output answers(folder + "/answers.txt");
  std::fputs("; BENCHMARK ROSTER - INVENTED DRIVERS\r\n", roster.file);
  // The fixed seed makes repeated runs of one build write the same files.
  unsigned state = 12345;
  auto next = [&state](unsigned range) {
    // Unsigned arithmetic wraps modulo 2^32, as this generator needs; the result is taken from the
    // high 16 bits because the low ones repeat after short cycles.
    state = state * 1103515245u + 12345u;
    return (state >> 16) % range;
  };
  for (long i = 0; i < drivers; ++i) {
    // Car numbers run from 1 to 99 and start over, so they fit the two columns: i = 98 gives 99, i
    // = 99 gives 1.
    int car = static_cast<int>(1 + i % 99);
    unsigned low1 = 550 + next(350), low2 = 550 + next(350), low3 = 550 + next(350);
    unsigned aggression = 300 + next(400);
    // Every rating keeps three digits (the largest is 899 + 20 + 39 = 958), so the name starts at
    // offset 48 and the team at 80. The last name moves on every eight drivers: i = 9 gives Rusty
    // Grindlewick.
    std::fprintf(roster.file,
                 "DINFO  %2d 1 0 A %3u %3u %3u %3u %3u %3u %3u %3u %-31s BENCH RACING TEAM\r\n",
                 car, low1, low1 + 20 + next(40), low2, low2 + 20 + next(40), low3,
                 low3 + 20 + next(40), aggression, aggression + 50 + next(200),
                 (std::string(FIRST[i % 8]) + " " + LAST[(i / 8) % 8]).c_str());
    static const char* const DIRECTIONS = "BWE";
    int chance = static_cast<int>(next(10));
    int percent = static_cast<int>(2 + next(14));
    char direction = DIRECTIONS[next(3)];
    std::fprintf(tunepick.file, "CARNO %2d%6d%6d%c\r\n", car, chance, percent, direction);
    std::fprintf(pitprep.file, "CARNO %2d%6d%6d%c\r\n", car, static_cast<int>(next(10)),
                 static_cast<int>(2 + next(14)), DIRECTIONS[next(3)]);
    // The answers repeat the values just written to TUNEPICK.TXT, while PITPREP2.TXT gets draws of
    // its own.
    std::fprintf(answers.file, "%d\n%d\n%c\n", chance, percent, direction);
    // Only the roster gets these notes, after every thousandth driver, so a reader matching the
    // files must pass over them.
    if (i % 1000 == 999) std::fputs("; PIT ROAD NOTE\r\n", roster.file);
  }
  std::fputs("; END OF FIELD\r\n", roster.file);
  return 0;
}
