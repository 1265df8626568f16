/*
 * Passes the screening method and the noise amount unchanged to the matching print-unit functions.
 */
#include "Drivers/Plugin/JobScreening.h"

#include "Drivers/Print/HalftoneScreens.h"
#include "Drivers/Print/uprintUtils.h"

namespace zk350 {

void LoadJobHalftoneScreen(int32_t method) { LoadHalftoneScreen(method); }

void BuildJobNoiseTable(int32_t amount) { BuildNoiseTable(amount); }

}  // namespace zk350
