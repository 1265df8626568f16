// The print status window as the job sees it: progress, rates, a growing
// preview, the separations and the ink coverage of the running job, with Pause
// and Abort. The window itself is Tprintstatusform (PrintStatusForm.h).
#pragma once

#include <array>
#include <cstdint>

namespace zk350 {

// Tick count before which UpdateStatusWindow does nothing; 0 refreshes at once.
extern uint32_t NextStatusRefresh;

// The window's clock (TickCount unless a test sets another).
extern uint32_t (*StatusClock)();

// The eight coverage sums of the shown preview, in ink order.
extern std::array<int32_t, 8> CoverageSums;

void OpenStatusWindow();
void UpdateStatusWindow();
void CloseStatusWindow();

class Tprintstatusform;
// The open window, or none.
Tprintstatusform* StatusWindow();

// Called after each new preview line; both do nothing while no window is open.
void PaintPreviewRow(int32_t Line);
void ShowSeparation();

}  // namespace zk350
