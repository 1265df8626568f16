// Per-colour cost of the appearance model, the RGB road and the lookup
// table, next to LittleCMS's CIECAM02 on the same samples.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Drivers/Gamut/CIECAM97.h"
#include "Drivers/Gamut/COLOR_CONVERSIONS.h"
#include "Drivers/Gamut/GAMUT_TRANSFORM.h"
#include "tools/make_lut/LutInkModel.h"

namespace zk350 {
namespace {

// The vectors run in parallel: index i is the same colour at each stage, so a benchmark can start
// from the stage it needs without timing the ones before it.
struct Samples {
    std::vector<std::array<int32_t, 3>> rgb;
    std::vector<TTriple> xyz;  // of rgb, relative (Y of white 1)
    std::vector<TTriple> jab;  // of xyz under SourceViewing
    std::vector<TTriple> norm; // normalised J, a, b of jab
};

const Samples& TheSamples() {
    static const Samples s = [] {
        Samples s;
        // The fixed seed gives the same colours on each run with the same standard library, which
        // keeps timings comparable.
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
            // NormaliseJab gives a and b before J; the triple keeps that order, and
            // LookupTableQuery passes it on unchanged.
            s.norm.push_back({na, nb, nJ});
        }
        return s;
    }();
    return s;
}

// One less than the sample count, which must stay a power of two: masking then wraps the index
// without a division, as 4096 & 4095 is 0. Change it together with the loop in TheSamples.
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
    // Starts from the precomputed appearance values, so no forward conversion is timed here.
    for (auto _ : state) benchmark::DoNotOptimize(CAM97sInverse(SourceViewing, s.jab[i++ & kMask]));
}
BENCHMARK(CAM97sInversePerColour);

// The inverse takes the forward result directly, so the figure covers a full round trip. main
// looks this benchmark up by its name, so a rename must be made there too.
void CAM97sForwardInversePerColour(benchmark::State& state) {
    const Samples& s = TheSamples();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(CAM97sInverse(SourceViewing, CAM97sForward(SourceViewing, s.xyz[i++ & kMask])));
}
BENCHMARK(CAM97sForwardInversePerColour);

// The batch entry points, 256 colours a call; time per colour from the
// items processed.
constexpr size_t kBlock = 256;

