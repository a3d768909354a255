#include "common/files/line_files.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <utility>

#include "common/text/fast_bytes.h"
#include "files/platform_file.h"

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

// Set once an output is in place: an ending signal from then on ends the run with exit code 0.
std::atomic<bool> outputInPlace{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// Whether discardPendingOutputs has removed the output of this entry.
bool wasDiscarded(int entry) {
  return entry >= 0 && pendingStates[entry].load() == pendingDiscarded;
}

}  // namespace

struct LineFiles::Slot {
  SlotMode mode = SlotMode::closed;
  platform::FileHandle file = platform::NO_FILE;
  std::unique_ptr<char[]> buffer;  // bufferBytes_, and OUTPUT_ROOM_MAX behind them for outputRoom
  char piece[PIECE_MAX];           // a piece gathered byte by byte
  // Reading: the unread bytes are buffer[next, end), and buffer[0] is the file's byte at
  // bufferStart. Writing: buffer[0, end) waits for the file.
  std::size_t next = 0;
  std::size_t end = 0;
  std::uint64_t bufferStart = 0;
  OpStatus writeFailure = STATUS_OK;  // the first failed write of the slot, repeated from then on
  int pendingEntry = -1;
  std::string outputPath;  // the hidden file being written
  std::string targetPath;  // what it replaces at closeSlot
  // Reading: the path it was opened by, the file as it was then, and the bytes read of it.
  std::string inputPath;
  platform::OpenedFile opened;
  std::uint64_t bytesRead = 0;

  void reset() {
    mode = SlotMode::closed;
    file = platform::NO_FILE;
    next = end = 0;
    bufferStart = 0;
    writeFailure = STATUS_OK;
    pendingEntry = -1;
    outputPath.clear();
    targetPath.clear();
    inputPath.clear();
    opened = {};
    bytesRead = 0;
  }
};

LineFiles::LineFiles(std::string directory, std::size_t bufferBytes)
    : directory_(std::move(directory)),
      bufferBytes_(std::max<std::size_t>(bufferBytes, 1)),
      slots_(std::make_unique<Slot[]>(SLOT_COUNT)),
      scanBuffer_(std::make_unique_for_overwrite<char[]>(bufferBytes_)) {
  for (int i = 0; i < SLOT_COUNT; ++i) {
    slots_[i].buffer = std::make_unique_for_overwrite<char[]>(bufferBytes_ + OUTPUT_ROOM_MAX);
  }
}

