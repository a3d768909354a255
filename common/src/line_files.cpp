#include "common/line_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include "posix_file.h"

namespace rosterprep {

namespace {

// Output files not yet put in place, kept where a signal handler can reach them without
// allocating: a fixed table of paths, each entry guarded by its atomic state.
constexpr int PENDING_MAX = 16;
constexpr std::size_t PENDING_PATH_MAX = 4096;
enum PendingState : int { pendingFree, pendingFilling, pendingReady, pendingDiscarded };
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> pendingStates[PENDING_MAX];
char pendingPaths[PENDING_MAX][PENDING_PATH_MAX];

// The entry now holding `path`, or -1 when the table is full or the path too long; such an
// output is then removed only by closeSlot or the LineFiles destructor.
int registerPending(const std::string& path) {
  if (path.size() >= PENDING_PATH_MAX) return -1;
  for (int i = 0; i < PENDING_MAX; ++i) {
    int expected = pendingFree;
    if (pendingStates[i].compare_exchange_strong(expected, pendingFilling)) {
      std::memcpy(pendingPaths[i], path.c_str(), path.size() + 1);
      pendingStates[i].store(pendingReady);
      return i;
    }
  }
  return -1;
}

void releasePending(int entry) {
  if (entry >= 0) pendingStates[entry].store(pendingFree);
}

}  // namespace

struct LineFiles::Slot {
  SlotMode mode = SlotMode::closed;
  int fd = -1;
  std::unique_ptr<char[]> buffer;
  // Reading: the unread bytes are buffer[next, end). Writing: buffer[0, end) waits for the file.
  std::size_t next = 0;
  std::size_t end = 0;
  OpStatus writeFailure = STATUS_OK;  // the first failed write of the slot, repeated from then on
  int pendingEntry = -1;
  std::string outputPath;  // the hidden file being written
  std::string targetPath;  // what it replaces at closeSlot

