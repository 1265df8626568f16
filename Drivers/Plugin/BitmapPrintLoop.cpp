// Plugin_Rip_BMP: the module prints a whole bitmap through its own job loop.
#include "Drivers/Plugin/BitmapPrintLoop.h"

#include <QCursor>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <vector>

#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Plugin/JobExports.h"
#include "Drivers/Plugin/JobSettings.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/Bitmap.h"
#include "Platform/ExportBarrier.h"
#include "Platform/MessageBox.h"
#include "Platform/ShortString.h"

namespace zk350 {
namespace {

// A bitmap the loop can print: one the header describes, with pixels.
bool Readable(const ZkBitmap* b) { return DescribesBitmap(b) && b->Width >= 1 && b->Height >= 1; }

void Refuse(const std::string& text) {
    ShowMessage(text, "Quarnel_ZK350", MsgButtons::Ok, MsgIcon::Warning);
}

void SetWaitCursor(bool on) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    if (on)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

// A failed step (result 1) is remembered as the last checked one; true when
// the user then chose to stop.
bool FailedAndStopped(int32_t stepResult, bool& lastFailed, bool& anyFailed) {
    lastFailed = stepResult == 1;
    anyFailed = anyFailed || lastFailed;
    return lastFailed && ConfirmContinueAfterError();
}

std::vector<uint8_t> Text(const std::string& s) {
    std::vector<uint8_t> t(256, 0);
    WriteShortString(t.data(), 255, s);
    return t;
}

}  // namespace

bool ConfirmContinueAfterError() {
    return ShowMessage(kPrintProblemText, "Quarnel_ZK350", MsgButtons::AbortRetry,
                       MsgIcon::Warning) != MsgResult::Retry;
}

ZkBitmap* CopyAs32(const ZkBitmap* source) {
    if (!Readable(source)) return nullptr;
    BitmapPtr copy(NewBitmap(source->Width, source->Height, 32));
    if (!copy) return nullptr;
    const int32_t w = source->Width;
    std::vector<uint8_t> bgr(size_t(w) * 3);
    for (int32_t y = 0; y < source->Height; ++y) {
        uint8_t* out = RowOf(*copy, y);
        if (source->BitsPerPixel == 32) {
            std::memcpy(out, RowOf(*source, y), size_t(w) * 4);
            continue;
        }
        ReadRowAs24(*source, y, bgr.data());
        const uint8_t* in = bgr.data();
        for (int32_t x = 0; x < w; ++x, out += 4, in += 3)
            out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 0;
    }
    return copy.release();
}

bool PrintInkBitmap(const ZkBitmap& Bitmap, const int32_t Resolution[2], int32_t InputMode,
                    float Gamma, const std::string& JobName, const std::string& DocumentName,
                    TSheetPrintOutcome* Outcome) {
    TSheetPrintOutcome outcome = TSheetPrintOutcome::Failed;
    const TOutcomeReport tell{outcome, Outcome};
    // A job of its own would replace the open one, whose record it rebuilds first.
    if (PrintJobOpen()) {
        Refuse("Cannot print the bitmap while another print job is open.");
        return false;
    }
    BuildJobSettings();
    if (Resolution[0] == 0 || Resolution[1] == 0) {
        outcome = TSheetPrintOutcome::Stopped;
        return false;
    }
    const int32_t W = Bitmap.Width, H = Bitmap.Height;
    // Both with the horizontal resolution: the printer's rows lie XDpi apart.
    const int64_t outW = Resolution[0] > 0 ? int64_t{W} * PluginSettings.XDpi / Resolution[0] : 0;
    const int64_t outH = Resolution[1] > 0 ? int64_t{H} * PluginSettings.XDpi / Resolution[1] : 0;
    constexpr int64_t kMaxSide = std::numeric_limits<int32_t>::max();
    std::string refusal;
    if (Resolution[0] < 0 || Resolution[1] < 0)
        refusal = "Cannot print a bitmap of " + std::to_string(Resolution[0]) + " x " +
                  std::to_string(Resolution[1]) + " dpi.";
    else if (!Readable(&Bitmap) || Bitmap.BitsPerPixel != 32)
        // The rows are split four bytes a pixel.
        refusal = "Cannot print: the bitmap is not one of 32 bits a pixel.";
    else if (outW < 1 || outH < 1 || outW > kMaxSide || outH > kMaxSide)
        refusal = "Cannot print a bitmap of " + std::to_string(W) + " x " + std::to_string(H) +
                  " pixels as " + std::to_string(outW) + " x " + std::to_string(outH) + " dots.";
    if (!refusal.empty()) {
        Refuse(refusal);
        return false;
    }
    const int32_t OutW = static_cast<int32_t>(outW), OutH = static_cast<int32_t>(outH);
    std::vector<uint8_t> planes[4];
    for (auto& plane : planes) plane.assign(size_t(W), 0);
    LoadProfileByName(ReadShortString(PluginSettings.ProfilePath), false, Gamma);
    const std::vector<uint8_t> jobName = Text(JobName), documentName = Text(DocumentName);

    // The steps run in order until one is stopped; the final part runs however
    // the job ends, and a failure that is no step's result then reaches the caller.
    bool result = false;
    std::exception_ptr failure;
    SetWaitCursor(true);
    try {
        bool lastFailed = false;  // the last checked step returned 1
        bool stopped = false;     // Abort after a failed step, or in the status window
        bool anyFailed = false;   // some step failed, so some rows are missing
        bool statusAbort = false;
        // Abort after a failed Prepare_PrintJob starts no document: nothing to end.
        const bool prepareFailed = Prepare_PrintJob(W, H, OutW, OutH, InputMode, jobName.data()) == 1;
        anyFailed = prepareFailed;
        if (!(prepareFailed && ConfirmContinueAfterError())) {
            do lastFailed = Plugin_OpenPrinter() == 1;
            while (lastFailed && !(stopped = ConfirmContinueAfterError()));
            // An open that succeeded on Retry loses nothing.
            anyFailed = anyFailed || lastFailed;
            if (!stopped)
                stopped = FailedAndStopped(Plugin_StartDoc(documentName.data()), lastFailed, anyFailed);
            for (int32_t page = 1; !stopped && page <= JobSettings.Copies; ++page) {
                stopped = FailedAndStopped(Plugin_StartPage(page), lastFailed, anyFailed);
                int32_t lastSource = -1;
                for (int32_t r = 0; !stopped && r < OutH; ++r) {
                    const int32_t s = SourceRowOf(r, H, OutH);
                    if (s != lastSource) {
                        const uint8_t* px = Bitmap.Pixels + int64_t{s} * Bitmap.Stride;
                        for (int32_t x = 0; x < W; ++x, px += 4) {
                            planes[0][x] = px[0];
                            planes[1][x] = px[1];
                            planes[2][x] = px[2];
                            planes[3][x] = px[3];
                        }
                        Plugin_PrintRow(planes[0].data(), planes[1].data(), planes[2].data(),
                                        planes[3].data(), W, OutW, -1);
                        lastSource = s;
                    }
                    stopped = FailedAndStopped(
                        Plugin_PrintRow(planes[0].data(), planes[1].data(), planes[2].data(),
                                        planes[3].data(), W, OutW, r),
                        lastFailed, anyFailed);
                    if (!stopped && Plugin_Status() == 1) break;
                }
                // Abort in the status window ends the pages without Plugin_EndPage.
                if (!stopped) stopped = statusAbort = Plugin_Status() == 1;
                if (!stopped) Plugin_EndPage();
            }
            result = lastFailed;
            Plugin_EndDoc();
        }
        outcome = anyFailed     ? TSheetPrintOutcome::Failed
                  : statusAbort ? TSheetPrintOutcome::Stopped
                                : TSheetPrintOutcome::Printed;
    } catch (...) {
        failure = std::current_exception();
    }
    Plugin_ClosePrinter();
    Finalize_PrintJob();
    SetWaitCursor(false);
    if (failure) std::rethrow_exception(failure);
    return result;
}

}  // namespace zk350

