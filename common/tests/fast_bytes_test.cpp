// Each fast path against its plain twin, from the table that the fuzz target runs too.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "common/testing/fast_twins.h"

namespace rosterprep {
namespace {

using testing::TwinCheck;

std::string hexOf(const std::vector<unsigned char>& bytes) {
  std::string text;
  char two[4];
  for (unsigned char b : bytes) {
    std::snprintf(two, sizeof two, "%02x", b);
    text += two;
  }
  return text;
}

// For every size the kernel runs at: an input of its usual bytes with each odd byte at every
// position, then inputs of usual and odd bytes mixed, and of any bytes at all. The first
// difference between the two forms, or "".
std::string firstDifference(const TwinCheck& check, std::mt19937& draw) {
  std::vector<unsigned char> input(check.inputBytes);
  const std::string mixed = std::string(check.usualBytes) + std::string(check.oddBytes);
  auto fill = [&](std::string_view from) {
    for (unsigned char& b : input) b = static_cast<unsigned char>(from[draw() % from.size()]);
  };
  for (std::size_t size : check.sizes) {
    auto differs = [&](const char* kind) {
      std::string d = check.compare(input.data(), size);
      if (!d.empty()) d += " at " + std::to_string(size) + ", " + kind + ", input " + hexOf(input);
      return d;
    };
    for (std::size_t at = 0; at < input.size(); ++at) {
      for (char odd : check.oddBytes) {
        fill(check.usualBytes);
        input[at] = static_cast<unsigned char>(odd);
        if (std::string d = differs("an odd byte"); !d.empty()) return d;
      }
    }
    for (int round = 0; round < 300; ++round) {
      fill(mixed);
      if (std::string d = differs("mixed bytes"); !d.empty()) return d;
      for (unsigned char& b : input) b = static_cast<unsigned char>(draw());
      if (std::string d = differs("any bytes"); !d.empty()) return d;
    }
  }
  return "";
}

TEST(FastPaths, EachSse2FormGivesWhatItsPlainTwinGives) {
  if (!testing::twinFormsBuilt()) GTEST_SKIP() << "this target has no SSE2 forms";
  std::mt19937 draw(31);
  EXPECT_EQ(testing::twinChecks().size(), 3u);
  for (const TwinCheck& check : testing::twinChecks()) {
    EXPECT_EQ(firstDifference(check, draw), "") << check.name;
  }
}

}  // namespace
}  // namespace rosterprep
