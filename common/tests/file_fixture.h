// A folder of its own for each file test, and helpers that put bytes into files, read them
// back and run a line-files session over them.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "common/files/line_files.h"

namespace rosterprep::testing_files {

// A new, empty folder below the test's temporary folder.
inline std::string newTempFolder() {
#ifdef _WIN32
  // Windows has no mkdtemp: a random name, taken only if it is new.
  std::random_device random;
  std::string path;
  do {
    path = ::testing::TempDir() + "rosterprep_files_" + std::to_string(random()) +
           std::to_string(random());
  } while (!std::filesystem::create_directory(path));
  return path;
#else
  std::string pattern = ::testing::TempDir() + "rosterprep_files_XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  // Searchable by anyone, so a test may run a part of itself without privileges.
  std::filesystem::permissions(pattern, std::filesystem::perms(0755));
  return pattern;
#endif
}

class TempFolder {
 public:
  TempFolder() : path_(newTempFolder()) {}
  ~TempFolder() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

  void put(std::string_view name, std::string_view bytes) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string get(std::string_view name) const {
    std::ifstream in(file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool has(std::string_view name) const { return std::filesystem::exists(file(name)); }
  // Every entry of the folder, hidden ones included.
  std::set<std::string> names() const {
    std::set<std::string> all;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      all.insert(entry.path().filename().string());
    }
    return all;
  }
  unsigned modeOf(std::string_view name) const {
    struct stat info {};
    ::stat(file(name).c_str(), &info);
    return info.st_mode & 07777;
  }

 private:
  std::string path_;
};

struct Piece {
  std::string text;
  int status;
  bool operator==(const Piece&) const = default;
};
inline void PrintTo(const Piece& p, std::ostream* os) {
  *os << "(" << p.text.size() << " bytes \"" << p.text.substr(0, 12)
      << (p.text.size() > 12 ? "..." : "") << "\", " << p.status << ")";
}

// Every piece of `slot` up to and including the first whose status is neither 0 nor 96.
inline std::vector<Piece> readAllPieces(LineFiles& files, int slot) {
  std::vector<Piece> pieces;
  TextValue piece;
  for (;;) {
    OpStatus status = files.readLinePiece(slot, piece);
    pieces.push_back({std::string(piece.view()), status});
    if (status != STATUS_OK && status != STATUS_LINE_FULL) return pieces;
  }
}

#ifndef _WIN32  // POSIX only: Windows has no limit on the size of a process's files.
// Lets files grow to `bytes` at most while it lives (a write past it fails as on a full disk).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, savedHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*savedHandler_)(int) = nullptr;
};
#endif

}  // namespace rosterprep::testing_files
