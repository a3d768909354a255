// What a run changed: the working roster DRIVERS2.TXT against the master DRIVERS3.TXT it was
// made from, driver line by driver line, for --changes. It reads the two files and changes,
// creates or removes nothing.
#pragma once

#include <string>

#include "common/reports/report_output.h"

namespace rosterprep {

enum class ChangesForm { text, csv };

// Pairs the lines of DRIVERS3.TXT and DRIVERS2.TXT in `directory` by position, as the rewrite
// keeps them. Standard output gets, for each driver line whose value fields differ, a head
// line and one line per changed field (or, as CSV, a header row and one row per such line),
// and in the text form the last lines that sum it up, each line at most 79 columns. Lines
// that do not pair, or differ in more than their values, and lines ended by LF alone are
// findings ("FILE:LINE: what"), in the text form among the changes, in the CSV form on standard
// error. Both files are read to their end before a byte of the report is made, then read
// again as it is written, so its memory does not grow with the report. A file missing or
// unreadable: one line on standard error and nothing on standard output (a file that changes
// between the two readings: standard output stops where the report had got to). The exit code:
// 0 with the report made, 1 after a finding or for a file that could not be read.
int reportRosterChanges(const std::string& directory, ChangesForm form,
                        ReportOutput& standardOutput, std::string& standardError);

}  // namespace rosterprep
