/*
 * Converts between bitmap file bytes and ZkBitmap objects. Decoding validates the headers, the
 * palette and the pixel range against the byte count before any pixel is read, so the copy loop
 * itself has no bounds checks. Whatever the source depth, its result is a top-down walk over a new
 * 32-bit bitmap. Encoding keeps the depth it is given and writes one fixed header layout. The path
 * versions wrap these two, and hold no state between calls.
 */
#include "Platform/InkBitmapFile.h"
#include "Platform/WholeFile.h"

#include <QFile>

#include <cstring>
#include <stdexcept>

namespace zk350 {
namespace {

// Built byte by byte, so neither the host's byte order nor the alignment of p matters. The caller
// must have checked that four bytes are there.
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

[[noreturn]] void Bad(const std::string& why) {
    throw std::runtime_error("Not a bitmap this module can print: " + why + ".");
}

constexpr size_t kFileHeader = 14;
constexpr size_t kInfoHeader = 40;
// 100 dots per inch / 0.0254 metres per inch = 3937.0, rounded to a whole number.
constexpr uint32_t kPixelsPerMetre100Dpi = 3937;

}  // namespace

BitmapPtr DecodeInkBitmap(const std::vector<uint8_t>& bytes) {
    const size_t size = bytes.size();
    const uint8_t* d = bytes.data();
    if (size < kFileHeader + kInfoHeader) Bad("the file is too short for its headers");
    if (d[0] != 'B' || d[1] != 'M') Bad("the file does not start with BM");
    const uint32_t offBits = U32(d + 10);
    const uint32_t infoSize = U32(d + 14);
    // The subtraction cannot wrap because size is at least 54 here. A longer header is accepted,
    // and its extra bytes are skipped when the palette is located.
    if (infoSize < kInfoHeader || infoSize > size - kFileHeader)
        Bad("the info header has a size of " + std::to_string(infoSize));
    const int32_t width = static_cast<int32_t>(U32(d + 18));
    const int32_t rawHeight = static_cast<int32_t>(U32(d + 22));
    const uint16_t bits = U16(d + 28);
    const uint32_t compression = U32(d + 30);
    const uint32_t colorsUsed = U32(d + 46);
    if (compression != 0) Bad("the pixels are compressed or in bit fields");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        Bad(std::to_string(bits) + " bits a pixel");
    const bool topDown = rawHeight < 0;
    // Widened before the sign change: the lowest 32-bit value has no positive 32-bit counterpart.
    // It then fails the side limit below.
    const int64_t height = topDown ? -int64_t{rawHeight} : rawHeight;
    if (width < 1 || height < 1 || width > kMaxBitmapSide || height > kMaxBitmapSide)
        Bad("a size of " + std::to_string(width) + " x " + std::to_string(height));
    std::vector<uint32_t> palette;
    if (bits <= 8) {
        const uint32_t most = 1u << bits;
        const uint32_t count = colorsUsed == 0 ? most : colorsUsed;
        if (count > most) Bad("a palette of " + std::to_string(colorsUsed) + " colours");
        const size_t at = kFileHeader + infoSize;
        // The palette must end before the pixels as well as inside the file. With a 40-byte header
        // and 16 colours it spans bytes 54 to 118, so offBits must be at least 118.
        if (at + size_t{count} * 4 > size || at + size_t{count} * 4 > offBits)
            Bad("the palette runs past its place");
        for (uint32_t i = 0; i < count; ++i) palette.push_back(U32(d + at + 4 * i) & 0xFFFFFF);
    }
    const int64_t stride = DibStride(width, bits);
    // The order matters: offBits is known to be within size before it is subtracted, so the
    // difference cannot wrap.
    if (offBits < kFileHeader + infoSize || offBits > size ||
        uint64_t(size - offBits) < uint64_t(stride) * uint64_t(height))
        Bad("the pixels are cut short");
    BitmapPtr out = MakeBitmap(width, static_cast<int32_t>(height), 32);
    for (int32_t y = 0; y < height; ++y) {
        // Output row 0 is the top. In a bottom-up file of 5 rows it comes from file row 4.
        const int64_t fileRow = topDown ? y : height - 1 - y;
        const uint8_t* in = d + offBits + fileRow * stride;
        uint8_t* o = RowOf(*out, y);
        if (bits == 32) {
            std::memcpy(o, in, size_t(width) * 4);
            continue;
        }
        for (int32_t x = 0; x < width; ++x, o += 4) {
            if (bits == 24) {
                o[0] = in[3 * x], o[1] = in[3 * x + 1], o[2] = in[3 * x + 2], o[3] = 0;
                continue;
            }
            const int perByte = 8 / bits;
            // The leftmost pixel sits in the highest bits. At 4 bits, x = 0 gives shift 4 and x =
            // 1 gives shift 0; at 1 bit, x = 0 gives shift 7.
            const int shift = 8 - bits * (x % perByte + 1);
            const uint32_t index = (in[x / perByte] >> shift) & ((1u << bits) - 1);
            // A palette may be shorter than the depth allows, so an index past its end becomes
            // black instead of reading outside the vector.
            const uint32_t c = index < palette.size() ? palette[index] : 0;
            o[0] = uint8_t(c), o[1] = uint8_t(c >> 8), o[2] = uint8_t(c >> 16), o[3] = 0;
        }
    }
    return out;
}

BitmapPtr ReadInkBitmapFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot open " + path + ": " + file.errorString().toStdString());
    // Larger than the largest bitmap we take with its headers: refused unread.
    constexpr qint64 kMostBytes = int64_t{kMaxBitmapSide} * kMaxBitmapSide * 4 + (1 << 20);
    // Tested before readAll, so an oversized file is not loaded into memory.
    if (file.size() > kMostBytes) Bad("the file is larger than any bitmap it could hold");
    const QByteArray data = file.readAll();
    return DecodeInkBitmap(std::vector<uint8_t>(data.begin(), data.end()));
}

