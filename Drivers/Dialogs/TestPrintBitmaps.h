#pragma once
// The ink-coded test sheets: 32-bit bitmaps whose pixels name the inks to lay
// down (three amounts and the mode byte), printed at 100 dpi. Everything
// scales with p (0 means 6): patches and the left margin are q = 6p pixels,
// patch columns are q + p apart and some carry a marker strip of p + 1 pixels.
// The pixels are written through the rows; text is drawn on a picture of its
// own and copied in as black ink.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Bitmap.h"

class QImage;

namespace zk350 {

using TLineList = std::vector<std::string>;
// An ink-coded pixel: first, second, third amount, mode byte.
using TInkEntry = std::array<uint8_t, 4>;

// The ramp page: the lines (none: no text), then up to RampCount ramps of 32
// steps (black, cyan, magenta, yellow, orange, green, then blank ones), each
// left out when it no longer fits.
BitmapPtr MakeRampTestBitmap(const TLineList* Lines, int32_t p, int32_t RampCount);
// One black ramp without text.
BitmapPtr MakeGrayRampBitmap(int32_t p);
// Colour patches in Mode: type 10 five levels a value, 20 six levels, any
// other two 4 x 4 x 4 cubes.
BitmapPtr MakePatchSheetBitmap(const TLineList& Lines, int32_t p, uint8_t Mode, int32_t SheetType);
// One patch per entry, 16 to a row; a TestColor of 1 or more repeats that
// entry in every patch.
BitmapPtr MakeInkComboTestBitmap(const TLineList* Lines, int32_t p,
                                 const std::vector<TInkEntry>& Entries, int32_t TestColor);

// The ramp's lightness of step s (0..31), halves to even.
int32_t RampLightness(int32_t s);
// The text block's line height for q (needs a Qt application for fonts).
int32_t TextLineHeight(int32_t q);

// A picture of an ink-coded bitmap for looking at: each pixel's inks drawn as
// the status window's preview draws black, cyan, magenta and yellow.
QImage InkBitmapView(const ZkBitmap& bitmap);

}  // namespace zk350
