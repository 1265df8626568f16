// The preview: the host's large image taken in and rendered, the 320 x 320
// quantize and render on its own, the remap after a change of GMA set, and the
// gamut plot.
#include <benchmark/benchmark.h>

#include <cmath>

#include "Drivers/Gamut/IMAGE_PREVIEW.h"
#include "Drivers/Gamut/PreviewImage.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/ULUT.h"
#include "Platform/Bitmap.h"

namespace zk350 {
namespace {

// A photograph-like image: smooth hue and lightness changes with some texture.
BitmapPtr Scene(int w, int h) {
    // The rows are filled through RowOf, so the row layout of the bitmap stays out of this code; p
    // moves on 3 bytes a pixel, which fits only the 24-bit format asked for here.
    BitmapPtr b = MakeBitmap(w, h, 24);
    for (int y = 0; y < h; ++y) {
        uint8_t* p = RowOf(*b, y);
        for (int x = 0; x < w; ++x, p += 3) {
            const double u = double(x) / w, v = double(y) / h;
            // Adding at most 127 to 127.5 keeps the value between 0.5 and 254.5, so the cast to a
            // byte never wraps.
            p[0] = uint8_t(127.5 + 127 * std::sin(6.2832 * u + 3 * v));
            p[1] = uint8_t(127.5 + 127 * std::sin(6.2832 * v + 2 * u + 1));
            // The term ((x ^ y) & 7) * 0.05 shifts the phase by 0 to 0.35 from pixel to pixel,
            // which lays a fine texture over the smooth change.
            p[2] = uint8_t(127.5 + 127 * std::cos(9 * u * v + ((x ^ y) & 7) * 0.05));
        }
    }
    return b;
}

void LoadSample() {
    // The first benchmark to run loads the profile and the later ones find ProfileLoaded set, so
    // the load is paid once and always before the timed loop.
    if (!ProfileLoaded) LoadProfileByName("ZK350_Sample.icc", false, 0.0);
}

void BM_PreviewIntake4000x3000(benchmark::State& state) {
    LoadSample();
    const BitmapPtr host = Scene(4000, 3000);
    TGMASettings set{};
    InitGMARecord(set);
    for (auto _ : state) {
        SetPreviewImage(host.get());
        ZkBitmap* shown = GetPreviewBitmap(0, set, 320, 320);
        benchmark::DoNotOptimize(shown);
        // The bitmap from GetPreviewBitmap is the caller's to delete; without this every pass
        // would leave one behind.
        DeleteBitmap(shown);
    }
    FreePreview();
}
BENCHMARK(BM_PreviewIntake4000x3000)->Unit(benchmark::kMillisecond);

void BM_QuantizeAndRender320(benchmark::State& state) {
    LoadSample();
    const BitmapPtr image = Scene(320, 320);
    for (auto _ : state) {
        QuantizePreviewImage(image.get(), 1500, 0);
        RemapPalette();
        benchmark::DoNotOptimize(RenderPreviewBitmap(320, 320));
    }
    FreePreview();
}
BENCHMARK(BM_QuantizeAndRender320)->Unit(benchmark::kMillisecond);

void BM_RemapAfterGmaChange(benchmark::State& state) {
    LoadSample();
    const BitmapPtr image = Scene(320, 320);
    // Quantizing once before the loop leaves only the remap of the palette in the measured time.
    QuantizePreviewImage(image.get(), 1500, 0);
    TGMASettings a{}, b{};
    InitGMARecord(a);
    InitGMARecord(b);
    b.Global[1] = 0.7;
    bool flip = false;
    for (auto _ : state) {
        // The flag is turned before it is read: the first pass takes a, the second b, and so on,
        // so each remap follows a change of set.
        CurrentGMA = (flip = !flip) ? a : b;
        RemapPalette();
    }
    state.counters["entries"] = double(PreviewPalette.size());
    FreePreview();
}
BENCHMARK(BM_RemapAfterGmaChange)->Unit(benchmark::kMillisecond);

void BM_GamutPlot400(benchmark::State& state) {
    LoadSample();
    for (auto _ : state) benchmark::DoNotOptimize(RenderGamutPlot(400, 400, 1));
}
BENCHMARK(BM_GamutPlot400)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zk350

BENCHMARK_MAIN();
