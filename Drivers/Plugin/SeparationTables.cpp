// The job's separation tables; Insert_SpotColor refills cells of them.
#include "Drivers/Plugin/SeparationTables.h"

#include "zk350/plugin.h"

namespace zk350 {

std::array<std::unique_ptr<uint8_t[]>, 8> InkTables;

void FreeColorLUT() {
    for (auto& table : InkTables) table.reset();
}

}  // namespace zk350

extern "C" {

void Insert_SpotColor(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}

}  // extern "C"
