// The per-user store. The input is a store file as found, then writes of
// binary, string and integer values under keys and names from the input.
// Holds: a value written reads back as written and with its type only; a
// later write to another key or name leaves it as it was; a damaged store
// file never stops a read or a write.
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "Platform/Registry.h"

using namespace zk350;
using zk350::fuzz::Input;

namespace {

enum Kind : uint8_t { kBinary, kString, kInteger };

struct Write {
    Kind kind;
    std::string key, name;
    std::vector<uint8_t> bytes;
    std::string text;
    int32_t number = 0;
};

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Key paths name the same key when their parts, between '\' or '/', are
// the same without regard to letter case; empty parts do not count.
std::string KeyIdentity(const std::string& key) {
    std::string out, part;
    auto flush = [&] {
        if (!part.empty()) out += (out.empty() ? "" : "\\") + Lower(part);
        part.clear();
    };
    for (char c : key) {
        if (c == '\\' || c == '/')
            flush();
        else
            part += c;
    }
    flush();
    return out;
}

bool SameValue(const Write& a, const Write& b) {
    return KeyIdentity(a.key) == KeyIdentity(b.key) && Lower(a.name) == Lower(b.name);
}

void Expect(const Write& w, const char* when) {
    const std::string where = std::string(when) + ": key \"" + w.key + "\" name \"" + w.name + "\"";
    const auto binary = Registry::ReadBinary(w.key, w.name);
    const auto text = Registry::ReadString(w.key, w.name);
    const auto number = Registry::ReadInteger(w.key, w.name);
    FUZZ_CHECK(Registry::ValueExists(w.key, w.name), where + " does not exist");
    FUZZ_CHECK(Registry::KeyExists(w.key), where + ": the key does not exist");
    switch (w.kind) {
    case kBinary:
        FUZZ_CHECK(binary && *binary == w.bytes, where + ": binary value differs");
        FUZZ_CHECK(!text && !number, where + ": binary value reads as another type");
        break;
    case kString:
        FUZZ_CHECK(text && *text == w.text, where + ": string reads \"" + text.value_or("<none>") +
                                                "\", was \"" + w.text + "\"");
        FUZZ_CHECK(!binary && !number, where + ": string reads as another type");
        break;
    case kInteger:
        FUZZ_CHECK(number && *number == w.number, where + ": integer differs");
        FUZZ_CHECK(!binary && !text, where + ": integer reads as another type");
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SetUpEnvironment();
    Input in(data, size);
    const int count = in.Byte() % 6;
    std::vector<Write> writes;
    for (int i = 0; i < count; ++i) {
        Write w;
        w.kind = static_cast<Kind>(in.Byte() % 3);
        w.key = in.Text(40);
        w.name = in.Text(40);
        if (w.kind == kBinary)
            w.bytes = in.Bytes(in.Byte());
        else if (w.kind == kString)
            w.text = in.Text();
        else
            w.number = in.Take<int32_t>();
        writes.push_back(std::move(w));
    }
    const std::vector<uint8_t> store = in.Rest();
    const std::string path = Registry::StorePath();
    std::filesystem::remove(path);
    if (!store.empty()) fuzz::WriteFile(path, store.data(), store.size());

    for (size_t i = 0; i < writes.size(); ++i) {
        const Write& w = writes[i];
        // Whatever the file holds, reading is never a failure.
        (void)Registry::ReadBinary(w.key, w.name);
        (void)Registry::ReadString(w.key, w.name);
        (void)Registry::ReadInteger(w.key, w.name);
        (void)Registry::ValueNames(w.key);
        switch (w.kind) {
        case kBinary: Registry::WriteBinary(w.key, w.name, w.bytes.data(), w.bytes.size()); break;
        case kString: Registry::WriteString(w.key, w.name, w.text); break;
        case kInteger: Registry::WriteInteger(w.key, w.name, w.number); break;
        }
        Expect(w, "just written");
        bool listed = false;
        for (const std::string& n : Registry::ValueNames(w.key))
            listed = listed || Lower(n) == Lower(w.name);
        FUZZ_CHECK(listed, "\"" + w.name + "\" is not among the names of \"" + w.key + "\"");
    }
    // Each value that no later write replaced is still there.
    for (size_t i = 0; i < writes.size(); ++i) {
        bool replaced = false;
        for (size_t j = i + 1; j < writes.size(); ++j)
            replaced = replaced || SameValue(writes[i], writes[j]);
        if (!replaced) Expect(writes[i], "after the later writes");
    }
    return 0;
}
