#include "common/reports/roster_changes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/reports/report_lines.h"
#include "common/testing/driver_line.h"
#include "common/testing/program_run.h"

namespace rosterprep {
namespace {

using testing::ProgramRun;

const std::string CRLF = "\r\n";
const std::string MISSING = "<no such file>";
const std::string BEFORE = "700 740 600 640 500 540 400 600";

struct Car {
  std::string number;
  std::string values;
  std::string name = "Dusty Carburetti";
  std::string rest = " 12 7 RX";  // past the first piece of the line
};

// A header line, then one driver line for each car: the k-th car stands on line k + 1.
std::string roster(const std::vector<Car>& cars, const std::string& lineEnd = CRLF) {
  std::string text = "ROSTER FOR THE TEST" + lineEnd;
  for (const Car& car : cars) {
    testing::DriverLineForm form;
    form.rest = car.rest;
    text += testing::driverLine(car.number, testing::driverValues(car.values), car.name, form) +
            lineEnd;
  }
  return text;
}

// `count` comment lines.
std::string filler(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "; A COMMENT LINE" + CRLF;
  return text;
}

// `text` with the value fields 1, 3 and 5 of its line 2 written as three columns each.
std::string withFields135(std::string text, const std::string& field1, const std::string& field3,
                          const std::string& field5) {
  std::size_t line2 = text.find(CRLF) + CRLF.size();
  text.replace(line2 + 16, 3, field1);
  text.replace(line2 + 24, 3, field3);
  text.replace(line2 + 32, 3, field5);
  return text;
}

// The CSV form's header row: the line, the car, then old, new and change for each field.
const std::string CSV_HEADER =
    "line,car number,driver name,"
    "performance 1 low old,performance 1 low new,performance 1 low change %,"
    "performance 1 high old,performance 1 high new,performance 1 high change %,"
    "performance 2 low old,performance 2 low new,performance 2 low change %,"
    "performance 2 high old,performance 2 high new,performance 2 high change %,"
    "performance 3 low old,performance 3 low new,performance 3 low change %,"
    "performance 3 high old,performance 3 high new,performance 3 high change %,"
    "aggression low old,aggression low new,aggression low change %,"
    "aggression high old,aggression high new,aggression high change %\r\n";

const std::string TWO_CARS = roster({{" 4", BEFORE}, {"12", BEFORE, "Rusty Lugnut"}});
const std::string CAR_4_BETTER =
    roster({{" 4", "770 814 660 704 450 486 400 600"}, {"12", BEFORE, "Rusty Lugnut"}});
const std::string CAR_4_BETTER_REPORT =
    "DRIVERS2.TXT:2: car 4, Dusty Carburetti\n"
    "  performance 1 low   700 ->  770   +10.0%\n"
    "  performance 1 high  740 ->  814   +10.0%\n"
    "  performance 2 low   600 ->  660   +10.0%\n"
    "  performance 2 high  640 ->  704   +10.0%\n"
    "  performance 3 low   500 ->  450   -10.0%\n"
    "  performance 3 high  540 ->  486   -10.0%\n";

// `count` cars (a multiple of 3), every one changed: the first third better, the next worse,
// the last evened (field 1 up, field 2 down), the first car's aggression raised too; and the
// report of it.
std::string carsInThirds(int count, bool changed) {
  std::vector<Car> cars;
  for (int i = 0; i < count; ++i) {
    std::string values = BEFORE;
    if (changed) {
      values = i < count / 3       ? "770 740 600 640 500 540 400 600"
               : i < 2 * count / 3 ? "630 740 600 640 500 540 400 600"
                                   : "770 666 600 640 500 540 400 600";
      if (i == 0) values = "770 740 600 640 500 540 401 600";
    }
    cars.push_back({" 4", values});
  }
  return roster(cars);
}
std::string carsInThirdsReport(int count) {
  std::string report;
  for (int i = 0; i < count; ++i) {
    bool worse = i >= count / 3 && i < 2 * count / 3;
    report += "DRIVERS2.TXT:" + std::to_string(i + 2) + ": car 4, Dusty Carburetti\n";
    report += worse ? "  performance 1 low   700 ->  630   -10.0%\n"
                    : "  performance 1 low   700 ->  770   +10.0%\n";
    if (i >= 2 * count / 3) report += "  performance 1 high  740 ->  666   -10.0%\n";
    if (i == 0) report += "  aggression low      400 ->  401    +0.3%\n";
  }
  return report;
}

struct ChangesCase {
  std::string name;
  std::string master;
  std::string working;
  std::string out;
  std::string err = "";
  int exitCode = 0;
  ChangesForm form = ChangesForm::text;
};

const ChangesCase CASES[] = {
    {"nothing changed", TWO_CARS, TWO_CARS,
     "2 driver lines, 0 changed: 0 better, 0 worse, 0 evened; aggression same\n"},
    {"one car better", TWO_CARS, CAR_4_BETTER,
     CAR_4_BETTER_REPORT +
         "2 driver lines, 1 changed: 1 better, 0 worse, 0 evened; aggression same\n"},
    {"one car worse", TWO_CARS,
     roster({{" 4", BEFORE}, {"12", "630 666 540 576 550 594 400 600", "Rusty Lugnut"}}),
     "DRIVERS2.TXT:3: car 12, Rusty Lugnut\n"
     "  performance 1 low   700 ->  630   -10.0%\n"
     "  performance 1 high  740 ->  666   -10.0%\n"
     "  performance 2 low   600 ->  540   -10.0%\n"
     "  performance 2 high  640 ->  576   -10.0%\n"
     "  performance 3 low   500 ->  550   +10.0%\n"
     "  performance 3 high  540 ->  594   +10.0%\n"
     "2 driver lines, 1 changed: 0 better, 1 worse, 0 evened; aggression same\n"},
    // The evener pulls each value toward the field's average and raises the aggression ranges;
    // a car whose values already stand at the average keeps them, but not its aggression.
    {"the evener's evening and raised aggression",
     roster({{" 4", "800 840 500 540 600 640 300 450"},
             {"12", "600 640 700 740 400 440 500 700", "Rusty Lugnut"},
             {" 7", "700 740 600 640 500 540 400 600", "Misty Chicane"}}),
     roster({{" 4", "725 765 575 615 525 565 750 862"},
             {"12", "675 715 625 665 475 515 833 925", "Rusty Lugnut"},
             {" 7", "700 740 600 640 500 540 800 900", "Misty Chicane"}}),
     "DRIVERS2.TXT:2: car 4, Dusty Carburetti\n"
     "  performance 1 low   800 ->  725    -9.4%\n"
     "  performance 1 high  840 ->  765    -8.9%\n"
     "  performance 2 low   500 ->  575   +15.0%\n"
     "  performance 2 high  540 ->  615   +13.9%\n"
     "  performance 3 low   600 ->  525   -12.5%\n"
     "  performance 3 high  640 ->  565   -11.7%\n"
     "  aggression low      300 ->  750  +150.0%\n"
     "  aggression high     450 ->  862   +91.6%\n"
     "DRIVERS2.TXT:3: car 12, Rusty Lugnut\n"
     "  performance 1 low   600 ->  675   +12.5%\n"
     "  performance 1 high  640 ->  715   +11.7%\n"
     "  performance 2 low   700 ->  625   -10.7%\n"
     "  performance 2 high  740 ->  665   -10.1%\n"
     "  performance 3 low   400 ->  475   +18.8%\n"
     "  performance 3 high  440 ->  515   +17.0%\n"
     "  aggression low      500 ->  833   +66.6%\n"
     "  aggression high     700 ->  925   +32.1%\n"
     "DRIVERS2.TXT:4: car 7, Misty Chicane\n"
     "  aggression low      400 ->  800  +100.0%\n"
     "  aggression high     600 ->  900   +50.0%\n"
     "3 driver lines, 3 changed: 0 better, 0 worse, 2 evened; aggression changed\n"},
    // "  7" is 7 to the report, "095" and " 95" the same number; from 0 there is no percentage.
    {"values written \"  7\", \"095\" and \"  0\"",
     withFields135(roster({{" 4", BEFORE}}), "  7", "095", "  0"),
     withFields135(roster({{" 4", BEFORE}}), "  8", " 95", "  2"),
     "DRIVERS2.TXT:2: car 4, Dusty Carburetti\n"
     "  performance 1 low     7 ->    8   +14.3%\n"
     "  performance 3 low     0 ->    2        -\n"
     "1 driver line, 1 changed: 0 better, 0 worse, 1 evened; aggression same\n"},
    {"a car put in the roster after the run: the lines do not pair",
     roster({{" 4", BEFORE}, {" 9", BEFORE, "Lefty Apex"}, {"12", BEFORE, "Rusty Lugnut"}}),
     CAR_4_BETTER,
     CAR_4_BETTER_REPORT +
         "DRIVERS2.TXT:3: car 12, but DRIVERS3.TXT:3 is car 9\n"
         "DRIVERS3.TXT:4: has no line in DRIVERS2.TXT, which ends before it\n"
         "2 driver lines, 1 changed: 1 better, 0 worse, 0 evened; aggression same\n",
     "", 1},
    {"a car taken out after the run, and a line that is no driver line",
     roster({{" 4", BEFORE}}) + "; END" + CRLF, TWO_CARS,
     "DRIVERS2.TXT:3: car 12, but DRIVERS3.TXT:3 is no driver line\n"
     "2 driver lines, 0 changed: 0 better, 0 worse, 0 evened; aggression same\n",
     "", 1},
    {"a name and the rest of a line changed: more than the values", TWO_CARS,
     roster({{" 4", BEFORE, "Dusty Carburetta"}, {"12", BEFORE, "Rusty Lugnut", " 12 8 RX"}}),
     "DRIVERS2.TXT:2: car 4 differs from DRIVERS3.TXT:2 in more than its values\n"
     "DRIVERS2.TXT:3: car 12 differs from DRIVERS3.TXT:3 in more than its values\n"
     "2 driver lines, 0 changed: 0 better, 0 worse, 0 evened; aggression same\n",
     "", 1},
    {"DRIVERS2.TXT with LF line ends", TWO_CARS,
     roster({{" 4", BEFORE}, {"12", BEFORE, "Rusty Lugnut"}}, "\n"),
     "DRIVERS2.TXT:1: line ends with LF alone: save it with CR LF line ends\n"
     "0 driver lines, 0 changed: 0 better, 0 worse, 0 evened; aggression same\n",
     "", 1},
    // One line would pass 79 columns: the summary goes on on a second line.
    {"three-digit counts: the summary on two lines", carsInThirds(300, false),
     carsInThirds(300, true),
     carsInThirdsReport(300) + "300 driver lines, 300 changed: 100 better, 100 worse, 100 evened;\n"
                               "aggression changed\n"},
    // Line numbers of four digits make a finding pass 79 columns: it goes on on a second line.
    {"a finding past 79 columns, broken at a blank",
     filler(1200) + roster({{"12", BEFORE, "Rusty Lugnut"}}),
     filler(1200) + roster({{"12", BEFORE, "Rusty Lugnet"}}),
     "DRIVERS2.TXT:1202: car 12 differs from DRIVERS3.TXT:1202 in more than its\n"
     "  values\n"
     "1 driver line, 0 changed: 0 better, 0 worse, 0 evened; aggression same\n",
     "", 1},
    {"no DRIVERS2.TXT", TWO_CARS, MISSING, "",
     "DRIVERS2.TXT: there is no such file in this folder; run adjuster or evener first\n", 1},
    {"no DRIVERS3.TXT", MISSING, TWO_CARS, "",
     "DRIVERS3.TXT: there is no such file in this folder; copy the simulation's roster to "
     "DRIVERS3.TXT here\n",
     1},
    // RFC 4180: a name with a comma or a quote in quotes, its quotes doubled; CR LF after each
    // row; empty where a field did not change.
    {"as CSV", roster({{" 4", BEFORE, "Dusty \"Fuel\" Carburetti, Jr"}, {"12", BEFORE}}),
     roster({{" 4", "770 814 660 704 450 486 400 600", "Dusty \"Fuel\" Carburetti, Jr"},
             {"12", "700 740 600 640 500 540 401 600"}}),
     CSV_HEADER +
         "2,4,\"Dusty \"\"Fuel\"\" Carburetti, Jr\",700,770,10.0,740,814,10.0,600,660,10.0,640,704,"
         "10.0,500,450,-10.0,540,486,-10.0,,,,,,\r\n"
         "3,12,Dusty Carburetti,,,,,,,,,,,,,,,,,,,400,401,0.3,,,\r\n",
     "", 0, ChangesForm::csv},
    {"as CSV, lines that do not pair named on standard error", TWO_CARS, roster({{" 4", BEFORE}}),
     CSV_HEADER, "DRIVERS3.TXT:3: has no line in DRIVERS2.TXT, which ends before it\n", 1,
     ChangesForm::csv},
};

void place(ProgramRun& run, const std::string& name, const std::string& bytes) {
  if (bytes != MISSING) run.writeFile(name, bytes);
}

TEST(RosterChanges, ReportsEachChangedDriverLineAndLeavesTheFolderAsItWas) {
  for (const ChangesCase& c : CASES) {
    ProgramRun run;
    place(run, "DRIVERS3.TXT", c.master);
    place(run, "DRIVERS2.TXT", c.working);
    run.writeFile("TUNEPICK.TXT", "CARNO  4     1     1B" + CRLF);
    run.writeFile(".DRIVERS2.TXT.rosterprep-AbCdE1", "LEFT BY A KILLED RUN");
    auto before = run.folderState();
    ReportOutput output;
    std::string err;
    EXPECT_EQ(reportRosterChanges(run.folder().string(), c.form, output, err), c.exitCode)
        << c.name;
    const std::string& out = output.held();
    EXPECT_EQ(out, c.out) << c.name;
    EXPECT_EQ(err, c.err) << c.name;
    EXPECT_EQ(run.folderState(), before) << c.name;
    for (std::size_t start = 0, end = 0; c.form == ChangesForm::text && start < out.size();
         start = end + 1) {
      end = out.find('\n', start);
      EXPECT_LE(end - start, 79u) << c.name << ": " << out.substr(start, end - start);
    }
  }
}

// What a writer was handed: each block's size, all the bytes, and whether the end was marked.
struct HandedOn {
  std::vector<std::size_t> blocks;
  std::string bytes;
  bool ended = false;
  int failWith = 0;  // the error the writer gives, 0 to take everything

