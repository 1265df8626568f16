#include "Drivers/Plugin/PrintStatusForm.h"

namespace zk350 {

uint32_t NextStatusRefresh = 0;

void OpenStatusWindow() {}
void UpdateStatusWindow() {}
void CloseStatusWindow() {}
bool StatusWindowOpen() { return false; }
void PaintPreviewRow(int32_t) {}
void ShowSeparation() {}

}  // namespace zk350
