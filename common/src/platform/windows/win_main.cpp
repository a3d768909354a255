// The process's main on Windows: arguments answered before anything else, then the console driver
// when standard input and output both are a console, else the scripted driver on binary streams;
// Ctrl-C and the console window closing restore the console and discard unfinished output.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "common/runtime.h"
#include "win_console_driver.h"

namespace rosterprep {

int runMain(ProgramBody program, const ProgramUsage& usage, int argc, char** argv) {
  // Answered in text mode, so that the usage text has the console's line ends.
  int exitCode = 0;
  if (answerArguments(usage, argc, argv, exitCode)) return exitCode;
  installEndingHandler(&LineFiles::discardPendingOutputs);
  // Answers, the screen log and messages byte for byte, as on other systems: no CR LF
  // translation and no end of input at a Ctrl-Z.
  for (std::FILE* stream : {stdin, stdout, stderr}) ::_setmode(::_fileno(stream), _O_BINARY);
  if (!standardStreamsAreConsole()) return runOnStandardStreams(nullptr, program);
  WinConsoleDriver driver(::GetStdHandle(STD_INPUT_HANDLE), ::GetStdHandle(STD_OUTPUT_HANDLE));
  return runOnStandardStreams(&driver, program);
}

}  // namespace rosterprep
