#include "Platform/Bitmap.h"

#include <new>

namespace zk350 {
namespace {

void ReleaseOwn(ZkBitmap* b) {
    if (!b) return;
    delete[] b->Pixels;
    delete b;
}

}  // namespace

ZkBitmap* NewBitmap(int32_t Width, int32_t Height, int32_t BitsPerPixel) {
    if (Width < 1 || Height < 1 || Width > kMaxBitmapSide || Height > kMaxBitmapSide) return nullptr;
    if (BitsPerPixel != 24 && BitsPerPixel != 32) return nullptr;
    auto* b = new ZkBitmap{};
    b->StructSize = sizeof(ZkBitmap);
    b->Width = Width;
    b->Height = Height;
    b->BitsPerPixel = BitsPerPixel;
    b->Stride = (Width * BitsPerPixel / 8 + 3) / 4 * 4;
    b->Pixels = new (std::nothrow) uint8_t[static_cast<size_t>(b->Stride) * Height]();
    if (!b->Pixels) {
        delete b;
        return nullptr;
    }
    b->Release = &ReleaseOwn;
    return b;
}

void DeleteBitmap(ZkBitmap* Bitmap) {
    if (Bitmap && Bitmap->Release) Bitmap->Release(Bitmap);
}

QImage BitmapImage(ZkBitmap& Bitmap) {
    return QImage(Bitmap.Pixels, Bitmap.Width, Bitmap.Height, Bitmap.Stride,
                  Bitmap.BitsPerPixel == 32 ? QImage::Format_RGB32 : QImage::Format_BGR888);
}

}  // namespace zk350
