// The process's main on a POSIX system: arguments answered before anything else, then a terminal
// driver when standard input and output both are a terminal, else the scripted driver; signals that
// end the program restore the terminal.
#include "common/runtime.h"
#include "terminal_driver.h"

namespace rosterprep {

int runMain(ProgramBody program, const ProgramUsage& usage, int argc, char** argv) {
  int exitCode = 0;
  if (answerArguments(usage, argc, argv, exitCode)) return exitCode;
  installEndingSignals(&LineFiles::discardPendingOutputs);
  if (!standardStreamsAreTerminals()) return runOnStandardStreams(nullptr, program);
  TerminalDriver driver;
  return runOnStandardStreams(&driver, program);
}

}  // namespace rosterprep
