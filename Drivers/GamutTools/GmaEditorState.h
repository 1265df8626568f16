#pragma once
// What the gamut mapping editor keeps between its openings, for the life of
// the module: the memory slots and the hue points of the parameter graph.

#include "zk350/plugin.h"

namespace zk350 {

enum TGmaSlot : int { kGmaSlot1 = 0, kGmaSlot2 = 1, kGmaSpareSlot = 2, kGmaSlotCount = 3 };

// Every byte zero at load.
extern TGMASettings GmaEditorSlots[kGmaSlotCount];
// Hue sector indexes (0..11) or -1; both 0 at load.
extern int HotHuePoint;
extern int SelectedHuePoint;
extern bool HueDragging;

}  // namespace zk350
