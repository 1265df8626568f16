#include "Drivers/Print/uprintUtils.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

namespace zk350 {

// ---------------------------------------------------------------------------
// Generator: PCG32 (XSH RR), small, fast and fully reproducible per seed.

void TNoiseRandom::Seed(uint64_t seed) {
    State_ = 0;
    Inc_ = (0xDA3E39CB94B95BDBull << 1) | 1u;
    Next();
    State_ += seed;
    Next();
}

uint32_t TNoiseRandom::Next() {
    const uint64_t old = State_;
    State_ = old * 6364136223846793005ull + Inc_;
    const uint32_t xorShifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
    const uint32_t rot = static_cast<uint32_t>(old >> 59);
    return (xorShifted >> rot) | (xorShifted << ((32u - rot) & 31u));
}

uint32_t TNoiseRandom::Below(uint32_t bound) {
    // Multiply-shift with rejection: exactly uniform.
    uint64_t m = static_cast<uint64_t>(Next()) * bound;
    auto low = static_cast<uint32_t>(m);
    if (low < bound) {
        const uint32_t threshold = (0u - bound) % bound;
        while (low < threshold) {
            m = static_cast<uint64_t>(Next()) * bound;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<uint32_t>(m >> 32);
}

// ---------------------------------------------------------------------------
// Tables

namespace {

void FillNoise(THalftoneState& s, int32_t amplitude) {
    // A host block or preset may carry any value; the clamp table only
    // covers offsets up to 256 either side.
    const int32_t n = std::clamp(amplitude, 0, kMaxNoiseAmount);
    const auto span = static_cast<uint32_t>(2 * n + 1);
    for (int32_t& entry : s.NoiseTable) entry = static_cast<int32_t>(s.Random.Below(span)) - n;
    for (int v = -256; v <= 513; ++v) s.ClampTable[v + 256] = std::clamp(v, 0, 255);
}

void FillBayer(THalftoneState& s) {
    static constexpr int kBase[4][4] = {
        {15, 7, 13, 5}, {3, 11, 1, 9}, {12, 4, 14, 6}, {0, 8, 2, 10}};
    static constexpr int kOffset[2][2] = {{3, 1}, {0, 2}};
    int small[16][16] = {};
    int large[16][16] = {};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) small[i][j] = kBase[i][j];
    for (int m = 4; m < 16; m *= 2) {
        for (int p = 0; p < 2; ++p)
            for (int q = 0; q < 2; ++q)
                for (int i = 0; i < m; ++i)
                    for (int j = 0; j < m; ++j)
                        large[p * m + i][q * m + j] = 4 * small[i][j] + kOffset[p][q];
        std::memcpy(small, large, sizeof small);
    }
    for (int a = 0; a < 16; ++a)
        for (int b = 0; b < 16; ++b)
            s.BuiltinScreen[a * kScreenSide + b] = static_cast<uint8_t>(small[b][a]);
}

void ResetScreens(THalftoneState& s) {
    for (TChannelScreen& slot : s.ChannelScreens) {
        slot.Thresholds.reset();
        slot.Width = 255;
        slot.Height = 255;
    }
    s.ScreenWidth = 16;
    s.ScreenHeight = 16;
    s.ScreenU = 0;
    s.ScreenV = 0;
    FillBayer(s);
    s.ScreenMatrix = s.BuiltinScreen;
}

}  // namespace

THalftoneState::THalftoneState() : Random(std::random_device{}()) {
    std::memset(NoiseTable, 0, sizeof NoiseTable);
    std::memset(LevelTableA.LevelValue, 0, sizeof LevelTableA.LevelValue);
    std::memset(LevelTableA.LevelCode, 0, sizeof LevelTableA.LevelCode);
    LevelTableB = LevelTableA;
    std::memset(BuiltinScreen, 0, sizeof BuiltinScreen);
    ActiveLevels = TActiveLevels::A;
    ScreenMatrix = BuiltinScreen;
    FillNoise(*this, 2);
    ResetScreens(*this);
    BuildDiffusionLevels(0, LevelTableA);
    BuildScreenLevels(0, LevelTableA);
}

THalftoneState& Halftone() {
    static THalftoneState state;
    return state;
}

void SeedHalftoneRandom(uint64_t seed) { Halftone().Random.Seed(seed); }

void BuildNoiseTable(int32_t amplitude) { FillNoise(Halftone(), amplitude); }

void BuildDiffusionLevels(int32_t levels, TLevelTable& table) {
    if (levels <= 0) {
        for (int i = 0; i < 256; ++i) {
            table.LevelValue[i] = i < 129 ? 0 : 255;
            table.LevelCode[i] = i < 129 ? 1 : 0;
        }
        return;
    }
    for (int i = 0; i < 256; ++i) {
        int best = 0;
        int bestDistance = i;  // level 0 lies at plane value 0
        for (int k = 1; k <= levels; ++k) {
            const int distance = std::abs(i - 255 * k / levels);
            if (distance < bestDistance) {
                best = k;
                bestDistance = distance;
            }
        }
        table.LevelValue[i] = 255 * best / levels;
        table.LevelCode[i] = levels - best;
    }
}

void BuildScreenLevels(int32_t levels, TLevelTable& table) {
    const int32_t n = std::max(levels, 1);
    const int32_t b = 65536 / n;
    for (int i = 0; i < 256; ++i) {
        table.LevelCode[i] = n - (256 * i) / b;
        table.LevelValue[i] =
            static_cast<int32_t>(std::nearbyint(((256 * i) % b) * 255.0 / b));
    }
    table.LevelValue[254] = 255;
    table.LevelValue[255] = 255;
}

void BuildLevelTables(int32_t method, int32_t levelsA, int32_t levelsB) {
    THalftoneState& s = Halftone();
    if (method == 0) {
        BuildDiffusionLevels(levelsA, s.LevelTableA);
        BuildDiffusionLevels(levelsB, s.LevelTableB);
    } else {
        BuildScreenLevels(levelsA, s.LevelTableA);
        BuildScreenLevels(levelsB, s.LevelTableB);
    }
}

void BuildBayerMatrix() { ResetScreens(Halftone()); }

bool SelectChannelScreen(int channel) {
    THalftoneState& s = Halftone();
    if (channel < 0 || channel >= kMaxChannels) return false;
    const TChannelScreen& slot = s.ChannelScreens[channel];
    if (!slot.Thresholds) return false;
    s.ScreenMatrix = slot.Thresholds.get();
    s.ScreenWidth = slot.Width;
    s.ScreenHeight = slot.Height;
    return true;
}

// ---------------------------------------------------------------------------
// Dither routines

namespace {

inline int32_t Clamp255(int32_t v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Outcome of one quantised value v: bits 20..31 hold 7E, bits 8..16 E and
// bits 0..7 the dot level, with E = v - LevelValue[v].
inline int32_t Outcome(const TLevelTable& levels, int32_t v) {
    const int32_t error = v - levels.LevelValue[v];
    return static_cast<int32_t>((static_cast<uint32_t>(7 * error) << 20) |
                                ((static_cast<uint32_t>(error) & 0x1FFu) << 8) |
                                (static_cast<uint32_t>(levels.LevelCode[v]) & 0xFFu));
}
inline int32_t OutcomeCarry(int32_t o) { return o >> 20; }
inline int32_t OutcomeError(int32_t o) {
    return static_cast<int32_t>(static_cast<uint32_t>(o) << 15) >> 23;
}

// The diffusion tables unrolled for the fast path: for every noise value n
// in the table and every y = src + t in -256..511 the outcome of
// clamp(clamp(y) + n), so one load follows the division per pixel. Derived
// from the level table and the noise table; rebuilt when either changes.
struct TDiffusionTables {
    static constexpr int kSpan = 768;  // y = -256..511
    int32_t levelValue[256] = {};
    int32_t levelCode[256] = {};
    int32_t noise[256] = {};
    bool built = false;
    bool usable = false;  // false: values outside what the fast path packs
    uint64_t lastUse = 0;
    int32_t byValue[256] = {};
    int32_t rowOffset[256] = {};  // start of noise entry k's row, at y = 0
    std::vector<int32_t> outcomes;

    bool Matches(const TLevelTable& levels, const int32_t* noiseTable) const {
        return built && std::memcmp(levelValue, levels.LevelValue, sizeof levelValue) == 0 &&
               std::memcmp(levelCode, levels.LevelCode, sizeof levelCode) == 0 &&
               std::memcmp(noise, noiseTable, sizeof noise) == 0;
    }

    void Build(const TLevelTable& levels, const int32_t* noiseTable) {
        std::memcpy(levelValue, levels.LevelValue, sizeof levelValue);
        std::memcpy(levelCode, levels.LevelCode, sizeof levelCode);
        std::memcpy(noise, noiseTable, sizeof noise);
        built = true;
        usable = true;
        for (int v = 0; v < 256; ++v) {
            if (levels.LevelValue[v] < 0 || levels.LevelValue[v] > 255) usable = false;
        }
        int32_t amplitude = 0;
        for (int32_t n : noise) amplitude = std::max(amplitude, std::abs(n));
        if (amplitude > kMaxNoiseAmount * 2) usable = false;
        if (!usable) {
            outcomes.clear();
            return;
        }
        for (int v = 0; v < 256; ++v) byValue[v] = Outcome(levels, v);
        const int rows = 2 * amplitude + 1;
        outcomes.assign(static_cast<size_t>(rows) * kSpan, 0);
        for (int r = 0; r < rows; ++r) {
            const int32_t n = r - amplitude;
            int32_t* row = outcomes.data() + static_cast<size_t>(r) * kSpan;
            for (int y = -256; y < 512; ++y) row[y + 256] = byValue[Clamp255(Clamp255(y) + n)];
        }
        for (int k = 0; k < 256; ++k) rowOffset[k] = (noise[k] + amplitude) * kSpan + 256;
    }
};

TDiffusionTables& DiffusionTablesFor(const TLevelTable& levels, const int32_t* noise) {
    // Two sets: rows alternate between the channels of table A and of table B.
    static TDiffusionTables sets[2];
    static uint64_t clock = 0;
    ++clock;
    for (TDiffusionTables& t : sets) {
        if (t.Matches(levels, noise)) {
            t.lastUse = clock;
            return t;
        }
    }
    TDiffusionTables& oldest = sets[0].lastUse <= sets[1].lastUse ? sets[0] : sets[1];
    oldest.Build(levels, noise);
    oldest.lastUse = clock;
    return oldest;
}

// The steps one by one, for level tables filled by hand beyond the ranges
// the fast tables pack.
void DiffusePlain(const uint8_t* src, uint8_t* dst, int32_t* err, int step, int width,
                  uint32_t k, const TLevelTable& levels, const int32_t* noise) {
    int x = step > 0 ? 0 : width - 1;
    int e = step > 0 ? x : x + 2;
    int32_t carry = 0, p1 = 0, p2 = 0;
    for (int i = 0; i < width; ++i, x += step, e += step) {
        const int32_t t = (carry + err[e] + 8) / 16;
        k = (k + 1) & 255u;
        const int32_t v = Clamp255(Clamp255(src[x] + t) + noise[k]);
        dst[x] = static_cast<uint8_t>(levels.LevelCode[v]);
        const int32_t error = v - levels.LevelValue[v];
        err[e] = p2 + 3 * error;
        p2 = p1 + 5 * error;
        p1 = error;
        carry = 7 * error;
    }
    err[e] = p2;  // e has moved one past the last pixel's index
}

// A correction t beyond the unrolled rows: only error rows not made by this
// routine lead here. Kept out of the row loop so it takes no registers there.
[[gnu::noinline, gnu::cold]] int32_t FarOutcome(const TDiffusionTables& tables, uint8_t value,
                                                int64_t t, uint32_t start, int i) {
    const auto y = static_cast<int32_t>(std::clamp<int64_t>(value + t, 0, 255));
    return tables.byValue[Clamp255(y + tables.noise[(start + 1 + static_cast<uint32_t>(i)) & 255u])];
}

// N planes of one row in lockstep: their chains are independent, so the
// processor overlaps them. Plane j starts at noise index start[j]. Pixel x
// of every plane uses error entry x (+2 going left) and the noise row of
// entry (start + 1 + i) mod 256, i the pixel's place in the scan; that row
// is looked up by x mod 256 from a rotated copy per plane.
template <int N>
void DiffuseGroup(const uint8_t* const* src, uint8_t* const* dst, int32_t* const* errorRows,
                  const uint32_t* start, int step, int width, const TDiffusionTables& tables) {
    alignas(64) int32_t rows[N][256];
    for (int j = 0; j < N; ++j)
        for (int r = 0; r < 256; ++r) {
            // Forward i = x; going left i = width - 1 - x.
            const uint32_t k = step > 0 ? start[j] + 1 + static_cast<uint32_t>(r)
                                        : start[j] + static_cast<uint32_t>(width) -
                                              static_cast<uint32_t>(r);
            rows[j][r] = tables.rowOffset[k & 255u];
        }
    // Local copies: the byte stores below cannot then be taken to change them.
    const uint8_t* in[N];
    uint8_t* out[N];
    int32_t* err[N];
    int32_t carry[N];
    int64_t p1[N], p2[N];
    for (int j = 0; j < N; ++j) {
        in[j] = src[j];
        out[j] = dst[j];
        err[j] = errorRows[j] + (step > 0 ? 0 : 2);
        carry[j] = p1[j] = p2[j] = 0;
    }
    const int32_t* outcomes = tables.outcomes.data();
    const int first = step > 0 ? 0 : width - 1;
    const int end = step > 0 ? width : -1;
    for (int x = first; x != end; x += step) {
        for (int j = 0; j < N; ++j) {
            const int32_t sum = carry[j] + err[j][x] + 8;
            const int32_t t = (sum < 0 ? sum + 15 : sum) >> 4;  // truncates toward zero
            const uint8_t value = in[j][x];
            const int64_t outcome =
                static_cast<uint32_t>(t + 256) <= 512u
                    ? int64_t{(outcomes + rows[j][x & 255] + value)[t]}
                    : int64_t{FarOutcome(tables, value, t, start[j], step > 0 ? x : width - 1 - x)};
            out[j][x] = static_cast<uint8_t>(outcome);
            const int64_t error = OutcomeError(static_cast<int32_t>(outcome));
            err[j][x] = static_cast<int32_t>(p2[j] + 3 * error);
            p2[j] = p1[j] + 5 * error;
            p1[j] = error;
            carry[j] = static_cast<int32_t>(outcome >> 20);
        }
    }
    // One past the last pixel's error index.
    for (int j = 0; j < N; ++j) err[j][end] = static_cast<int32_t>(p2[j]);
}

}  // namespace

void DiffuseRow(const uint8_t* src, uint8_t* dst, int32_t* err, int32_t direction,
                int32_t /*cosStep*/, int32_t /*sinStep*/, int32_t width) {
    if (!err || !src) return;
    THalftoneState& s = Halftone();
    const uint32_t k = s.Random.Below(256);
    if (width <= 0) return;
    const int step = direction > 0 ? 1 : -1;
    const TDiffusionTables& tables = DiffusionTablesFor(s.Active(), s.NoiseTable);
    if (tables.usable)
        DiffuseGroup<1>(&src, &dst, &err, &k, step, width, tables);
    else
        DiffusePlain(src, dst, err, step, width, k, s.Active(), s.NoiseTable);
}

void DiffuseRows(uint8_t* const* planes, int32_t* const* errorRows, int count,
                 int32_t direction, int32_t width) {
    THalftoneState& s = Halftone();
    // Start indexes drawn in the order single calls would draw them; planes
    // without a row get theirs too and are left alone, as single calls do.
    const uint8_t* src[kMaxChannels];
    uint8_t* dst[kMaxChannels];
    int32_t* err[kMaxChannels];
    uint32_t start[kMaxChannels];
    int n = 0;
    for (int j = 0; j < std::min(count, kMaxChannels); ++j) {
        const uint32_t k = s.Random.Below(256);
        if (!planes[j] || !errorRows[j]) continue;
        src[n] = dst[n] = planes[j];
        err[n] = errorRows[j];
        start[n++] = k;
    }
    if (width <= 0 || n == 0) return;
    const int step = direction > 0 ? 1 : -1;
    const TDiffusionTables& tables = DiffusionTablesFor(s.Active(), s.NoiseTable);
    if (!tables.usable) {
        for (int j = 0; j < n; ++j)
            DiffusePlain(src[j], dst[j], err[j], step, width, start[j], s.Active(), s.NoiseTable);
        return;
    }
    int j = 0;
    for (; n - j > 4; j += 3)
        DiffuseGroup<3>(src + j, dst + j, err + j, start + j, step, width, tables);
    if (n - j == 4) {
        DiffuseGroup<2>(src + j, dst + j, err + j, start + j, step, width, tables);
        j += 2;
    }
    if (n - j == 3) DiffuseGroup<3>(src + j, dst + j, err + j, start + j, step, width, tables);
    if (n - j == 2) DiffuseGroup<2>(src + j, dst + j, err + j, start + j, step, width, tables);
    if (n - j == 1) DiffuseGroup<1>(src + j, dst + j, err + j, start + j, step, width, tables);
}

namespace {

// (coordinate >> 16) mod extent. Powers of two take a mask; other extents a
// multiply by the rounded-up reciprocal, exact for 16-bit coordinates and
// extents up to 256.
struct TMaskExtent {
    uint32_t mask;
    explicit TMaskExtent(uint32_t extent) : mask(extent - 1) {}
    uint32_t operator()(uint32_t c) const { return c & mask; }
};
struct TDivideExtent {
    uint32_t extent;
    uint64_t inverse;
    explicit TDivideExtent(uint32_t e) : extent(e), inverse(0xFFFFFFFFull / e + 1) {}
    uint32_t operator()(uint32_t c) const {
        return c - static_cast<uint32_t>((c * inverse) >> 32) * extent;
    }
};

// Other extents: a table of c mod extent for every 16-bit coordinate, made
// the first time an extent is screened with and kept.
struct TTableExtent {
    const uint8_t* table;
    explicit TTableExtent(uint32_t extent) : table(ModTable(extent)) {}
    uint32_t operator()(uint32_t c) const { return table[c]; }

    static const uint8_t* ModTable(uint32_t extent) {
        static std::unique_ptr<uint8_t[]> tables[kScreenSide + 1];
        std::unique_ptr<uint8_t[]>& table = tables[extent];
        if (!table) {
            table = std::make_unique<uint8_t[]>(65536);
            const TDivideExtent mod(extent);
            for (uint32_t c = 0; c < 65536; ++c) table[c] = static_cast<uint8_t>(mod(c));
        }
        return table.get();
    }
};

// Per input byte: the fraction in bits 0..15 (signed) and the darker level
// in bits 16..31; an input whose fraction is above 253 gets a fraction no
// threshold and noise can reach and level 1, so it always gives level 0.
// Not usable for hand-filled tables beyond 16-bit values or noise beyond
// +-16384; those take the plain steps.
struct TScreenLookup {
    int32_t entry[256];
    bool usable = true;
    TScreenLookup(const TLevelTable& levels, const int32_t* noise) {
        for (int i = 0; i < 256; ++i) {
            const int32_t f = levels.LevelValue[i];
            const int32_t c = levels.LevelCode[i];
            if (f > 253) {
                entry[i] = (1 << 16) | 0x7FFF;
                continue;
            }
            if (f < INT16_MIN || c < INT16_MIN || c > INT16_MAX) usable = false;
            entry[i] = static_cast<int32_t>((static_cast<uint32_t>(c) << 16) |
                                            (static_cast<uint32_t>(f) & 0xFFFFu));
        }
        for (int j = 0; j < 256; ++j)
            if (noise[j] < -16384 || noise[j] > 16384) usable = false;
    }
    static int32_t Fraction(int32_t e) { return static_cast<int16_t>(e & 0xFFFF); }
    static int32_t Level(int32_t e) { return e >> 16; }
};

// Pixels x0..width-1; u and v are the coordinates before pixel x0.
template <class ExtentA, class ExtentB>
void ScreenPixels(const uint8_t* src, uint8_t* dst, int x0, int width, uint32_t u, uint32_t v,
                  uint32_t du, uint32_t dv, const uint8_t* matrix, ExtentA modA, ExtentB modB,
                  const TScreenLookup& lookup, const int32_t* noise) {
    for (int x = x0; x < width; ++x) {
        u += du;
        v -= dv;
        const uint32_t a = modA(u >> 16);
        const uint32_t b = modB(v >> 16);
        const int32_t entry = lookup.entry[src[x]];
        const int32_t t = matrix[a * kScreenSide + b];
        dst[x] = static_cast<uint8_t>(TScreenLookup::Level(entry) -
                                      (TScreenLookup::Fraction(entry) + noise[x & 255] > t));
    }
}

// The steps as they stand, for tables the lookup cannot pack.
void ScreenPlain(const uint8_t* src, uint8_t* dst, int width, uint32_t u, uint32_t v,
                 uint32_t du, uint32_t dv, const THalftoneState& s, const int32_t* noise) {
    const TLevelTable& levels = s.Active();
    const auto w = static_cast<uint32_t>(s.ScreenWidth);
    const auto h = static_cast<uint32_t>(s.ScreenHeight);
    for (int x = 0; x < width; ++x) {
        u += du;
        v -= dv;
        const uint32_t a = (u >> 16) % w;
        const uint32_t b = (v >> 16) % h;
        const int32_t f = levels.LevelValue[src[x]];
        const int32_t c = levels.LevelCode[src[x]];
        int32_t level = 0;
        if (f <= 253) level = f + noise[x & 255] > s.ScreenMatrix[a * kScreenSide + b] ? c - 1 : c;
        dst[x] = static_cast<uint8_t>(level);
    }
}

bool IsPowerOfTwo(int32_t n) { return n > 0 && (n & (n - 1)) == 0; }

#if defined(__x86_64__)
#define ZK350_SCREEN_AVX2 1

__attribute__((target("avx2"))) inline __m256i ModExtent(__m256i c, bool mask, uint32_t extent,
                                                          __m256 inverse) {
    const __m256i e = _mm256_set1_epi32(static_cast<int32_t>(extent));
    if (mask) return _mm256_and_si256(c, _mm256_sub_epi32(e, _mm256_set1_epi32(1)));
    // The float quotient of a 16-bit coordinate is off by at most one.
    const __m256i q = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(c), inverse));
    __m256i r = _mm256_sub_epi32(c, _mm256_mullo_epi32(q, e));
    r = _mm256_add_epi32(r, _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), r), e));
    r = _mm256_sub_epi32(
        r, _mm256_and_si256(_mm256_cmpgt_epi32(r, _mm256_sub_epi32(e, _mm256_set1_epi32(1))), e));
    return r;
}

