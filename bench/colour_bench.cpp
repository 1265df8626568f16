// Per-colour cost of the appearance model, the RGB road and the lookup
// table, next to LittleCMS's CIECAM02 on the same samples.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Drivers/Gamut/CIECAM97.h"
#include "Drivers/Gamut/COLOR_CONVERSIONS.h"
#include "Drivers/Gamut/GAMUT_TRANSFORM.h"
#include "tools/make_lut/LutInkModel.h"

namespace zk350 {
namespace {

struct Samples {
    std::vector<std::array<int32_t, 3>> rgb;
    std::vector<TTriple> xyz;  // of rgb, relative (Y of white 1)
    std::vector<TTriple> jab;  // of xyz under SourceViewing
    std::vector<TTriple> norm; // normalised J, a, b of jab
};

const Samples& TheSamples() {
    static const Samples s = [] {
        Samples s;
        std::mt19937 rng(350);
        std::uniform_int_distribution<int32_t> channel(0, 255);
        for (int i = 0; i < 4096; ++i) {
            std::array<int32_t, 3> c = {channel(rng), channel(rng), channel(rng)};
            double X, Y, Z, J, a, b, na, nb, nJ;
            RGBToXYZ(c[0], c[1], c[2], X, Y, Z);
            XYZToJab(SourceViewing, X, Y, Z, J, a, b);
            NormaliseJab(J, a, b, na, nb, nJ);
            s.rgb.push_back(c);
            s.xyz.push_back({X, Y, Z});
            s.jab.push_back({J, a, b});
            s.norm.push_back({na, nb, nJ});
        }
        return s;
    }();
    return s;
}

constexpr size_t kMask = 4095;

void CAM97sForwardPerColour(benchmark::State& state) {
    const Samples& s = TheSamples();
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(CAM97sForward(SourceViewing, s.xyz[i++ & kMask]));
}
BENCHMARK(CAM97sForwardPerColour);

void CAM97sInversePerColour(benchmark::State& state) {
    const Samples& s = TheSamples();
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(CAM97sInverse(SourceViewing, s.jab[i++ & kMask]));
}
BENCHMARK(CAM97sInversePerColour);

void CAM97sForwardInversePerColour(benchmark::State& state) {
    const Samples& s = TheSamples();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(CAM97sInverse(SourceViewing, CAM97sForward(SourceViewing, s.xyz[i++ & kMask])));
}
BENCHMARK(CAM97sForwardInversePerColour);


void RGBToJabAndBackPerColour(benchmark::State& state) {
    const Samples& s = TheSamples();
    size_t i = 0;
    for (auto _ : state) {
        const auto& c = s.rgb[i++ & kMask];
        double J, a, b;
        int32_t R, G, B;
        RGBToJab(c[0], c[1], c[2], J, a, b);
        JabToRGB(J, a, b, R, G, B);
        benchmark::DoNotOptimize(R + G + B);
    }
}
BENCHMARK(RGBToJabAndBackPerColour);

void LookupTableQuery(benchmark::State& state) {
    static const auto table = [] {
        auto t = NewGamutTransform();
        const std::vector<uint8_t> image = lutgen::LutFileImage(lutgen::ModelInks);
        std::copy(image.begin() + kLutHeaderSize, image.end(), t->Nodes.begin());
        t->Valid = 1;
        return t;
    }();
    const Samples& s = TheSamples();
    size_t i = 0;
    TLutInks inks{};
    for (auto _ : state) {
        const TTriple& n = s.norm[i++ & kMask];
        GamutTransformLookup(*table, inks, n[0], n[1], n[2]);
        benchmark::DoNotOptimize(inks);
    }
}
BENCHMARK(LookupTableQuery);

// LittleCMS under the same condition: the source space's white, LA 80,
// Yb 20 %, average surround (its XYZ are on a 0..100 scale).
struct LcmsModel {
    cmsHANDLE handle = nullptr;
    std::vector<cmsCIEXYZ> xyz;
    std::vector<cmsJCh> jch;
    LcmsModel() {
        cmsViewingConditions vc{};
        vc.whitePoint = {100 * SourceSpace.CamWhite[0], 100 * SourceSpace.CamWhite[1],
                         100 * SourceSpace.CamWhite[2]};
        vc.Yb = 20;
        vc.La = 80;
        vc.surround = AVG_SURROUND;
        vc.D_value = D_CALCULATE;
        handle = cmsCIECAM02Init(nullptr, &vc);
        for (const TTriple& t : TheSamples().xyz) {
            cmsCIEXYZ x{100 * t[0], 100 * t[1], 100 * t[2]};
            cmsJCh j{};
            cmsCIECAM02Forward(handle, &x, &j);
            xyz.push_back(x);
            jch.push_back(j);
        }
    }
    ~LcmsModel() { cmsCIECAM02Done(handle); }
};

const LcmsModel& Lcms() {
    static const LcmsModel m;
    return m;
}

void LittleCMS_CIECAM02Forward(benchmark::State& state) {
    const LcmsModel& m = Lcms();
    size_t i = 0;
    cmsJCh out{};
    for (auto _ : state) {
        cmsCIECAM02Forward(m.handle, &m.xyz[i++ & kMask], &out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(LittleCMS_CIECAM02Forward);

void LittleCMS_CIECAM02Reverse(benchmark::State& state) {
    const LcmsModel& m = Lcms();
    size_t i = 0;
    cmsCIEXYZ out{};
    for (auto _ : state) {
        cmsCIECAM02Reverse(m.handle, &m.jch[i++ & kMask], &out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(LittleCMS_CIECAM02Reverse);

void LittleCMS_CIECAM02ForwardReverse(benchmark::State& state) {
    const LcmsModel& m = Lcms();
    size_t i = 0;
    cmsJCh jch{};
    cmsCIEXYZ out{};
    for (auto _ : state) {
        cmsCIECAM02Forward(m.handle, &m.xyz[i++ & kMask], &jch);
        cmsCIECAM02Reverse(m.handle, &jch, &out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(LittleCMS_CIECAM02ForwardReverse);

// Keeps each benchmark's CPU time per iteration (one colour) for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nsPerColour;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                nsPerColour[r.benchmark_name()] =
                    r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e9;
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace
}  // namespace zk350

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    zk350::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.nsPerColour;
    const double ours = t["CAM97sForwardInversePerColour"];
    const double theirs = t["LittleCMS_CIECAM02ForwardReverse"];
    if (ours > 0 && theirs > 0) {
        std::printf("\nforward + inverse per colour: CAM97s %.1f ns, LittleCMS CIECAM02 %.1f ns; "
                    "LittleCMS / CAM97s = %.2f\n",
                    ours, theirs, theirs / ours);
        std::printf("targets: CAM97s <= 200 ns (%s), ratio >= 5 (%s)\n", ours <= 200 ? "met" : "missed",
                    theirs / ours >= 5 ? "met" : "missed");
    }
    benchmark::Shutdown();
    return 0;
}
