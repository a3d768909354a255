// The three numbered file slots and their operations: open for reading, create for writing,
// read the next piece of a line, write a text, close. Every operation returns its status, 0 or
// its failure code; none stops the program or prints anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/files/status.h"
#include "common/text/text.h"

namespace rosterprep {

namespace platform {
struct FoundName;
}

inline constexpr int SLOT_COUNT = 3;
inline constexpr int SLOT_ROSTER = 1;    // the master roster, read
inline constexpr int SLOT_OUTPUT = 2;    // the file being written
inline constexpr int SLOT_SETTINGS = 3;  // the settings file read beside the roster

// openForReading of a device, a FIFO or anything else that is not a plain file or a folder,
// whose reading could wait or go on for ever: refused before any byte is read.
inline constexpr OpStatus STATUS_NOT_A_PLAIN_FILE = 26;

// What the line-end scan of a file found (LineFiles::scanLineEnds).
struct LineEnds {
  // Of the scan's reading: 0 when the file was read to its end or to the line found, else the
  // status of the read that failed (the line found is then 0).
  OpStatus status = STATUS_OK;
  // The number (from 1) of the line that the first line feed without a carriage return right
  // before it ends (a line feed as the first byte included); 0 when there is none.
  long firstBareLineFeedLine = 0;
};

// Whether the status of a read (readLinePiece and the readers made on it) is a failure: any but
// 0, STATUS_LINE_FULL and STATUS_END_OF_FILE.
inline bool isReadFailure(OpStatus status) {
  return status != STATUS_OK && status != STATUS_LINE_FULL && status != STATUS_END_OF_FILE;
}

// Bytes one readLinePiece may take from the file, skipped line feeds included.
inline constexpr int PIECE_MAX = 80;

// Bytes each slot holds between the program and its file, in both directions.
inline constexpr std::size_t FILE_BUFFER_BYTES = 64 * 1024;

// The most bytes one outputRoom may ask for: two texts and 32 bytes around them (a record
// written field by field and its line end, a settings line).
inline constexpr std::size_t OUTPUT_ROOM_MAX = 2 * TEXT_MAX + 32;

enum class SlotMode { closed = 0, reading = 1, writing = 2 };

// A file's lines as an editor counts them, and the status of the reading that counted them.
struct LineCount {
  long lines = 0;
  OpStatus status = STATUS_OK;
};

// What closing a slot did (LineFiles::closeSlot): its status and, for an output it put in place,
// the status of the flush of its folder, 0 or the failure the disk reported (the new name may
// then not survive a power cut).
struct SlotClosed {
  OpStatus status = STATUS_OK;
  OpStatus folderFlush = STATUS_OK;
};

class LineFiles {
 public:
  // File names are taken relative to `directory`; a name that is not there is matched
  // without regard to case. `bufferBytes` (at least 1) sizes each slot's buffer.
  explicit LineFiles(std::string directory = ".", std::size_t bufferBytes = FILE_BUFFER_BYTES);
  ~LineFiles();  // output not yet closed is discarded; the target keeps its earlier content
  LineFiles(const LineFiles&) = delete;
  LineFiles& operator=(const LineFiles&) = delete;

