// The ini reader and writer. The input is a file text, then edits. Holds:
// every value read from a file reads the same after the file was rewritten;
// a value written reads back as written (for texts the writer keeps as they
// are), and the other values of the file stay as they were read; no text
// written adds or removes a key; integers read back as written, and a
// decimal text reads as its value when it fits 32 bits, else as the default.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "Platform/IniFile.h"

using namespace zk350;
using zk350::fuzz::Input;

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool Blank(char c) { return c == ' ' || c == '\t'; }

// Texts the writer stores unchanged: one line, no surrounding blanks.
bool PlainValue(const std::string& v) {
    if (!v.empty() && (Blank(v.front()) || Blank(v.back()))) return false;
    return v.find_first_of("\r\n") == std::string::npos;
}
bool PlainKey(const std::string& k) {
    return !k.empty() && PlainValue(k) && k.find('=') == std::string::npos && k[0] != '[' &&
           k[0] != ';';
}
bool PlainSection(const std::string& s) {
    return PlainValue(s) && s.find(']') == std::string::npos;
}

const std::string kAnyValue = "\x01any value";

using Snapshot = std::map<std::pair<std::string, std::string>, std::string>;

// What the reader gives for every key of every section (first match wins).
Snapshot Read(const TBigIniFile& ini) {
    Snapshot values;
    for (const std::string& section : ini.ReadSections())
        for (const std::string& key : ini.ReadSection(section))
            values.emplace(std::make_pair(Lower(section), Lower(key)),
                           ini.ReadString(section, key, "\x01missing"));
    return values;
}

std::string Show(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\')
            out += static_cast<char>(c);
        else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        }
    }
    return out + "\"";
}

// Optional sign and decimal digits, nothing else.
bool DecimalForm(const std::string& v) {
    size_t i = (!v.empty() && (v[0] == '+' || v[0] == '-')) ? 1 : 0;
    if (i == v.size()) return false;
    for (; i < v.size(); ++i)
        if (v[i] < '0' || v[i] > '9') return false;
    return true;
}

void CheckIntegerReading(const TBigIniFile& ini, const Snapshot& values) {
    for (const auto& [where, text] : values) {
        constexpr int32_t kDefault = 0x5eed;
        const int32_t got = ini.ReadInteger(where.first, where.second, kDefault);
        if (DecimalForm(text)) {
            // Leading zeros and the sign aside, the digits decide.
            const bool negative = text[0] == '-';
            std::string digits = text.substr(text[0] == '+' || text[0] == '-' ? 1 : 0);
            digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
            long double magnitude = 0;
            for (char c : digits) magnitude = magnitude * 10 + (c - '0');
            const long double value = negative ? -magnitude : magnitude;
            const bool fits = digits.size() <= 10 && value >= INT32_MIN && value <= INT32_MAX;
            const std::string what = "integer " + Show(text) + " read as " + std::to_string(got);
            if (fits)
                FUZZ_CHECK(got == static_cast<int32_t>(value), what);
            else
                FUZZ_CHECK_NAMED("ini-integer-range", got == kDefault, what);
        } else if (text.size() >= 2 && (text[0] == '+' || text[0] == '-') &&
                   (text[1] == '+' || text[1] == '-')) {
            FUZZ_CHECK_NAMED("ini-integer-range", got == kDefault,
                             "two signs " + Show(text) + " read as " + std::to_string(got));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SetUpEnvironment();
    static const std::string folder = fuzz::FreshFolder("ini");
    const std::string path = folder + "test.ini";

    Input in(data, size);
    const uint8_t editCount = in.Byte() % 8;
    struct Edit {
        std::string section, key, value;
        int32_t number;
        bool integer;
    };
    std::vector<Edit> edits;
    for (int i = 0; i < editCount; ++i) {
        Edit e;
        e.integer = in.Bool();
        e.section = in.Text(40);
        e.key = in.Text(40);
        if (e.integer)
            e.number = in.Take<int32_t>();
        else
            e.value = in.Text(80);
        edits.push_back(std::move(e));
    }
    const std::vector<uint8_t> text = in.Rest();
    fuzz::WriteFile(path, text.data(), text.size());

    Snapshot before;
    {
        TBigIniFile ini(path);
        before = Read(ini);
        CheckIntegerReading(ini, before);
        // Edits, then one change that is always there, so the file is written.
        for (const Edit& e : edits) {
            if (!PlainKey(e.key) || !PlainSection(e.section)) continue;
            if (e.integer)
                ini.WriteInteger(e.section, e.key, e.number);
            else
                ini.WriteString(e.section, e.key, e.value);
        }
        ini.WriteString("fuzz marker", "written",
                        ini.ReadString("fuzz marker", "written", "0") + "1");
        ini.UpdateFile();
    }

    // The model: what was read, with the edits applied in order.
    Snapshot expected = before;
    std::map<std::pair<std::string, std::string>, int32_t> numbers;
    for (const Edit& e : edits) {
        if (!PlainKey(e.key) || !PlainSection(e.section)) continue;
        const auto where = std::make_pair(Lower(e.section), Lower(e.key));
        if (e.integer) {
            expected[where] = std::to_string(e.number);
            numbers[where] = e.number;
        } else {
            // Line breaks and blanks about a value are the writer's to change,
            // but the value stays in its key.
            expected[where] = PlainValue(e.value) ? e.value : kAnyValue;
            numbers.erase(where);
        }
    }

    const TBigIniFile again(path);
    const Snapshot after = Read(again);
    // No value adds or removes a section or key.
    Snapshot keys = expected;
    keys[{"fuzz marker", "written"}];
    FUZZ_CHECK(keys.size() == after.size(), "the rewrite has " + std::to_string(after.size()) +
                                                " keys where " + std::to_string(keys.size()) +
                                                " were expected");
    for (const auto& [where, value] : expected) {
        if (where.first == "fuzz marker" && where.second == "written") continue;
        const auto it = after.find(where);
        FUZZ_CHECK(it != after.end(),
                   "[" + Show(where.first) + "] " + Show(where.second) + " lost in the rewrite");
        if (value == kAnyValue) continue;
        const std::string what = "[" + Show(where.first) + "] " + Show(where.second) + " was " +
                                 Show(value) + ", reads " + Show(it->second);
        if (value.find('\r') != std::string::npos)
            FUZZ_CHECK_NAMED("ini-value-cr", it->second == value, what);
        else
            FUZZ_CHECK(it->second == value, what);
    }
    for (const auto& [where, number] : numbers)
        FUZZ_CHECK(again.ReadInteger(where.first, where.second, number ^ 1) == number,
                   "integer " + std::to_string(number) + " did not read back");
    return 0;
}
