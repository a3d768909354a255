// What a program run works with: the console, the file slots and the random draws, handed to
// the program so that a test can run it with its own console, folder and clock. And how a run
// ends.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "common/console/console.h"
#include "common/console/program_end.h"
#include "common/console/scripted_driver.h"
#include "common/files/line_files.h"
#include "common/program/arguments.h"
#include "common/random/random.h"

namespace rosterprep {

// Ends the program with EXIT_OUTPUT_WRITTEN: its output file was written.
[[noreturn]] void endProgram();

// Ends the program with EXIT_NOTHING_WRITTEN: it stopped without writing its output.
[[noreturn]] void endProgramUnwritten();

struct Runtime {
  Runtime(ConsoleDriver& driver, TickSource& clock, std::string directory = ".")
      : console(driver), files(std::move(directory)), random(clock) {}

  Console console;
  LineFiles files;
  RandomDraws random;
};

// Runs a program to its end: the exit code (EXIT_OUTPUT_WRITTEN when its output was written;
// EXIT_NOTHING_WRITTEN after an error message or at the end of input; EXIT_INTERRUPTED at an
// interrupt).
// The driver is finished once on every way out; any other exception goes on after that, and
// output files not closed by the program are discarded when the Runtime goes. Once the
// program's output is in place, whatever ends the run gives EXIT_OUTPUT_WRITTEN: an exception
// from then on is reported on standard error instead of going on.
int runProgram(Runtime& runtime, ProgramBody program);

// The part of the process's main that every system shares: the program on `screen` when it is
// given (with the screen's log written to `log` when that is given too), else on the scripted
// driver over standard input and output (or `scriptedLog` when given); an unexpected failure is
// reported on standard error with EXIT_NOTHING_WRITTEN.
int runOnStandardStreams(ScreenDriver* screen, ProgramBody program, std::FILE* log = nullptr,
                         LogOutput* scriptedLog = nullptr);

// Where a report made in place of a run (--help, --version, a program's own report option)
// writes its standard output as it makes it: standard output, a block at a time.
ReportOutput standardReportOutput();

// Ends such a report: the rest of `standardOutput` written to standard output and flushed,
// then `standardError` to standard error. `exitCode`, or EXIT_NOTHING_WRITTEN with a line on
// standard error (named after `program`) when standard output could not take the report.
int writeReport(std::string_view program, ReportOutput& standardOutput,
                std::string_view standardError, int exitCode);

// The part of the process's main that comes before anything else: when there are arguments,
// the reply to them (or the report of the program's own option) is written to standard output
// or error and true is returned with the exit code; no screen is touched, and no file but what
// a report reads. When the option runs the program another way, `program` becomes its body.
bool answerArguments(const ProgramUsage& usage, int argc, char** argv, int& exitCode,
                     ProgramBody& program);

// The process's main: answers the arguments as above, or picks the console driver, the system
// clock and the working directory. The driver: a terminal when standard input and output both
// are one; when only standard input is, the terminal drawn on as the controlling terminal (the
// console on Windows) and the screen's log written to standard output; else the scripted driver.
// A signal that ends the program restores the terminal and discards unfinished output.
// Each system defines it in its own main: src/platform/posix/posix_main.cpp and
// src/platform/windows/win_main.cpp, the one a build takes chosen in common/CMakeLists.txt.
int runMain(ProgramBody program, const ProgramUsage& usage, int argc, char** argv);

}  // namespace rosterprep
