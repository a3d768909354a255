// Preloaded into a program under test, it makes the system calls fail or wait as told by
// environment variables, each fault on its own:
//   SHIM_READ_FAIL=NAME:N     reads of a file named NAME give their bytes up to offset N, then
//                             fail with EIO (as a disk with a bad block at N); with
//                             SHIM_READ_FAIL_CALLS=read only read() fails, not pread() (the
//                             reading of lines, not the line-end check before it), with
//                             SHIM_READ_FAIL_CALLS=pread only pread()
//   SHIM_CHANGE=NAME:WHEN:HOW the file named NAME is changed once while the run reads it: WHEN
//                             a byte offset N (right before the first read() of it from N on)
//                             or "end" (right after the first read() of it that gives no
//                             byte); HOW "empty" (cut to 0 bytes), "cut" (to half its size),
//                             "grow" (a line added at its end) or "replace" (the file that
//                             SHIM_REPLACEMENT names renamed over it)
//   SHIM_NONBLOCKING_INPUT=1  standard input is made non-blocking as the program starts, as a
//                             caller may leave it
//   SHIM_WRITE_FAIL=N         writes to the hidden output (a name that starts with a dot) put
//                             its bytes up to offset N, then fail with ENOSPC (as a disk that
//                             fills up there)
//   SHIM_HOLD=created|renamed|committed
//                             right after the hidden output (a name that starts with a dot) is
//                             created, right after it is renamed over its target, or once the
//                             ending signals are let through again after that rename (the
//                             commit done), the run writes SHIM_HOLD_MARK and waits until that
//                             file is gone (10 s at most), so that a test can send signals there
//   SHIM_RENAME_FAIL=ERRNO    the rename of the hidden output fails with that errno number
//   SHIM_FOLDER_FSYNC_FAIL=1  the flush of a folder fails with EIO
//   SHIM_FLOCK=none           every flock fails with ENOLCK, as on a file system without locks
//                             (NFS without a lock manager)
//   SHIM_FLOCK=nfs            an exclusive flock of a descriptor not open for writing fails with
//                             EBADF, as on NFS, which takes it as a lock of a byte range
//   SHIM_NEW_OUTPUT_FAIL=flock|fstat|flock-busy
//                             the first flock, or fstat, of a hidden output this process created
//                             fails with EIO; flock-busy: its first flock fails with EWOULDBLOCK,
//                             as when another run's clean-up holds the file
//   SHIM_NO_MEMORY_AFTER_RENAME=1
//                             every malloc fails once the hidden output is renamed over its
//                             target, as when the memory runs out right after
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

const char* leafOf(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash == nullptr ? path : slash + 1;
}

bool isHidden(const char* path) {
  return leafOf(path)[0] == '.' && std::strcmp(leafOf(path), ".") != 0 &&
         std::strcmp(leafOf(path), "..") != 0;
}

// The path of the file open on `fd` into `path`, as the system tells it at the time of the
// call (under wine the descriptor comes from its server, which opened the file); false if none.
bool pathOf(int fd, char (&path)[4096]) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t length = ::readlink(link, path, sizeof path - 1);
  if (length <= 0) return false;
  path[length] = 0;
  return true;
}

// The offset from which reads of `fd` fail, or -1 when its file is not the one named.
off_t failingOffset(int fd) {
  const char* setting = std::getenv("SHIM_READ_FAIL");
  if (setting == nullptr) return -1;
  const char* colon = std::strrchr(setting, ':');
  if (colon == nullptr) return -1;
  char path[4096];
  if (!pathOf(fd, path)) return -1;
  std::size_t nameLength = static_cast<std::size_t>(colon - setting);
  if (std::strlen(leafOf(path)) != nameLength || std::strncmp(leafOf(path), setting, nameLength)) {
    return -1;
  }
  return static_cast<off_t>(std::atoll(colon + 1));
}

// The count a read of `count` bytes at `offset` may take, or -1 when it fails.
ssize_t allowedCount(int fd, off_t offset, size_t count) {
  off_t failAt = failingOffset(fd);
  if (failAt < 0) return static_cast<ssize_t>(count);
  if (offset >= failAt) return -1;
  return static_cast<ssize_t>(
      static_cast<off_t>(count) < failAt - offset ? static_cast<off_t>(count) : failAt - offset);
}

// Which reads SHIM_READ_FAIL fails: "read", "pread" or both.
bool failsCall(const char* call) {
  const char* calls = std::getenv("SHIM_READ_FAIL_CALLS");
  return calls == nullptr || std::strcmp(calls, call) == 0;
}

// SHIM_CHANGE, read once: the leaf it names, when and how the file changes. Done once only.
struct Change {
  char name[256] = "";
  off_t at = -1;  // -1: at the end of a reading
  char how[16] = "";
  bool done = false;
};

