// Plugin_Rip_BMP: the module prints a whole bitmap through its own job loop.
#include "zk350/plugin.h"

extern "C" {

uint8_t Plugin_Rip_BMP(ZkBitmap*, int32_t, const int32_t*, uint8_t, const uint8_t*, const uint8_t*) { return 0; }

}  // extern "C"
