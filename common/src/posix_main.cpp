// The process's main on a POSIX system: a terminal driver when standard input and output both
// are a terminal, else the scripted driver; signals that end the program restore the terminal.
#include <cstdio>
#include <exception>

#include "common/runtime.h"
#include "common/scripted_driver.h"
#include "common/terminal_driver.h"

namespace rosterprep {

namespace {

int runWith(ConsoleDriver& driver, ProgramBody program) {
  SystemClock clock;
  Runtime runtime(driver, clock, ".");
  return runProgram(runtime, program);
}

}  // namespace

int runMain(ProgramBody program) {
  installEndingSignals(&LineFiles::discardPendingOutputs);
  try {
    if (standardStreamsAreTerminals()) {
      TerminalDriver driver;
      std::string problem;
      if (!driver.start(problem)) {
        std::fputs(problem.c_str(), stderr);
        return 1;
      }
      int exitCode = runWith(driver, program);
      if (!driver.endMessage().empty()) std::fputs(driver.endMessage().c_str(), stderr);
      return exitCode;
    }
    ScriptedDriver driver(stdin, stdout);
    return runWith(driver, program);
  } catch (const std::exception& failure) {
    // The terminal is restored and unfinished output discarded by the time this is reached.
    std::fprintf(stderr, "***ERROR: %s\n", failure.what());
    return 1;
  } catch (...) {
    std::fputs("***ERROR: THE PROGRAM FAILED.\n", stderr);
    return 1;
  }
}

}  // namespace rosterprep
