/*
 * Maps registry calls onto an ini file: a key path becomes a section, a value name an entry, and
 * the data a text with a type tag. SectionOf and EntryOf make the names, and ReadTagged and
 * WriteTagged serve the typed readers and writers. Each call opens its own store object and
 * nothing is cached here, so a change must end with UpdateFile.
 */
#include "Platform/Registry.h"

#include <QByteArray>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "Platform/IniFile.h"
#include "Platform/Paths.h"

namespace zk350 {
namespace {

// Stored form: a type letter, ':' and the data (base64 for binary,
// percent-encoded UTF-8 for strings, decimal for integers).
constexpr char kBinary = 'B', kString = 'S', kInteger = 'D';

// Writes control bytes, '%' and the characters of alsoEscape as '%' and two hex digits, so "a=b"
// with '=' listed becomes "a%3Db". '%' itself must be escaped, or Unescape would decode text that
// merely looks like an escape. Bytes from 0x80 up pass unchanged, which keeps UTF-8 intact.
std::string Escape(const std::string& text, const char* alsoEscape) {
    const QByteArray raw = QByteArray::fromStdString(text);
    QByteArray out;
    for (const char c : raw) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '%' || std::strchr(alsoEscape, c)) {
            out += '%';
            out += QByteArray::number(u, 16).rightJustified(2, '0').toUpper();
        } else {
            out += c;
        }
    }
    return out.toStdString();
}

std::string Unescape(const std::string& text) {
    return QByteArray::fromPercentEncoding(QByteArray::fromStdString(text)).toStdString();
}

// Brings the spellings of a key path to one form: "/software//Vestrel/" becomes
// "software\Vestrel", because slashes are turned round and leading, repeated and trailing ones
// dropped.
std::string SectionOf(const std::string& key) {
    std::string k = key;
    std::replace(k.begin(), k.end(), '/', '\\');
    std::string out;
    for (char c : k)
        if (!(c == '\\' && (out.empty() || out.back() == '\\'))) out += c;
    while (!out.empty() && out.back() == '\\') out.pop_back();
    // The ini file trims blanks around a section name: blanks at the ends of
    // a key path are escaped, so "x " stays a key of its own beside "x".
    std::string section = Escape(out, "[]");
    // The trailing count stops where the leading one ended, so a name of two blanks gives lead 2
    // and trail 0, not four escapes.
    size_t lead = 0, trail = 0;
    while (lead < section.size() && section[lead] == ' ') ++lead;
    while (trail < section.size() - lead && section[section.size() - 1 - trail] == ' ') ++trail;
    std::string edges;
    for (size_t i = 0; i < lead; ++i) edges += "%20";
    section = edges + section.substr(lead, section.size() - lead - trail);
    for (size_t i = 0; i < trail; ++i) section += "%20";
    return section;
}

std::string EntryOf(const std::string& name) {
    // The nameless value is stored as "@". A value really named "@" is escaped to "%40" below, so
    // the two cannot collide.
    if (name.empty()) return "@";
    std::string e = Escape(name, "=[];@ ");
    return e;
}

std::optional<std::string> ReadTagged(const std::string& key, const std::string& name, char tag) {
    TBigIniFile store(Registry::StorePath());
    const std::string section = SectionOf(key), entry = EntryOf(name);
    if (!store.ValueExists(section, entry)) return std::nullopt;
    const std::string v = store.ReadString(section, entry, {});
    // The size test guards v[1]. Data may be empty: "S:" is a present, empty string, while the
    // marker "K:" matches none of the three type tags.
    if (v.size() < 2 || v[0] != tag || v[1] != ':') return std::nullopt;
    return v.substr(2);
}

void WriteTagged(const std::string& key, const std::string& name, char tag, const std::string& data) {
    TBigIniFile store(Registry::StorePath());
    store.WriteString(SectionOf(key), EntryOf(name), std::string(1, tag) + ":" + data);
    store.UpdateFile();
}

}  // namespace

std::string Registry::StorePath() { return WindowsFolder() + "registry.ini"; }

bool Registry::KeyExists(const std::string& key) {
    TBigIniFile store(StorePath());
    return store.SectionExists(SectionOf(key));
}

void Registry::CreateKey(const std::string& key) {
    TBigIniFile store(StorePath());
    const std::string section = SectionOf(key);
    // The marker shares the entry "@" with the nameless value, so writing it into an existing
    // section could overwrite that value.
    if (store.SectionExists(section)) return;
    // A section exists in the file once it holds a line; an empty key keeps
    // a marker entry that no reader lists.
    store.WriteString(section, "@", "K:");
    store.UpdateFile();
}

bool Registry::ValueExists(const std::string& key, const std::string& name) {
    TBigIniFile store(StorePath());
    const std::string section = SectionOf(key), entry = EntryOf(name);
    // Stored values start with "B:", "S:" or "D:", so a text equal to "K:" can only be the marker
    // of an empty key.
    return store.ValueExists(section, entry) && store.ReadString(section, entry, {}) != "K:";
}

std::vector<std::string> Registry::ValueNames(const std::string& key) {
    TBigIniFile store(StorePath());
    std::vector<std::string> names;
    for (const auto& [entry, value] : store.ReadSectionValues(SectionOf(key))) {
        if (value == "K:") continue;
        names.push_back(entry == "@" ? std::string() : Unescape(entry));
    }
    return names;
}

bool Registry::DeleteValue(const std::string& key, const std::string& name) {
    TBigIniFile store(StorePath());
    const std::string section = SectionOf(key), entry = EntryOf(name);
    if (!store.ValueExists(section, entry)) return false;
    store.DeleteKey(section, entry);
    store.UpdateFile();
    return true;
}

std::optional<std::vector<uint8_t>> Registry::ReadBinary(const std::string& key,
                                                         const std::string& name) {
    const auto data = ReadTagged(key, name, kBinary);
    if (!data) return std::nullopt;
    // Aborting on errors makes damaged text count as missing; the default decoding would skip
    // invalid characters and return altered bytes.
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(*data),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return std::vector<uint8_t>(decoded.decoded.begin(), decoded.decoded.end());
}

void Registry::WriteBinary(const std::string& key, const std::string& name, const void* data,
                           size_t size) {
    // Zero bytes are stored as "B:" and read back as an empty vector, not as nullopt.
    const QByteArray raw(static_cast<const char*>(data), static_cast<qsizetype>(size));
    WriteTagged(key, name, kBinary, raw.toBase64().toStdString());
}

std::optional<std::string> Registry::ReadString(const std::string& key, const std::string& name) {
    const auto data = ReadTagged(key, name, kString);
    if (!data) return std::nullopt;
    return Unescape(*data);
}

void Registry::WriteString(const std::string& key, const std::string& name,
                           const std::string& value) {
    // Blanks are escaped too, so those at the ends survive the ini file: "a " is stored as
    // "S:a%20".
    WriteTagged(key, name, kString, Escape(value, " "));
}

std::optional<int32_t> Registry::ReadInteger(const std::string& key, const std::string& name) {
    const auto data = ReadTagged(key, name, kInteger);
    if (!data) return std::nullopt;
    try {
        size_t used = 0;
        const long long v = std::stoll(*data, &used, 10);
        // Refuses trailing text such as "12x", where only 2 of 3 characters are used, and numbers
        // beyond 32 bits. Text with no number, or one too big for long long, makes stoll throw and
        // ends in the catch.
        if (used != data->size() || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
        return static_cast<int32_t>(v);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void Registry::WriteInteger(const std::string& key, const std::string& name, int32_t value) {
    WriteTagged(key, name, kInteger, std::to_string(value));
}

}  // namespace zk350
