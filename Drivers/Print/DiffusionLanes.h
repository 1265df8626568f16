// Error diffusion of several planes side by side in SSE2 lanes. Gives what
// `DiffuseRow` gives on each plane in turn: the same levels, errors and
// random draws.
#pragma once

#include <cstdint>

#include "Drivers/Print/uprintUtils.h"

namespace zk350 {

// Diffuses the n present planes in place, plane c with level table B where
// tableB[c] is set. False, with nothing drawn and nothing written, when the
// level tables or the noise do not fit the lanes (or there are no lanes).
bool DiffusePlanesInLanes(THalftoneState& s, uint8_t* const planes[], int32_t* const errorRows[],
                          const bool tableB[], int32_t n, int32_t direction, int32_t width);

}  // namespace zk350
