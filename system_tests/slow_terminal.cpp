// A terminal that is slow to answer where its cursor stands. Runs a command on a
// pseudo-terminal of 80 x 25; when the command asks for the cursor position (ESC [ 6 n) it types
// Ctrl-C at once and gives the answer (row 1, column 1) only HOLD_MS later. What the command
// writes is copied to standard output. Exit code: the command's (128 + the signal when a signal
// ended it); 124 when it still ran after 5 seconds (it is killed then); 125 when the terminal's
// settings at its end differ from those at its start; 2 when the terminal cannot be set up.
//   slow_terminal HOLD_MS COMMAND [ARG...]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

void writeAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, bytes, size);
    if (written <= 0) return;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

[[noreturn]] void runOnTerminal(int terminal, char** command) {
  ::setsid();
  ::ioctl(terminal, TIOCSCTTY, 0);
  for (int fd = 0; fd <= 2; ++fd) ::dup2(terminal, fd);
  if (terminal > 2) ::close(terminal);
  ::execvp(command[0], command);
  std::perror(command[0]);
  ::_exit(127);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: slow_terminal HOLD_MS COMMAND [ARG...]\n", stderr);
    return 2;
  }
  const auto hold = std::chrono::milliseconds(std::atoi(argv[1]));
  int master = -1;
  int terminal = -1;
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  termios before{};
  if (::openpty(&master, &terminal, nullptr, nullptr, &size) != 0 ||
      ::tcgetattr(terminal, &before) != 0) {
    std::perror("openpty");
    return 2;
  }
  pid_t child = ::fork();
  if (child < 0) return 2;
  if (child == 0) {
    ::close(master);
    runOnTerminal(terminal, argv + 2);
  }

  const auto deadline = Clock::now() + std::chrono::seconds(5);
  std::string seen;
  bool asked = false;
  bool answered = false;
  Clock::time_point answerAt{};
  int status = 0;
  for (;;) {
    pid_t ended = ::waitpid(child, &status, WNOHANG);
    if (ended == child) break;
    if (Clock::now() >= deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      std::fputs("\nslow_terminal: the command still ran after 5 seconds\n", stdout);
      return 124;
    }
    if (asked && !answered && Clock::now() >= answerAt) {
      writeAll(master, "\x1b[1;1R", 6);
      answered = true;
    }
    pollfd ready{master, POLLIN, 0};
    if (::poll(&ready, 1, 10) <= 0) continue;
    char bytes[4096];
    ssize_t got = ::read(master, bytes, sizeof bytes);
    if (got <= 0) continue;
    std::fwrite(bytes, 1, static_cast<std::size_t>(got), stdout);
    seen.append(bytes, static_cast<std::size_t>(got));
    if (!asked && seen.find("\x1b[6n") != std::string::npos) {
      writeAll(master, "\x03", 1);
      asked = true;
      answerAt = Clock::now() + hold;
    }
  }
  for (pollfd ready{master, POLLIN, 0}; ::poll(&ready, 1, 0) > 0;) {
    char bytes[4096];
    ssize_t got = ::read(master, bytes, sizeof bytes);
    if (got <= 0) break;
    std::fwrite(bytes, 1, static_cast<std::size_t>(got), stdout);
  }
  std::fflush(stdout);
  termios after{};
  if (::tcgetattr(terminal, &after) != 0 || !sameSettings(before, after)) {
    std::fputs("\nslow_terminal: the terminal's settings were not restored\n", stdout);
    return 125;
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}
