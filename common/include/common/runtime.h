// What a program run works with: the status cell, the console, the file slots and the random
// draws, handed to the program so that a test can run it with its own console, folder and
// clock. And how a run ends.
#pragma once

#include <string>

#include "common/console.h"
#include "common/line_files.h"
#include "common/random.h"
#include "common/status.h"

namespace rosterprep {

// Thrown to end the program at once; runProgram turns it into the exit code.
struct ProgramEnded {
  int exitCode = 0;
};

// Ends the program with exit code 0.
[[noreturn]] void endProgram();

struct Runtime {
  Runtime(ConsoleDriver& driver, TickSource& clock, std::string directory = ".")
      : console(driver, opStatus), files(opStatus, std::move(directory)), random(clock) {}

  OpStatus opStatus = STATUS_OK;
  Console console;
  LineFiles files;
  RandomDraws random;
};

using ProgramBody = void (*)(Runtime&);

// Runs a program to its end: the exit code (0, or 1 at end of input, 130 at an interrupt).
// The driver is finished once on every way out; any other exception goes on after that, and
// output files not closed by the program are discarded when the Runtime goes.
int runProgram(Runtime& runtime, ProgramBody program);

// The part of the process's main that every system shares: the program on `screen` when it is
// given, else on the scripted driver over standard input and output; an unexpected failure is
// reported on standard error with exit code 1.
int runOnStandardStreams(ScreenDriver* screen, ProgramBody program);

// The process's main: picks the console driver (a terminal when standard input and output
// both are one, else the scripted driver), the system clock and the working directory. A
// terminal smaller than 80 x 25 gets a message on standard error and exit code 1; a signal
// that ends the program restores the terminal and discards unfinished output.
int runMain(ProgramBody program);

}  // namespace rosterprep
