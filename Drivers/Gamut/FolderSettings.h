#pragma once
// The ten working folders of the installation, kept as string values under
// the per-user key "\software\Vestrel". Every getter returns the stored folder
// when it exists, else its factory folder, always with a trailing '/'.

#include <string>

namespace zk350 {

inline constexpr const char* kFolderSettingsKey = "\\software\\Vestrel";

// The stored value `name`; a missing value reads as the empty text.
std::string ReadPathSetting(const std::string& name);
// Stores `folder` with a trailing separator, making it (and its parents)
// when missing; a folder that cannot be made is stored as the empty text.
// '\\' separates folders too; a relative folder lies below the host folder;
// a drive letter or network share names no folder here and stores "".
// The empty text is stored as it is.
void WritePathSetting(const std::string& name, const std::string& folder);

std::string GetDocumentDir();
std::string GetImageDir();
std::string GetEMFDir();
std::string GetProfileDir();
std::string GetDataDir();
std::string GetCacheDir();
std::string GetTempDir();
std::string GetRipDir();
std::string GetCutDir();
std::string GetSpoolDir();

std::string DefaultDocumentDir();
std::string DefaultImageDir();
std::string DefaultEMFDir();
std::string DefaultProfileDir();
std::string DefaultDataDir();
std::string DefaultCacheDir();
std::string DefaultTempDir();
std::string DefaultRipDir();
std::string DefaultCutDir();
std::string DefaultSpoolDir();

}  // namespace zk350
