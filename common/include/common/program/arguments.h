// What a program does with its command-line arguments, decided before the screen or any file
// is touched: run, show the usage text or the version, run an option of the program's own, or
// refuse an argument it does not know.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/console/program_end.h"
#include "common/reports/field_check.h"
#include "common/reports/report_output.h"

namespace rosterprep {

struct Runtime;
using ProgramBody = void (*)(Runtime&);
struct ProgramUsage;

// A report made in place of a run of `program`: it adds its text to standard output as it
// makes it, fills standard error and gives the exit code.
using ProgramReport = int (*)(const ProgramUsage& program, ReportOutput& standardOutput,
                              std::string& standardError);

// An option of a program's own, which runs it another way. Either the reports are set
// (answered on the standard streams, no screen, nothing asked), or the bodies run in place of
// the program.
struct ProgramOption {
  std::string_view name;  // "--check"
  // The one argument that may follow it, "" for none: a file name, taken in any case, or an
  // option of its own ("--csv"), taken only as written.
  std::string_view operand;
  // Its lines under "Options:", each ended by '\n'; "{settings}" stands for the name of the
  // program's settings file.
  std::string_view usage;
  ProgramReport report = nullptr;             // the option alone
  ProgramReport reportWithOperand = nullptr;  // the option and its operand
  ProgramBody body = nullptr;
  ProgramBody bodyWithOperand = nullptr;
};

// How a program presents itself to --help and --version.
struct ProgramUsage {
  std::string_view name;     // as the user types it, "TUNEPICK"
  std::string_view purpose;  // what it reads, asks and writes; lines ended by '\n'
  std::span<const ProgramOption> options = {};
  // The settings file the program reads beside the roster, for its options; null for none.
  const FieldCheckNames* settings = nullptr;
};

struct ArgumentsReply {
  bool runProgram = true;  // no arguments: run; otherwise print and exit with exitCode
  int exitCode = EXIT_OUTPUT_WRITTEN;
  std::string standardOutput;
  std::string standardError;
  // Set by the program's own option: the report to make instead of running, or (with
  // runProgram) the body that runs in place of the program's.
  ProgramReport report = nullptr;
  ProgramBody body = nullptr;
};

// What --version says on a line of its own below the version in a build configured with
// ROSTERPREP_PLAIN, which runs no fast path but the plain twins.
inline constexpr std::string_view PLAIN_BUILD_LINE = "built on the plain code paths";

// -h, --help and /? give the usage text, --version the name and version; any other argument
// is bad usage, named on standard error. A bad argument anywhere wins over a good one. An
// option of the program's own must come first and alone, or followed by its operand only.
ArgumentsReply replyToArguments(const ProgramUsage& usage,
                                const std::vector<std::string_view>& arguments);

// The usage text: the program's purpose, the options, the exit codes, where the guide is.
std::string usageText(const ProgramUsage& usage);

}  // namespace rosterprep
