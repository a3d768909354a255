/*
 * Runs a program body against a console driver and turns the way it ends into an exit code. A body
 * may return, or leave from any depth through endProgram or endProgramUnwritten, whose exception
 * runProgram catches. Other exceptions pass through runProgram, which still finishes the driver,
 * and are reported on standard error by runOnStandardStreams. answerArguments returns true when
 * the arguments were answered without running a program.
 */
#include "common/runtime.h"

#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

#include "common/logged_driver.h"
#include "common/scripted_driver.h"

namespace rosterprep {

namespace {

// Finishes the driver once however the program's body is left.
class FinishOnExit {
 public:
  explicit FinishOnExit(Console& console) : console_(console) {}
  ~FinishOnExit() { console_.driver().finish(console_.screen()); }
  FinishOnExit(const FinishOnExit&) = delete;
  FinishOnExit& operator=(const FinishOnExit&) = delete;

 private:
  Console& console_;
};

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

bool answerArguments(const ProgramUsage& usage, int argc, char** argv, int& exitCode,
                     ProgramBody& program) {
  // Skips the program name: argc 3 gives two arguments, and argc 0 an empty range.
  std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  ArgumentsReply reply = replyToArguments(usage, arguments);
  if (reply.report != nullptr) {
    try {
      reply.exitCode = reply.report(usage, reply.standardOutput, reply.standardError);
    } catch (const std::exception& failure) {
      // Drops whatever the report had built before it threw, so only the error is printed.
      reply.standardOutput.clear();
      reply.standardError = std::string("***ERROR: ") + failure.what() + "\n";
      reply.exitCode = EXIT_NOTHING_WRITTEN;
    }
  } else if (reply.runProgram) {
    // With no body in the reply, the caller's program stays as it was passed in.
    if (reply.body != nullptr) program = reply.body;
    return false;
  }
  std::fputs(reply.standardOutput.c_str(), stdout);
  std::fputs(reply.standardError.c_str(), stderr);
  std::fflush(stdout);
  exitCode = reply.exitCode;
  return true;
}

int runProgram(Runtime& runtime, ProgramBody program) {
  // Declared outside the try, so the driver is finished after the handler too, while the runtime
  // still exists.
  FinishOnExit finish(runtime.console);
  try {
    program(runtime);
  } catch (const ProgramEnded& ended) {
    return ended.exitCode;
  }
  return EXIT_OUTPUT_WRITTEN;
}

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
    // A screen that fails to start returns here, before runProgram, so finish is not called on it.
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
