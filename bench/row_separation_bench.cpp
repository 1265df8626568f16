// Row separation of 60-inch rows at 720 dpi (43,200 pixels): ink-coded rows of
// mixed mode bytes (with the preset's ink limit and with one that most
// pixels reach), RGB rows through six per-ink tables, and the scaling of the
// ink rows into the engine's planes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Drivers/Gamut/InkPipeline.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Plugin/RowSeparation.h"
#include "Drivers/Plugin/SeparationTables.h"

namespace {

using namespace zk350;

constexpr int32_t kWidth = 43200;

struct Row {
    std::vector<uint8_t> b1 = std::vector<uint8_t>(kWidth), b2 = b1, b3 = b1, modes = b1;
};

Row InkCodedRow() {
    static const uint8_t kModes[6] = {1, 0x02, 0x04, 0x08, 0x10, 0x20};
    Row r;
    for (int32_t x = 0; x < kWidth; ++x) {
        r.b1[x] = static_cast<uint8_t>(x & 255);
        r.b2[x] = static_cast<uint8_t>((x * 3) & 255);
        r.b3[x] = static_cast<uint8_t>((x * 5) & 255);
        const int32_t band = (x / 7200) % 6;
        r.modes[x] = (x / 3600) % 2 ? kModes[band] : 0x40 | static_cast<uint8_t>(band * 7);
    }
    return r;
}

// Argument: the total ink limit, 0 for the preset's own. A low limit sends
// most three-ink pixels through the limit's fixed-point scaling.
void BM_SeparateInkCodedRow(benchmark::State& state) {
    InitGcrPresets();
    CurrentGcr = GcrPresets[2];
    if (state.range(0) > 0) CurrentGcr.InkLimit = static_cast<int32_t>(state.range(0));
    SetIdentityInkTables();
    AllocRowBuffers(kWidth, 6, 1000);
    const Row r = InkCodedRow();
    for (auto _ : state) {
        SeparateRow(r.b1.data(), r.b2.data(), r.b3.data(), r.modes.data(), kWidth, 5);
        benchmark::DoNotOptimize(InkRows[0][kWidth / 2]);
    }
    state.SetItemsProcessed(state.iterations() * kWidth);
    FreeRowBuffers();
}

void BM_SeparateRgbRow(benchmark::State& state) {
    for (int32_t j = 0; j < 6; ++j) {
        InkTables[j] = std::make_unique<uint8_t[]>(kLutCells);
        for (int32_t c = 0; c < kLutCells; ++c) InkTables[j][c] = static_cast<uint8_t>(c * 7 + j);
    }
    AllocRowBuffers(kWidth, 6, 1000);
    const Row r = InkCodedRow();
    for (auto _ : state) {
        SeparateRow(r.b1.data(), r.b2.data(), r.b3.data(), nullptr, kWidth, 1);
        benchmark::DoNotOptimize(InkRows[0][kWidth / 2]);
    }
    state.SetItemsProcessed(state.iterations() * kWidth);
    FreeRowBuffers();
    FreeColorLUT();
}

void BM_ScaleRowsIntoPlanes(benchmark::State& state) {
    const int32_t source = static_cast<int32_t>(state.range(0));
    AllocRowBuffers(source, 6, 1000);
    std::vector<std::vector<uint8_t>> planes(8, std::vector<uint8_t>(kWidth + 8));
    uint8_t* p[8];
    for (int i = 0; i < 8; ++i) p[i] = planes[i].data();
    for (auto _ : state) {
        ScaleRowsIntoPlanes(p, 8, kWidth);
        benchmark::DoNotOptimize(planes[0][kWidth / 2]);
    }
    state.SetItemsProcessed(state.iterations() * kWidth);
    FreeRowBuffers();
}

BENCHMARK(BM_SeparateInkCodedRow)->Arg(0)->Arg(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SeparateRgbRow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScaleRowsIntoPlanes)->Arg(kWidth)->Arg(14400)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
