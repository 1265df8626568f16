// The soft-proof window's hot paths on the sample profile, with their
// targets: opening to the painted window (300 ms), a colour-page slider move
// without a remap (10 ms), a slider release, button or thumbnail click to the
// repainted 320 x 320 proof (20 ms), the gamut preview with its shading
// (40 ms), Add All over the profile's four print modes (200 ms), and the
// reload after the editor to the repainted proof (50 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Drivers/Gamut/IMAGE_PREVIEW.h"
#include "Drivers/Gamut/PreviewImage.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/GamutTools/TFPREVIEWGMA.h"
#include "Drivers/GamutTools/TFWINDOWHOLDER.h"
#include "Platform/Bitmap.h"
#include "Platform/MessageBox.h"
#include "Platform/PaintBox.h"
#include "Platform/ScrollBar.h"

namespace zk350 {
namespace {

std::string g_profile;

void UsePreview() {
    BitmapPtr image = MakeBitmap(480, 480, 24);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 480; ++x) {
            uint8_t* p = RowOf(*image, y) + 3 * x;
            // Column 479 gives exactly 255, so the ramps cover the full byte range; the third
            // channel keeps the low byte of x * y, which adds fine, irregular detail.
            p[0] = static_cast<uint8_t>(x * 255 / 479);
            p[1] = static_cast<uint8_t>(y * 255 / 479);
            p[2] = static_cast<uint8_t>((x * y) & 0xFF);
        }
    SetPreviewImage(image.get());
}

struct Window {
    // The profile and the preview image are in place before the window gets its settings and is
    // shown. Handling the events at the end finishes the first painting, so a benchmark that makes
    // a Window before its loop does not time the opening.
    Window() {
        LoadProfileByName(g_profile, false, 0);
        UsePreview();
        TGMASettings g{};
        InitGMARecord(g);
        w.SetGMA(g, false);
        w.show();
        QApplication::processEvents();
    }
    // Declared before w, so it exists while the window is constructed and is destroyed after it.
    // It answers No to every message, and none can wait for a user.
    ScopedMessageResponder answers{[](const MessageRequest&) { return MsgResult::No; }};
    TFPREVIEWGMA w;
};

void BM_OpenToPaintedWindow(benchmark::State& state) {
    // The profile and the image are loaded here and not through the Window struct, which would put
    // their loading into each timed pass.
    LoadProfileByName(g_profile, false, 0);
    UsePreview();
    TGMASettings g{};
    InitGMARecord(g);
    for (auto _ : state) {
        TFPREVIEWGMA w;
        w.SetGMA(g, false);
        w.show();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_OpenToPaintedWindow)->Unit(benchmark::kMillisecond);

void BM_ColourSliderMove(benchmark::State& state) {
    Window e;
    e.w.dcolorClick();
    // The value 15 gives 15 x 15 = 225 patches, drawn twice.
    e.w.ScrollBar1->setValue(15);  // 2 x 225 patches
    int v = 0;
    // The slider goes through -93, -86 and so on within -100 to 99. Because 7 and 200 share no
    // factor, all 200 positions come up before one repeats, so every pass is a real move.
    for (auto _ : state) e.w.ScrollBar2->setValue((v = (v + 7) % 200) - 100);
}
BENCHMARK(BM_ColourSliderMove)->Unit(benchmark::kMillisecond);

void BM_SliderReleaseToProof(benchmark::State& state) {
    Window e;
    // The handler is called directly with the slider left where it is, so the pass holds the work
    // done on release and no move.
    for (auto _ : state) e.w.ScrollBar2Scroll();
}
BENCHMARK(BM_SliderReleaseToProof)->Unit(benchmark::kMillisecond);

void BM_ThumbnailClickToProof(benchmark::State& state) {
    Window e;
    // A copy, so that SetGMA is not handed a reference to the global set itself.
    TGMASettings g = CurrentGMA;
    for (auto _ : state) e.w.SetGMA(g);
}
BENCHMARK(BM_ThumbnailClickToProof)->Unit(benchmark::kMillisecond);

void BM_GamutPreviewShaded(benchmark::State& state) {
    Window e;
    // The page is switched before the loop; the passes then time the repaint of P8 alone.
    e.w.dadvancedClick();
    for (auto _ : state) e.w.P8->Repaint();
}
BENCHMARK(BM_GamutPreviewShaded)->Unit(benchmark::kMillisecond);

void BM_AddAll(benchmark::State& state) {
    Window e;
    for (auto _ : state) {
        // Without this the windows added by earlier passes would pile up and each pass would start
        // from a different state. The clearing is part of the measured time.
        ClearGMAWindows();
        e.w.DADDALLClick();
    }
}
BENCHMARK(BM_AddAll)->Unit(benchmark::kMillisecond);

void BM_ReloadAfterEditor(benchmark::State& state) {
    Window e;
    for (auto _ : state) {
        // The steps follow one another: the profile is read again, the print modes are listed from
        // it, and only then is the current set applied to the window.
        LoadGMAProfile(ProfileFileName);
        e.w.LoadPrintModes();
        e.w.SetGMA(CurrentGMA, false);
    }
}
BENCHMARK(BM_ReloadAfterEditor)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zk350

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    const std::string module = ZK350_MODULE_PATH;
    // Must be set before the benchmarks run, since each of them loads the profile by this path.
    // The folder part keeps its slash, so Profiles/ is looked for beside the module.
    zk350::g_profile = module.substr(0, module.rfind('/') + 1) + "Profiles/ZK350_Sample.icc";
    QApplication app(argc, argv);
    // QApplication has already taken its own options out of argc and argv, so the library parses
    // what is left.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
