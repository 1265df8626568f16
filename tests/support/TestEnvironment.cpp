/*
 * Gives the test process a private folder tree and points the home, configuration, cache, runtime
 * and temporary variables into it. IsolateEnvironment must run first, since it sets the process
 * root under which FreshFolders makes each numbered case folder. The helpers then work from the
 * current case root held in g_root.
 */
#include "support/TestEnvironment.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace zk350::test {
namespace {
std::string g_processRoot;  // removed at exit
std::string g_root;         // the current case's folders
int g_caseCount = 0;

void MakeFolder(const std::string& path) {
    std::filesystem::create_directories(path);
    ::chmod(path.c_str(), 0700);
}
}  // namespace

void IsolateEnvironment() {
    const char* base = std::getenv("TMPDIR");
    // TMPDIR is read before FreshFolders redirects it; unset or empty means /tmp. mkdtemp
    // overwrites the X's in place, so the string must be writable.
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/zk350-test.XXXXXX";
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a test folder");
    g_processRoot = tmpl + "/";
    FreshFolders();
    if (!std::getenv("ZK350_KEEP_TEST_FOLDERS")) {
        std::atexit([] {
            // The error code keeps a failed removal from throwing out of the exit handler.
            std::error_code ec;
            std::filesystem::remove_all(g_processRoot, ec);
        });
    }
}

void FreshFolders() {
    // The count rises before use: IsolateEnvironment takes case1, the first test case2. Earlier
    // folders stay until exit.
    g_root = g_processRoot + "case" + std::to_string(++g_caseCount) + "/";
    for (const char* sub : {"home", "config", "cache", "runtime", "tmp"}) MakeFolder(g_root + sub);
    setenv("HOME", (g_root + "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (g_root + "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (g_root + "cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (g_root + "runtime").c_str(), 1);
    setenv("TMPDIR", (g_root + "tmp").c_str(), 1);
}

const std::string& TestRoot() { return g_root; }

std::string MakeTempFolder(const std::string& name) {
    std::string path = g_root + "tmp/" + name + "/";
    // A name used twice within a case starts empty again.
    std::filesystem::remove_all(path);
    MakeFolder(path);
    return path;
}

std::vector<std::string> FolderListing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFileText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace zk350::test
