#pragma once
// Text files written on the original platform hold Windows-ANSI (code page
// 1252) bytes; newer ones may be UTF-8. These turn such bytes into Qt text.

#include <QString>

#include <string>
#include <string_view>

namespace zk350 {

bool IsValidUtf8(std::string_view bytes);

// Code page 1252: Latin-1 with the printable characters of 0x80 to 0x9F.
QString FromCp1252(std::string_view bytes);

// The text in code page 1252; a character the code page has no byte for
// becomes '?' (one for each character, surrogate pairs included).
std::string ToCp1252(const QString& text);

// UTF-8 when the bytes are valid UTF-8 (a byte-order mark is dropped), else
// code page 1252.
QString DecodeFileText(std::string_view bytes);

}  // namespace zk350
