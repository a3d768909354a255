// Reading a C stream a byte at a time while holding its lock once for a whole line, rather
// than taking it again for every byte.
#pragma once

#include <cstdio>

namespace rosterprep::platform {

// Holds the stream's lock while it lives.
class StreamLock {
 public:
  explicit StreamLock(std::FILE* stream) : stream_(stream) {
#ifdef _WIN32
    _lock_file(stream_);
#else
    flockfile(stream_);
#endif
  }
  ~StreamLock() {
#ifdef _WIN32
    _unlock_file(stream_);
#else
    funlockfile(stream_);
#endif
  }
  StreamLock(const StreamLock&) = delete;
  StreamLock& operator=(const StreamLock&) = delete;

 private:
  std::FILE* stream_;
};

// getc for a stream whose lock the caller holds.
inline int nextByteLocked(std::FILE* stream) {
#ifdef _WIN32
  return _getc_nolock(stream);
#else
  return getc_unlocked(stream);
#endif
}

}  // namespace rosterprep::platform