// Eight pixels a step; returns how many pixels were done.
__attribute__((target("avx2"))) int ScreenPixelsAvx2(const uint8_t* src, uint8_t* dst, int width,
                                                     uint32_t u, uint32_t v, uint32_t du,
                                                     uint32_t dv, const uint8_t* matrix,
                                                     uint32_t w, uint32_t h,
                                                     const TScreenLookup& lookup,
                                                     const int32_t* noise) {
    const __m256i lane = _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 8);
    __m256i U = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(u)),
                                 _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int32_t>(du))));
    __m256i V = _mm256_sub_epi32(_mm256_set1_epi32(static_cast<int32_t>(v)),
                                 _mm256_mullo_epi32(lane, _mm256_set1_epi32(static_cast<int32_t>(dv))));
    const __m256i stepU = _mm256_set1_epi32(static_cast<int32_t>(8 * du));
    const __m256i stepV = _mm256_set1_epi32(static_cast<int32_t>(8 * dv));
    const bool maskW = IsPowerOfTwo(static_cast<int32_t>(w));
    const bool maskH = IsPowerOfTwo(static_cast<int32_t>(h));
    const __m256 inverseW = _mm256_set1_ps(1.0f / static_cast<float>(w));
    const __m256 inverseH = _mm256_set1_ps(1.0f / static_cast<float>(h));
    const __m256i wordMask = _mm256_set1_epi32(~3);
    const __m256i three = _mm256_set1_epi32(3);
    const __m256i byteMask = _mm256_set1_epi32(0xFF);
    const __m256i lowBytes = _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                              -1, -1, 0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1,
                                              -1, -1, -1, -1);
    const auto* words = reinterpret_cast<const int*>(matrix);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i a = ModExtent(_mm256_srli_epi32(U, 16), maskW, w, inverseW);
        const __m256i b = ModExtent(_mm256_srli_epi32(V, 16), maskH, h, inverseH);
        const __m256i index = _mm256_or_si256(_mm256_slli_epi32(a, 8), b);
        // Whole aligned words, so no read passes the 65536-byte matrix.
        const __m256i word = _mm256_i32gather_epi32(
            reinterpret_cast<const int*>(reinterpret_cast<const uint8_t*>(words)),
            _mm256_and_si256(index, wordMask), 1);
        const __m256i t = _mm256_and_si256(
            _mm256_srlv_epi32(word, _mm256_slli_epi32(_mm256_and_si256(index, three), 3)),
            byteMask);
        const __m256i source = _mm256_cvtepu8_epi32(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + x)));
        const __m256i entry = _mm256_i32gather_epi32(lookup.entry, source, 4);
        const __m256i f = _mm256_srai_epi32(_mm256_slli_epi32(entry, 16), 16);
        const __m256i c = _mm256_srai_epi32(entry, 16);
        const __m256i n =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(noise + (x & 255)));
        const __m256i level =
            _mm256_add_epi32(c, _mm256_cmpgt_epi32(_mm256_add_epi32(f, n), t));
        const __m256i bytes = _mm256_shuffle_epi8(level, lowBytes);
        const auto low = static_cast<uint32_t>(_mm256_cvtsi256_si32(bytes));
        const auto high = static_cast<uint32_t>(_mm256_extract_epi32(bytes, 4));
        std::memcpy(dst + x, &low, 4);
        std::memcpy(dst + x + 4, &high, 4);
        U = _mm256_add_epi32(U, stepU);
        V = _mm256_sub_epi32(V, stepV);
    }
    return x;
}

