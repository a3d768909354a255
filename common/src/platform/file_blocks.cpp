// The bytes of a whole file handed out block by block, the same on every system: one read loop
// at rising offsets, so that the reading position of the file stays where it is.
#include "platform/platform_file.h"

namespace rosterprep::platform {

OpStatus visitFileBytes(FileHandle file, char* scratch, std::size_t scratchBytes,
                        BlockVisitor visit, void* context) {
  std::uint64_t offset = 0;
  for (;;) {
    std::size_t got = 0;
    if (OpStatus status = readAt(file, scratch, scratchBytes, offset, got); status != STATUS_OK) {
      return status;
    }
    if (got == 0 || !visit(context, scratch, got)) return STATUS_OK;
    offset += got;
  }
}

}  // namespace rosterprep::platform
