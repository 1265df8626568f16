// The gamut mapping editor's hot paths on the sample profile, with their
// targets: the L/C plane repaint (5 ms), a graph drag move with its graph,
// plane and text (8 ms), the hue plane (40 ms; 100 ms mapped), the per-pixel
// preview of 320 x 320 (600 ms), CRT (150 ms), one smoothing pass (50 us),
// INSPECT (5 ms) and Write to Profile (20 ms).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Drivers/Gamut/IMAGE_PREVIEW.h"
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Gamut/USEGMENT.h"
#include "Drivers/GamutTools/GmaEditorState.h"
#include "Drivers/GamutTools/Tfmakegma.h"
#include "Platform/Beep.h"
#include "Platform/MessageBox.h"

namespace zk350 {
namespace {

// Set by main to the temporary copy of the profile before any benchmark runs.
std::string g_profile;

// The ramps divide by the full size and so stop short of 255: at width 64 the last column gives 63
// * 255 / 64 = 251. Blue is the low byte of x * y, which adds fine detail.
QImage Picture(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, (x * y) & 0xFF));
    return image;
}

// Member order matters: the responder and the beep recorder are declared before the window, so
// they exist before it is built and are destroyed after it. The constructor body then loads the
// profile and shows the window.
struct Editor {
    Editor() {
        LoadProfileByName(g_profile, true, 0);
        w.SetProfilePath(g_profile);
        w.SetTestImage(Picture(64, 48));
        w.show();
        // Delivers the pending show and paint events now, so that they don't fall into the first
        // timed pass.
        QApplication::processEvents();
    }
    // Answers each request with Yes, so a confirmation neither waits for a user nor cancels the
    // action being timed.
    ScopedMessageResponder answers{[](const MessageRequest&) { return MsgResult::Yes; }};
    ScopedBeepRecorder beeps;
    Tfmakegma w;
};

void BM_LCPlaneRepaint(benchmark::State& state) {
    Editor e;
    for (auto _ : state) e.w.RepaintPlane();
}
BENCHMARK(BM_LCPlaneRepaint)->Unit(benchmark::kMillisecond);

void BM_GraphDragMove(benchmark::State& state) {
    Editor e;
    // These globals put the editor in the middle of a drag of point 3 without a mouse press, so
    // the moves below count as drag steps.
    HotHuePoint = 3;
    HueDragging = true;
    int y = 20;
    for (auto _ : state) {
        e.w.P1MouseMove(100, y, false);
        // Alternating between 20 and 120 makes the point travel in each pass instead of staying
        // where it is.
        y = y == 20 ? 120 : 20;
    }
    // The flag is global and outlives this Editor, so it is cleared for the benchmarks that
    // follow.
    HueDragging = false;
}
BENCHMARK(BM_GraphDragMove)->Unit(benchmark::kMillisecond);

void BM_HuePlane(benchmark::State& state) {
    Editor e;
    // Set before the loop, so whatever the toggle itself triggers is not timed.
    e.w.dshowmapped->setChecked(state.range(0) != 0);
    for (auto _ : state) e.w.DrawHuePlane(1.0);
}
BENCHMARK(BM_HuePlane)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PixelPreview320(benchmark::State& state) {
    Editor e;
    // Replaces the constructor's 64 x 48 picture: 102,400 pixels instead of 3,072.
    e.w.SetTestImage(Picture(320, 320));
    e.w.DrawPreview->setChecked(true);
    for (auto _ : state) e.w.DrawPixelPreview();
}
BENCHMARK(BM_PixelPreview320)->Unit(benchmark::kMillisecond);

void BM_CRT(benchmark::State& state) {
    for (auto _ : state) BuildSourceGamut();
}
BENCHMARK(BM_CRT)->Unit(benchmark::kMillisecond);

void BM_SmoothingPass(benchmark::State& state) {
    LoadProfileByName(g_profile, false, 0);
    // -45 degrees in radians, about -0.785.
    const float threshold = static_cast<float>(-45 * kGbdPi / 180);
    int row = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SmoothHueRow(row, PrinterGamut, threshold));
        // Wraps at kGbdSegments, so successive passes go through the rows in turn and the mean
        // isn't tied to a single row.
        row = (row + 1) % kGbdSegments;
    }
}
BENCHMARK(BM_SmoothingPass)->Unit(benchmark::kMicrosecond);

void BM_Inspect(benchmark::State& state) {
    Editor e;
    for (auto _ : state) e.w.DSHOWLUTClick();
}
BENCHMARK(BM_Inspect)->Unit(benchmark::kMillisecond);

void BM_WriteToProfile(benchmark::State& state) {
    Editor e;
    for (auto _ : state) e.w.SpeedButton7Click();
}
BENCHMARK(BM_WriteToProfile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zk350

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    // A copy of the sample profile beside the module, which the writes change.
    const std::string module = ZK350_MODULE_PATH;
    // Keeps the module's folder with its trailing slash. Without a slash rfind returns npos, npos
    // + 1 wraps to 0, and the path becomes relative to the working directory.
    const std::filesystem::path sample =
        std::filesystem::path(module.substr(0, module.rfind('/') + 1)) / "Profiles" / "ZK350_Sample.icc";
    const std::filesystem::path folder = config.path().toStdString();
    std::filesystem::copy_file(sample, folder / "ZK350_Sample.icc");
    // The table has to sit beside the profile under the same stem. The extension is replaced on a
    // temporary path, so sample itself is unchanged; copy_file throws if either source is absent.
    std::filesystem::copy_file(std::filesystem::path(sample).replace_extension(".LUT"), folder / "ZK350_Sample.LUT");
    zk350::g_profile = (folder / "ZK350_Sample.icc").string();
    // Qt removes the arguments it recognises from argc and argv, and the benchmark library then
    // parses what is left.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
