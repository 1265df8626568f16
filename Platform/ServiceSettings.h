#pragma once
// Settings of the maker's profile service that have no built-in value: its
// postal address, printed on the profile sheets, and where the ink-combination
// test writes its legend. Kept in the per-user store; a missing value reads
// as the empty text, which the callers replace by their own default.

#include <string>

namespace zk350 {

inline constexpr const char* kServiceSettingsKey = "\\software\\Vestrel\\Service";
inline constexpr const char* kMakerPostalAddressValue = "MakerPostalAddress";
inline constexpr const char* kInkComboLegendFileValue = "InkComboLegendFile";

std::string MakerPostalAddress();
void SetMakerPostalAddress(const std::string& address);

// The legend file as stored (a path; empty when none is set).
std::string InkComboLegendFile();
void SetInkComboLegendFile(const std::string& path);

}  // namespace zk350
