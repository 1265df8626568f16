#pragma once
// Whether a path names a file to read as one.

#include <cstdint>
#include <string>

namespace zk350 {

// True when `path` names a regular file after symbolic links are followed
// (a link to a regular file counts; a folder, FIFO, device, socket or
// dangling link does not). Any size counts, an empty file too; `size`, when
// given, receives it. False for the empty path.
bool IsRegularFile(const std::string& path, int64_t* size = nullptr);

}  // namespace zk350
