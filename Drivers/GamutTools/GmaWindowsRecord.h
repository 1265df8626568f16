#pragma once
// The module-wide list of GMA thumbnails seen without its windows' types:
// how many there are, and freeing those beyond a count (the last first).

#include <cstddef>

namespace zk350 {

size_t GMAWindowCount();
void FreeGMAWindowsBeyond(size_t count);

}  // namespace zk350
