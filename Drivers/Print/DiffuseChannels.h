#pragma once
// Error diffusion of several planes of one row in one pass, the planes in the
// lanes of one vector. The result is exactly that of DiffuseRow on each plane
// in turn (the same random start indexes, drawn in plane order); the planes'
// independent error chains run side by side, which a single plane's serial
// chain does not allow. Tables or noise the vectors cannot hold, and machines
// without them, take DiffuseRows.

#include <cstdint>

namespace zk350 {

// planes[i] is screened in place with errorRows[i], with level table B
// where tableB[i] is set and A otherwise (the active table for all when
// tableB is null); the noise and the tables are the halftoning unit's.
void DiffuseChannels(uint8_t* const planes[], int32_t* const errorRows[], int32_t count,
                     int32_t direction, int32_t width, const bool* tableB = nullptr);

}  // namespace zk350
