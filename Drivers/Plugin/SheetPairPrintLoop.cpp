/*
 * Prints a pair of equally sized 24-bit bitmaps as one job through the Plugin_ functions.
 * PrintRgbPairBitmaps checks the input, works out the output size and walks the output rows. For
 * each new source row it calls FeedRowPair twice: a negative row number fills the global ink rows
 * through SeparateRowPair, then the real number sends them. That order matters, because sending
 * passes no pixels and relies on the ink rows being filled.
 */
#include "Drivers/Plugin/SheetPairPrintLoop.h"

#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "Drivers/Gamut/InkOrder.h"
#include "Drivers/Gamut/InkPipeline.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Plugin/BitmapPrintLoop.h"
#include "Drivers/Plugin/InkAmountTables.h"
#include "Drivers/Plugin/JobExports.h"
#include "Drivers/Plugin/JobOptions.h"
#include "Drivers/Plugin/JobSettings.h"
#include "Drivers/Plugin/RowSeparation.h"
#include "Drivers/Print/TPrintEngine.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/Bitmap.h"
#include "Platform/MessageBox.h"
#include "Platform/ShortString.h"

namespace zk350 {
namespace {

// One length byte and up to 255 characters make the 256 bytes. The vector must outlive the calls
// that get its data pointer.
std::vector<uint8_t> Text(const std::string& s) {
    std::vector<uint8_t> t(256, 0);
    WriteShortString(t.data(), 255, s);
    return t;
}

// Both descriptors are tested before their fields are compared. Equal sizes let one row index and
// one pixel count serve both bitmaps.
bool IsPair(const ZkBitmap& A, const ZkBitmap& B) {
    return DescribesBitmap(&A) && DescribesBitmap(&B) && A.BitsPerPixel == 24 &&
           B.BitsPerPixel == 24 && A.Width == B.Width && A.Height == B.Height && A.Width >= 1 &&
           A.Height >= 1;
}

void Refuse(const std::string& text) {
    ShowMessage(text, "Quarnel_ZK350", MsgButtons::Ok, MsgIcon::Warning);
}

// Built on first use and kept for later rows and jobs; SeparateRowPair calls Prepare before it
// reads them.
TInkAmountTables& PairTables() {
    static TInkAmountTables tables;
    return tables;
}

}  // namespace

void SeparateRowPair(const uint8_t* LineA, const uint8_t* LineB, int32_t PixelCount) {
    // Never more than the ink rows hold. A negative count makes the pixel loop do nothing, and the
    // fills guard against it with max(0, n).
    const int32_t n = std::min(PixelCount, RowWidth);
    const int32_t count = RowCount;
    uint8_t* rows[kMaxInkRows] = {};
    for (int32_t i = 0; i < std::min(count, kMaxInkRows); ++i) rows[i] = InkRows[size_t(i)].get();
    if (count != 4 && count != 6 && count != 8) {
        for (int32_t i = 0; i < std::min(count, kMaxInkRows); ++i)
            if (rows[i]) std::fill(rows[i], rows[i] + std::max(0, n), uint8_t{255});
        return;
    }
    // Every row is checked before any is written, so a missing one leaves them all as they were.
    for (int32_t i = 0; i < count; ++i)
        if (!rows[i]) return;
    TInkAmountTables& t = PairTables();
    t.Prepare();
    // Red and blue take no amount.
    if (count == 8) {
        std::fill(rows[6], rows[6] + std::max(0, n), t.Stored[InkR][0]);
        std::fill(rows[7], rows[7] + std::max(0, n), t.Stored[InkB][0]);
    }
    // __restrict promises the compiler that these four rows do not overlap, so each ink needs a
    // buffer of its own.
    uint8_t *__restrict rK = rows[0], *__restrict rC = rows[1], *__restrict rM = rows[2],
            *__restrict rY = rows[3];
    uint8_t* rO = count >= 6 ? rows[4] : nullptr;
    uint8_t* rG = count >= 6 ? rows[5] : nullptr;
    for (int32_t x = 0; x < n; ++x) {
        const uint8_t* a = LineA + 3 * int64_t{x};
        const uint8_t* b = LineB + 3 * int64_t{x};
        const uint32_t k = a[0];
        // Cyan, magenta and yellow are looked up by the black amount as well as their own; orange
        // and green enter unchanged.
        uint32_t c = t.Fold[0][k][a[1]], m = t.Fold[1][k][a[2]], y = t.Fold[2][k][b[0]];
        uint32_t o = b[1], g = b[2];
        const uint32_t sum = c + m + y + o + g;
        const int32_t left = t.LimitLeft[k];
        // Compared as signed 64-bit: in an unsigned comparison a negative remainder would look
        // huge and the limit would never apply.
        if (static_cast<int64_t>(sum) > left) {
            if (left <= 0) {
                c = m = y = o = g = 0;
            } else {
                // One factor for all five amounts keeps their proportions, apart from rounding.
                // Black is not reduced; the colours share what it leaves.
                const uint64_t f = InkLimitFactor(left, static_cast<int32_t>(sum));
                c = static_cast<uint32_t>(LimitedAmount(c, f));
                m = static_cast<uint32_t>(LimitedAmount(m, f));
                y = static_cast<uint32_t>(LimitedAmount(y, f));
                o = static_cast<uint32_t>(LimitedAmount(o, f));
                g = static_cast<uint32_t>(LimitedAmount(g, f));
            }
        }
        // The limit works on ink amounts, so the conversion to stored values has to come after it.
        rK[x] = t.StoredBlack[k];
        rC[x] = t.Stored[InkC][c];
        rM[x] = t.Stored[InkM][m];
        rY[x] = t.Stored[InkY][y];
        // Rows 4 and 5 are set together, so testing one covers both.
        if (rO) rO[x] = t.Stored[InkO][o], rG[x] = t.Stored[InkG][g];
    }
}

bool FeedRowPair(const uint8_t* LineA, const uint8_t* LineB, int32_t PixelCount,
                 int32_t OutputWidth, int32_t Row) {
    try {
        // In this mode nothing is separated or sent, and each call reports success.
        if (DebugPrintMode == 1) return false;
        if (Row >= 0) {
            // The output row is the job's own: its export sends the ink rows.
            static const uint8_t none[1] = {0};
            return Plugin_PrintRow(none, none, none, none, 0, OutputWidth, Row) != 0;
        }
        if (!PrintEngine || !PrintEngine->Planes) return true;
        SeparateRowPair(LineA, LineB, PixelCount);
        if (JobSettings.OutputHeight <= 0) return true;
        const int64_t line = int64_t{PreviewHeight} * (int64_t{PrintEngine->Planes->Row} + 1) /
                             JobSettings.OutputHeight;
        if (line >= 0 && line <= std::numeric_limits<int32_t>::max())
            RenderPreviewRow(static_cast<int32_t>(line));
        return false;
    } catch (...) {
        // An exception becomes an ordinary failure, so the print loop can ask the user about it
        // like any other.
        return true;
    }
}

bool PrintRgbPairBitmaps(const ZkBitmap& A, const ZkBitmap& B, const int32_t Resolution[2],
                         const std::string& JobName, const std::string& DocumentName,
                         TSheetPrintOutcome* Outcome) {
    TSheetPrintOutcome outcome = TSheetPrintOutcome::Failed;
    // Declared after outcome and therefore destroyed before it, while its reference is still
    // valid. It reports on every return path.
    const TOutcomeReport tell{outcome, Outcome};
    BuildJobSettings();
    // Set after BuildJobSettings so that it wins; the page loop below runs up to this count.
    JobSettings.Copies = 1;
    // Tested first because the sizes below divide by these values; this case ends without a
    // message.
    if (Resolution[0] == 0 || Resolution[1] == 0) {
        outcome = TSheetPrintOutcome::Stopped;
        return false;
    }
    if (!IsPair(A, B)) {
        Refuse("Cannot print the sheet: its two bitmaps are not a 24-bit pair of one size.");
        return false;
    }
    const int32_t W = A.Width, H = A.Height;
    // Both with the horizontal resolution: the printer's rows lie XDpi apart.
    const int64_t outW = int64_t{W} * PluginSettings.XDpi / Resolution[0];
    const int64_t outH = int64_t{H} * PluginSettings.XDpi / Resolution[1];
    constexpr int64_t kMaxSide = std::numeric_limits<int32_t>::max();
    if (Resolution[0] < 0 || Resolution[1] < 0 || outW < 1 || outH < 1 || outW > kMaxSide ||
        outH > kMaxSide) {
        Refuse("Cannot print a sheet of " + std::to_string(W) + " x " + std::to_string(H) +
               " pixels at " + std::to_string(Resolution[0]) + " x " +
               std::to_string(Resolution[1]) + " dpi.");
        return false;
    }
    const int32_t OutW = static_cast<int32_t>(outW), OutH = static_cast<int32_t>(outH);

    LoadProfileByName(ReadShortString(PluginSettings.ProfilePath), false, 0);

    const std::vector<uint8_t> jobName = Text(JobName), documentName = Text(DocumentName);
    bool wait = false;
    // Override cursors need a GUI application. The flag makes sure that only a cursor set here is
    // restored.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)), wait = true;
    // The cursor first, then the printer, then the job, however the loop ends.
    struct FinalPart {
        bool wait;
        // Also runs when preparing or opening failed, so the printer may never have been opened at
        // this point.
        ~FinalPart() {
            if (wait) QGuiApplication::restoreOverrideCursor();
            Plugin_ClosePrinter();
            Finalize_PrintJob();
        }
    } finalPart{wait};

    // ConfirmContinueAfterError returns true when the user gives up. That leaves the outcome at
    // Failed; otherwise the job goes on despite the error.
    if (Prepare_PrintJob(W, H, OutW, OutH, 5, jobName.data()) == 1 && ConfirmContinueAfterError())
        return false;
    bool lastFailed = false, statusAbort = false;
    // Keeps only the latest step's result: a failure the user passed over is forgotten once a
    // later step succeeds.
    auto stop = [&](bool failed) {
        lastFailed = failed;
        return failed && ConfirmContinueAfterError();
    };
    // Called on the spot, so a return inside leaves all the nested loops and still reaches
    // Plugin_EndDoc.
    [&] {
        // Retry opens again: going on with an unopened printer only fails every later step.
        for (;;) {
            lastFailed = Plugin_OpenPrinter() == 1;
            if (!lastFailed) break;
            if (ConfirmContinueAfterError()) return;
        }
        if (stop(Plugin_StartDoc(documentName.data()) == 1)) return;
        for (int32_t page = 1; page <= JobSettings.Copies; ++page) {
            if (stop(Plugin_StartPage(page) == 1)) return;
            // Reset for each page, so its first row is always separated afresh.
            int32_t lastSource = -1;
            const uint8_t *lineA = nullptr, *lineB = nullptr;
            for (int32_t r = 0; r < OutH; ++r) {
                const int32_t s = SourceRowOf(r, H, OutH);
                // When the output is taller than the source, neighbouring output rows can share a
                // source row, and the ink rows already filled are sent again.
                if (s != lastSource) {
                    lineA = RowOf(A, s);
                    lineB = RowOf(B, s);
                    lastSource = s;
                    FeedRowPair(lineA, lineB, W, OutW, -1);
                }
                // Going on after a failure moves to the next row; the failed one is not sent
                // again.
                if (stop(FeedRowPair(lineA, lineB, W, OutW, r))) return;
                if (Plugin_Status() == 1) break;
            }
            // Asked again because the break above leaves only the row loop. An abort here skips
            // Plugin_EndPage.
            if (Plugin_Status() == 1) {
                statusAbort = true;
                return;
            }
            Plugin_EndPage();
        }
    }();
    Plugin_EndDoc();
    // A failed last step outranks an abort, even when both happened.
    outcome = lastFailed    ? TSheetPrintOutcome::Failed
              : statusAbort ? TSheetPrintOutcome::Stopped
                            : TSheetPrintOutcome::Printed;
    return lastFailed;
}

}  // namespace zk350
