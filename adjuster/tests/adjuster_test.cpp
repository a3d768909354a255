#include "adjuster/adjuster.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "common/testing/program_run.h"

namespace rosterprep {
namespace {

using testing::ProgramRun;

const std::string CRLF = "\r\n";

// A driver line: tag, car number, flags "1 0 A", the eight value fields, the name from
// column 49, padded or cut to `length` characters.
std::string driverLine(const std::string& car, const std::string& values,
                       const std::string& name = "Dusty Carburetti", std::size_t length = 100) {
  std::string line = "DINFO  " + car + " 1 0 A " + values + " " + name;
  line.resize(length, ' ');
  if (length > 90) line.replace(85, 5, "TEAMX");
  return line;
}

std::string settingsLine(const std::string& car, const std::string& chance,
                         const std::string& percent, const std::string& direction) {
  auto six = [](const std::string& s) { return std::string(6 - s.size(), ' ') + s; };
  return "CARNO " + car + six(chance) + six(percent) + direction + CRLF;
}

const std::string HEADER = "ROSTER FOR THE SPRING OPEN" + CRLF;
const std::string VALUES = "700 740 600 640 500 540 400 600";

struct AdjusterRun : ::testing::Test {
  ProgramRun run;
  int exitCode = -1;

  void start(const std::vector<std::string>& answers = {}, std::uint32_t ticks = 0) {
    exitCode = run.run(runAdjuster, answers, ticks);
  }
};

TEST_F(AdjusterRun, MissingRosterOrSettingsStopsBeforeAnythingIsCreated) {
  run.writeFile("TUNEPICK.TXT", settingsLine("12", "1", "10", "B"));
  start({""});
  EXPECT_EQ(exitCode, EXIT_NOTHING_WRITTEN);
  EXPECT_EQ(run.log(),
            "***ERROR - DRIVERS3.TXT FILE DOES NOT EXIST COPY DRIVERS2.TXT\n"
            "*** FILE TO DRIVERS3.TXT FILE AND THEN RUN TUNEPICK.EXE\n");
  EXPECT_EQ(run.linesRead(), 1);
  EXPECT_EQ(run.fileNames(), std::vector<std::string>{"TUNEPICK.TXT"});

  ProgramRun second;
  second.writeFile("DRIVERS3.TXT", HEADER);
  second.writeFile("DRIVERS2.TXT", "old working roster");
  EXPECT_EQ(second.run(runAdjuster, {"typed"}), EXIT_NOTHING_WRITTEN);
  EXPECT_EQ(second.log(),
            "***ERROR - TUNEPICK.TXT FILE DOES NOT EXIST - RUN TUNEPICK.EXE\n"
            "typed\n")
      << "the quiet pause leaves what was typed on its row";
  EXPECT_EQ(second.linesRead(), 1);
  EXPECT_EQ(second.readFile("DRIVERS2.TXT"), "old working roster");
  EXPECT_EQ(second.fileNames(), (std::vector<std::string>{"DRIVERS2.TXT", "DRIVERS3.TXT"}));
}

TEST_F(AdjusterRun, ChangesCarsByTheirSettingsAndCopiesEverythingElse) {
  std::string roster = HEADER + driverLine("12", VALUES) + CRLF + "SHORT LINE" + CRLF + CRLF +
                       driverLine(" 7", VALUES, "Rusty Lugnut") + CRLF +
                       driverLine("33", VALUES, "Clutch McGee") + CRLF + "END";
  run.writeFile("DRIVERS3.TXT", roster);
  run.writeFile("TUNEPICK.TXT", settingsLine("12", "1", "10", "W") +
                                    settingsLine(" 7", "0", "50", "B") +
                                    settingsLine("33", "1", "5", "E"));
  start();
  EXPECT_EQ(exitCode, 0);
  // Car 12 changes by 10% worse; car 7 never changes; car 33's "E" draws 5758 after the
  // first chance draw (seed 0: 12345), even, so "B".
  std::string expected =
      HEADER + driverLine("12", "630 666 540 576 550 594 400 600") + CRLF + "SHORT LINE" + CRLF +
      CRLF + driverLine(" 7", VALUES, "Rusty Lugnut") + CRLF +
      driverLine("33", "735 777 630 672 475 513 400 600", "Clutch McGee") + CRLF + "END";
  EXPECT_EQ(run.readFile("DRIVERS2.TXT"), expected);
  EXPECT_EQ(run.readFile("DRIVERS3.TXT"), roster);
  EXPECT_EQ(run.log(),
            "NOW CHANGING PERFORMANCE SETTINGS FOR CAR NUMBER 12 BY 10% W.\n"
            "NOW CHANGING PERFORMANCE SETTINGS FOR CAR NUMBER 33 BY  5% B.\n");
  EXPECT_EQ(run.linesRead(), 0);
}

TEST_F(AdjusterRun, FirstEitherOfTheRunBecomesWorse) {
  run.writeFile("DRIVERS3.TXT", driverLine("12", VALUES) + CRLF);
  run.writeFile("TUNEPICK.TXT", settingsLine("12", "1", "10", "E"));
  start();
  // The first line of the file is a driver line: its record reaches column 80.
  EXPECT_EQ(run.readFile("DRIVERS2.TXT"),
            driverLine("12", "630 666 540 576 550 594 400 600") + CRLF);
  EXPECT_EQ(run.log(), "NOW CHANGING PERFORMANCE SETTINGS FOR CAR NUMBER 12 BY 10% W.\n");
}

TEST_F(AdjusterRun, CarZeroIsWrittenAsSplitButUsesUpItsSettingsLine) {
  std::string messy = driverLine(" 0", VALUES);
  messy[9] = 'x';   // column 10, a separator
  messy[47] = '|';  // column 48
  std::string clean = driverLine(" 0", VALUES);
  run.writeFile("DRIVERS3.TXT", HEADER + messy + CRLF + driverLine("12", VALUES) + CRLF);
  run.writeFile("TUNEPICK.TXT",
                settingsLine("99", "1", "10", "W") + settingsLine("12", "0", "10", "W"));
  start();
  EXPECT_EQ(run.readFile("DRIVERS2.TXT"), HEADER + clean + CRLF + driverLine("12", VALUES) + CRLF);
  EXPECT_EQ(run.log(), "") << "no check, no announcement for car 0";
}

TEST_F(AdjusterRun, MismatchPrintsFourLinesAndPausesThenTheChangeStands) {
  run.writeFile("DRIVERS3.TXT",
                HEADER + driverLine(" 7", VALUES) + CRLF + driverLine(" 5", VALUES) + CRLF);
  run.writeFile("TUNEPICK.TXT",
                settingsLine("12", "1", "10", "W") + settingsLine("05", "0", "10", "W"));
  start({"x"});
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(run.log(),
            "CAR NUMBER 12 IN TUNEPICK.TXT DOES NOT MATCH CAR NUMBER  7 IN DRIVERS3.TXT.\n"
            "EITHER RUN TUNEPICK.EXE OR MANUALLY EDIT ONE OF THESE FILES.\n"
            "\n"
            "PRESS <ENTER> TO CONTINUE\n"
            "NOW CHANGING PERFORMANCE SETTINGS FOR CAR NUMBER  7 BY 10% W.\n")
      << "the announcement overwrites the typed pause; \"05\" matches \" 5\"";
  EXPECT_EQ(run.linesRead(), 1);
  EXPECT_EQ(run.readFile("DRIVERS2.TXT"), HEADER +
                                              driverLine(" 7", "630 666 540 576 550 594 400 600") +
                                              CRLF + driverLine(" 5", VALUES) + CRLF);
}

TEST_F(AdjusterRun, SettingsShorterThanTheRosterGiveEmptyLines) {
  run.writeFile("DRIVERS3.TXT",
                HEADER + driverLine("12", VALUES) + CRLF + driverLine("14", VALUES) + CRLF);
  run.writeFile("TUNEPICK.TXT", "CARNO 12     1    10W");  // no line end: still read whole
  start({""});
  EXPECT_EQ(run.log(),
            "NOW CHANGING PERFORMANCE SETTINGS FOR CAR NUMBER 12 BY 10% W.\n"
            "CAR NUMBER  IN TUNEPICK.TXT DOES NOT MATCH CAR NUMBER 14 IN DRIVERS3.TXT.\n"
            "EITHER RUN TUNEPICK.EXE OR MANUALLY EDIT ONE OF THESE FILES.\n"
            "\n"
            "PRESS <ENTER> TO CONTINUE\n");
  EXPECT_EQ(run.readFile("DRIVERS2.TXT"), HEADER +
                                              driverLine("12", "630 666 540 576 550 594 400 600") +
                                              CRLF + driverLine("14", VALUES) + CRLF);
}

TEST_F(AdjusterRun, LineLengthsDecideWhatIsADriverRecord) {
  // After another line, 79 characters fill the first piece (a record) and 78 do not; the
  // rest of a 200-character line is never a record, whatever it starts with.
  std::string long200 = driverLine("12", VALUES, "Dusty", 200);
  long200.replace(79, 5, "DINFO");
  std::string roster = HEADER + driverLine("12", VALUES, "Dusty", 79) + CRLF +
                       driverLine("14", VALUES, "Rusty", 78) + CRLF + long200 + CRLF +
                       driverLine("16", VALUES, "Clutch", 85);
  run.writeFile("DRIVERS3.TXT", roster);
  run.writeFile("TUNEPICK.TXT", settingsLine("12", "1", "10", "W") +
                                    settingsLine("12", "1", "10", "B") +
                                    settingsLine("16", "1", "10", "W"));
  start();
  std::string changed200 = driverLine("12", "770 814 660 704 450 486 400 600", "Dusty", 200);
  changed200.replace(79, 5, "DINFO");
  EXPECT_EQ(run.readFile("DRIVERS2.TXT"),
            HEADER + driverLine("12", "630 666 540 576 550 594 400 600", "Dusty", 79) + CRLF +
                driverLine("14", VALUES, "Rusty", 78) + CRLF + changed200 + CRLF +
                driverLine("16", "630 666 540 576 550 594 400 600", "Clutch", 85))
      << "an unterminated last line stays unterminated";
}

TEST_F(AdjusterRun, RefusesLineFeedsWithoutCarriageReturns) {
  run.writeFile("DRIVERS3.TXT", HEADER + driverLine("12", VALUES) + "\n");
  run.writeFile("TUNEPICK.TXT", settingsLine("12", "1", "10", "W"));
  start({""});
  EXPECT_EQ(exitCode, EXIT_NOTHING_WRITTEN);
  EXPECT_EQ(run.log(),
            "***ERROR - DRIVERS3.TXT LINES MUST END WITH CR LF\n"
            "*** SAVE IT WITH DOS (CR LF) LINE ENDS, FOR EXAMPLE WITH UNIX2DOS\n");
  EXPECT_FALSE(run.exists("DRIVERS2.TXT"));

  ProgramRun second;
  second.writeFile("DRIVERS3.TXT", HEADER);
  second.writeFile("TUNEPICK.TXT", "CARNO 12     1    10W\n");
  EXPECT_EQ(second.run(runAdjuster, {""}), EXIT_NOTHING_WRITTEN);
  EXPECT_EQ(second.log(),
            "***ERROR - TUNEPICK.TXT LINES MUST END WITH CR LF\n"
            "*** SAVE IT WITH DOS (CR LF) LINE ENDS, FOR EXAMPLE WITH UNIX2DOS\n");
  EXPECT_FALSE(second.exists("DRIVERS2.TXT"));
}

TEST_F(AdjusterRun, RosterThatCannotBeOpenedOrOutputThatCannotBeCreated) {
  std::filesystem::create_directory(run.folder() / "DRIVERS3.TXT");
  start({""});
  EXPECT_EQ(exitCode, EXIT_NOTHING_WRITTEN);
  EXPECT_EQ(run.log(),
            "***ERROR - DRIVERS3.TXT FILE CANNOT BE OPENED\n"
            "*** CHECK THAT IT IS A FILE AND THAT YOU MAY READ IT\n");
  EXPECT_FALSE(run.exists("DRIVERS2.TXT"));

  ProgramRun second;
  second.writeFile("DRIVERS3.TXT", HEADER);
  second.writeFile("TUNEPICK.TXT", "");
  std::filesystem::create_directory(second.folder() / "DRIVERS2.TXT");
  EXPECT_EQ(second.run(runAdjuster, {""}), EXIT_NOTHING_WRITTEN);
  EXPECT_EQ(second.log(),
            "***ERROR - DRIVERS2.TXT FILE CANNOT BE CREATED\n"
            "*** CHECK THAT YOU MAY WRITE IN THIS FOLDER AND TO THAT FILE\n");
  EXPECT_EQ(second.linesRead(), 1);
}

#ifndef _WIN32  // POSIX only: the file size limit stands in for a full disk.
TEST_F(AdjusterRun, OutputThatCannotBeWrittenIsReportedAndTheOldFileKept) {
  std::string roster = HEADER;
  for (int i = 0; i < 2000; ++i) roster += driverLine("12", VALUES) + CRLF;
  run.writeFile("DRIVERS3.TXT", roster);
  run.writeFile("TUNEPICK.TXT", "");
  run.writeFile("DRIVERS2.TXT", "old working roster");
  // A file size limit makes the writes fail as on a full disk.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  std::vector<std::string> answers(2000, "");  // a pause for each mismatch, and the last one
  start(answers);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(exitCode, EXIT_NOTHING_WRITTEN);
  std::string log = run.log();
  std::string last =
      "***ERROR - DRIVERS2.TXT FILE COULD NOT BE WRITTEN\n"
      "*** CHECK THE FREE SPACE ON THE DISK; NOTHING WAS CHANGED\n";
  ASSERT_GE(log.size(), last.size());
  EXPECT_EQ(log.substr(log.size() - last.size()), last);
  EXPECT_EQ(run.readFile("DRIVERS2.TXT"), "old working roster");
  EXPECT_EQ(run.fileNames(),
            (std::vector<std::string>{"DRIVERS2.TXT", "DRIVERS3.TXT", "TUNEPICK.TXT"}));
}
#endif

}  // namespace
}  // namespace rosterprep
