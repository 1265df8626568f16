// The GBD section of a profile: the descriptor's stream as base64 lines.
#include <QByteArray>

#include <algorithm>

#include <string>

#include "Drivers/Gamut/USEGMENT.h"
#include "Platform/IniFile.h"

namespace zk350 {

namespace {

constexpr const char* kGbdSection = "GBD";
// A multiple of 3, so a full line encodes without "=" padding and the joined lines decode as one
// text. 5312 bytes make 118 full lines (5310 bytes) plus a 119th line of 4 characters for the last
// 2 bytes; only that one is padded.
constexpr size_t kBytesPerLine = 45;  // 60 characters of base64

// Called only after the loader has set the radius 5 sphere and BlackL 50, so a caller that catches
// the exception finds that state.
[[noreturn]] void Damaged(const std::string& fileName, const std::string& why) {
    throw GamutStreamError("The GBD section of " + fileName + " is damaged (" + why +
                           "); the gamut boundary was not loaded.");
}

}  // namespace

std::vector<std::string> GamutStreamToLines(std::span<const uint8_t> stream) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < stream.size(); at += kBytesPerLine) {
        const size_t n = std::min(kBytesPerLine, stream.size() - at);
        // fromRawData borrows the stream's bytes without copying; toBase64 returns an array of its
        // own.
        const QByteArray chunk =
            QByteArray::fromRawData(reinterpret_cast<const char*>(stream.data() + at),
                                    static_cast<qsizetype>(n))
                .toBase64();
        lines.emplace_back(chunk.constData(), static_cast<size_t>(chunk.size()));
    }
    return lines;
}

std::vector<uint8_t> GamutStreamFromLines(const std::vector<std::string>& lines) {
    QByteArray text;
    for (const std::string& line : lines)
        for (char ch : line)
            if (ch != ' ' && ch != '\t') text.append(ch);
    // Without the abort option Qt skips characters outside the alphabet, and damaged text would
    // decode to shifted or missing bytes.
    const auto decoded =
        QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) throw GamutStreamError("GAMUT TEXT NOT BASE64");
    const QByteArray& bytes = *decoded;
    return std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                reinterpret_cast<const uint8_t*>(bytes.constData()) + bytes.size());
}

// The stream is built before the file is opened, so a descriptor without a grid throws with the
// profile untouched. Keys at or above the new COUNT are not removed here; the loader ignores them.
void SaveGamutToIni(const std::string& fileName, TGamutDescriptor& d) {
    std::vector<uint8_t> stream;
    WriteGamutStream(d, stream);
    const std::vector<std::string> lines = GamutStreamToLines(stream);
    TBigIniFile ini(fileName);
    ini.WriteInteger(kGbdSection, "COUNT", static_cast<int32_t>(lines.size()));
    for (size_t k = 0; k < lines.size(); ++k) ini.WriteString(kGbdSection, std::to_string(k), lines[k]);
    ini.UpdateFile();
}

void LoadGamutFromIni(const std::string& fileName, TGamutDescriptor& d) {
    // No allocated grid means a silent return: the descriptor stays unchanged and the file is not
    // opened.
    if (!d.Grid || !d.Grid->Allocated()) return;
    // A file that cannot be read leaves the sphere too.
    ResetGamutCells(*d.Grid, 5.0f);
    d.BlackL = 50.0f;
    const TBigIniFile ini(fileName);
    LoadGamutFromIni(ini, d);
}

void LoadGamutFromIni(const TBigIniFile& ini, TGamutDescriptor& d) {
    if (!d.Grid || !d.Grid->Allocated()) return;
    // Repeated here because this overload is also called directly. ResetGamutGrid would set
    // PrinterBlackL to 45 as well.
    ResetGamutCells(*d.Grid, 5.0f);
    d.BlackL = 50.0f;
    if (!ini.SectionExists(kGbdSection)) return;
    const std::string& fileName = ini.FileName();
    // A missing COUNT reads as 0, passes both range checks and ends as "holds no lines".
    const int32_t count = ini.ReadInteger(kGbdSection, "COUNT", 0);
    // A stored boundary takes 119 lines; a count far beyond that is damage,
    // not a reason to look up millions of keys.
    if (count > kGbdMaxLineCount) Damaged(fileName, "COUNT " + std::to_string(count) + " is too large");
    if (count < 0) Damaged(fileName, "COUNT " + std::to_string(count) + " is negative");
    std::vector<std::string> lines;
    for (int32_t k = 0; k < count; ++k) {
        std::string line = ini.ReadString(kGbdSection, std::to_string(k), "");
        // A missing or empty key is not refused here but by the size check below: one full line
        // lost leaves 5267 bytes.
        if (!line.empty()) lines.push_back(std::move(line));
    }
    // A section that is there but holds no boundary is damage as well.
    if (lines.empty()) Damaged(fileName, "it holds no lines");
    std::vector<uint8_t> stream;
    try {
        stream = GamutStreamFromLines(lines);
    } catch (const GamutStreamError&) {
        Damaged(fileName, "its lines are not base64 text");
    }
    if (stream.size() != kGamutStreamBytes)
        Damaged(fileName, std::to_string(lines.size()) + " lines give " +
                              std::to_string(stream.size()) + " bytes where " +
                              std::to_string(kGamutStreamBytes) + " are expected");
    try {
        // On success this replaces the BlackL of 50 with the stored one.
        ReadGamutStream(d, stream);
    } catch (const GamutStreamError& e) {
        Damaged(fileName, e.what());
    }
}

}  // namespace zk350
