#pragma once
// The GMA samples sheet: one Lab-encoded bitmap with a title line and, per
// GMA set, the header picture (when included), the preview mapped with the
// set and its caption.

#include <QImage>

#include <functional>
#include <string>
#include <vector>

#include "Drivers/Dialogs/SamplesLayout.h"
#include "Platform/Bitmap.h"
#include "zk350/plugin.h"

namespace zk350 {

// A 240 x 40 white caption with the text in Arial 10 at (5, 15), Lab-encoded.
BitmapPtr MakeSampleCaptionBitmap(const QString& text);

// Copies the 24-bit `source` into the 24-bit `target` with its top left at
// (x, y); what falls outside the target is left out.
void DrawBitmapAt(ZkBitmap& target, const ZkBitmap& source, int64_t x, int64_t y);

// "[" + the file's name without folder and extension + "]  " + `when`.
QString SampleSheetTitle(const std::string& listFileName, const QString& when);

struct TSampleSheetRequest {
    const TSamplesLayout* Layout = nullptr;
    std::vector<const TGMASettings*> Sets;  // one tile each, Layout->In.Count of them
    QString Title;
    QImage Header;  // used when the layout includes it; stretched to 240 x 120
    // Before each tile: its number from 1 and the count.
    std::function<void(int32_t, int32_t)> Progress;
};

// The sheet, 24 bits a pixel, Lab white where nothing is drawn; null when a
// bitmap of the sheet's size cannot be made (no tiles, a side beyond
// kMaxBitmapSide, no memory). Each tile's set becomes CurrentGMA in turn.
BitmapPtr BuildSamplesSheet(const TSampleSheetRequest& request);

}  // namespace zk350