  void reset() {
    mode = SlotMode::closed;
    fd = -1;
    next = end = 0;
    writeFailure = STATUS_OK;
    pendingEntry = -1;
    outputPath.clear();
    targetPath.clear();
  }
};

LineFiles::LineFiles(OpStatus& opStatus, std::string directory, std::size_t bufferBytes)
    : opStatus_(opStatus),
      directory_(std::move(directory)),
      bufferBytes_(std::max<std::size_t>(bufferBytes, 1)),
      slots_(std::make_unique<Slot[]>(SLOT_COUNT)),
      scanBuffer_(std::make_unique_for_overwrite<char[]>(bufferBytes_)) {
  for (int i = 0; i < SLOT_COUNT; ++i) {
    slots_[i].buffer = std::make_unique_for_overwrite<char[]>(bufferBytes_);
  }
}

LineFiles::~LineFiles() {
  for (int i = 0; i < SLOT_COUNT; ++i) {
    Slot& s = slots_[i];
    if (s.mode == SlotMode::closed) continue;
    ::close(s.fd);
    if (s.mode == SlotMode::writing) {
      ::unlink(s.outputPath.c_str());
      releasePending(s.pendingEntry);
    }
  }
}

LineFiles::Slot* LineFiles::slotAt(int slot) const {
  if (slot < 1 || slot > SLOT_COUNT) return nullptr;
  return &slots_[slot - 1];
}

SlotMode LineFiles::mode(int slot) const {
  const Slot* s = slotAt(slot);
  return s == nullptr ? SlotMode::closed : s->mode;
}

void LineFiles::openForReading(int slot, const TextValue& name) {
  opStatus_ = STATUS_OK;
  Slot* s = slotAt(slot);
  if (s == nullptr) {
    opStatus_ = STATUS_BAD_HANDLE;
    return;
  }
  if (s->mode != SlotMode::closed) {
    opStatus_ = STATUS_ALREADY_OPEN;
    return;
  }
  posix::FoundName found;
  if (OpStatus status = posix::findName(directory_, name.view(), found); status != STATUS_OK) {
    opStatus_ = status;
    return;
  }
  if (!found.exists) {
    opStatus_ = STATUS_FILE_NOT_FOUND;
    return;
  }
  int fd = ::open(found.path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    opStatus_ = posix::statusForError(errno);
    return;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    opStatus_ = STATUS_ACCESS_DENIED;
    ::close(fd);
    return;
  }
  s->fd = fd;
  s->mode = SlotMode::reading;
  s->next = s->end = 0;
}

void LineFiles::createForWriting(int slot, const TextValue& name) {
  opStatus_ = STATUS_OK;
  Slot* s = slotAt(slot);
  if (s == nullptr) {
    opStatus_ = STATUS_BAD_HANDLE;
    return;
  }
  if (s->mode != SlotMode::closed) {
    opStatus_ = STATUS_ALREADY_OPEN;
    return;
  }
  posix::FoundName found;
  if (OpStatus status = posix::findName(directory_, name.view(), found); status != STATUS_OK) {
    opStatus_ = status;
    return;
  }
  // An existing target must be one that an ordinary create could empty; its permissions
  // pass to the file that replaces it.
  mode_t keptMode = 0;
  if (found.exists) {
    struct stat info;
    if (::stat(found.path.c_str(), &info) != 0) {
      opStatus_ = posix::statusForError(errno);
      return;
    }
    if (S_ISDIR(info.st_mode)) {
      opStatus_ = STATUS_ACCESS_DENIED;
      return;
    }
    if (::faccessat(AT_FDCWD, found.path.c_str(), W_OK, AT_EACCESS) != 0) {
      opStatus_ = posix::statusForError(errno);
      return;
    }
    keptMode = info.st_mode & 07777;
  }
  OpStatus status = STATUS_OK;
  std::string outputPath;
  int fd = posix::createHidden(found.folder, found.leaf, outputPath, status);
  if (fd < 0) {
    opStatus_ = status;
    return;
  }
  if (found.exists && ::fchmod(fd, keptMode) != 0) {
    opStatus_ = posix::statusForError(errno);
    ::close(fd);
    ::unlink(outputPath.c_str());
    return;
  }
  s->fd = fd;
  s->mode = SlotMode::writing;
  s->next = s->end = 0;
  s->writeFailure = STATUS_OK;
  s->outputPath = std::move(outputPath);
  s->targetPath = std::move(found.path);
  s->pendingEntry = registerPending(s->outputPath);
}

void LineFiles::readLinePiece(int slot, TextValue& target) {
  opStatus_ = STATUS_OK;
  target.clear();
  Slot* s = slotAt(slot);
  if (s == nullptr || s->mode != SlotMode::reading) {
    opStatus_ = STATUS_NOT_FOR_READING;
    return;
  }
  char piece[PIECE_MAX];
  int stored = 0;
  int taken = 0;
  for (;;) {
    if (s->next == s->end) {
      ssize_t got = posix::readSome(s->fd, s->buffer.get(), bufferBytes_);
      if (got <= 0) {
        opStatus_ = got == 0 ? STATUS_END_OF_FILE : posix::statusForError(errno);
        break;
      }
      s->next = 0;
      s->end = static_cast<std::size_t>(got);
    }
    // The bytes at hand, taken with local counters; the position is stored back once.
    const char* bytes = s->buffer.get() + s->next;
    std::size_t available = s->end - s->next;
    std::size_t i = 0;
    bool done = false;
    // The usual piece, handled by whole runs: the line feed of the previous line's end, then
    // ordinary bytes up to a CR or NUL or the end of the budget. Anything else goes byte by byte.
    std::size_t budget = static_cast<std::size_t>(PIECE_MAX - taken);
    if (available >= budget) {
      std::size_t skip = bytes[0] == '\n' ? 1 : 0;
      std::size_t window = budget - skip;
      const char* start = bytes + skip;
      const void* cr = std::memchr(start, '\r', window);
      std::size_t end = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - start) : window;
      if (const void* nul = std::memchr(start, 0, end)) {
        end = static_cast<std::size_t>(static_cast<const char*>(nul) - start);
      }
      if (window > 0 && std::memchr(start, '\n', end) == nullptr) {
        std::memcpy(piece + stored, start, end);
        stored += static_cast<int>(end);
        if (end < window) {
          s->next += skip + end + 1;
        } else {
          s->next += budget;
          opStatus_ = STATUS_LINE_FULL;
        }
        break;
      }
    }
    while (i < available) {
      char byte = bytes[i++];
      ++taken;
      if (byte == '\r' || byte == 0) {
        done = true;
        break;
      }
      if (byte == '\n') continue;  // skipped, but it used up one byte of the budget
      piece[stored++] = byte;
      if (taken >= PIECE_MAX) {
        opStatus_ = STATUS_LINE_FULL;
        done = true;
        break;
      }
    }
    s->next += i;
    if (done) break;
  }
  target = TextValue::copyOf(std::string_view(piece, static_cast<std::size_t>(stored)));
}

