// The bytes of a whole file handed out block by block, the same on every system: one read loop
// at rising offsets, so that the reading position of the file stays where it is.
#include "files/platform_file.h"

namespace rosterprep::platform {

OpStatus visitFileBytes(FileHandle file, std::uint64_t size, char* scratch,
                        std::size_t scratchBytes, BlockVisitor visit, void* context) {
  std::uint64_t offset = 0;
  for (;;) {
    std::size_t got = 0;
    std::size_t count = nextReadCount(size, offset, scratchBytes);
    if (OpStatus status = readAt(file, scratch, count, offset, got); status != STATUS_OK) {
      return status;
    }
    OpStatus sized = readAgainstSize(size, offset, got);
    if (sized != STATUS_OK) return sized == STATUS_END_OF_FILE ? STATUS_OK : sized;
    if (!visit(context, scratch, got)) return STATUS_OK;
    offset += got;
  }
}

}  // namespace rosterprep::platform
