// Boundary queries and the gamut mapping: per call, and the whole mapping of
// a 65 x 65 x 65 grid of colours as a table build makes it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Drivers/Gamut/GamutMapping.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/USEGMENT.h"

namespace zk350 {
namespace {

// Ellipsoid boundaries whose chroma varies with hue, every cell filled.
void MakeBoundary(TGamutGrid& grid, double rc, double top, double bottom, double wobble) {
    ResetGamutGrid(grid, 1.0f);
    for (int i = 0; i < kGbdSegments; ++i)
        for (int j = 0; j < kGbdSegments; ++j) {
            const double h = SectorCentreHue(i), e = BandCentreElevation(j);
            // Elevation 0 counts as the upper half. The two halves share the chroma axis but have
            // their own lightness axis, so they meet at the equator without a step.
            const double rl = e >= 0 ? top : bottom;
            // Polar form of an ellipse: the radius is 1 / sqrt((cos e / chroma)^2 + (sin e /
            // lightness)^2). The chroma axis swings three times around the hue circle; with rc 60
            // and wobble 0.15 it runs from 51 to 69. Keep wobble below 1, or the axis reaches
            // zero.
            const double ce = std::cos(e) / (rc * (1 + wobble * std::sin(3 * h))),
                         se = std::sin(e) / rl;
            const TGamutPoint p = SphericalToLab(h, e, 1.0 / std::sqrt(ce * ce + se * se));
            TGamutCell& c = grid.Cell(i, j);
            c.L = float(p.L), c.A = float(p.A), c.B = float(p.B), c.Count = 1;
        }
}

// Fills the global boundaries, black levels and mapping record that the queries work on, so each
// benchmark calls it before its timed loop. MapSourceGamut comes last, once all of these are in
// place.
void SetUpGamuts(int method) {
    MakeBoundary(PrinterGamut, 60, 50, 42, 0.15);
    MakeBoundary(SourceGamut, 95, 50, 45, 0.25);
    PrinterBlackL = 8;
    SourceBlackL = 5;
    InitGMARecord(CurrentGMA);
    CurrentGMA.Method = method;
    for (int n = 0; n < 12; ++n) {
        CurrentGMA.Sectors[n].Params[0] = 0.05 * std::sin(n);  // small hue shifts
        CurrentGMA.Sectors[n].Params[3] = 0.1 * std::cos(n);
        CurrentGMA.Sectors[n].Params[5] = 0.1;
    }
    LCMapEnabled = true;
    MapSourceGamut();
}

struct Ray {
    double hue, elevation, radius;
};

// Both 37 and 91 are odd, so modulo 1024 each visits every step once, and neighbouring rays point
// far apart. Hue stays within ±3.1 and elevation within ±1.3, short of ±pi and ±pi/2; radius runs
// from 5 to 64. For k = 1 the ray is about (-2.876, -1.069, 6).
std::vector<Ray> Rays() {
    std::vector<Ray> rays;
    for (int k = 0; k < 1024; ++k)
        rays.push_back({-3.1 + 6.2 * ((k * 37) % 1024) / 1024.0, -1.3 + 2.6 * ((k * 91) % 1024) / 1024.0,
                        5.0 + (k % 60)});
    return rays;
}

void BM_BoundaryDistanceOnLine(benchmark::State& state) {
    SetUpGamuts(0);
    const std::vector<Ray> rays = Rays();
    size_t k = 0;
    for (auto _ : state) {
        // The mask stands in for a modulo and holds only while Rays returns exactly 1024 entries.
        const Ray& r = rays[k++ & 1023];
        benchmark::DoNotOptimize(
            BoundaryDistanceOnLine(PrinterGamut, r.hue, r.elevation, r.radius, 50, PrinterBlackL));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BoundaryDistanceOnLine);

void BM_BoundaryPointAtHue(benchmark::State& state) {
    SetUpGamuts(0);
    const std::vector<Ray> rays = Rays();
    size_t k = 0;
    for (auto _ : state) {
        const Ray& r = rays[k & 1023];
        // k advances here, after the ray was picked, so index and ray come from the same count.
        benchmark::DoNotOptimize(BoundaryPointAtHue(int(k++ % 21), PrinterGamut, r.hue));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BoundaryPointAtHue);

// 65 points make 64 equal steps, so both ends are hit exactly. From -128 to 128 the step is 4 and
// entry 32 is 0, which puts the neutral axis on the grid.
std::vector<double> GridAxis(double lo, double hi) {
    std::vector<double> v;
    for (int i = 0; i < 65; ++i) v.push_back(lo + (hi - lo) * i / 64.0);
    return v;
}

void BM_ApplyGMA(benchmark::State& state) {
    SetUpGamuts(int(state.range(0)));
    const std::vector<double> J = GridAxis(0, 100), ab = GridAxis(-128, 128);
    size_t k = 0;
    for (auto _ : state) {
        // Lightness and b both repeat every 65 calls while a moves on once per 65, giving 4,225
        // distinct colours. For k = 1 the colour is (1.5625, -128, -100).
        double j = J[k % 65], a = ab[(k / 65) % 65], b = ab[(k * 7) % 65];
        ++k;
        ApplyGMA(j, a, b);
        benchmark::DoNotOptimize(j + a + b);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ApplyGMA)->Arg(0)->Arg(1)->ArgName("method");

// The whole grid, once per iteration; "per_colour" is the time per colour.
void BM_MapGrid65(benchmark::State& state) {
    SetUpGamuts(int(state.range(0)));
    const std::vector<double> J = GridAxis(0, 100), ab = GridAxis(-128, 128);
    for (auto _ : state) {
        double sum = 0;
        for (double j0 : J)
            for (double a0 : ab)
                for (double b0 : ab) {
                    // ApplyGMA hands its result back through its arguments. Working copies keep j0
                    // and a0 intact for the inner loops that reuse them.
                    double j = j0, a = a0, b = b0;
                    ApplyGMA(j, a, b);
                    sum += j + a + b;
                }
        benchmark::DoNotOptimize(sum);
    }
    const double colours = 65.0 * 65 * 65;
    state.SetItemsProcessed(int64_t(state.iterations() * colours));
    // The rate multiplies by the iterations and divides by the time; kInvert turns colours per
    // second into seconds per colour. A pass of 274.6 ms over 274,625 colours reads as 1 us.
    state.counters["per_colour"] = benchmark::Counter(
        colours, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MapGrid65)->Arg(0)->Arg(1)->ArgName("method")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zk350

BENCHMARK_MAIN();
