/*
 * Tells at run time which code paths the build chose.
 */
#include "common/text/fast_bytes.h"

namespace rosterprep::fast {

bool builtOnPlainCodePaths() {
#ifdef ROSTERPREP_PLAIN
  return true;
#else
  return false;
#endif
}

}  // namespace rosterprep::fast
