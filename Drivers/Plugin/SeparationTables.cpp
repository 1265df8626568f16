// The job's separation tables; Insert_SpotColor refills cells of them.
#include "Drivers/Plugin/SeparationTables.h"

#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Plugin/JobExports.h"
#include "Drivers/Print/uprintcontroller.h"
#include "zk350/plugin.h"

namespace zk350 {

std::array<std::unique_ptr<uint8_t[]>, 8> InkTables;

void FreeColorLUT() {
    for (auto& table : InkTables) table.reset();
}

void BuildColorLUT(int32_t InputMode, int32_t /*InkCount*/) {
    FreeColorLUT();
    SetCurrentGcr(PluginSettings.Gcr);
    if (InputMode > 2) return;  // ink-coded pixels need no tables
    throw TJobRefusal(
        "RGB and Lab printing is not available yet: this version cannot build their "
        "separation tables.\nPrint ink-coded pixels (input mode 5) instead.");
}

}  // namespace zk350

extern "C" {

void Insert_SpotColor(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}

}  // extern "C"
