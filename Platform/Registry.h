#pragma once
// The per-user store that stands in for the registry under the current user.
// Keys are paths such as "\\software\\Vestrel"; key paths and value names are
// compared without regard to letter case. Every value keeps its type (binary,
// string or integer), so a reader can tell a value of another type from a
// missing one. The store is one ini file in WindowsFolder(), rewritten whole
// through a temporary file on every change.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zk350 {

class Registry {
public:
    static std::string StorePath();

    static bool KeyExists(const std::string& key);
    static void CreateKey(const std::string& key);
    static bool ValueExists(const std::string& key, const std::string& name);
    static std::vector<std::string> ValueNames(const std::string& key);
    static bool DeleteValue(const std::string& key, const std::string& name);

    // nullopt when the value is missing or of another type.
    static std::optional<std::vector<uint8_t>> ReadBinary(const std::string& key,
                                                          const std::string& name);
    static void WriteBinary(const std::string& key, const std::string& name, const void* data,
                            size_t size);
    static std::optional<std::string> ReadString(const std::string& key, const std::string& name);
    static void WriteString(const std::string& key, const std::string& name,
                            const std::string& value);
    static std::optional<int32_t> ReadInteger(const std::string& key, const std::string& name);
    static void WriteInteger(const std::string& key, const std::string& name, int32_t value);
};

}  // namespace zk350
