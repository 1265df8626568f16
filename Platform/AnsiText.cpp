/*
 * Converts between raw text bytes and Qt strings. DecodeFileText tests the bytes strictly as UTF-8
 * and falls back to code page 1252, which gives a result for any input. The two code page
 * functions share one table for 0x80 to 0x9F, read by index one way and searched the other.
 */
#include "Platform/AnsiText.h"

#include <array>
#include <cstdint>

namespace zk350 {
namespace {

// 0x80 to 0x9F; 0 where the code page has no character (shown as U+FFFD).
constexpr std::array<char16_t, 32> kHigh{{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
}};

}  // namespace

// Decodes each sequence to check its value. E2 82 AC starts with 2, becomes 0x82, then 0x20AC, and
// passes. Empty input is valid.
bool IsValidUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<uint8_t>(s[i]);
        int extra;
        uint32_t cp;
        if (c < 0x80) {
            ++i;
            // C0 and C1 could only start overlong two-byte forms, so they are refused here and
            // two-byte values need no later check.
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The index of the last continuation byte must lie inside the text; a sequence cut off at
        // the end is invalid.
        if (i + static_cast<size_t>(extra) >= s.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto b = static_cast<uint8_t>(s[i + static_cast<size_t>(k)]);
            if ((b & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        // Overlong forms, surrogates and code points beyond U+10FFFF.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

QString FromCp1252(std::string_view bytes) {
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char ch : bytes) {
        const auto c = static_cast<uint8_t>(ch);
        if (c >= 0x80 && c <= 0x9F) {
            // Byte 0x80 gives U+20AC, and 0x81, which has no character, gives U+FFFD.
            const char16_t u = kHigh[c - 0x80];
            out += QChar(u ? u : char16_t(0xFFFD));
        } else {
            out += QChar(char16_t(c));
        }
    }
    return out;
}

std::string ToCp1252(const QString& text) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i];
        // Both halves are consumed for one '?'; an unpaired half falls through to the table search
        // and also gives '?'.
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            ++i;
            out += '?';
            continue;
        }
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out += static_cast<char>(u);
            continue;
        }
        // U+2019 is found at index 18 and becomes 0x92.
        char b = '?';
        for (size_t k = 0; k < kHigh.size(); ++k)
            if (kHigh[k] && kHigh[k] == u) b = static_cast<char>(0x80 + k);
        out += b;
    }
    return out;
}

QString DecodeFileText(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    // A lone 0xE9 followed by a plain letter fails this test, so such text is read as code page
    // 1252.
    if (IsValidUtf8(bytes))
        return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return FromCp1252(bytes);
}

}  // namespace zk350
