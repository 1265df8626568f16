/*
 * Drives a print job from opened document to halftoned rows. The base engine owns the output sink,
 * the plane buffers and the sticky error state: OpenPrinter starts a document, Write passes bytes
 * to the sink, and ClosePrinter commits the document only if nothing set ErrorFlag meanwhile. The
 * generic engine adds the ink set, whose layout decides which level table a plane uses and which
 * planes are split after halftoning. Plane buffers must exist before SetScreenAngles and before
 * SetupChannels can store flags, because both write into them; PrintRow then works on those rows
 * in place.
 */
#include "Drivers/Print/TPrintEngine.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "Drivers/Print/TPrintEngine_Multi.h"

namespace zk350 {

namespace {
std::unique_ptr<TPrintEngine> NewMultiEngine() { return NewPrintEngine<TPrintEngine_Multi>(); }

// Screen accumulators run on for a whole job and wrap around by design.
int32_t WrapAdd(int32_t a, int32_t b) {
    // Unsigned addition wraps modulo 2^32, while signed overflow would be undefined. At 0 degrees
    // AccV gains 65536 a row, so it passes the int32_t maximum at row 32768.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
}  // namespace

TPrintEngineClass PrintEngineClass = &NewMultiEngine;

// Gives null for an index outside the table; callers then go without role flags and ink splits.
const TInkSetLayout* InkSetLayout(int32_t inkSet) {
    if (inkSet < 0 || inkSet >= static_cast<int32_t>(InkSetLayouts.size())) return nullptr;
    return &InkSetLayouts[static_cast<size_t>(inkSet)];
}

// ---------------------------------------------------------------------------
// TPrintEngine

TPrintEngine::~TPrintEngine() {
    // A job that ends without ClosePrinter is incomplete: cancel it.
    if (Sink && Sink->IsOpen()) Sink->Abort();
}

void TPrintEngine::Create() {
    ErrorFlag = 0;
    BytesWritten = 0;
    DitherRoutine = TDitherRoutine::ScreenRow;
    DitherType = 1;
    DocumentOpen = 0;
    Planes.reset();
}

// Bad arguments throw before the old buffers are freed, so they leave the engine unchanged. Zero
// channels is accepted. Without withErrorRows the error rows stay empty, and PrintRow passes null
// for them.
void TPrintEngine::CreatePlaneBuffers(int32_t channels, int32_t bitsPerPixel, int32_t width,
                                      bool withErrorRows) {
    if (channels < 0 || channels > kMaxPlanes)
        throw std::invalid_argument("Plane count outside 0..8");
    if (width < 1) throw std::invalid_argument("Raster width must be at least 1 pixel");
    FreePlaneBuffers();
    auto planes = std::make_unique<TPlaneBuffers>();
    planes->ChannelCount = channels;
    planes->Width = width;
    planes->Direction = 1;
    // The 8 extra entries give even a one-pixel row 9 entries, enough for the pixels 0..8 that
    // packing keeps.
    const size_t row = static_cast<size_t>(width) + 8;
    for (int32_t i = 0; i < channels; ++i) {
        planes->PlaneOrder[i] = i;
        // 65536 is a cosine of 1, the unrotated screen, in the scale SetScreenAngles uses.
        planes->ChannelScreenState[i].CosStep = 65536;
        planes->PlaneRows[i].assign(row, 0);
        if (withErrorRows) planes->ErrorRows[i].assign(row, 0);
    }
    // Rounds up to whole bytes: 100 pixels take 25 bytes at 2 bits and 13 at 1 bit. The 64-bit sum
    // cannot overflow for a width near the int32_t limit.
    const int64_t packed = bitsPerPixel == 2 ? (int64_t{width} + 3) / 4 : (int64_t{width} + 7) / 8;
    // Packing keeps at least pixels 0..8, so a very narrow row still packs
    // two bytes (three at 2 bits); the buffer is never smaller than that needs.
    const int64_t least = bitsPerPixel == 2 ? 3 : 2;
    const int64_t b = std::max(packed, least);
    // Leaves room for one more byte per 127 of data, plus one for the remainder: 254 bytes get
    // 257.
    planes->CompressionBuffer.assign(static_cast<size_t>(b * 128 / 127 + 1), 0);
    Planes = std::move(planes);
}

void TPrintEngine::FreePlaneBuffers() { Planes.reset(); }

// Fills the first Width pixels of each plane with 255; the spare entries past them keep their
// values. Bit i of skip preserves plane i, so 5 spares planes 0 and 2.
void TPrintEngine::ClearPlaneBuffers(uint32_t skip) {
    if (!Planes) return;
    for (int32_t i = 0; i < Planes->ChannelCount; ++i) {
        if (skip & (1u << i)) continue;
        auto& row = Planes->PlaneRows[i];
        std::fill_n(row.begin(), std::min<size_t>(row.size(), static_cast<size_t>(Planes->Width)),
                    uint8_t{255});
    }
}

// Sets all kMaxPlanes states, not just those in use, and restarts their accumulators. Steps are
// scaled by 65536: 45 degrees gives 46341 for both.
void TPrintEngine::SetScreenAngles(const double angles[kMaxPlanes]) {
    if (!Planes) throw std::logic_error("SetScreenAngles needs the plane buffers");
    for (int32_t i = 0; i < kMaxPlanes; ++i) {
        double angle = angles[i];
        // The negated test also turns NaN into 0, which a plain "angle < 0" would let through.
        if (!(angle >= 0)) angle = 0;
        if (angle > 90) angle = 90;
        const double radians = angle * std::numbers::pi / 180.0;
        auto& st = Planes->ChannelScreenState[i];
        st.AccU = 0;
        st.AccV = 0;
        st.CosStep = static_cast<int32_t>(std::nearbyint(std::cos(radians) * 65536.0));
        st.SinStep = static_cast<int32_t>(std::nearbyint(std::sin(radians) * 65536.0));
    }
}

// Method 0 selects error diffusion, any other value a screen. The second level count is fixed at
// twice the first here, whereas SetupChannels takes the factor from the ink set.
void TPrintEngine::SetDitherMode(int32_t method) {
    DitherType = method;
    DitherRoutine = method == 0 ? TDitherRoutine::DiffuseRow : TDitherRoutine::ScreenRow;
    const int32_t a = LevelsA();
    RowOps->BuildLevelTables(method, a, 2 * a);
}

bool TPrintEngine::OpenPrinter(int32_t queueIndex, const std::string& documentName,
                               const std::string& outputFile) {
    // Set up front so that an exception or a failed open leaves the engine in error; only a
    // successful open clears it.
    ErrorFlag = 1;
    BytesWritten = 0;
    LastError.clear();
    if (Sink && Sink->IsOpen()) Sink->Abort();
    DocumentOpen = 0;
    if (outputFile.empty()) {
        // An index that names no printer is the caller's failure ("Printer
        // index out of range"): it leaves here as an exception.
        DeviceName = PrinterNameAt(queueIndex);
        SelectPrinter(DeviceName);
    } else {
        // A print file does not go through the queue; the name is only shown.
        try {
            DeviceName = PrinterNameAt(queueIndex);
        } catch (const std::exception&) {
            DeviceName.clear();
        }
    }
    DocInfo = TDocInfo{documentName, outputFile, "RAW"};
    if (!Sink) Sink = CreateSpoolSink();
    if (!Sink->Open(DeviceName, documentName, outputFile)) {
        LastError = Sink->ErrorText();
        return false;
    }
    DocumentOpen = 1;
    ErrorFlag = 0;
    return true;
}

// Returns true only when the sink closed successfully. With nothing open it returns false without
// raising ErrorFlag.
bool TPrintEngine::ClosePrinter() {
    bool ok = false;
    if (Sink && Sink->IsOpen()) {
        if (ErrorFlag) {
            // A document with a refused write or command is not whole: it must
            // not print, nor replace a print file.
            Sink->Abort();
        } else {
            ok = Sink->Close();
            if (!ok) {
                LastError = Sink->ErrorText();
                ErrorFlag = 1;
            }
        }
    }
    DocumentOpen = 0;
    return ok;
}

void TPrintEngine::AbortPrinter() {
    if (Sink && Sink->IsOpen()) Sink->Abort();
    DocumentOpen = 0;
}

void TPrintEngine::RefuseCommand(std::string text) {
    ErrorFlag = 1;
    LastError = std::move(text);
}

// A failure marks the whole document, and later successful writes do not clear the mark.
// BytesWritten counts only accepted writes.
bool TPrintEngine::Write(const void* bytes, size_t count) {
    if (!DocumentOpen || !Sink || !Sink->Write(bytes, count)) {
        ErrorFlag = 1;
        LastError = Sink && DocumentOpen ? Sink->ErrorText() : "No print document is open";
        return false;
    }
    BytesWritten += static_cast<int64_t>(count);
    return true;
}

// ---------------------------------------------------------------------------
// TPrintEngine_Generic

void TPrintEngine_Generic::SetGenericDefaults() {
    InkSet = 0;
    Channels = 4;
    DotStyle = 0;
    Passes = 4;
    BitsPerPixel = 1;
    XDpi = 720;
    YDpi = 720;
    RasterWidth = 0;
    RasterHeight = 0;
}

// The base reset comes first; SetInkSet runs last so that the layout's plane count can replace the
// default Channels.
void TPrintEngine_Generic::Create() {
    TPrintEngine::Create();
    SetGenericDefaults();
    SetInkSet(0);
}

// An unknown ink set is still stored, but Channels keeps its previous value.
void TPrintEngine_Generic::SetInkSet(int32_t inkSet) {
    InkSet = inkSet;
    if (const auto* layout = InkSetLayout(inkSet)) Channels = layout->Planes;
}

// Level tables are built even without buffers, but flags live in the buffers, so this must run
// again after CreatePlaneBuffers replaces them.
void TPrintEngine_Generic::SetupChannels() {
    const int32_t a = LevelsA();
    const auto* layout = InkSetLayout(InkSet);
    RowOps->BuildLevelTables(DitherType, a, a * (layout ? layout->LevelFactorB : 1));
    if (!Planes || !layout) return;
    for (int32_t i = 0; i < kMaxPlanes; ++i) {
        int32_t flag = 0;
        switch (layout->Roles[i]) {
            case TPlaneRole::A: flag = kFlagLevelsA; break;
            case TPlaneRole::B: flag = kFlagLevelsB; break;
            case TPlaneRole::Split: flag = kFlagSplit; break;
            // Moves on to the next plane, leaving this one's flags as they were.
            case TPlaneRole::None: continue;
        }
        Planes->ChannelFlags[i] = flag | BitsPerPixel;
    }
}

// Halftones table-A planes, then table-B planes, then splits inks. The splits must come last
// because they work on the halftoned rows.
void TPrintEngine_Generic::PrintRow(TPlaneBuffers& planes) {
    const int32_t count = std::clamp(planes.ChannelCount, 0, kMaxPlanes);
    const bool diffuse = DitherRoutine == TDitherRoutine::DiffuseRow;
    uint8_t* batchPlanes[kMaxPlanes];
    int32_t* batchErrors[kMaxPlanes];
    bool batchTableB[kMaxPlanes];
    int32_t batch = 0;
    bool tableB = false;
    auto screen = [&](int32_t i) {
        auto& st = planes.ChannelScreenState[i];
        // The step precedes the use, so the first row after SetScreenAngles at 0 degrees has u = 0
        // and v = 65536.
        st.AccU = WrapAdd(st.AccU, st.SinStep);
        st.AccV = WrapAdd(st.AccV, st.CosStep);
        RowOps->SetScreenCoordinates(static_cast<uint32_t>(st.AccU),
                                     static_cast<uint32_t>(st.AccV));
        auto& err = planes.ErrorRows[i];
        int32_t* errorRow = err.empty() ? nullptr : err.data();
        if (diffuse) {
            // Diffusion reads no screen state: every plane of the row goes in one pass.
            batchPlanes[batch] = planes.PlaneRows[i].data();
            batchErrors[batch] = errorRow;
            // The table is recorded per plane because diffusion runs after both passes, when table
            // B is the active one.
            batchTableB[batch++] = tableB;
        } else {
            RowOps->Dither(DitherRoutine, planes.PlaneRows[i].data(), errorRow, planes.Direction,
                           st.CosStep, st.SinStep, planes.Width);
        }
    };

    // The assignment inside the call keeps the flag read by the lambda in step with the active
    // table.
    RowOps->SetActiveLevels(tableB = false);
    for (int32_t i = 0; i < count; ++i) {
        if (!(planes.ChannelFlags[i] & kFlagLevelsA)) continue;
        if (DitherType == 5) RowOps->UseChannelScreen(i);
        screen(i);
    }
    // The table-B channels keep the screen that the table-A pass chose last.
    RowOps->SetActiveLevels(tableB = true);
    for (int32_t i = 0; i < count; ++i)
        if (planes.ChannelFlags[i] & kFlagLevelsB) screen(i);
    if (batch)
        RowOps->DiffuseChannels(batchPlanes, batchErrors, batchTableB, batch, planes.Direction,
                                planes.Width);

    const auto* layout = InkSetLayout(InkSet);
    if (!layout) return;
    // The split routines take the index of the last pixel, not the width.
    const int32_t last = planes.Width - 1;
    for (const auto& split : layout->Splits) {
        if (split.Main < 0) continue;
        // Skips a split that names a plane beyond those allocated, such as plane 4 when count is
        // 4. An absent third ink is negative and cannot affect the maximum.
        if (std::max({split.Main, split.Second, split.Third}) >= count) continue;
        auto* main = planes.PlaneRows[split.Main].data();
        auto* second = planes.PlaneRows[split.Second].data();
        if (split.Third < 0)
            RowOps->SplitTwoInks(main, second, last, BitsPerPixel);
        else
            RowOps->SplitThreeInks(main, second, planes.PlaneRows[split.Third].data(), last,
                                     BitsPerPixel);
    }
}

}  // namespace zk350
