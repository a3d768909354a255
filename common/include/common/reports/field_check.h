// The check of the master roster against a settings file before a race: where the two are out of
// step, and where a settings value stands in a column that is not read. It reads the two files
// as the programs read them and changes, creates or removes nothing.
#pragma once

#include <string>
#include <string_view>

namespace rosterprep {

struct FieldCheckNames {
  std::string_view settingsName;   // "TUNEPICK.TXT"
  std::string_view updateCommand;  // what puts the files in step, "TUNEPICK --update"
};

// Checks DRIVERS3.TXT and the settings file in `directory`. Standard output gets the findings,
// one a line as "FILE:LINE: what is wrong", then the cars that are only in one of the files,
// then a line with the counts; standard error a line for a file missing or unreadable.
// The exit code: 0 when there is nothing to report, 1 otherwise.
int checkField(const std::string& directory, const FieldCheckNames& names,
               std::string& standardOutput, std::string& standardError);

}  // namespace rosterprep
