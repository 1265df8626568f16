// The whole engine row for a 60-inch roll at 720 dpi: planes filled, screened,
// split, packed, PackBits-compressed and written to a sink that keeps nothing.
// Figures: rows/s per configuration.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Drivers/Print/HalftoneScreens.h"
#include "Drivers/Print/TPrintEngine_Multi.h"
#include "Drivers/Print/uprintUtils.h"
#include "Platform/Spooler.h"

namespace {

using namespace zk350;

constexpr int32_t kWidth = 60 * 720;

// args: ink set, screening method, dot style
void BM_EngineRow(benchmark::State& state) {
    const auto inkSet = static_cast<int32_t>(state.range(0));
    const auto method = static_cast<int32_t>(state.range(1));
    const auto dotStyle = static_cast<int32_t>(state.range(2));

    auto engine = NewPrintEngine<TPrintEngine_Multi>();
    auto sink = std::make_unique<TNullSpoolSink>();
    TNullSpoolSink* nullSink = sink.get();
    engine->SetSpoolSink(std::move(sink));
    engine->DotStyle = dotStyle;
    engine->SetInkSet(inkSet);
    LoadHalftoneScreen(method);
    engine->SetDitherMode(method);
    BuildNoiseTable(5);
    engine->RasterWidth = kWidth;
    engine->RasterHeight = 1 << 20;
    engine->CreatePlaneBuffers(engine->Channels, engine->BitsPerPixel, kWidth, method == 0);
    engine->SetupChannels();
    const double angles[8] = {15, 75, 0, 45, 30, 60, 0, 0};
    engine->SetScreenAngles(angles);
    if (!engine->OpenPrinter(0, "bench", "null")) {
        state.SkipWithError("no sink");
        return;
    }
    engine->StartDoc();

    // Source rows: ramps of different phase per plane, as a photo's inks would vary.
    const int32_t planes = engine->Channels;
    std::vector<std::vector<uint8_t>> source(static_cast<size_t>(planes), std::vector<uint8_t>(kWidth));
    for (int32_t p = 0; p < planes; ++p)
        for (int32_t x = 0; x < kWidth; ++x)
            source[p][x] = static_cast<uint8_t>(255 - ((x / 64 + p * 37) % 256));

    TPlaneBuffers& buffers = *engine->Planes;
    for (auto _ : state) {
        engine->ClearPlaneBuffers();
        for (int32_t p = 0; p < planes; ++p)
            if (buffers.ChannelFlags[p] & (kFlagLevelsA | kFlagLevelsB))
                std::memcpy(buffers.PlaneRows[p].data(), source[p].data(), kWidth);
        buffers.Direction = -buffers.Direction;
        engine->PrintRow(buffers);
    }
    engine->EndDoc();
    engine->ClosePrinter();
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
    state.counters["planes"] = planes;
    state.counters["bytes/row"] =
        static_cast<double>(nullSink->BytesTaken) / static_cast<double>(state.iterations() + 1);
}

// 4 planes (CMYK), 6 planes (CMYK_OrGr, and CMYK_LCLM with splits), 8 planes
// (CMYK_OrGrRB); error diffusion (0) and a threshold screen (2), 1 and 2 bits.
BENCHMARK(BM_EngineRow)
    ->ArgNames({"inkset", "method", "dotstyle"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({2, 0, 0})
    ->Args({5, 0, 0})
    ->Args({0, 2, 0})
    ->Args({1, 2, 0})
    ->Args({5, 2, 0})
    ->Args({1, 0, 3})
    ->Args({4, 0, 3})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
