// The request numbers of Choose_Plugin_Data: the exports that open windows
// answer them, and the windows that open one another through the export use
// them by name.
#pragma once

#include <cstdint>

namespace zk350 {

inline constexpr int32_t kRequestSettings = 1;          // the printer settings window
inline constexpr int32_t kRequestSoftProof = 11;        // soft proof and gamut mapping
inline constexpr int32_t kRequestBlackGeneration = 12;  // the black-generation dialog
inline constexpr int32_t kRequestSettingsPageSize = 22; // the settings window on "Page Size"
inline constexpr int32_t kRequestProfileManager = 24;   // the profile manager
inline constexpr int32_t kRequestUserGma = 25;          // the profile's user GMA set, no window

}  // namespace zk350