  // Slot numbers outside 1 to 3 give 6 on opening, 98 on reading, 97 on writing, 95 on closing.
  // A file open for reading is read only as far as the size it had when it was opened: one that
  // ends before it, or gives more, fails to read with STATUS_NOT_ITS_SIZE.
  OpStatus openForReading(int slot, const TextValue& name);
  // Whether the file open for reading on `slot` was reached from the name it was opened by
  // through a symbolic link, and is the file that `name` leads to: putting a new file in place
  // of `name` would then change what the slot's name reads. A name that is the file itself (a
  // second name of it made by a hard link too) is not reached through a link.
  bool readsThroughLinkTo(int slot, const TextValue& name);
  // The output goes to a new file beside the target and replaces it only when closeSlot
  // succeeds, so an interrupted run leaves the target as it was.
  OpStatus createForWriting(int slot, const TextValue& name);
  // The next piece of the current line: at most 80 bytes taken, CR ends it, LF is skipped
  // but counted, NUL ends it; 96 when the budget filled, 99 when no byte was left.
  OpStatus readLinePiece(int slot, TextValue& target);
  // The same piece as a view of the slot's own bytes, valid until the slot's next read or
  // close; PIECE_MAX bytes are readable from its start whatever its length.
  OpStatus viewLinePiece(int slot, std::string_view& piece);
  // For a slot open for reading: the offset from the file's start of the byte its next read
  // begins with (0 for any other slot).
  std::uint64_t readOffset(int slot) const;
  // Moves the reading of a slot to `offset`, a readOffset it gave before (0 to read it again
  // from its start): the same file, still read only to its size at open, so the pieces from
  // there are those it read from there then, or a read error if it changed meanwhile. 0 or the
  // status of the move (98 for a slot not reading).
  OpStatus seekForReading(int slot, std::uint64_t offset);
  // Buffered: a failure may show on a later writeText or on closeSlot. After a failure every
  // further write of the slot reports it again, and closeSlot discards the output.
  OpStatus writeText(int slot, const TextValue& text);
  // writeText for bytes of any length (no 0 byte among them): the same bytes, the same
  // statuses as writing them in texts one after the other.
  OpStatus writeBytes(int slot, std::string_view bytes);
  // Room for `count` bytes (at most OUTPUT_ROOM_MAX) at the end of a writing slot's buffer,
  // for bytes made in place, which commitOutput(slot, count) then adds to the output. The
  // buffer is written to the file first when they would not fit in it, just where writeBytes
  // would write it; OUTPUT_ROOM_MAX bytes may be written at the room whatever `count`. 0 with
  // `room` set to its first byte; or the status of the slot's failed write (97 for a slot not
  // writing) with `room` left as it was, so a caller that starts it as null tests it alone.
  OpStatus outputRoom(int slot, std::size_t count, char*& room);
  void commitOutput(int slot, std::size_t count);
  // A writing slot puts its output in place of the target; on any failure the target stays as
  // it was. The slot is closed afterwards whatever the status. The signals that end a run are
  // held from the rename to the flush of the folder; one that came meanwhile ends the run then.
  SlotClosed closeSlot(int slot);
  // Whether a closeSlot of these slots has put an output in place: the run has written it.
  bool outputPlaced() const;
  // Whether any output of the process is in place; safe to call from a signal handler.
  static bool anOutputInPlace();

  // For a slot open for reading: whether every line feed in the file directly follows a
  // carriage return, and where the first that does not is; the file read to the size it had
  // when it was opened. Leaves the read position where it was. A slot not open for reading
  // gives the status 98.
  LineEnds scanLineEnds(int slot);

  // For a slot open for reading: its lines as an editor counts them, the number of its line
  // feeds and one more when it holds bytes after the last of them (a CR alone ends no line),
  // and the status of the reading, the file read to its size at open (STATUS_NOT_ITS_SIZE when
  // it no longer has it); the read position stays where it was.
  LineCount countLines(int slot);

  // Removes every output file not yet put in place (their closeSlot then fails); safe to call
  // from a signal handler.
  static void discardPendingOutputs();

 private:
  struct Slot;
  Slot* slotAt(int slot) const;   // null outside 1 to 3
  SlotMode mode(int slot) const;  // closed outside 1 to 3
  // The tests read the slots' modes through the testing library.
  friend SlotMode slotMode(const LineFiles& files, int slot);
  // The steps open and create share: a slot number in range, the slot closed, the name looked
  // up. 0 with `opening` set to the slot, or the status that refused it.
  OpStatus slotForOpening(int slot, const TextValue& name, platform::FoundName& found,
                          Slot*& opening);
  // A piece of any kind, gathered in the slot's piece buffer, reading the file as its buffer
  // runs out.
  OpStatus takePieceByteByByte(Slot& slot, std::string_view& piece);
  // The slot's buffer filled with the next bytes of its file, never past its size at open: 0,
  // 99 at that size (where one more read must give nothing), or the status of the failure.
  OpStatus refill(Slot& slot);
  OpStatus flush(Slot& slot);

  std::string directory_;
  std::size_t bufferBytes_;
  std::unique_ptr<Slot[]> slots_;
  std::unique_ptr<char[]> scanBuffer_;  // scanLineEnds reads through it
  bool outputPlaced_ = false;
};

}  // namespace rosterprep
