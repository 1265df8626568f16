/*
 * Asks stat for the file type and writes the size only when the answer is true.
 */
#include "Platform/RegularFile.h"

#include <sys/stat.h>

namespace zk350 {

bool IsRegularFile(const std::string& path, int64_t* size) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (size) *size = static_cast<int64_t>(st.st_size);
    return true;
}

}  // namespace zk350
