// The GMA window list, the parameter graph and the calibration window:
// a window file of 20 thumbnails read, rendered and tiled (target 300 ms or
// less), one drag move among 50 thumbnails (2 ms), tiling 50 (10 ms), the
// calibration Preview (20 ms), one gamma-bar move (2 ms), the graph at
// 310 x 200 (3 ms) and 1920 x 1080 (15 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <string>

#include "Drivers/Gamut/IMAGE_PREVIEW.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/GamutTools/ColorGraphPaint.h"
#include "Drivers/GamutTools/GmaFiles.h"
#include "Drivers/GamutTools/GmaWindowLayout.h"
#include "Drivers/GamutTools/TFCRTSET.h"
#include "Drivers/GamutTools/TFWINDOWHOLDER.h"
#include "Platform/Bitmap.h"
#include "Platform/MessageBox.h"
#include "Platform/ScrollBar.h"
#include "Platform/ShortString.h"

namespace zk350 {
namespace {

// Not owned: it points at a local of main, set before the benchmarks run and valid until main
// returns.
QTemporaryDir* g_folder = nullptr;

// A photo-sized preview: 320 x 213 pixels of smooth colour.
void MakePreview() {
    // The preview is shared by the benchmarks, so whichever runs first builds it and the others
    // reuse it.
    if (PreviewExists()) return;
    BitmapPtr b = MakeBitmap(480, 320, 24);
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 480; ++x) {
            uint8_t* p = RowOf(*b, y) + 3 * x;
            // Dividing by 479 and 319, the last column and row, lets both ramps reach 255. The
            // third channel wraps: x + y = 300 gives 44.
            p[0] = uint8_t(x * 255 / 479), p[1] = uint8_t(y * 255 / 319), p[2] = uint8_t((x + y) % 256);
        }
    LoadPreviewImage(b.get(), 320, 320);
}

// Makes settings that differ by n, so the windows don't all show the same curves. Global[1] grows
// from 0.5 to 0.88 over 20 sets and to 1.48 over 50; the sector values cycle through 0 to 0.06.
TGMASettings Set(int n) {
    TGMASettings g{};
    InitGMARecord(g);
    WriteShortString(g.Desc, "Set " + std::to_string(n));
    g.Global[1] = 0.5 + n * 0.02;
    for (int s = 0; s < 12; ++s) g.Sectors[s].Params[0] = 0.01 * ((s + n) % 7);
    return g;
}

void BM_OpenGmwOf20(benchmark::State& state) {
    MakePreview();
    const std::string file = g_folder->filePath("twenty.gmw").toStdString();
    std::vector<TGMASettings> sets;
    for (int n = 0; n < 20; ++n) sets.push_back(Set(n));
    ProfileFileName = "Sample.icc";
    // Written once before the loop, so the timing covers opening the file but not creating it.
    WriteGMAWindowFile(file, sets, ProfileFileName);
    ScopedMessageResponder answers;
    TFWINDOWHOLDER list(nullptr, nullptr);
    list.show();
    for (auto _ : state) list.OpenGMAWindows(file);
}
BENCHMARK(BM_OpenGmwOf20)->Unit(benchmark::kMillisecond);

void BM_DragMoveAmong50(benchmark::State& state) {
    std::vector<TLayoutRect> others;
    // Five columns by ten rows on a 170 x 120 pitch. The 162 x 108 rectangles leave gaps of 8 and
    // 12 pixels; k = 7 lands at (340, 120).
    for (int k = 0; k < 50; ++k) others.push_back({(k % 5) * 170, (k / 5) * 120, 162, 108});
    int step = 0;
    for (auto _ : state) {
        // The dragged rectangle moves one pixel both ways per pass. x wraps after 400 steps and y
        // after 300, so the positions repeat after 1,200 passes.
        const TLayoutRect r = SnapRect({100 + step % 400, 80 + step % 300, 162, 108}, others, {300, 200});
        benchmark::DoNotOptimize(r);
        ++step;
    }
}
BENCHMARK(BM_DragMoveAmong50)->Unit(benchmark::kMicrosecond);

void BM_TileOf50(benchmark::State& state) {
    MakePreview();
    TFWINDOWHOLDER list(nullptr, nullptr);
    list.show();
    const QImage picture(320, 213, QImage::Format_RGB32);
    for (int n = 0; n < 50; ++n) list.AddGMAWindow(picture, Set(n));
    for (auto _ : state) list.Tile();
}
BENCHMARK(BM_TileOf50)->Unit(benchmark::kMillisecond);

void BM_CalibrationPreview(benchmark::State& state) {
    MakePreview();
    TFCRTSET window;
    window.show();
    // Calling the click handler directly leaves mouse events and the event loop out of the time.
    for (auto _ : state) window.DUPDATEClick();
}
BENCHMARK(BM_CalibrationPreview)->Unit(benchmark::kMillisecond);

void BM_GammaBarMove(benchmark::State& state) {
    TFCRTSET window;
    window.show();
    int level = 100;
    for (auto _ : state) {
        // Switching between 100 and 101 makes each pass a real one-step change, not a repeat of
        // the value already set.
        window.SCR->setValue(level);
        level = level == 100 ? 101 : 100;
    }
}
BENCHMARK(BM_GammaBarMove)->Unit(benchmark::kMicrosecond);

void BM_ColorGraph(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    // The hue strip takes 17 rows out of the requested height: 310 x 200 becomes a 310 x 183 graph
    // and a 310 x 17 strip.
    QImage graph(w, h - 17, QImage::Format_RGB32), strip(w, 17, QImage::Format_RGB32);
    const TGMASettings g = Set(3);
    for (auto _ : state) {
        // The canvases are made and destroyed in every pass, so their set-up counts towards the
        // time; the images they draw on are allocated once.
        TGdiCanvas a(graph), b(strip);
        PaintColorGraph(a, g, 4);
        PaintHueStrip(b);
    }
}
BENCHMARK(BM_ColorGraph)->Args({310, 200})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zk350

int main(int argc, char** argv) {
    // Qt picks its platform plugin when QApplication is built, so this must come first. A platform
    // already set by the caller is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir folder;
    zk350::g_folder = &folder;
    // Settings and host files go to the temporary folder, which QTemporaryDir deletes at the end.
    // As app is declared later, it is destroyed before the folder goes.
    setenv("XDG_CONFIG_HOME", folder.path().toLocal8Bit().constData(), 1);
    setenv("ZK350_HOST_FOLDER", folder.path().toLocal8Bit().constData(), 1);
    // QApplication keeps references to its argc and argv, so they must outlive it. Giving it a
    // list of its own leaves the real arguments untouched for the benchmark library.
    static int qtArgc = 1;
    static char qtName[] = "gamut_tools_bench";
    static char* qtArgv[] = {qtName, nullptr};
    QApplication app(qtArgc, qtArgv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
