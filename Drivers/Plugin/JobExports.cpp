// The print-job exports: one job runs Prepare, Open, StartDoc, pages and rows, EndDoc,
// Close, Finalize, with Plugin_Status polled between rows.
#include "Drivers/Plugin/JobExports.h"

#include <QColor>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <stdexcept>

#include "Drivers/Plugin/JobOptions.h"
#include "Drivers/Plugin/JobSettings.h"
#include "Drivers/Plugin/PrintStatusForm.h"
#include "Drivers/Plugin/RowSeparation.h"
#include "Drivers/Plugin/SeparationTables.h"
#include "Drivers/Print/HalftoneScreens.h"
#include "Drivers/Print/SHprinters.h"
#include "Drivers/Print/TPrintEngine.h"
#include "Drivers/Print/TPrintEngine_Multi.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Drivers/Print/uprintUtils.h"
#include "Platform/ExportBarrier.h"
#include "Platform/MessageBox.h"
#include "Platform/ShortString.h"
#include "Platform/Spooler.h"
#include "zk350/plugin.h"

namespace zk350 {

// The engine of the current job, made by Prepare_PrintJob and dropped by Finalize_PrintJob. While
// it is null, the exports that need it return their failure value or do nothing.
std::unique_ptr<TPrintEngine> PrintEngine;

namespace {

// The ink sets the engine has plane layouts for.
constexpr int32_t kHighestKnownInkSet = 5;

void SetStage(std::string_view text) { WriteShortString(JobSettings.StageText, text); }

// Set by Plugin_EndDoc: a row after the trailer has no document to go into.
bool g_documentEnded = false;

// Throws TJobRefusal for a job that cannot print. SetUpEngine calls it before anything is
// allocated, so the buffers are sized only from numbers that passed here.
void CheckJobSizes(const TJobSettings& job) {
    if (job.SourceWidth < 1 || job.SourceHeight < 1)
        throw TJobRefusal("Cannot print: the source image has no pixels (" +
                          std::to_string(job.SourceWidth) + " x " +
                          std::to_string(job.SourceHeight) + ").");
    if (job.OutputWidth < 1 || job.OutputHeight < 1)
        throw TJobRefusal("Cannot print: the printed image has no dots (" +
                          std::to_string(job.OutputWidth) + " x " +
                          std::to_string(job.OutputHeight) + ").");
    if (job.InputMode == 3 || job.InputMode == 4 || job.InputMode > 5)
        throw TJobRefusal("Cannot print input mode " + std::to_string(job.InputMode) +
                          ": this printer takes RGB (1), Lab (2) and ink-coded pixels (5).");
    if (job.InkSet < 0 || job.InkSet > kHighestKnownInkSet)
        throw TJobRefusal("Cannot print with ink set " + std::to_string(job.InkSet) +
                          ": this printer knows ink sets 0 to 5.");
    // Rows wider than the widest roll can never print, and would only take
    // memory. The row is scaled by nearest pixel, so a wider source adds nothing.
    const int32_t dpi = DeviceXDpi(job.XDpi);
    const int32_t widest = WidestRollInches * dpi;
    const auto tooWide = [&](const char* what, int32_t width) {
        return TJobRefusal("Cannot print " + std::string(what) + " " + std::to_string(width) +
                           " dots wide: this printer prints at most " + std::to_string(widest) +
                           " dots a row (its widest roll, " + std::to_string(WidestRollInches) +
                           " inches, at " + std::to_string(dpi) + " dpi).");
    };
    if (job.OutputWidth > widest) throw tooWide("a printed image", job.OutputWidth);
    if (job.SourceWidth > widest) throw tooWide("a source image", job.SourceWidth);
}

// Shows why Prepare_PrintJob cannot make the job ready.
void ShowPrepareFailure(std::exception_ptr failure) {
    // Rethrows the stored exception to sort it by type. The bad_alloc handler has to stand before
    // the one for std::exception, its base class, or its text would never be reached. The sizes in
    // that text come from JobSettings, not from the exception.
    std::string text;
    try {
        std::rethrow_exception(failure);
    } catch (const TJobRefusal& refusal) {
        text = refusal.what();
    } catch (const std::bad_alloc&) {
        text = "Cannot print: there is not enough memory for a job of " +
               std::to_string(JobSettings.OutputWidth) + " x " +
               std::to_string(JobSettings.OutputHeight) + " dots.";
    } catch (const std::exception& e) {
        text = std::string("Cannot prepare the print job: ") + e.what();
    } catch (...) {
        text = "Cannot prepare the print job: unknown failure.";
    }
    ShowMessage(text, "Quarnel_ZK350", MsgButtons::Ok, MsgIcon::Warning);
}

// Engine set-up of a prepared job, every step under one guard.
void SetUpEngine(TPrintEngine& e, const TJobSettings& job) {
    CheckJobSizes(job);
    e.XDpi = job.XDpi;
    e.YDpi = job.YDpi;
    e.Passes = job.Passes;
    e.DotStyle = job.DotStyle;
    e.SetInkSet(job.InkSet);
    LoadHalftoneScreen(job.DitherType);
    // Error diffusion replaces the dither mode with 0; the screen of DitherType is loaded either
    // way.
    e.SetDitherMode(job.ErrorDiffusion ? 0 : job.DitherType);
    BuildNoiseTable(job.NoiseAmount);
    e.RasterWidth = job.OutputWidth;
    e.RasterHeight = job.OutputHeight;
    // Channels and BitsPerPixel are read from the engine as it stands here, so a step that changes
    // them must come earlier.
    e.CreatePlaneBuffers(e.Channels, e.BitsPerPixel, job.OutputWidth, job.ErrorDiffusion != 0);
    e.SetupChannels();
    e.SetScreenAngles(job.ScreenAngles);
    AllocRowBuffers(job.SourceWidth, job.ChannelCount, job.SourceHeight);
    BuildColorLUT(job.InputMode, job.ChannelCount);
}

// The engine's byte count as the record's 32-bit field holds it.
int32_t Wrapped(int64_t bytes) { return static_cast<int32_t>(static_cast<uint32_t>(bytes)); }

// Handles a call with a negative row: separates one source row into the ink rows that later
// PrintOutputRow calls send. One source row can thus serve several output rows without being
// separated again.
uint8_t PrintSourceRow(const uint8_t* b1, const uint8_t* b2, const uint8_t* b3,
                       const uint8_t* modes, int32_t count) {
    // An engine whose set-up stopped early can be there without planes, so both are tested.
    if (!PrintEngine || !PrintEngine->Planes) return 1;
    SeparateRow(b1, b2, b3, modes, count, JobSettings.InputMode);
    if (JobSettings.OutputHeight <= 0) return 1;
    const int64_t line = int64_t{PreviewHeight} * (int64_t{PrintEngine->Planes->Row} + 1) /
                         JobSettings.OutputHeight;
    if (line >= 0 && line <= INT32_MAX) RenderPreviewRow(static_cast<int32_t>(line));
    return 0;
}

// Sends the ink rows left by the last PrintSourceRow call as output row number row. The planes are
// filled first, then given their direction and row number, because PrintRow takes everything from
// them.
uint8_t PrintOutputRow(int32_t row) {
    if (!PrintEngine || !PrintEngine->Planes) return 1;
    TPrintEngine& e = *PrintEngine;
    uint8_t result = 0;
    JobSettings.CurrentRow = row;
    SendRowToEngine();
    // The sign flips with each output row sent, so successive rows alternate between the two
    // directions.
    e.Planes->Direction = -e.Planes->Direction;
    e.Planes->Row = row;
    e.PrintRow(*e.Planes);
    // Only the low 32 bits are kept: 3,000,000,000 bytes are recorded as -1,294,967,296, and
    // 4,294,967,297 as 1.
    JobSettings.BytesSent = Wrapped(e.BytesWritten);
    if (e.ErrorFlag) {
        // The result and stage text are set before the update below, so the window is refreshed
        // from a record that already tells of the error.
        result = 1;
        NextStatusRefresh = 0;
        SetStage(StagePrintError);
    }
    try {
        // A window that throws must not change the row's result; without this guard
        // Plugin_PrintRow would report a row already sent as failed.
        UpdateStatusWindow();
    } catch (...) {
    }
    return result;
}

// The window of a running job processes events, and so can the host's own
// timers and windows then: a job export called from there would change the
// job under the running one (and free what it uses). Such a call is refused.
bool g_jobExportRunning = false;

// Shows the message itself, so a caller that gets true only has to return its failure value.
bool RefusedReentry(const char* exportName) {
    if (!g_jobExportRunning) return false;
    ShowMessage(std::string(exportName) +
                    " was called while another print-job call was still running; the call is "
                    "refused.",
                "Quarnel_ZK350", MsgButtons::Ok, MsgIcon::Error);
    return true;
}

// Marks a job export as running for the life of the object, also when the body throws. The flag is
// a plain bool, not a counter: a second scope, or a copy, would clear it on destruction while the
// outer call still runs.
struct TJobExportScope {
    TJobExportScope() { g_jobExportRunning = true; }
    ~TJobExportScope() { g_jobExportRunning = false; }
    TJobExportScope(const TJobExportScope&) = delete;
    TJobExportScope& operator=(const TJobExportScope&) = delete;
};

// Runs an export's body behind the exception barrier and the re-entry check. The check comes
// before the scope, so a refused call leaves the running call's flag alone. A body must not call
// another export wrapped this way, since that call would be refused with a message.
template <class R, class F>
R JobGuarded(const char* exportName, R failure, F&& body) noexcept {
    return Guarded(exportName, failure, [&]() -> R {
        if (RefusedReentry(exportName)) return failure;
        TJobExportScope scope;
        return body();
    });
}

// The same wrapper for exports without a result: a refused call simply returns.
template <class F>
void JobGuarded(const char* exportName, F&& body) noexcept {
    Guarded(exportName, [&] {
        if (RefusedReentry(exportName)) return;
        TJobExportScope scope;
        body();
    });
}

}  // namespace

// Gives code outside this file the same refusal, message included, without marking a job call as
// running.
bool RefusedDuringJobCall(const char* ExportName) { return RefusedReentry(ExportName); }
// Also true while a job export runs without an engine, as in the middle of Prepare_PrintJob. After
// a failed set-up the engine stays, so this remains true until Finalize_PrintJob.
bool PrintJobOpen() { return PrintEngine != nullptr || g_jobExportRunning; }

bool PrintEngineErrorFlag() { return PrintEngine && PrintEngine->ErrorFlag; }

// Scales the separated ink rows into the engine's planes, then clears according to what the
// scaling returned. The scaling is the argument of the clearing call and so runs before it. Throws
// when there is no engine or no planes; Plugin_PrintRow turns that into result 1.
void SendRowToEngine() {
    if (!PrintEngine || !PrintEngine->Planes) throw std::runtime_error("No print job is prepared");
    TPlaneBuffers& planes = *PrintEngine->Planes;
    uint8_t* rows[kMaxPlanes] = {};
    int32_t count = 0;
    for (; count < planes.ChannelCount && count < kMaxPlanes; ++count) {
        // A plane needs at least Width bytes to be written. The count stops at the first shorter
        // one, so only an unbroken run of leading planes is passed on: if index 4 is short, planes
        // 0 to 3 go through.
        if (planes.PlaneRows[count].size() < static_cast<size_t>(planes.Width)) break;
        rows[count] = planes.PlaneRows[count].data();
    }
    // Planes the ink rows fill whole need no clearing first.
    PrintEngine->ClearPlaneBuffers(ScaleRowsIntoPlanes(rows, count, planes.Width));
}

// Cuts the selected name at the first " on ", so "Inkjet on LPT1:" becomes "Inkjet". A name
// without it is returned whole.
std::string QueuePrinterName() {
    std::string name = SelectedPrinterName();
    if (const size_t on = name.find(" on "); on != std::string::npos) name.resize(on);
    return name;
}

bool OpenPrinterQueue(const std::string& name) { return ShowPrinterQueue(name); }

}  // namespace zk350

