// The module's own whole-bitmap print: one job through the job exports, as a
// host would run it, scaled to the printer's resolution, asking after every
// failed step whether to go on.
#pragma once

#include <cstdint>
#include <string>

#include "Drivers/Plugin/SheetPairPrintLoop.h"
#include "zk350/plugin.h"

namespace zk350 {

inline constexpr const char* kPrintProblemText =
    "There was a problem with the current print job.\rDo you wish to continue?";

// Asks kPrintProblemText with Abort and Retry; true (stop) unless Retry.
bool ConfirmContinueAfterError();

// Prints a 32-bit bitmap at Resolution (horizontal, vertical dpi) in input
// mode 1, 2 or 5 with the profile loaded at Gamma. True when the last checked
// step failed: Abort after a step that followed Prepare_PrintJob, or a failed
// last output row. A resolution of 0 prints nothing (false); a bitmap of
// another depth, sizes the job cannot take and a call while a print job is
// open are refused with a message (false). Outcome, when given, tells
// whether every row printed: Printed only when no step failed.
bool PrintInkBitmap(const ZkBitmap& Bitmap, const int32_t Resolution[2], int32_t InputMode,
                    float Gamma, const std::string& JobName, const std::string& DocumentName,
                    TSheetPrintOutcome* Outcome = nullptr);

// The source row that output row r of OutH takes from a bitmap of H rows.
inline int32_t SourceRowOf(int32_t r, int32_t H, int32_t OutH) {
    // A one-row output takes the first row.
    if (OutH <= 1) return 0;
    return static_cast<int32_t>(int64_t{H - 1} * r / (OutH - 1));
}

// A 32-bit copy of a host's bitmap of any format of the public header: a
// 32-bit bitmap keeps its fourth bytes, every other format gets 0 there.
// Null when the handle describes no bitmap the module can read.
ZkBitmap* CopyAs32(const ZkBitmap* Bitmap);

}  // namespace zk350
