// The least work a program's job needs when its output must be complete or not there at all:
// reads every input to its end, writes the first one's bytes to a hidden file beside the
// output, flushes that file to the disk, renames it over the output and flushes the folder.
// Built with the same flags as the programs.   durable_program OUTPUT INPUT...
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

char buffer[64 * 1024];

bool writeAll(int fd, const char* bytes, ssize_t count) {
  while (count > 0) {
    ssize_t put = ::write(fd, bytes, static_cast<std::size_t>(count));
    if (put <= 0) return false;
    bytes += put;
    count -= put;
  }
  return true;
}

// Reads the file at `path` to its end; its bytes go to `output` when that is not -1.
bool readThrough(const char* path, int output) {
  int fd = ::open(path, O_RDONLY);
  if (fd < 0) return false;
  ssize_t got;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
    if (output >= 0 && !writeAll(output, buffer, got)) return false;
  }
  ::close(fd);
  return got == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: durable_program OUTPUT INPUT...\n", stderr);
    return 2;
  }
  std::string target = argv[1];
  std::string hidden = "." + target + ".new";
  int output = ::open(hidden.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (output < 0) return 1;
  for (int i = 2; i < argc; ++i) {
    if (!readThrough(argv[i], i == 2 ? output : -1)) return 1;
  }
  if (::fsync(output) != 0 || ::close(output) != 0) return 1;
  if (::rename(hidden.c_str(), target.c_str()) != 0) return 1;
  int folder = ::open(".", O_RDONLY | O_DIRECTORY);
  if (folder < 0 || ::fsync(folder) != 0) return 1;
  ::close(folder);
  return 0;
}
