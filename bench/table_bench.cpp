// The separation tables of an RGB job: the whole build (6 inks, 65^3 cells,
// the sample profile and the default GMA set) on one core and on all cores,
// a job start that finds its tables in the cache, and RGB row separation
// through the tables beside LittleCMS's 8-bit RGB to CMYK transform of the
// same rows.
#include <benchmark/benchmark.h>

#include <lcms2.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Plugin/JobOptions.h"
#include "Drivers/Plugin/RowSeparation.h"
#include "Drivers/Plugin/SeparationTables.h"
#include "Drivers/Plugin/SettingsPersistence.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/ShortString.h"
#include "zk350/plugin.h"

namespace {

using namespace zk350;

// Three timed paths share the module's global state: the plugin settings, the ink tables and the
// switches for cache and thread count. A benchmark first resets the settings through
// UseSampleProfile, then builds the tables it needs outside the timed loop, except where the build
// itself is measured. Row separation also needs its row buffers allocated before the first row.
// The LittleCMS benchmark touches none of this and works on the same generated pixels. main must
// set the environment before any benchmark runs.
constexpr int32_t kWidth = 43200;  // a 60-inch row at 720 dpi

// The block of a six-ink job through the sample profile.
void UseSampleProfile() {
    // The reset comes first so that the two fields written after it survive. It also undoes the
    // ink set a previous benchmark in this process left behind.
    ResetSettingsToDefaults();
    PluginSettings.InkSet = 2;
    WriteShortString(PluginSettings.ProfilePath, ZK350_SAMPLE_PROFILE);
}

void BM_BuildTables(benchmark::State& state) {
    UseSampleProfile();
    // With the cache on, passes after the first could load finished tables, and the loop would no
    // longer time a build.
    DisableLutCacheOption = 1;
    LutBuildThreads = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        BuildColorLUT(1, 6);
        // For 65^3 = 274625 cells the index is 137312, which is grid point 32, 32, 32 whatever the
        // axis order.
        benchmark::DoNotOptimize(InkTables[0][kLutCells / 2]);
    }
    state.SetItemsProcessed(state.iterations() * kLutCells);
    // Both switches are globals, so they go back to 0 here; the cache benchmark depends on the
    // cache being on.
    DisableLutCacheOption = 0;
    LutBuildThreads = 0;
    FreeColorLUT();
}

void BM_JobStartFromCache(benchmark::State& state) {
    UseSampleProfile();
    // A length-prefixed text: the byte 3, then three characters and no terminator.
    const auto name = std::vector<uint8_t>{3, 'j', 'o', 'b'};
    BuildColorLUT(1, 6);  // the first job fills the cache
    for (auto _ : state) {
        // Zero means success here. SkipWithError does not leave the body, so the job is still
        // finalized in that pass.
        if (Prepare_PrintJob(1000, 1000, 7200, 7200, 1, name.data()) != 0)
            state.SkipWithError("the job was not prepared");
        Finalize_PrintJob();
    }
}

struct Rows {
    // Green and red copy the blue plane, which is declared first and so already has its full
    // length.
    std::vector<uint8_t> blue = std::vector<uint8_t>(kWidth), green = blue, red = blue;
    std::vector<uint8_t> rgb = std::vector<uint8_t>(3 * kWidth);
    Rows() {
        for (int32_t x = 0; x < kWidth; ++x) {
            // At x = 300 the pixel is red 44, green 132 and blue 221. The x / 256 term moves blue
            // on by one every 256 pixels, so no colour occurs twice in the row.
            red[x] = rgb[3 * x] = static_cast<uint8_t>(x & 255);
            green[x] = rgb[3 * x + 1] = static_cast<uint8_t>((x * 3) & 255);
            blue[x] = rgb[3 * x + 2] = static_cast<uint8_t>((x * 5 + x / 256) & 255);
        }
    }
};

