// Bitmaps of the public header that the module makes and hands out: pixels
// in device-independent order (rows top-down, each pixel B, G, R[, fourth
// byte]), rows padded to four bytes, freed through their release function.
#pragma once

#include <cstdint>

#include <QImage>

#include "zk350/plugin.h"

namespace zk350 {

inline constexpr int32_t kMaxBitmapSide = 16384;

// A new bitmap of 24 or 32 bits a pixel, every byte 0; null for a side below 1
// or above kMaxBitmapSide, or another depth.
ZkBitmap* NewBitmap(int32_t Width, int32_t Height, int32_t BitsPerPixel);
// Releases a bitmap through its own release function; null is ignored.
void DeleteBitmap(ZkBitmap* Bitmap);
// The pixels as an image for drawing, without a copy (the bitmap must outlive it).
QImage BitmapImage(ZkBitmap& Bitmap);

}  // namespace zk350