using namespace zk350;

extern "C" {

uint8_t Plugin_Rip_BMP(ZkBitmap* Bitmap, int32_t InputMode, const int32_t* Resolution,
                       uint8_t ApplyGma, const uint8_t* JobName, const uint8_t* DocumentName) {
    return Guarded("Plugin_Rip_BMP", uint8_t{0}, [&]() -> uint8_t {
        if (PrintJobOpen()) {
            ShowMessage("Plugin_Rip_BMP was called while a print job was open; the call is refused.",
                        "Quarnel_ZK350", MsgButtons::Ok, MsgIcon::Error);
            return 0;
        }
        if (!Resolution) {
            Refuse("Cannot print a bitmap without its resolution.");
            return 0;
        }
        if (!Readable(Bitmap)) {
            Refuse("Cannot print: the bitmap handle names no bitmap with pixels.");
            return 0;
        }
        // The loop only reads its bitmap, so a 32-bit one is read where it is;
        // other formats are converted into a copy. The host's stays untouched.
        const BitmapPtr copy(Bitmap->BitsPerPixel == 32 ? nullptr : CopyAs32(Bitmap));
        if (Bitmap->BitsPerPixel != 32 && !copy) {
            Refuse("Cannot print: the bitmap is too large to convert.");
            return 0;
        }
        const ZkBitmap& pixels = copy ? *copy : *Bitmap;
        const uint8_t disabled = PluginSettings.Gma.Disabled;
        PluginSettings.Gma.Disabled = ApplyGma ? 0 : 1;
        bool result = false;
        try {
            result = PrintInkBitmap(pixels, Resolution, InputMode, 0, ShortStringArg(JobName),
                                    ShortStringArg(DocumentName));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Plugin_Rip_BMP: %s\n", e.what());
            result = false;
        }
        PluginSettings.Gma.Disabled = disabled;
        return result ? 1 : 0;
    });
}

}  // extern "C"
