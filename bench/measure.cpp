// Runs commands several times after a warm-up and prints, for each, the median wall time in
// seconds and the largest maximum resident set of its runs in KiB:  "<median> <max-rss-kib>",
// one line a command in the order given. The commands take turns, one run each per round, so
// that a change in the machine's load falls on all of them alike.
//   measure RUNS DIR STDIN STDOUT COMMAND [ARGS...] [-- DIR STDIN STDOUT COMMAND [ARGS...]]...
// STDIN and STDOUT are files (or /dev/null); each command runs in its DIR.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Sample {
  double seconds;
  long maxRssKib;
};

struct Command {
  const char* dir;
  const char* in;
  const char* out;
  std::vector<char*> argv;  // ends with a null pointer
  std::vector<double> times;
  long maxRss = 0;
};

Sample runOnce(Command& c) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int input = open(c.in, O_RDONLY);
    int output = open(c.out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (input < 0 || output < 0 || chdir(c.dir) != 0) _exit(126);
    dup2(input, 0);
    dup2(output, 1);
    execv(c.argv[0], c.argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "measure: %s ended with status %d\n", c.argv[0], status);
    std::exit(1);
  }
  return {seconds, usage.ru_maxrss};
}

}  // namespace

int main(int argc, char** argv) {
  const char* usage = "usage: measure RUNS DIR STDIN STDOUT COMMAND [ARGS...] [-- DIR ...]...\n";
  if (argc < 6) {
    std::fputs(usage, stderr);
    return 2;
  }
  int runs = std::atoi(argv[1]);
  std::vector<Command> commands;
  for (int i = 2; i < argc;) {
    if (argc - i < 4) {
      std::fputs(usage, stderr);
      return 2;
    }
    Command c{argv[i], argv[i + 1], argv[i + 2], {}, {}, 0};
    for (i += 3; i < argc && std::strcmp(argv[i], "--") != 0; ++i) c.argv.push_back(argv[i]);
    c.argv.push_back(nullptr);
    if (i < argc) ++i;  // the "--"
    commands.push_back(std::move(c));
  }
  for (Command& c : commands) runOnce(c);  // warm-up: page cache, dynamic loader
  for (int round = 0; round < runs; ++round) {
    for (Command& c : commands) {
      Sample sample = runOnce(c);
      c.times.push_back(sample.seconds);
      c.maxRss = std::max(c.maxRss, sample.maxRssKib);
    }
  }
  for (Command& c : commands) {
    std::sort(c.times.begin(), c.times.end());
    std::printf("%.6f %ld\n", c.times[c.times.size() / 2], c.maxRss);
  }
  return 0;
}
