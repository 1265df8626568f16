// The screening of a row in its fast forms: the level table packed into one
// lookup, screen coordinates by mask or table, and AVX2 paths that read the
// threshold matrix in bulk. Each gives what the pixel rule of `ScreenRow`
// gives.
#pragma once

#include <cstdint>

#include "Drivers/Print/uprintUtils.h"

namespace zk350 {

// Screens pixels 0..width-1 of src into dst with the state's screen and
// active level table; pixel x sits at u + (x + 1) du, v - (x + 1) dv and
// adds noise[x & 255]. False, with nothing written, when the level table or
// the noise cannot be packed into the lookup.
bool ScreenRowFast(THalftoneState& s, const uint8_t* src, uint8_t* dst, int width, uint32_t u,
                   uint32_t v, uint32_t du, uint32_t dv, const int32_t* noise);

}  // namespace zk350
