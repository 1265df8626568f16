// The disk cache of the separation tables: files named by a hash of
// everything that shapes the tables, in a private per-user folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zk350 {

// h := h x 131 + byte over the buffer, 32-bit wrap-around, from Start.
uint32_t HashBytes(const void* Buffer, size_t Length, uint32_t Start);

// $XDG_CACHE_HOME/Vestrel/ (default ~/.cache/Vestrel/), with a trailing '/';
// the folder is neither made nor checked.
std::string LutCacheFolderPath();

// The cache folder, made with mode 0700 when missing. Empty when it cannot be
// used: a link, not a folder, owned by someone else or open to others.
std::string LutCacheFolder();

// The full name of the cache file for Hash: folder + "~VS#" + 8 upper-case
// hexadecimal digits + ".tmp"; empty when there is no usable folder.
std::string LutCacheFileName(uint32_t Hash);

// Bytes the cache needs free on its file system: more than this, strictly.
inline constexpr uint64_t kCacheFreeSpaceNeeded = 524288000;  // 500 MiB

// Free bytes of the file system that holds Folder (total free, not only what
// an unprivileged user may take); false when they cannot be read. Tests put
// in a probe of their own and restore this one.
using TFreeSpaceProbe = bool (*)(const std::string& Folder, uint64_t& FreeBytes);
extern TFreeSpaceProbe CacheFreeSpaceProbe;
bool FileSystemFreeSpace(const std::string& Folder, uint64_t& FreeBytes);

// True when the cache folder's file system has more than 500 MiB free; false
// when there is no folder or the free space cannot be read.
bool HasCacheDiskSpace();

// Reads Count tables of TableSize bytes each into Tables[0..Count-1]. Only a
// regular file of ours, not a link, of exactly Count x TableSize bytes is
// read; false (tables untouched or partly written) for anything else.
bool ReadLutCacheFile(const std::string& FileName, uint8_t* const* Tables, int32_t Count,
                      size_t TableSize);

// Writes the tables back to back to a temporary file in the same folder and
// renames it into place. Throws with the reason when that fails; the old file
// then stays as it was.
void WriteLutCacheFile(const std::string& FileName, const uint8_t* const* Tables, int32_t Count,
                       size_t TableSize);

struct TFlushResult {
    bool FolderExists = false;
    int32_t Deleted = 0;
    int32_t NotDeleted = 0;
};

// Deletes every "~VS#*.tmp" entry of the cache folder.
TFlushResult FlushLutCache();

// The "Flush Cache" command: deletes the cache files and shows how many went;
// nothing at all when the folder does not exist.
void FlushCacheCommand();

}  // namespace zk350
