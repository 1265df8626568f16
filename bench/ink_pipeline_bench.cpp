// ColorToInks per colour with the sample profile and its default GMA set,
// beside LittleCMS's cmsDoTransform on the same colours; and the load of the
// sample profile with its lookup table.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <array>
#include <random>
#include <vector>

#include "Drivers/Gamut/InkPipeline.h"
#include "Drivers/Gamut/ULUT.h"

namespace zk350 {
namespace {

// Must stay a power of two, because the loops wrap their index with kCount - 1 as a mask.
constexpr size_t kCount = 4096;

// Parallel arrays with one entry per colour: rgb and rgbBytes hold the same values in two types,
// as do lab and labValues. Both libraries can thus be timed on identical input without converting
// inside the loop.
struct Colours {
    std::vector<TColorInput> rgb, lab;
    std::vector<std::array<uint8_t, 3>> rgbBytes;
    std::vector<cmsCIELab> labValues;
};

// Built on the first call and shared afterwards. The fixed seed repeats the same colours from run
// to run with the same standard library.
const Colours& TheColours() {
    static const Colours c = [] {
        Colours c;
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> byte(0, 255), light(0, 100), ab(-100, 100);
        for (size_t i = 0; i < kCount; ++i) {
            const std::array<uint8_t, 3> v = {uint8_t(byte(rng)), uint8_t(byte(rng)), uint8_t(byte(rng))};
            c.rgbBytes.push_back(v);
            c.rgb.push_back({double(v[0]), double(v[1]), double(v[2])});
            // Drawn as whole numbers, so the int32_t casts in ColorToInksPerColour lose nothing
            // and both libraries see the same Lab values.
            const double L = light(rng), a = ab(rng), b = ab(rng);
            c.lab.push_back({L, a, b});
            c.labValues.push_back({L, a, b});
        }
        return c;
    }();
    return c;
}

// The static initialiser loads the profile once, however many benchmarks call this; later calls
// return straight away.
void LoadSample() {
    static const bool loaded = [] {
        LoadProfileByName(ZK350_SAMPLE_PROFILE, true, 0.0);
        return true;
    }();
    (void)loaded;
}

// Times one call per colour. The template flag selects both the input array and the colour space
// passed to ColorToInks, so the two always agree.
template <bool Lab>
void ColorToInksPerColour(benchmark::State& state) {
    LoadSample();
    const std::vector<TColorInput>& in = Lab ? TheColours().lab : TheColours().rgb;
    size_t i = 0;
    int32_t k, c, m, y, o, g;
    for (auto _ : state) {
        const TColorInput& v = in[i++ & (kCount - 1)];
        ColorToInks(int32_t(v.V1), int32_t(v.V2), int32_t(v.V3), Lab, k, c, m, y, o, g);
        // Summing the six inks makes each of them needed, so the compiler can't drop the work
        // behind any one.
        benchmark::DoNotOptimize(k + c + m + y + o + g);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ColorToInksPerColour<false>)->Name("ColorToInks/RGB");
BENCHMARK(ColorToInksPerColour<true>)->Name("ColorToInks/Lab");

template <bool Lab>
void ColorsToInksBatch(benchmark::State& state) {
    LoadSample();
    const std::vector<TColorInput>& in = Lab ? TheColours().lab : TheColours().rgb;
    // One row of six bytes per colour, allocated outside the loop and overwritten by every pass.
    std::vector<std::array<uint8_t, 6>> out(kCount);
    for (auto _ : state) {
        ColorsToInks(in.data(), kCount, Lab, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    // One pass converts 4,096 colours, so the count is scaled to make items per second comparable
    // with the per-colour runs.
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(ColorsToInksBatch<false>)->Name("ColorsToInks/RGB");
BENCHMARK(ColorsToInksBatch<true>)->Name("ColorsToInks/Lab");

// LittleCMS: sRGB to Lab and Lab to sRGB, one colour per call, with its
// optimised transforms and without them (the full colour math per colour).
template <bool Lab, bool Optimised>
void LittleCmsPerColour(benchmark::State& state) {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    // LittleCMS otherwise simplifies the pipeline when the transform is created and remembers the
    // last colour. Both are switched off here, so each call does the full calculation.
    const cmsUInt32Number flags = Optimised ? 0 : (cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    // The formats must match the buffers in the loop: TYPE_Lab_DBL is three doubles, as in
    // cmsCIELab, and TYPE_RGB_8 is three packed bytes.
    cmsHTRANSFORM t = Lab ? cmsCreateTransform(lab, TYPE_Lab_DBL, srgb, TYPE_RGB_8,
                                               INTENT_PERCEPTUAL, flags)
                          : cmsCreateTransform(srgb, TYPE_RGB_8, lab, TYPE_Lab_DBL,
                                               INTENT_PERCEPTUAL, flags);
    const Colours& c = TheColours();
    size_t i = 0;
    uint8_t rgbOut[3];
    cmsCIELab labOut;
    for (auto _ : state) {
        const size_t n = i++ & (kCount - 1);
        // Lab is a compile-time constant, so this test adds no branch to the time in an optimised
        // build.
        if (Lab)
            cmsDoTransform(t, &c.labValues[n], rgbOut, 1);
        else
            cmsDoTransform(t, c.rgbBytes[n].data(), &labOut, 1);
        benchmark::DoNotOptimize(rgbOut);
        benchmark::DoNotOptimize(labOut);
    }
    state.SetItemsProcessed(state.iterations());
    // LittleCMS handles are plain C resources, released by hand; each repeat of the benchmark
    // creates its own.
    cmsDeleteTransform(t);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
}
BENCHMARK(LittleCmsPerColour<false, true>)->Name("LittleCMS_cmsDoTransform/sRGB_to_Lab");
BENCHMARK(LittleCmsPerColour<true, true>)->Name("LittleCMS_cmsDoTransform/Lab_to_sRGB");
BENCHMARK(LittleCmsPerColour<false, false>)->Name("LittleCMS_cmsDoTransform/sRGB_to_Lab_unoptimised");
BENCHMARK(LittleCmsPerColour<true, false>)->Name("LittleCMS_cmsDoTransform/Lab_to_sRGB_unoptimised");

void LoadProfileWithLut(benchmark::State& state) {
    // Calls the loader directly, as going through LoadSample would do nothing after the first
    // load.
    for (auto _ : state) LoadProfileByName(ZK350_SAMPLE_PROFILE, true, 0.0);
}
BENCHMARK(LoadProfileWithLut)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zk350

BENCHMARK_MAIN();
