// What a program run works with: the status cell, the console, the file slots and the random
// draws, handed to the program so that a test can run it with its own console, folder and
// clock. And how a run ends.
#pragma once

#include <cstdio>
#include <string>

#include "common/arguments.h"
#include "common/console.h"
#include "common/line_files.h"
#include "common/random.h"
#include "common/scripted_driver.h"
#include "common/status.h"

namespace rosterprep {

// Thrown to end the program at once; runProgram turns it into the exit code.
struct ProgramEnded {
  int exitCode = 0;
};

// Ends the program with exit code 0: its output file was written.
[[noreturn]] void endProgram();

// Ends the program with exit code 1: it stopped without writing its output.
[[noreturn]] void endProgramUnwritten();

struct Runtime {
  Runtime(ConsoleDriver& driver, TickSource& clock, std::string directory = ".")
      : console(driver, opStatus), files(opStatus, std::move(directory)), random(clock) {}

  OpStatus opStatus = STATUS_OK;
  Console console;
  LineFiles files;
  RandomDraws random;
};

using ProgramBody = void (*)(Runtime&);

// Runs a program to its end: the exit code (0 when its output was written; 1 after an error
// message or at the end of input; 130 at an interrupt).
// The driver is finished once on every way out; any other exception goes on after that, and
// output files not closed by the program are discarded when the Runtime goes.
int runProgram(Runtime& runtime, ProgramBody program);

// The part of the process's main that every system shares: the program on `screen` when it is
// given (with the screen's log written to `log` when that is given too), else on the scripted
// driver over standard input and output (or `scriptedLog` when given); an unexpected failure is
// reported on standard error with exit code 1.
int runOnStandardStreams(ScreenDriver* screen, ProgramBody program, std::FILE* log = nullptr,
                         LogOutput* scriptedLog = nullptr);

// The part of the process's main that comes before anything else: when there are arguments,
// the reply to them is written to standard output or error and true is returned with the exit
// code; no file and no screen is touched.
bool answerArguments(const ProgramUsage& usage, int argc, char** argv, int& exitCode);

// The process's main: answers the arguments as above, or picks the console driver, the system
// clock and the working directory. The driver: a terminal when standard input and output both
// are one; when only standard input is, the terminal drawn on as the controlling terminal (the
// console on Windows) and the screen's log written to standard output; else the scripted driver.
// A signal that ends the program restores the terminal and discards unfinished output.
int runMain(ProgramBody program, const ProgramUsage& usage, int argc, char** argv);

}  // namespace rosterprep
