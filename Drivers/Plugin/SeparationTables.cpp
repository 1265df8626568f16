// Insert_SpotColor: refills cells of the current job's separation tables.
#include "zk350/plugin.h"

extern "C" {

void Insert_SpotColor(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}

}  // extern "C"
