// The status every file operation returns, and the values it takes.
#pragma once

#include <cstdint>

namespace rosterprep {

using OpStatus = std::uint8_t;

inline constexpr OpStatus STATUS_OK = 0;
inline constexpr OpStatus STATUS_FILE_NOT_FOUND = 2;
inline constexpr OpStatus STATUS_PATH_NOT_FOUND = 3;
inline constexpr OpStatus STATUS_NO_HANDLE = 4;  // too many open files
inline constexpr OpStatus STATUS_ACCESS_DENIED = 5;
inline constexpr OpStatus STATUS_BAD_HANDLE = 6;
inline constexpr OpStatus STATUS_OTHER_SYSTEM_ERROR = 7;  // lowest code for unlisted errors
// Further system errors, in the same numbering; the programs never test for them.
inline constexpr OpStatus STATUS_NOT_ENOUGH_MEMORY = 8;
inline constexpr OpStatus STATUS_NOT_SAME_DEVICE = 17;
inline constexpr OpStatus STATUS_GENERAL_FAILURE = 31;
inline constexpr OpStatus STATUS_SHARING_VIOLATION = 32;
inline constexpr OpStatus STATUS_DISK_FULL = 39;  // a write that runs out of room gives 255
inline constexpr OpStatus STATUS_FILE_EXISTS = 80;
inline constexpr OpStatus STATUS_SYSTEM_ERROR_MAX = 94;  // a system's own code passes up to this
inline constexpr OpStatus STATUS_NOT_OPEN = 95;          // closeSlot on a closed slot
inline constexpr OpStatus STATUS_LINE_FULL = 96;         // a piece took 80 bytes before a line end
inline constexpr OpStatus STATUS_NOT_FOR_WRITING = 97;
inline constexpr OpStatus STATUS_NOT_FOR_READING = 98;
inline constexpr OpStatus STATUS_END_OF_FILE = 99;
// An input that ended before the size it had when it was opened, or gave more bytes than that:
// cut short or grown while it was read, or a file whose size tells nothing (one under /proc).
inline constexpr OpStatus STATUS_NOT_ITS_SIZE = 253;
inline constexpr OpStatus STATUS_ALREADY_OPEN = 254;
inline constexpr OpStatus STATUS_SHORT_WRITE = 255;  // fewer bytes written than asked (disk full)

}  // namespace rosterprep
