// The profile sheets with six ink amounts a pixel: two 24-bit bitmaps A and B
// of one size, A holding black, cyan and magenta (its blue, green and red
// bytes), B yellow, orange and green. Printed as one job through the job
// exports, as PrintInkBitmap prints an ink-coded bitmap.
#pragma once

#include <cstdint>
#include <string>

#include "zk350/plugin.h"

namespace zk350 {

// How a sheet print ended: every page printed; stopped by the user (Abort in
// the status window) or never started (a resolution of 0); or a step failed
// (also when the user chose Abort after it, or Retry after the last row).
enum class TSheetPrintOutcome { Printed, Stopped, Failed };

// Hands Outcome on to To (when there is one) as the print function returns,
// whichever way it returns.
struct TOutcomeReport {
    TSheetPrintOutcome& Outcome;
    TSheetPrintOutcome* To;
    ~TOutcomeReport() {
        if (To) *To = Outcome;
    }
};

// Prints the pair at Resolution (horizontal, vertical dpi), input mode 5, the
// profile loaded with its own curves. True when the step that ended the job
// failed; false otherwise, also when nothing was printed. Bitmaps that are not
// a 24-bit pair of one size are refused with a message (false, Failed).
bool PrintRgbPairBitmaps(const ZkBitmap& A, const ZkBitmap& B, const int32_t Resolution[2],
                         const std::string& JobName, const std::string& DocumentName,
                         TSheetPrintOutcome* Outcome = nullptr);

// One source row of the pair: a negative Row separates it into the ink rows
// and draws its preview line; Row 0 or more sends that output row. True on
// failure; never throws.
bool FeedRowPair(const uint8_t* LineA, const uint8_t* LineB, int32_t PixelCount,
                 int32_t OutputWidth, int32_t Row);

// Fills the first min(PixelCount, RowWidth) values of the ink rows: black
// generation, the ink limit and the curves on the six amounts, stored by the
// job's ink count (4: K, C, M, Y; 6: and O, G; 8: and R, B; others: no ink).
void SeparateRowPair(const uint8_t* LineA, const uint8_t* LineB, int32_t PixelCount);

}  // namespace zk350
