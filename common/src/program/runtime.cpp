/*
 * Carries a program from its command line to its exit code. answerArguments deals with text
 * replies and reports, and returns false when the program itself is to run. runOnStandardStreams
 * then chooses the console driver, and runProgram runs the body and turns the way it ended into an
 * exit code. A body stops early by throwing ProgramEnded, which unwinds its stack up to
 * runProgram. Once the output is in place, later failures are reported but no longer change the
 * exit code.
 */
#include "common/program/runtime.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>
#include <vector>

#include "common/console/logged_driver.h"
#include "common/console/scripted_driver.h"

namespace rosterprep {

namespace {

// The line on standard error for a failure that came after the output was in place: the run
// has written its output and still ends with EXIT_OUTPUT_WRITTEN.
void reportFailureAfterOutput(const std::exception_ptr& failure) {
  const char* what = "THE PROGRAM FAILED.";
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& known) {
    what = known.what();
  } catch (...) {
  }
  std::fprintf(stderr, "*** THE NEW FILE IS IN PLACE, BUT THE RUN FAILED AFTER IT: %s\n", what);
}

// Returns 0 on success, otherwise errno, or -1 when errno was not set; writeReport prints "write
// error" for the latter. The last block is also flushed, because an error on buffered bytes may
// show only then.
int writeToStandardOutput(void*, std::string_view bytes, bool last) {
  // Library calls do not reset errno, so an old value could otherwise be taken for the cause of
  // this failure.
  errno = 0;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() &&
                 (!last || std::fflush(stdout) == 0);
  if (written) return 0;
  return errno != 0 ? errno : -1;
}

int runWith(ConsoleDriver& driver, ProgramBody program) {
  SystemClock clock;
  Runtime runtime(driver, clock, ".");
  return runProgram(runtime, program);
}

}  // namespace

void endProgram() {
  throw ProgramEnded{EXIT_OUTPUT_WRITTEN};
}

void endProgramUnwritten() {
  throw ProgramEnded{EXIT_NOTHING_WRITTEN};
}

ReportOutput standardReportOutput() {
  return ReportOutput(writeToStandardOutput, nullptr);
}

int writeReport(std::string_view program, ReportOutput& standardOutput,
                std::string_view standardError, int exitCode) {
  // Finished before the error text goes out, so that the report comes first. A failed write
  // overrides `exitCode`, even one that meant success.
  bool written = standardOutput.finish();
  std::fwrite(standardError.data(), 1, standardError.size(), stderr);
  if (written) return exitCode;
  int error = standardOutput.error();
  std::fprintf(stderr, "%.*s: the report could not be written to standard output: %s\n",
               static_cast<int>(program.size()), program.data(),
               error > 0 ? std::strerror(error) : "write error");
  return EXIT_NOTHING_WRITTEN;
}

bool answerArguments(const ProgramUsage& usage, int argc, char** argv, int& exitCode,
                     ProgramBody& program) {
  // With an argc of 0 there is no program name to skip, and the range is empty.
  std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  ArgumentsReply reply = replyToArguments(usage, arguments);
  // `program` keeps the caller's choice unless the option names a body of its own.
  if (reply.report == nullptr && reply.runProgram) {
    if (reply.body != nullptr) program = reply.body;
    return false;
  }
  ReportOutput standardOutput = standardReportOutput();
  standardOutput.add(reply.standardOutput);
  if (reply.report != nullptr) {
    try {
      reply.exitCode = reply.report(usage, standardOutput, reply.standardError);
    } catch (const std::exception& failure) {
      // The exception's message replaces the error text gathered so far. Only std::exception is
      // caught; anything else passes to the caller.
      standardOutput.discardHeld();
      reply.standardError = std::string("***ERROR: ") + failure.what() + "\n";
      reply.exitCode = EXIT_NOTHING_WRITTEN;
    }
  }
  exitCode = writeReport(usage.name, standardOutput, reply.standardError, reply.exitCode);
  return true;
}

int runProgram(Runtime& runtime, ProgramBody program) {
  // Stands when the body returns without throwing.
  int exitCode = EXIT_OUTPUT_WRITTEN;
  std::exception_ptr failure;
  try {
    program(runtime);
  } catch (const ProgramEnded& ended) {
    exitCode = ended.exitCode;
  } catch (...) {
    failure = std::current_exception();
  }
  // The driver is finished once, however the body was left.
  try {
    runtime.console.driver().finish(runtime.console.screen());
  } catch (...) {
    // A failure of the body is kept over one from finish(), as it came first.
    if (failure == nullptr) failure = std::current_exception();
  }
  // Once the output is in place the run has written it: nothing after that changes exit code 0.
  if (runtime.files.outputPlaced()) {
    if (failure != nullptr) reportFailureAfterOutput(failure);
    return EXIT_OUTPUT_WRITTEN;
  }
  // Without an output in place the failure goes on to runOnStandardStreams, which prints it and
  // returns EXIT_NOTHING_WRITTEN.
  if (failure != nullptr) std::rethrow_exception(failure);
  return exitCode;
}

// Without a screen the answers come from stdin, and the output goes to `scriptedLog` if there is
// one, else to stdout. With a screen `scriptedLog` is ignored, and `log` puts a LoggedDriver
// around it. A screen that does not start ends the run before the body is called.
int runOnStandardStreams(ScreenDriver* screen, ProgramBody program, std::FILE* log,
                         LogOutput* scriptedLog) {
  try {
    if (screen == nullptr && scriptedLog != nullptr) {
      ScriptedDriver driver(stdin, *scriptedLog);
      return runWith(driver, program);
    }
    if (screen == nullptr) {
      ScriptedDriver driver(stdin, stdout);
      return runWith(driver, program);
    }
    std::string problem;
    if (!screen->start(problem)) {
      std::fputs(problem.c_str(), stderr);
      return EXIT_NOTHING_WRITTEN;
    }
    if (log == nullptr) return runWith(*screen, program);
    LoggedDriver logged(*screen, log);
    return runWith(logged, program);
  } catch (const std::exception& failure) {
    // The screen is restored and unfinished output discarded by the time this is reached.
    std::fprintf(stderr, "***ERROR: %s\n", failure.what());
    return EXIT_NOTHING_WRITTEN;
  } catch (...) {
    std::fputs("***ERROR: THE PROGRAM FAILED.\n", stderr);
    return EXIT_NOTHING_WRITTEN;
  }
}

}  // namespace rosterprep