  static int take(void* context, std::string_view bytes, bool last) {
    auto& handed = *static_cast<HandedOn*>(context);
    handed.blocks.push_back(bytes.size());
    handed.bytes += bytes;
    handed.ended = handed.ended || last;
    return handed.failWith;
  }
};

// A report longer than a block goes out a block at a time as it is made, the same bytes as the
// report made whole; the reading before it writes nothing.
TEST(RosterChanges, ALongReportGoesOutABlockAtATime) {
  ProgramRun run;
  run.writeFile("DRIVERS3.TXT", carsInThirds(1500, false));
  run.writeFile("DRIVERS2.TXT", carsInThirds(1500, true));
  ReportOutput whole;
  std::string err;
  ASSERT_EQ(reportRosterChanges(run.folder().string(), ChangesForm::text, whole, err), 0);
  ASSERT_GT(whole.held().size(), 2 * ReportOutput::BLOCK_BYTES);
  HandedOn handed;
  ReportOutput output(HandedOn::take, &handed);
  EXPECT_EQ(reportRosterChanges(run.folder().string(), ChangesForm::text, output, err), 0);
  EXPECT_TRUE(output.finish());
  EXPECT_EQ(handed.bytes, whole.held());
  EXPECT_TRUE(handed.ended);
  ASSERT_GE(handed.blocks.size(), 3u);
  for (std::size_t k = 0; k + 1 < handed.blocks.size(); ++k) {
    EXPECT_GE(handed.blocks[k], ReportOutput::BLOCK_BYTES) << k;
    EXPECT_LT(handed.blocks[k], ReportOutput::BLOCK_BYTES + 200) << k;
  }
}

// A report line breaks at the last blank that keeps it within 79 columns, else at the 79th.
TEST(ReportLines, ALineLongerThanTheReportBreaksAtABlank) {
  const std::string fits(79, 'x');
  const struct {
    std::string line;
    std::string out;
  } cases[] = {
      {fits, fits + "\n"},
      {std::string(75, 'x') + " yyy z", std::string(75, 'x') + " yyy\n  z\n"},
      {fits + "y", fits + "\n  y\n"},
      {std::string(76, 'x') + " " + std::string(80, 'y'),
       std::string(76, 'x') + "\n  " + std::string(77, 'y') + "\n  yyy\n"},
  };
  for (const auto& c : cases) {
    std::string out;
    addReportLine(out, c.line);
    EXPECT_EQ(out, c.out) << c.line;
  }
}

// A write that fails is the last: nothing more is handed on, and the end says so.
TEST(ReportOutput, NothingGoesOutAfterAFailedWrite) {
  HandedOn handed;
  handed.failWith = 28;
  ReportOutput output(HandedOn::take, &handed);
  const std::string block(ReportOutput::BLOCK_BYTES, 'x');
  output.add(block);
  output.add(block);
  EXPECT_TRUE(output.failed());
  EXPECT_FALSE(output.finish());
  EXPECT_EQ(output.error(), 28);
  EXPECT_EQ(handed.blocks, std::vector<std::size_t>{ReportOutput::BLOCK_BYTES});
  EXPECT_TRUE(output.held().empty());
}

}  // namespace
}  // namespace rosterprep
