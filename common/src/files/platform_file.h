// How the line files reach the file services of the system: the open file, status numbers for
// system errors, names looked up as the system matches them, and the hidden output file that
// replaces its target; and whether reading a stream may wait. posix_file.cpp and win_file.cpp
// implement it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "common/files/line_files.h"
#include "common/files/status.h"

namespace rosterprep::platform {

// An open file: a descriptor on POSIX systems, a handle on Windows.
using FileHandle = std::intptr_t;
inline constexpr FileHandle NO_FILE = -1;

// Where a file name leads.
struct FoundName {
  std::string folder;  // the folder the file is or would be in
  std::string leaf;    // its name in that folder, as found or as asked for
  std::string path;    // folder and leaf joined
  bool exists = false;
};

// The name of a hidden output file for `leaf`: "." + leaf + HIDDEN_MARKER + six letters or
// digits made from `bits` (each system supplies bits that differ on every call and across
// processes). The marker is the suite's own, so that no name a person gives a file matches it;
// whether the run that made such a file still writes it is told by a lock on the file.
inline constexpr std::string_view HIDDEN_MARKER = ".rosterprep-";
inline constexpr char HIDDEN_SUFFIX_ALPHABET[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
inline constexpr std::size_t HIDDEN_SUFFIX_LENGTH = 6;

inline std::string hiddenOutputLeaf(const std::string& leaf, std::uint64_t bits) {
  constexpr std::uint64_t letters = sizeof HIDDEN_SUFFIX_ALPHABET - 1;
  std::string suffix(HIDDEN_SUFFIX_LENGTH, ' ');
  for (char& c : suffix) {
    c = HIDDEN_SUFFIX_ALPHABET[bits % letters];
    bits /= letters;
  }
  return "." + leaf + std::string(HIDDEN_MARKER) + suffix;
}

// Whether `entry` is a name hiddenOutputLeaf makes for `leaf`: the same bytes, then six letters
// or digits.
inline bool isHiddenOutputLeaf(std::string_view entry, std::string_view leaf) {
  std::size_t prefix = 1 + leaf.size() + HIDDEN_MARKER.size();
  if (entry.size() != prefix + HIDDEN_SUFFIX_LENGTH || entry[0] != '.' ||
      entry.substr(1, leaf.size()) != leaf ||
      entry.substr(1 + leaf.size(), HIDDEN_MARKER.size()) != HIDDEN_MARKER) {
    return false;
  }
  return entry.substr(prefix).find_first_not_of(HIDDEN_SUFFIX_ALPHABET) == std::string_view::npos;
}

// How a system writes paths: the bytes that part a folder from what is in it (the first of
// them is the one a path is joined with), and whether a name may begin with a drive ("C:").
struct PathRules {
  std::string_view separators;
  bool drives = false;
};
inline constexpr PathRules POSIX_PATHS = {"/", false};
inline constexpr PathRules WINDOWS_PATHS = {"\\/", true};

// `folder` and `leaf` joined by the rules' separator, unless the folder already ends in one (or
// in a drive's colon).
std::string joinedPath(const PathRules& rules, const std::string& folder, std::string_view leaf);

// Where `name` leads relative to `directory` by the rules' paths: its folder (the directory, the
// name's own folder below it, or the name's folder when that stands from a root or a drive), its
// leaf and their path, `exists` false. 0, or 2 for a name with no leaf. The same code on every
// system (path_names.cpp); each system's findName then looks the leaf up.
OpStatus placeName(const PathRules& rules, const std::string& directory, std::string_view name,
                   FoundName& found);

// Looks `name` up relative to `directory`: the exact name when it is there, else the entry of
// the folder that differs from it only in case (its stored spelling), else the name as given.
// Returns 0, or the status that tells why the folder is unusable.
OpStatus findName(const std::string& directory, std::string_view name, FoundName& found);

// What tells one file from another: its device (on Windows its volume) and its number there.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};

// An input file as it was when it was opened.
struct OpenedFile {
  FileIdentity identity;
  std::uint64_t size = 0;  // the bytes it then held; reading takes no more
};

// Opens the existing file at `path` for reading, never waiting: 0 with `file` and `opened` set,
// or the status (5 for a folder, STATUS_NOT_A_PLAIN_FILE for a device, a FIFO or the like).
OpStatus openForReading(const std::string& path, FileHandle& file, OpenedFile& opened);

// The file that `path` leads to, links followed; or, with `followLinks` false, what the name
// itself is (a link is then the link). Nothing when it cannot be looked at.
std::optional<FileIdentity> identifyName(const std::string& path, bool followLinks);

// Creates the hidden output that will replace `target`: a new, empty file beside it that only
// its owner may read, held (locked on POSIX systems, open without delete sharing on Windows)
// until it is in place, so that no other run takes it for a leftover; on a POSIX file system
// without locks it is written unlocked. First removes the leftovers of runs that ended without
// cleaning up: files named as hiddenOutputLeaf names them for the same target that no run
// holds, on POSIX only plain files with no other name, of the user running the program (of any
// user for root), whatever their mode, and nothing where the file system has no locks (a
// removal that fails is no failure). 0 with `file` and `outputPath` set, or the
// status (5 when the target is a folder or may not be written, 32 on Windows when another
// program holds it open without letting others write).
OpStatus createOutput(const FoundName& target, FileHandle& file, std::string& outputPath);

// Reads up to `count` bytes: 0 with `got` set (0 at the end of the file), or the status.
OpStatus readSome(FileHandle file, char* buffer, std::size_t count, std::size_t& got);
// The same at `offset`, leaving the read position where it was.
OpStatus readAt(FileHandle file, char* buffer, std::size_t count, std::uint64_t offset,
                std::size_t& got);
// Moves the read position of `file` to `offset` from its start: 0 or the status.
OpStatus moveReadPosition(FileHandle file, std::uint64_t offset);
// How many bytes the next read of a file of `size` bytes, `done` of them read, asks for with a
// buffer of `bufferBytes`: never past the size, and a whole buffer once the size is reached,
// where that read must give none.
inline std::size_t nextReadCount(std::uint64_t size, std::uint64_t done, std::size_t bufferBytes) {
  std::uint64_t left = done < size ? size - done : 0;
  return left == 0 || left > bufferBytes ? bufferBytes : static_cast<std::size_t>(left);
}
// What a read that gave `got` bytes, after `done` of the file's `size` at open, says of the
// file: at that size it must give no more bytes, before it some. STATUS_OK for bytes before the
// size, STATUS_END_OF_FILE for none at it, else STATUS_NOT_ITS_SIZE.
inline OpStatus readAgainstSize(std::uint64_t size, std::uint64_t done, std::size_t got) {
  if (done >= size) return got == 0 ? STATUS_END_OF_FILE : STATUS_NOT_ITS_SIZE;
  return got == 0 ? STATUS_NOT_ITS_SIZE : STATUS_OK;
}
// What visitFileBytes hands each block of a file to; false stops the visit.
using BlockVisitor = bool (*)(void* context, const char* bytes, std::size_t count);
// Hands the bytes of `file` from its start, in order and block by block (read into `scratch`),
// to `visit` until it returns false or its `size` bytes (its size at open) run out, leaving the
// read position where it was: 0; the status of a read that failed, which ends the blocks there;
// or STATUS_NOT_ITS_SIZE when the file ends before `size` or gives more. The same code on every
// system (file_blocks.cpp).
OpStatus visitFileBytes(FileHandle file, std::uint64_t size, char* scratch,
                        std::size_t scratchBytes, BlockVisitor visit, void* context);
// Writes all `count` bytes: 0, STATUS_SHORT_WRITE when the file takes no more bytes, or the
// status of another error.
OpStatus writeAll(FileHandle file, const char* bytes, std::size_t count);

// Puts everything written to `file` on the disk: 0 or the status.
OpStatus syncFile(FileHandle file);
// Keeps the output `file` when it is closed; until then Windows removes it by itself however
// the process ends (on POSIX systems it always stays). 0 or the status.
OpStatus keepOnClose(FileHandle file);
// Closes `file`, which is gone afterwards whatever the result: 0 or the status.
OpStatus closeFile(FileHandle file);
// What replaceTarget did: its status, and the status of the flush of the folder after the
// rename (0 when flushed, or where the file system does not flush folders).
struct TargetReplaced {
  OpStatus status = STATUS_OK;
  OpStatus folderFlush = STATUS_OK;
};
// Renames the output `file` at `outputPath`, still open and held, over `targetPath` in one
// step, the change of the folder on the disk when the call returns: 0 or the status. First it
// gets its final mode: the permission bits of an existing target (no set-id or sticky bit),
// else those the umask leaves, and the target's owner and group where the process may give
// them (on Windows: the hidden attribute cleared). The new output is in place once the rename
// is made, so a failed flush of the folder afterwards is only its own status beside 0. The
// caller closes `file` afterwards.
TargetReplaced replaceTarget(FileHandle file, const std::string& outputPath,
                             const std::string& targetPath);

// The signals that end a run (POSIX: the list of posix/ending_signals.h; Windows: the
// console's events) held back until released: one that comes meanwhile waits, and ends the run
// only then. Held across the moments whose half-done state a signal handler could not tell.
void holdEndingSignals();
void releaseEndingSignals();
#ifdef _WIN32
// The console's ending handler waits here while the ending events are held.
void waitWhileEndingHeld();
#endif
// Removes the file at `path`, ignoring failure; safe to call from a signal handler.
void removeFile(const char* path);

// Whether reading `stream` may wait for whoever writes it: true for all but a regular file,
// whose bytes are all there (a pipe, a terminal, a device, a stream of unknown kind).
bool readingMayWait(std::FILE* stream);

// What stopped the reading of `stream` once a byte read gave EOF: its end; a failed read (its
// system error in `error`); or nothing that lasts, the stream cleared to be read again: an
// interrupted read, or a stream left non-blocking that had no byte yet, waited on until it has
// one or ends.
enum class StreamStop { ended, failed, again };
StreamStop whyStreamStopped(std::FILE* stream, int& error);

}  // namespace rosterprep::platform
