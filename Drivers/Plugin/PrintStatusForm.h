// The print status window: progress, rates, a growing preview, the separations
// and the ink coverage of the running job, with Pause and Abort.
#pragma once

#include <cstdint>

namespace zk350 {

// Tick count before which UpdateStatusWindow does nothing; 0 refreshes at once.
extern uint32_t NextStatusRefresh;

void OpenStatusWindow();
void UpdateStatusWindow();
void CloseStatusWindow();
bool StatusWindowOpen();

// Called after each new preview line; both do nothing while no window is open.
void PaintPreviewRow(int32_t Line);
void ShowSeparation();

}  // namespace zk350