// With both flags set the block makes the round trip through middle; with one flag only that
// direction runs, straight into out.
template <bool kForward, bool kInverse>
void CAM97sBatch(benchmark::State& state) {
    const Samples& s = TheSamples();
    std::vector<TTriple> middle(kBlock), out(kBlock);
    size_t start = 0;
    for (auto _ : state) {
        if (kForward && kInverse) {
            CAM97sForwardBatch(SourceViewing, s.xyz.data() + start, middle.data(), kBlock);
            CAM97sInverseBatch(SourceViewing, middle.data(), out.data(), kBlock);
        } else if (kForward) {
            CAM97sForwardBatch(SourceViewing, s.xyz.data() + start, out.data(), kBlock);
        } else {
            CAM97sInverseBatch(SourceViewing, s.jab.data() + start, out.data(), kBlock);
        }
        benchmark::DoNotOptimize(out.data());
        // Makes the compiler treat the memory behind out as read, so the writes of the batch
        // cannot be dropped.
        benchmark::ClobberMemory();
        // Steps through 0, 256, up to 3840 and back to 0. The sample count is a multiple of
        // kBlock, so a block never runs past the end.
        start = (start + kBlock) & kMask;
    }
    // One iteration converts 256 colours; this count yields the items_per_second counter from
    // which SummaryReporter derives the time per colour.
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(CAM97sBatch<true, false>)->Name("CAM97sForwardBatch");
BENCHMARK(CAM97sBatch<false, true>)->Name("CAM97sInverseBatch");
BENCHMARK(CAM97sBatch<true, true>)->Name("CAM97sForwardInverseBatch");


void RGBToJabAndBackPerColour(benchmark::State& state) {
    const Samples& s = TheSamples();
    size_t i = 0;
    for (auto _ : state) {
        const auto& c = s.rgb[i++ & kMask];
        double J, a, b;
        int32_t R, G, B;
        RGBToJab(c[0], c[1], c[2], J, a, b);
        JabToRGB(J, a, b, R, G, B);
        // The sum depends on all three channels, so none of their computations can be optimised
        // away.
        benchmark::DoNotOptimize(R + G + B);
    }
}
BENCHMARK(RGBToJabAndBackPerColour);

void LookupTableQuery(benchmark::State& state) {
    // The library may call this function several times while it settles on an iteration count; the
    // static builds the table once, outside the timed loop.
    static const auto table = [] {
        auto t = NewGamutTransform();
        const std::vector<uint8_t> image = lutgen::LutFileImage(lutgen::ModelInks);
        // Only the bytes after the header are node data.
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
    // Owned by this object. The one instance lives in Lcms() and is handed out by reference, so
    // the handle is released once, at program exit.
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
        // The forward results are stored ahead of time, so that the reverse benchmark has inputs
        // without timing their making.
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
        // The reverse reads the jch just written, the same chain as the CAM97s round trip, which
        // makes this the figure main compares against.
        cmsCIECAM02Forward(m.handle, &m.xyz[i++ & kMask], &jch);
        cmsCIECAM02Reverse(m.handle, &jch, &out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(LittleCMS_CIECAM02ForwardReverse);

// Keeps each benchmark's CPU time per colour for the summary: per iteration,
// or from the items counted where a benchmark converts several a time. With
// repetitions the median counts; the console may be shown the aggregates
// only, so they are what is read whenever there are any.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nsPerColour;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            const std::string name = r.run_name.str();
            // A median replaces whatever single runs stored under the name, and remembering the
            // name stops later single runs from overwriting it. Other aggregates, such as the
            // mean, are skipped. Without a median the last single run stands.
            if (median) medians_.insert(name);
            else if (r.run_type != Run::RT_Iteration || medians_.count(name)) continue;
            const auto items = r.counters.find("items_per_second");
            // At 5,000,000 items per second the first branch gives 200 ns. The second divides by
            // the units per second to get seconds: 0.2 in microseconds is 0.2 / 1e6 * 1e9 = 200
            // ns.
            nsPerColour[name] =
                items != r.counters.end() && items->second.value > 0
                    ? 1e9 / items->second.value
                    : r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e9;
        }
        // The base class still prints the usual table; the override only listens in.
        ConsoleReporter::ReportRuns(runs);
    }

private:
    std::set<std::string> medians_;
};

}  // namespace
}  // namespace zk350

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    zk350::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Looking up a benchmark that did not run, for instance because of a filter, inserts 0. The
    // tests for values above 0 then leave out its line, or the whole summary when the LittleCMS
    // figure is the absent one.
    auto& t = reporter.nsPerColour;
    const double single = t["CAM97sForwardInversePerColour"];
    const double batch = t["CAM97sForwardInverseBatch"];
    const double theirs = t["LittleCMS_CIECAM02ForwardReverse"];
    if (theirs > 0) {
        std::printf("\nforward + inverse per colour, LittleCMS CIECAM02 %.1f ns\n", theirs);
        const struct {
            const char* road;
            double ns;
        } roads[] = {{"CAM97s one colour a call", single}, {"CAM97s batch", batch}};
        // With theirs at 900 ns and a road at 150 ns the ratio is 6.00 and both targets are met;
        // at 250 ns the ratio is 3.60 and both are missed.
        for (const auto& r : roads)
            if (r.ns > 0)
                std::printf("%-26s %7.1f ns; LittleCMS / CAM97s = %5.2f; targets: <= 200 ns (%s), ratio >= 5 (%s)\n",
                            r.road, r.ns, theirs / r.ns, r.ns <= 200 ? "met" : "missed",
                            theirs / r.ns >= 5 ? "met" : "missed");
    }
    benchmark::Shutdown();
    return 0;
}
