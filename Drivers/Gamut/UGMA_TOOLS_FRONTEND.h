#pragma once
// The GMA parameter set: its defaults and the module's working set.

#include "zk350/plugin.h"

namespace zk350 {

// The working set of the gamut mapping.
extern TGMASettings CurrentGMA;
// Whether the lightness and chroma stage of the mapping runs.
extern bool LCMapEnabled;

constexpr int kHueSectorCount = 12;
constexpr int kHueSectorParams = 10;

// The twelve default sectors (angle, colour, name), every parameter 0.
void SetDefaultHueSectors(TGMASettings& g);
// Default sectors, description "UNTITLED", intent 0, method 0 and the default
// global values 1..5; global value 0 and the disabled flag keep their contents.
void InitGMARecord(TGMASettings& g);

// Names of the rendering intents 0..5; "" outside that range.
const char* RenderingIntentName(int intent);

// The unit's start-up step: CurrentGMA gets the defaults.
void InitGmaToolsFrontend();

}  // namespace zk350
