// Preloaded into a program under test: fsync and fdatasync fail with EIO for every regular
// file, as on a disk that cannot store what was written. A folder is still flushed.
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace {

bool isRegularFile(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

extern "C" int fsync(int fd) {
  if (isRegularFile(fd)) {
    errno = EIO;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd) {
  return fsync(fd);
}
