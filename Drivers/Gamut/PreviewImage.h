#pragma once
// The preview calls of the profile unit: the host's preview image in, rendered
// previews and the gamut plot out as bitmaps the caller owns.

#include <cstdint>

#include "zk350/plugin.h"

namespace zk350 {

// Releases the preview's palette and index image.
void FreePreview();
// FreePreview, then SetPreviewBitmap.
void SetPreviewImage(const ZkBitmap* bitmap);
// The host's bitmap becomes the preview (it is only read), the display
// description is applied again and the palette remapped.
void SetPreviewBitmap(const ZkBitmap* bitmap);
// Null without a preview; otherwise the set becomes CurrentGMA, the palette is
// remapped and rendered at width x height (0: the preview's own size).
ZkBitmap* GetPreviewBitmap(int32_t ignored, const TGMASettings& set, int32_t width,
                           int32_t height);
// Null unless a profile is loaded; otherwise the gamut plot.
ZkBitmap* GetGamutPlotBitmap(int32_t width, int32_t height, uint8_t flag);

}  // namespace zk350
