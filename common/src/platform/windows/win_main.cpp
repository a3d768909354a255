// The process's main on Windows: arguments answered before anything else, then the driver that
// fits the standard streams (the console, the console with the log on standard output, or the
// scripted driver on binary streams, its log written as characters when it goes to a console);
// Ctrl-C and the console window closing restore the console and discard unfinished output.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "common/program/runtime.h"
#include "win_console_driver.h"

namespace rosterprep {

int runMain(ProgramBody program, const ProgramUsage& usage, int argc, char** argv) {
  // Answered in text mode, so that the usage text has the console's line ends.
  int exitCode = EXIT_OUTPUT_WRITTEN;
  if (answerArguments(usage, argc, argv, exitCode, program)) return exitCode;
  installEndingHandler(&LineFiles::discardPendingOutputs, &LineFiles::anOutputInPlace);
  // Answers, the screen log and messages byte for byte, as on other systems: no CR LF
  // translation and no end of input at a Ctrl-Z.
  for (std::FILE* stream : {stdin, stdout, stderr}) ::_setmode(::_fileno(stream), _O_BINARY);
  StreamsMode mode = standardStreamsMode();
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (mode == StreamsMode::scripted && isConsole(output)) {
    // Answers from a file or a pipe with the log shown on the console: as its characters.
    ConsoleLogOutput log(output);
    return runOnStandardStreams(nullptr, program, nullptr, &log);
  }
  if (mode == StreamsMode::screen) {
    WinConsoleDriver driver(input, output);
    return runOnStandardStreams(&driver, program);
  }
  // Keys typed on a console whose screen cannot be opened: scripted.
  HANDLE console = mode == StreamsMode::screenAndLog ? openConsoleOutput() : nullptr;
  if (console == nullptr) return runOnStandardStreams(nullptr, program);
  WinConsoleDriver driver(input, console);
  exitCode = runOnStandardStreams(&driver, program, stdout);
  ::CloseHandle(console);
  return exitCode;
}

}  // namespace rosterprep
