// What the reports made in place of a run (--check, --changes) share: how they name bytes,
// cars and counts, how many line findings they write out, and the opening of their inputs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/files/line_files.h"
#include "common/records/settings_by_car.h"

namespace rosterprep {

// The exit codes of a report (--check, --changes): nothing to report, or findings or a file not
// read.
inline constexpr int EXIT_NOTHING_TO_REPORT = 0;
inline constexpr int EXIT_FINDINGS = 1;

// The most columns a line of a report takes.
inline constexpr std::size_t REPORT_COLUMNS = 79;

// The words one after the other, a blank between them, a new line where the next would pass
// `width` columns (a word longer than that stands on a line of its own).
void addWrappedLines(std::vector<std::string>& lines, const std::vector<std::string>& words,
                     std::size_t width = REPORT_COLUMNS);

// `line` (ASCII, no line end) and its line end added to `to`, broken where it would pass
// `width` columns: at the last blank that keeps each part within them (else at the width
// itself), every part after the first indented by two blanks.
void addReportLine(std::string& to, std::string_view line, std::size_t width = REPORT_COLUMNS);

// A text as a report quotes it: printable ASCII as it is, any other byte as \xHH.
std::string quoted(std::string_view bytes);

// "car 36"; "car "9 "" for one that stands elsewhere in its columns; "no car number".
std::string carText(std::string_view carNumber);

// "second", "third", ... "tenth", then "11th", "12th", "21st": the how-manieth, in words up to
// ten.
std::string ordinal(long n);
// The article before it: "an" for "eighth", "8th", "11th", "18th", else "a".
std::string_view articleOf(long n);

// "a second line for car 9 (DRIVERS3.TXT has 1 car 9)": a settings line of a car number past
// as many as the roster has cars of it, `car` that number as the report shows it.
std::string extraLineText(const SortedLine& sorted, std::string_view car);

// "1 finding", "3 findings".
std::string counted(long count, std::string_view one, std::string_view many);

// The line findings of a report: the first FINDINGS_SHOWN written out, every one counted.
class ReportFindings {
 public:
  static constexpr long FINDINGS_SHOWN = 1000;

  // `moreOne` and `moreMany`: what the line after those written out calls the others.
  explicit ReportFindings(std::string_view moreOne = "more finding",
                          std::string_view moreMany = "more findings")
      : moreOne_(moreOne), moreMany_(moreMany) {}

  // Adds "FILE:LINE: what", counted whether it is written out or not.
  void add(std::string_view file, long line, std::string_view what);
  long count() const { return count_; }
  // The findings written out, each ended by '\n', then "and N more findings" for the others.
  std::string text() const;
  // The line after the findings written out of `count` in all: "and N more findings" for
  // those past the first FINDINGS_SHOWN, or nothing.
  static std::string moreLine(long count, std::string_view moreOne = "more finding",
                              std::string_view moreMany = "more findings");

 private:
  std::string_view moreOne_;
  std::string_view moreMany_;
  std::string text_;
  long count_ = 0;
};

// Opens input `name` on `slot` for a report: true, or false with a line on `standardError`
// that names it and says `whatToDo` when it is missing, or that it cannot be read.
bool openReportInput(LineFiles& files, int slot, std::string_view name, std::string_view whatToDo,
                     std::string& standardError);

// The line on standard error for an input that failed to read part way (or could not be
// moved back to an earlier line): it names the file.
std::string cannotBeRead(std::string_view name);

}  // namespace rosterprep