bool HasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}
#endif

}  // namespace

void ScreenRow(const uint8_t* src, uint8_t* dst, int32_t* /*err*/, int32_t /*direction*/,
               int32_t cosStep, int32_t sinStep, int32_t width) {
    THalftoneState& s = Halftone();
    const uint32_t k = s.Random.Below(256);
    if (!src || width <= 0) return;
    s.ScreenV += static_cast<uint32_t>(width) * static_cast<uint32_t>(sinStep);
    const auto du = static_cast<uint32_t>(cosStep);
    const auto dv = static_cast<uint32_t>(sinStep);

    // Pixel x draws noise entry (k + 1 + x) mod 256.
    alignas(32) int32_t noise[256];
    for (int j = 0; j < 256; ++j) noise[j] = s.NoiseTable[(k + 1 + j) & 255u];
    // The loader admits extents 1..256 only; anything else here is a fault.
    if (s.ScreenWidth < 1 || s.ScreenWidth > kScreenSide || s.ScreenHeight < 1 ||
        s.ScreenHeight > kScreenSide || !s.ScreenMatrix)
        throw std::logic_error("Halftone screen extent outside 1..256");
    const TScreenLookup lookup(s.Active(), noise);
    const uint32_t u = s.ScreenU;
    const uint32_t v = s.ScreenV;
    if (!lookup.usable) {
        ScreenPlain(src, dst, width, u, v, du, dv, s, noise);
        return;
    }
    const auto w = static_cast<uint32_t>(s.ScreenWidth);
    const auto h = static_cast<uint32_t>(s.ScreenHeight);
    const uint8_t* m = s.ScreenMatrix;
    int done = 0;
#ifdef ZK350_SCREEN_AVX2
    if (HasAvx2()) done = ScreenPixelsAvx2(src, dst, width, u, v, du, dv, m, w, h, lookup, noise);
#endif
    const uint32_t uRest = u + static_cast<uint32_t>(done) * du;
    const uint32_t vRest = v - static_cast<uint32_t>(done) * dv;
    if (IsPowerOfTwo(s.ScreenWidth) && IsPowerOfTwo(s.ScreenHeight))
        ScreenPixels(src, dst, done, width, uRest, vRest, du, dv, m, TMaskExtent(w),
                     TMaskExtent(h), lookup, noise);
    else
        ScreenPixels(src, dst, done, width, uRest, vRest, du, dv, m, TTableExtent(w),
                     TTableExtent(h), lookup, noise);
}