LineFiles::~LineFiles() {
  for (int i = 0; i < SLOT_COUNT; ++i) {
    Slot& s = slots_[i];
    if (s.mode == SlotMode::closed) continue;
    platform::closeFile(s.file);
    if (s.mode == SlotMode::writing) {
      platform::removeFile(s.outputPath.c_str());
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

OpStatus LineFiles::slotForOpening(int slot, const TextValue& name, platform::FoundName& found,
                                   Slot*& opening) {
  Slot* s = slotAt(slot);
  if (s == nullptr) return STATUS_BAD_HANDLE;
  if (s->mode != SlotMode::closed) return STATUS_ALREADY_OPEN;
  OpStatus status = platform::findName(directory_, name.view(), found);
  if (status == STATUS_OK) opening = s;
  return status;
}

OpStatus LineFiles::openForReading(int slot, const TextValue& name) {
  platform::FoundName found;
  Slot* s = nullptr;
  if (OpStatus status = slotForOpening(slot, name, found, s); status != STATUS_OK) return status;
  if (!found.exists) return STATUS_FILE_NOT_FOUND;
  platform::FileHandle file = platform::NO_FILE;
  platform::OpenedFile opened;
  if (OpStatus status = platform::openForReading(found.path, file, opened); status != STATUS_OK) {
    return status;
  }
  s->file = file;
  s->mode = SlotMode::reading;
  s->next = s->end = 0;
  s->bufferStart = 0;
  s->inputPath = std::move(found.path);
  s->opened = opened;
  s->bytesRead = 0;
  return STATUS_OK;
}

bool LineFiles::readsThroughLinkTo(int slot, const TextValue& name) {
  const Slot* s = slotAt(slot);
  if (s == nullptr || s->mode != SlotMode::reading) return false;
  std::optional<platform::FileIdentity> own = platform::identifyName(s->inputPath, false);
  if (own == s->opened.identity) return false;
  platform::FoundName found;
  if (platform::findName(directory_, name.view(), found) != STATUS_OK || !found.exists) {
    return false;
  }
  return platform::identifyName(found.path, true) == s->opened.identity;
}

OpStatus LineFiles::createForWriting(int slot, const TextValue& name) {
  platform::FoundName found;
  Slot* s = nullptr;
  if (OpStatus status = slotForOpening(slot, name, found, s); status != STATUS_OK) return status;
  platform::FileHandle file = platform::NO_FILE;
  std::string outputPath;
  // A signal between the creation and the registration would leave the file behind.
  platform::holdEndingSignals();
  if (OpStatus status = platform::createOutput(found, file, outputPath); status != STATUS_OK) {
    platform::releaseEndingSignals();
    return status;
  }
  s->file = file;
  s->mode = SlotMode::writing;
  s->next = s->end = 0;
  s->writeFailure = STATUS_OK;
  s->outputPath = std::move(outputPath);
  s->targetPath = std::move(found.path);
  s->pendingEntry = registerPending(s->outputPath);
  platform::releaseEndingSignals();
  return STATUS_OK;
}

OpStatus LineFiles::readLinePiece(int slot, TextValue& target) {
  std::string_view piece;
  OpStatus status = viewLinePiece(slot, piece);
  target.assignFirst<PIECE_MAX>(piece.data(), piece.size());
  return status;
}

OpStatus LineFiles::viewLinePiece(int slot, std::string_view& piece) {
  Slot* s = slotAt(slot);
  if (s == nullptr || s->mode != SlotMode::reading) {
    static constexpr char NO_PIECE[PIECE_MAX] = {};
    piece = std::string_view(NO_PIECE, 0);
    return STATUS_NOT_FOR_READING;
  }
  // The usual piece, found with one search over the buffer: the line feed of the previous
  // line's end, then ordinary bytes up to a CR or NUL or the end of the budget. A piece that
  // may reach past the buffered bytes, or holds another line feed, is left to the byte-by-byte
  // reading. The search looks at PIECE_MAX bytes behind the leading line feed, so one more
  // than the budget must be buffered: PIECE_MAX bytes are then readable from the piece's start.
  if (s->end - s->next > static_cast<std::size_t>(PIECE_MAX)) {
    const char* bytes = s->buffer.get() + s->next;
    std::size_t skip = bytes[0] == '\n' ? 1 : 0;
    std::size_t window = PIECE_MAX - skip;
    const char* start = bytes + skip;
    // The empty piece that follows a record filling its 80 columns: its CR found at once.
    std::size_t end = start[0] == '\r' ? 0 : fast::firstLineByte<PIECE_MAX>(start);
    if (end < window) {
      if (start[end] != '\n') {
        piece = std::string_view(start, end);
        s->next += skip + end + 1;
        return STATUS_OK;
      }
    } else {
      piece = std::string_view(start, window);
      s->next += PIECE_MAX;
      return STATUS_LINE_FULL;
    }
  }
  return takePieceByteByByte(*s, piece);
}

// Kept out of line, so that the usual piece's path stays small enough to be inlined into the
// readers of the roster and the settings.
[[gnu::noinline]] OpStatus LineFiles::takePieceByteByByte(Slot& s, std::string_view& target) {
  OpStatus status = STATUS_OK;
  char* piece = s.piece;
  int stored = 0;
  int taken = 0;
  for (;;) {
    if (s.next == s.end) {
      status = refill(s);
      if (status != STATUS_OK) break;
    }
    // The bytes at hand, taken with local counters; the position is stored back once.
    const char* bytes = s.buffer.get() + s.next;
    std::size_t available = s.end - s.next;
    std::size_t i = 0;
    bool done = false;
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
        status = STATUS_LINE_FULL;
        done = true;
        break;
      }
    }
    s.next += i;
    if (done) break;
  }
  target = std::string_view(piece, static_cast<std::size_t>(stored));
  return status;
}

OpStatus LineFiles::refill(Slot& s) {
  std::size_t got = 0;
  std::size_t count = platform::nextReadCount(s.opened.size, s.bytesRead, bufferBytes_);
  OpStatus status = platform::readSome(s.file, s.buffer.get(), count, got);
  if (status == STATUS_OK) status = platform::readAgainstSize(s.opened.size, s.bytesRead, got);
  if (status == STATUS_END_OF_FILE) return status;  // the buffer still holds the last bytes
  s.bufferStart = s.bytesRead;
  s.next = 0;
  if (status != STATUS_OK) {
    s.end = 0;  // whatever the failed read left in the buffer is never read
    return status;
  }
  s.bytesRead += got;
  s.end = got;
  return STATUS_OK;
}

std::uint64_t LineFiles::readOffset(int slot) const {
  const Slot* s = slotAt(slot);
  if (s == nullptr || s->mode != SlotMode::reading) return 0;
  return s->bufferStart + s->next;
}

OpStatus LineFiles::seekForReading(int slot, std::uint64_t offset) {
  Slot* s = slotAt(slot);
  if (s == nullptr || s->mode != SlotMode::reading) return STATUS_NOT_FOR_READING;
  // Forward within the buffered bytes the reading only moves there. Back, or past them, the
  // file is read anew from there to its size at open, so that a reading again sees a file that
  // changed since as the read error it is.
  if (offset >= s->bufferStart + s->next && offset - s->bufferStart <= s->end) {
    s->next = static_cast<std::size_t>(offset - s->bufferStart);
    return STATUS_OK;
  }
  if (OpStatus moved = platform::moveReadPosition(s->file, offset); moved != STATUS_OK) {
    return moved;
  }
  s->bufferStart = s->bytesRead = offset;
  s->next = s->end = 0;
  return STATUS_OK;
}

OpStatus LineFiles::flush(Slot& s) {
  OpStatus status = platform::writeAll(s.file, s.buffer.get(), s.end);
  s.end = 0;
  return status;
}

OpStatus LineFiles::writeText(int slot, const TextValue& text) {
  return writeBytes(slot, text.view());
}

OpStatus LineFiles::writeBytes(int slot, std::string_view text) {
  Slot* s = slotAt(slot);
  if (s == nullptr || s->mode != SlotMode::writing) return STATUS_NOT_FOR_WRITING;
  if (s->writeFailure != STATUS_OK) return s->writeFailure;
  const char* bytes = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    if (s->end >= bufferBytes_) {
      if (OpStatus status = flush(*s); status != STATUS_OK) {
        s->writeFailure = status;
        return status;
      }
    }
    std::size_t count = std::min(left, bufferBytes_ - s->end);
    std::memcpy(s->buffer.get() + s->end, bytes, count);
    s->end += count;
    bytes += count;
    left -= count;
  }
  return STATUS_OK;
}

