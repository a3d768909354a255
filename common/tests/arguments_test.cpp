#include "common/arguments.h"

#include <gtest/gtest.h>

#include "common/version.h"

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
  const std::string version = std::string("evener (rosterprep) ") + PROJECT_VERSION + "\n";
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
  EXPECT_EQ(text.rfind("Usage: evener [--help | --version]\n\nEvens the field.\n", 0), 0u) << text;
  for (std::string_view part :
       {"-h, --help, /?", "--version", "\n  0 ", "\n  1 ", "\n  2 ", "129, 130, 141, 143",
        "README.md", "/usr/share/doc/rosterprep/USERGUIDE.TXT", "man adjuster"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
  std::size_t lineStart = 0;
  while (lineStart < text.size()) {
    std::size_t lineEnd = text.find('\n', lineStart);
    ASSERT_NE(lineEnd, std::string::npos) << "the text ends with a line end";
    EXPECT_LE(lineEnd - lineStart, 79u) << text.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
  }
}

}  // namespace
}  // namespace rosterprep
