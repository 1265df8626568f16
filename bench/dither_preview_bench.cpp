// The settings window's dither preview: the 155 x 155 sample screened in four
// channels, rebuilt on every change of the page (target: 50 ms or less).
#include <benchmark/benchmark.h>

#include "Drivers/Dialogs/SettingsPages.h"
#include "Drivers/Print/uprintcontroller.h"

namespace zk350 {
namespace {

void BM_DitherPreview(benchmark::State& state) {
    TPluginSettings block{};
    SetPrinterDefaults(block);
    block.DitherType = static_cast<int32_t>(state.range(0));
    block.NoiseAmount = 8;
    const TRgbPicture sample = DefaultDitherSample(155);
    for (auto _ : state) benchmark::DoNotOptimize(RenderDitherPreview(sample, block, false));
    state.SetLabel(DitherMethodTexts[static_cast<size_t>(state.range(0))].Name);
}
BENCHMARK(BM_DitherPreview)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zk350
BENCHMARK_MAIN();