Change* pendingChange(int fd, char (&path)[4096]) {
  static Change change;
  static bool parsed = false;
  if (!parsed) {
    parsed = true;
    const char* setting = std::getenv("SHIM_CHANGE");
    const char* first = setting == nullptr ? nullptr : std::strchr(setting, ':');
    const char* second = first == nullptr ? nullptr : std::strchr(first + 1, ':');
    if (second == nullptr || first - setting >= 255 || std::strlen(second + 1) >= 15) {
      change.done = true;
    } else {
      std::memcpy(change.name, setting, static_cast<std::size_t>(first - setting));
      change.name[first - setting] = 0;
      change.at = std::strncmp(first + 1, "end:", 4) == 0 ? -1 : std::atoll(first + 1);
      std::strcpy(change.how, second + 1);
    }
  }
  if (change.done || !pathOf(fd, path) || std::strcmp(leafOf(path), change.name) != 0) {
    return nullptr;
  }
  return &change;
}

void makeChange(Change& change, const char* path) {
  change.done = true;
  int saved = errno;
  struct stat info;
  if (std::strcmp(change.how, "empty") == 0) {
    ::truncate(path, 0);
  } else if (std::strcmp(change.how, "cut") == 0 && ::stat(path, &info) == 0) {
    ::truncate(path, info.st_size / 2);
  } else if (std::strcmp(change.how, "grow") == 0) {
    static constexpr char LINE[] = "; A LINE ADDED WHILE THE FILE WAS READ\r\n";
    int fd = next<int (*)(const char*, int, ...)>("open")(path, O_WRONLY | O_APPEND);
    if (fd >= 0) {
      next<ssize_t (*)(int, const void*, size_t)>("write")(fd, LINE, sizeof LINE - 1);
      ::close(fd);
    }
  } else if (std::strcmp(change.how, "replace") == 0 && std::getenv("SHIM_REPLACEMENT")) {
    next<int (*)(const char*, const char*)>("rename")(std::getenv("SHIM_REPLACEMENT"), path);
  }
  errno = saved;
}

// Standard input left non-blocking, as a program that started this one may leave it.
[[gnu::constructor]] void makeInputNonBlocking() {
  if (std::getenv("SHIM_NONBLOCKING_INPUT") == nullptr) return;
  int flags = ::fcntl(0, F_GETFL);
  if (flags != -1) ::fcntl(0, F_SETFL, flags | O_NONBLOCK);
}

void holdAt(const char* point) {
  const char* hold = std::getenv("SHIM_HOLD");
  const char* mark = std::getenv("SHIM_HOLD_MARK");
  if (hold == nullptr || mark == nullptr || std::strcmp(hold, point) != 0) return;
  int saved = errno;
  int fd = next<int (*)(const char*, int, ...)>("open")(mark, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) ::close(fd);
  struct stat info;
  for (int i = 0; i < 1000 && ::stat(mark, &info) == 0; ++i) {
    timespec tick{0, 10 * 1000 * 1000};
    while (::nanosleep(&tick, &tick) != 0 && errno == EINTR) {
    }
  }
  errno = saved;
}

mode_t modeOf(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

// The descriptor of the last hidden output this process created, and whether its first flock
// or fstat has been failed already.
int newOutput = -1;
bool newOutputFailed = false;

// Whether this call, `call` on `fd`, is the one SHIM_NEW_OUTPUT_FAIL names.
bool failsAsNewOutput(const char* call, int fd) {
  const char* fail = std::getenv("SHIM_NEW_OUTPUT_FAIL");
  if (fail == nullptr || std::strcmp(fail, call) != 0 || fd != newOutput || newOutputFailed) {
    return false;
  }
  newOutputFailed = true;
  return true;
}

int afterOpen(int fd, const char* path, int flags) {
  if (fd >= 0 && (flags & O_CREAT) != 0 && (flags & O_EXCL) != 0 && isHidden(path)) {
    newOutput = fd;
    holdAt("created");
  }
  return fd;
}

bool memoryRefused = false;
bool renamed = false;  // the hidden output has been renamed over its target

}  // namespace

