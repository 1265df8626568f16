#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zk350::test {

// Points HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR and TMPDIR at
// fresh private folders below one temporary root, so no test touches the
// user's real configuration. Called once by the test main.
void IsolateEnvironment();

// Points the same variables at new empty folders, so a test case that runs
// after others in one process starts with an empty store and cache, as one
// run alone does. The test main calls it before every case.
void FreshFolders();

// The current case's temporary root (with a trailing '/').
const std::string& TestRoot();

// A new empty folder below the test root (with a trailing '/').
std::string MakeTempFolder(const std::string& name);

// The names in a folder, sorted (so a file left behind shows).
std::vector<std::string> FolderListing(const std::string& folder);

// A whole file's bytes ("" or empty when it cannot be read).
std::string ReadFileText(const std::string& path);
std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileText(const std::string& path, const std::string& text);

}  // namespace zk350::test
