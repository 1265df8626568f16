#include "Drivers/Gamut/FolderSettings.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <system_error>

#include "Platform/Paths.h"
#include "Platform/Registry.h"

namespace zk350 {
namespace {

// The system's spool folder on this platform.
constexpr const char* kSystemSpoolFolder = "/var/spool";

bool FolderExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(path, ec);
}

// Host folder + sub when that folder exists, else the host folder.
std::string HostSubfolderOrHost(const char* sub) {
    const std::string host = HostFolder();
    const std::string folder = host + sub;
    return FolderExists(folder) ? WithTrailingSlash(folder) : host;
}

std::string StoredOr(const char* name, std::string (*factory)()) {
    std::string value = ReadPathSetting(name);
    if (!FolderExists(value)) value = factory();
    return WithTrailingSlash(value);
}

// A typed folder as this platform names it: '\\' separates folders too, and a
// relative folder lies below the host folder (never the working folder).
// Forms that name no folder here (a drive letter, a network share) give "".
std::string AbsoluteFolder(std::string folder) {
    const bool share = folder.size() >= 2 && folder[0] == '\\' && folder[1] == '\\';
    const bool drive = folder.size() >= 2 && folder[1] == ':' &&
                       std::isalpha(static_cast<unsigned char>(folder[0]));
    if (share || drive) return {};
    std::replace(folder.begin(), folder.end(), '\\', '/');
    return folder.front() == '/' ? folder : HostFolder() + folder;
}

}  // namespace

std::string ReadPathSetting(const std::string& name) {
    Registry::CreateKey(kFolderSettingsKey);
    return Registry::ReadString(kFolderSettingsKey, name).value_or(std::string());
}

void WritePathSetting(const std::string& name, const std::string& folder) {
    // The empty text, and a form that names no folder here, store "".
    std::string value = folder.empty() ? folder : AbsoluteFolder(folder);
    if (!value.empty()) {
        value = WithTrailingSlash(value);
        if (!FolderExists(value)) {
            std::error_code ec;
            std::filesystem::create_directories(value.substr(0, value.size() - 1), ec);
            if (ec || !FolderExists(value)) value.clear();
        }
    }
    Registry::CreateKey(kFolderSettingsKey);
    Registry::WriteString(kFolderSettingsKey, name, value);
}

std::string DefaultDocumentDir() { return HostSubfolderOrHost("Documents"); }
std::string DefaultImageDir() { return HostSubfolderOrHost("Images"); }
std::string DefaultEMFDir() { return HostSubfolderOrHost("Layers"); }
std::string DefaultProfileDir() { return HostSubfolderOrHost("Profiles"); }
std::string DefaultDataDir() { return HostSubfolderOrHost("Data"); }
std::string DefaultCacheDir() { return HostSubfolderOrHost("Cache"); }
std::string DefaultRipDir() { return HostSubfolderOrHost("Ripped"); }

std::string DefaultTempDir() {
    try {
        const std::string temp = TempFolder();
        if (FolderExists(temp)) return temp;
    } catch (const std::exception&) {
        // Refused or not makeable: the host folder, as for a missing one.
    }
    return HostFolder();
}

// The cutting program's own spool folder exists on Windows installations
// only; here the chain starts at the host's Cutfiles folder.
std::string DefaultCutDir() { return HostSubfolderOrHost("Cutfiles"); }

std::string DefaultSpoolDir() {
    return FolderExists(kSystemSpoolFolder) ? WithTrailingSlash(kSystemSpoolFolder)
                                            : HostFolder();
}

std::string GetDocumentDir() { return StoredOr("DocumentDir", DefaultDocumentDir); }
std::string GetImageDir() { return StoredOr("ImageDir", DefaultImageDir); }
std::string GetEMFDir() { return StoredOr("EMFDir", DefaultEMFDir); }
std::string GetProfileDir() { return StoredOr("ProfileDir", DefaultProfileDir); }
std::string GetDataDir() { return StoredOr("DataDir", DefaultDataDir); }
std::string GetCacheDir() { return StoredOr("CacheDir", DefaultCacheDir); }
std::string GetTempDir() { return StoredOr("TempDir", DefaultTempDir); }
std::string GetRipDir() { return StoredOr("RipDir", DefaultRipDir); }
std::string GetCutDir() { return StoredOr("CutDir", DefaultCutDir); }
std::string GetSpoolDir() { return StoredOr("SpoolDir", DefaultSpoolDir); }

}  // namespace zk350
