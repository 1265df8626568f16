#pragma once
// Saved ink images (.INK): Windows bitmap files of our own reading and writing,
// because an ink-coded pixel keeps its mode in the fourth byte, which image
// libraries treat as alpha (or drop). A file header of 14 bytes and an info
// header of 40 (or a longer one), little-endian, rows bottom-up or top-down.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Bitmap.h"

namespace zk350 {

// A 32-bit bitmap from the bytes of a bitmap file: 32 bits a pixel keep their
// fourth byte; 1, 4, 8 and 24 bits become 32 with the fourth byte 0 (mode 0).
// Throws std::runtime_error naming what is wrong: a truncated file, a side
// of 0 or above kMaxBitmapSide, compression (RLE, bit fields), 16 bits, a
// palette larger than the depth allows or not inside the file.
BitmapPtr DecodeInkBitmap(const std::vector<uint8_t>& bytes);
BitmapPtr ReadInkBitmapFile(const std::string& path);

// The file bytes of a 24- or 32-bit bitmap (uncompressed, bottom-up, 100 dpi).
std::vector<uint8_t> EncodeInkBitmap(const ZkBitmap& bitmap);
// Writes the file in one piece: a failure throws std::runtime_error and
// leaves an existing file as it was.
void WriteInkBitmapFile(const ZkBitmap& bitmap, const std::string& path);

}  // namespace zk350
