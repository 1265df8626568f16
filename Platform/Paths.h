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

// The user's private temporary folder: "Vestrel-<uid>/" in the system's
// temporary folder, made private like EnsurePrivateFolder. Throws when it
// cannot be made or is refused.
std::string TempFolder();

// The folder `path`, made (with its parents) when missing and set to mode
// 0700 when others may use it. Throws when the last component is a symbolic
// link or not a folder, or when it belongs to another user.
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
