// A whole ink-coded job through the job exports: a 60-inch roll at 720 dpi
// (43,200 dots a row), six inks (ink set CMYK_OrGr), error diffusion, every
// output row made from its own source row, written to a null sink or a print
// file. Reports output rows per second and the process's peak memory.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Drivers/Plugin/JobSettings.h"
#include "Drivers/Plugin/SettingsPersistence.h"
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
void FillRow(int32_t row, std::vector<uint8_t>& b1, std::vector<uint8_t>& b2,
             std::vector<uint8_t>& b3, std::vector<uint8_t>& modes) {
    static const uint8_t kModes[6] = {1, 0x02, 0x04, 0x08, 0x10, 0x20};
    for (int32_t x = 0; x < kWidth; ++x) {
        const int32_t band = (x / 7200) % 6;
        b1[x] = static_cast<uint8_t>((x + row) & 255);
        b2[x] = static_cast<uint8_t>((x * 3 + row) & 255);
        b3[x] = static_cast<uint8_t>((x * 5) & 255);
        modes[x] = (x / 3600) % 2 ? kModes[band] : 0x40 | static_cast<uint8_t>(band * 7);
    }
}

void RunJob(benchmark::State& state, const std::string& outputFile) {
    EnsureQtApplication();
    ResetSettingsToDefaults();
    PluginSettings.InkSet = 1;
    PluginSettings.DitherType = 0;
    PluginSettings.NoiseAmount = 5;
    PluginSettings.Gcr = GcrPresets[2];
    WriteShortString(PluginSettings.OutputFile, outputFile);

    std::vector<uint8_t> b1(kWidth), b2(kWidth), b3(kWidth), modes(kWidth);
    const uint8_t name[] = {5, 'b', 'e', 'n', 'c', 'h'};
    int64_t rows = 0;
    for (auto _ : state) {
        if (Prepare_PrintJob(kWidth, kRowsPerJob, kWidth, kRowsPerJob, 5, name) != 0 ||
            Plugin_OpenPrinter() != 0) {
            state.SkipWithError("the job did not start");
            Finalize_PrintJob();
            return;
        }
        Plugin_StartDoc(name);
        Plugin_StartPage(1);
        for (int32_t r = 0; r < kRowsPerJob; ++r) {
            state.PauseTiming();
            FillRow(r, b1, b2, b3, modes);
            state.ResumeTiming();
            if (Plugin_PrintRow(b1.data(), b2.data(), b3.data(), modes.data(), kWidth, kWidth, -1) ||
                Plugin_PrintRow(b1.data(), b2.data(), b3.data(), modes.data(), kWidth, kWidth, r)) {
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
    RunJob(state, "");
}

void BM_JobToPrintFile(benchmark::State& state) {
    const std::string file = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                             "/zk350-job-bench.prn";
    RunJob(state, file);
    std::remove(file.c_str());
}

BENCHMARK(BM_JobToNullSink)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JobToPrintFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
