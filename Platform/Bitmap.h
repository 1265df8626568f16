#pragma once
// Bitmaps in the form of the public header: top-down rows in DIB byte order.
// The module's own bitmaps are 24 or 32 bits a pixel with rows padded to four
// bytes, and carry a Release that frees them; a host's bitmap is only read.

#include <cstdint>
#include <memory>

#include "zk350/plugin.h"

class QImage;

namespace zk350 {

// Bytes of one stored row of a device-independent bitmap: padded to 4 bytes.
int64_t DibStride(int32_t width, int32_t bitsPerPixel);

inline constexpr int32_t kMaxBitmapSide = 16384;

// A new bitmap of 24 or 32 bits a pixel, every byte 0, freed by its own
// Release; null for a side below 1 or above kMaxBitmapSide, another depth, or
// when it cannot be held.
ZkBitmap* NewBitmap(int32_t width, int32_t height, int32_t bitsPerPixel);

// Releases a bitmap through its own Release; null is ignored.
void DeleteBitmap(ZkBitmap* bitmap) noexcept;

struct BitmapReleaser {
    void operator()(ZkBitmap* b) const noexcept { DeleteBitmap(b); }
};
using BitmapPtr = std::unique_ptr<ZkBitmap, BitmapReleaser>;

// NewBitmap for code that fails by exception: std::invalid_argument for a
// size or depth NewBitmap refuses, std::bad_alloc when it cannot be held.
BitmapPtr MakeBitmap(int32_t width, int32_t height, int32_t bitsPerPixel);

// The pixels as an image for drawing, without a copy (the bitmap must outlive it;
// callers include <QImage>).
QImage BitmapImage(ZkBitmap& bitmap);

// True when the handle describes a bitmap this module can read: the struct of
// this version, a size of 0 or more, 1, 4, 8, 24 or 32 bits a pixel, a stride
// that holds a row, pixels when there are any, and a palette for 1, 4 and 8 bits.
bool DescribesBitmap(const ZkBitmap* bitmap);

// Row y of a readable bitmap as width B, G, R triples into out (3 x width
// bytes). Palette indexes beyond the palette read as black.
void ReadRowAs24(const ZkBitmap& bitmap, int32_t y, uint8_t* out);

// A 24-bit copy of a readable bitmap (the bitmap itself is never changed);
// null when the handle does not describe one.
BitmapPtr CopyAs24(const ZkBitmap* bitmap);

inline uint8_t* RowOf(const ZkBitmap& b, int32_t y) {
    return b.Pixels + static_cast<int64_t>(y) * b.Stride;
}

}  // namespace zk350