OpStatus LineFiles::outputRoom(int slot, std::size_t count, char*& room) {
  Slot* s = slotAt(slot);
  if (s == nullptr || s->mode != SlotMode::writing) return STATUS_NOT_FOR_WRITING;
  if (s->writeFailure != STATUS_OK) return s->writeFailure;
  // The bytes go to the file once the buffer cannot take these too, as writeBytes would; a
  // buffer smaller than `count` takes them alone.
  if (s->end + count > std::max(bufferBytes_, count)) {
    if (OpStatus status = flush(*s); status != STATUS_OK) {
      s->writeFailure = status;
      return status;
    }
  }
  room = s->buffer.get() + s->end;
  return STATUS_OK;
}

void LineFiles::commitOutput(int slot, std::size_t count) {
  slotAt(slot)->end += count;
}

SlotClosed LineFiles::closeSlot(int slot) {
  Slot* s = slotAt(slot);
  if (s == nullptr || s->mode == SlotMode::closed) return {STATUS_NOT_OPEN};
  if (s->mode == SlotMode::reading) {
    OpStatus closed = platform::closeFile(s->file);
    s->reset();
    return {closed};
  }
  OpStatus status = s->writeFailure;
  if (status == STATUS_OK) status = flush(*s);
  if (status == STATUS_OK) status = platform::syncFile(s->file);
  // A discarded output is gone, even where its file is still open and could be kept.
  if (status == STATUS_OK && wasDiscarded(s->pendingEntry)) status = STATUS_FILE_NOT_FOUND;
  OpStatus folderFlush = STATUS_OK;
  // Once kept, a signal handler could no longer remove the file on Windows; once renamed the
  // run has written its output, and a signal must not end it as one that wrote nothing. So the
  // signals are held from here to the end of the commit (the folder flushed); one that came
  // meanwhile then ends the run, as one that wrote its output. The file stays open, and held
  // against other runs' clean-up, until it is in place.
  platform::holdEndingSignals();
  if (status == STATUS_OK) status = platform::keepOnClose(s->file);
  if (status == STATUS_OK) {
    platform::TargetReplaced replaced =
        platform::replaceTarget(s->file, s->outputPath, s->targetPath);
    status = replaced.status;
    folderFlush = replaced.folderFlush;
  }
  platform::closeFile(s->file);  // after the fsync a close has nothing left to report
  if (status != STATUS_OK) platform::removeFile(s->outputPath.c_str());
  releasePending(s->pendingEntry);
  if (status == STATUS_OK) {
    outputPlaced_ = true;
    outputInPlace.store(true);
  }
  s->reset();
  platform::releaseEndingSignals();
  return {status, folderFlush};
}

