// The process's main on a POSIX system: arguments answered before anything else, then the
// driver that fits the standard streams (a terminal, a terminal with the log on standard output,
// or the scripted driver); signals that end the program restore the terminal.
#include <unistd.h>

#include "common/runtime.h"
#include "terminal_driver.h"

namespace rosterprep {

int runMain(ProgramBody program, const ProgramUsage& usage, int argc, char** argv) {
  int exitCode = EXIT_OUTPUT_WRITTEN;
  if (answerArguments(usage, argc, argv, exitCode, program)) return exitCode;
  installEndingSignals(&LineFiles::discardPendingOutputs);
  StreamsMode mode = standardStreamsMode();
  if (mode == StreamsMode::terminal) {
    TerminalDriver driver;
    return runOnStandardStreams(&driver, program);
  }
  // Keys typed on a terminal whose program has no controlling terminal to draw on: scripted.
  int terminal = mode == StreamsMode::terminalAndLog ? openControllingTerminal() : -1;
  if (terminal < 0) return runOnStandardStreams(nullptr, program);
  TerminalDriver driver(TerminalDriver::STANDARD_INPUT, terminal);
  exitCode = runOnStandardStreams(&driver, program, stdout);
  ::close(terminal);
  return exitCode;
}

}  // namespace rosterprep