std::vector<uint8_t> EncodeInkBitmap(const ZkBitmap& b) {
    if (!DescribesBitmap(&b) || (b.BitsPerPixel != 24 && b.BitsPerPixel != 32) || b.Width < 1 ||
        b.Height < 1)
        throw std::invalid_argument("EncodeInkBitmap: a 24- or 32-bit bitmap is needed");
    const int64_t stride = DibStride(b.Width, b.BitsPerPixel);
    const uint64_t image = uint64_t(stride) * uint64_t(b.Height);
    std::vector<uint8_t> out;
    out.reserve(kFileHeader + kInfoHeader + image);
    out.push_back('B');
    out.push_back('M');
    Put32(out, uint32_t(kFileHeader + kInfoHeader + image));
    Put32(out, 0);
    Put32(out, kFileHeader + kInfoHeader);
    Put32(out, kInfoHeader);
    Put32(out, uint32_t(b.Width));
    Put32(out, uint32_t(b.Height));  // bottom-up
    Put16(out, 1);
    Put16(out, uint16_t(b.BitsPerPixel));
    Put32(out, 0);  // uncompressed
    Put32(out, uint32_t(image));
    Put32(out, kPixelsPerMetre100Dpi);
    Put32(out, kPixelsPerMetre100Dpi);
    Put32(out, 0);
    Put32(out, 0);
    const size_t rowBytes = size_t(b.Width) * (b.BitsPerPixel / 8);
    // The positive height in the header announces bottom-up rows, so the last row goes out first.
    for (int32_t y = b.Height - 1; y >= 0; --y) {
        const uint8_t* row = RowOf(b, y);
        out.insert(out.end(), row, row + rowBytes);
        // Fills the row up to the stride with zeros: 3 pixels at 24 bits take 9 bytes, and 3 more
        // make the 12 that DIB row alignment needs.
        out.insert(out.end(), size_t(stride) - rowBytes, 0);
    }
    return out;
}

void WriteInkBitmapFile(const ZkBitmap& bitmap, const std::string& path) {
    // Encoded completely before the file is touched, so a bitmap refused here leaves the path
    // alone.
    const std::vector<uint8_t> bytes = EncodeInkBitmap(bitmap);
    WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace zk350
