#include "Drivers/Gamut/ULUT.h"

#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"

namespace zk350 {

bool ProfileLoaded = false;

void LoadGMAForIntent(TGMASettings& Set, int32_t /*Intent*/) {
    // No profile file to choose a section from: reading a set from nowhere leaves the
    // defaults (item 0 and DISSABLED keep their bytes) and switches the LC stage on.
    InitGMARecord(Set);
    LCMapEnabled = true;
}

void LoadProfile(const uint8_t* /*Name*/, uint8_t /*WithLut*/, double /*Gamma*/) {
    // Profile loading arrives with the profile unit.
}

}  // namespace zk350
