// The profile diagrams (module bitmaps) as the windows show them.
#pragma once

#include <QColor>
#include <QPixmap>

#include <cstdint>

#include "zk350/plugin.h"

namespace zk350 {

// A module bitmap as a picture of its own (the bitmap is released); none for
// no bitmap.
QPixmap TakePixmap(ZkBitmap* bitmap);

// A colour as the diagrams take it: red in the low byte, then green and blue.
uint32_t ColorRef(const QColor& c);

}  // namespace zk350
