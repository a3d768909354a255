// The process's main on a POSIX system: the standard streams made sure of, arguments answered
// before anything else, then the driver that fits the standard streams (a terminal, a terminal
// with the log on standard output, or the scripted driver); signals that end the program
// restore the terminal.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "common/runtime.h"
#include "terminal_driver.h"

namespace rosterprep {

namespace {

// A standard stream that the caller closed is opened on /dev/null, before any other file: else
// the first file opened would take its number, and the answers would be read from the roster
// or the screen log written into the output. A closed standard input then reads as its end.
void openClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

}  // namespace

int runMain(ProgramBody program, const ProgramUsage& usage, int argc, char** argv) {
  openClosedStandardStreams();
  int exitCode = EXIT_OUTPUT_WRITTEN;
  if (answerArguments(usage, argc, argv, exitCode, program)) return exitCode;
  installEndingSignals(&LineFiles::discardPendingOutputs);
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
