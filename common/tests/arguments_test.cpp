/*
 * Checks how a program's command line is answered, without running a program or making a report.
 * Each test hands replyToArguments a usage description and a list of arguments, then looks at the
 * reply: whether to run, which body or report was chosen, the exit code and the two output texts.
 * The usage text is checked separately through usageText. Two made-up programs with options of
 * their own, UPDATING and CHECKING, serve the later tests, while USAGE has none.
 */
#include "common/program/arguments.h"

#include <gtest/gtest.h>

#include "common/program/runtime.h"
#include "common/program/version.h"

namespace rosterprep {
namespace {

const ProgramUsage USAGE = {"evener", "Evens the field.\n"};

TEST(Arguments, NoArgumentsRunTheProgram) {
  ArgumentsReply reply = replyToArguments(USAGE, {});
  EXPECT_TRUE(reply.runProgram);
  EXPECT_EQ(reply.standardOutput, "");
  EXPECT_EQ(reply.standardError, "");
}

TEST(Arguments, HelpAndVersionAnswerOnStandardOutputWithoutRunning) {
  std::string version = std::string("evener (rosterprep) ") + PROJECT_VERSION + "\n";
#ifdef ROSTERPREP_PLAIN
  version += "built on the plain code paths\n";  // a build on the plain twins says so
#endif
  // The last two rows give both options in either order: the first one decides, and the second is
  // accepted without a word.
  struct Case {
    std::vector<std::string_view> arguments;
    std::string output;
  } cases[] = {
      {{"-h"}, usageText(USAGE)},         {{"--help"}, usageText(USAGE)},
      {{"/?"}, usageText(USAGE)},         {{"--version"}, version},
      {{"--version", "--help"}, version}, {{"--help", "--version"}, usageText(USAGE)},
  };
  for (const Case& c : cases) {
    ArgumentsReply reply = replyToArguments(USAGE, c.arguments);
    EXPECT_FALSE(reply.runProgram) << c.arguments.front();
    EXPECT_EQ(reply.exitCode, 0) << c.arguments.front();
    EXPECT_EQ(reply.standardOutput, c.output) << c.arguments.front();
    EXPECT_EQ(reply.standardError, "") << c.arguments.front();
  }
}

TEST(Arguments, AnyOtherArgumentIsBadUsageNamedOnOneLine) {
  // Options match only as written, so one dash or capitals make them unknown, and an empty
  // argument is still reported. In the last row --help does not win: the first unknown argument
  // after it, -x, is the one named.
  struct Case {
    std::vector<std::string_view> arguments;
    std::string error;
  } cases[] = {
      {{"DRIVERS2.TXT"}, "evener: unknown argument 'DRIVERS2.TXT'; see evener --help\n"},
      {{"-help"}, "evener: unknown argument '-help'; see evener --help\n"},
      {{"--HELP"}, "evener: unknown argument '--HELP'; see evener --help\n"},
      {{""}, "evener: unknown argument ''; see evener --help\n"},
      {{"--help", "-x", "-y"}, "evener: unknown argument '-x'; see evener --help\n"},
  };
  for (const Case& c : cases) {
    ArgumentsReply reply = replyToArguments(USAGE, c.arguments);
    EXPECT_FALSE(reply.runProgram) << c.error;
    EXPECT_EQ(reply.exitCode, EXIT_BAD_USAGE) << c.error;
    EXPECT_EQ(reply.standardOutput, "") << c.error;
    EXPECT_EQ(reply.standardError, c.error);
  }
}

TEST(Arguments, UsageTextNamesTheProgramItsPurposeAndEveryExitCode) {
  std::string text = usageText(USAGE);
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // text begins with these lines.
  EXPECT_EQ(text.rfind("Usage: evener [--help | --version]\n\nEvens the field.\n", 0), 0u) << text;
  for (std::string_view part :
       {"-h, --help, /?", "--version", "\n  0 ", "\n  1 ", "\n  2 ", "129, 130, 141, 143",
        "README.md", "/usr/share/doc/rosterprep/USERGUIDE.TXT", "man adjuster"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
  // Walks the text line by line: each must end with a line feed and hold at most 79 characters
  // before it. The assertion has to stop the test when no line feed is found, since npos + 1 wraps
  // to 0 and the loop would start over without end.
  std::size_t lineStart = 0;
  while (lineStart < text.size()) {
    std::size_t lineEnd = text.find('\n', lineStart);
    ASSERT_NE(lineEnd, std::string::npos) << "the text ends with a line end";
    EXPECT_LE(lineEnd - lineStart, 79u) << text.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
  }
}

// A program with an option of its own, as TUNEPICK has --update [PITPREP2.TXT], and one with
// two, as adjuster has --check and --changes [--csv].
void plainBody(Runtime&) {}
void otherBody(Runtime&) {}
// The tests compare only the addresses of the two report functions, to see which one an option
// picked; their texts and results are not checked here.
int reportNothing(const ProgramUsage&, ReportOutput& out, std::string&) {
  out.add("reported\n");
  return 1;
}
int reportAsCsv(const ProgramUsage&, ReportOutput& out, std::string&) {
  out.add("as,csv\r\n");
  return 0;
}
// An option that runs a program: report is null and a body is given, with a second body for when
// the operand follows. The entries of CHECKS are of the other kind, with a report and no body.
const ProgramOption UPDATE = {.name = "--update",
                              .operand = "PITPREP2.TXT",
                              .usage = "  --update         update the settings\n",
                              .report = nullptr,
                              .body = plainBody,
                              .bodyWithOperand = otherBody};
// An empty operand means the option stands alone, as --check does. The order here is the order in
// which the usage text lists them.
const ProgramOption CHECKS[] = {
    {.name = "--check",
     .operand = "",
     .usage = "  --check          check {settings} against the roster\n",
     .report = reportNothing},
    {.name = "--changes",
     .operand = "--csv",
     .usage = "  --changes        what changed\n",
     .report = reportNothing,
     .reportWithOperand = reportAsCsv},
};
// The first name is what the usage text puts in place of {settings} in an option's lines.
const FieldCheckNames SETTINGS = {"TUNEPICK.TXT", "TUNEPICK --update"};
// The single option is passed as a pointer with a count of 1, where CHECKING passes a whole array.
const ProgramUsage UPDATING = {"TUNEPICK", "Asks.\n", {&UPDATE, 1}};
const ProgramUsage CHECKING = {"adjuster", "Adjusts.\n", CHECKS, &SETTINGS};

TEST(Arguments, TheProgramsOwnOptionRunsItsBodyOrItsReport) {
  ArgumentsReply update = replyToArguments(UPDATING, {"--update"});
  EXPECT_TRUE(update.runProgram);
  EXPECT_EQ(update.body, &plainBody);
  // A file name as operand is accepted in either case, unlike --csv, which the next test refuses
  // in capitals.
  for (std::string_view operand : {"PITPREP2.TXT", "pitprep2.txt"}) {
    ArgumentsReply withOperand = replyToArguments(UPDATING, {"--update", operand});
    EXPECT_TRUE(withOperand.runProgram) << operand;
    EXPECT_EQ(withOperand.body, &otherBody) << operand;
  }
  // An option with a report leaves runProgram false, so a caller must look at report as well
  // before it takes the reply as finished.
  ArgumentsReply check = replyToArguments(CHECKING, {"--check"});
  EXPECT_FALSE(check.runProgram);
  EXPECT_EQ(check.report, &reportNothing);
  EXPECT_EQ(check.standardOutput, "");  // the report is made by the caller, not here
  EXPECT_EQ(replyToArguments(CHECKING, {"--changes"}).report, &reportNothing);
  EXPECT_EQ(replyToArguments(CHECKING, {"--changes", "--csv"}).report, &reportAsCsv);
  EXPECT_EQ(replyToArguments(CHECKING, {"--help"}).standardOutput, usageText(CHECKING));
}

TEST(Arguments, TheOptionWithAnyOtherArgumentIsBadUsage) {
  // Once one of the program's own options appears, the error is about that option, even when
  // --help or the operand comes before it. With two of them the first is named: --check before
  // --changes blames --check. An operand without its option is just an unknown argument, and so is
  // an option that belongs to the other program.
  struct Case {
    const ProgramUsage* usage;
    std::vector<std::string_view> arguments;
    std::string error;
  } cases[] = {
      {&CHECKING, {"--check", "TUNEPICK.TXT"}, "adjuster: --check takes no other argument"},
      {&CHECKING, {"--help", "--check"}, "adjuster: --check takes no other argument"},
      {&CHECKING, {"--check", "--check"}, "adjuster: --check takes no other argument"},
      {&UPDATING,
       {"--update", "TUNEPICK.TXT"},
       "TUNEPICK: --update takes no other argument than PITPREP2.TXT"},
      {&UPDATING,
       {"--update", "PITPREP2.TXT", "PITPREP2.TXT"},
       "TUNEPICK: --update takes no other argument than PITPREP2.TXT"},
      {&UPDATING,
       {"PITPREP2.TXT", "--update"},
       "TUNEPICK: --update takes no other argument than PITPREP2.TXT"},
      {&UPDATING, {"PITPREP2.TXT"}, "TUNEPICK: unknown argument 'PITPREP2.TXT'"},
      {&UPDATING, {"--check"}, "TUNEPICK: unknown argument '--check'"},
      // An operand that is an option is taken only as written; a second option is no operand.
      {&CHECKING, {"--changes", "--CSV"}, "adjuster: --changes takes no other argument than --csv"},
      {&CHECKING,
       {"--changes", "--check"},
       "adjuster: --changes takes no other argument than --csv"},
      {&CHECKING, {"--check", "--changes"}, "adjuster: --check takes no other argument"},
      {&CHECKING, {"--csv"}, "adjuster: unknown argument '--csv'"},
  };
  for (const Case& c : cases) {
    ArgumentsReply reply = replyToArguments(*c.usage, c.arguments);
    EXPECT_FALSE(reply.runProgram) << c.error;
    // A refused command line must leave no report behind, or a caller could still make one.
    EXPECT_EQ(reply.report, nullptr) << c.error;
    EXPECT_EQ(reply.exitCode, EXIT_BAD_USAGE) << c.error;
    // The rows leave out the closing hint, which is the same for each error but for the program's
    // name.
    EXPECT_EQ(reply.standardError, c.error + "; see " + std::string(c.usage->name) + " --help\n");
  }
}

TEST(Arguments, UsageTextListsTheOptionAndItsOperand) {
  std::string text = usageText(UPDATING);
  EXPECT_EQ(text.rfind("Usage: TUNEPICK [--help | --version]\n"
                       "       TUNEPICK --update [PITPREP2.TXT]\n\nAsks.\n",
                       0),
            0u)
      << text;
  // Both lines are searched as one string, so the program's option must come directly after
  // --version with nothing between.
  EXPECT_NE(text.find("  --version        show the program's name and version and exit\n"
                      "  --update         update the settings\n"),
            std::string::npos)
      << text;
  // Each option once, the program's settings file named in their lines.
  text = usageText(CHECKING);
  // Each option has a line of its own in the heading, with brackets only where an operand may
  // follow.
  EXPECT_EQ(text.rfind("Usage: adjuster [--help | --version]\n"
                       "       adjuster --check\n"
                       "       adjuster --changes [--csv]\n\nAdjusts.\n",
                       0),
            0u)
      << text;
  // The option was declared with {settings}; finding TUNEPICK.TXT here shows that the name was
  // filled in.
  EXPECT_NE(text.find("  --check          check TUNEPICK.TXT against the roster\n"
                      "  --changes        what changed\n"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace rosterprep