bool LineFiles::outputPlaced() const {
  return outputPlaced_;
}

bool LineFiles::anOutputInPlace() {
  return outputInPlace.load();
}

namespace {

// The line-end test over the blocks of a file: every line feed right after a carriage return,
// also across the border of two blocks.
struct LineEndScan {
  char before = 0;  // the last byte of the block before; no carriage return before the file
  bool crLf = true;
  long lineFeeds = 0;  // before the first one without a carriage return

  static bool visit(void* context, const char* block, std::size_t count) {
    auto& scan = *static_cast<LineEndScan*>(context);
    const char* blockEnd = block + count;
    const char* p = block;
    while (const void* found = std::memchr(p, '\n', static_cast<std::size_t>(blockEnd - p))) {
      p = static_cast<const char*>(found);
      if ((p == block ? scan.before : p[-1]) != '\r') {
        scan.crLf = false;
        return false;
      }
      ++scan.lineFeeds;
      ++p;
    }
    scan.before = blockEnd[-1];
    return true;
  }
};

}  // namespace

LineEnds LineFiles::scanLineEnds(int slot) {
  const Slot* s = slotAt(slot);
  if (s == nullptr || s->mode != SlotMode::reading) return {STATUS_NOT_FOR_READING, 0};
  LineEndScan scan;
  OpStatus status = platform::visitFileBytes(s->file, s->opened.size, scanBuffer_.get(),
                                             bufferBytes_, LineEndScan::visit, &scan);
  if (status != STATUS_OK) return {status, 0};
  return {STATUS_OK, scan.crLf ? 0 : scan.lineFeeds + 1};
}

namespace {

// The lines of a file as an editor counts them, block by block: its line feeds, and whether
// bytes follow the last of them.
struct LineCounter {
  long lineFeeds = 0;
  bool openLine = false;  // a byte after the last line feed

  static bool visit(void* context, const char* block, std::size_t count) {
    auto& counter = *static_cast<LineCounter*>(context);
    counter.lineFeeds += static_cast<long>(std::count(block, block + count, '\n'));
    counter.openLine = block[count - 1] != '\n';
    return true;
  }
};

}  // namespace

LineCount LineFiles::countLines(int slot) {
  const Slot* s = slotAt(slot);
  if (s == nullptr || s->mode != SlotMode::reading) return {0, STATUS_NOT_FOR_READING};
  LineCounter counter;
  OpStatus status = platform::visitFileBytes(s->file, s->opened.size, scanBuffer_.get(),
                                             bufferBytes_, LineCounter::visit, &counter);
  return {counter.lineFeeds + (counter.openLine ? 1 : 0), status};
}

void LineFiles::discardPendingOutputs() {
  for (int i = 0; i < PENDING_MAX; ++i) {
    int expected = pendingReady;
    if (pendingStates[i].compare_exchange_strong(expected, pendingDiscarded)) {
      platform::removeFile(pendingPaths[i]);
    }
  }
}

}  // namespace rosterprep
