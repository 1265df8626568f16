// Profile search over a folder of 200 profiles (each the size of the sample
// profile, 27 KB), and a 7200 x 7200 bitmap printed through Plugin_Rip_BMP
// against the same rows fed through the job exports by a host (ink-coded
// pixels, 720 dpi, error diffusion, a null sink).
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Drivers/Gamut/FolderSettings.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Gamut/uprofile_info.h"
#include "Drivers/Plugin/BitmapPrintLoop.h"
#include "Drivers/Plugin/SettingsPersistence.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/Bitmap.h"
#include "Platform/QtApplication.h"
#include "Platform/ShortString.h"
#include "Platform/Spooler.h"
#include "zk350/plugin.h"

namespace {

using namespace zk350;

// Private configuration and host folders, so the benchmark never reads or
// writes the user's own.
std::string PrivateFolders() {
    // The lambda runs on the first call only; later calls return the same root. It must run before
    // any code that looks up the configuration or host folder, because it is what sets the
    // environment variables.
    static const std::string root = [] {
        // The array has to be writable: mkdtemp puts the real name over the six X characters. When
        // it fails, the root falls back to /tmp/ itself. Both results end in a slash, so callers
        // can append names directly.
        char name[] = "/tmp/zk350-bench-XXXXXX";
        const std::string dir = ::mkdtemp(name) ? std::string(name) + "/" : std::string("/tmp/");
        ::setenv("XDG_CONFIG_HOME", (dir + "config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (dir + "cache").c_str(), 1);
        ::setenv("ZK350_HOST_FOLDER", dir.c_str(), 1);
        return dir;
    }();
    return root;
}

void BM_BestMatchOf200Profiles(benchmark::State& state) {
    // The library may call this function more than once to settle the iteration count; an existing
    // folder is then kept and the files are written again with the same contents.
    const std::string folder = PrivateFolders() + "Profiles/";
    ::mkdir(folder.c_str(), 0700);
    std::ifstream sample(ZK350_SAMPLE_PROFILE_PATH, std::ios::binary);
    std::stringstream text;
    text << sample.rdbuf();
    // The sample profile's body under search records that differ in ink set and resolution.
    for (int i = 0; i < 200; ++i) {
        std::ofstream out(folder + "p" + std::to_string(1000 + i) + ".icc", std::ios::binary);
        // Odd i gives 720 dpi and i % 6 == 1 implies an odd i, so the files with i = 1, 7, ... 199
        // carry both the ink set and the resolution wanted below: 34 of the 200.
        out << text.str() << "\r\n[Search Info]\r\nProfile_Catagory=CLR\r\nPRN_Catagory=ZK350\r\n"
            << "[PrintedSettings]\r\nInkset=" << i % 6 << "\r\nXResolution=" << (i % 2 ? 720 : 360)
            << "\r\n";
    }
    // The folder reaches the search through this setting, since FindBestMatchingProfile is given
    // only the wanted values.
    WritePathSetting("ProfileDir", folder);
    TProfileSearchInfo wanted;
    wanted.ProfileCategory = "CLR";
    wanted.PrinterCategory = "ZK350";
    wanted.InkSetNumber = 1;
    wanted.XResolution = 720;
    for (auto _ : state) benchmark::DoNotOptimize(FindBestMatchingProfile(wanted));
}
BENCHMARK(BM_BestMatchOf200Profiles)->Unit(benchmark::kMillisecond);

constexpr int32_t kSide = 7200;

ZkBitmap* InkBitmap() {
    // Built on the first call and shared by both benchmarks until the process ends, because its
    // pixels alone take 7200 x 7200 x 4 = 207,360,000 bytes. Both callers fetch it before their
    // loops, so the filling is not timed.
    static ZkBitmap* bitmap = [] {
        ZkBitmap* b = NewBitmap(kSide, kSide, 32);
        for (int32_t y = 0; y < kSide; ++y) {
            // The offset is computed in 64 bits, so a larger kSide would not overflow the product.
            uint8_t* p = b->Pixels + int64_t{y} * b->Stride;
            for (int32_t x = 0; x < kSide; ++x, p += 4) {
                p[0] = uint8_t(x + y), p[1] = uint8_t(x * 3), p[2] = uint8_t(y * 5);
                // The fourth byte has exactly one of its low six bits set, constant within squares
                // of 600 x 600 pixels. At x = 1300, y = 700 the sum is 2 + 1 = 3, which gives 8.
                p[3] = uint8_t(1u << ((x / 600 + y / 600) % 6));
            }
        }
        return b;
    }();
    return bitmap;
}

// The private folders come first so that the settings code already sees them, and the reset comes
// before the assignments because it would undo them. Both benchmarks call this, so they print with
// the same settings.
void SetUpJob() {
    PrivateFolders();
    EnsureQtApplication();
    ResetSettingsToDefaults();
    PluginSettings.InkSet = 1;
    PluginSettings.DitherType = 0;
    PluginSettings.XDpi = PluginSettings.YDpi = 720;
    PluginSettings.Gcr = GcrPresets[2];
}

const int32_t kResolution[2] = {720, 720};

void BM_RipBitmap(benchmark::State& state) {
    ScopedPrinterList printers({{"bench", true}});
    // The factory hands out a sink that discards its data, so no spool output adds to the time.
    // Both scoped objects must stay alive until the last print is over.
    ScopedSpoolSinkFactory sink([] { return std::make_unique<TNullSpoolSink>(); });
    SetUpJob();
    ZkBitmap* b = InkBitmap();
    // A short string holds its length in the first byte, so 255 characters need 256 bytes.
    uint8_t name[256] = {};
    WriteShortString(name, 255, "bench");
    for (auto _ : state)
        if (Plugin_Rip_BMP(b, 5, kResolution, 1, name, name) != 0) state.SkipWithError("the print failed");
    // kIsRate divides the total by the measured time: with two iterations that is 14,400 rows over
    // the time of both prints.
    state.counters["rows/s"] =
        benchmark::Counter(double(kSide) * state.iterations(), benchmark::Counter::kIsRate);
}

// What a host does itself: the same rows, split into their bytes, through the job exports.
void BM_SameRowsThroughTheJobExports(benchmark::State& state) {
    ScopedPrinterList printers({{"bench", true}});
    ScopedSpoolSinkFactory sink([] { return std::make_unique<TNullSpoolSink>(); });
    SetUpJob();
    const ZkBitmap& b = *InkBitmap();
    uint8_t name[256] = {};
    WriteShortString(name, 255, "bench");
    std::vector<uint8_t> planes[4];
    for (auto& p : planes) p.resize(kSide);
    for (auto _ : state) {
        // The printer is opened only if the preparation returned 0. Finalize_PrintJob runs on
        // either failure, so the job state is not left for a later benchmark.
        if (Prepare_PrintJob(kSide, kSide, kSide, kSide, 5, name) != 0 || Plugin_OpenPrinter() != 0) {
            state.SkipWithError("the job did not start");
            Finalize_PrintJob();
            return;
        }
        Plugin_StartDoc(name);
        Plugin_StartPage(1);
        for (int32_t r = 0; r < kSide; ++r) {
            const uint8_t* px = b.Pixels + int64_t{r} * b.Stride;
            for (int32_t x = 0; x < kSide; ++x, px += 4)
                planes[0][x] = px[0], planes[1][x] = px[1], planes[2][x] = px[2], planes[3][x] = px[3];
            // Every row goes in twice with the same bytes, first with -1 as the last argument and
            // then with its number r. That makes 14,400 calls a page, while the rate below counts
            // each row once.
            Plugin_PrintRow(planes[0].data(), planes[1].data(), planes[2].data(), planes[3].data(),
                            kSide, kSide, -1);
            Plugin_PrintRow(planes[0].data(), planes[1].data(), planes[2].data(), planes[3].data(),
                            kSide, kSide, r);
        }
        // The closing calls mirror the opening ones: page, document, printer, then the job. The
        // next pass prepares a new job from the start.
        Plugin_EndPage();
        Plugin_EndDoc();
        Plugin_ClosePrinter();
        Finalize_PrintJob();
    }
    state.counters["rows/s"] =
        benchmark::Counter(double(kSide) * state.iterations(), benchmark::Counter::kIsRate);
}

// The fixed count keeps the library from searching for one; each run is two complete prints.
BENCHMARK(BM_RipBitmap)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_SameRowsThroughTheJobExports)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
