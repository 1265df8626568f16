#pragma once
// Length-prefixed strings as the boundary records keep them: a length byte,
// then the characters. A length byte beyond the field's room is clamped.
// Writing clears the field's rest, so equal texts give equal bytes; reading
// leaves a foreign field's bytes as they are.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zk350 {

inline std::string ReadShortString(const uint8_t* field, size_t capacity) {
    if (!field) return {};
    const size_t n = std::min<size_t>(field[0], capacity);
    return std::string(reinterpret_cast<const char*>(field + 1), n);
}

inline void WriteShortString(uint8_t* field, size_t capacity, std::string_view text) {
    const size_t n = std::min({text.size(), capacity, size_t{255}});
    field[0] = static_cast<uint8_t>(n);
    if (n) std::memcpy(field + 1, text.data(), n);
    std::memset(field + 1 + n, 0, std::min(capacity, size_t{255}) - n);
}

template <size_t N>
std::string ReadShortString(const uint8_t (&field)[N]) {
    static_assert(N >= 1 && N <= 256);
    return ReadShortString(field, N - 1);
}

template <size_t N>
void WriteShortString(uint8_t (&field)[N], std::string_view text) {
    static_assert(N >= 1 && N <= 256);
    WriteShortString(field, N - 1, text);
}

// A text argument of an export: a length-prefixed string of up to 255 characters.
inline std::string ShortStringArg(const uint8_t* text) { return ReadShortString(text, 255); }

}  // namespace zk350