// ---------------------------------------------------------------------------
// Ink splits (levels of a dark ink and its lighter inks)

void SplitTwoInks(uint8_t* main, uint8_t* light, int32_t last, int32_t bits) {
    if (bits == 2) {
        for (int32_t x = 0; x <= last; ++x) {
            const uint8_t v = main[x];
            const bool low = v <= 3;
            light[x] = low ? v : 0;
            main[x] = low ? 0 : static_cast<uint8_t>(v - 3);
        }
    } else {
        for (int32_t x = 0; x <= last; ++x) {
            const uint8_t v = main[x];
            light[x] = v & 1u;
            main[x] = v >> 1;
        }
    }
}

void SplitThreeInks(uint8_t* main, uint8_t* second, uint8_t* third, int32_t last,
                    int32_t bits) {
    if (bits == 2) {
        for (int32_t x = 0; x <= last; ++x) {
            const uint8_t v = main[x];
            main[x] = v >= 7 ? static_cast<uint8_t>(v - 6) : 0;
            second[x] = (v >= 4 && v < 7) ? static_cast<uint8_t>(v - 3) : 0;
            third[x] = v < 4 ? v : 0;
        }
    } else {
        for (int32_t x = 0; x <= last; ++x) {
            const uint8_t v = main[x];
            const bool top = v >= 3;
            main[x] = top ? static_cast<uint8_t>(v - 2) : 0;
            second[x] = top ? 0 : static_cast<uint8_t>(v >> 1);
            third[x] = top ? 0 : static_cast<uint8_t>(v & 1u);
        }
    }
}

