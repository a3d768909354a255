/*
 * Runs TUNEPICK's plain mode and its two update modes on scripted answers and compares what they
 * print and write with exact text. Each test puts a DRIVERS3.TXT roster, and where needed an older
 * settings file, into the folder of a ProgramRun, passes the entry function a list of answers,
 * then checks the exit code, screen log, count of answers read and resulting files. Expected logs
 * are joined from carScreen blocks and, for updates, a closing summary. The files must be in place
 * before run.run is called, and a run that fails has to leave the old settings as they were.
 */
#include "tunepick/tunepick.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "tunepick/update.h"
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "common/files/line_files.h"
#include "common/reports/field_check.h"
#include "common/testing/driver_line.h"
#include "common/testing/program_run.h"

namespace rosterprep {
namespace {

using testing::driverLine;
using testing::DriverLineForm;
using testing::ProgramRun;

const std::string CRLF = "\r\n";
// At 26 characters the header is far too short to be taken for a driver record, so it adds no
// questions. It relies on CRLF being defined above it, as constants in one source file are
// initialised in order.
const std::string HEADER = "ROSTER FOR THE SPRING OPEN" + CRLF;

// One set of values serves all the driver lines, since neither the expected screens nor the
// settings lines show them.
const testing::DriverValues VALUES = testing::driverValues("700 740 600 640 500 540 400 600");
// Driver lines of `length` characters, the name field from column 49 to the end.
DriverLineForm lineOf(std::size_t length) {
  return {.flags = "10A", .width = length, .rest = ""};
}
const DriverLineForm LINE = lineOf(100);

// The screen log of one car answered without a refusal.
std::string carScreen(const std::string& car, const std::string& shownName,
                      const std::string& chance, const std::string& percent,
                      const std::string& direction) {
  std::string carRow = "CAR NUMBER: " + car + "  DRIVER: " + shownName;
  // With an empty or blank name the row ends at "DRIVER:". The search for a non-blank cannot fail,
  // because the row begins with fixed text.
  carRow.erase(carRow.find_last_not_of(' ') + 1);  // the log drops trailing blanks
  // Each answer stands directly after its "?", so the log of a whole session is these blocks
  // joined in the order the cars are asked about. An empty direction gives the row that remains
  // when the input ends at the last question.
  return "\f\n" + carRow +
         "\n"
         "ZERO (0) MEANS NO CHANCE\n"
         "1 CHANCE IN ? OF ADJUSTING VALUES - (0,1-9):?" +
         chance +
         "\n"
         "(ie. 75 would equal 75% change)\n"
         "POWER, DRAG AND TRACTION CHANGE = X% - (1 - 99):?" +
         percent +
         "\n"
         "PERFORMANCE: BETTER/WORSE OR EITHER? (ENTER B,W OR E): ?" +
         direction + "\n";
}

TEST(Tunepick, AsksAboutEachDriverRecordAndWritesItsSettingsLine) {
  ProgramRun run;
  // "SHORT" sits between two records to show that a line too short for a driver is passed over and
  // the reading goes on to car 7.
  std::string roster = HEADER + driverLine("12", VALUES, "Dusty Carburetti", LINE) + CRLF +
                       "SHORT" + CRLF + driverLine(" 7", VALUES, "Rusty Lugnut", LINE) + CRLF;
  run.writeFile("DRIVERS3.TXT", roster);
  EXPECT_EQ(run.run(runTunepick, {"3", "75", "B", "0", "5", "E"}), 0);
  EXPECT_EQ(run.log(),
            carScreen("12", "Dusty", "3", "75", "B") + carScreen(" 7", "Rusty", "0", "5", "E"));
  // A settings line has fixed columns: the car number in 7-8, the chance right-aligned in 9-14,
  // the percentage right-aligned in 15-20 and the letter in 21. Answers 3, 75, B for car 12
  // therefore give five blanks before the 3 and four before the 75.
  EXPECT_EQ(run.readFile("TUNEPICK.TXT"),
            "CARNO 12     3    75B" + CRLF + "CARNO  7     0     5E" + CRLF);
  // The roster is input and must come out of the run unchanged, short line included.
  EXPECT_EQ(run.readFile("DRIVERS3.TXT"), roster);
}

TEST(Tunepick, RefusedAnswersAskTheSameQuestionAgain) {
  ProgramRun run;
  run.writeFile("DRIVERS3.TXT", HEADER + driverLine("12", VALUES, "Dusty Carburetti", LINE) + CRLF);
  // Two kinds of refusal are mixed here. "abc" and " 5" bring back a bare "?", while 10 and 100
  // print an error and repeat the whole question. For the direction, "b", "B " and an empty answer
  // are refused; the log shows "B " without its blank, so its refusal looks like that of a plain
  // B.
  EXPECT_EQ(run.run(runTunepick, {"abc", "10", "-3", "100", " 5", "-5", "b", "B ", "", "W"}), 0);
  EXPECT_EQ(run.log(),
            "\f\n"
            "CAR NUMBER: 12  DRIVER: Dusty\n"
            "ZERO (0) MEANS NO CHANCE\n"
            "1 CHANCE IN ? OF ADJUSTING VALUES - (0,1-9):?abc\n"
            "?10\n"
            "***ERROR: THIS MUST BE A SINGLE DIGIT***\n"
            "ZERO (0) MEANS NO CHANCE\n"
            "1 CHANCE IN ? OF ADJUSTING VALUES - (0,1-9):?-3\n"
            "(ie. 75 would equal 75% change)\n"
            "POWER, DRAG AND TRACTION CHANGE = X% - (1 - 99):?100\n"
            "***ERROR: THIS MUST BE NO LONGER THAN 2 DIGITS***\n"
            "(ie. 75 would equal 75% change)\n"
            "POWER, DRAG AND TRACTION CHANGE = X% - (1 - 99):? 5\n"
            "?-5\n"
            "PERFORMANCE: BETTER/WORSE OR EITHER? (ENTER B,W OR E): ?b\n"
            "***ERROR: THIS MUST BE AN UPPER CASE 'B', 'W' OR 'E'***\n"
            "PERFORMANCE: BETTER/WORSE OR EITHER? (ENTER B,W OR E): ?B\n"
            "***ERROR: THIS MUST BE AN UPPER CASE 'B', 'W' OR 'E'***\n"
            "PERFORMANCE: BETTER/WORSE OR EITHER? (ENTER B,W OR E): ?\n"
            "***ERROR: THIS MUST BE AN UPPER CASE 'B', 'W' OR 'E'***\n"
            "PERFORMANCE: BETTER/WORSE OR EITHER? (ENTER B,W OR E): ?W\n");
  // The sign takes up one of the six columns of its field, so -3 and -5 have four blanks before
  // them and the letter stays in column 21.
  EXPECT_EQ(run.readFile("TUNEPICK.TXT"), "CARNO 12    -3    -5W" + CRLF);
}

TEST(Tunepick, TakesTheBoundsOfEachAnswer) {
  ProgramRun run;
  run.writeFile("DRIVERS3.TXT", HEADER + driverLine("12", VALUES, "Dusty", LINE) + CRLF +
                                    driverLine("14", VALUES, "Rusty", LINE) + CRLF +
                                    driverLine("16", VALUES, "Clutch", LINE) + CRLF);
  // Three cars carry the edge values: 9 and 99 at the top, 1 and 1, then 0 and 0. The percentage 0
  // is accepted although the prompt speaks of 1 - 99.
  EXPECT_EQ(run.run(runTunepick, {"9", "99", "B", "1", "1", "W", "0", "0", "E"}), 0);
  EXPECT_EQ(run.log(), carScreen("12", "Dusty", "9", "99", "B") +
                           carScreen("14", "Rusty", "1", "1", "W") +
                           carScreen("16", "Clutch", "0", "0", "E"));
  EXPECT_EQ(run.readFile("TUNEPICK.TXT"), "CARNO 12     9    99B" + CRLF + "CARNO 14     1     1W" +
                                              CRLF + "CARNO 16     0     0E" + CRLF);
}

TEST(Tunepick, WhichLinesAreAskedAboutAndHowTheNameIsShown) {
  ProgramRun run;
  // A line of 85 x's is long enough to count as a record, which shows that length decides and not
  // content. Its car number reads "xx", and with no blank in its name field the shown name is
  // empty.
  std::string longOther = std::string(85, 'x');
  std::string longDriver = driverLine("16", VALUES, "Clutch McGee", lineOf(200));
  // Index 79 is column 80, so the text overwrites columns 80 to 84 of a 200 character line. Car 16
  // must still be asked about just once.
  longDriver.replace(79, 5, "DINFO");  // the rest of a long line is never a record
  // The first line is itself a driver here, so a program that skipped line one as a header would
  // lose car 14. The lengths 80 and 78 stand on either side of the limit. Names are shown up to
  // their first blank: "Axel Grindlewick Junior" gives "Axel", and a name field without a blank
  // gives nothing.
  std::string roster = driverLine("14", VALUES, "Axel Grindlewick Junior", lineOf(80)) +
                       CRLF +  // first line: name to column 80
                       driverLine("15", VALUES, "Short", lineOf(78)) + CRLF +  // too short: skipped
                       longOther + CRLF + longDriver + CRLF +
                       driverLine("17", VALUES, "NoBlankAtAllInThisNameFieldXXXXXXX", LINE) + CRLF +
                       driverLine("18", VALUES, " Leading", LINE) + CRLF;
  run.writeFile("DRIVERS3.TXT", roster);
  std::vector<std::string> answers;
  // Five of the six lines are asked about, all but the 78 character one, which makes the 15
  // answers counted at the end.
  for (int car = 0; car < 5; ++car) answers.insert(answers.end(), {"1", "2", "B"});
  EXPECT_EQ(run.run(runTunepick, answers), 0);
  // Cars 17 and 18 are expected with an empty and a blank name, but both rows end at "DRIVER:"
  // once trailing blanks are cut.
  EXPECT_EQ(run.log(), carScreen("14", "Axel", "1", "2", "B") + carScreen("xx", "", "1", "2", "B") +
                           carScreen("16", "Clutch", "1", "2", "B") +
                           carScreen("17", "", "1", "2", "B") +
                           carScreen("18", " ", "1", "2", "B"));
  EXPECT_EQ(run.readFile("TUNEPICK.TXT"), "CARNO 14     1     2B" + CRLF + "CARNO xx     1     2B" +
                                              CRLF + "CARNO 16     1     2B" + CRLF +
                                              "CARNO 17     1     2B" + CRLF +
                                              "CARNO 18     1     2B" + CRLF);
  EXPECT_EQ(run.linesRead(), 15);
}

TEST(Tunepick, RosterWithoutDriverRecordsLeavesAnEmptySettingsFile) {
  ProgramRun run;
  run.writeFile("DRIVERS3.TXT", HEADER + "SHORT" + CRLF);
  // The old content makes sure the run really replaces the file: with no cars to ask about, the
  // result is an empty file and exit code 0, not the old settings left standing.
  run.writeFile("TUNEPICK.TXT", "old settings");
  EXPECT_EQ(run.run(runTunepick, {}), 0);
  EXPECT_EQ(run.log(), "");
  EXPECT_EQ(run.readFile("TUNEPICK.TXT"), "");
}

TEST(Tunepick, FileProblemsStopBeforeAnyQuestion) {
  ProgramRun missing;
  missing.writeFile("TUNEPICK.TXT", "old settings");
  // The single empty answer is for the wait that follows an error message.
  EXPECT_EQ(missing.run(runTunepick, {""}), EXIT_NOTHING_WRITTEN);
  EXPECT_EQ(missing.log(),
            "***ERROR - DRIVERS3.TXT FILE DOES NOT EXIST COPY DRIVERS2.TXT\n"
            "*** FILE TO DRIVERS3.TXT FILE AND THEN RUN TUNEPICK.EXE\n");
  EXPECT_EQ(missing.readFile("TUNEPICK.TXT"), "old settings");

  ProgramRun uncreatable;
  uncreatable.writeFile("DRIVERS3.TXT",
                        HEADER + driverLine("12", VALUES, "Dusty Carburetti", LINE) + CRLF);
  // A folder that already bears the file's name makes creating the file fail without any change of
  // permissions.
  std::filesystem::create_directory(uncreatable.folder() / "TUNEPICK.TXT");
  EXPECT_EQ(uncreatable.run(runTunepick, {""}), EXIT_NOTHING_WRITTEN);
  EXPECT_EQ(uncreatable.log(),
            "***ERROR - TUNEPICK.TXT FILE CANNOT BE CREATED\n"
            "*** CHECK THAT YOU MAY WRITE IN THIS FOLDER AND TO THAT FILE\n");
  // One line read is the wait after the message. A question about car 12 would have shown up in
  // the log.
  EXPECT_EQ(uncreatable.linesRead(), 1);

  ProgramRun bareLineFeeds;
  // The header ends with CR LF and just the driver line with LF alone, so one wrong line end is
  // enough to refuse the roster. No settings file may appear.
  bareLineFeeds.writeFile("DRIVERS3.TXT",
                          HEADER + driverLine("12", VALUES, "Dusty Carburetti", LINE) + "\n");
  EXPECT_EQ(bareLineFeeds.run(runTunepick, {""}), EXIT_NOTHING_WRITTEN);
  EXPECT_EQ(bareLineFeeds.log(),
            "***ERROR - DRIVERS3.TXT LINES MUST END WITH CR LF\n"
            "*** SAVE IT WITH DOS (CR LF) LINE ENDS, FOR EXAMPLE WITH UNIX2DOS\n");
  EXPECT_FALSE(bareLineFeeds.exists("TUNEPICK.TXT"));

  ProgramRun unreadable;
  // A folder named DRIVERS3.TXT exists but cannot be read as a file, so the message differs from
  // the one for a missing roster.
  std::filesystem::create_directory(unreadable.folder() / "DRIVERS3.TXT");
  unreadable.writeFile("TUNEPICK.TXT", "old settings");
  EXPECT_EQ(unreadable.run(runTunepick, {""}), EXIT_NOTHING_WRITTEN);
  EXPECT_EQ(unreadable.log(),
            "***ERROR - DRIVERS3.TXT FILE CANNOT BE OPENED\n"
            "*** CHECK THAT IT IS A FILE AND THAT YOU MAY READ IT\n");
  EXPECT_EQ(unreadable.readFile("TUNEPICK.TXT"), "old settings");
}

#ifndef _WIN32  // POSIX only: the file size limit stands in for a full disk.
TEST(Tunepick, SettingsThatCannotBeWrittenKeepTheOldFile) {
  // The settings lines reach the file once its buffer is full: the first write that fails is
  // that of the first car whose line does not fit in the buffer. The cars after it are not
  // asked about.
  const std::size_t lineBytes = std::string("CARNO 12     1    10B\r\n").size();
  // The division gives the number of whole lines that fit, and the next car is the first that does
  // not. A line is 23 bytes with its CR LF; a buffer of 4096 bytes, for example, would hold 178
  // lines (4094 bytes) and make car 179 the failing one. This holds as long as all lines are
  // equally long.
  const int failingCar = static_cast<int>(FILE_BUFFER_BYTES / lineBytes) + 1;
  ProgramRun run;
  std::string roster = HEADER;
  std::vector<std::string> answers;
  // Ten cars follow the failing one, so there are questions and answers left over should the run
  // wrongly go on.
  for (int car = 1; car <= failingCar + 10; ++car) {
    // Numbers run from 10 to 99 and wrap: car 89 is 99, car 90 is 10. Two digits throughout keep
    // the driver lines in one format.
    roster += driverLine(std::to_string(10 + car % 90), VALUES, "Dusty", LINE) + CRLF;
    answers.insert(answers.end(), {"1", "10", "B"});
  }
  answers.push_back("");  // for a wait after all the cars
  run.writeFile("DRIVERS3.TXT", roster);
  run.writeFile("TUNEPICK.TXT", "old settings");
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
  // write fail with an ordinary error that the program can report.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Lowering just the soft limit allows it to be raised again afterwards. The roster and old
  // settings are written beforehand, since the limit applies to the whole process.
  small.rlim_cur = 64;  // fewer bytes than the buffer holds
  setrlimit(RLIMIT_FSIZE, &small);
  int exitCode = run.run(runTunepick, answers);
  // Limit and signal handling are restored before any check, because a failed ASSERT leaves the
  // test at once and would carry the 64 byte limit into later tests.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(exitCode, EXIT_NOTHING_WRITTEN);
  std::string last = carScreen(std::to_string(10 + failingCar % 90), "Dusty", "1", "10", "B") +
                     "***ERROR - TUNEPICK.TXT FILE COULD NOT BE WRITTEN\n"
                     "*** CHECK THE FREE SPACE ON THE DISK; NOTHING WAS CHANGED\n"
                     "1\n";  // the wait takes the next car's first answer and shows it
  // Without this guard a log shorter than the expected ending would make the subtraction wrap
  // round, and substr would throw.
  ASSERT_GE(run.log().size(), last.size());
  EXPECT_EQ(run.log().substr(run.log().size() - last.size()), last);
  // Three answers for each car up to the failing one, plus one taken by the wait.
  EXPECT_EQ(run.linesRead(), failingCar * 3 + 1) << "no question after the failed write";
  EXPECT_EQ(run.readFile("TUNEPICK.TXT"), "old settings");
  // The folder must hold just these two names, so a half-written working file left behind fails
  // the test.
  EXPECT_EQ(run.fileNames(), (std::vector<std::string>{"DRIVERS3.TXT", "TUNEPICK.TXT"}));
}
#endif

TEST(Tunepick, EndOfInputMidwayKeepsTheOldSettingsFile) {
  ProgramRun run;
  run.writeFile("DRIVERS3.TXT", HEADER + driverLine("12", VALUES, "Dusty", LINE) + CRLF +
                                    driverLine("14", VALUES, "Rusty", LINE) + CRLF);
  run.writeFile("TUNEPICK.TXT", "old settings");
  // Car 12 is answered in full and car 14 just for its chance. The finished line of car 12 must
  // not reach the settings file either.
  EXPECT_EQ(run.run(runTunepick, {"3", "75", "B", "1"}), EXIT_NOTHING_WRITTEN);
  EXPECT_EQ(run.readFile("TUNEPICK.TXT"), "old settings");
  EXPECT_EQ(run.fileNames(), (std::vector<std::string>{"DRIVERS3.TXT", "TUNEPICK.TXT"}));
}

// --update: the settings of the cars already there kept, only the others asked about.

std::string rosterOf(const std::vector<std::pair<std::string, std::string>>& cars) {
  // Without cars the roster is the header alone, which some of the summary tests use to make each
  // settings line belong to a car that left.
  std::string text = HEADER;
  for (const auto& [car, name] : cars) text += driverLine(car, VALUES, name, LINE) + CRLF;
  return text;
}

std::string linesOf(const std::vector<std::string>& lines) {
  std::string text;
  // An empty string in the list becomes a blank line with its own CR LF, and an empty list gives
  // empty text.
  for (const std::string& line : lines) text += line + CRLF;
  return text;
}

// These are lines exactly as TUNEPICK writes them, so an update keeps them unchanged. One-digit
// numbers are right-aligned in the two car columns.
const std::string S4 = "CARNO  4     3    12B";
const std::string S12 = "CARNO 12     0     5E";
const std::string S7 = "CARNO  7     1    13W";

// What the update says once the file is written.
std::string updateSummary(const std::string& kept, const std::string& asked,
                          const std::string& dropped, const std::string& file = "TUNEPICK.TXT") {
  // The caller supplies the full stops and the singular or plural, as in "1 CAR." or "2 CARS.".
  // There is no row for lines that were not kept, so tests with such lines spell out their
  // summary.
  return "KEPT THE SETTINGS OF " + kept + "\n" + asked + "\n" + dropped + "\n" + file +
         " WRITTEN: ONE LINE PER CAR, IN THE ORDER OF DRIVERS3.TXT.\n";
}

// A check of the result as adjuster makes it: 0 when roster and settings are in step.
int checkAfterwards(const ProgramRun& run, const FieldCheckNames& names = {"TUNEPICK.TXT", ""}) {
  std::string out;
  std::string err;
  int exitCode = checkField(run.folder().string(), names, out, err);
  // The check must have nothing to say on its error output. Its exit code is left for the caller
  // to compare.
  EXPECT_EQ(err, "");
  return exitCode;
}

TEST(TunepickUpdate, AsksOnlyAboutTheNewCarAndDropsTheCarThatLeft) {
  ProgramRun run;
  run.writeFile(
      "DRIVERS3.TXT",
      rosterOf({{" 4", "Dusty Carburetti"}, {" 9", "Rusty Lugnut"}, {" 7", "Misty Chicane"}}));
  // Car 4 and car 7 are in both files, car 9 is new and car 12 has left. The answers for car 9
  // must land between the two kept lines, as the roster orders them.
  run.writeFile("TUNEPICK.TXT", linesOf({S4, S12, S7}));
  EXPECT_EQ(run.run(runTunepickUpdate, {"1", "5", "W"}), 0);
  EXPECT_EQ(run.log(), carScreen(" 9", "Rusty", "1", "5", "W") +
                           updateSummary("2 CARS.", "ASKED ABOUT CAR NUMBER 9.",
                                         "DROPPED CAR NUMBER 12: NO LONGER IN DRIVERS3.TXT."));
  EXPECT_EQ(run.readFile("TUNEPICK.TXT"), linesOf({S4, "CARNO  9     1     5W", S7}));
  EXPECT_EQ(run.fileNames(), (std::vector<std::string>{"DRIVERS3.TXT", "TUNEPICK.TXT"}));
  EXPECT_EQ(checkAfterwards(run), 0);
}

TEST(TunepickUpdate, MatchesByCarNumberWhereverTheLinesStand) {
  // One roster and settings file with the answers to give and the results expected. In the case of
  // three cars 7 and two lines for them, the first car gets "1 5B", the second "0 9W", and just
  // the third is asked about.
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> cars;
    std::string settings;
    std::vector<std::string> answers;
    // Holds the complete log, including the screens of the cars asked about, not just the closing
    // rows.
    std::string summary;
    std::string written;
  } cases[] = {
      {"two cars swapped: nothing asked, the roster's order",
       {{" 7", "Misty Chicane"}, {" 4", "Dusty Carburetti"}, {"12", "Rusty Lugnut"}},
       linesOf({S4, S12, S7}),
       {},
       updateSummary("3 CARS.", "NOTHING TO ASK.", "DROPPED NO CAR."),
       linesOf({S7, S4, S12})},
      {"cars sharing a number take its lines in their order, the one left over is asked",
       {{" 7", "Misty Chicane"},
        {" 4", "Dusty Carburetti"},
        {" 7", "Rusty Lugnut"},
        {" 7", "Lefty Apex"}},
       linesOf({"CARNO  7     1     5B", "CARNO  7     0     9W", S4}),
       {"2", "3", "E"},
       carScreen(" 7", "Lefty", "2", "3", "E") +
           updateSummary("3 CARS.", "ASKED ABOUT CAR NUMBER 7.", "DROPPED NO CAR."),
       linesOf({"CARNO  7     1     5B", S4, "CARNO  7     0     9W", "CARNO  7     2     3E"})},
      {"a last line without CR LF is ended, not run into the next",
       {{"12", "Rusty Lugnut"}, {" 4", "Dusty Carburetti"}},
       linesOf({S4}) + S12,
       {},
       updateSummary("2 CARS.", "NOTHING TO ASK.", "DROPPED NO CAR."),
       linesOf({S12, S4})},
      {"no settings file: every car asked",
       {{" 4", "Dusty Carburetti"}, {"12", "Rusty Lugnut"}},
       "<none>",
       {"3", "12", "B", "0", "5", "E"},
       carScreen(" 4", "Dusty", "3", "12", "B") + carScreen("12", "Rusty", "0", "5", "E") +
           updateSummary("0 CARS.", "ASKED ABOUT CAR NUMBERS 4 12.", "DROPPED NO CAR."),
       linesOf({S4, S12})},
  };
  for (const Case& c : cases) {
    ProgramRun run;
    run.writeFile("DRIVERS3.TXT", rosterOf(c.cars));
    if (c.settings != "<none>") run.writeFile("TUNEPICK.TXT", c.settings);
    EXPECT_EQ(run.run(runTunepickUpdate, c.answers), 0) << c.name;
    // An equal count shows that no kept car was asked about and that a successful run takes no
    // further line for a wait.
    EXPECT_EQ(run.linesRead(), static_cast<int>(c.answers.size())) << c.name;
    EXPECT_EQ(run.log(), c.summary) << c.name;
    EXPECT_EQ(run.readFile("TUNEPICK.TXT"), c.written) << c.name;
    EXPECT_EQ(run.fileNames(), (std::vector<std::string>{"DRIVERS3.TXT", "TUNEPICK.TXT"}))
        << c.name;
    // The settings written must also satisfy the separate field check, so the expected text cannot
    // drift from what that check accepts.
    EXPECT_EQ(checkAfterwards(run), 0) << c.name;
  }
}

TEST(TunepickUpdate, PitprepSettingsAreUpdatedAndTunepickSettingsLeftAlone) {
  ProgramRun run;
  run.writeFile("DRIVERS3.TXT", rosterOf({{" 4", "Dusty Carburetti"}, {" 9", "Rusty Lugnut"}}));
  run.writeFile("PITPREP2.TXT", linesOf({S12, S4}));
  // Car 7 is not in the roster. Had this file been read or rewritten, its line would be dropped
  // and named in the summary.
  run.writeFile("TUNEPICK.TXT", linesOf({S7}));
  EXPECT_EQ(run.run(runTunepickUpdateOfPitprep, {"0", "7", "B"}), 0);
  EXPECT_EQ(run.log(),
            carScreen(" 9", "Rusty", "0", "7", "B") +
                updateSummary("1 CAR.", "ASKED ABOUT CAR NUMBER 9.",
                              "DROPPED CAR NUMBER 12: NO LONGER IN DRIVERS3.TXT.", "PITPREP2.TXT"));
  EXPECT_EQ(run.readFile("PITPREP2.TXT"), linesOf({S4, "CARNO  9     0     7B"}));
  EXPECT_EQ(run.readFile("TUNEPICK.TXT"), linesOf({S7}));
  EXPECT_EQ(checkAfterwards(run, {"PITPREP2.TXT", ""}), 0);
}

// Hand-edited lines never lend their settings to another car: a line is kept only as TUNEPICK
// writes it for its car; any other line of a roster car's number is not kept, and its car is
// asked about afresh unless a line as TUNEPICK writes it is there for it. The summary names
// each line that was not kept and why, and the check of the result finds nothing.
TEST(TunepickUpdate, KeepsOnlyALineAsTunepickWritesItForItsCar) {
  // Car 9's line as TUNEPICK writes it. Beside "CARNO 090", whose columns 7-8 read 09, it shows
  // that the mistyped line cannot displace the proper one.
  const std::string S9 = "CARNO  9     2     6B";
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> cars;
    std::string settings;
    std::vector<std::string> answers;
    // The whole log, because the rows for lines not kept or dropped differ from case to case.
    std::string log;
    std::string written;
  } cases[] = {
      {"car 90 typed 090 reads as car 9: car 9 keeps its own line, car 90 is asked about",
       {{" 4", "Dusty Carburetti"}, {"90", "Clutch Pemberthwaite"}, {" 9", "Rusty Lugnut"}},
       linesOf({S4, "CARNO 090    5     3W", S9}),
       {"5", "3", "W"},
       carScreen("90", "Clutch", "5", "3", "W") +
           "KEPT THE SETTINGS OF 2 CARS.\n"
           "ASKED ABOUT CAR NUMBER 90.\n"
           "NOT KEPT: TUNEPICK.TXT:2, NOT AS TUNEPICK WRITES A LINE.\n"
           "TUNEPICK.TXT WRITTEN: ONE LINE PER CAR, IN THE ORDER OF DRIVERS3.TXT.\n",
       linesOf({S4, "CARNO 90     5     3W", S9})},
      {"a line copied twice: the first kept, the second dropped as one too many",
       {{" 4", "Dusty Carburetti"}, {" 9", "Rusty Lugnut"}, {" 7", "Misty Chicane"}},
       linesOf({S4, S9, S9, S7}),
       {},
       "KEPT THE SETTINGS OF 3 CARS.\n"
       "NOTHING TO ASK.\n"
       "DROPPED TUNEPICK.TXT:3: A SECOND LINE FOR CAR 9 (DRIVERS3.TXT HAS 1 CAR 9).\n"
       "TUNEPICK.TXT WRITTEN: ONE LINE PER CAR, IN THE ORDER OF DRIVERS3.TXT.\n",
       linesOf({S4, S9, S7})},
      {"a third line of a car the roster holds twice, beside a car that left",
       {{" 9", "Rusty Lugnut"}, {" 9", "Lefty Apex"}},
       linesOf({S9, "CARNO 36     1     5B", S9, S9}),
       {},
       "KEPT THE SETTINGS OF 2 CARS.\n"
       "NOTHING TO ASK.\n"
       "DROPPED CAR NUMBER 36: NO LONGER IN DRIVERS3.TXT.\n"
       "DROPPED TUNEPICK.TXT:4: A THIRD LINE FOR CAR 9 (DRIVERS3.TXT HAS 2 CARS 9).\n"
       "TUNEPICK.TXT WRITTEN: ONE LINE PER CAR, IN THE ORDER OF DRIVERS3.TXT.\n",
       linesOf({S9, S9})},
      {"a line with each kind of column finding: its car asked about afresh",
       {{" 4", "Dusty"},
        {"12", "Rusty"},
        {" 7", "Misty"},
        {"31", "Lefty"},
        {"88", "Axel"},
        {" 9", "Clutch"},
        {"55", "Carbon"},
        {"66", "Torque"}},
       linesOf({"CARNO  4    3     12B", "CARNO 12     0    5 E", "CARNO  7     1    13w",
                "CARNO 31     1    13 W\x1b", "CARNO 88    12    13B", "CARNO 9      1    13B",
                "CARN0 55     1    13B", "CARNO 66     1    13B  ", "CARNO 07     1    13B", ""}),
       {"1", "1", "B", "1", "1", "B", "1", "1", "B", "1", "1", "B",
        "1", "1", "B", "1", "1", "B", "1", "1", "B", "1", "1", "B"},
       carScreen(" 4", "Dusty", "1", "1", "B") + carScreen("12", "Rusty", "1", "1", "B") +
           carScreen(" 7", "Misty", "1", "1", "B") + carScreen("31", "Lefty", "1", "1", "B") +
           carScreen("88", "Axel", "1", "1", "B") + carScreen(" 9", "Clutch", "1", "1", "B") +
           carScreen("55", "Carbon", "1", "1", "B") + carScreen("66", "Torque", "1", "1", "B") +
           "KEPT THE SETTINGS OF 0 CARS.\n"
           "ASKED ABOUT CAR NUMBERS 4 12 7 31 88 9 55 66.\n"
           "NOT KEPT: TUNEPICK.TXT:1 TUNEPICK.TXT:2 TUNEPICK.TXT:3 TUNEPICK.TXT:4\n"
           "TUNEPICK.TXT:5 TUNEPICK.TXT:7 TUNEPICK.TXT:8 TUNEPICK.TXT:9, NOT AS TUNEPICK\n"
           "WRITES A LINE (ASKED AGAIN).\n"
           "NOT KEPT: TUNEPICK.TXT:6 TUNEPICK.TXT:10, NOT AS TUNEPICK WRITES A LINE.\n"
           "TUNEPICK.TXT WRITTEN: ONE LINE PER CAR, IN THE ORDER OF DRIVERS3.TXT.\n",
       linesOf({"CARNO  4     1     1B", "CARNO 12     1     1B", "CARNO  7     1     1B",
                "CARNO 31     1     1B", "CARNO 88     1     1B", "CARNO  9     1     1B",
                "CARNO 55     1     1B", "CARNO 66     1     1B"})},
  };
  for (const Case& c : cases) {
    ProgramRun run;
    run.writeFile("DRIVERS3.TXT", rosterOf(c.cars));
    run.writeFile("TUNEPICK.TXT", c.settings);
    EXPECT_EQ(run.run(runTunepickUpdate, c.answers), 0) << c.name;
    EXPECT_EQ(run.linesRead(), static_cast<int>(c.answers.size())) << c.name;
    EXPECT_EQ(run.log(), c.log) << c.name;
    EXPECT_EQ(run.readFile("TUNEPICK.TXT"), c.written) << c.name;
    EXPECT_EQ(checkAfterwards(run), 0) << c.name;
  }
}

