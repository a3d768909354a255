/*
 * Runs the whole adjuster against small roster and settings files and compares the exit code, the
 * console log, the number of lines read and the files left behind. A test writes its input through
 * ProgramRun, starts the run with prepared answers for the pauses, then reads the results. The
 * settings here use chance 1, which changes the car on any draw, or chance 0, which makes no
 * chance draw, so only the "E" directions depend on the generator's sequence. Error cases also
 * check that an existing working roster survives.
 */
#include "adjuster/adjuster.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "common/testing/driver_line.h"
#include "common/testing/program_run.h"

namespace rosterprep {
namespace {

using testing::driverLine;
using testing::DriverLineForm;
using testing::driverValues;
using testing::ProgramRun;

const std::string CRLF = "\r\n";

// Driver lines of `length` characters, the name from column 49; past 90 characters a team
// field in columns 86 to 90.
DriverLineForm lineOf(std::size_t length) {
  DriverLineForm form{.name = "Dusty Carburetti", .flags = "10A", .width = length, .rest = ""};
  if (length > 90) {
    // The team field takes columns 86 to 90 and blanks fill the remainder: for length 200 that is
    // 85 + 5 + 110 characters.
    form.width = 85;
    form.rest = "TEAMX" + std::string(length - 90, ' ');
  }
  return form;
}
const DriverLineForm LINE = lineOf(100);

// Builds columns 1-8 from the label and a two-character car number, 9-14 from the chance, 15-20
// from the percent and 21 from the direction. A car number of another length would shift the
// columns after it.
std::string settingsLine(const std::string& car, const std::string& chance,
                         const std::string& percent, const std::string& direction) {
  // Right-aligns in six columns, so "10" gets four leading blanks. The text must not exceed six
  // characters, or the unsigned subtraction wraps to a huge count.
  auto six = [](const std::string& s) { return std::string(6 - s.size(), ' ') + s; };
  return "CARNO " + car + six(chance) + six(percent) + direction + CRLF;
}

// Built from CRLF, so it must stay below it: these constants are initialised from top to bottom.
const std::string HEADER = "ROSTER FOR THE SPRING OPEN" + CRLF;
const testing::DriverValues VALUES = driverValues("700 740 600 640 500 540 400 600");
// VALUES after a change 10% worse, 10% better or 5% better: the first four performance fields
// move one way, the third pair the other, the aggression fields stay.
const testing::DriverValues TEN_PERCENT_WORSE = driverValues("630 666 540 576 550 594 400 600");
// The first four values are multiplied by 1.1 (700 to 770) and the third pair loses a tenth (500
// to 450).
const testing::DriverValues TEN_PERCENT_BETTER = driverValues("770 814 660 704 450 486 400 600");
// The scale is 1.05, so 740 becomes 777, while 540 loses 27 and becomes 513.
const testing::DriverValues FIVE_PERCENT_BETTER = driverValues("735 777 630 672 475 513 400 600");

struct AdjusterRun : ::testing::Test {
  ProgramRun run;
  int exitCode = -1;

