#pragma once
// Folders of the platform. Every folder name ends in '/'.

#include <string>
#include <string_view>

namespace zk350 {

// Folder of the host program's executable; the environment variable
// ZK350_HOST_FOLDER overrides it (tests, hosts that keep their files apart).
std::string HostFolder();

// The private per-user folder that stands in for the Windows folder:
// $XDG_CONFIG_HOME/Vestrel/ (made with mode 0700 when missing).
std::string WindowsFolder();

// The system's temporary folder.
std::string TempFolder();

// A private per-user folder below `parent` (made 0700; refused when it is a
// symbolic link, owned by someone else, or writable by others).
std::string EnsurePrivateFolder(const std::string& path);

// True when the path names a folder part ('/' or '\\' anywhere).
bool HasFolderPart(std::string_view path);

// Appends '/' unless the text already ends in '/' or '\\'.
std::string WithTrailingSlash(std::string folder);

// The name of the file in `folder` that matches `name` without regard to
// letter case (the exact name first); empty when there is none.
std::string FindFileNoCase(const std::string& folder, const std::string& name);

// The path to a file in `folder` named `name` without regard to letter case:
// the existing file's path, else folder + name.
std::string ResolveNoCase(const std::string& folder, const std::string& name);

}  // namespace zk350
