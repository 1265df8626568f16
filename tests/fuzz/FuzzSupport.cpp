/*
 * Gives a harness process one private environment and the helpers it shares: file access through
 * the test environment, a failure exit, named checks and length-prefixed texts. SetUpEnvironment
 * sets its variables before it builds the QApplication, because Qt picks the platform at
 * construction.
 */
#include "FuzzSupport.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/TestEnvironment.h"

namespace zk350::fuzz {

void SetUpEnvironment() {
    static bool done = false;
    if (done) return;
    done = true;
    test::IsolateEnvironment();
    const std::string host = test::MakeTempFolder("host");
    setenv("ZK350_HOST_FOLDER", host.c_str(), 1);
    // No print job of a harness may reach a real scheduler.
    setenv("CUPS_SERVER", (test::TestRoot() + "no-cupsd.sock").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QApplication keeps references to argc and argv, so these are static and outlive the call.
    static int argc = 1;
    static char name[] = "zk350-fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

std::string FreshFolder(const std::string& name) { return test::MakeTempFolder(name); }

void WriteFile(const std::string& path, const void* data, size_t size) {
    test::WriteFileText(path, std::string(static_cast<const char*>(data), size));
}

std::vector<uint8_t> ReadFile(const std::string& path) { return test::ReadFileBytes(path); }

void Fail(const char* file, int line, const std::string& what) {
    std::fprintf(stderr, "\n%s:%d: property failed: %s\n", file, line, what.c_str());
    std::fflush(stderr);
    std::abort();
}

bool CheckOn(const char* name) {
    static const std::string off = [] {
        const char* env = std::getenv("ZK350_FUZZ_CHECKS_OFF");
        std::string list = env ? env : "";
        // With blanks as separators and one at each end, only whole names match: "a,b" becomes " a
        // b ", which holds " b " but not " ab ".
        for (char& c : list)
            if (c == ',' || c == '\t' || c == '\n') c = ' ';
        return " " + list + " ";
    }();
    return off.find(" " + std::string(name) + " ") == std::string::npos;
}

std::vector<uint8_t> ShortText(const std::string& s) {
    // The length has to fit one byte; "abc" gives 3, the letters, then 252 zeros.
    const size_t n = s.size() < 255 ? s.size() : 255;
    std::vector<uint8_t> t(256, 0);
    t[0] = static_cast<uint8_t>(n);
    std::memcpy(t.data() + 1, s.data(), n);
    return t;
}

}  // namespace zk350::fuzz
