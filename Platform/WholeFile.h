#pragma once
// Writes a file whole or not at all: the bytes go to a temporary beside it,
// which replaces the file only once every byte is on disk.

#include <string>
#include <string_view>

namespace zk350 {

// Throws std::runtime_error ("Cannot write <what><path>: <reason>") when any
// write fails (full disk, file-size limit, no permission); the old file is
// then left as it was and the temporary removed. `what` names the file for a
// user ("the legend "), or is empty.
void WriteWholeFile(const std::string& path, std::string_view bytes, const std::string& what = {});

}  // namespace zk350
