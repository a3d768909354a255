// The names of the files the programs and their reports read and write.
#pragma once

#include <string_view>

namespace rosterprep {

inline constexpr std::string_view MASTER_ROSTER_NAME = "DRIVERS3.TXT";
inline constexpr std::string_view OUTPUT_ROSTER_NAME = "DRIVERS2.TXT";
// The settings files: TUNEPICK's, which the adjuster reads, and the evener's.
inline constexpr std::string_view TUNEPICK_SETTINGS_NAME = "TUNEPICK.TXT";
inline constexpr std::string_view PITPREP_SETTINGS_NAME = "PITPREP2.TXT";

}  // namespace rosterprep