// ---------------------------------------------------------------------------
// Packing and PackBits

namespace {

uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

constexpr uint64_t kLowBits = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// Index (0..7) of the first zero byte of v, 8 when there is none.
int FirstZeroByte(uint64_t v) {
    const uint64_t zero = (v - kLowBits) & ~v & kHighBits;
    return zero ? __builtin_ctzll(zero) / 8 : 8;
}

}  // namespace

int32_t PackPlane(uint8_t* plane, int32_t last, int32_t bits) {
    if (last < 0) return -1;
    // A blank plane keeps pixels 0..8: the printer expects that minimum.
    while (last > 16 && Load64(plane + last - 7) == 0) last -= 8;
    while (last > 8 && plane[last] == 0) --last;
    int32_t n = 0;
    uint8_t mask = 0;
    if (bits == 2) {
        n = last / 4;
        for (int32_t j = 0; j <= n; ++j) {
            const uint8_t* p = plane + 4 * j;
            const uint32_t w = Load32(p);
            if ((w & 0xFCFCFCFCu) == 0) {
                // Four 2-bit levels gathered into one byte by one multiply.
                plane[j] = static_cast<uint8_t>((uint64_t{w} * 0x40100401u) >> 24);
            } else {
                plane[j] = static_cast<uint8_t>((p[0] << 6) | (p[1] << 4) | (p[2] << 2) | p[3]);
            }
        }
        mask = static_cast<uint8_t>(0xFFu << (6 - 2 * (last % 4)));
    } else {
        n = last / 8;
        for (int32_t j = 0; j <= n; ++j) {
            const uint8_t* p = plane + 8 * j;
            const uint64_t w = Load64(p);
            if ((w & ~kLowBits) == 0) {
                // Eight 0/1 levels, first pixel to the top bit, by one multiply.
                plane[j] = static_cast<uint8_t>((w * 0x8040201008040201ull) >> 56);
            } else {
                plane[j] = static_cast<uint8_t>((p[0] << 7) | (p[1] << 6) | (p[2] << 5) |
                                                (p[3] << 4) | (p[4] << 3) | (p[5] << 2) |
                                                (p[6] << 1) | p[7]);
            }
        }
        mask = static_cast<uint8_t>(0xFFu << (7 - last % 8));
    }
    plane[n] &= mask;
    return n;
}

