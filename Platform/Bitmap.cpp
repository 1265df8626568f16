/*
 * Creates, releases and reads bitmaps passed around as a plain struct. NewBitmap builds the header
 * and its zeroed pixels in one block and stores in Release the function that frees it; MakeBitmap
 * puts the same result into an owning pointer and turns a null into an exception. A bitmap made
 * elsewhere goes through DescribesBitmap first, and CopyAs24 then converts its rows one by one
 * with ReadRowAs24.
 */
#include "Platform/Bitmap.h"

#include <QImage>

#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace zk350 {
namespace {

// The struct and its pixels in one block, so one free releases both.
struct OwnedBitmap {
    ZkBitmap Header;
    // pixels follow
};

// Header is the first member of OwnedBitmap, so the address of the header is the address of the
// whole block.
void FreeOwnedBitmap(ZkBitmap* bitmap) {
    ::operator delete(static_cast<void*>(reinterpret_cast<OwnedBitmap*>(bitmap)));
}

// Bytes a row needs without padding, a part byte rounded up: 10 pixels of 1 bit take (10 + 7) / 8
// = 2 bytes.
int64_t RowBytes(int32_t width, int32_t bitsPerPixel) {
    return (static_cast<int64_t>(width) * bitsPerPixel + 7) / 8;
}

}  // namespace

// Rounds the bits up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
// words, so 16 bytes.
int64_t DibStride(int32_t width, int32_t bitsPerPixel) {
    return (static_cast<int64_t>(width) * bitsPerPixel + 31) / 32 * 4;
}

namespace {

bool Creatable(int32_t width, int32_t height, int32_t bitsPerPixel) {
    return width >= 1 && height >= 1 && width <= kMaxBitmapSide && height <= kMaxBitmapSide &&
           (bitsPerPixel == 24 || bitsPerPixel == 32);
}

}  // namespace

ZkBitmap* NewBitmap(int32_t width, int32_t height, int32_t bitsPerPixel) {
    if (!Creatable(width, height, bitsPerPixel)) return nullptr;
    const int64_t stride = DibStride(width, bitsPerPixel);
    // Creatable limits both sides to 16384, so the product is at most 65536 * 16384 = 2^30 bytes
    // and the stride fits its 32-bit field.
    const auto bytes = static_cast<size_t>(stride * height);
    void* block = ::operator new(sizeof(OwnedBitmap) + bytes, std::nothrow);
    if (!block) return nullptr;
    auto* owned = static_cast<OwnedBitmap*>(block);
    ZkBitmap& b = owned->Header;
    b = ZkBitmap{};
    b.StructSize = sizeof(ZkBitmap);
    b.Width = width;
    b.Height = height;
    b.BitsPerPixel = bitsPerPixel;
    b.Stride = static_cast<int32_t>(stride);
    b.Pixels = reinterpret_cast<uint8_t*>(owned + 1);
    b.Release = &FreeOwnedBitmap;
    std::memset(b.Pixels, 0, bytes);
    return &b;
}

BitmapPtr MakeBitmap(int32_t width, int32_t height, int32_t bitsPerPixel) {
    if (!Creatable(width, height, bitsPerPixel))
        throw std::invalid_argument("MakeBitmap: unsupported size or depth");
    // The size and depth have passed by now, so a null can only mean that the memory was refused.
    BitmapPtr b(NewBitmap(width, height, bitsPerPixel));
    if (!b) throw std::bad_alloc();
    return b;
}

void DeleteBitmap(ZkBitmap* bitmap) noexcept {
    if (bitmap && bitmap->Release) bitmap->Release(bitmap);
}

QImage BitmapImage(ZkBitmap& bitmap) {
    // Any depth other than 32 is taken as 24, so palette bitmaps must not come here. Drawing into
    // the image changes the bitmap's own pixels.
    return QImage(bitmap.Pixels, bitmap.Width, bitmap.Height, bitmap.Stride,
                  bitmap.BitsPerPixel == 32 ? QImage::Format_RGB32 : QImage::Format_BGR888);
}

bool DescribesBitmap(const ZkBitmap* b) {
    // The struct size is compared before any other field is read, because a struct of another size
    // may not have those fields.
    if (!b || b->StructSize != sizeof(ZkBitmap)) return false;
    if (b->Width < 0 || b->Height < 0) return false;
    switch (b->BitsPerPixel) {
        case 1:
        case 4:
        case 8:
            if (!b->Palette || b->PaletteCount <= 0) return false;
            break;
        case 24:
        case 32:
            break;
        default:
            return false;
    }
    // An empty bitmap needs neither pixels nor a stride, but a palette depth must still have
    // passed the palette test above.
    if (b->Width == 0 || b->Height == 0) return true;
    // A row of at least one pixel needs at least one byte, so a zero or negative stride fails here
    // too.
    return b->Pixels && b->Stride >= RowBytes(b->Width, b->BitsPerPixel);
}

void ReadRowAs24(const ZkBitmap& b, int32_t y, uint8_t* out) {
    const uint8_t* row = RowOf(b, y);
    const int32_t w = b.Width;
    switch (b.BitsPerPixel) {
        case 24:
            std::memcpy(out, row, static_cast<size_t>(w) * 3);
            return;
        case 32:
            // The fourth byte of each pixel is dropped.
            for (int32_t x = 0; x < w; ++x, out += 3) {
                out[0] = row[4 * x];
                out[1] = row[4 * x + 1];
                out[2] = row[4 * x + 2];
            }
            return;
        default:
            break;
    }
    const int bpp = b.BitsPerPixel;
    const int perByte = 8 / bpp;
    const unsigned mask = (1u << bpp) - 1;
    for (int32_t x = 0; x < w; ++x, out += 3) {
        // The leftmost pixel sits in the most significant bits.
        const int shift = 8 - bpp * (x % perByte + 1);
        // At 4 bits, pixel 2 takes row[1] with a shift of 4 and pixel 3 takes the same byte with a
        // shift of 0.
        const unsigned index = (row[x / perByte] >> shift) & mask;
        const uint32_t c = static_cast<int32_t>(index) < b.PaletteCount ? b.Palette[index] : 0;
        // The lowest byte goes first, so a palette entry 0x00112233 is written as 0x33, 0x22,
        // 0x11.
        out[0] = static_cast<uint8_t>(c);
        out[1] = static_cast<uint8_t>(c >> 8);
        out[2] = static_cast<uint8_t>(c >> 16);
    }
}

BitmapPtr CopyAs24(const ZkBitmap* bitmap) {
    if (!DescribesBitmap(bitmap)) return nullptr;
    BitmapPtr copy = MakeBitmap(bitmap->Width, bitmap->Height, 24);
    for (int32_t y = 0; y < bitmap->Height; ++y) ReadRowAs24(*bitmap, y, RowOf(*copy, y));
    return copy;
}

}  // namespace zk350
