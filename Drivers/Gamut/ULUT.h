// Profile state and the profile-level GMA calls.
#pragma once

#include <cstdint>

#include "zk350/plugin.h"

namespace zk350 {

// Set by LoadProfile, cleared by FreeProfile and at start-up.
extern bool ProfileLoaded;

// Fills Set with the loaded profile's GMA set for a rendering intent. With no profile
// loaded yet this is the built-in default set.
void LoadGMAForIntent(TGMASettings& Set, int32_t Intent);

// Loads a colour profile (length-prefixed name). Its address goes into the log ini.
void LoadProfile(const uint8_t* Name, uint8_t WithLut, double Gamma);

}  // namespace zk350
