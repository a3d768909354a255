// What a program does with its command-line arguments, decided before the screen or any file
// is touched: run, show the usage text or the version, or refuse an argument it does not know.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/program_end.h"

namespace rosterprep {

// How a program presents itself to --help and --version.
struct ProgramUsage {
  std::string_view name;     // as the user types it, "TUNEPICK"
  std::string_view purpose;  // what it reads, asks and writes; lines ended by '\n'
};

struct ArgumentsReply {
  bool runProgram = true;  // no arguments: run; otherwise print and exit with exitCode
  int exitCode = EXIT_OUTPUT_WRITTEN;
  std::string standardOutput;
  std::string standardError;
};

// -h, --help and /? give the usage text, --version the name and version; any other argument
// is bad usage, named on standard error. A bad argument anywhere wins over a good one.
ArgumentsReply replyToArguments(const ProgramUsage& usage,
                                const std::vector<std::string_view>& arguments);

// The usage text: the program's purpose, the options, the exit codes, where the guide is.
std::string usageText(const ProgramUsage& usage);

}  // namespace rosterprep