OpStatus LineFiles::flush(Slot& s) {
  OpStatus status = posix::writeAll(s.fd, s.buffer.get(), s.end);
  s.end = 0;
  return status;
}

void LineFiles::writeText(int slot, const TextValue& text) {
  opStatus_ = STATUS_OK;
  Slot* s = slotAt(slot);
  if (s == nullptr || s->mode != SlotMode::writing) {
    opStatus_ = STATUS_NOT_FOR_WRITING;
    return;
  }
  if (s->writeFailure != STATUS_OK) {
    opStatus_ = s->writeFailure;
    return;
  }
  const char* bytes = text.data();
  std::size_t left = static_cast<std::size_t>(text.length());
  while (left > 0) {
    if (s->end == bufferBytes_) {
      if (OpStatus status = flush(*s); status != STATUS_OK) {
        s->writeFailure = status;
        opStatus_ = status;
        return;
      }
    }
    std::size_t count = std::min(left, bufferBytes_ - s->end);
    std::memcpy(s->buffer.get() + s->end, bytes, count);
    s->end += count;
    bytes += count;
    left -= count;
  }
}

void LineFiles::closeSlot(int slot) {
  opStatus_ = STATUS_OK;
  Slot* s = slotAt(slot);
  if (s == nullptr || s->mode == SlotMode::closed) {
    opStatus_ = STATUS_NOT_OPEN;
    return;
  }
  if (s->mode == SlotMode::reading) {
    // The descriptor is gone after close() whatever it reports; an interruption is no failure.
    if (::close(s->fd) != 0 && errno != EINTR) opStatus_ = posix::statusForError(errno);
    s->reset();
    return;
  }
  OpStatus status = s->writeFailure;
  if (status == STATUS_OK) status = flush(*s);
  if (status == STATUS_OK && ::fsync(s->fd) != 0) status = posix::statusForError(errno);
  if (::close(s->fd) != 0 && errno != EINTR && status == STATUS_OK) {
    status = posix::statusForError(errno);
  }
  if (status == STATUS_OK && ::rename(s->outputPath.c_str(), s->targetPath.c_str()) != 0) {
    status = posix::statusForError(errno);
  }
  if (status != STATUS_OK) ::unlink(s->outputPath.c_str());
  releasePending(s->pendingEntry);
  s->reset();
  opStatus_ = status;
}

bool LineFiles::lineEndsAreCrLf(int slot) {
  const Slot* s = slotAt(slot);
  if (s == nullptr || s->mode != SlotMode::reading) return false;
  char before = 0;  // the byte in front of the block; no carriage return before the file
  off_t offset = 0;
  for (;;) {
    ssize_t got = posix::readAt(s->fd, scanBuffer_.get(), bufferBytes_, offset);
    if (got <= 0) return true;  // the end, or a read error: judged by what could be read
    const char* block = scanBuffer_.get();
    const char* blockEnd = block + got;
    const char* p = block;
    while (const void* found = std::memchr(p, '\n', static_cast<std::size_t>(blockEnd - p))) {
      p = static_cast<const char*>(found);
      if ((p == block ? before : p[-1]) != '\r') return false;
      ++p;
    }
    before = blockEnd[-1];
    offset += got;
  }
}

void LineFiles::discardPendingOutputs() {
  for (int i = 0; i < PENDING_MAX; ++i) {
    int expected = pendingReady;
    if (pendingStates[i].compare_exchange_strong(expected, pendingDiscarded)) {
      ::unlink(pendingPaths[i]);
    }
  }
}

}  // namespace rosterprep
