// Shared pieces of the fuzz harnesses: a private environment, a reader that
// takes typed values from the fuzzer's bytes, and the check that ends the
// run with a message when a property does not hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zk350::fuzz {

// Once per process: the tests' private folders (HOME, XDG_CONFIG_HOME,
// XDG_CACHE_HOME, XDG_RUNTIME_DIR, TMPDIR) and a host folder below one
// temporary root, CUPS_SERVER at a socket nobody serves, the offscreen Qt
// platform, and a QApplication.
void SetUpEnvironment();

// A new empty folder below the root (with a trailing '/').
std::string FreshFolder(const std::string& name);

void WriteFile(const std::string& path, const void* data, size_t size);
inline void WriteFile(const std::string& path, const std::string& text) {
    WriteFile(path, text.data(), text.size());
}
std::vector<uint8_t> ReadFile(const std::string& path);

// Prints the failed property and aborts, so libFuzzer keeps the input.
[[noreturn]] void Fail(const char* file, int line, const std::string& what);

#define FUZZ_CHECK(cond, what)                                        \
    do {                                                              \
        if (!(cond)) ::zk350::fuzz::Fail(__FILE__, __LINE__, (what)); \
    } while (0)

// Checks with a name can be switched off: ZK350_FUZZ_CHECKS_OFF lists the
// names (blanks or commas between them); scripts/run-fuzz.sh fills it from
// tests/fuzz/checks-off.txt. A harness also keeps its input away from a fault
// whose check is off when that fault would end the run another way.
bool CheckOn(const char* name);

#define FUZZ_CHECK_NAMED(name, cond, what)                                                \
    do {                                                                                  \
        if (::zk350::fuzz::CheckOn(name) && !(cond))                                      \
            ::zk350::fuzz::Fail(__FILE__, __LINE__, std::string("[" name "] ") + (what)); \
    } while (0)

// Typed values taken from the front of the input; an exhausted input gives
// zeros and empty texts.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t Left() const { return size_ - at_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    bool Bool() { return Byte() & 1; }
    template <class T>
    T Take() {
        T v{};
        const size_t n = Left() < sizeof v ? Left() : sizeof v;
        if (n) std::memcpy(&v, data_ + at_, n);
        at_ += n;
        return v;
    }
    // A value in [lo, hi].
    int Range(int lo, int hi) {
        const uint32_t span = static_cast<uint32_t>(hi - lo) + 1;
        return lo + static_cast<int>(Take<uint32_t>() % span);
    }
    // A text of up to `max` bytes: a length byte, then the characters.
    std::string Text(size_t max = 255) {
        size_t n = Byte();
        if (n > max) n = max;
        if (n > Left()) n = Left();
        std::string s =
            n ? std::string(reinterpret_cast<const char*>(data_ + at_), n) : std::string();
        at_ += n;
        return s;
    }
    std::vector<uint8_t> Bytes(size_t n) {
        if (n > Left()) n = Left();
        std::vector<uint8_t> b =
            n ? std::vector<uint8_t>(data_ + at_, data_ + at_ + n) : std::vector<uint8_t>();
        at_ += n;
        return b;
    }
    std::vector<uint8_t> Rest() { return Bytes(Left()); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// A length-prefixed text as the exports take it (255 characters at most).
std::vector<uint8_t> ShortText(const std::string& s);

}  // namespace zk350::fuzz
