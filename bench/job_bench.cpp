// A whole ink-coded job through the job exports: a 60-inch roll at 720 dpi
// (43,200 dots a row), six inks (ink set CMYK_OrGr), error diffusion, written to
// a null sink or a print file. The source has the output's size (every output
// row made from its own source row) or half of it (360 dpi, each source row
// feeding two output rows). Reports output rows per second (of wall time for
// the print file) and the process's peak memory. The "rest" runs give the engine a halftoning that does nothing
// (every plane packs to its plain size), so the time outside the halftoning
// routines shows on its own.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Drivers/Plugin/JobExports.h"
#include "Drivers/Plugin/JobSettings.h"
#include "Drivers/Plugin/SettingsPersistence.h"
#include "Drivers/Print/EngineHalftoning.h"
#include "Drivers/Print/TPrintEngine.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Platform/QtApplication.h"
#include "Platform/ShortString.h"
#include "Platform/Spooler.h"
#include "zk350/plugin.h"

namespace {

using namespace zk350;

constexpr int32_t kWidth = 43200;
constexpr int32_t kRowsPerJob = 2000;

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

// One source row: ramps of all six inks in turn, shifted per row.
void FillRow(int32_t row, int32_t width, std::vector<uint8_t>& b1, std::vector<uint8_t>& b2,
             std::vector<uint8_t>& b3, std::vector<uint8_t>& modes) {
    static const uint8_t kModes[6] = {1, 0x02, 0x04, 0x08, 0x10, 0x20};
    for (int32_t x = 0; x < width; ++x) {
        const int32_t band = (x * 6 / width) % 6;
        b1[x] = static_cast<uint8_t>((x + row) & 255);
        b2[x] = static_cast<uint8_t>((x * 3 + row) & 255);
        b3[x] = static_cast<uint8_t>((x * 5) & 255);
        modes[x] = (x * 12 / width) % 2 ? kModes[band] : 0x40 | static_cast<uint8_t>(band * 7);
    }
}

// Screening, splits and packing left out.
class TNoHalftoning final : public TEngineHalftoning {
public:
    void BuildLevelTables(int32_t, int32_t, int32_t) override {}
    void SetActiveLevels(bool) override {}
    void UseChannelScreen(int32_t) override {}
    void SetScreenCoordinates(uint32_t, uint32_t) override {}
    void Dither(TDitherRoutine, uint8_t*, int32_t*, int32_t, int32_t, int32_t, int32_t) override {}
    void DiffuseChannels(uint8_t* const[], int32_t* const[], const bool[], int32_t, int32_t,
                         int32_t) override {}
    void SplitTwoInks(uint8_t*, uint8_t*, int32_t, int32_t) override {}
    void SplitThreeInks(uint8_t*, uint8_t*, uint8_t*, int32_t, int32_t) override {}
    int32_t PackPlane(uint8_t*, int32_t last, int32_t) override { return last / 8; }
    int32_t PackBitsEncode(const uint8_t*, uint8_t*, int32_t lastIndex) override { return lastIndex; }
};

void RunJob(benchmark::State& state, const std::string& outputFile, int32_t sourceScale,
            bool halftoning = true) {
    static TNoHalftoning none;
    EnsureQtApplication();
    ResetSettingsToDefaults();
    PluginSettings.InkSet = 1;
    PluginSettings.DitherType = 0;
    PluginSettings.NoiseAmount = 5;
    PluginSettings.Gcr = GcrPresets[2];
    WriteShortString(PluginSettings.OutputFile, outputFile);

    const int32_t sourceWidth = kWidth / sourceScale, sourceRows = kRowsPerJob / sourceScale;
    std::vector<uint8_t> b1(sourceWidth), b2(sourceWidth), b3(sourceWidth), modes(sourceWidth);
    const uint8_t name[] = {5, 'b', 'e', 'n', 'c', 'h'};
    int64_t rows = 0;
    for (auto _ : state) {
        if (Prepare_PrintJob(sourceWidth, sourceRows, kWidth, kRowsPerJob, 5, name) != 0 ||
            Plugin_OpenPrinter() != 0) {
            state.SkipWithError("the job did not start");
            Finalize_PrintJob();
            return;
        }
        if (!halftoning) PrintEngine->SetHalftoning(none);
        Plugin_StartDoc(name);
        Plugin_StartPage(1);
        int32_t sent = -1;
        for (int32_t r = 0; r < kRowsPerJob; ++r) {
            const int32_t s = (sourceRows - 1) * r / (kRowsPerJob - 1);
            if (s != sent) {
                state.PauseTiming();
                FillRow(s, sourceWidth, b1, b2, b3, modes);
                state.ResumeTiming();
                if (Plugin_PrintRow(b1.data(), b2.data(), b3.data(), modes.data(), sourceWidth,
                                    kWidth, -1)) {
                    state.SkipWithError("a source row failed");
                    break;
                }
                sent = s;
            }
            if (Plugin_PrintRow(b1.data(), b2.data(), b3.data(), modes.data(), sourceWidth, kWidth, r)) {
                state.SkipWithError("a row failed");
                break;
            }
        }
        Plugin_EndPage();
        Plugin_EndDoc();
        Plugin_ClosePrinter();
        Finalize_PrintJob();
        rows += kRowsPerJob;
    }
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = PeakMegabytes();
}

void BM_JobToNullSink(benchmark::State& state) {
    ScopedPrinterList printers({{"bench", true}});
    ScopedSpoolSinkFactory sink([] { return std::make_unique<TNullSpoolSink>(); });
    RunJob(state, "", static_cast<int32_t>(state.range(0)));
}

void BM_JobToPrintFile(benchmark::State& state) {
    const std::string file = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                             "/zk350-job-bench.prn";
    RunJob(state, file, static_cast<int32_t>(state.range(0)));
    std::remove(file.c_str());
}

void BM_JobRestToNullSink(benchmark::State& state) {
    ScopedPrinterList printers({{"bench", true}});
    ScopedSpoolSinkFactory sink([] { return std::make_unique<TNullSpoolSink>(); });
    RunJob(state, "", static_cast<int32_t>(state.range(0)), false);
}

// Argument: the output's size over the source's (1 = same size, 2 = half).
// A job that writes a file also waits for the disk, which CPU time leaves
// out: its time and rows/s are wall time.
BENCHMARK(BM_JobToNullSink)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JobToPrintFile)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_JobRestToNullSink)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
