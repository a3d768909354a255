/*
 * Decides what a command line asks for and returns the decision as an ArgumentsReply, without
 * opening a file or printing. replyToArguments first looks for one of the program's own options
 * among all the arguments and hands the whole list to replyToOption; only when there is none does
 * it weigh help, version and unknown arguments. The reply carries text with an exit code, a report
 * function for the caller to call, or a body to run in place of the usual one. usageText builds
 * the help from the same option table that the matching reads.
 */
#include "common/program/arguments.h"

#include "common/program/version.h"
#include "common/text/fast_bytes.h"

namespace rosterprep {

namespace {

// Ends without a blank line, so that the usage lines of a program's own options continue this list
// directly.
constexpr std::string_view COMMON_OPTIONS =
    "\n"
    "Options:\n"
    "  -h, --help, /?   show this text and exit\n"
    "  --version        show the program's name and version and exit\n";

constexpr std::string_view COMMON_USAGE =
    "No file is opened with -h, --help, /? or --version.\n"
    "\n"
    "Exit codes:\n"
    "  0    the output file was written\n"
    "  1    nothing was written: the run stopped after an error message, or the\n"
    "       answers ran out or could not be read; or this text could not be written\n"
    "  2    bad usage: an argument the program does not know\n"
    "  129, 130, 141, 143\n"
    "       ended by a hang-up, Ctrl-C, a closed output pipe or a termination\n"
    "       signal; nothing was written\n"
    "  128 + n\n"
    "       ended by another signal n (QUIT, ALRM, USR1, ...); nothing was written.\n"
    "       A signal that comes once the new file is in place no longer ends the\n"
    "       run: it then ends with 0.\n"
    "\n"
    "The user guide: /usr/share/doc/rosterprep/USERGUIDE.TXT from the Debian\n"
    "package, share/doc/rosterprep/USERGUIDE.TXT in the folder the .tar.gz was\n"
    "installed in (~/.local by default), USERGUIDE.TXT beside the programs in the\n"
    "Windows zip, README.md in the sources.\n"
    "On Linux also the manual pages: man TUNEPICK, man adjuster, man evener.\n";

// The match is exact and case counts: "--HELP" is not taken as a request for help.
bool asksForHelp(std::string_view argument) {
  return argument == "-h" || argument == "--help" || argument == "/?";
}

// Folds only the letters A to Z, whatever the locale; other bytes must be equal. The sizes are
// compared first, which keeps the index into `b` within its range.
bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Makes the reply a refusal. For a program named P and `what` "unknown argument '-x'", the line
// reads "P: unknown argument '-x'; see P --help".
void refuseUsage(ArgumentsReply& reply, const ProgramUsage& usage, std::string_view what) {
  reply.runProgram = false;
  reply.exitCode = EXIT_BAD_USAGE;
  reply.standardError.append(usage.name).append(": ").append(what).append("; see ");
  reply.standardError.append(usage.name).append(" --help\n");
}

// Whether `argument` is the option's operand: an option exactly as written, a file name in
// any case.
bool isOperand(const ProgramOption& option, std::string_view argument) {
  // An empty operand means that the option takes none. Without this test an empty argument would
  // compare equal to it and be accepted.
  if (option.operand.empty()) return false;
  if (option.operand.starts_with('-')) return argument == option.operand;
  return sameNameIgnoringCase(argument, option.operand);
}

// A program's own option, given somewhere among the arguments: alone, or with its operand.
ArgumentsReply replyToOption(const ProgramUsage& usage, const ProgramOption& option,
                             const std::vector<std::string_view>& arguments) {
  ArgumentsReply reply;
  // `arguments` must not be empty here; replyToArguments has already returned for an empty list.
  // The option has to come first, so "--version --check" is refused, and so is "--check --check",
  // whose second argument is no operand.
  bool first = arguments.front() == option.name;
  bool alone = first && arguments.size() == 1;
  bool withOperand = first && arguments.size() == 2 && isOperand(option, arguments[1]);
  if (!alone && !withOperand) {
    std::string what(option.name);
    if (option.operand.empty()) {
      what.append(" takes no other argument");
    } else {
      what.append(" takes no other argument than ").append(option.operand);
    }
    refuseUsage(reply, usage, what);
    return reply;
  }
  // `report` alone decides whether the option is a report. An option that has both a report and an
  // operand therefore needs reportWithOperand too: with a null one the reply would have nothing to
  // call and nothing to run.
  if (option.report != nullptr) {
    reply.runProgram = false;
    reply.report = withOperand ? option.reportWithOperand : option.report;
    return reply;
  }
  reply.body = withOperand ? option.bodyWithOperand : option.body;
  return reply;
}

// An option's lines under "Options:", the program's settings file named in them.
std::string optionUsage(const ProgramUsage& usage, const ProgramOption& option) {
  constexpr std::string_view SETTINGS = "{settings}";
  std::string text(option.usage);
  if (usage.settings == nullptr) return text;
  // Each search starts again at the front of the text, so the loop ends only if the settings name
  // does not itself contain "{settings}".
  for (std::size_t at = text.find(SETTINGS); at != std::string::npos; at = text.find(SETTINGS)) {
    text.replace(at, SETTINGS.size(), usage.settings->settingsName);
  }
  return text;
}

}  // namespace

std::string usageText(const ProgramUsage& usage) {
  std::string text = "Usage: ";
  text.append(usage.name).append(" [--help | --version]\n");
  for (const ProgramOption& option : usage.options) {
    // The seven blanks are as wide as "Usage: ", which lines the program names up. An option with
    // an operand gives a line such as "P --changes [--csv]".
    text.append("       ").append(usage.name).append(" ").append(option.name);
    if (!option.operand.empty()) text.append(" [").append(option.operand).append("]");
    text.append("\n");
  }
  text.append("\n").append(usage.purpose).append(COMMON_OPTIONS);
  for (const ProgramOption& option : usage.options) text.append(optionUsage(usage, option));
  text.append(COMMON_USAGE);
  return text;
}

ArgumentsReply replyToArguments(const ProgramUsage& usage,
                                const std::vector<std::string_view>& arguments) {
  ArgumentsReply reply;
  if (arguments.empty()) return reply;
  // The program's own options are sought through the whole list before anything is refused. So
  // "--help --check" gets the refusal from replyToOption and not the help text.
  for (std::string_view argument : arguments) {
    for (const ProgramOption& option : usage.options) {
      if (argument == option.name) return replyToOption(usage, option, arguments);
    }
  }
  reply.runProgram = false;
  for (std::string_view argument : arguments) {
    // One unknown argument refuses the whole command line, even when it follows --help.
    if (asksForHelp(argument) || argument == "--version") continue;
    refuseUsage(reply, usage, "unknown argument '" + std::string(argument) + "'");
    return reply;
  }
  // Only help and version requests are left, and the first one decides: "--version --help" shows
  // the version.
  if (asksForHelp(arguments.front())) {
    reply.standardOutput = usageText(usage);
  } else {
    reply.standardOutput.append(usage.name).append(" (rosterprep) ");
    reply.standardOutput.append(PROJECT_VERSION).append("\n");
    if (fast::builtOnPlainCodePaths()) reply.standardOutput.append(PLAIN_BUILD_LINE).append("\n");
  }
  return reply;
}

}  // namespace rosterprep
