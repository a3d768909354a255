// Fuzz target: each SSE2 form of the fast paths against its plain twin, the table the twin test
// runs. The first byte picks the kernel, the second the size it runs at; the rest is the input,
// filled up with zeros or cut to the bytes the kernel takes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/testing/fast_twins.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using rosterprep::testing::TwinCheck;
  const std::vector<TwinCheck>& checks = rosterprep::testing::twinChecks();
  if (size < 2 || checks.empty()) return 0;
  const TwinCheck& check = checks[data[0] % checks.size()];
  std::size_t at = check.sizes[data[1] % check.sizes.size()];
  std::vector<unsigned char> input(check.inputBytes, 0);
  std::memcpy(input.data(), data + 2, std::min(size - 2, input.size()));
  FUZZ_CHECK(check.compare(input.data(), at).empty());
  return 0;
}