void BM_SeparateRgbRowFourInks(benchmark::State& state) {
    UseSampleProfile();
    // Must follow UseSampleProfile, which selects ink set 2.
    PluginSettings.InkSet = 0;
    BuildColorLUT(1, 4);
    AllocRowBuffers(kWidth, 4, 1000);
    const Rows r;
    for (auto _ : state) {
        SeparateRow(r.blue.data(), r.green.data(), r.red.data(), nullptr, kWidth, 1);
        benchmark::DoNotOptimize(InkRows[0][kWidth / 2]);
    }
    state.SetItemsProcessed(state.iterations() * kWidth);
    // 1000 passes make 43.2 megapixels; kIsRate divides that by the measured time.
    state.counters["Mpx/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kWidth / 1e6,
                                                 benchmark::Counter::kIsRate);
    FreeRowBuffers();
    FreeColorLUT();
}

// A device link from RGB to CMYK: a 17-point grid of grey-component inks.
int GreyComponent(const cmsUInt16Number in[], cmsUInt16Number out[], void*) {
    // Inputs 40000, 30000, 20000 invert to 25535, 35535, 45535. The smallest becomes black,
    // leaving 0, 10000, 20000 and 25535.
    const int c = 65535 - in[0], m = 65535 - in[1], y = 65535 - in[2];
    const int k = std::min({c, m, y});
    out[0] = static_cast<cmsUInt16Number>(c - k);
    out[1] = static_cast<cmsUInt16Number>(m - k);
    out[2] = static_cast<cmsUInt16Number>(y - k);
    out[3] = static_cast<cmsUInt16Number>(k);
    // A zero would stop the sampling of the grid.
    return 1;
}

cmsHTRANSFORM RgbToCmykTransform() {
    cmsHPROFILE link = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(link, 4.3);
    // In a device link the connection-space field names the output space, hence CMYK there.
    cmsSetDeviceClass(link, cmsSigLinkClass);
    cmsSetColorSpace(link, cmsSigRgbData);
    cmsSetPCS(link, cmsSigCmykData);
    cmsPipeline* lut = cmsPipelineAlloc(nullptr, 3, 4);
    cmsStage* grid = cmsStageAllocCLut16bit(nullptr, 17, 3, 4, nullptr);
    cmsStageSampleCLut16bit(grid, GreyComponent, nullptr, 0);
    // The pipeline owns the stage from here on, so the stage is not freed separately.
    cmsPipelineInsertStage(lut, cmsAT_BEGIN, grid);
    // The profile keeps its own copy of the pipeline, which is why ours can be freed next.
    cmsWriteTag(link, cmsSigAToB0Tag, lut);
    cmsPipelineFree(lut);
    // The link alone covers input and output, so there is no second profile.
    cmsHTRANSFORM t =
        cmsCreateTransform(link, TYPE_RGB_8, nullptr, TYPE_CMYK_8, INTENT_PERCEPTUAL, 0);
    cmsCloseProfile(link);
    return t;
}

void BM_LittleCMS_RgbToCmyk8(benchmark::State& state) {
    cmsHTRANSFORM t = RgbToCmykTransform();
    if (!t) {
        state.SkipWithError("no transform");
        return;
    }
    const Rows r;
    std::vector<uint8_t> cmyk(4 * kWidth);
    for (auto _ : state) {
        cmsDoTransform(t, r.rgb.data(), cmyk.data(), kWidth);
        // Byte 43200 is the cyan of pixel 10800.
        benchmark::DoNotOptimize(cmyk[kWidth]);
    }
    state.SetItemsProcessed(state.iterations() * kWidth);
    state.counters["Mpx/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kWidth / 1e6,
                                                 benchmark::Counter::kIsRate);
    cmsDeleteTransform(t);
}

// Real time is used because CPU time would leave out the work of other threads.
// hardware_concurrency may return 0, the value LutBuildThreads is also reset to.
BENCHMARK(BM_BuildTables)
    ->Arg(1)
    ->Arg(static_cast<int>(std::thread::hardware_concurrency()))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_JobStartFromCache)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SeparateRgbRowFourInks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LittleCMS_RgbToCmyk8)->Unit(benchmark::kMicrosecond);

}  // namespace

// The cache and the settings store go to a folder of their own.
int main(int argc, char** argv) {
    // A writable array, because mkdtemp replaces the X characters in place.
    char root[] = "/tmp/zk350-table-bench.XXXXXX";
    if (!::mkdtemp(root)) return 1;
    ::setenv("XDG_CACHE_HOME", (std::string(root) + "/cache").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (std::string(root) + "/config").c_str(), 1);
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    // With an error code the removal does not throw, and a leftover folder does not change the
    // exit status.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return 0;
}
