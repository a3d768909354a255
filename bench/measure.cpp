// Runs one command several times after a warm-up and prints the median wall time in seconds
// and the largest maximum resident set of the runs in KiB:  "<median> <max-rss-kib>".
//   measure RUNS DIR STDIN STDOUT COMMAND [ARGS...]
// STDIN and STDOUT are files (or /dev/null); the command runs in DIR.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Sample {
  double seconds;
  long maxRssKib;
};

Sample runOnce(char** command, const char* dir, const char* in, const char* out) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int input = open(in, O_RDONLY);
    int output = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (input < 0 || output < 0 || chdir(dir) != 0) _exit(126);
    dup2(input, 0);
    dup2(output, 1);
    execv(command[0], command);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "measure: %s ended with status %d\n", command[0], status);
    std::exit(1);
  }
  return {seconds, usage.ru_maxrss};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: measure RUNS DIR STDIN STDOUT COMMAND [ARGS...]\n");
    return 2;
  }
  int runs = std::atoi(argv[1]);
  runOnce(argv + 5, argv[2], argv[3], argv[4]);  // warm-up: page cache, dynamic loader
  std::vector<double> times;
  long maxRss = 0;
  for (int i = 0; i < runs; ++i) {
    Sample sample = runOnce(argv + 5, argv[2], argv[3], argv[4]);
    times.push_back(sample.seconds);
    maxRss = std::max(maxRss, sample.maxRssKib);
  }
  std::sort(times.begin(), times.end());
  std::printf("%.6f %ld\n", times[times.size() / 2], maxRss);
  return 0;
}