  // With ticks at 0 the chance draw is seeded with 0, which makes the sequence of draws the same
  // on each run. The answers are what the pauses read, so a test that expects a message supplies
  // one for it.
  void start(const std::vector<std::string>& answers = {}, std::uint32_t ticks = 0) {
    exitCode = run.run(runAdjuster, answers, ticks);
  }
};

// The first run lacks the roster and the second the settings file. Both must wait for Enter once
// and leave the folder's file list as it was.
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
  // An earlier working roster is present so that the test can tell a run that stops early from one
  // that has already emptied or replaced the output.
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

#ifndef _WIN32  // POSIX only: the open-file limit leaves no handle free.
// While it lives, this process may open only `spare` more files: the limit is set to the
// lowest descriptor not in use plus `spare`.
class HandleLimit {
 public:
  explicit HandleLimit(int spare) {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    // POSIX gives out the lowest free descriptor, so opening and closing a file finds where the
    // next one would land.
    int lowestUnused = ::open("/dev/null", O_RDONLY);
    ::close(lowestUnused);
    rlimit limit = saved_;
    // The limit is one above the highest descriptor allowed. If 5 is the lowest unused, spare 0
    // gives limit 5 and refuses descriptor 5, while spare 1 admits 5 and refuses 6. Only the soft
    // limit is lowered, so the destructor can raise it again.
    limit.rlim_cur = static_cast<rlim_t>(lowestUnused + spare);
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
  ~HandleLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

 private:
  rlimit saved_{};
};

// Present when the undefined-behaviour sanitizer checks object types: it tests the memory it
// reads through a pipe of its own, which cannot be made without a free handle.
extern "C" void __ubsan_handle_dynamic_type_cache_miss() __attribute__((weak));

// A file that cannot be opened for want of a free handle is reported as missing.
TEST(Adjuster, NoFreeHandleCountsAsAMissingFile) {
  // A weak symbol that nothing defines has a null address, so this is true only when the
  // sanitizer's runtime is linked in.
  if (&__ubsan_handle_dynamic_type_cache_miss != nullptr) {
    GTEST_SKIP() << "the sanitizer's type check needs free handles of its own";
  }
  struct Case {
    int freeHandles;
    std::string message;
  };
  // With no free handle the roster itself fails to open. With one, the roster takes it and the
  // settings file fails, which gives the second message.
  const Case cases[] = {
      {0,
       "***ERROR - DRIVERS3.TXT FILE DOES NOT EXIST COPY DRIVERS2.TXT\n"
       "*** FILE TO DRIVERS3.TXT FILE AND THEN RUN TUNEPICK.EXE\n"},
      {1, "***ERROR - TUNEPICK.TXT FILE DOES NOT EXIST - RUN TUNEPICK.EXE\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.freeHandles);
    ProgramRun run;
    run.writeFile("DRIVERS3.TXT", HEADER + driverLine("12", VALUES, LINE) + CRLF);
    run.writeFile("TUNEPICK.TXT", settingsLine("12", "1", "10", "W"));
    int exitCode = -1;
    {
      // The inner block ends the limit before the checks, because listing the folder needs handles
      // too.
      HandleLimit limit(c.freeHandles);
      exitCode = run.run(runAdjuster, {""});
    }
    EXPECT_EQ(exitCode, EXIT_NOTHING_WRITTEN);
    EXPECT_EQ(run.log(), c.message);
    EXPECT_EQ(run.linesRead(), 1);
    EXPECT_EQ(run.fileNames(), (std::vector<std::string>{"DRIVERS3.TXT", "TUNEPICK.TXT"}));
  }
}
#endif

TEST_F(AdjusterRun, ChangesCarsByTheirSettingsAndCopiesEverythingElse) {
  // "SHORT LINE", the empty line and "END" are not driver records. They must be copied unchanged
  // and must not use up a settings line, or cars 7 and 33 would get the wrong ones.
  std::string roster = HEADER + driverLine("12", VALUES, LINE) + CRLF + "SHORT LINE" + CRLF + CRLF +
                       driverLine(" 7", VALUES, "Rusty Lugnut", LINE) + CRLF +
                       driverLine("33", VALUES, "Clutch McGee", LINE) + CRLF + "END";
  run.writeFile("DRIVERS3.TXT", roster);
  run.writeFile("TUNEPICK.TXT", settingsLine("12", "1", "10", "W") +
                                    settingsLine(" 7", "0", "50", "B") +
                                    settingsLine("33", "1", "5", "E"));
  start();
  EXPECT_EQ(exitCode, 0);
  // Car 12 changes by 10% worse; car 7 never changes; car 33's "E" draws 5758 after the
  // first chance draw (seed 0: 12345), even, so "B".
  std::string expected = HEADER + driverLine("12", TEN_PERCENT_WORSE, LINE) + CRLF + "SHORT LINE" +
                         CRLF + CRLF + driverLine(" 7", VALUES, "Rusty Lugnut", LINE) + CRLF +
                         driverLine("33", FIVE_PERCENT_BETTER, "Clutch McGee", LINE) + CRLF + "END";
  EXPECT_EQ(run.readFile("DRIVERS2.TXT"), expected);
  EXPECT_EQ(run.readFile("DRIVERS3.TXT"), roster);
  EXPECT_EQ(run.log(),
            "NOW CHANGING PERFORMANCE SETTINGS FOR CAR NUMBER 12 BY 10% W.\n"
            "NOW CHANGING PERFORMANCE SETTINGS FOR CAR NUMBER 33 BY  5% B.\n");
  EXPECT_EQ(run.linesRead(), 0);
}

// An "E" with no draw before it takes 12345, the first number from seed 0. It is odd, so the
// remainder by 2 plus 1 is 2, which means "W".
TEST_F(AdjusterRun, FirstEitherOfTheRunBecomesWorse) {
  run.writeFile("DRIVERS3.TXT", driverLine("12", VALUES, LINE) + CRLF);
  run.writeFile("TUNEPICK.TXT", settingsLine("12", "1", "10", "E"));
  start();
  // The first line of the file is a driver line: its record reaches column 80.
  EXPECT_EQ(run.readFile("DRIVERS2.TXT"), driverLine("12", TEN_PERCENT_WORSE, LINE) + CRLF);
  EXPECT_EQ(run.log(), "NOW CHANGING PERFORMANCE SETTINGS FOR CAR NUMBER 12 BY 10% W.\n");
}

TEST_F(AdjusterRun, CarZeroIsWrittenAsSplitButUsesUpItsSettingsLine) {
  // The stray characters in separator columns are expected to come out as in the clean line, which
  // shows that car zero's record still passes through the splitting and rebuilding.
  std::string messy = driverLine(" 0", VALUES, LINE);
  messy[9] = 'x';   // column 10, a separator
  messy[47] = '|';  // column 48
  std::string clean = driverLine(" 0", VALUES, LINE);
  run.writeFile("DRIVERS3.TXT", HEADER + messy + CRLF + driverLine("12", VALUES, LINE) + CRLF);
  run.writeFile("TUNEPICK.TXT",
                settingsLine("99", "1", "10", "W") + settingsLine("12", "0", "10", "W"));
  start();
  EXPECT_EQ(run.readFile("DRIVERS2.TXT"),
            HEADER + clean + CRLF + driverLine("12", VALUES, LINE) + CRLF);
  EXPECT_EQ(run.log(), "") << "no check, no announcement for car 0";
}

// Car zero is the text " 0" only: other car numbers that read 0 change like any car.
TEST_F(AdjusterRun, CarNumbersThatOnlyReadZeroAreChangedAndAnnounced) {
  run.writeFile("DRIVERS3.TXT", HEADER + driverLine("00", VALUES, LINE) + CRLF +
                                    driverLine("  ", VALUES, LINE) + CRLF +
                                    driverLine("0 ", VALUES, LINE) + CRLF);
  // The third line has " 0" where the roster has "0 ". The texts differ but both read 0, so no
  // warning appears; the exemption looks at the roster's text, not at the settings line.
  run.writeFile("TUNEPICK.TXT", settingsLine("00", "1", "10", "W") +
                                    settingsLine("  ", "1", "10", "B") +
                                    settingsLine(" 0", "1", "10", "W"));
  start();
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(run.readFile("DRIVERS2.TXT"), HEADER + driverLine("00", TEN_PERCENT_WORSE, LINE) +
                                              CRLF + driverLine("  ", TEN_PERCENT_BETTER, LINE) +
                                              CRLF + driverLine("0 ", TEN_PERCENT_WORSE, LINE) +
                                              CRLF);
  EXPECT_EQ(run.log(),
            "NOW CHANGING PERFORMANCE SETTINGS FOR CAR NUMBER 00 BY 10% W.\n"
            "NOW CHANGING PERFORMANCE SETTINGS FOR CAR NUMBER    BY 10% B.\n"
            "NOW CHANGING PERFORMANCE SETTINGS FOR CAR NUMBER 0  BY 10% W.\n")
      << "all three read 0 and match their settings lines";
  EXPECT_EQ(run.linesRead(), 0);
}

TEST_F(AdjusterRun, MismatchPrintsFourLinesAndPausesThenTheChangeStands) {
  run.writeFile("DRIVERS3.TXT", HEADER + driverLine(" 7", VALUES, LINE) + CRLF +
                                    driverLine(" 5", VALUES, LINE) + CRLF);
  // Car 7 meets the line for car 12 and is still changed by it, since lines are paired by
  // position. Car 5 has chance 0, so its only possible output would be a mismatch warning.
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
  EXPECT_EQ(run.readFile("DRIVERS2.TXT"), HEADER + driverLine(" 7", TEN_PERCENT_WORSE, LINE) +
                                              CRLF + driverLine(" 5", VALUES, LINE) + CRLF);
}

// Car 14 gets an empty settings line: its number prints as nothing, hence the two blanks in the
// warning, and its chance reads 0, so its values stay.
TEST_F(AdjusterRun, SettingsShorterThanTheRosterGiveEmptyLines) {
  run.writeFile("DRIVERS3.TXT", HEADER + driverLine("12", VALUES, LINE) + CRLF +
                                    driverLine("14", VALUES, LINE) + CRLF);
  run.writeFile("TUNEPICK.TXT", "CARNO 12     1    10W");  // no line end: still read whole
  start({""});
  EXPECT_EQ(run.log(),
            "NOW CHANGING PERFORMANCE SETTINGS FOR CAR NUMBER 12 BY 10% W.\n"
            "CAR NUMBER  IN TUNEPICK.TXT DOES NOT MATCH CAR NUMBER 14 IN DRIVERS3.TXT.\n"
            "EITHER RUN TUNEPICK.EXE OR MANUALLY EDIT ONE OF THESE FILES.\n"
            "\n"
            "PRESS <ENTER> TO CONTINUE\n");
  EXPECT_EQ(run.readFile("DRIVERS2.TXT"), HEADER + driverLine("12", TEN_PERCENT_WORSE, LINE) +
                                              CRLF + driverLine("14", VALUES, LINE) + CRLF);
}

TEST_F(AdjusterRun, LineLengthsDecideWhatIsADriverRecord) {
  // After another line, 79 characters fill the first piece (a record) and 78 do not; the
  // rest of a 200-character line is never a record, whatever it starts with.
  std::string long200 = driverLine("12", VALUES, "Dusty", lineOf(200));
  // Index 79 is column 80, the first character after the 79-character piece, so the remainder of
  // the long line begins just like a driver record.
  long200.replace(79, 5, "DINFO");
  std::string roster = HEADER + driverLine("12", VALUES, "Dusty", lineOf(79)) + CRLF +
                       driverLine("14", VALUES, "Rusty", lineOf(78)) + CRLF + long200 + CRLF +
                       driverLine("16", VALUES, "Clutch", lineOf(85));
  run.writeFile("DRIVERS3.TXT", roster);
  // Three settings lines serve four driver-like lines, because the 78-character one for car 14
  // takes none. If it or the remainder of the long line counted as a record, the later cars would
  // be paired with the wrong lines and their values would differ.
  run.writeFile("TUNEPICK.TXT", settingsLine("12", "1", "10", "W") +
                                    settingsLine("12", "1", "10", "B") +
                                    settingsLine("16", "1", "10", "W"));
  start();
  std::string changed200 = driverLine("12", TEN_PERCENT_BETTER, "Dusty", lineOf(200));
  changed200.replace(79, 5, "DINFO");
  EXPECT_EQ(run.readFile("DRIVERS2.TXT"),
            HEADER + driverLine("12", TEN_PERCENT_WORSE, "Dusty", lineOf(79)) + CRLF +
                driverLine("14", VALUES, "Rusty", lineOf(78)) + CRLF + changed200 + CRLF +
                driverLine("16", TEN_PERCENT_WORSE, "Clutch", lineOf(85)))
      << "an unterminated last line stays unterminated";
}

// Each input is tested on its own with bare line feeds. The run must refuse it before the working
// roster is created.
TEST_F(AdjusterRun, RefusesLineFeedsWithoutCarriageReturns) {
  run.writeFile("DRIVERS3.TXT", HEADER + driverLine("12", VALUES, LINE) + "\n");
  run.writeFile("TUNEPICK.TXT", settingsLine("12", "1", "10", "W"));
  start({""});
  EXPECT_EQ(exitCode, EXIT_NOTHING_WRITTEN);
  EXPECT_EQ(run.log(),
            "***ERROR - DRIVERS3.TXT LINES MUST END WITH CR LF\n"
            "*** SAVE IT WITH DOS (CR LF) LINE ENDS, FOR EXAMPLE WITH UNIX2DOS\n");
  EXPECT_FALSE(run.exists("DRIVERS2.TXT"));

  ProgramRun second;
  second.writeFile("DRIVERS3.TXT", HEADER);
  // The roster is in order here, so the run gets as far as the settings file and the message names
  // that one.
  second.writeFile("TUNEPICK.TXT", "CARNO 12     1    10W\n");
  EXPECT_EQ(second.run(runAdjuster, {""}), EXIT_NOTHING_WRITTEN);
  EXPECT_EQ(second.log(),
            "***ERROR - TUNEPICK.TXT LINES MUST END WITH CR LF\n"
            "*** SAVE IT WITH DOS (CR LF) LINE ENDS, FOR EXAMPLE WITH UNIX2DOS\n");
  EXPECT_FALSE(second.exists("DRIVERS2.TXT"));
}

TEST_F(AdjusterRun, RosterThatCannotBeOpenedOrOutputThatCannotBeCreated) {
  // A folder of that name exists but cannot be read as a file, which must give a different message
  // from a missing roster.
  std::filesystem::create_directory(run.folder() / "DRIVERS3.TXT");
  start({""});
  EXPECT_EQ(exitCode, EXIT_NOTHING_WRITTEN);
  EXPECT_EQ(run.log(),
            "***ERROR - DRIVERS3.TXT FILE CANNOT BE OPENED\n"
            "*** CHECK THAT IT IS A FILE AND THAT YOU MAY READ IT\n");
  EXPECT_FALSE(run.exists("DRIVERS2.TXT"));

  ProgramRun second;
  second.writeFile("DRIVERS3.TXT", HEADER);
  // An empty settings file is enough to get past the opening step, so the run reaches the creation
  // of the output, which the folder named DRIVERS2.TXT blocks.
  second.writeFile("TUNEPICK.TXT", "");
  std::filesystem::create_directory(second.folder() / "DRIVERS2.TXT");
  EXPECT_EQ(second.run(runAdjuster, {""}), EXIT_NOTHING_WRITTEN);
  EXPECT_EQ(second.log(),
            "***ERROR - DRIVERS2.TXT FILE CANNOT BE CREATED\n"
            "*** CHECK THAT YOU MAY WRITE IN THIS FOLDER AND TO THAT FILE\n");
  EXPECT_EQ(second.linesRead(), 1);
}

#ifndef _WIN32  // POSIX only: the file size limit stands in for a full disk.
// Checks that a write failing partway leaves the old working roster whole and no extra file in the
// folder.
TEST_F(AdjusterRun, OutputThatCannotBeWrittenIsReportedAndTheOldFileKept) {
  std::string roster = HEADER;
  // The 2000 lines of 100 characters and a line end come to about 204,000 bytes, far above the
  // limit of 4096 set below, so the output cannot fit.
  for (int i = 0; i < 2000; ++i) roster += driverLine("12", VALUES, LINE) + CRLF;
  run.writeFile("DRIVERS3.TXT", roster);
  // With no settings lines, each car is compared with an empty number and brings a warning and a
  // pause.
  run.writeFile("TUNEPICK.TXT", "");
  run.writeFile("DRIVERS2.TXT", "old working roster");
  // A file size limit makes the writes fail as on a full disk.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // By default this signal ends the process when a write passes the limit. Once it is ignored, the
  // write returns an error that the program can report.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  std::vector<std::string> answers(2000, "");  // a pause for each mismatch, and the last one
  start(answers);
  // Limit and signal handling belong to the whole process, so both are put back before the checks,
  // which may leave the test early.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(exitCode, EXIT_NOTHING_WRITTEN);
  std::string log = run.log();
  std::string last =
      "***ERROR - DRIVERS2.TXT FILE COULD NOT BE WRITTEN\n"
      "*** CHECK THE FREE SPACE ON THE DISK; NOTHING WAS CHANGED\n";
  // Keeps the subtraction below from wrapping when the log is shorter than the expected ending.
  // Only the ending is compared, since the mismatch warnings come before it.
  ASSERT_GE(log.size(), last.size());
  EXPECT_EQ(log.substr(log.size() - last.size()), last);
  EXPECT_EQ(run.readFile("DRIVERS2.TXT"), "old working roster");
  EXPECT_EQ(run.fileNames(),
            (std::vector<std::string>{"DRIVERS2.TXT", "DRIVERS3.TXT", "TUNEPICK.TXT"}));
}
#endif

}  // namespace
}  // namespace rosterprep
