/*
 * Gives a program test a folder of its own, runs a program in it and keeps what the run left
 * behind. A test writes its input files, calls run, then reads the files, the log and the final
 * screen. The folder lives as long as the object, so later runs see the files of earlier ones,
 * while log, line count and screen are replaced by each completed run.
 */
#include "common/testing/program_run.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "common/testing/test_console.h"

namespace rosterprep::testing {

ProgramRun::ProgramRun() {
  std::random_device device;
  folder_ = std::filesystem::temp_directory_path() /
            ("rosterprep-run-" + std::to_string(device()) + std::to_string(device()));
  std::filesystem::create_directories(folder_);
}

ProgramRun::~ProgramRun() {
  // With an error code remove_all reports failure instead of throwing, which in a destructor would
  // end the test process.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void ProgramRun::writeFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(folder_ / name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string ProgramRun::readFile(const std::string& name) const {
  std::ifstream in(folder_ / name, std::ios::binary);
  if (!in) return "<missing>";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ProgramRun::exists(const std::string& name) const {
  return std::filesystem::exists(folder_ / name);
}

std::vector<std::string> ProgramRun::fileNames() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, std::string> ProgramRun::folderState() const {
  std::map<std::string, std::string> state;
  for (const std::string& name : fileNames()) {
    state[name] = std::filesystem::is_directory(folder_ / name) ? "/" : readFile(name);
  }
  return state;
}

int ProgramRun::run(ProgramBody program, const std::vector<std::string>& answers,
                    std::uint32_t ticks) {
  TestConsole driver(answers);
  FixedClock clock(ticks);
  int exitCode = 0;
  {
    // The runtime lives only in this block, so its screen must be copied here. The driver and
    // clock are declared outside and outlive it, and the log is taken after its end, with anything
    // written until then.
    Runtime runtime(driver, clock, folder_.string());
    exitCode = runProgram(runtime, program);
    finalScreen_.clear();
    for (int row = 0; row < SCREEN_ROWS; ++row) {
      finalScreen_.push_back(rowBytes(runtime.console.screen(), row));
    }
  }
  log_ = driver.transcript();
  linesRead_ = driver.linesRead();
  return exitCode;
}

}  // namespace rosterprep::testing
