// Job options: switched by the settings window's System menu, read by the job pipeline.
// Never stored; all off when the module is loaded.
#pragma once

#include <cstdint>

namespace zk350 {

// 0 normal; 1 row calls do nothing; 2 source rows are separated, output rows not sent.
extern int32_t DebugPrintMode;
extern uint8_t UseDefaultProfileOption;  // generic separation instead of the profile
extern uint8_t DisableGmaOption;         // gamut mapping switched off for the table build
extern uint8_t DisableLutCacheOption;    // the table cache is neither read nor written

}  // namespace zk350
