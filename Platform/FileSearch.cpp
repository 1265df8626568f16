/*
 * Lists the files of a folder whose names fit wildcard patterns. FindFilesNoCase walks the folder
 * once and tries MatchesNoCase with one pattern after another until one fits, so a name that fits
 * several is listed once.
 */
#include "Platform/FileSearch.h"

#include <algorithm>
#include <cctype>

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include "Platform/Paths.h"

namespace zk350 {
namespace {

// tolower is undefined for negative values, which a plain char above 127 can have.
char Fold(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

}  // namespace

bool MatchesNoCase(const std::string& pattern, const std::string& name) {
    // Iterative wildcard match with one back-track point: linear in practice,
    // never exponential on patterns with many stars.
    size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Fold(pattern[p]) == Fold(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // The star first stands for nothing; its place is kept so that it can grow later.
            starP = p++;
            starN = n;
        } else if (starP != std::string::npos) {
            // The latest star takes one more character and matching resumes after it: "*.icc" on
            // "a.b.icc" fails at 'b', then the star grows to "a.b".
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::vector<std::string> FindFilesNoCase(const std::string& folder,
                                         const std::vector<std::string>& patterns) {
    std::vector<std::string> names;
    const std::string dir = WithTrailingSlash(folder);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return names;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (!std::any_of(patterns.begin(), patterns.end(),
                         [&](const std::string& p) { return MatchesNoCase(p, name); }))
            continue;
        struct stat st {};
        // stat follows links, so a link to a regular file is listed and a dangling one is not.
        if (::stat((dir + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
    }
    ::closedir(d);
    // Names that differ only in case fall back to byte order, which keeps the result independent
    // of the folder's order.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const int c = ::strcasecmp(a.c_str(), b.c_str());
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

}  // namespace zk350
