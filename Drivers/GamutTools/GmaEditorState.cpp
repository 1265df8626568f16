/*
 * Defines the editor's module-wide slots and hue point state, zeroed at load.
 */
#include "Drivers/GamutTools/GmaEditorState.h"

namespace zk350 {

TGMASettings GmaEditorSlots[kGmaSlotCount]{};
int HotHuePoint = 0;
int SelectedHuePoint = 0;
bool HueDragging = false;

}  // namespace zk350
