#include "posix_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace rosterprep::posix {

// System errors in the numbering the programs know:
//   ENOENT                       2  file not found
//   ENOTDIR, ENAMETOOLONG, ELOOP 3  path not found
//   EMFILE, ENFILE               4  too many open files
//   EACCES, EPERM, EROFS,
//   EISDIR, ETXTBSY              5  access denied
//   EBADF                        6  invalid handle
//   ENOMEM                       8  not enough memory
//   EXDEV                       17  not the same device
//   EIO                         31  general failure
//   EBUSY                       32  sharing violation
//   ENOSPC, EDQUOT, EFBIG       39  disk full (a write that runs out of room gives 255 instead)
//   EEXIST                      80  file exists
//   anything else                7
OpStatus statusForError(int error) {
  switch (error) {
    case ENOENT:
      return STATUS_FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return STATUS_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE:
      return STATUS_NO_HANDLE;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return STATUS_ACCESS_DENIED;
    case EBADF:
      return STATUS_BAD_HANDLE;
    case ENOMEM:
      return 8;
    case EXDEV:
      return 17;
    case EIO:
      return 31;
    case EBUSY:
      return 32;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 39;
    case EEXIST:
      return 80;
    default:
      return STATUS_OTHER_SYSTEM_ERROR;
  }
}

namespace {

unsigned char foldCase(unsigned char c) {
  return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

// Only the ASCII letters have a case; every other byte matches only itself.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (foldCase(static_cast<unsigned char>(a[i])) != foldCase(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::string joined(const std::string& folder, std::string_view leaf) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  path += leaf;
  return path;
}

}  // namespace

OpStatus findName(const std::string& directory, std::string_view name, FoundName& found) {
  std::size_t slash = name.rfind('/');
  std::string_view leaf = slash == std::string_view::npos ? name : name.substr(slash + 1);
  std::string base = directory.empty() ? std::string(".") : directory;
  if (slash == std::string_view::npos) {
    found.folder = base;
  } else if (name.front() == '/') {
    found.folder = std::string(name.substr(0, slash == 0 ? 1 : slash));
  } else {
    found.folder = joined(base, name.substr(0, slash));
  }
  if (leaf.empty()) return STATUS_FILE_NOT_FOUND;
  found.leaf = std::string(leaf);
  found.path = joined(found.folder, found.leaf);
  found.exists = false;

  struct stat info;
  if (::stat(found.path.c_str(), &info) == 0) {
    found.exists = true;
    return STATUS_OK;
  }
  if (errno != ENOENT) return statusForError(errno);

  DIR* folder = ::opendir(found.folder.c_str());
  if (folder == nullptr) {
    if (errno == ENOENT || errno == ENOTDIR) return STATUS_PATH_NOT_FOUND;
    // A folder that may be searched but not listed: the exact name was all there was to find.
    return errno == EACCES ? STATUS_OK : statusForError(errno);
  }
  std::string best;
  while (const dirent* entry = ::readdir(folder)) {
    std::string_view candidate(entry->d_name);
    if (sameIgnoringCase(candidate, leaf) && (best.empty() || candidate < best)) {
      best = std::string(candidate);
    }
  }
  ::closedir(folder);
  if (!best.empty()) {
    found.leaf = best;
    found.path = joined(found.folder, found.leaf);
    found.exists = true;
  }
  return STATUS_OK;
}

ssize_t readSome(int fd, char* buffer, std::size_t count) {
  ssize_t got;
  do {
    got = ::read(fd, buffer, count);
  } while (got < 0 && errno == EINTR);
  return got;
}

ssize_t readAt(int fd, char* buffer, std::size_t count, off_t offset) {
  ssize_t got;
  do {
    got = ::pread(fd, buffer, count, offset);
  } while (got < 0 && errno == EINTR);
  return got;
}

OpStatus writeAll(int fd, const char* bytes, std::size_t count) {
  while (count > 0) {
    ssize_t put = ::write(fd, bytes, count);
    if (put < 0) {
      if (errno == EINTR) continue;
      if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) return STATUS_SHORT_WRITE;
      return statusForError(errno);
    }
    if (put == 0) return STATUS_SHORT_WRITE;
    bytes += put;
    count -= static_cast<std::size_t>(put);
  }
  return STATUS_OK;
}

namespace {

// A different suffix on every call, also across processes started in the same instant.
std::uint64_t nextSuffixBits() {
  static std::atomic<std::uint64_t> counter{0};
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::uint64_t z = (static_cast<std::uint64_t>(::getpid()) << 40) ^
                    static_cast<std::uint64_t>(now.tv_nsec) ^
                    (static_cast<std::uint64_t>(now.tv_sec) << 20) ^
                    (counter.fetch_add(1) * 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace

int createHidden(const std::string& folder, const std::string& leaf, std::string& path,
                 OpStatus& status) {
  static constexpr char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr int attempts = 100;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    std::uint64_t bits = nextSuffixBits();
    char suffix[7];
    for (int i = 0; i < 6; ++i) {
      suffix[i] = alphabet[bits % (sizeof alphabet - 1)];
      bits /= sizeof alphabet - 1;
    }
    suffix[6] = 0;
    path = joined(folder, "." + leaf + "." + suffix);
    // Mode 0666 lets the umask decide, as for any file the program creates.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno == EEXIST) continue;
    status = errno == ENOENT ? STATUS_PATH_NOT_FOUND : statusForError(errno);
    return -1;
  }
  status = statusForError(EEXIST);
  return -1;
}

}  // namespace rosterprep::posix
