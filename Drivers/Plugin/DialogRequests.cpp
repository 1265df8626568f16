// Choose_Plugin_Data: the host asks the module to show one of its windows.
#include "zk350/plugin.h"

extern "C" {

uint8_t Choose_Plugin_Data(int32_t) { return 0; }

}  // extern "C"
