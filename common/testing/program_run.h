// Runs one of the programs in a fresh temporary folder with scripted answers and a fixed
// tick count, for the program tests: the exit code, the screen log and the files after it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/program/runtime.h"

namespace rosterprep::testing {

class ProgramRun {
 public:
  ProgramRun();   // a new empty folder
  ~ProgramRun();  // removes it

  // Writes `bytes` to the file `name` in the folder.
  void writeFile(const std::string& name, const std::string& bytes);
  // The bytes of `name`, or "<missing>" when there is no such file.
  std::string readFile(const std::string& name) const;
  bool exists(const std::string& name) const;
  // Names of the files in the folder, sorted.
  std::vector<std::string> fileNames() const;
  // Every entry of the folder with its bytes ("/" for a folder), hidden ones included.
  std::map<std::string, std::string> folderState() const;
  const std::filesystem::path& folder() const { return folder_; }

  // Runs `program` with these answer lines and tick count; returns the exit code.
  int run(ProgramBody program, const std::vector<std::string>& answers, std::uint32_t ticks = 0);

  // The screen log of the last run: each row as the cursor left it, "\f" for a cleared screen.
  const std::string& log() const { return log_; }
  // How many typed lines the last run read (answers and pauses).
  int linesRead() const { return linesRead_; }
  // The screen as it stood at the end of the last run, 25 rows of 80 bytes.
  const std::vector<std::string>& finalScreen() const { return finalScreen_; }

 private:
  std::filesystem::path folder_;
  std::string log_;
  int linesRead_ = 0;
  std::vector<std::string> finalScreen_;
};

}  // namespace rosterprep::testing