extern "C" {

ssize_t read(int fd, void* buffer, size_t count) {
  static auto real = next<ssize_t (*)(int, void*, size_t)>("read");
  char path[4096];
  Change* change = std::getenv("SHIM_CHANGE") != nullptr ? pendingChange(fd, path) : nullptr;
  if (change != nullptr && change->at >= 0 && ::lseek(fd, 0, SEEK_CUR) >= change->at) {
    makeChange(*change, path);
  }
  off_t offset =
      std::getenv("SHIM_READ_FAIL") != nullptr && failsCall("read") ? ::lseek(fd, 0, SEEK_CUR) : -1;
  if (offset >= 0) {
    ssize_t allowed = allowedCount(fd, offset, count);
    if (allowed < 0) {
      errno = EIO;
      return -1;
    }
    count = static_cast<size_t>(allowed);
  }
  ssize_t got = real(fd, buffer, count);
  if (change != nullptr && !change->done && change->at < 0 && got == 0) makeChange(*change, path);
  return got;
}

ssize_t write(int fd, const void* buffer, size_t count) {
  static auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
  const char* full = std::getenv("SHIM_WRITE_FAIL");
  char path[4096];
  off_t offset =
      full != nullptr && pathOf(fd, path) && isHidden(path) ? ::lseek(fd, 0, SEEK_CUR) : -1;
  if (offset >= 0) {
    off_t room = static_cast<off_t>(std::atoll(full)) - offset;
    if (room <= 0) {
      errno = ENOSPC;
      return -1;
    }
    if (static_cast<off_t>(count) > room) count = static_cast<size_t>(room);
  }
  return real(fd, buffer, count);
}

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  static auto real = next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
  if (!failsCall("pread")) return real(fd, buffer, count, offset);
  ssize_t allowed = allowedCount(fd, offset, count);
  if (allowed < 0) {
    errno = EIO;
    return -1;
  }
  return real(fd, buffer, static_cast<size_t>(allowed), offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
  return pread(fd, buffer, count, offset);
}

int open(const char* path, int flags, ...) {
  static auto real = next<int (*)(const char*, int, ...)>("open");
  va_list arguments;
  va_start(arguments, flags);
  mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  return afterOpen(real(path, flags, mode), path, flags);
}

int open64(const char* path, int flags, ...) {
  static auto real = next<int (*)(const char*, int, ...)>("open64");
  va_list arguments;
  va_start(arguments, flags);
  mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  return afterOpen(real(path, flags, mode), path, flags);
}

int openat(int folder, const char* path, int flags, ...) {
  static auto real = next<int (*)(int, const char*, int, ...)>("openat");
  va_list arguments;
  va_start(arguments, flags);
  mode_t mode = modeOf(flags, arguments);
  va_end(arguments);
  return afterOpen(real(folder, path, flags, mode), path, flags);
}

int rename(const char* from, const char* to) {
  static auto real = next<int (*)(const char*, const char*)>("rename");
  if (const char* fail = std::getenv("SHIM_RENAME_FAIL"); fail != nullptr && isHidden(from)) {
    errno = std::atoi(fail);
    return -1;
  }
  int result = real(from, to);
  if (result == 0 && isHidden(from)) {
    renamed = true;
    holdAt("renamed");
    memoryRefused = std::getenv("SHIM_NO_MEMORY_AFTER_RENAME") != nullptr;
  }
  return result;
}

// Signals unblocked after the rename: the commit is done, and the run is held as a run that
// waits after it (for a window, a pause) would be.
int sigprocmask(int how, const sigset_t* set, sigset_t* old) {
  static auto real = next<int (*)(int, const sigset_t*, sigset_t*)>("sigprocmask");
  int result = real(how, set, old);
  if (result == 0 && how == SIG_UNBLOCK && renamed) holdAt("committed");
  return result;
}

int flock(int fd, int operation) {
  static auto real = next<int (*)(int, int)>("flock");
  const char* rule = std::getenv("SHIM_FLOCK");
  if (rule != nullptr && std::strcmp(rule, "none") == 0) {
    errno = ENOLCK;
    return -1;
  }
  if (rule != nullptr && std::strcmp(rule, "nfs") == 0 && (operation & LOCK_EX) != 0 &&
      (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
    errno = EBADF;
    return -1;
  }
  if (failsAsNewOutput("flock", fd)) {
    errno = EIO;
    return -1;
  }
  if (failsAsNewOutput("flock-busy", fd)) {
    errno = EWOULDBLOCK;
    return -1;
  }
  return real(fd, operation);
}

int fstat(int fd, struct stat* info) {
  static auto real = next<int (*)(int, struct stat*)>("fstat");
  if (failsAsNewOutput("fstat", fd)) {
    errno = EIO;
    return -1;
  }
  return real(fd, info);
}

// Looked up on the first call: the lookup itself may allocate, and is then refused nothing.
void* malloc(size_t size) {
  static void* (*real)(size_t) = nullptr;
  static bool lookingUp = false;
  if (real == nullptr) {
    if (lookingUp) return nullptr;
    lookingUp = true;
    real = next<void* (*)(size_t)>("malloc");
    lookingUp = false;
  }
  if (memoryRefused) {
    errno = ENOMEM;
    return nullptr;
  }
  return real(size);
}

int fsync(int fd) {
  static auto real = next<int (*)(int)>("fsync");
  static auto realFstat = next<int (*)(int, struct stat*)>("fstat");
  struct stat info;
  if (std::getenv("SHIM_FOLDER_FSYNC_FAIL") != nullptr && realFstat(fd, &info) == 0 &&
      S_ISDIR(info.st_mode)) {
    errno = EIO;
    return -1;
  }
  return real(fd);
}

}  // extern "C"
