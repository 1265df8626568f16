// One 60-inch row at 720 dpi (43,200 pixels) screened, split, packed and
// PackBits-compressed for every plane, as the print engine does per output row.
// Arguments: ink set (0: 4 planes, 1: 6, 2: 6 with light inks, 4: 8 with light
// and medium inks, 5: 8), bits per pixel, screening method (0 error diffusion,
// 2 the fine screen, 4 the stochastic fallback screen), and for error diffusion
// whether the planes go through DiffuseChannels together.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "Drivers/Print/HalftoneScreens.h"
#include "Drivers/Print/uprintUtils.h"

using namespace zk350;

namespace {

constexpr int kWidth = 43200;

struct TInkSetRoles {
    int planes;
    int tableB;                // levels of table B = tableB x levels of table A
    const char* roles;         // A, B or S (split) per plane
    int split[2][3];           // main, second, third (-1: none)
};

TInkSetRoles RolesOf(int inkSet) {
    switch (inkSet) {
    case 1: return {6, 1, "AAAAAA", {{-1, -1, -1}, {-1, -1, -1}}};
    case 2: return {6, 2, "ABBASS", {{1, 4, -1}, {2, 5, -1}}};
    case 4: return {8, 3, "ABBASSSS", {{1, 4, 6}, {2, 5, 7}}};
    case 5: return {8, 1, "AAAAAAAA", {{-1, -1, -1}, {-1, -1, -1}}};
    default: return {4, 1, "AAAA", {{-1, -1, -1}, {-1, -1, -1}}};
    }
}

void BM_HalftoneRow(benchmark::State& state) {
    const int inkSet = static_cast<int>(state.range(0));
    const int bits = static_cast<int>(state.range(1));
    const int method = static_cast<int>(state.range(2));
    const bool together = state.range(3) != 0;  // DiffuseChannels in place of one call a plane
    const TInkSetRoles roles = RolesOf(inkSet);
    const int levels = bits == 2 ? 3 : 1;

    SeedHalftoneRandom(1);
    LoadHalftoneScreen(method);
    BuildLevelTables(method, levels, levels * roles.tableB);
    BuildNoiseTable(5);
    const TDitherRowFunction dither = method == 0 ? DiffuseRow : ScreenRow;

    // A source row of smooth ramps and noise, as separated ink rows look;
    // each plane copies its own stretch of it, up to kPlaneShift further on.
    constexpr int kPlaneShift = 4000;
    std::vector<uint8_t> source(kWidth + kPlaneShift, 255);
    uint32_t seed = 12345;
    for (int x = 0; x < kWidth + kPlaneShift; ++x) {
        seed = seed * 1664525u + 1013904223u;
        const int ramp = (x * 255 / 3000) % 256;
        source[x] = static_cast<uint8_t>(std::min(255, ramp + static_cast<int>(seed >> 29)));
    }
    std::vector<std::vector<uint8_t>> planes(roles.planes, std::vector<uint8_t>(kWidth + 8, 0));
    std::vector<std::vector<int32_t>> errors(roles.planes, std::vector<int32_t>(kWidth + 8, 0));
    const size_t packedBytes = bits == 2 ? (kWidth + 3) / 4 : (kWidth + 7) / 8;
    std::vector<uint8_t> compression(PackBitsBound(packedBytes));
    const double angles[8] = {15, 75, 0, 45, 30, 60, 10, 80};
    int32_t cosStep[8], sinStep[8];
    uint32_t accU[8] = {}, accV[8] = {};
    for (int i = 0; i < 8; ++i) {
        cosStep[i] = static_cast<int32_t>(std::nearbyint(std::cos(angles[i] * M_PI / 180) * 65536));
        sinStep[i] = static_cast<int32_t>(std::nearbyint(std::sin(angles[i] * M_PI / 180) * 65536));
    }

    int32_t direction = 1;
    size_t bytesOut = 0;
    for (auto _ : state) {
        for (int i = 0; i < roles.planes; ++i)
            std::memcpy(planes[i].data(), source.data() + (i * 997) % kPlaneShift, kWidth);
        direction = -direction;
        for (char table : {'A', 'B'}) {
            Halftone().ActiveLevels = table == 'A' ? TActiveLevels::A : TActiveLevels::B;
            if (method == 0 && together) {
                // Error diffusion needs no screen state: the planes go in step.
                uint8_t* rows[8];
                int32_t* errs[8];
                int n = 0;
                for (int i = 0; i < roles.planes; ++i)
                    if (roles.roles[i] == table) {
                        rows[n] = planes[i].data();
                        errs[n++] = errors[i].data();
                    }
                DiffuseChannels(rows, errs, n, direction, kWidth);
                continue;
            }
            for (int i = 0; i < roles.planes; ++i) {
                if (roles.roles[i] != table) continue;
                accU[i] += static_cast<uint32_t>(sinStep[i]);
                accV[i] += static_cast<uint32_t>(cosStep[i]);
                Halftone().ScreenU = accU[i];
                Halftone().ScreenV = accV[i];
                dither(planes[i].data(), planes[i].data(), errors[i].data(), direction,
                       cosStep[i], sinStep[i], kWidth);
            }
        }
        for (const auto& s : roles.split) {
            if (s[0] < 0) continue;
            if (s[2] < 0)
                SplitTwoInks(planes[s[0]].data(), planes[s[1]].data(), kWidth - 1, bits);
            else
                SplitThreeInks(planes[s[0]].data(), planes[s[1]].data(), planes[s[2]].data(),
                               kWidth - 1, bits);
        }
        for (int i = 0; i < roles.planes; ++i) {
            const int32_t n = PackPlane(planes[i].data(), kWidth - 1, bits);
            bytesOut += PackBitsEncode(planes[i].data(), compression.data(), n) + 1;
        }
        benchmark::DoNotOptimize(compression.data());
    }
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
    state.counters["planes"] = roles.planes;
    state.counters["bytes/row"] =
        static_cast<double>(bytesOut) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}

// Each step alone, on one plane, to see where the time goes.
void BM_DiffuseRowOnly(benchmark::State& state) {
    SeedHalftoneRandom(1);
    BuildLevelTables(0, 1, 1);
    BuildNoiseTable(5);
    std::vector<uint8_t> plane(kWidth + 8, 128);
    std::vector<int32_t> err(kWidth + 8, 0);
    int32_t direction = 1;
    for (auto _ : state) {
        direction = -direction;
        std::memset(plane.data(), 100, kWidth);
        DiffuseRow(plane.data(), plane.data(), err.data(), direction, 0, 0, kWidth);
        benchmark::DoNotOptimize(plane.data());
    }
    state.counters["px/s"] = benchmark::Counter(double(state.iterations()) * kWidth,
                                                benchmark::Counter::kIsRate);
}

void BM_ScreenRowOnly(benchmark::State& state) {
    SeedHalftoneRandom(1);
    LoadHalftoneScreen(static_cast<int>(state.range(0)));
    BuildLevelTables(2, 1, 1);
    BuildNoiseTable(5);
    std::vector<uint8_t> plane(kWidth + 8, 128);
    const int32_t c = 63303, s = 16962;  // 15 degrees
    for (auto _ : state) {
        std::memset(plane.data(), 100, kWidth);
        ScreenRow(plane.data(), plane.data(), nullptr, 1, c, s, kWidth);
        benchmark::DoNotOptimize(plane.data());
    }
    state.counters["px/s"] = benchmark::Counter(double(state.iterations()) * kWidth,
                                                benchmark::Counter::kIsRate);
}

void BM_PackAndCompress(benchmark::State& state) {
    const int bits = static_cast<int>(state.range(0));
    std::vector<uint8_t> dots(kWidth + 8, 0);
    uint32_t seed = 99;
    for (int x = 0; x < kWidth; ++x) {
        seed = seed * 1664525u + 1013904223u;
        dots[x] = static_cast<uint8_t>((seed >> 24) % (bits == 2 ? 4 : 2));
    }
    std::vector<uint8_t> plane(kWidth + 8);
    std::vector<uint8_t> compression(PackBitsBound(kWidth));
    for (auto _ : state) {
        std::memcpy(plane.data(), dots.data(), kWidth);
        const int32_t n = PackPlane(plane.data(), kWidth - 1, bits);
        benchmark::DoNotOptimize(PackBitsEncode(plane.data(), compression.data(), n));
    }
}

void RowArguments(benchmark::internal::Benchmark* b) {
    for (int method : {0, 2, 4})
        for (int inkSet : {0, 1, 2, 4, 5})
            for (int bits : {1, 2}) {
                b->Args({inkSet, bits, method, 0});
                if (method == 0) b->Args({inkSet, bits, method, 1});
            }
}

}  // namespace

BENCHMARK(BM_HalftoneRow)->Apply(RowArguments)->ArgNames({"inkset", "bits", "method", "together"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DiffuseRowOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScreenRowOnly)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PackAndCompress)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Method 4 looks for screen files through the folder settings: keep the
// benchmark's store and data folder away from the user's own.
int main(int argc, char** argv) {
    char folder[] = "/tmp/zk350-bench.XXXXXX";
    if (::mkdtemp(folder)) {
        ::setenv("XDG_CONFIG_HOME", folder, 1);
        ::setenv("ZK350_HOST_FOLDER", folder, 1);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(folder);
    return 0;
}