// The runs are found in bulk (a literal run ends where three equal bytes
// start, a repeat run where the byte changes or 128 is reached) but are
// written exactly as the byte-by-byte rules lay them out.
int32_t PackBitsEncode(const uint8_t* source, uint8_t* destination, int32_t lastIndex) {
    if (lastIndex < 0) return -1;
    const int32_t m = lastIndex;
    const uint8_t* s = source;
    uint8_t* out = destination;
    int32_t header = 0;  // position of the current run's header
    int32_t o = 0;       // next output position
    out[o++] = 0;
    out[o++] = s[0];
    int32_t c = 0;  // >= 0: literal of c + 1 bytes; < 0: repeat of 1 - c bytes
    int32_t k = 1;
    while (k <= m) {
        if (c >= 0) {
            // First j >= k with s[j - 1] = s[j] = s[j + 1] and j < m - 1.
            int32_t j = k;
            while (j + 8 <= m) {
                const uint64_t here = Load64(s + j);
                const int z = FirstZeroByte((here ^ Load64(s + j - 1)) | (here ^ Load64(s + j + 1)));
                if (z < 8) {
                    j += z;
                    break;
                }
                j += 8;
            }
            while (j < m - 1 && !(s[j] == s[j - 1] && s[j + 1] == s[j])) ++j;
            const bool repeat = j < m - 1;
            const int32_t end = repeat ? j : m + 1;  // literal bytes k..end-1
            while (k < end) {
                if (c == 127) {
                    header = o;
                    out[o++] = 0;
                    out[o++] = s[k++];
                    c = 0;
                    continue;
                }
                const int32_t take = std::min(127 - c, end - k);
                std::memcpy(out + o, s + k, static_cast<size_t>(take));
                o += take;
                k += take;
                c += take;
                out[header] = static_cast<uint8_t>(c);
            }
            if (!repeat) break;
            const uint8_t reference = s[k - 1];
            if (c == 0) {
                out[header] = 0xFF;
            } else {
                // The literal gives its last byte to the new repeat run.
                out[header] = static_cast<uint8_t>(c - 1);
                header = o - 1;
                out[header] = 0xFF;
                out[o++] = reference;
            }
            c = -1;
            ++k;
        } else {
            const uint8_t reference = s[k - 1];
            const uint64_t pattern = kLowBits * reference;
            // Runs reach 128 bytes at most: c goes down to -127.
            const int32_t limit = std::min(m, k + (126 + c));  // last index the run may take
            bool changed = false;
            while (!changed && k + 7 <= limit) {
                const uint64_t diff = Load64(s + k) ^ pattern;
                const int same = diff ? __builtin_ctzll(diff) / 8 : 8;
                k += same;
                c -= same;
                changed = same < 8;
            }
            while (!changed && k <= limit && s[k] == reference) {
                ++k;
                --c;
            }
            out[header] = static_cast<uint8_t>(c);
            if (k <= m) {
                header = o;
                out[o++] = 0;
                out[o++] = s[k++];
                c = 0;
            }
        }
    }
    return o - 1;
}

}  // namespace zk350