// Each reason names at most ten lines or cars, then how many more; a list fills its rows up to
// their 79th column and breaks between words.
TEST(TunepickUpdate, TheSummaryNamesTenOfEachReasonThenHowManyMore) {
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> cars;
    std::string settings;  // "<none>": no settings file
    std::vector<std::string> answers;
    std::string summary;
  };
  Case asked{"twenty-five cars asked about",
             {},
             "<none>",
             {},
             "KEPT THE SETTINGS OF 0 CARS.\n"
             "ASKED ABOUT CAR NUMBERS 10 11 12 13 14 15 16 17 18 19 AND 15 MORE.\n"
             "DROPPED NO CAR.\n"
             "TUNEPICK.TXT WRITTEN: ONE LINE PER CAR, IN THE ORDER OF DRIVERS3.TXT.\n"};
  // Cars 10 to 34 are 25 cars: ten are named and 15 counted. Each takes three answers, 75 in all.
  for (int car = 10; car <= 34; ++car) {
    asked.cars.emplace_back(std::to_string(car), "Dana Testrider");
    asked.answers.insert(asked.answers.end(), {"0", "1", "B"});
  }
  // Forty lines of nine cars that left: each car named once.
  Case left{"forty lines of nine cars that left",
            {},
            "",
            {},
            "KEPT THE SETTINGS OF 0 CARS.\n"
            "NOTHING TO ASK.\n"
            "DROPPED CAR NUMBERS 1 2 3 4 5 6 7 8 9: NO LONGER IN DRIVERS3.TXT.\n"
            "TUNEPICK.TXT WRITTEN: ONE LINE PER CAR, IN THE ORDER OF DRIVERS3.TXT.\n"};
  for (int line = 0; line < 40; ++line) {
    // The remainder cycles through cars 1 to 9, so the 40 lines name nine cars four or five times
    // each. Naming lines instead of cars would go past the limit of ten.
    left.settings += "CARNO  " + std::to_string(line % 9 + 1) + "     0     1B" + CRLF;
  }
  Case twelveLeft{"twelve cars that left",
                  {},
                  "",
                  {},
                  "KEPT THE SETTINGS OF 0 CARS.\n"
                  "NOTHING TO ASK.\n"
                  "DROPPED CAR NUMBERS 10 11 12 13 14 15 16 17 18 19 AND 2 MORE: NO LONGER IN\n"
                  "DRIVERS3.TXT.\n"
                  "TUNEPICK.TXT WRITTEN: ONE LINE PER CAR, IN THE ORDER OF DRIVERS3.TXT.\n"};
  // Twelve cars, 10 to 21, go two past the limit. The row breaks after "NO LONGER IN" at 74
  // characters, since the next word with its blank would bring it to 88.
  for (int car = 10; car < 22; ++car) {
    twelveLeft.settings += "CARNO " + std::to_string(car) + "     0     1B" + CRLF;
  }
  // Twelve lines of car 4 with the chance one column early, the thirteenth as TUNEPICK writes
  // it: car 4 keeps that one, the others are named ten at a time.
  Case notKept{"twelve lines not kept beside the one that is",
               {{" 4", "Dana Testrider"}},
               "",
               {},
               "KEPT THE SETTINGS OF 1 CAR.\n"
               "NOTHING TO ASK.\n"
               "NOT KEPT: TUNEPICK.TXT:1 TUNEPICK.TXT:2 TUNEPICK.TXT:3 TUNEPICK.TXT:4\n"
               "TUNEPICK.TXT:5 TUNEPICK.TXT:6 TUNEPICK.TXT:7 TUNEPICK.TXT:8 TUNEPICK.TXT:9\n"
               "TUNEPICK.TXT:10 AND 2 MORE, NOT AS TUNEPICK WRITES A LINE.\n"
               "TUNEPICK.TXT WRITTEN: ONE LINE PER CAR, IN THE ORDER OF DRIVERS3.TXT.\n"};
  for (int line = 0; line < 12; ++line) notKept.settings += "CARNO  4    3     12B" + CRLF;
  // The good line comes last, so the update has to look past twelve unusable lines of the same car
  // before deciding whether to ask about it.
  notKept.settings += S4 + CRLF;
  // The list copies the cases, so it has to come after the loops that fill them.
  for (const Case& c : {asked, left, twelveLeft, notKept}) {
    ProgramRun run;
    run.writeFile("DRIVERS3.TXT", rosterOf(c.cars));
    if (c.settings != "<none>") run.writeFile("TUNEPICK.TXT", c.settings);
    EXPECT_EQ(run.run(runTunepickUpdate, c.answers), 0) << c.name;
    ASSERT_GE(run.log().size(), c.summary.size()) << c.name;
    // The ending alone is compared, as the case with 25 cars has their screens in front of the
    // summary.
    EXPECT_EQ(run.log().substr(run.log().size() - c.summary.size()), c.summary) << c.name;
  }
}

