#pragma once
// Listing the files of a folder by name patterns, without regard to letter
// case: files copied from a case-blind file system keep their odd spellings
// ("PROFILE.ICC", "NotFound.PrvBMP") and must still be found.

#include <string>
#include <vector>

namespace zk350 {

// True when `name` matches the pattern ('*' any run, '?' one character),
// ASCII letters compared without case.
bool MatchesNoCase(const std::string& pattern, const std::string& name);

// The names of the regular files in `folder` that match any of the patterns
// ("*.icc"), sorted without regard to case; empty when the folder cannot be read.
std::vector<std::string> FindFilesNoCase(const std::string& folder,
                                         const std::vector<std::string>& patterns);

}  // namespace zk350
