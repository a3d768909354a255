// The file services of a POSIX system behind the line files: errno mapped to the status
// numbers, names matched without regard to case by listing the folder, and the hidden output
// file renamed over its target, the folder flushed after it.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ending_signals.h"
#include "files/platform_file.h"

namespace rosterprep::platform {

namespace {

int descriptor(FileHandle file) {
  return static_cast<int>(file);
}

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
      return STATUS_NOT_ENOUGH_MEMORY;
    case EXDEV:
      return STATUS_NOT_SAME_DEVICE;
    case EIO:
      return STATUS_GENERAL_FAILURE;
    case EBUSY:
      return STATUS_SHARING_VIOLATION;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return STATUS_DISK_FULL;
    case EEXIST:
      return STATUS_FILE_EXISTS;
    default:
      return STATUS_OTHER_SYSTEM_ERROR;
  }
}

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
  return joinedPath(POSIX_PATHS, folder, leaf);
}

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

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The errors of a lock that the file system does not support (NFS without a lock manager, some
// FUSE file systems): no lock can tell a live run's hidden output from a leftover there.
bool locksUnsupported(int error) {
  return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS;
}

// Whether this run may remove a leftover hidden output: a plain file with no name but this one
// (a hard link under the pattern keeps another name's file), of this user or, for root, of any.
bool mayRemove(const struct stat& info) {
  uid_t user = ::geteuid();
  return S_ISREG(info.st_mode) && info.st_nlink == 1 && (info.st_uid == user || user == 0);
}

// The leftover `name` in `folderFd` opened for its lock, without following a link and without
// waiting: for writing where that is allowed, since NFS takes an exclusive lock only on a file
// open for writing (a leftover may be write-only), else for reading.
int openForLock(int folderFd, const char* name) {
  constexpr int how = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  int fd = ::openat(folderFd, name, O_WRONLY | how);
  if (fd < 0 && errno != ENOENT) fd = ::openat(folderFd, name, O_RDONLY | how);
  return fd;
}

// Removes the leftover `name` in the folder `folderFd` when this run may and no run holds it:
// a writer keeps its output locked until it is in place. Only the file that was looked at is
// removed, and only while the name still leads to it alone.
void removeIfLeftOver(int folderFd, const char* name) {
  struct stat named;
  if (::fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !mayRemove(named)) return;
  int fd = openForLock(folderFd, name);
  if (fd < 0) return;
  struct stat opened;
  if (::fstat(fd, &opened) == 0 && sameFile(opened, named) && mayRemove(opened) &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      ::fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(named, opened) &&
      mayRemove(named)) {
    ::unlinkat(folderFd, name, 0);
  }
  ::close(fd);
}

// Removes from `folder` the leftover hidden outputs for `leaf`. The names are gathered first:
// the listing is not changed while it is read.
void removeStaleOutputs(const std::string& folder, const std::string& leaf) {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return;
  std::vector<std::string> candidates;
  while (const dirent* entry = ::readdir(listing)) {
    if (isHiddenOutputLeaf(entry->d_name, leaf)) candidates.emplace_back(entry->d_name);
  }
  for (const std::string& name : candidates) removeIfLeftOver(::dirfd(listing), name.c_str());
  ::closedir(listing);
}

// Takes the lock on the new hidden output `fd` at `path`, which `made` describes (or nothing
// when it could not be read). True when the run holds it, or may write it without a lock where
// the file system has none. False when the run gives the name up: another run's clean-up has it
// (its lock, or the name already removed), or the lock or the file's state failed; the file is
// then removed here unless another run may own the name by now.
bool holdNewOutput(int fd, const std::string& path, const struct stat* made) {
  int lockError = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
  if (lockError == EWOULDBLOCK) return false;
  struct stat own;
  bool known = lockError == 0 || locksUnsupported(lockError) ? ::fstat(fd, &own) == 0 : false;
  if (known && own.st_nlink > 0) return true;
  if (known) return false;  // removed by a clean-up before the lock: the name may be another's
  struct stat named;
  if (made != nullptr && ::lstat(path.c_str(), &named) == 0 && sameFile(named, *made)) {
    ::unlink(path.c_str());
  }
  return false;
}

// Creates a new, empty file named by hiddenOutputLeaf in `folder`, readable by its owner alone,
// and locks it where the file system has locks: 0 with `fd` and `path` set, or the status.
OpStatus createHidden(const std::string& folder, const std::string& leaf, int& fd,
                      std::string& path) {
  constexpr int attempts = 100;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    path = joined(folder, hiddenOutputLeaf(leaf, nextSuffixBits()));
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return errno == ENOENT ? STATUS_PATH_NOT_FOUND : statusForError(errno);
    }
    // What the name leads to right after the creation: the file this run may remove should it
    // give the name up. Another run's clean-up may find the file before it is locked.
    struct stat made;
    bool madeKnown = ::lstat(path.c_str(), &made) == 0;
    if (holdNewOutput(fd, path, madeKnown ? &made : nullptr)) return STATUS_OK;
    ::close(fd);
  }
  return statusForError(EEXIST);
}

