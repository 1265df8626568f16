// The job's separation tables: the build with its cell fillers and white
// fix-up, the cache key, and Insert_SpotColor, which refills cells.
#include "Drivers/Plugin/SeparationTables.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "Drivers/Gamut/CIECAM97.h"
#include "Drivers/Gamut/FolderSettings.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Plugin/JobExports.h"
#include "Drivers/Plugin/JobOptions.h"
#include "Drivers/Plugin/JobSettings.h"
#include "Drivers/Plugin/LutCache.h"
#include "Drivers/Plugin/PluginObject.h"
#include "Drivers/Plugin/RowSeparation.h"
#include "Drivers/Plugin/Tfprogress.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/ExportBarrier.h"
#include "Platform/MessageBox.h"
#include "Platform/Paths.h"
#include "Platform/QtApplication.h"
#include "Platform/RegularFile.h"
#include "Platform/ShortString.h"
#include "zk350/plugin.h"

namespace zk350 {

// Fills, patches and frees the per-ink tables that turn a grid colour into stored ink values. A
// build loads the profile, copies the module's records into a snapshot, and then reads the tables
// from the cache or lets worker threads compute each cell from that snapshot. White cells are
// corrected last, before a fresh build goes to the cache. A spot colour later overwrites cells of
// the tables in memory, working from the live module records instead of a snapshot. The tables are
// shared module state, so a build must have run before cells can be refilled.
std::array<std::unique_ptr<uint8_t[]>, 8> InkTables;

int32_t LutBuildThreadsFromEnvironment() {
    const char* text = std::getenv(kLutBuildThreadsVariable);
    if (!text) return 0;
    const std::string_view t(text);
    // n stays 0 when nothing parses. The test on r.ptr demands that the whole text was consumed,
    // so "8" gives 8 while "8x" gives 0, as do a negative number and one too large for int32_t.
    int32_t n = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), n);
    return r.ec == std::errc() && r.ptr == t.data() + t.size() && n >= 0 ? n : 0;
}

int32_t LutBuildThreads = LutBuildThreadsFromEnvironment();

