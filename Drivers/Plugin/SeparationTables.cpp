// The job's separation tables.
#include "Drivers/Plugin/SeparationTables.h"

namespace zk350 {

std::array<std::unique_ptr<uint8_t[]>, 8> InkTables;

void FreeColorLUT() {
    for (auto& table : InkTables) table.reset();
}

}  // namespace zk350
