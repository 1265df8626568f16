/*
 * Turns module bitmaps and Qt colours into the forms the other side takes.
 */
#include "Drivers/Dialogs/DiagramPixmaps.h"

#include <QImage>

#include "Platform/Bitmap.h"

namespace zk350 {

QPixmap TakePixmap(ZkBitmap* bitmap) {
    const BitmapPtr owned(bitmap);
    if (!owned) return {};
    // The copy does not depend on pixels that go with `owned`.
    return QPixmap::fromImage(BitmapImage(*owned).copy());
}

uint32_t ColorRef(const QColor& c) {
    // 255, 128, 0 gives 0x0080FF.
    return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 |
           static_cast<uint32_t>(c.blue()) << 16;
}

}  // namespace zk350