// The permission bits a new file gets from the umask.
mode_t umaskMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OpStatus findName(const std::string& directory, std::string_view name, FoundName& found) {
  if (OpStatus placed = placeName(POSIX_PATHS, directory, name, found); placed != STATUS_OK) {
    return placed;
  }
  std::string_view leaf = found.leaf;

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

namespace {

FileIdentity identityOf(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace

OpStatus openForReading(const std::string& path, FileHandle& file, OpenedFile& opened) {
  // Without blocking: a FIFO would wait here for a writer. Once open, only a regular file is
  // read, as a device could give bytes without end.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return statusForError(errno);
  struct stat info;
  OpStatus status = STATUS_OK;
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    status = STATUS_ACCESS_DENIED;
  } else if (!S_ISREG(info.st_mode)) {
    status = STATUS_NOT_A_PLAIN_FILE;
  } else if (int flags = ::fcntl(fd, F_GETFL);
             flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    status = statusForError(errno);
  }
  if (status != STATUS_OK) {
    ::close(fd);
    return status;
  }
  file = fd;
  opened.identity = identityOf(info);
  opened.size = static_cast<std::uint64_t>(info.st_size);
  return STATUS_OK;
}

std::optional<FileIdentity> identifyName(const std::string& path, bool followLinks) {
  struct stat info;
  int result = followLinks ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
  if (result != 0) return std::nullopt;
  return identityOf(info);
}

OpStatus createOutput(const FoundName& target, FileHandle& file, std::string& outputPath) {
  // An existing target must be one that an ordinary create could empty.
  if (target.exists) {
    struct stat info;
    if (::stat(target.path.c_str(), &info) != 0) return statusForError(errno);
    if (S_ISDIR(info.st_mode)) return STATUS_ACCESS_DENIED;
    if (::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) {
      return statusForError(errno);
    }
  }
  removeStaleOutputs(target.folder, target.leaf);
  int fd = -1;
  if (OpStatus status = createHidden(target.folder, target.leaf, fd, outputPath);
      status != STATUS_OK) {
    return status;
  }
  file = fd;
  return STATUS_OK;
}

OpStatus readSome(FileHandle file, char* buffer, std::size_t count, std::size_t& got) {
  ssize_t result;
  do {
    result = ::read(descriptor(file), buffer, count);
  } while (result < 0 && errno == EINTR);
  got = result > 0 ? static_cast<std::size_t>(result) : 0;
  return result < 0 ? statusForError(errno) : STATUS_OK;
}

OpStatus readAt(FileHandle file, char* buffer, std::size_t count, std::uint64_t offset,
                std::size_t& got) {
  ssize_t result;
  do {
    result = ::pread(descriptor(file), buffer, count, static_cast<off_t>(offset));
  } while (result < 0 && errno == EINTR);
  got = result > 0 ? static_cast<std::size_t>(result) : 0;
  return result < 0 ? statusForError(errno) : STATUS_OK;
}

OpStatus moveReadPosition(FileHandle file, std::uint64_t offset) {
  if (::lseek(descriptor(file), static_cast<off_t>(offset), SEEK_SET) < 0) {
    return statusForError(errno);
  }
  return STATUS_OK;
}

OpStatus writeAll(FileHandle file, const char* bytes, std::size_t count) {
  while (count > 0) {
    ssize_t put = ::write(descriptor(file), bytes, count);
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

OpStatus syncFile(FileHandle file) {
  return ::fsync(descriptor(file)) == 0 ? STATUS_OK : statusForError(errno);
}

OpStatus keepOnClose(FileHandle) {
  return STATUS_OK;  // an output always stays: the signal handlers remove an unfinished one
}

OpStatus closeFile(FileHandle file) {
  // The descriptor is gone after close() whatever it reports; an interruption is no failure.
  if (::close(descriptor(file)) != 0 && errno != EINTR) return statusForError(errno);
  return STATUS_OK;
}

TargetReplaced replaceTarget(FileHandle file, const std::string& outputPath,
                             const std::string& targetPath) {
  // The old file's permission bits and, where this process may give them, its owner and group
  // (as root; otherwise the new file stays this user's, and the run goes on).
  int fd = descriptor(file);
  struct stat old;
  mode_t mode = umaskMode();
  if (::stat(targetPath.c_str(), &old) == 0) {
    mode = old.st_mode & 0777;
    struct stat own;
    if (::fstat(fd, &own) == 0 && (own.st_uid != old.st_uid || own.st_gid != old.st_gid)) {
      [[maybe_unused]] int ignored = ::fchown(fd, old.st_uid, old.st_gid);
    }
  }
  if (::fchmod(fd, mode) != 0) return {statusForError(errno)};
  if (::rename(outputPath.c_str(), targetPath.c_str()) != 0) return {statusForError(errno)};
  // The rename is durable only once the folder is on the disk. Some file systems refuse to
  // flush a folder (or it may not be opened); only a disk that fails the flush counts.
  std::size_t slash = targetPath.rfind('/');
  std::string folder = slash == std::string::npos ? std::string(".")
                       : slash == 0               ? std::string("/")
                                                  : targetPath.substr(0, slash);
  TargetReplaced replaced;
  int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    if (::fsync(folderFd) != 0 && (errno == EIO || errno == ENOSPC || errno == EDQUOT)) {
      replaced.folderFlush = statusForError(errno);
    }
    ::close(folderFd);
  }
  return replaced;
}

StreamStop whyStreamStopped(std::FILE* stream, int& error) {
  error = errno;
  if (!std::ferror(stream)) return StreamStop::ended;
  if (error != EINTR && error != EAGAIN && error != EWOULDBLOCK) return StreamStop::failed;
  std::clearerr(stream);
  // A standard input left non-blocking by whoever started the program: its bytes are waited
  // for as a blocking one would, and its end still reads as the end.
  if (error != EINTR) {
    pollfd ready{::fileno(stream), POLLIN, 0};
    while (::poll(&ready, 1, -1) < 0 && errno == EINTR) {
    }
  }
  return StreamStop::again;
}

bool readingMayWait(std::FILE* stream) {
  int descriptor = ::fileno(stream);
  struct stat info;
  return descriptor < 0 || ::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode);
}

sigset_t endingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signalNumber : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2,
                           SIGVTALRM, SIGPROF, SIGXCPU}) {
    sigaddset(&set, signalNumber);
  }
#ifdef SIGPOLL
  sigaddset(&set, SIGPOLL);
#endif
#ifdef SIGPWR
  sigaddset(&set, SIGPWR);
#endif
#ifdef SIGSTKFLT
  sigaddset(&set, SIGSTKFLT);
#endif
#ifdef SIGRTMIN
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) {
    sigaddset(&set, signalNumber);
  }
#endif
  return set;
}

void holdEndingSignals() {
  sigset_t set = endingSignals();
  ::sigprocmask(SIG_BLOCK, &set, nullptr);
}

void releaseEndingSignals() {
  sigset_t set = endingSignals();
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void removeFile(const char* path) {
  ::unlink(path);
}

}  // namespace rosterprep::platform