TEST(TunepickUpdate, ASettingsFileItCannotTakeStopsWithTheOldFileKept) {
  const std::string roster = rosterOf({{" 4", "Dusty Carburetti"}, {" 9", "Rusty Lugnut"}});
  // Each case must end with exit code 1. The first two get an empty answer for the wait after the
  // message; the third runs out at the direction question for car 9, so its screen ends with an
  // empty direction.
  struct Case {
    std::string name;
    std::string settings;  // "<folder>": a folder of that name
    std::vector<std::string> answers;
    std::string log;
  } cases[] = {
      {"a folder in its place",
       "<folder>",
       {""},
       "***ERROR - TUNEPICK.TXT FILE CANNOT BE OPENED\n"
       "*** CHECK THAT IT IS A FILE AND THAT YOU MAY READ IT\n"},
      {"a line ended by LF alone",
       S4 + "\n" + S12 + CRLF,
       {""},
       "***ERROR - TUNEPICK.TXT LINES MUST END WITH CR LF\n"
       "*** SAVE IT WITH DOS (CR LF) LINE ENDS, FOR EXAMPLE WITH UNIX2DOS\n"},
      {"the answers run out",
       linesOf({S4, S12}),
       {"1", "5"},
       carScreen(" 9", "Rusty", "1", "5", "")},
  };
  for (const Case& c : cases) {
    ProgramRun run;
    run.writeFile("DRIVERS3.TXT", roster);
    if (c.settings == "<folder>") {
      std::filesystem::create_directory(run.folder() / "TUNEPICK.TXT");
    } else {
      run.writeFile("TUNEPICK.TXT", c.settings);
    }
    EXPECT_EQ(run.run(runTunepickUpdate, c.answers), 1) << c.name;
    EXPECT_EQ(run.log(), c.log) << c.name;
    // A folder has no content to compare; that it is still there is checked by the list of names
    // below.
    if (c.settings != "<folder>") {
      EXPECT_EQ(run.readFile("TUNEPICK.TXT"), c.settings) << c.name;
    }
    EXPECT_EQ(run.fileNames(), (std::vector<std::string>{"DRIVERS3.TXT", "TUNEPICK.TXT"}))
        << c.name;
  }
}

}  // namespace
}  // namespace rosterprep
