// Each SSE2 form of the fast paths (common/text/fast_bytes.h) against its plain twin, as a table
// that the twin test and the fuzz target both run: what each takes, the sizes it is run at and
// the bytes that matter to it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rosterprep::testing {

struct TwinCheck {
  const char* name;
  std::vector<std::size_t> sizes;  // each count or length the kernel is run at
  std::size_t inputBytes;          // what one input holds
  std::string_view usualBytes;     // what inputs are mostly made of
  std::string_view oddBytes;       // the bytes that change the answer, tried at every position
  // How the two forms differ on `input` (inputBytes of them) at `size`; empty when they agree.
  // Each form reads its own copy of only the bytes it may read, so that the sanitizers see a
  // read past them.
  std::string (*compare)(const unsigned char* input, std::size_t size);
};

// Whether this target has the SSE2 forms: without them there is nothing to compare.
bool twinFormsBuilt();
const std::vector<TwinCheck>& twinChecks();

}  // namespace rosterprep::testing
