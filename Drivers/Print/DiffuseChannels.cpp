#include "Drivers/Print/DiffuseChannels.h"

#include "Drivers/Print/uprintUtils.h"

namespace zk350 {
namespace {

// After the first clamp a pixel's value lies in 0..255 and the noise in
// -128..128, so the second clamp, the dot code and the error of every sum
// fit in one table: entry = error x 256 + code.
constexpr int32_t kNoiseBound = kMaxNoiseAmount;
constexpr int32_t kSumOffset = kNoiseBound;
constexpr int32_t kSumCount = 256 + 2 * kNoiseBound;

struct TDiffusion {
    const int32_t* clamp;       // indexes -256..513
    const int32_t* codeAndError;  // indexes -128..383
};

// The per-pixel step of DiffuseRow, for N planes at once.
template <int N>
void DiffuseGroup(uint8_t* const* planes, int32_t* const* errorRows, const int32_t* const* noise,
                  int32_t direction, int32_t width, const TDiffusion& d) {
    // Locals, so the byte stores into the planes cannot be taken to change them.
    const int32_t* const clamp = d.clamp;
    const int32_t* const codeAndError = d.codeAndError;
    uint8_t* plane[N];
    int32_t* err[N];
    const int32_t* noiseAt[N];
    int32_t p1[N], p2[N];  // the pending error sums; the carry is 7 x p1
    for (int c = 0; c < N; ++c) {
        plane[c] = planes[c];
        err[c] = errorRows[c];
        noiseAt[c] = noise[c];
        p1[c] = p2[c] = 0;
    }
    const int step = direction > 0 ? 1 : -1;
    int x = step > 0 ? 0 : width - 1;
    int e = step > 0 ? x : x + 2;
    for (int i = 0; i < width; ++i, x += step, e += step) {
        const int j = (i + 1) & 255;  // every plane's noise index moves on by one
        for (int c = 0; c < N; ++c) {
            const int32_t t = (7 * p1[c] + err[c][e] + 8) / 16;
            const int32_t v = clamp[plane[c][x] + t];
            const int32_t entry = codeAndError[v + noiseAt[c][j]];
            plane[c][x] = static_cast<uint8_t>(entry);
            const int32_t error = entry >> 8;
            err[c][e] = p2[c] + 3 * error;
            p2[c] = p1[c] + 5 * error;
            p1[c] = error;
        }
    }
    for (int c = 0; c < N; ++c) err[c][e] = p2[c];
}

using TGroupRoutine = void (*)(uint8_t* const*, int32_t* const*, const int32_t* const*, int32_t,
                               int32_t, const TDiffusion&);
constexpr TGroupRoutine kGroups[] = {nullptr,         &DiffuseGroup<1>, &DiffuseGroup<2>,
                                     &DiffuseGroup<3>, &DiffuseGroup<4>, &DiffuseGroup<5>,
                                     &DiffuseGroup<6>};
constexpr int32_t kMaxGroup = 6;

}  // namespace

void DiffuseChannels(uint8_t* const planes[], int32_t* const errorRows[], int32_t count,
                     int32_t direction, int32_t width) {
    THalftoneState& s = Halftone();
    bool noiseInBounds = true;
    for (int32_t n : s.NoiseTable) noiseInBounds = noiseInBounds && n >= -kNoiseBound && n <= kNoiseBound;
    if (!noiseInBounds) {
        for (int32_t i = 0; i < count; ++i)
            DiffuseRow(planes[i], planes[i], errorRows[i], direction, 0, 0, width);
        return;
    }

    uint8_t* groupPlanes[kMaxChannels];
    int32_t* groupErrors[kMaxChannels];
    uint32_t start[kMaxChannels];
    int32_t n = 0;
    // DiffuseRow draws its start index unless the plane or the error row is missing.
    for (int32_t i = 0; i < count && i < kMaxChannels; ++i) {
        if (!planes[i] || !errorRows[i]) continue;
        start[n] = s.Random.Below(256);
        groupPlanes[n] = planes[i];
        groupErrors[n] = errorRows[i];
        ++n;
    }
    if (width <= 0 || n == 0) return;

    const TLevelTable& levels = s.Active();
    int32_t codeAndError[kSumCount];
    for (int32_t sum = -kSumOffset; sum < kSumCount - kSumOffset; ++sum) {
        const int32_t v = s.ClampTable[sum + 256];
        codeAndError[sum + kSumOffset] =
            (v - levels.LevelValue[v]) * 256 + (levels.LevelCode[v] & 0xFF);
    }
    // Twice the noise table, so start + (index mod 256) needs no wrap.
    int32_t noise2[512];
    for (int i = 0; i < 512; ++i) noise2[i] = s.NoiseTable[i & 255];
    const int32_t* noise[kMaxChannels];
    for (int32_t c = 0; c < n; ++c) noise[c] = noise2 + start[c];

    const TDiffusion d{s.ClampTable + 256, codeAndError + kSumOffset};
    // Groups of even size: 8 planes go as 4 + 4 rather than 6 + 2.
    const int32_t groups = (n + kMaxGroup - 1) / kMaxGroup;
    const int32_t groupSize = (n + groups - 1) / groups;
    for (int32_t first = 0; first < n; first += groupSize) {
        const int32_t size = n - first < groupSize ? n - first : groupSize;
        kGroups[size](groupPlanes + first, groupErrors + first, noise + first, direction, width, d);
    }
}

}  // namespace zk350
