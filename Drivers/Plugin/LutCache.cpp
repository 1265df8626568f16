/*
 * Stores separation tables on disk and reads them back, one file per hash. HashBytes builds the
 * key, LutCacheFileName turns it into a path inside a private folder, and the read and write
 * functions move the raw tables through that path. The folder is checked anew for each file name
 * and free-space test; an empty string means there is none. Writes go through a temporary file and
 * a rename, so a reader finds the old file or the complete new one.
 */
#include "Drivers/Plugin/LutCache.h"

#include <QDir>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "Platform/MessageBox.h"
#include "Platform/Paths.h"

namespace zk350 {

namespace {

constexpr const char* kPrefix = "~VS#";
constexpr const char* kSuffix = ".tmp";

bool IsCacheFileName(const char* name) {
    // The length test keeps prefix and suffix from overlapping and name + n - s inside the string.
    const size_t n = std::strlen(name), p = std::strlen(kPrefix), s = std::strlen(kSuffix);
    return n >= p + s && std::strncmp(name, kPrefix, p) == 0 &&
           std::strcmp(name + n - s, kSuffix) == 0;
}

// lstat of a folder name: without its trailing '/', so a link is not followed.
int LstatFolder(const std::string& folder, struct stat& st) {
    std::string name = folder;
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    return ::lstat(name.c_str(), &st);
}

// A folder we may trust: a real folder, ours, closed to everyone else.
bool IsPrivateFolder(const std::string& folder) {
    struct stat st {};
    if (LstatFolder(folder, st) != 0) return false;
    // Mode 0700 passes; 0750 fails, since any group or other bit is enough.
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

bool FolderExists(const std::string& folder) {
    struct stat st {};
    return LstatFolder(folder, st) == 0 && S_ISDIR(st.st_mode);
}

std::string ErrorText(const std::string& what, const std::string& name) {
    return what + " " + name + ": " + std::strerror(errno);
}

bool ReadAll(int fd, uint8_t* dst, size_t n) {
    while (n > 0) {
        const ssize_t got = ::read(fd, dst, n);
        if (got < 0 && errno == EINTR) continue;
        // Zero is the end of file: with n bytes still wanted, the table is short and the read
        // fails.
        if (got <= 0) return false;
        dst += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

bool WriteAll(int fd, const uint8_t* src, size_t n) {
    while (n > 0) {
        const ssize_t put = ::write(fd, src, n);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        src += put;
        n -= static_cast<size_t>(put);
    }
    return true;
}

}  // namespace

uint32_t HashBytes(const void* Buffer, size_t Length, uint32_t Start) {
    const auto* p = static_cast<const uint8_t*>(Buffer);
    uint32_t h = Start;
    // Bytes 1, 2 from Start 0 give 1, then 1 x 131 + 2 = 133. Passing a result as the next Start
    // carries the hash over several buffers.
    for (size_t i = 0; i < Length; ++i) h = h * 131u + p[i];
    return h;
}

std::string LutCacheFolderPath() {
    std::string base;
    // A relative XDG_CACHE_HOME is ignored, as the XDG rules ask, and HOME is tried next.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.cache";
    } else {
        base = QDir::homePath().toStdString() + "/.cache";
    }
    return WithTrailingSlash(base) + "Vestrel/";
}

std::string LutCacheFolder() {
    const std::string folder = LutCacheFolderPath();
    struct stat st {};
    if (LstatFolder(folder, st) != 0) {
        // The parent is the user's cache folder; make it private too when missing.
        std::string parent = folder.substr(0, folder.size() - 1);
        // "/c/Vestrel" is cut to "/c/". Only this one level is made; if its own parent is missing,
        // mkdir fails and there is no cache folder.
        parent.resize(parent.rfind('/') + 1);
        if (::mkdir(parent.c_str(), 0700) != 0 && errno != EEXIST) return {};
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    }
    // EEXIST was accepted above because another process may have made the folder first, so what is
    // there now is checked in either case.
    return IsPrivateFolder(folder) ? folder : std::string();
}

std::string LutCacheFileName(uint32_t Hash) {
    const std::string folder = LutCacheFolder();
    if (folder.empty()) return {};
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", Hash);
    return folder + kPrefix + hex + kSuffix;
}

bool FileSystemFreeSpace(const std::string& Folder, uint64_t& FreeBytes) {
    struct statvfs fs {};
    if (::statvfs(Folder.c_str(), &fs) != 0) return false;
    // Blocks are counted in f_frsize units; both factors are widened first so the product is made
    // in 64 bits.
    FreeBytes = static_cast<uint64_t>(fs.f_bfree) * static_cast<uint64_t>(fs.f_frsize);
    return true;
}

TFreeSpaceProbe CacheFreeSpaceProbe = FileSystemFreeSpace;

bool HasCacheDiskSpace() {
    const std::string folder = LutCacheFolder();
    uint64_t free = 0;
    if (folder.empty() || !CacheFreeSpaceProbe || !CacheFreeSpaceProbe(folder, free)) return false;
    return free > kCacheFreeSpaceNeeded;
}

bool ReadLutCacheFile(const std::string& FileName, uint8_t* const* Tables, int32_t Count,
                      size_t TableSize) {
    if (FileName.empty() || Count < 1) return false;
    // Non-blocking open, so a FIFO planted in its place cannot hang the job.
    const int fd = ::open(FileName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    // The checks use the open descriptor, so the file checked is the file read even if the name is
    // replaced meanwhile.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
              static_cast<uint64_t>(st.st_size) == static_cast<uint64_t>(Count) * TableSize;
    for (int32_t t = 0; ok && t < Count; ++t) ok = ReadAll(fd, Tables[t], TableSize);
    ::close(fd);
    return ok;
}

void WriteLutCacheFile(const std::string& FileName, const uint8_t* const* Tables, int32_t Count,
                       size_t TableSize) {
    const size_t slash = FileName.rfind('/');
    if (FileName.empty() || slash == std::string::npos)
        throw std::runtime_error("No cache file name");
    // The temporary is named like a cache file, so "Flush Cache" removes one a
    // killed build left; its extra part keeps it from ever being read as one.
    std::string temp = FileName;
    if (temp.size() > std::strlen(kSuffix) &&
        temp.compare(temp.size() - std::strlen(kSuffix), std::string::npos, kSuffix) == 0)
        temp.resize(temp.size() - std::strlen(kSuffix));
    // "~VS#0000002A.tmp" becomes "~VS#0000002A-XXXXXX.tmp"; mkostemps fills in the six X and
    // leaves the 4-character suffix.
    temp += std::string("-XXXXXX") + kSuffix;
    std::vector<char> pattern(temp.begin(), temp.end());
    pattern.push_back('\0');
    const int fd = ::mkostemps(pattern.data(), static_cast<int>(std::strlen(kSuffix)), O_CLOEXEC);
    if (fd < 0) throw std::runtime_error(ErrorText("Cannot create a file beside", FileName));
    temp = pattern.data();
    bool ok = true;
    for (int32_t t = 0; ok && t < Count; ++t) ok = WriteAll(fd, Tables[t], TableSize);
    std::string error;
    // The text is made before close, which may change errno.
    if (!ok) error = ErrorText("Cannot write", temp);
    // close runs even after a failed write, and its own error counts too, since some file systems
    // report a write failure only here.
    if (::close(fd) != 0 && error.empty()) error = ErrorText("Cannot write", temp);
    if (error.empty() && ::rename(temp.c_str(), FileName.c_str()) != 0)
        error = ErrorText("Cannot replace", FileName);
    if (!error.empty()) {
        ::unlink(temp.c_str());
        throw std::runtime_error(error);
    }
}

TFlushResult FlushLutCache() {
    TFlushResult result;
    const std::string folder = LutCacheFolderPath();
    if (!FolderExists(folder)) return result;
    // Stays true when opendir fails, so the command then reports 0 deleted.
    result.FolderExists = true;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return result;
    const int dfd = ::dirfd(d);
    // Names are collected first, so deleting does not disturb the directory scan.
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(d))
        if (IsCacheFileName(e->d_name)) names.emplace_back(e->d_name);
    for (const std::string& name : names) {
        // Relative to the open folder, so d must stay open until here. Flag 0 removes no
        // directory; one with a matching name counts as not deleted.
        if (::unlinkat(dfd, name.c_str(), 0) == 0)
            ++result.Deleted;
        else
            ++result.NotDeleted;
    }
    ::closedir(d);
    return result;
}

void FlushCacheCommand() {
    const TFlushResult r = FlushLutCache();
    if (!r.FolderExists) return;
    std::string text = std::to_string(r.Deleted) + " cached LUT files where deleted.";
    if (r.NotDeleted > 0)
        text += "\n" + std::to_string(r.NotDeleted) + " cached LUT files could not be deleted.";
    ShowMessage(text, "Flush Cache", MsgButtons::Ok,
                r.NotDeleted > 0 ? MsgIcon::Warning : MsgIcon::Information);
}

}  // namespace zk350