using namespace zk350;

extern "C" {

// Rebuilds the job record, ends a leftover job, then makes and sets up a new engine. Returns 0
// only when every set-up step succeeded. Without an engine it returns 1 at once; when the set-up
// fails, the engine is kept and the host still has to call Finalize_PrintJob.
uint8_t Prepare_PrintJob(int32_t SourceWidth, int32_t SourceHeight, int32_t OutputWidth,
                         int32_t OutputHeight, int32_t InputMode, const uint8_t* JobName) {
    return JobGuarded("Prepare_PrintJob", uint8_t{1}, [&]() -> uint8_t {
        uint8_t result = 1;
        try {
            // Comes before the caller's values are stored below, so the rebuild cannot replace
            // them. A failure here does not end the call.
            BuildJobSettings();
        } catch (...) {
        }
        try {
            // A job left open by its host ends here, with its window.
            CloseStatusWindow();
            PrintEngine.reset();
            g_documentEnded = false;
            WriteShortString(JobSettings.JobName, ShortStringArg(JobName));
            JobSettings.InputMode = InputMode;
            JobSettings.SourceWidth = SourceWidth;
            JobSettings.SourceHeight = SourceHeight;
            JobSettings.OutputWidth = OutputWidth;
            JobSettings.OutputHeight = OutputHeight;
        } catch (...) {
        }
        try {
            PrintEngine = PrintEngineClass();
            if (!PrintEngine) throw std::runtime_error("no print engine was made");
        } catch (...) {
            PrintEngine.reset();
            ShowPrepareFailure(std::current_exception());
            return 1;
        }
        try {
            SetUpEngine(*PrintEngine, JobSettings);
            result = 0;
        } catch (...) {
            ShowPrepareFailure(std::current_exception());
        }
        // The debug switch is never stored and makes a job send nothing: say so.
        if (DebugPrintMode == 1 || DebugPrintMode == 2)
            std::fprintf(stderr, "Quarnel_ZK350: DebugPrintMode %d: %s\n", DebugPrintMode,
                         DebugPrintMode == 1 ? "the rows of this job are not printed"
                                             : "the rows of this job are separated, not sent");
        return result;
    });
}

// Each release has its own guard, so one that throws does not keep the others from running.
// Dropping the engine is what lets PrintJobOpen become false once the call has returned.
void Finalize_PrintJob(void) {
    JobGuarded("Finalize_PrintJob", [] {
        try {
            CloseStatusWindow();
        } catch (...) {
        }
        try {
            FreeColorLUT();
        } catch (...) {
        }
        try {
            FreeRowBuffers();
        } catch (...) {
        }
        PrintEngine.reset();
        g_documentEnded = false;
    });
}

// The status window opens only after the queue did. A failure keeps the engine, so the call can be
// repeated, as PrintInkBitmap does when the user picks Retry.
uint8_t Plugin_OpenPrinter(void) {
    return JobGuarded("Plugin_OpenPrinter", uint8_t{1}, []() -> uint8_t {
        if (!PrintEngine) return 1;
        if (PrintEngine->OpenPrinter(JobSettings.QueueIndex, ReadShortString(JobSettings.JobName),
                                     ReadShortString(JobSettings.OutputFile))) {
            OpenStatusWindow();
            return 0;
        }
        NextStatusRefresh = 0;
        UpdateStatusWindow();
        ShowMessage("Cant Open Printer!\n\n" + PrintEngine->LastErrorText(), "Quarnel_ZK350",
                    MsgButtons::Ok, MsgIcon::Error);
        return 1;
    });
}

uint8_t Plugin_StartDoc(const uint8_t* DocumentName) {
    return JobGuarded("Plugin_StartDoc", uint8_t{1}, [&]() -> uint8_t {
        if (!PrintEngine) return 1;
        // From here on the document name replaces the job name that Prepare_PrintJob stored and
        // Plugin_OpenPrinter used.
        WriteShortString(JobSettings.JobName, ShortStringArg(DocumentName));
        // Lets rows through again when a further document follows an ended one in the same job.
        g_documentEnded = false;
        SetStage(StageHeader);
        JobSettings.PageCounter = 0;
        PrintEngine->StartDoc();
        return PrintEngine->ErrorFlag ? 1 : 0;
    });
}

int32_t Plugin_StartPage(int32_t PageNumber) {
    return JobGuarded("Plugin_StartPage", int32_t{1}, [&]() -> int32_t {
        if (!PrintEngine) return 1;
        JobSettings.StartTick = TickCount();
        // PageNumber is the caller's own number, while PageCounter counts the calls since
        // Plugin_StartDoc: a document begun at page 5 has PageNumber 5 and PageCounter 1.
        JobSettings.PageNumber = PageNumber;
        SetStage(StagePrinting);
        ++JobSettings.PageCounter;
        // There may be no window, or no preview picture yet. An existing picture is whitened so
        // that the last page's rows do not show through the new one.
        if (Tprintstatusform* window = StatusWindow()) {
            if (!window->imagePreview->Picture.isNull()) {
                window->imagePreview->Picture.fill(Qt::white);
                window->imagePreview->update();
            }
        }
        // Set again for each page, so angles changed in the record since the set-up apply from the
        // next page on.
        PrintEngine->SetScreenAngles(JobSettings.ScreenAngles);
        PrintEngine->StartPage();
        // A page of a document that failed to open (or lost a write) cannot print.
        return PrintEngine->ErrorFlag ? 1 : 0;
    });
}

int32_t Plugin_StartCut(void) {
    return JobGuarded("Plugin_StartCut", int32_t{1}, []() -> int32_t {
        if (!PrintEngine) return 1;
        PrintEngine->StartCut();
        return 0;
    });
}

int32_t Plugin_PrintVector(int32_t Flags, double X, double Y) {
    return JobGuarded("Plugin_PrintVector", int32_t{1}, [&]() -> int32_t {
        if (!PrintEngine) return 1;
        // Doubles beyond every single become infinite, which the engine refuses.
        const auto single = [](double v) {
            constexpr float infinite = std::numeric_limits<float>::infinity();
            // Converting a double outside the float range is undefined in C++, so the range is
            // tested first. 1e39 becomes infinity and -1e39 minus infinity; a NaN fails the
            // comparison too and becomes an infinity of its sign.
            if (std::fabs(v) <= std::numeric_limits<float>::max()) return static_cast<float>(v);
            return std::signbit(v) ? -infinite : infinite;
        };
        if (PrintEngine->PrintVector(Flags, single(X), single(Y))) return 0;
        NextStatusRefresh = 0;
        SetStage(StagePrintError);
        return 1;
    });
}

void Plugin_EndCut(void) {
    JobGuarded("Plugin_EndCut", [] {
        if (PrintEngine) PrintEngine->EndCut();
    });
}

void Plugin_EndPage(void) {
    JobGuarded("Plugin_EndPage", [] {
        if (PrintEngine) PrintEngine->EndPage();
    });
}

void Plugin_EndDoc(void) {
    JobGuarded("Plugin_EndDoc", [] {
        if (!PrintEngine) return;
        SetStage(StageFooter);
        // Set before the engine writes its trailer, so rows are refused even if that call throws.
        // Plugin_StartPage does not clear it; a new document, Prepare_PrintJob or
        // Finalize_PrintJob does.
        g_documentEnded = true;
        PrintEngine->EndDoc();
    });
}

// Closes or cancels the document and the status window but keeps the engine, which
// Finalize_PrintJob frees.
void Plugin_ClosePrinter(void) {
    JobGuarded("Plugin_ClosePrinter", [] {
        if (!PrintEngine) return;
        // Must be read before the next line overwrites Status, or every job would be taken for an
        // aborted one and cancelled.
        const bool aborted = JobSettings.Status == JobAborted;
        JobSettings.Status = JobAborted;
        SetStage(StageFinalizing);
        NextStatusRefresh = 0;
        try {
            // An exception from the window is dropped here so that the printer is still closed or
            // cancelled below.
            UpdateStatusWindow();
        } catch (...) {
        }
        // An aborted job is cancelled, never finished as a cut-off document.
        if (aborted) {
            PrintEngine->AbortPrinter();
        } else {
            // Taken before ClosePrinter, which may change it; the message below depends on the
            // state before the close.
            const bool wasOpen = PrintEngine->DocumentOpen != 0;
            if (!PrintEngine->ClosePrinter()) {
                JobSettings.Status = JobFailed;
                SetStage(StagePrintError);
                // A refused open has had its message already.
                if (wasOpen)
                    ShowMessage("Printing Error:" + PrintEngine->LastErrorText(), "Quarnel_ZK350",
                                MsgButtons::Ok, MsgIcon::Error);
            }
        }
        CloseStatusWindow();
    });
}

// A negative Row hands over source pixels to separate; a Row from 0 up prints that output row from
// the last separated pixels and does not read the buffers. PrintInkBitmap, scaling 2 source rows
// to 4 output rows, calls with -1, 0, 1, 2, -1, 3.
uint8_t Plugin_PrintRow(const uint8_t* Buffer1, const uint8_t* Buffer2, const uint8_t* Buffer3,
                        const uint8_t* ModeBytes, int32_t PixelCount, int32_t /*Ignored*/,
                        int32_t Row) {
    return JobGuarded("Plugin_PrintRow", uint8_t{1}, [&]() -> uint8_t {
        // Tested first, so in this mode a row counts as printed even after the document's end.
        // Mode 2 is tested only after the source rows, which are therefore still separated.
        if (DebugPrintMode == 1) return 0;
        if (g_documentEnded) return 1;
        try {
            if (Row < 0) return PrintSourceRow(Buffer1, Buffer2, Buffer3, ModeBytes, PixelCount);
            if (DebugPrintMode == 2) return 0;
            return PrintOutputRow(Row);
        } catch (...) {
            return 1;
        }
    });
}

// Stands outside JobGuarded, so it can be polled while another job call is running without being
// refused. It needs no engine and reports whatever the record holds.
int32_t Plugin_Status(void) { return JobSettings.Status; }

}  // extern "C"
