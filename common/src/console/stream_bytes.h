// Reading a C stream a byte at a time without taking the stream's lock for every byte.
#pragma once

#include <cstdio>

namespace rosterprep::platform {

// getc for a stream that only the calling thread reads.
inline int nextByteUnlocked(std::FILE* stream) {
#ifdef _WIN32
  return _getc_nolock(stream);
#else
  return getc_unlocked(stream);
#endif
}

}  // namespace rosterprep::platform
