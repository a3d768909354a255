/*
 * Provides the options --check and --changes as table entries, with the functions that answer
 * them. replyToArguments matches the names and picks a function; answerArguments then calls it
 * instead of letting the program's body run. The functions work on the current folder and return
 * the exit code, which stands unless the report cannot be written out.
 */
#include "common/program/roster_options.h"

#include "common/reports/field_check.h"
#include "common/reports/roster_changes.h"

namespace rosterprep {

namespace {

// The check's report is short (its findings written out are bounded): made whole, then added.
int checkSettings(const ProgramUsage& program, ReportOutput& standardOutput,
                  std::string& standardError) {
  std::string report;
  // Needs program.settings to be set: a program without a settings file must not list --check.
  int exitCode = checkField(".", *program.settings, report, standardError);
  standardOutput.add(report);
  return exitCode;
}

// The usage is not needed here, but the signature has to fit the table's `report` field.
int reportChanges(const ProgramUsage&, ReportOutput& standardOutput, std::string& standardError) {
  return reportRosterChanges(".", ChangesForm::text, standardOutput, standardError);
}

int reportChangesAsCsv(const ProgramUsage&, ReportOutput& standardOutput,
                       std::string& standardError) {
  return reportRosterChanges(".", ChangesForm::csv, standardOutput, standardError);
}

}  // namespace

// An empty operand makes the option refuse a second argument. "--csv" starts with a dash, so
// isOperand wants it exactly as written and refuses "--CSV". optionUsage fills in {settings} when
// the help is built.
const std::array<ProgramOption, 2> ROSTER_PROGRAM_OPTIONS = {{
    {.name = "--check",
     .operand = "",
     .usage = "  --check          report where DRIVERS3.TXT and {settings} are out of step,\n"
              "                   or where a setting stands in a column that is not read, one\n"
              "                   line a finding; asks nothing and changes no file. Exit code\n"
              "                   0 when there is nothing to report, 1 when there is.\n",
     .report = checkSettings,
     .reportWithOperand = nullptr,
     .body = nullptr,
     .bodyWithOperand = nullptr},
    {.name = "--changes",
     .operand = "--csv",
     .usage = "  --changes        after a run: each driver line whose values DRIVERS2.TXT\n"
              "                   changed from DRIVERS3.TXT, with the old and the new values\n"
              "                   and the change in percent, then a line that sums it up;\n"
              "                   with --csv the same as CSV for a spreadsheet. Asks nothing\n"
              "                   and changes no file. Exit code 0 with the report, 1 when a\n"
              "                   file is missing or the lines of the two do not pair.\n",
     .report = reportChanges,
     .reportWithOperand = reportChangesAsCsv,
     .body = nullptr,
     .bodyWithOperand = nullptr},
}};

}  // namespace rosterprep
