/*
 * Defines the job option switches; each starts at zero, off.
 */
#include "Drivers/Plugin/JobOptions.h"

namespace zk350 {

int32_t DebugPrintMode = 0;
uint8_t UseDefaultProfileOption = 0;
uint8_t DisableGmaOption = 0;
uint8_t DisableLutCacheOption = 0;

}  // namespace zk350
