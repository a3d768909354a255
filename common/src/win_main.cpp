// The process's main on Windows: the console driver when standard input and output both are a
// console, else the scripted driver on binary streams; Ctrl-C and the console window closing
// restore the console and discard unfinished output.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <exception>

#include "common/runtime.h"
#include "common/scripted_driver.h"
#include "common/win_console_driver.h"

namespace rosterprep {

namespace {

int runWith(ConsoleDriver& driver, ProgramBody program) {
  SystemClock clock;
  Runtime runtime(driver, clock, ".");
  return runProgram(runtime, program);
}

}  // namespace

int runMain(ProgramBody program) {
  installEndingHandler(&LineFiles::discardPendingOutputs);
  // Answers, the screen log and messages byte for byte, as on other systems: no CR LF
  // translation and no end of input at a Ctrl-Z.
  for (std::FILE* stream : {stdin, stdout, stderr}) ::_setmode(::_fileno(stream), _O_BINARY);
  try {
    if (standardStreamsAreConsole()) {
      WinConsoleDriver driver(::GetStdHandle(STD_INPUT_HANDLE), ::GetStdHandle(STD_OUTPUT_HANDLE));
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
    // The console is restored and unfinished output discarded by the time this is reached.
    std::fprintf(stderr, "***ERROR: %s\n", failure.what());
    return 1;
  } catch (...) {
    std::fputs("***ERROR: THE PROGRAM FAILED.\n", stderr);
    return 1;
  }
}

}  // namespace rosterprep
