#include "evener/evener.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "evener_fixture.h"

namespace rosterprep {
namespace {

using evener_testing::crlfFile;
using evener_testing::driverLine;
using evener_testing::EvenerRun;
using evener_testing::HEADER;
using evener_testing::sameValues;
using evener_testing::settingsLine;
using evener_testing::Values;

const std::string EVEN_QUESTION =
    "DO YOU WANT TO EVEN THE CARS OUT FOR A SUPER SPEEDWAY RACE? (Y/N)?";
const std::string NO_EVENING_LOG = "\f\n" + EVEN_QUESTION + "N\n";
// Evening with variance `variance`, aggression ranges left alone.
std::vector<std::string> evenAnswers(const std::string& variance) {
  return {"Y", variance, "N"};
}
std::string evenLog(const std::string& variance) {
  return "\f\n" + EVEN_QUESTION + "Y\n" +
         "ENTER A VARIANCE PERCENTAGE FROM THE AVERAGE (10 - 99):\n" +
         " OTE: THE LOWER THE NUMBER THE CLOSER THE CARS RUN TOGETHER: " + variance + "\n" +
         "DO YOU WANT TO INCREASE THE AGRESSION RANGES? (Y/N)?N\n";
}

const std::string MISSING_ROSTER =
    "***ERROR - DRIVERS3.TXT FILE DOES NOT EXIST.  COPY DRIVERS2.TXT FILE***\n"
    "*** TO DRIVERS3.TXT AND THEN RUN PITPREP2.EXE\n";
const std::string OLD_OUTPUT = "OLD WORKING ROSTER\r\n";

std::string mismatch(const std::string& settingsCar, const std::string& rosterCar) {
  return "CAR NUMBER " + settingsCar + " IN PITPREP2.TXT DOES NOT MATCH CAR NUMBER " + rosterCar +
         " IN DRIVERS3.TXT.\n" + "EITHER RUN PITPREP.EXE OR MANUALLY EDIT ONE OF THESE FILES.\n" +
         "\n" + "PRESS <ENTER> TO CONTINUE\n";
}
std::string announcement(const std::string& car, const std::string& percent,
                         const std::string& direction) {
  return "NOW CHANGING PERFORMANCE SETTINGS FOR CAR NUMBER " + car + " BY " + percent + "% " +
         direction + ".\n";
}

// The line with every separator column (10, 12, 14, 16, 20, ..., 48) holding `c`.
std::string withSeparators(std::string line, char c) {
  for (int column : {10, 12, 14, 16, 20, 24, 28, 32, 36, 40, 44, 48}) line[column - 1] = c;
  return line;
}

TEST(Evener, WithoutEveningEveryPerformanceFieldIsRewritten) {
  EvenerRun run;
  run.roster({HEADER,
              withSeparators(
                  driverLine("12", {"045", "045", "999", "999", "  7", "abc", "045", " 95"}), '|'),
              "", "TRAILER"});
  run.settings({settingsLine("12", 0, 50, "B"), "CARNO 99     1    50B"});
  run.writeFile("DRIVERS2.TXT", OLD_OUTPUT);
  run.runChecked(runEvener, {"N"});
  EXPECT_EQ(run.log(), NO_EVENING_LOG);
  EXPECT_EQ(
      run.readFile("DRIVERS2.TXT"),
      crlfFile({HEADER, driverLine("12", {" 45", " 45", "998", "999", "  1", "  2", "045", " 95"}),
                "", "TRAILER"}));
}

TEST(Evener, CarZeroIsWrittenAsSplit) {
  EvenerRun run;
  std::string carZero = driverLine(" 0", {"045", "999", "  7", "abc", "045", "045", "045", "045"});
  run.roster({HEADER, withSeparators(carZero, '#'), driverLine("14", sameValues("500"))});
  // Car " 0" uses up the first settings line, makes its draws, but is not checked or changed.
  run.settings({settingsLine("33", 1, 50, "W"), settingsLine("14", 0, 0, "B")});
  run.runChecked(runEvener, {"Y", "10", "Y", "500"});
  EXPECT_EQ(run.log().find("CAR NUMBER"), std::string::npos) << run.log();
  // Car " 0" counts in the averages: 272, 749, 250, 250, 272, 272.
  EXPECT_EQ(run.readFile("DRIVERS2.TXT"),
            crlfFile({HEADER, carZero,
                      driverLine("14", {"294", "724", "275", "275", "294", "294", "750", "750"})}));
}

TEST(Evener, CarNumberMismatchWarnsAndGoesOn) {
  EvenerRun run;
  run.roster({HEADER, driverLine(" 7", sameValues("500")), driverLine(" 5", sameValues("500")),
              driverLine("16", sameValues("500"))});
  run.settings({settingsLine("12", 1, 10, "W"), settingsLine("05", 0, 10, "W"),
                settingsLine("61", 0, 10, "W")});
  run.runChecked(runEvener, {"N", "", ""});
  // Car " 7" changes: mismatch and pause first, then the announcement; "05" matches " 5".
  EXPECT_EQ(run.log(), NO_EVENING_LOG + mismatch("12", " 7") + announcement(" 7", "10", "W") +
                           mismatch("61", "16"));
  EXPECT_EQ(
      run.readFile("DRIVERS2.TXT"),
      crlfFile({HEADER, driverLine(" 7", {"450", "450", "450", "450", "550", "550", "500", "500"}),
                driverLine(" 5", sameValues("500")), driverLine("16", sameValues("500"))}));
}

// The records beyond the settings file's end get an empty settings line: no change, and a
// mismatch unless their car number reads 0; their values are still evened and limited.
TEST(Evener, SettingsShorterThanTheRoster) {
  EvenerRun run;
  run.roster({HEADER, driverLine("12", sameValues("400")), driverLine("14", sameValues("600")),
              driverLine("00", sameValues("045"))});
  run.settings({settingsLine("12", 0, 0, "B")});
  run.runChecked(runEvener, {"Y", "50", "N", ""});
  EXPECT_EQ(run.log(), evenLog("50") + mismatch("", "14"));
  // Averages (400 + 600 + 45) / 3 = 348.33, so 348; the aggression fields stay as read.
  EXPECT_EQ(
      run.readFile("DRIVERS2.TXT"),
      crlfFile({HEADER, driverLine("12", {"374", "374", "374", "374", "374", "374", "400", "400"}),
                driverLine("14", {"474", "474", "474", "474", "474", "474", "600", "600"}),
                driverLine("00", {"196", "196", "196", "196", "196", "196", "045", "045"})}));
}

TEST(Evener, ChanceDraws) {
  EvenerRun run;
  run.roster({HEADER, driverLine("11", sameValues("500")), driverLine("12", sameValues("500")),
              driverLine("13", sameValues("500")), driverLine("14", sameValues("500"))});
  // Tick 1000000 draws 25977 right after seeding: odd, so a chance of 2 says no, for both cars
  // since each chance draw is seeded afresh (the next value without seeding would be even).
  run.settings({settingsLine("11", 0, 10, "B"), settingsLine("12", 1, 10, "B"),
                settingsLine("13", 2, 10, "B"), settingsLine("14", 2, 10, "B")});
  run.runChecked(runEvener, {"N"}, 1000000);
  EXPECT_EQ(run.log(), NO_EVENING_LOG + announcement("12", "10", "B"));
  EXPECT_EQ(run.readFile("DRIVERS2.TXT"),
            crlfFile({HEADER, driverLine("11", sameValues("500")),
                      driverLine("12", {"550", "550", "550", "550", "450", "450", "500", "500"}),
                      driverLine("13", sameValues("500")), driverLine("14", sameValues("500"))}));
}

// Seed 0 first draws 12345 (odd): "E" becomes "W"; the next direction draw continues from the
// state the chance draw left (reseeded to 0 and drawn once), giving 5758: "B".
TEST(Evener, EitherDirectionOnTheFirstLines) {
  EvenerRun run;
  run.roster({HEADER, driverLine("11", sameValues("500")), driverLine("12", sameValues("500"))});
  run.settings({settingsLine("11", 1, 10, "E"), settingsLine("12", 1, 10, "E")});
  run.runChecked(runEvener, {"N"}, 0);
  EXPECT_EQ(run.log(),
            NO_EVENING_LOG + announcement("11", "10", "W") + announcement("12", "10", "B"));
  EXPECT_EQ(
      run.readFile("DRIVERS2.TXT"),
      crlfFile({HEADER, driverLine("11", {"450", "450", "450", "450", "550", "550", "500", "500"}),
                driverLine("12", {"550", "550", "550", "550", "450", "450", "500", "500"})}));
}

TEST(Evener, AggressionFloors) {
  struct Case {
    const char* floor;
    const char* low;
    const char* high;
  };
  // The floor plus the value's share of the distance to 1000; 999 wins over the limit 998.
  const Case cases[] = {{"100", "370", "640"}, {"500", "650", "800"}, {"999", "999", "999"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.floor);
    EvenerRun run;
    run.roster(
        {HEADER, driverLine("12", {"500", "500", "500", "500", "500", "500", "300", "600"})});
    run.settings({settingsLine("12", 0, 0, "B")});
    run.runChecked(runEvener, {"Y", "25", "Y", c.floor});
    EXPECT_EQ(run.log().find("***ERROR"), std::string::npos) << run.log();
    EXPECT_EQ(run.readFile("DRIVERS2.TXT"),
              crlfFile({HEADER, driverLine("12", {"500", "500", "500", "500", "500", "500", c.low,
                                                  c.high})}));
  }
}

// 43 cars of 999 and one of 120 average 979 in every field, beyond what 16 bits can sum.
TEST(Evener, EvensAFullFieldTowardItsAverages) {
  std::vector<std::string> roster = {HEADER};
  std::vector<std::string> settings;
  std::vector<std::string> expected = {HEADER};
  for (int i = 0; i < 43; ++i) {
    roster.push_back(driverLine("12", sameValues("999")));
    settings.push_back(settingsLine("12", 0, 0, "B"));
    expected.push_back(driverLine("12", {"981", "981", "981", "981", "981", "981", "999", "999"}));
  }
  roster.push_back(driverLine("12", sameValues("120")));
  settings.push_back(settingsLine("12", 0, 0, "B"));
  expected.push_back(driverLine("12", {"893", "893", "893", "893", "893", "893", "120", "120"}));
  EvenerRun run;
  run.roster(roster);
  run.settings(settings);
  run.runChecked(runEvener, evenAnswers("10"));
  EXPECT_EQ(run.log(), evenLog("10"));
  EXPECT_EQ(run.readFile("DRIVERS2.TXT"), crlfFile(expected));
}

TEST(Evener, LinesThatFillAPieceOrNot) {
  struct Case {
    const char* what;
    std::vector<std::string> roster;
    bool endLast;
    std::vector<std::string> output;
    bool outputEndsLast;
  };
  Values read = {"045", "045", "045", "045", "045", "045", "045", "045"};
  Values written = {" 45", " 45", " 45", " 45", " 45", " 45", "045", "045"};
  const std::string rest21 = "X2345678901234567890Y";
  // 78 characters after another line: copied as it is, and it takes no settings line.
  const std::string short78 =
      withSeparators(driverLine("99", read, "SHORT", {.rest = ""}), '|').substr(0, 78);
  const Case cases[] = {
      {"first line is a driver line of 100 characters",
       {driverLine("12", read, "FIRST LINE", {.rest = rest21}), HEADER},
       true,
       {driverLine("12", written, "FIRST LINE", {.rest = rest21}), HEADER},
       true},
      {"79 and 78 characters after another line",
       {HEADER, short78, driverLine("12", read, "EXACTLY 79", {.rest = ""})},
       true,
       {HEADER, short78, driverLine("12", written, "EXACTLY 79", {.rest = ""})},
       true},
      {"last line without its end",
       {HEADER, driverLine("12", read)},
       false,
       {HEADER, driverLine("12", written)},
       false},
      {"last plain line without its end",
       {HEADER, driverLine("12", read), "END"},
       false,
       {HEADER, driverLine("12", written), "END"},
       false},
      {"a remainder of 80 characters and more is no driver record",
       {HEADER,
        driverLine("12", read, "LONG", {.rest = std::string(80, 'R') + driverLine("13", read)})},
       true,
       {HEADER,
        driverLine("12", written, "LONG", {.rest = std::string(80, 'R') + driverLine("13", read)})},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EvenerRun run;
    run.roster(c.roster, c.endLast);
    run.settings({settingsLine("12", 0, 0, "B"), settingsLine("13", 0, 0, "B")});
    run.runChecked(runEvener, {"N"});
    EXPECT_EQ(run.log(), NO_EVENING_LOG);
    EXPECT_EQ(run.readFile("DRIVERS2.TXT"), crlfFile(c.output, c.outputEndsLast));
  }
}

// Each run stops after its message with a wait for Enter and exit code 1; nothing is created
// and the working roster keeps its old content.
TEST(Evener, StopsBeforeWriting) {
  struct Case {
    const char* what;
    std::vector<std::string> answers;
    bool roster, settings;
    std::string rosterBytes, settingsBytes;
    std::string messages;
  };
  const std::string roster = crlfFile({HEADER, driverLine("12", sameValues("500"))});
  const std::string settings = crlfFile({settingsLine("12", 0, 0, "B")});
  const std::string bareRoster = HEADER + "\r\n" + driverLine("12", sameValues("500")) + "\n";
  const std::string bareSettings = settingsLine("12", 0, 0, "B") + "\n";
  const std::string noSettings = "***ERROR - PITPREP2.TXT FILE DOES NOT EXIST - RUN PITPREP2.EXE\n";
  const std::string bareRosterMessage =
      "***ERROR - DRIVERS3.TXT LINES MUST END WITH CR LF\n"
      "*** SAVE IT WITH DOS (CR LF) LINE ENDS, FOR EXAMPLE WITH UNIX2DOS\n";
  const Case cases[] = {
      {"roster missing", {"N", ""}, false, true, "", settings, MISSING_ROSTER},
      {"roster missing, evening", {"Y", "25", "N", ""}, false, true, "", settings, MISSING_ROSTER},
      {"roster and settings missing", {"N", ""}, false, false, "", "", MISSING_ROSTER},
      {"settings missing", {"N", ""}, true, false, roster, "", noSettings},
      {"settings missing, evening", {"Y", "25", "N", ""}, true, false, roster, "", noSettings},
      {"roster lines end with LF alone",
       {"N", ""},
       true,
       true,
       bareRoster,
       settings,
       bareRosterMessage},
      {"roster lines end with LF alone, evening",
       {"Y", "25", "N", ""},
       true,
       true,
       bareRoster,
       settings,
       bareRosterMessage},
      {"settings lines end with LF alone",
       {"N", ""},
       true,
       true,
       roster,
       bareSettings,
       "***ERROR - PITPREP2.TXT LINES MUST END WITH CR LF\n"
       "*** SAVE IT WITH DOS (CR LF) LINE ENDS, FOR EXAMPLE WITH UNIX2DOS\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EvenerRun run;
    std::vector<std::string> names = {"DRIVERS2.TXT"};
    if (c.roster) {
      run.writeFile("DRIVERS3.TXT", c.rosterBytes);
      names.push_back("DRIVERS3.TXT");
    }
    if (c.settings) {
      run.writeFile("PITPREP2.TXT", c.settingsBytes);
      names.push_back("PITPREP2.TXT");
    }
    run.writeFile("DRIVERS2.TXT", OLD_OUTPUT);
    run.runStopped(runEvener, c.answers);
    std::string dialogue = c.answers.size() == 2 ? NO_EVENING_LOG : evenLog("25");
    EXPECT_EQ(run.log(), dialogue + c.messages);
    EXPECT_EQ(run.readFile("DRIVERS2.TXT"), OLD_OUTPUT);
    EXPECT_EQ(run.fileNames(), names);
    if (c.roster) {
      EXPECT_EQ(run.readFile("DRIVERS3.TXT"), c.rosterBytes);
    }
  }
}

// A roster that is there but cannot be opened, or an output that cannot be created: the
// message, the wait, the end; no file is created.
TEST(Evener, FilesThatCannotBeOpenedOrCreated) {
  const std::string roster = crlfFile({HEADER, driverLine("12", sameValues("500"))});
  for (const std::vector<std::string>& answers :
       {std::vector<std::string>{"N", ""}, std::vector<std::string>{"Y", "25", "N", ""}}) {
    SCOPED_TRACE(answers.size());
    EvenerRun run;
    std::filesystem::create_directory(run.folder() / "DRIVERS3.TXT");
    run.settings({settingsLine("12", 0, 0, "B")});
    run.writeFile("DRIVERS2.TXT", OLD_OUTPUT);
    run.runStopped(runEvener, answers);
    std::string dialogue = answers.size() == 2 ? NO_EVENING_LOG : evenLog("25");
    EXPECT_EQ(run.log(), dialogue +
                             "***ERROR - DRIVERS3.TXT FILE CANNOT BE OPENED\n"
                             "*** CHECK THAT IT IS A FILE AND THAT YOU MAY READ IT\n");
    EXPECT_EQ(run.readFile("DRIVERS2.TXT"), OLD_OUTPUT);
    EXPECT_EQ(run.fileNames(),
              (std::vector<std::string>{"DRIVERS2.TXT", "DRIVERS3.TXT", "PITPREP2.TXT"}));
  }
  EvenerRun run;
  run.writeFile("DRIVERS3.TXT", roster);
  run.settings({settingsLine("12", 0, 0, "B")});
  std::filesystem::create_directory(run.folder() / "DRIVERS2.TXT");
  run.runStopped(runEvener, {"N", ""});
  EXPECT_EQ(run.log(), NO_EVENING_LOG +
                           "***ERROR - DRIVERS2.TXT FILE CANNOT BE CREATED\n"
                           "*** CHECK THAT YOU MAY WRITE IN THIS FOLDER AND TO THAT FILE\n");
  EXPECT_EQ(run.fileNames(),
            (std::vector<std::string>{"DRIVERS2.TXT", "DRIVERS3.TXT", "PITPREP2.TXT"}));
  EXPECT_EQ(run.readFile("DRIVERS3.TXT"), roster);
}

#ifndef _WIN32  // POSIX only: the file size limit stands in for a full disk.
// Holds every file this process writes to `bytes` while it lives: writes beyond fail with
// EFBIG (the signal that would end the process is ignored meanwhile).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit saved_{};
  void (*previousHandler_)(int) = nullptr;
};

// A write that fails while the roster is copied (a roster larger than the output's buffer) or
// when the output is closed: the message, the wait, the end; the old content stays. After a
// failure in the copy nothing more is done: the driver record behind it is not reached.
TEST(Evener, OutputThatCannotBeWritten) {
  std::vector<std::string> longRoster(1200, "FILLER " + std::string(70, '.'));
  longRoster.push_back(driverLine("12", sameValues("500")));
  struct Case {
    std::vector<std::string> roster;
    std::string settingsCar;
  };
  const Case cases[] = {{{HEADER, driverLine("12", sameValues("500"))}, "12"}, {longRoster, "99"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.roster.size());
    EvenerRun run;
    run.roster(c.roster);
    run.settings({settingsLine(c.settingsCar, 0, 0, "B")});
    run.writeFile("DRIVERS2.TXT", OLD_OUTPUT);
    {
      FileSizeLimit limit(64);
      run.runStopped(runEvener, {"N", ""});
    }
    EXPECT_EQ(run.log(), NO_EVENING_LOG +
                             "***ERROR - DRIVERS2.TXT FILE COULD NOT BE WRITTEN\n"
                             "*** CHECK THE FREE SPACE ON THE DISK; NOTHING WAS CHANGED\n");
    EXPECT_EQ(run.readFile("DRIVERS2.TXT"), OLD_OUTPUT);
    EXPECT_EQ(run.fileNames(),
              (std::vector<std::string>{"DRIVERS2.TXT", "DRIVERS3.TXT", "PITPREP2.TXT"}));
  }
}
#endif

// A settings file that is there but cannot be opened is an error, as the master roster's is.
TEST(Evener, SettingsThatCannotBeOpened) {
  EvenerRun run;
  run.roster({HEADER, driverLine("12", sameValues("045"))});
  std::filesystem::create_directory(run.folder() / "PITPREP2.TXT");
  run.runStopped(runEvener, {"N", ""});
  EXPECT_EQ(run.log(), NO_EVENING_LOG +
                           "***ERROR - PITPREP2.TXT FILE CANNOT BE OPENED\n"
                           "*** CHECK THAT IT IS A FILE AND THAT YOU MAY READ IT\n");
  EXPECT_FALSE(run.exists("DRIVERS2.TXT"));
}

TEST(Evener, RosterWithoutDriverRecordsIsCopied) {
  EvenerRun run;
  run.roster({HEADER, "", "DINFO  12 SHORT", "  TRAILER  "});
  run.settings({});
  run.runChecked(runEvener, evenAnswers("10"));
  EXPECT_EQ(run.log(), evenLog("10"));
  EXPECT_EQ(run.readFile("DRIVERS2.TXT"), crlfFile({HEADER, "", "DINFO  12 SHORT", "  TRAILER  "}));
}

}  // namespace
}  // namespace rosterprep
