#include "common/runtime.h"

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

}  // namespace

void endProgram() {
  throw ProgramEnded{0};
}

int runProgram(Runtime& runtime, ProgramBody program) {
  FinishOnExit finish(runtime.console);
  try {
    program(runtime);
  } catch (const ProgramEnded& ended) {
    return ended.exitCode;
  }
  return 0;
}

}  // namespace rosterprep
