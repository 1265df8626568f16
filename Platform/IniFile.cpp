/*
 * Loads an ini file into memory, answers reads from there and writes the whole text back after
 * changes. Parse splits the text into a preamble and sections of lines, and each line keeps its
 * raw text beside the trimmed key and value, so comments and blank lines survive a rewrite. Writes
 * only alter these lines and set modified_; the disk is touched by UpdateFile, called directly or
 * by the destructor. The private profile functions build a new object for each call and so read
 * the file afresh.
 */
#include "Platform/IniFile.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/Paths.h"
#include "Platform/WholeFile.h"

namespace zk350 {
namespace {

// 64 * 2^20 = 67108864 bytes; a file of exactly this size is still read.
constexpr size_t kMaxIniSize = 64u << 20;

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

// ASCII letters without case, every other byte as it is (a NUL included).
bool SameName(const std::string& a, const std::string& b) {
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return fold(x) == fold(y); });
}

// A name or value must stay on its line and inside its role: line breaks
// become spaces, so a text can never add sections or keys to a file. Other
// bytes, a NUL among them, stay: the reader keeps them, so a value reads
// back as it was written.
std::string OneLine(std::string s) {
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

// Trimming comes first so that k[0] is the first visible character. The key "[a=b" becomes "_a_b".
std::string KeyText(const std::string& key) {
    std::string k = Trim(OneLine(key));
    // '=' would end the key early; a leading '[' or ';' would make the line a
    // section header or a comment.
    std::replace(k.begin(), k.end(), '=', '_');
    if (!k.empty() && (k[0] == '[' || k[0] == ';')) k[0] = '_';
    return k;
}

// Parse ends a section name at the first ']', so "a]b" is stored as "a_b" to read back whole.
std::string SectionText(const std::string& section) {
    std::string s = Trim(OneLine(section));
    std::replace(s.begin(), s.end(), ']', '_');
    return s;
}

// A missing file gives an empty text with exists false. One that is there but cannot be opened, is
// not regular or is too large throws instead, so that it is not taken for empty and later
// overwritten.
std::string ReadWholeFile(const std::string& path, bool& exists) {
    exists = false;
    // O_NONBLOCK keeps the open from waiting on a pipe without a writer, which the file type test
    // then turns away.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return {};
        throw std::runtime_error("Cannot open " + path + ": " + std::strerror(errno));
    }
    struct stat st {};
    // Testing the open descriptor rather than the path makes sure that the file tested is the file
    // read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw std::runtime_error("Not a regular file: " + path);
    }
    if (static_cast<size_t>(st.st_size) > kMaxIniSize) {
        ::close(fd);
        throw std::runtime_error("File too large: " + path);
    }
    std::string text;
    text.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        // A signal can interrupt the read before any byte arrives; that is no failure, so it is
        // tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    // A file that shrank after fstat gives fewer bytes than expected; this cuts off the unfilled
    // rest.
    text.resize(got);
    exists = true;
    return text;
}

}  // namespace

std::optional<int32_t> ParseIniInteger(std::string_view text) {
    // Hexadecimal: up to 32 bits, taken as their pattern (so "$FFFFFFFF" is -1).
    const bool hex0x = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const bool hexDollar = text.size() > 1 && text[0] == '$';
    if (hex0x || hexDollar) {
        // from_chars does not accept a "0x" prefix, so it is cut off here. For an unsigned target
        // it takes no minus either, so "$-1" is refused.
        const std::string_view digits = text.substr(hex0x ? 2 : 1);
        uint32_t v = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, 16);
        // Digits must fill the whole text and fit 32 bits: "$100000000" needs 33 and gives
        // nothing.
        if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
        return static_cast<int32_t>(v);
    }
    // Decimal: one optional sign, digits only, within the 32-bit range.
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
        // from_chars accepts a minus but no plus, hence the plus removed by hand. Without this
        // test "+-5" would read as -5.
        if (text.empty() || text[0] == '+' || text[0] == '-') return std::nullopt;
    }
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, 10);
    // Stopping early counts as failure, so "12abc" is not read as 12.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// A missing file is no error: the object starts empty and unmodified, and a file appears only once
// something has been written.
TBigIniFile::TBigIniFile(std::string fileName) : fileName_(std::move(fileName)) {
    bool exists = false;
    const std::string text = ReadWholeFile(fileName_, exists);
    if (exists) Parse(text);
}