namespace {

// One progress step falls in each plane: step s is cell 4291 * s, which lies 66 * s cells into
// plane s of 4225 cells. For s = 64 that is 4224, the very last cell (274624), so the steps run
// from 0 to 64. Changing the grid size breaks this match.
constexpr int32_t kProgressCellStep = 4291;

// The profile file the block names, bare names completed as the loader does.
std::string JobProfileFile() {
    return CompleteProfileName(ReadShortString(PluginSettings.ProfilePath));
}

void LoadJobProfile(bool withLut) {
    LoadProfile(PluginSettings.ProfilePath, withLut ? 1 : 0, 0.0);
}

// The array is in table order K, C, M, Y, O, G, R, B, so v[t] belongs to InkTables[t]. Indices are
// not checked; each must be 0..64. Cell (64, 32, 32), for example, is byte 270400 + 2080 + 32 =
// 272512.
void WriteCell(int32_t InkCount, int32_t i, int32_t j, int32_t k, const std::array<uint8_t, 8>& v) {
    const int32_t cell = LutCell(i, j, k);
    const int32_t n = InkCount >= 8 ? 8 : InkCount >= 6 ? 6 : 4;
    for (int32_t t = 0; t < n; ++t)
        if (InkTables[t]) InkTables[t][cell] = v[t];
}

// Eight stored values through the ink curves.
std::array<uint8_t, 8> StoredInks(const TInkAdjustment& A, int32_t K, int32_t C, int32_t M,
                                  int32_t Y, int32_t O, int32_t G, int32_t R, int32_t B) {
    // ApplyCurves changes its arguments in place and takes black after yellow, while this function
    // and the returned array put black first. Keep the two orders apart when editing either call.
    ApplyCurves(A, C, M, Y, K, O, G, R, B);
    // Clamping comes before the narrowing cast, since a curve result of 256 would otherwise wrap
    // to 0 and turn no ink into full ink.
    auto byte = [](int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    return {byte(K), byte(C), byte(M), byte(Y), byte(O), byte(G), byte(R), byte(B)};
}

// Six ink amounts of a colour through black generation, the ink limit and the
// curves; red and blue carry no ink, through their curves as an ink code does.
std::array<uint8_t, 8> AdjustedInks(const TInkAdjustment& A, int32_t K, int32_t C, int32_t M,
                                    int32_t Y, int32_t O, int32_t G) {
    // Black generation and the limit work on ink amounts, where 0 is no ink, and the curves on
    // stored values, where 255 is no ink. The inversion therefore has to sit between them: an
    // amount of 55 enters the curves as 200.
    ApplyBlackGeneration(A, C, M, Y, K);
    ApplyInkLimit(A, C, M, Y, K, O, G);
    return StoredInks(A, 255 - K, 255 - C, 255 - M, 255 - Y, 255 - O, 255 - G, 255, 255);
}

// The profile and generic fills: red and blue are 255, whatever their curves give.
std::array<uint8_t, 8> WithoutRedAndBlue(std::array<uint8_t, 8> v) {
    v[6] = v[7] = 255;
    return v;
}

std::array<uint8_t, 8> FilledInks(const TInkAdjustment& A, int32_t K, int32_t C, int32_t M,
                                  int32_t Y, int32_t O, int32_t G) {
    return WithoutRedAndBlue(AdjustedInks(A, K, C, M, Y, O, G));
}

// Plain RGB to ink conversion without a profile: black is what the brightest channel lacks, and
// the colour inks are scaled to that channel. For (200, 100, 50), X is 200, so k = 55, c = 0, m =
// 127 and y = 191 before black generation and the limit.
std::array<uint8_t, 8> GenericInks(const TInkAdjustment& A, int32_t R, int32_t G, int32_t B) {
    const int32_t X = std::max({R, G, B});
    int32_t k = 255, c = 0, m = 0, y = 0, o = 0, g = 0;
    // X is the divisor below, so pure black must skip this block. It keeps k = 255 with no colour
    // ink and passes neither black generation nor the ink limit.
    if (X > 0) {
        k = 255 - X;
        c = (X - R) * 255 / X;
        m = (X - G) * 255 / X;
        y = (X - B) * 255 / X;
        ApplyBlackGeneration(A, c, m, y, k);
        ApplyInkLimit(A, c, m, y, k, o, g);
    }
    return WithoutRedAndBlue(StoredInks(A, 255 - k, 255 - c, 255 - m, 255 - y, 255, 255, 255, 255));
}

// A build is generic when the option asks for it, when the profile file is not there as a regular
// file, or when the block's method is 2. BuildColorLUT uses the answer for its warning, and the
// snapshot stores it for the RGB cells.
bool IsGenericBuild() {
    return UseDefaultProfileOption != 0 || !IsRegularFile(JobProfileFile()) ||
           PluginSettings.Gma.Method == 2;
}

void CopyGrid(const TGamutGrid& from, TGamutGrid& to) {
    // An unallocated source leaves the copy unallocated too, and the cache key records that state
    // as a flag.
    if (!from.Allocated()) return;
    AllocGamutCells(to);
    for (int h = 0; h < kGbdSegments; ++h)
        for (int e = 0; e < kGbdSegments; ++e) to.Cell(h, e) = from.Cell(h, e);
}

// The RGB value of grid index n: 4 n, with 256 read as 255.
int32_t GridValue(int32_t n) { return std::min(4 * n, 255); }

// The eight cells next to paper white, and the Lab white, carry the inks of
// an ink-coded pixel with no ink.
void FixWhiteCells(const TLutBuildSnapshot& S) {
    const std::array<uint8_t, 8> white = SnapshotWhiteInks(S);
    if (S.IsLab()) {
        // This is the cell for L = 64 * 100 / 64 = 100 and a = b = 32 * 4 - 128 = 0.
        WriteCell(S.InkCount, 64, 32, 32, white);
        return;
    }
    // Indices 63 and 64 stand for the values 252 and 255, so every RGB colour whose three channels
    // are among these gets the white inks.
    for (int32_t i : {64, 63})
        for (int32_t j : {64, 63})
            for (int32_t k : {64, 63}) WriteCell(S.InkCount, i, j, k, white);
}

int32_t ThreadCount(int32_t requested) {
    if (requested > 0) return std::min(requested, kLutGridPoints);
    const unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown; the lower bound then still
    // gives one worker.
    return std::clamp(static_cast<int32_t>(n), 1, kLutGridPoints);
}

void ProcessMessages() {
    // User input is held back, so clicks and keys are not delivered in the middle of a build,
    // while painting and other events are.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Whatever happens while it lives, the block keeps its own gamut-mapping
// switch and the profile is loaded again without its lookup table.
class TJobProfileScope {
public:
    enum TKind { AfterBuild, AfterSpotColour };
    explicit TJobProfileScope(TKind kind) : kind_(kind), disabled_(PluginSettings.Gma.Disabled) {}
    TJobProfileScope(const TJobProfileScope&) = delete;
    TJobProfileScope& operator=(const TJobProfileScope&) = delete;
    ~TJobProfileScope() {
        PluginSettings.Gma.Disabled = disabled_;
        try {
            if (kind_ == AfterBuild)
                FreeProfile();
            else
                SetCurrentGMA(PluginSettings.Gma);
            LoadJobProfile(false);
            if (kind_ == AfterBuild) ProcessMessages();
        } catch (const std::exception& e) {
            DebugLog(std::string("Reloading the profile without its lookup table: ") + e.what());
        } catch (...) {
        }
    }

private:
    TKind kind_;
    uint8_t disabled_;
};

// The progress window of one build, on the calling thread; none in a host
// without a widget application.
class TBuildProgress {
public:
    TBuildProgress() {
        if (!EnsureQtApplication()) return;
        form_ = std::make_unique<Tfprogress>();
        form_->ShowCentred();
        ProcessMessages();
        form_->Label1->setText("Building Lookup Tables...");
    }
    // Messages are processed at every plane, so the window is mapped and
    // painted while the workers fill cells; the workers read only their
    // snapshot, and the exports that would change its sources refuse calls
    // made from here.
    void Plane(int32_t i) {
        if (!form_) return;
        form_->ProgressBar1->setValue(i * 100 / 64);
        // Looks through the 4225 cells of plane i for the one that is a multiple of the step, and
        // shows the cube for it.
        for (int32_t e = LutCell(i, 0, 0); e < LutCell(i + 1, 0, 0); ++e)
            if (e % kProgressCellStep == 0) ShowCubeProgress(*form_, e / kProgressCellStep);
        ProcessMessages();
    }

private:
    std::unique_ptr<Tfprogress> form_;
};

}  // namespace

void FreeColorLUT() {
    for (auto& table : InkTables) table.reset();
}

std::array<uint8_t, 8> ProfileCellInks(int32_t Value1, int32_t Value2, int32_t Value3,
                                       bool IsLab) {
    int32_t K, C, M, Y, O, G;
    // One colour at a time through the scalar road of the appearance model,
    // so the tables are the same bytes on every processor.
    ColorToInks(Value1, Value2, Value3, IsLab, K, C, M, Y, O, G);
    return FilledInks(CurrentInkAdjustment(), K, C, M, Y, O, G);
}

std::array<uint8_t, 8> GenericCellInks(int32_t R, int32_t G, int32_t B) {
    return GenericInks(CurrentInkAdjustment(), R, G, B);
}

TGamutMapping TLutBuildSnapshot::Mapping() const {
    return {Gma,           LCMapEnabled, PrinterGamut,      MappedSourceGamut,
            PrinterBlackL, SourceBlackL, MappedSourceBlackL};
}

TInkAdjustment TLutBuildSnapshot::Adjustment() const { return {Gcr, BlackGen, Curves}; }

// The order and size of the parts determine the key, so any change here makes existing cache files
// unreachable under their old names. A new input to the cell computation must be added here, or
// two different jobs could share one key. Input mode and ink count are not parts; they enter
// through LutHashStart.
void TLutBuildSnapshot::ForEachKeyPart(
    const std::function<void(const void*, size_t)>& Part) const {
    Part(ProfilePath.data(), ProfilePath.size());
    Part(&Gma, sizeof Gma);
    Part(&Gcr, sizeof Gcr);
    const uint8_t flags[2] = {static_cast<uint8_t>(Generic ? 1 : 0),
                              static_cast<uint8_t>(LCMapEnabled ? 1 : 0)};
    Part(flags, sizeof flags);
    Part(&Curves, sizeof Curves);
    Part(&BlackGen, sizeof BlackGen);
    for (const TGamutGrid* grid : {&PrinterGamut, &MappedSourceGamut}) {
        // The flag is hashed even when no cells follow, so a missing grid also leaves its mark in
        // the key. The lookup table below is treated the same way.
        const uint8_t allocated = grid->Allocated() ? 1 : 0;
        Part(&allocated, 1);
        if (allocated) Part(&grid->Cell(0, 0), sizeof(TGamutCell) * kGbdCellCount);
    }
    const float blacks[3] = {PrinterBlackL, SourceBlackL, MappedSourceBlackL};
    Part(blacks, sizeof blacks);
    const uint8_t hasLut = Lut ? 1 : 0;
    Part(&hasLut, 1);
    if (Lut) {
        Part(&Lut->Valid, sizeof Lut->Valid);
        Part(Lut->Header.data(), Lut->Header.size());
        Part(Lut->Nodes.data(), Lut->Nodes.size());
    }
    Part(&Source.Space, sizeof Source.Space);
    Part(&Source.SourceViewing, sizeof Source.SourceViewing);
    Part(&Source.PaperViewing, sizeof Source.PaperViewing);
    Part(Source.SourceBlackJab.data(), sizeof Source.SourceBlackJab);
    Part(&Source.Levels, sizeof Source.Levels);
}

uint32_t LutHashStart(int32_t InputMode, int32_t InkCount) {
    // The extra 1 makes Lab end in 3 and RGB in 1: eight inks start at 83 for Lab and 81 for RGB,
    // four inks at 43 and 41.
    return static_cast<uint32_t>(InkCount * 10 + InputMode + (InputMode == 2 ? 1 : 0));
}

// Copies whatever the module records hold at this moment, so the profile, the GMA set and the
// black-generation record must already be in place.
TLutBuildSnapshot TakeLutBuildSnapshot(int32_t InputMode, int32_t InkCount) {
    TLutBuildSnapshot s;
    s.InputMode = InputMode;
    s.InkCount = InkCount;
    s.Generic = IsGenericBuild();
    s.ProfilePath = ReadShortString(PluginSettings.ProfilePath);
    s.Gma = PluginSettings.Gma;
    s.Gcr = CurrentGcr;
    s.Curves = InkCurves;
    s.BlackGen = BlackGenTables;
    s.LCMapEnabled = LCMapEnabled;
    CopyGrid(PrinterGamut, s.PrinterGamut);
    CopyGrid(MappedSourceGamut, s.MappedSourceGamut);
    s.PrinterBlackL = PrinterBlackL;
    s.SourceBlackL = SourceBlackL;
    s.MappedSourceBlackL = MappedSourceBlackL;
    if (CurrentGamutTransform) s.Lut = std::make_unique<const TGamutTransform>(*CurrentGamutTransform);
    s.Source = CurrentSourceConversion();
    uint32_t h = LutHashStart(InputMode, InkCount);
    // Each part's hash seeds the next, which chains all parts into one value.
    s.ForEachKeyPart([&h](const void* bytes, size_t length) { h = HashBytes(bytes, length, h); });
    s.Key = h;
    return s;
}

std::array<uint8_t, 8> SnapshotCellInks(const TLutBuildSnapshot& S, int32_t i, int32_t j,
                                        int32_t k) {
    const TInkAdjustment adjustment = S.Adjustment();
    // Lab cells go through the profile path even when Generic is set; only RGB cells have a
    // generic form.
    if (!S.IsLab() && S.Generic)
        return GenericInks(adjustment, GridValue(i), GridValue(j), GridValue(k));
    int32_t K, C, M, Y, O, G;
    // Grid indices become colour values in whole numbers: L runs 0..100 with the fraction dropped
    // (i = 1 gives 1), and a and b run from -128 to 128 in steps of 4.
    if (S.IsLab())
        ColorToInks(S.Source, S.Mapping(), S.Lut.get(), i * 100 / 64, j * 4 - 128, k * 4 - 128,
                    true, K, C, M, Y, O, G);
    else
        ColorToInks(S.Source, S.Mapping(), S.Lut.get(), GridValue(i), GridValue(j), GridValue(k),
                    false, K, C, M, Y, O, G);
    return FilledInks(adjustment, K, C, M, Y, O, G);
}

std::array<uint8_t, 8> SnapshotWhiteInks(const TLutBuildSnapshot& S) {
    // An ink-coded pixel of mode 0 with no ink, as the row separation takes it.
    return AdjustedInks(S.Adjustment(), 0, 0, 0, 0, 0, 0);
}

void FillLutCellFromProfile(int32_t InkCount, int32_t i, int32_t j, int32_t k, int32_t Value1,
                            int32_t Value2, int32_t Value3, bool IsLab) {
    WriteCell(InkCount, i, j, k, ProfileCellInks(Value1, Value2, Value3, IsLab));
}

void FillLutCellGeneric(int32_t InkCount, int32_t i, int32_t j, int32_t k, int32_t R, int32_t G,
                        int32_t B) {
    WriteCell(InkCount, i, j, k, GenericCellInks(R, G, B));
}

void FillLutCellFromInkCode(int32_t InkCount, int32_t i, int32_t j, int32_t k, int32_t V1,
                            int32_t V2, int32_t V3, int32_t Mode) {
    int32_t C = V1, M = V2, Y = V3, K = Mode, O = 0, G = 0, R = 0, B = 0;
    SeparatePixel(C, M, Y, K, O, G, R, B);
    auto byte = [](int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    WriteCell(InkCount, i, j, k,
              {byte(K), byte(C), byte(M), byte(Y), byte(O), byte(G), byte(R), byte(B)});
}

// Fill runs on several threads at once and must tolerate that; Plane runs only on the caller's
// thread. Rows are claimed through the atomic counter, while rowsDone and failure are guarded by
// the mutex.
void ForEachLutCell(const std::function<void(int32_t, int32_t, int32_t)>& Fill, int32_t Threads,
                    const std::function<void(int32_t)>& Plane) {
    const int32_t workers = ThreadCount(Threads);
    // Work is handed out a row (fixed i and j) at a time, so the workers stay
    // busy to the end; a plane is done when its 65 rows are.
    constexpr int32_t kRows = kLutGridPoints * kLutGridPoints;
    std::atomic<int32_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable planeDone;
    std::vector<int32_t> rowsDone(kLutGridPoints, 0);
    std::exception_ptr failure;

    auto work = [&] {
        for (;;) {
            const int32_t row = next.fetch_add(1);
            if (row >= kRows || stop.load()) break;
            // Rows are numbered through all planes, so row 130 is i = 2, j = 0.
            const int32_t i = row / kLutGridPoints, j = row % kLutGridPoints;
            try {
                for (int32_t k = 0; k < kLutGridPoints; ++k) Fill(i, j, k);
            } catch (...) {
                std::lock_guard lock(mutex);
                // Only the first failure is kept; later ones are dropped. Setting stop while
                // holding the mutex ensures the waiting thread cannot miss it between testing its
                // condition and going to sleep.
                if (!failure) failure = std::current_exception();
                stop = true;
            }
            bool planeComplete;
            {
                std::lock_guard lock(mutex);
                planeComplete = ++rowsDone[i] == kLutGridPoints;
            }
            if (planeComplete) planeDone.notify_one();
        }
        // Wakes the caller when a worker leaves early, since after a stop the plane it waits for
        // may never be completed.
        planeDone.notify_one();
    };

    std::vector<std::thread> pool;
    pool.reserve(workers);
    try {
        for (int32_t w = 0; w < workers; ++w) pool.emplace_back(work);
    } catch (...) {
        // Threads already started must be joined before the vector is destroyed, because
        // destroying a joinable std::thread terminates the process. The same holds when Plane
        // throws.
        stop = true;
        for (auto& t : pool) t.join();
        throw;
    }
    // The calling thread shows each plane as the planes before it are done.
    try {
        for (int32_t i = 0; i < kLutGridPoints; ++i) {
            if (i > 0) {
                std::unique_lock lock(mutex);
                // Planes can finish out of order, but this waits for them one by one, so Plane
                // sees i rising steadily. The last plane is covered by the join below.
                planeDone.wait(lock,
                               [&] { return rowsDone[i - 1] == kLutGridPoints || stop.load(); });
                if (stop) break;
            }
            if (Plane) Plane(i);
        }
    } catch (...) {
        stop = true;
        for (auto& t : pool) t.join();
        throw;
    }
    for (auto& t : pool) t.join();
    if (failure) std::rethrow_exception(failure);
}

void BuildColorLUT(int32_t InputMode, int32_t InkCount) {
    const bool generic = IsGenericBuild();
    // Freed before any early return, so a job with ink-coded pixels or a refused ink count does
    // not keep the previous job's tables.
    FreeColorLUT();
    SetCurrentGcr(PluginSettings.Gcr);
    if (InputMode > 2) return;  // ink-coded pixels need no tables
    if (InkCount < 1 || InkCount > 8)
        throw std::runtime_error("Cannot build separation tables for " +
                                 std::to_string(InkCount) + " inks");
    if (generic && PluginSettings.Gma.Method != 2)
        ShowMessage("No Profile selected!\nYou will not obtain correct results.", "Quarnel_ZK350",
                    MsgButtons::Ok, MsgIcon::Warning);

    // Placed after the early exits and before Gma.Disabled is changed, so it saves the block's own
    // switch and every later exit, including a throw, reloads the profile without its table.
    const TJobProfileScope scope(TJobProfileScope::AfterBuild);

    LoadJobProfile(true);
    if (DisableGmaOption) PluginSettings.Gma.Disabled = 1;
    SetCurrentGMA(PluginSettings.Gma);
    SetCurrentGcr(PluginSettings.Gcr);

    // Snapshot, cells, file: nothing after this line reads a module record.
    const TLutBuildSnapshot snapshot = TakeLutBuildSnapshot(InputMode, InkCount);

    for (int32_t t = 0; t < InkCount; ++t)
        InkTables[t] = std::make_unique<uint8_t[]>(static_cast<size_t>(kLutCells));  // zero-filled
    std::array<uint8_t*, 8> tables{};
    for (int32_t t = 0; t < InkCount; ++t) tables[t] = InkTables[t].get();

    const std::string name = DisableLutCacheOption ? std::string() : LutCacheFileName(snapshot.Key);
    const bool fromCache = ReadLutCacheFile(name, tables.data(), InkCount, kLutCells);
    if (!fromCache) {
        TBuildProgress progress;
        ForEachLutCell(
            [&](int32_t i, int32_t j, int32_t k) {
                // Each call writes a different cell, so the workers need no lock on the tables.
                WriteCell(InkCount, i, j, k, SnapshotCellInks(snapshot, i, j, k));
            },
            LutBuildThreads, [&](int32_t i) { progress.Plane(i); });
    }
    // Applies to cached and newly built tables alike, and comes before the write so that a new
    // cache file already holds the white cells.
    FixWhiteCells(snapshot);

    // The tables are complete: a cache that cannot take them never fails the job.
    if (!fromCache && !name.empty() && HasCacheDiskSpace()) {
        try {
            WriteLutCacheFile(name, tables.data(), InkCount, kLutCells);
        } catch (const std::exception& e) {
            DebugLog(std::string("Table cache not written: ") + e.what());
        }
    }
}

}  // namespace zk350

using namespace zk350;

extern "C" {

// Overwrites the cells around an RGB colour with the inks of one Lab colour. Only the tables in
// memory change; the cache file is not written, and the next build replaces the result.
void Insert_SpotColor(int32_t R, int32_t G, int32_t B, int32_t Radius, int32_t Value1,
                      int32_t Value2, int32_t Value3) {
    Guarded("Insert_SpotColor", [&] {
        if (RefusedDuringJobCall("Insert_SpotColor")) return;
        if (!InkTables[0]) return;
        const TJobProfileScope scope(TJobProfileScope::AfterSpotColour);
        LoadJobProfile(true);
        PluginSettings.Gma.Disabled = 1;
        SetCurrentGMA(PluginSettings.Gma);
        if (Radius < 0) return;

        // The cells nearest to the RGB colours within the cube, each once; the
        // colour's inks are the same for all of them.
        auto cells = [Radius](int32_t centre, int32_t& lo, int32_t& hi) {
            // The sums are 64-bit so that an extreme centre or radius cannot overflow. For centre
            // 100 and radius 10 the range 90..110 rounds to cells 23..28, which are the values
            // 92..112; 255 rounds to cell 64.
            const int64_t a = std::max<int64_t>(0, int64_t{centre} - Radius);
            const int64_t b = std::min<int64_t>(255, int64_t{centre} + Radius);
            lo = static_cast<int32_t>((a + 2) / 4);
            hi = static_cast<int32_t>((b + 2) / 4);
            // False when the range misses 0..255 altogether, as centre 300 with radius 10 does
            // (290 > 255); the call then changes no cell.
            return a <= b;
        };
        int32_t r0, r1, g0, g1, b0, b1;
        if (!cells(R, r0, r1) || !cells(G, g0, g1) || !cells(B, b0, b1)) return;
        const std::array<uint8_t, 8> inks = ProfileCellInks(Value1, Value2, Value3, true);
        for (int32_t i = r0; i <= r1; ++i)
            for (int32_t j = g0; j <= g1; ++j)
                for (int32_t k = b0; k <= b1; ++k) WriteCell(JobSettings.ChannelCount, i, j, k, inks);
    });
}

}  // extern "C"
