// The settings block as one binary value of the per-user store, and its reset.
#pragma once

#include <string>

namespace zk350 {

inline constexpr const char* SettingsRegistryKey = "\\software\\Vestrel";
inline constexpr const char* SettingsValueName = "Quarnel_ZK350";

// Reads the stored block over the start of PluginSettings; true when a whole block was read.
bool LoadSettingsFromRegistry();

// Writes the 2248 bytes of PluginSettings.
void SaveSettingsToRegistry();

// Resets the block in memory (not saved).
void ResetSettingsToDefaults();

// A bare profile name stands for the file of that name in the host's Profiles folder.
std::string CompleteProfilePath(const std::string& Path);

}  // namespace zk350
