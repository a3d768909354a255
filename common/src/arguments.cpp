/*
 * Turns a program's command line into a reply: whether to run on, what to print and which code to
 * exit with. Nothing is printed here; the texts are gathered in the reply for the caller. The
 * whole list is checked before a known option is answered, so one unknown word outweighs a help
 * request beside it.
 */
#include "common/arguments.h"

#include "common/version.h"

namespace rosterprep {

namespace {

// Appended straight after the purpose text, so the line break at its start stands between the two.
constexpr std::string_view COMMON_USAGE =
    "\n"
    "Options:\n"
    "  -h, --help, /?   show this text and exit\n"
    "  --version        show the program's name and version and exit\n"
    "No file is opened when an option is given.\n"
    "\n"
    "Exit codes:\n"
    "  0    the output file was written\n"
    "  1    nothing was written: the run stopped after an error message, or the\n"
    "       answers ran out\n"
    "  2    bad usage: an argument the program does not know\n"
    "  129, 130, 141, 143\n"
    "       ended by a hang-up, Ctrl-C, a closed output pipe or a termination\n"
    "       signal; nothing was written\n"
    "\n"
    "The user guide: /usr/share/doc/rosterprep/USERGUIDE.TXT from the Debian\n"
    "package (share/doc/rosterprep/USERGUIDE.TXT in the folder of the .tar.gz),\n"
    "USERGUIDE.TXT beside the programs in the Windows zip, README.md in the sources.\n"
    "On Linux also the manual pages: man TUNEPICK, man adjuster, man evener.\n";

bool asksForHelp(std::string_view argument) {
  return argument == "-h" || argument == "--help" || argument == "/?";
}

}  // namespace

std::string usageText(const ProgramUsage& usage) {
  std::string text = "Usage: ";
  text.append(usage.name).append(" [--help | --version]\n\n");
  text.append(usage.purpose).append(COMMON_USAGE);
  return text;
}

ArgumentsReply replyToArguments(const ProgramUsage& usage,
                                const std::vector<std::string_view>& arguments) {
  ArgumentsReply reply;
  if (arguments.empty()) return reply;
  reply.runProgram = false;
  for (std::string_view argument : arguments) {
    // Known options are passed over until the loop has seen them all: --help foo gives the error
    // for foo and no usage text.
    if (asksForHelp(argument) || argument == "--version") continue;
    reply.exitCode = EXIT_BAD_USAGE;
    reply.standardError.append(usage.name).append(": unknown argument '");
    reply.standardError.append(argument).append("'; see ");
    reply.standardError.append(usage.name).append(" --help\n");
    return reply;
  }
  // Among known options the first decides: --version --help gives the version line.
  if (asksForHelp(arguments.front())) {
    reply.standardOutput = usageText(usage);
  } else {
    reply.standardOutput.append(usage.name).append(" (rosterprep) ");
    reply.standardOutput.append(PROJECT_VERSION).append("\n");
  }
  return reply;
}

}  // namespace rosterprep
