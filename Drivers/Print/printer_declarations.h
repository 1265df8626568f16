// Printer-wide names shared by the settings block, the profile search and the dialogs.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace zk350 {

// Ink-set names, indexed by ink-set number. Profiles name their ink set with one of these.
inline constexpr int32_t InkSetNameCount = 13;
extern const std::array<std::string_view, InkSetNameCount> InkSetNames;

// The name of an ink set, or "" for a number outside the table (blocks come from outside).
std::string_view InkSetName(int32_t InkSet);

}  // namespace zk350
