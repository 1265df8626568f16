#pragma once
// Ini files with the Windows rules: section and key names compared without
// regard to letter case, the first match wins, the order of sections, keys,
// comments and blank lines is kept, and so are the file's line endings.
//
// TBigIniFile holds a whole file in memory and writes it back in one piece
// (through a temporary file that replaces the old one, so a crash never leaves
// half a file). The private-profile calls read or update a single value.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zk350 {

class TBigIniFile {
public:
    // Reads the file when it exists; a missing file gives an empty ini.
    // Throws when the path exists but is not a readable regular file.
    explicit TBigIniFile(std::string fileName);
    // Writes the file back when it was changed and UpdateFile has not failed
    // (failures go to standard error; call UpdateFile to see them).
    ~TBigIniFile();
    TBigIniFile(const TBigIniFile&) = delete;
    TBigIniFile& operator=(const TBigIniFile&) = delete;

    const std::string& FileName() const { return fileName_; }

    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    void WriteString(const std::string& section, const std::string& key, const std::string& value);

    // ParseIniInteger of the value; anything it refuses gives the default.
    int32_t ReadInteger(const std::string& section, const std::string& key,
                        int32_t defaultValue) const;
    void WriteInteger(const std::string& section, const std::string& key, int32_t value);
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;
    void WriteBool(const std::string& section, const std::string& key, bool value);

    std::vector<std::string> ReadSections() const;
    std::vector<std::string> ReadSection(const std::string& section) const;  // keys
    std::vector<std::pair<std::string, std::string>> ReadSectionValues(
        const std::string& section) const;

    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& key);

    bool Modified() const { return modified_; }
    std::string Text() const;
    // Writes the file now (only when changed); throws on failure, leaving the
    // file as it was and the changes pending.
    void UpdateFile();

private:
    struct Line {
        std::string raw;    // the line as read (comments, blanks, odd lines)
        std::string key;    // for entries
        std::string value;  // for entries
        bool entry = false;
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;
    };

    void Parse(const std::string& text);
    const Section* Find(const std::string& section) const;
    Section* Find(const std::string& section);
    Section& FindOrAdd(const std::string& section);

    std::string fileName_;
    std::vector<Line> preamble_;  // lines before the first section
    std::vector<Section> sections_;
    std::string eol_ = "\r\n";
    bool modified_ = false;
    bool writeRefused_ = false;
};

// An integer as ini files hold it: decimal with one optional sign, within
// the 32-bit range; or hexadecimal after "0x" / "$", up to 32 bits taken as
// their pattern. Nothing else, not even surrounding spaces.
std::optional<int32_t> ParseIniInteger(std::string_view text);

// A file name without a folder part lies in WindowsFolder().
std::string PrivateProfilePath(const std::string& file);

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& file);
int32_t GetPrivateProfileInt(const std::string& section, const std::string& key,
                             int32_t defaultValue, const std::string& file);
// Throws when the file cannot be written.
void WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& file);

}  // namespace zk350
