#include "FuzzSupport.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace zk350::fuzz {
namespace {

std::string g_root;

void MakeFolder(const std::string& path) {
    std::filesystem::create_directories(path);
    ::chmod(path.c_str(), 0700);
}

}  // namespace

void SetUpEnvironment() {
    if (!g_root.empty()) return;
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/zk350-fuzz.XXXXXX";
    if (!::mkdtemp(tmpl.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    g_root = tmpl + "/";
    for (const char* sub : {"home", "config", "cache", "runtime", "tmp", "host", "work"})
        MakeFolder(g_root + sub);
    setenv("HOME", (g_root + "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (g_root + "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (g_root + "cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (g_root + "runtime").c_str(), 1);
    setenv("TMPDIR", (g_root + "tmp").c_str(), 1);
    setenv("ZK350_HOST_FOLDER", (g_root + "host/").c_str(), 1);
    // No print job of a harness may reach a real scheduler.
    setenv("CUPS_SERVER", (g_root + "no-cupsd.sock").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(g_root, ec);
    });
    static int argc = 1;
    static char name[] = "zk350-fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

const std::string& Root() { return g_root; }

std::string FreshFolder(const std::string& name) {
    const std::string path = g_root + "work/" + name + "/";
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    MakeFolder(path);
    return path;
}

void WriteFile(const std::string& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void Fail(const char* file, int line, const std::string& what) {
    std::fprintf(stderr, "\n%s:%d: property failed: %s\n", file, line, what.c_str());
    std::fflush(stderr);
    std::abort();
}

bool CheckOn(const char* name) {
    static const std::string off = [] {
        const char* env = std::getenv("ZK350_FUZZ_CHECKS_OFF");
        std::string list = env ? env : "";
        for (char& c : list)
            if (c == ',' || c == '\t' || c == '\n') c = ' ';
        return " " + list + " ";
    }();
    return off.find(" " + std::string(name) + " ") == std::string::npos;
}

std::vector<uint8_t> ShortText(const std::string& s) {
    const size_t n = s.size() < 255 ? s.size() : 255;
    std::vector<uint8_t> t(256, 0);
    t[0] = static_cast<uint8_t>(n);
    std::memcpy(t.data() + 1, s.data(), n);
    return t;
}

}  // namespace zk350::fuzz
