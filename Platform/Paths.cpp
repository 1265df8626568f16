/*
 * Works out the folders the program uses and finds files in them without regard to letter case.
 * WindowsFolder and TempFolder build a path from the environment and pass it through
 * EnsurePrivateFolder, so each call touches the disk and can throw. ResolveNoCase builds on
 * FindFileNoCase and returns a path whether or not the file exists.
 */
#include "Platform/Paths.h"

#include <QDir>
#include <QString>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zk350 {

std::string WithTrailingSlash(std::string folder) {
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
    return folder;
}

std::string HostFolder() {
    if (const char* env = std::getenv("ZK350_HOST_FOLDER"); env && *env)
        return WithTrailingSlash(env);
    // With an error_code the lookup does not throw when the link cannot be read; the current
    // folder is used then.
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "./";
    return WithTrailingSlash(exe.parent_path().string());
}

std::string EnsurePrivateFolder(const std::string& path) {
    std::string folder = WithTrailingSlash(path);
    std::error_code ec;
    // The error in ec is not looked at: a folder that could not be made fails at the open below,
    // which supplies the message.
    std::filesystem::create_directories(folder, ec);
    // Open the last component itself: a trailing '/' or a plain path would
    // follow a symbolic link there and check (and chmod) its target.
    std::string name = folder;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    // The checks and the chmod below use this descriptor, not the path, so they act on the same
    // folder even if the name is changed meanwhile.
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        // With O_DIRECTORY and O_NOFOLLOW together, a symbolic link can be reported as ENOTDIR as
        // well as ELOOP.
        if (err == ELOOP || err == ENOTDIR)
            throw std::runtime_error("Not a private folder: " + folder);
        throw std::runtime_error("Cannot create folder " + folder + ": " + std::strerror(err));
    }
    struct stat st {};
    const bool statted = ::fstat(fd, &st) == 0;
    const int statErr = errno;
    // The reason is collected here and thrown after the close, so a refused folder does not leak
    // the descriptor.
    std::string refusal;
    if (!statted)
        refusal = "Cannot read folder " + folder + ": " + std::strerror(statErr);
    else if (!S_ISDIR(st.st_mode))
        refusal = "Not a private folder: " + folder;
    else if (st.st_uid != ::geteuid())
        refusal = "Folder belongs to another user: " + folder;
    else if ((st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0)
        refusal = "Cannot make folder " + folder + " private: " + std::strerror(errno);
    ::close(fd);
    if (!refusal.empty()) throw std::runtime_error(refusal);
    return folder;
}

std::string WindowsFolder() {
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        config = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        config = std::string(home) + "/.config";
    } else {
        config = QDir::homePath().toStdString() + "/.config";
    }
    return EnsurePrivateFolder(WithTrailingSlash(config) + "Vestrel");
}

std::string TempFolder() {
    // Never the shared folder itself, where another user could plant a link
    // under a file's fixed name; the per-user folder below it is checked.
    return EnsurePrivateFolder(WithTrailingSlash(QDir::tempPath().toStdString()) + "Vestrel-" +
                               std::to_string(::geteuid()));
}

bool HasFolderPart(std::string_view path) {
    return path.find('/') != std::string_view::npos || path.find('\\') != std::string_view::npos;
}

std::string FindFileNoCase(const std::string& folder, const std::string& name) {
    if (name.empty() || HasFolderPart(name)) return {};
    const std::string dir = WithTrailingSlash(folder);
    struct stat st {};
    // stat follows links, so a dangling link fails here and is found by the scan below, which
    // compares names only.
    if (::stat((dir + name).c_str(), &st) == 0) return name;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return {};
    std::string found;
    while (dirent* e = ::readdir(d)) {
        // When several names differ only in case, the first in directory order wins, and that
        // order is not sorted.
        if (::strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

std::string ResolveNoCase(const std::string& folder, const std::string& name) {
    const std::string dir = WithTrailingSlash(folder);
    const std::string real = FindFileNoCase(dir, name);
    // With "data.ini" on disk, the name "DATA.INI" gives the path of "data.ini"; with no match the
    // name is kept as given.
    return dir + (real.empty() ? name : real);
}

}  // namespace zk350
