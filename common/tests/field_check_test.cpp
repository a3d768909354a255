/*
 * Runs checkField over small rosters and settings files and compares everything it gives back: the
 * report, the error text, the exit code and the state of the folder afterwards. roster() and
 * lines() build the bytes of the two files, CASES joins each pair with its expected texts, and
 * place() puts them into the run's folder just before the check. The expected texts are written
 * out in full, so a changed word, count or order in the report shows here. A second test builds a
 * settings file of 1200 lines and looks at how the report is cut short while its counts go on.
 */
#include "common/reports/field_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "common/testing/driver_line.h"
#include "common/testing/program_run.h"

namespace rosterprep {
namespace {

using testing::ProgramRun;

// The constants from here to CASES are built at program start in the order in which they stand.
// CRLF has to come before IN_STEP, and VALUES before CASES, because lines() and roster() read them
// while those are being built.
const std::string CRLF = "\r\n";
// MISSING and FOLDER take the place of a file's bytes in a case. place() compares the whole text
// with them, so no real content may equal either.
const std::string MISSING = "<no such file>";
const std::string FOLDER = "<a folder>";
// One set of values serves every driver line. The cases differ in the car numbers and their order,
// and no expected text names a driver's value.
const testing::DriverValues VALUES = testing::driverValues("700 740 600 640 500 540 400 600");

// A header line, then one driver line for each car: the k-th car stands on line k + 1.
std::string roster(std::initializer_list<std::string> cars) {
  // The header is written even for an empty list, so roster({}) is a file of one line that the
  // report counts as 0 driver lines.
  std::string text = "ROSTER FOR THE TEST" + CRLF;
  for (const std::string& car : cars) text += testing::driverLine(car, VALUES) + CRLF;
  return text;
}

// Ends every line with CR LF, the last one too. A case that needs another ending adds it by hand:
// lines({S4, S12}) + S7 leaves the last line open, and a line feed alone after a line makes the
// ending that the programs refuse.
std::string lines(std::initializer_list<std::string> settingsLines) {
  std::string text;
  for (const std::string& line : settingsLines) text += line + CRLF;
  return text;
}

// The layout is fixed by columns: "CARNO " in 1-6, the car number right-aligned in 7-8, the chance
// in 9-14, the percentage in 15-20 and the direction in 21. Here that gives car 4, chance 3,
// percentage 12 and direction B. One blank more or less moves every later value into the wrong
// columns, so keep the spacing when editing these strings.
const std::string S4 = "CARNO  4     3    12B";
// A chance of 0 in column 14 is a proper setting and gives no finding. The same 0 is reported when
// it only comes from a digit standing in another column.
const std::string S12 = "CARNO 12     0     5E";
const std::string S7 = "CARNO  7     1    13W";
// Kept out of IN_STEP. It serves the cases where car 9 has a good line of its own beside a
// mistyped or a copied one.
const std::string S9 = "CARNO  9     2     6B";
// The order is that of roster({" 4", "12", " 7"}), not of the numbers, because settings lines are
// paired with driver lines by position.
const std::string IN_STEP = lines({S4, S12, S7});
// These three bytes push the first line three columns to the right. Before S4, columns 7-8 then
// hold "NO", the 4 lands in column 11 inside the chance, the 3 in column 17 inside the percentage,
// and "12B" in columns 22-24, which are not read. One mark therefore accounts for all 7 findings
// that follow its own.
const std::string BOM = "\xEF\xBB\xBF";

// The first text is the settings file's name, under which the test also places the file. The
// second is the command that the report tells the user to run.
const FieldCheckNames ADJUSTER = {"TUNEPICK.TXT", "TUNEPICK --update"};
// With this pair the report has to name PITPREP2.TXT wherever it would name TUNEPICK.TXT, and the
// command has to carry the file name too.
const FieldCheckNames EVENER = {"PITPREP2.TXT", "TUNEPICK --update PITPREP2.TXT"};

// One run of the check: the two files going in, and the report, error text and exit code that must
// come out. The members with defaults stand last, so a case that expects findings from
// TUNEPICK.TXT can end after its report.
struct CheckCase {
  std::string name;
  std::string roster;
  // Only some columns of a value count, which the cases work out by hand. The chance is read from
  // column 14 alone, so "    12" reads 2 and "    3 " reads 0. The percentage is read from columns
  // 19-20, so "   150" reads 50 and "    5 " reads 0.
  std::string settings;
  // The report in its fixed order: findings about line ends or a byte-order mark, then findings
  // line by line, then the facts under "By car number:", the advice to update, and the totals. The
  // facts by car number are not counted as findings: with a car removed there are 2 findings,
  // though a third line names car 12 again.
  std::string out;
  // Stays empty whenever a report is written. The cases that fill it have a file that is missing
  // or cannot be read, and they expect an empty report.
  std::string err = "";
  // Findings and unreadable files both end with 1. Only a report of 0 findings ends with 0.
  int exitCode = 1;
  const FieldCheckNames* names = &ADJUSTER;
};

// Some rules show only by comparing cases. After a line that ends with LF alone, lines are no
// longer paired and the part by car number is left out; if that line is in the settings file, its
// columns are not examined from there on either. Cars that share a number are matched in their
// order, so 7, 7, 4 against 7, 4, 7 counts as the same cars in another order. A line that reads as
// a car only because of a typing slip does not become that car's line: "090" reads as 09, yet car
// 9 keeps its own.
const CheckCase CASES[] = {
    {"in step", roster({" 4", "12", " 7"}), IN_STEP,
     "3 driver lines in DRIVERS3.TXT, 3 lines in TUNEPICK.TXT, 0 findings\n", "", 0},
    {"negative and limit answers as TUNEPICK writes them", roster({" 4", "12", " 7"}),
     lines({"CARNO  4    -3    -5B", "CARNO 12   -10   -50W", "CARNO  7     9    99E"}),
     "3 driver lines in DRIVERS3.TXT, 3 lines in TUNEPICK.TXT, 0 findings\n", "", 0},
    {"a last settings line without CR LF", roster({" 4", "12", " 7"}), lines({S4, S12}) + S7,
     "3 driver lines in DRIVERS3.TXT, 3 lines in TUNEPICK.TXT, 0 findings\n", "", 0},
    {"a car removed", roster({" 4", " 7"}), IN_STEP,
     "TUNEPICK.TXT:2: car 12, but DRIVERS3.TXT:3 is car 7\n"
     "TUNEPICK.TXT:3: car 7 comes after the last driver line of DRIVERS3.TXT: never read\n"
     "By car number:\n"
     "TUNEPICK.TXT:2: car 12 is no longer in DRIVERS3.TXT\n"
     "TUNEPICK --update puts TUNEPICK.TXT in step with DRIVERS3.TXT.\n"
     "2 driver lines in DRIVERS3.TXT, 3 lines in TUNEPICK.TXT, 2 findings\n"},
    {"a car added", roster({" 4", " 9", "12", " 7"}), IN_STEP,
     "TUNEPICK.TXT:2: car 12, but DRIVERS3.TXT:3 is car 9\n"
     "TUNEPICK.TXT:3: car 7, but DRIVERS3.TXT:4 is car 12\n"
     "DRIVERS3.TXT:5: car 7 has no line in TUNEPICK.TXT, which ends before it: reads no "
     "settings, this car never changes\n"
     "By car number:\n"
     "DRIVERS3.TXT:3: car 9 has no line in TUNEPICK.TXT\n"
     "TUNEPICK --update puts TUNEPICK.TXT in step with DRIVERS3.TXT.\n"
     "4 driver lines in DRIVERS3.TXT, 3 lines in TUNEPICK.TXT, 3 findings\n"},
    {"two cars swapped", roster({" 4", " 7", "12"}), IN_STEP,
     "TUNEPICK.TXT:2: car 12, but DRIVERS3.TXT:3 is car 7\n"
     "TUNEPICK.TXT:3: car 7, but DRIVERS3.TXT:4 is car 12\n"
     "The same cars in another order: TUNEPICK --update puts TUNEPICK.TXT in the order of "
     "DRIVERS3.TXT.\n"
     "3 driver lines in DRIVERS3.TXT, 3 lines in TUNEPICK.TXT, 2 findings\n"},
    {"cars that share a number, matched in their order", roster({" 7", " 7", " 4"}),
     lines({"CARNO  7     1     5B", "CARNO  4     3    12B", "CARNO  7     0     9W"}),
     "PITPREP2.TXT:2: car 4, but DRIVERS3.TXT:3 is car 7\n"
     "PITPREP2.TXT:3: car 7, but DRIVERS3.TXT:4 is car 4\n"
     "The same cars in another order: TUNEPICK --update PITPREP2.TXT puts PITPREP2.TXT in the "
     "order of DRIVERS3.TXT.\n"
     "3 driver lines in DRIVERS3.TXT, 3 lines in PITPREP2.TXT, 2 findings\n",
     "", 1, &EVENER},
    {"each value where it is not read", roster({" 4", "12", " 7", "31", "88", " 9"}),
     lines({"CARNO  4    3     12B", "CARNO 12     0    5 E", "CARNO  7     1    13w",
            "CARNO 31     1    13 W\x1b", "CARNO 88    12    13B", "CARNO 9      1    13B"}),
     "TUNEPICK.TXT:1: chance \"    3 \" in columns 9-14 is read from column 14 alone: reads 0: "
     "this car never changes\n"
     "TUNEPICK.TXT:2: percentage \"    5 \" in columns 15-20 is read from columns 19-20 alone: "
     "reads 0: a car drawn for a change keeps its values\n"
     "TUNEPICK.TXT:3: direction \"w\" in column 21 is not B, W or E: counts as better (B)\n"
     "TUNEPICK.TXT:4: no direction in column 21: counts as better (B)\n"
     "TUNEPICK.TXT:4: \"W\\x1B\" in columns 22-23 is not read\n"
     "TUNEPICK.TXT:5: chance \"    12\" in columns 9-14 is read from column 14 alone: reads 2: "
     "one chance in 2\n"
     "TUNEPICK.TXT:6: car \"9 \", but DRIVERS3.TXT:7 is car 9\n"
     "TUNEPICK.TXT:6: car number \"9 \" is not right-aligned in columns 7-8: reads 0\n"
     "By car number:\n"
     "DRIVERS3.TXT:2: car 4 has no line in TUNEPICK.TXT as TUNEPICK writes one\n"
     "DRIVERS3.TXT:3: car 12 has no line in TUNEPICK.TXT as TUNEPICK writes one\n"
     "DRIVERS3.TXT:4: car 7 has no line in TUNEPICK.TXT as TUNEPICK writes one\n"
     "DRIVERS3.TXT:5: car 31 has no line in TUNEPICK.TXT as TUNEPICK writes one\n"
     "DRIVERS3.TXT:6: car 88 has no line in TUNEPICK.TXT as TUNEPICK writes one\n"
     "DRIVERS3.TXT:7: car 9 has no line in TUNEPICK.TXT\n"
     "TUNEPICK --update puts TUNEPICK.TXT in step with DRIVERS3.TXT.\n"
     "6 driver lines in DRIVERS3.TXT, 6 lines in TUNEPICK.TXT, 8 findings\n"},
    {"a percentage of three digits and a direction one column late", roster({" 4", "12"}),
     lines({"CARNO  4     1   150B", "CARNO 12     1     5 E"}),
     "TUNEPICK.TXT:1: percentage \"   150\" in columns 15-20 is read from columns 19-20 alone: "
     "reads 50\n"
     "TUNEPICK.TXT:2: no direction in column 21: counts as better (B)\n"
     "TUNEPICK.TXT:2: \"E\" in column 22 is not read\n"
     "By car number:\n"
     "DRIVERS3.TXT:2: car 4 has no line in TUNEPICK.TXT as TUNEPICK writes one\n"
     "DRIVERS3.TXT:3: car 12 has no line in TUNEPICK.TXT as TUNEPICK writes one\n"
     "TUNEPICK --update puts TUNEPICK.TXT in step with DRIVERS3.TXT.\n"
     "2 driver lines in DRIVERS3.TXT, 2 lines in TUNEPICK.TXT, 3 findings\n"},
    {"LF alone in the settings file: paired up to that line, not from it on",
     roster({" 7", "12", " 4"}), S4 + CRLF + "CARNO 12     0    5 E\n" + S7 + CRLF,
     "TUNEPICK.TXT:2: line ends with LF alone: the programs refuse the file; save it with CR LF "
     "line ends\n"
     "TUNEPICK.TXT:1: car 4, but DRIVERS3.TXT:2 is car 7\n"
     "3 driver lines in DRIVERS3.TXT, 3 lines in TUNEPICK.TXT, 2 findings\n"},
    {"LF alone in the roster: paired up to that line, the settings columns all read",
     roster({" 7", "12"}) + "END OF THE FIELD\n" + testing::driverLine(" 4", VALUES) + CRLF,
     lines({S4, "CARNO 12     0    5 E", S7}),
     "DRIVERS3.TXT:4: line ends with LF alone: the programs refuse the file; save it with CR LF "
     "line ends\n"
     "TUNEPICK.TXT:1: car 4, but DRIVERS3.TXT:2 is car 7\n"
     "TUNEPICK.TXT:2: percentage \"    5 \" in columns 15-20 is read from columns 19-20 alone: "
     "reads 0: a car drawn for a change keeps its values\n"
     "3 driver lines in DRIVERS3.TXT, 3 lines in TUNEPICK.TXT, 3 findings\n"},
    {"a DEL byte in column 21, quoted as a byte", roster({" 4"}),
     lines({"CARNO  4     3    12\x7F"}),
     "TUNEPICK.TXT:1: direction \"\\x7F\" in column 21 is not B, W or E: counts as better (B)\n"
     "By car number:\n"
     "DRIVERS3.TXT:2: car 4 has no line in TUNEPICK.TXT as TUNEPICK writes one\n"
     "TUNEPICK --update puts TUNEPICK.TXT in step with DRIVERS3.TXT.\n"
     "1 driver line in DRIVERS3.TXT, 1 line in TUNEPICK.TXT, 1 finding\n"},
    {"exactly one finding: exit 1", roster({" 4", "12"}), lines({S4}),
     "DRIVERS3.TXT:3: car 12 has no line in TUNEPICK.TXT, which ends before it: reads no "
     "settings, this car never changes\n"
     "By car number:\n"
     "DRIVERS3.TXT:3: car 12 has no line in TUNEPICK.TXT\n"
     "TUNEPICK --update puts TUNEPICK.TXT in step with DRIVERS3.TXT.\n"
     "2 driver lines in DRIVERS3.TXT, 1 line in TUNEPICK.TXT, 1 finding\n"},
    {"blanks after column 21: not as TUNEPICK writes the line", roster({" 4"}),
     lines({"CARNO  4     2     4W   "}),
     "TUNEPICK.TXT:1: blanks after column 21 are not read: TUNEPICK --update does not keep this "
     "line\n"
     "By car number:\n"
     "DRIVERS3.TXT:2: car 4 has no line in TUNEPICK.TXT as TUNEPICK writes one\n"
     "TUNEPICK --update puts TUNEPICK.TXT in step with DRIVERS3.TXT.\n"
     "1 driver line in DRIVERS3.TXT, 1 line in TUNEPICK.TXT, 1 finding\n"},
    {"an empty settings line", roster({}), CRLF,
     "TUNEPICK.TXT:1: no car number comes after the last driver line of DRIVERS3.TXT: never "
     "read\n"
     "TUNEPICK.TXT:1: empty line: reads as car 0 with chance 0: this car never changes\n"
     "TUNEPICK --update puts TUNEPICK.TXT in step with DRIVERS3.TXT.\n"
     "0 driver lines in DRIVERS3.TXT, 1 line in TUNEPICK.TXT, 2 findings\n"},
    // Hand edits: a car number typed with one digit too many reads as another car of the
    // roster; a line copied twice. Neither lends its settings to another car.
    {"car 90 typed 090 reads as car 9: its own findings, car 9 keeps its line",
     roster({" 4", "90", " 9"}), lines({S4, "CARNO 090    5     3W", S9}),
     "TUNEPICK.TXT:2: car 09, but DRIVERS3.TXT:3 is car 90\n"
     "TUNEPICK.TXT:2: car number \"09\" in columns 7-8 is not as DRIVERS3.TXT writes car 9 "
     "(\" 9\"): TUNEPICK --update does not keep this line\n"
     "TUNEPICK.TXT:2: chance \"0    5\" in columns 9-14 is read from column 14 alone: reads 5: "
     "one chance in 5\n"
     "By car number:\n"
     "DRIVERS3.TXT:3: car 90 has no line in TUNEPICK.TXT\n"
     "TUNEPICK --update puts TUNEPICK.TXT in step with DRIVERS3.TXT.\n"
     "3 driver lines in DRIVERS3.TXT, 3 lines in TUNEPICK.TXT, 3 findings\n"},
    {"a line copied twice: one line too many for its car", roster({" 4", " 9", " 7"}),
     lines({S4, S9, S9, S7}),
     "TUNEPICK.TXT:3: car 9, but DRIVERS3.TXT:4 is car 7\n"
     "TUNEPICK.TXT:4: car 7 comes after the last driver line of DRIVERS3.TXT: never read\n"
     "By car number:\n"
     "TUNEPICK.TXT:3: a second line for car 9 (DRIVERS3.TXT has 1 car 9)\n"
     "TUNEPICK --update puts TUNEPICK.TXT in step with DRIVERS3.TXT.\n"
     "3 driver lines in DRIVERS3.TXT, 4 lines in TUNEPICK.TXT, 2 findings\n"},
    {"the tag and a car number written otherwise than the roster writes them", roster({" 7", "12"}),
     lines({"CARN0  7     1    13W", "CARNO 07     1    13W"}),
     "TUNEPICK.TXT:1: columns 1-6 hold \"CARN0 \", not \"CARNO \": TUNEPICK --update does not "
     "keep this line\n"
     "TUNEPICK.TXT:2: car 07, but DRIVERS3.TXT:3 is car 12\n"
     "TUNEPICK.TXT:2: car number \"07\" in columns 7-8 is not as DRIVERS3.TXT writes car 7 "
     "(\" 7\"): TUNEPICK --update does not keep this line\n"
     "By car number:\n"
     "DRIVERS3.TXT:2: car 7 has no line in TUNEPICK.TXT as TUNEPICK writes one\n"
     "DRIVERS3.TXT:3: car 12 has no line in TUNEPICK.TXT\n"
     "TUNEPICK --update puts TUNEPICK.TXT in step with DRIVERS3.TXT.\n"
     "2 driver lines in DRIVERS3.TXT, 2 lines in TUNEPICK.TXT, 3 findings\n"},
    {"a byte-order mark before the roster", BOM + roster({" 4", "12", " 7"}), IN_STEP,
     "DRIVERS3.TXT:1: begins with a UTF-8 byte-order mark: the first line reads shifted by 3 "
     "columns; save it without BOM (ANSI)\n"
     "3 driver lines in DRIVERS3.TXT, 3 lines in TUNEPICK.TXT, 1 finding\n"},
    {"a byte-order mark before the settings: the first line shifted by three columns",
     roster({" 4", "12", " 7"}), BOM + IN_STEP,
     "TUNEPICK.TXT:1: begins with a UTF-8 byte-order mark: the first line reads shifted by 3 "
     "columns; save it without BOM (ANSI)\n"
     "TUNEPICK.TXT:1: car \"NO\", but DRIVERS3.TXT:2 is car 4\n"
     "TUNEPICK.TXT:1: columns 1-6 hold \"\\xEF\\xBB\\xBFCAR\", not \"CARNO \": TUNEPICK --update "
     "does not keep this line\n"
     "TUNEPICK.TXT:1: car number \"NO\" is not right-aligned in columns 7-8: reads 0\n"
     "TUNEPICK.TXT:1: chance \"  4   \" in columns 9-14 is read from column 14 alone: reads 0: "
     "this car never changes\n"
     "TUNEPICK.TXT:1: percentage \"  3   \" in columns 15-20 is read from columns 19-20 alone: "
     "reads 0: a car drawn for a change keeps its values\n"
     "TUNEPICK.TXT:1: no direction in column 21: counts as better (B)\n"
     "TUNEPICK.TXT:1: \"12B\" in columns 22-24 is not read\n"
     "By car number:\n"
     "DRIVERS3.TXT:2: car 4 has no line in TUNEPICK.TXT\n"
     "TUNEPICK --update puts TUNEPICK.TXT in step with DRIVERS3.TXT.\n"
     "3 driver lines in DRIVERS3.TXT, 3 lines in TUNEPICK.TXT, 8 findings\n"},
    {"no settings file", roster({" 4"}), MISSING, "",
     "TUNEPICK.TXT: there is no such file in this folder; run TUNEPICK --update\n"},
    {"no roster", MISSING, IN_STEP, "",
     "DRIVERS3.TXT: there is no such file in this folder; copy the simulation's roster to "
     "DRIVERS3.TXT here\n"},
    {"a settings file that cannot be read", roster({" 4"}), FOLDER, "",
     "TUNEPICK.TXT: cannot be read; check that it is a file and that you may read it\n"},
};

// Puts one input of a case into the run's folder, where name is the file name the check will look
// for.
void place(ProgramRun& run, const std::string& name, const std::string& bytes) {
  if (bytes == MISSING) return;
  if (bytes == FOLDER) {
    // A folder under the file's name is there but gives no bytes, which leads to "cannot be read"
    // and not to "no such file".
    std::filesystem::create_directory(run.folder() / name);
    return;
  }
  run.writeFile(name, bytes);
}

TEST(FieldCheck, ReportsEachFindingWithItsLinesAndLeavesTheFolderAsItWas) {
  for (const CheckCase& c : CASES) {
    // Each case has a run of its own. place() writes nothing for MISSING, so a file left by an
    // earlier case would hide the error that is expected.
    ProgramRun run;
    place(run, "DRIVERS3.TXT", c.roster);
    place(run, std::string(c.names->settingsName), c.settings);
    // Hidden outputs of a run that has ended: a run that writes removes them, a check must not.
    run.writeFile(".DRIVERS2.TXT.999999999.AbCdE1", "LEFT BY A KILLED RUN");
    run.writeFile(".TUNEPICK.TXT.999999999.AbCdE1", "LEFT BY A KILLED RUN");
    // An earlier result under its final name. The check reports on the other two files and must
    // leave this one alone as well.
    run.writeFile("DRIVERS2.TXT", "OLD WORKING ROSTER" + CRLF);
    // Taken after the last file is placed and before the check, so that any difference found later
    // comes from checkField.
    auto before = run.folderState();
    std::string out;
    std::string err;
    // c.name is added to each expectation because all cases share these lines; the loop goes on
    // after a failure and shows every case that differs.
    EXPECT_EQ(checkField(run.folder().string(), *c.names, out, err), c.exitCode) << c.name;
    EXPECT_EQ(out, c.out) << c.name;
    EXPECT_EQ(err, c.err) << c.name;
    // Holds for the failing cases too: a missing or unreadable file must not make the check create
    // or remove anything.
    EXPECT_EQ(run.folderState(), before) << c.name;
  }
}

// However many lines are wrong, the report writes the first 1,000 findings and the first 1,000
// facts by car number; the counts stay exact.
TEST(FieldCheck, WritesTheFirstThousandFindingsAndCountsEveryOne) {
  ProgramRun run;
  // One driver line against 1200 settings lines: only the first can be paired, and the others come
  // after the last driver line.
  run.writeFile("DRIVERS3.TXT", roster({" 4"}));
  std::string settings;
  // The 3 stands in column 13, one too early, so column 14 is blank and the chance reads 0. That
  // adds a second finding to every line, 2400 in all.
  for (int line = 0; line < 1200; ++line) settings += "CARNO 55    3     12B" + CRLF;
  run.writeFile("TUNEPICK.TXT", settings);
  std::string out;
  std::string err;
  EXPECT_EQ(checkField(run.folder().string(), ADJUSTER, out, err), 1);
  EXPECT_EQ(err, "");
  std::vector<std::string> report;
  // Cuts the report into lines without their line feeds. It relies on the report ending with a
  // line feed, as the expected texts in CASES do: the last end + 1 is then out.size() and the loop
  // stops.
  for (std::size_t start = 0, end = 0; start < out.size(); start = end + 1) {
    end = out.find('\n', start);
    report.push_back(out.substr(start, end - start));
  }
  // Each line two findings: the pairing (the first one's car, then every line past the roster)
  // and its chance. The 1,000th is the chance of line 500.
  ASSERT_EQ(report.size(), 1000u + 1 + 1 + 1000 + 1 + 1 + 1) << out.substr(out.size() - 500);
  EXPECT_EQ(report[0], "TUNEPICK.TXT:1: car 55, but DRIVERS3.TXT:2 is car 4");
  EXPECT_EQ(report[999],
            "TUNEPICK.TXT:500: chance \"    3 \" in columns 9-14 is read from column 14 alone: "
            "reads 0: this car never changes");
  // 2400 findings less the 1000 written.
  EXPECT_EQ(report[1000], "and 1400 more findings");
  EXPECT_EQ(report[1001], "By car number:");
  EXPECT_EQ(report[1002], "TUNEPICK.TXT:1: car 55 is no longer in DRIVERS3.TXT");
  EXPECT_EQ(report[2001], "TUNEPICK.TXT:1000: car 55 is no longer in DRIVERS3.TXT");
  // There are 1201 facts: 1200 lines for car 55, and car 4 of the roster, which has no line. The
  // settings lines come first, so the 201 left out are 200 of those and car 4.
  EXPECT_EQ(report[2002], "and 201 more");
  // Index 2003, passed over here, is the advice to update. The totals must give the full numbers,
  // not those cut at 1000.
  EXPECT_EQ(report[2004],
            "1 driver line in DRIVERS3.TXT, 1200 lines in TUNEPICK.TXT, 2400 findings");
}

}  // namespace
}  // namespace rosterprep
