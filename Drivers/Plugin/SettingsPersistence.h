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

// Makes Path (a bare name: in the host's Profiles folder) the block's profile
// and takes over the settings it was printed with: black-generation values
// (into CurrentGcr and the block; the mode stays), resolution, ink set and
// print mode. A file that cannot be read changes only the profile path; a
// profile that names no resolution, or no ink set, leaves that setting.
void SelectProfile(const std::string& Path);

// Selects the profile of the profile folder that best matches the block's
// printer, ink set and resolution, and reads its user GMA set into the
// block; true when it found one. When no profile of this printer and
// category is there, nothing changes.
bool FindClosestProfile();

// A bare profile name stands for the file of that name in the host's Profiles folder.
std::string CompleteProfilePath(const std::string& Path);

}  // namespace zk350
