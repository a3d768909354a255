// The process's main on a POSIX system: the standard streams made sure of, arguments answered
// before anything else, then the driver that fits the standard streams (a terminal, a terminal
// with the log on standard output, or the scripted driver); signals that end the program
// restore the terminal.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/program/runtime.h"
#include "terminal_driver.h"

namespace rosterprep {

namespace {

// A standard stream that the caller closed is opened on /dev/null, before any other file: else
// the first file opened would take its number, and the answers would be read from the roster
// or the screen log written into the output. A closed standard input then reads as its end.
// False when one of them cannot be opened there (a bare /dev): the program must not go on,
// and the line that says so goes to standard error when that is open.
bool openClosedStandardStreams(std::string_view program) {
  static constexpr const char* NAMES[] = {"input", "output", "error"};
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened == fd) continue;
    int error = errno;
    if (opened >= 0) {
      error = ::dup2(opened, fd) == fd ? 0 : errno;
      ::close(opened);
      if (error == 0) continue;
    }
    std::fprintf(stderr,
                 "%.*s: standard %s is closed, and /dev/null cannot be opened in its place: %s\n",
                 static_cast<int>(program.size()), program.data(), NAMES[fd], std::strerror(error));
    return false;
  }
  return true;
}

}  // namespace

int runMain(ProgramBody program, const ProgramUsage& usage, int argc, char** argv) {
  if (!openClosedStandardStreams(usage.name)) return EXIT_NOTHING_WRITTEN;
  // A write past the file-size limit then fails with EFBIG, which is reported as a full disk,
  // instead of ending the process with the output half written.
  ::signal(SIGXFSZ, SIG_IGN);
  int exitCode = EXIT_OUTPUT_WRITTEN;
  if (answerArguments(usage, argc, argv, exitCode, program)) return exitCode;
  installEndingSignals(&LineFiles::discardPendingOutputs, &LineFiles::anOutputInPlace);
  StreamsMode mode = standardStreamsMode();
  if (mode == StreamsMode::screen) {
    TerminalDriver driver;
    return runOnStandardStreams(&driver, program);
  }
  // Keys typed on a terminal whose program has no controlling terminal to draw on: scripted.
  int terminal = mode == StreamsMode::screenAndLog ? openControllingTerminal() : -1;
  if (terminal < 0) return runOnStandardStreams(nullptr, program);
  TerminalDriver driver(TerminalDriver::STANDARD_INPUT, terminal);
  exitCode = runOnStandardStreams(&driver, program, stdout);
  ::close(terminal);
  return exitCode;
}

}  // namespace rosterprep
