/*
 * Serves the host's preview calls by passing them to the preview image, the display description
 * and the palette.
 */
#include "Drivers/Gamut/PreviewImage.h"

#include "Drivers/Gamut/IMAGE_PREVIEW.h"
#include "Drivers/Gamut/UCRTSET.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/ULUT.h"

namespace zk350 {

void FreePreview() { ClearPreviewImage(); }

void SetPreviewImage(const ZkBitmap* bitmap) {
    FreePreview();
    SetPreviewBitmap(bitmap);
}

void SetPreviewBitmap(const ZkBitmap* bitmap) {
    LoadPreviewImage(bitmap, kPreviewBox, kPreviewBox);
    ApplyMonitor();
    RemapPalette();
}

ZkBitmap* GetPreviewBitmap(int32_t /*ignored*/, const TGMASettings& set, int32_t width,
                           int32_t height) {
    // Returning first leaves CurrentGMA untouched when there is no preview; otherwise the set
    // stays the working one after the call.
    if (!PreviewExists()) return nullptr;
    CurrentGMA = set;
    RemapPalette();
    // release gives up ownership, so the caller must free the bitmap.
    return RenderPreviewBitmap(width, height).release();
}

ZkBitmap* GetGamutPlotBitmap(int32_t width, int32_t height, uint8_t flag) {
    if (!ProfileLoaded) return nullptr;
    return RenderGamutPlot(width, height, flag).release();
}

}  // namespace zk350