TBigIniFile::~TBigIniFile() {
    // A write already refused was reported to the caller; it is not tried
    // again behind the caller's back.
    if (!modified_ || writeRefused_) return;
    // An exception leaving a destructor would end the program, so a failed write is only printed.
    // Callers who must know call UpdateFile themselves.
    try {
        UpdateFile();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
}

void TBigIniFile::Parse(const std::string& text) {
    const size_t firstLf = text.find('\n');
    // The first line end in the file decides which one Text uses; a file without any keeps the
    // initial eol_.
    if (firstLf != std::string::npos) eol_ = (firstLf > 0 && text[firstLf - 1] == '\r') ? "\r\n" : "\n";
    std::vector<Line>* target = &preamble_;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string raw = text.substr(pos, end - pos);
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        // After a last line without a line feed this lies beyond the text and ends the loop. A
        // final line feed adds no empty line, so repeated rewrites do not lengthen the file.
        pos = end + 1;

        const std::string t = Trim(raw);
        if (!t.empty() && t[0] == '[') {
            const size_t close = t.find(']');
            Section s;
            // "[Main] x" has its bracket at 5, so four characters from position 1 give "Main".
            // Without a closing bracket the rest of the line is the name.
            s.name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            sections_.push_back(std::move(s));
            // Taken anew after each push_back, which may move the sections and leave an older
            // pointer dangling.
            target = &sections_.back().lines;
            continue;
        }
        Line line;
        line.raw = raw;
        const size_t eq = t.find('=');
        // The first '=' divides the line, so "a=b=c" has the key "a" and the value "b=c".
        // Comments, lines without '=' and lines starting with it are kept as raw text only.
        if (!t.empty() && t[0] != ';' && eq != std::string::npos && eq > 0) {
            line.entry = true;
            line.key = Trim(t.substr(0, eq));
            line.value = Trim(t.substr(eq + 1));
        }
        target->push_back(std::move(line));
    }
}

const TBigIniFile::Section* TBigIniFile::Find(const std::string& section) const {
    const std::string name = Trim(section);
    // When a name occurs twice the first section wins, for reads and writes alike.
    for (const Section& s : sections_)
        if (SameName(s.name, name)) return &s;
    return nullptr;
}

TBigIniFile::Section* TBigIniFile::Find(const std::string& section) {
    // Dropping const is allowed because this overload is called on a non-const object; the search
    // itself stays in one place.
    return const_cast<Section*>(static_cast<const TBigIniFile*>(this)->Find(section));
}

TBigIniFile::Section& TBigIniFile::FindOrAdd(const std::string& section) {
    // The search uses the same cleaned name that would be stored. With the raw name, each write to
    // "a]b" would miss "a_b" and add another section.
    if (Section* s = Find(SectionText(section))) return *s;
    Section s;
    s.name = SectionText(section);
    sections_.push_back(std::move(s));
    modified_ = true;
    // The reference is valid only until sections_ next grows or shrinks.
    return sections_.back();
}

bool TBigIniFile::SectionExists(const std::string& section) const { return Find(section) != nullptr; }

bool TBigIniFile::ValueExists(const std::string& section, const std::string& key) const {
    const Section* s = Find(section);
    if (!s) return false;
    const std::string k = Trim(key);
    return std::any_of(s->lines.begin(), s->lines.end(),
                       [&](const Line& l) { return l.entry && SameName(l.key, k); });
}

std::string TBigIniFile::ReadString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue) const {
    const Section* s = Find(section);
    if (!s) return defaultValue;
    const std::string k = Trim(key);
    for (const Line& l : s->lines)
        if (l.entry && SameName(l.key, k)) return l.value;
    return defaultValue;
}

void TBigIniFile::WriteString(const std::string& section, const std::string& key,
                              const std::string& value) {
    const std::string k = KeyText(key);
    // Checked before FindOrAdd, so a refused key does not leave a new empty section behind.
    if (k.empty()) throw std::invalid_argument("Empty ini key");
    const std::string v = Trim(OneLine(value));
    Section& s = FindOrAdd(section);
    for (Line& l : s.lines) {
        if (l.entry && SameName(l.key, k)) {
            // Writing the value already there leaves modified_ alone and so causes no rewrite of
            // the file.
            if (l.value != v) {
                l.value = v;
                // Uses the key as the file spells it, not as the caller does.
                l.raw = l.key + "=" + v;
                modified_ = true;
            }
            return;
        }
    }
    Line line;
    line.entry = true;
    line.key = k;
    line.value = v;
    line.raw = k + "=" + v;
    // New keys go after the section's last entry, before trailing blank lines.
    auto at = s.lines.end();
    while (at != s.lines.begin() && !(at - 1)->entry && Trim((at - 1)->raw).empty()) --at;
    s.lines.insert(at, std::move(line));
    modified_ = true;
}

int32_t TBigIniFile::ReadInteger(const std::string& section, const std::string& key,
                                 int32_t defaultValue) const {
    // A missing key reads as empty text, which ParseIniInteger refuses, so missing and malformed
    // values both give the default.
    return ParseIniInteger(ReadString(section, key, {})).value_or(defaultValue);
}

void TBigIniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
    WriteString(section, key, std::to_string(value));
}

bool TBigIniFile::ReadBool(const std::string& section, const std::string& key,
                           bool defaultValue) const {
    // Any number but 0 is true. A word such as "yes" is no number and gives the default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TBigIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

std::vector<std::string> TBigIniFile::ReadSections() const {
    std::vector<std::string> names;
    for (const Section& s : sections_) {
        const bool seen = std::any_of(names.begin(), names.end(),
                                      [&](const std::string& n) { return SameName(n, s.name); });
        // A repeated section is listed once, in the spelling of its first header.
        if (!seen) names.push_back(s.name);
    }
    return names;
}

std::vector<std::string> TBigIniFile::ReadSection(const std::string& section) const {
    std::vector<std::string> keys;
    if (const Section* s = Find(section))
        for (const Line& l : s->lines)
            if (l.entry) keys.push_back(l.key);
    return keys;
}

std::vector<std::pair<std::string, std::string>> TBigIniFile::ReadSectionValues(
    const std::string& section) const {
    std::vector<std::pair<std::string, std::string>> values;
    if (const Section* s = Find(section))
        for (const Line& l : s->lines)
            if (l.entry) values.emplace_back(l.key, l.value);
    return values;
}

void TBigIniFile::EraseSection(const std::string& section) {
    const std::string name = Trim(section);
    const auto before = sections_.size();
    // Removes all sections of that name, not just the first; otherwise a later duplicate would
    // come into view.
    sections_.erase(std::remove_if(sections_.begin(), sections_.end(),
                                   [&](const Section& s) { return SameName(s.name, name); }),
                    sections_.end());
    if (sections_.size() != before) modified_ = true;
}

void TBigIniFile::DeleteKey(const std::string& section, const std::string& key) {
    Section* s = Find(section);
    if (!s) return;
    const std::string k = Trim(key);
    for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
        if (it->entry && SameName(it->key, k)) {
            s->lines.erase(it);
            modified_ = true;
            // Must leave the loop here because erase has invalidated the iterator. A second entry
            // with the same key stays and is the one found from now on.
            return;
        }
    }
}

std::string TBigIniFile::Text() const {
    // A line that ends in CR keeps it only when a CR LF follows: a bare LF
    // would make that CR part of the line end when the file is read again.
    auto line = [&](const std::string& raw) {
        // A raw line "a" plus CR is written with CR LF after it; Parse strips one CR and gets the
        // same raw line back.
        return raw + (!raw.empty() && raw.back() == '\r' ? std::string("\r\n") : eol_);
    };
    std::string out;
    for (const Line& l : preamble_) out += line(l.raw);
    for (const Section& s : sections_) {
        out += "[" + s.name + "]" + eol_;
        for (const Line& l : s.lines) out += line(l.raw);
    }
    return out;
}

void TBigIniFile::UpdateFile() {
    if (!modified_) return;
    // Set before the write and cleared only after it succeeds. If WriteWholeFile throws, both
    // flags stay set: the destructor then keeps quiet, while another direct call tries again.
    writeRefused_ = true;
    WriteWholeFile(fileName_, Text());
    modified_ = writeRefused_ = false;
}

// A bare file name is looked up in WindowsFolder without regard to case; a name with a folder part
// is used as given.
std::string PrivateProfilePath(const std::string& file) {
    if (HasFolderPart(file)) return file;
    return ResolveNoCase(WindowsFolder(), file);
}

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& file) {
    try {
        TBigIniFile ini(PrivateProfilePath(file));
        std::string v = ini.ReadString(section, key, defaultValue);
        // The system strips one pair of enclosing quotes.
        if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') ||
                              (v.front() == '\'' && v.back() == '\'')))
            v = v.substr(1, v.size() - 2);
        return v;
    } catch (const std::exception&) {
        // The constructor throws for a file that cannot be opened; the caller sees only the
        // default.
        return defaultValue;
    }
}

int32_t GetPrivateProfileInt(const std::string& section, const std::string& key,
                             int32_t defaultValue, const std::string& file) {
    try {
        TBigIniFile ini(PrivateProfilePath(file));
        return ini.ReadInteger(section, key, defaultValue);
    } catch (const std::exception&) {
        return defaultValue;
    }
}

void WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& file) {
    TBigIniFile ini(PrivateProfilePath(file));
    ini.WriteString(section, key, value);
    // Called here rather than left to the destructor, so that a failed write reaches the caller as
    // an exception.
    ini.UpdateFile();
}

}  // namespace zk350
