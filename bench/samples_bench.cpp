// The GMA samples wizard and the colour charts: the printed chart (810 x
// 1035, Lab; target 30 ms or less), a repaint of the chart preview from its
// cache (2 ms), a sheet of 12 tiles from a 320 x 240 preview (300 ms) and the
// layout recomputed (1 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>
#include <vector>

#include "Drivers/Dialogs/ColorChart.h"
#include "Drivers/Dialogs/SamplesLayout.h"
#include "Drivers/Dialogs/SamplesSheet.h"
#include "Drivers/Dialogs/Tfcolchart.h"
#include "Drivers/Gamut/IMAGE_PREVIEW.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/ULUT.h"
#include "Platform/Bitmap.h"

namespace zk350 {
namespace {

const std::string kProfile = ZK350_SAMPLE_PROFILE;

void BM_PrintedColorChart(benchmark::State& state) {
    LoadProfileByName(kProfile, false, 0);
    for (auto _ : state) {
        // A new list for each pass, so that entries from earlier charts cannot pile up in it.
        std::vector<std::string> list;
        BitmapPtr chart = BuildColorChart(810, 1035, "bench", 0.47, &list, true);
        benchmark::DoNotOptimize(chart.get());
    }
    FreeProfile();
}
BENCHMARK(BM_PrintedColorChart)->Unit(benchmark::kMillisecond);

void BM_ChartPreviewRepaint(benchmark::State& state) {
    LoadProfileByName(kProfile, false, 0);
    Tfcolchart window;
    window.show();
    // The first painting happens here, outside the loop, so the passes measure repaints and not
    // the first drawing.
    QApplication::processEvents();
    for (auto _ : state) {
        window.PPaint();
        // repaint() paints at once, whereas update() would only queue an event that nothing in
        // this loop handles.
        window.P->repaint();
    }
    FreeProfile();
}
BENCHMARK(BM_ChartPreviewRepaint)->Unit(benchmark::kMillisecond);

void BM_SampleSheetOf12Tiles(benchmark::State& state) {
    LoadProfileByName(kProfile, false, 0);
    BitmapPtr image = MakeBitmap(320, 240, 24);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
            uint8_t* px = RowOf(*image, y) + 3 * x;
            // Dividing by 319, the last column, makes the ramp run from 0 to exactly 255; the rows
            // do the same with 239.
            px[0] = uint8_t(x * 255 / 319);
            px[1] = uint8_t(y * 255 / 239);
            // The sum wraps at 256: x = 200 and y = 100 give 300, stored as 44. This adds diagonal
            // edges to the smooth ramps.
            px[2] = uint8_t((x + y) & 0xFF);
        }
    // The tiles are drawn from this quantized image, so it has to be in place before the first
    // sheet; done once, it stays out of the measured time.
    QuantizePreviewImage(image.get(), 500, 0);
    std::vector<TGMASettings> sets(12);
    for (int i = 0; i < 12; ++i) {
        InitGMARecord(sets[i]);
        // The values run from 0.1 to 0.65 in steps of 0.05, so no two tiles share a set.
        sets[i].Global[2] = 0.1 + 0.05 * i;
    }
    // The 320, 240 and 12 repeat the size of the image and the number of sets above and must
    // change along with them.
    const TSamplesLayout layout = ComputeSamplesLayout({25.4, 12.7, 1200, 320, 240, false, 12});
    TSampleSheetRequest request;
    request.Layout = &layout;
    // The request stores pointers, so sets must not be resized and layout must live until the last
    // sheet is built. The loop variable has to be a reference: the address of a copy would dangle.
    for (const auto& s : sets) request.Sets.push_back(&s);
    request.Title = "[bench]  now";
    for (auto _ : state) {
        BitmapPtr sheet = BuildSamplesSheet(request);
        benchmark::DoNotOptimize(sheet.get());
    }
    // Both are global state; clearing them keeps the image and the profile from carrying over into
    // the next benchmark.
    ClearPreviewImage();
    FreeProfile();
}
BENCHMARK(BM_SampleSheetOf12Tiles)->Unit(benchmark::kMillisecond);

void BM_SamplesLayout(benchmark::State& state) {
    for (auto _ : state) {
        const TSamplesLayout l = ComputeSamplesLayout({25.4, 12.7, 200, 320, 240, true, 40});
        benchmark::DoNotOptimize(ThumbnailRects(l, 75).size());
    }
}
BENCHMARK(BM_SamplesLayout)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zk350

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir config;
    // The variable is set before the QApplication and the benchmarks, so configuration looked up
    // later falls in the temporary folder.
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
