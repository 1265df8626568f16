// Saved ink images (.INK) as bytes of any kind.
// Holds: a file is refused with a message or read as a 32-bit bitmap of the
// size its header names, within kMaxBitmapSide; a bitmap read back from its
// own writing has the same pixels.
#include <cstring>
#include <stdexcept>
#include <vector>

#include "FuzzSupport.h"
#include "Platform/InkBitmapFile.h"

using namespace zk350;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    BitmapPtr b;
    try {
        b = DecodeInkBitmap(bytes);
    } catch (const std::runtime_error&) {
        return 0;
    }
    FUZZ_CHECK(b && b->BitsPerPixel == 32, "a read bitmap has 32 bits a pixel");
    FUZZ_CHECK(b->Width >= 1 && b->Height >= 1 && b->Width <= kMaxBitmapSide &&
                   b->Height <= kMaxBitmapSide,
               "a read bitmap has a usable size");
    int32_t width, height;
    std::memcpy(&width, data + 18, 4);
    std::memcpy(&height, data + 22, 4);
    FUZZ_CHECK(b->Width == width && b->Height == (height < 0 ? -int64_t{height} : height),
               "the size is the header's");
    BitmapPtr again = DecodeInkBitmap(EncodeInkBitmap(*b));
    FUZZ_CHECK(again->Width == b->Width && again->Height == b->Height &&
                   std::memcmp(again->Pixels, b->Pixels, size_t(b->Stride) * b->Height) == 0,
               "written and read back, the pixels are the same");
    return 0;
}
