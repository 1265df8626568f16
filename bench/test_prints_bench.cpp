// The test sheets: each builder at p = 6, a swatch pair of 432 swatches, the
// six-value row separation, and a swatch sheet printed at 720 dpi beside an
// ink-coded sheet of the same size through PrintInkBitmap (a null sink). The
// full pair also lays orange and green, which an ink-coded sheet of black,
// cyan and magenta cannot; the pair with B bare compares the loops alone.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Drivers/Dialogs/InkCombinations.h"
#include "Drivers/Dialogs/SwatchSheets.h"
#include "Drivers/Dialogs/TestPrintBitmaps.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Plugin/BitmapPrintLoop.h"
#include "Drivers/Plugin/RowSeparation.h"
#include "Drivers/Plugin/SettingsPersistence.h"
#include "Drivers/Plugin/SheetPairPrintLoop.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/QtApplication.h"
#include "Platform/Spooler.h"

namespace {

using namespace zk350;

// Times the drawing of test sheets, the separation of a row pair and whole prints into a sink that
// discards its data. The benchmarks call Setup themselves, directly or through SetUpJob, because
// the library supplies main; its static guard does the work on the first call only. Sheets to be
// printed are drawn before the timed loop, so the print benchmarks measure printing alone. These
// also share one job setup and differ in the bitmaps and the print function they use.
void Setup() {
    static const bool done = [] {
        char name[] = "/tmp/zk350-bench-XXXXXX";
        // mkdtemp rewrites name before the string is made from it. If it fails, /tmp/ itself
        // serves as the folder.
        const std::string dir = ::mkdtemp(name) ? std::string(name) + "/" : std::string("/tmp/");
        ::setenv("XDG_CONFIG_HOME", (dir + "config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (dir + "cache").c_str(), 1);
        ::setenv("ZK350_HOST_FOLDER", dir.c_str(), 1);
        // The variables are set by now, so code that reads them from here on finds the temporary
        // folder.
        EnsureQtApplication();
        return true;
    }();
    (void)done;
}

const TLineList kLines = {" ", "Vestrel Custom Profile Sheet2: ", "Gamma: 0.450",
                          "ZK350 UCR: 1.00,0.50,1.00,0.00  Res: 720 x 720", " ",
                          "Send to: Corvane Corporation Ltd.", "       : ", " ", "InkMask: A #14"};

void BM_RampPage(benchmark::State& state) {
    Setup();
    for (auto _ : state) benchmark::DoNotOptimize(MakeRampTestBitmap(&kLines, 6, 4));
}
void BM_GrayRamp(benchmark::State& state) {
    Setup();
    for (auto _ : state) benchmark::DoNotOptimize(MakeGrayRampBitmap(6));
}
void BM_PatchSheet(benchmark::State& state) {
    Setup();
    // The argument comes from the registration: 10, 20 and 0, each reported as its own benchmark.
    for (auto _ : state) benchmark::DoNotOptimize(MakePatchSheetBitmap(kLines, 6, 14, int(state.range(0))));
}
void BM_InkComboSheet(benchmark::State& state) {
    Setup();
    const TLineList lines = {"Test Colors"};
    // The entries are made once, outside the loop, so only the drawing is timed.
    const std::vector<TInkEntry> entries = EightInkComboEntries();
    for (auto _ : state) benchmark::DoNotOptimize(MakeInkComboTestBitmap(&lines, 6, entries, 0));
}
void BM_SwatchPair432(benchmark::State& state) {
    Setup();
    std::vector<std::string> lines = BuiltInSwatchLines();
    while (lines.size() < 432) lines.push_back(lines[lines.size() % 334]);
    // Declared outside the loop, so each pass hands the previous pair back to the builder as its
    // output arguments.
    BitmapPtr a, b;
    for (auto _ : state) MakeSwatchSheetBitmaps(lines, "Profile (p.icc)  ZK350 UCR", "Send to", a, b);
}

void BM_SeparateRowPair(benchmark::State& state) {
    Setup();
    // Set before the loop so that the pair is separated with a fixed preset, whatever ran earlier.
    SetCurrentGcr(GcrPresets[2]);
    constexpr int32_t kWidth = 4096;
    AllocRowBuffers(kWidth, 6, 1);
    std::vector<uint8_t> a(kWidth * 3), b(kWidth * 3);
    // The casts keep the low byte: i = 37 gives 3 in a and 225 in b. Both factors are odd, so each
    // buffer runs through all 256 byte values before it repeats.
    for (size_t i = 0; i < a.size(); ++i) a[i] = uint8_t(i * 7), b[i] = uint8_t(i * 13);
    for (auto _ : state) SeparateRowPair(a.data(), b.data(), kWidth);
    state.counters["px/s"] = benchmark::Counter(double(kWidth) * state.iterations(), benchmark::Counter::kIsRate);
    FreeRowBuffers();
}

void SetUpJob() {
    // Setup goes before the settings calls, so that the environment already points at the
    // temporary folder.
    Setup();
    // The reset precedes the assignments, which would otherwise be lost.
    ResetSettingsToDefaults();
    PluginSettings.InkSet = 1;
    PluginSettings.DitherType = 0;
    PluginSettings.XDpi = PluginSettings.YDpi = 720;
    PluginSettings.Gcr = GcrPresets[2];
}
// Shared by the three print benchmarks, so this argument cannot account for a difference between
// their times.
const int32_t kDpi[2] = {100, 100};

void BM_SwatchSheetAt720(benchmark::State& state) {
    ScopedPrinterList printers({{"bench", true}});
    // Both scoped objects live until the benchmark returns, which covers each print in the loop.
    ScopedSpoolSinkFactory sink([] { return std::make_unique<TNullSpoolSink>(); });
    SetUpJob();
    BitmapPtr a, b;
    MakeSwatchSheetBitmaps(BuiltInSwatchLines(), "Profile", "Send to", a, b);
    for (auto _ : state)
        if (PrintRgbPairBitmaps(*a, *b, kDpi, "bench", "bench")) state.SkipWithError("the print failed");
}

void BM_InkSheetOfTheSameSizeAt720(benchmark::State& state) {
    ScopedPrinterList printers({{"bench", true}});
    ScopedSpoolSinkFactory sink([] { return std::make_unique<TNullSpoolSink>(); });
    SetUpJob();
    BitmapPtr sheet = MakeBitmap(kSwatchSheetWidth, kSwatchSheetHeight, 32);
    // The builder fills both bitmaps, but only a is copied into the ink-coded sheet.
    BitmapPtr a, b;
    MakeSwatchSheetBitmaps(BuiltInSwatchLines(), "Profile", "Send to", a, b);
    // The same amounts as ink-coded pixels of black, cyan and magenta.
    for (int32_t y = 0; y < sheet->Height; ++y)
        for (int32_t x = 0; x < sheet->Width; ++x) {
            // Source pixels take 3 bytes and target pixels 4, so x = 10 reads from offset 30 and
            // writes at offset 40. The fourth byte is the mode byte of the ink-coded pixel.
            const uint8_t* in = RowOf(*a, y) + 3 * x;
            uint8_t* out = RowOf(*sheet, y) + 4 * x;
            out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 7;
        }
    for (auto _ : state)
        if (PrintInkBitmap(*sheet, kDpi, 5, 0, "bench", "bench")) state.SkipWithError("the print failed");
}

// The same pair with B bare: the inks of the ink-coded sheet beside it.
void BM_SwatchSheetBlackCyanMagentaAt720(benchmark::State& state) {
    ScopedPrinterList printers({{"bench", true}});
    ScopedSpoolSinkFactory sink([] { return std::make_unique<TNullSpoolSink>(); });
    SetUpJob();
    BitmapPtr a, b;
    MakeSwatchSheetBitmaps(BuiltInSwatchLines(), "Profile", "Send to", a, b);
    // Stride times Height covers the row padding as well; the cast makes the product size_t
    // instead of a 32-bit integer.
    std::memset(b->Pixels, 0, size_t(b->Stride) * b->Height);
    for (auto _ : state)
        if (PrintRgbPairBitmaps(*a, *b, kDpi, "bench", "bench")) state.SkipWithError("the print failed");
}

BENCHMARK(BM_RampPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrayRamp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PatchSheet)->Arg(10)->Arg(20)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InkComboSheet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwatchPair432)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeparateRowPair)->Unit(benchmark::kMicrosecond);
// A fixed count of two passes replaces the library's own search for an iteration count, which
// keeps the whole-sheet prints short.
BENCHMARK(BM_SwatchSheetAt720)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SwatchSheetBlackCyanMagentaAt720)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_InkSheetOfTheSameSizeAt720)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
