// The module's windows opened by request number, and the print callback the
// gamut-mapping tools print and open the settings through.
#pragma once

#include <cstdint>

#include "zk350/plugin.h"

namespace zk350 {

// Event 2 prints Bitmap (Lab-encoded) at XDpi x YDpi without gamut mapping as
// "GMA Samples"; event 3 opens the printer settings; both load the profile
// again afterwards and keep the GMA set under edit (CurrentGMA) and the
// working black-generation record as they were.
void GmaWindowCallback(int32_t Event, ZkBitmap* Bitmap, int32_t XDpi, int32_t YDpi);

}  // namespace zk350
