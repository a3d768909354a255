// How the line files reach the file services of a POSIX system: status numbers for system
// errors, names matched without regard to case, and the hidden output file beside its target.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "common/status.h"

namespace rosterprep::posix {

// The status number for the system error number `error`.
OpStatus statusForError(int error);

// Where a file name leads.
struct FoundName {
  std::string folder;  // the folder the file is or would be in
  std::string leaf;    // its name in that folder, as found or as asked for
  std::string path;    // folder and leaf joined
  bool exists = false;
};

// Looks `name` up relative to `directory`: the exact name when it is there, else the one
// entry of the folder that differs from it only in case (the lowest by byte order if several
// do), else the name as given. Returns 0, or the status that tells why the folder is unusable.
OpStatus findName(const std::string& directory, std::string_view name, FoundName& found);

// read() with interrupted calls retried: bytes read, 0 at the end of the file, -1 on error.
ssize_t readSome(int fd, char* buffer, std::size_t count);
// pread() likewise.
ssize_t readAt(int fd, char* buffer, std::size_t count, off_t offset);
// Writes all `count` bytes: 0, STATUS_SHORT_WRITE when the file takes no more bytes, or the
// status of another error.
OpStatus writeAll(int fd, const char* bytes, std::size_t count);

// Creates a new, empty file "." + leaf + "." + six characters in `folder`, with the mode an
// ordinary create gives. Returns its descriptor and sets `path`, or -1 and sets `status`.
int createHidden(const std::string& folder, const std::string& leaf, std::string& path,
                 OpStatus& status);

}  // namespace rosterprep::posix
