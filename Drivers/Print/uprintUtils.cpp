#include "Drivers/Print/uprintUtils.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <climits>
#include <cstring>
#include <random>
#include <stdexcept>
#include <utility>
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

}  // namespace

// The steps exactly as they stand: the reference the multi-plane pass is
// held to.
void DiffuseRow(const uint8_t* src, uint8_t* dst, int32_t* err, int32_t direction,
                int32_t /*cosStep*/, int32_t /*sinStep*/, int32_t width) {
    if (!err || !src) return;
    THalftoneState& s = Halftone();
    uint32_t k = s.Random.Below(256);
    if (width <= 0) return;
    const TLevelTable& levels = s.Active();
    const int step = direction > 0 ? 1 : -1;
    int x = step > 0 ? 0 : width - 1;
    int e = step > 0 ? x : x + 2;
    int32_t carry = 0, p1 = 0, p2 = 0;
    for (int i = 0; i < width; ++i, x += step, e += step) {
        const int32_t t = (carry + err[e] + 8) / 16;
        // An error row not made here may push the sum past the clamp table.
        int32_t v = Clamp255(src[x] + t);
        k = (k + 1) & 255u;
        v = s.Clamp(v + s.NoiseTable[k]);
        dst[x] = static_cast<uint8_t>(levels.LevelCode[v]);
        const int32_t error = v - levels.LevelValue[v];
        err[e] = p2 + 3 * error;
        p2 = p1 + 5 * error;
        p1 = error;
        carry = 7 * error;
    }
    err[e] = p2;  // e has moved one past the last pixel's index
}

namespace {

#if defined(__SSE2__)
constexpr int32_t kNoiseBound = kMaxNoiseAmount;

// DiffuseRow's step with the planes in the lanes of one vector: the values of a
// pixel (at most 255 + 128), its error (at most 255 in size) and the error
// sums (at most 9 x 255) all fit in 16 bits. The level table becomes its
// steps: the code and the value of every input are those of input 0 plus the
// changes at each step boundary the input has reached.
constexpr int kMaxSteps = 16;

struct TLevelSteps {
    int count = 0;
    int16_t code0 = 0, value0 = 0;
    int16_t below[kMaxSteps];  // boundary - 1
    int16_t code[kMaxSteps], value[kMaxSteps];
};

bool ReadLevelSteps(const TLevelTable& table, TLevelSteps& steps) {
    int32_t code = table.LevelCode[0] & 0xFF, value = table.LevelValue[0];
    if (value < 0 || value > 255) return false;
    steps.code0 = static_cast<int16_t>(code);
    steps.value0 = static_cast<int16_t>(value);
    for (int v = 1; v < 256; ++v) {
        const int32_t c = table.LevelCode[v] & 0xFF, l = table.LevelValue[v];
        if (c == code && l == value) continue;
        if (l < 0 || l > 255 || steps.count == kMaxSteps) return false;
        steps.below[steps.count] = static_cast<int16_t>(v - 1);
        steps.code[steps.count] = static_cast<int16_t>(c - code);
        steps.value[steps.count] = static_cast<int16_t>(l - value);
        ++steps.count;
        code = c;
        value = l;
    }
    return true;
}

// The steps of each lane's table, side by side; a lane with fewer steps
// than the longest gets steps it never reaches.
struct TLaneSteps {
    int count = 0;
    alignas(16) int16_t below[kMaxSteps][8];
    alignas(16) int16_t code[kMaxSteps][8];
    alignas(16) int16_t value[kMaxSteps][8];
    alignas(16) int16_t seven[kMaxSteps][8];
    alignas(16) int16_t code0[8], value0[8], seven0[8];
};

void SetLaneSteps(TLaneSteps& lanes, int lane, const TLevelSteps& steps) {
    lanes.code0[lane] = steps.code0;
    lanes.value0[lane] = steps.value0;
    lanes.seven0[lane] = static_cast<int16_t>(7 * steps.value0);
    for (int k = 0; k < kMaxSteps; ++k) {
        const bool real = k < steps.count;
        lanes.below[k][lane] = real ? steps.below[k] : int16_t{32767};
        lanes.code[k][lane] = real ? steps.code[k] : int16_t{0};
        lanes.value[k][lane] = real ? steps.value[k] : int16_t{0};
        lanes.seven[k][lane] = real ? static_cast<int16_t>(7 * steps.value[k]) : int16_t{0};
    }
}

inline __m128i LaneVector(const int16_t (&v)[8]) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(v));
}

// Lane moves need constant lane numbers: the lanes come as a pack.
template <class T, int... C>
inline __m128i GatherLanes(T* const* rows, int at, std::integer_sequence<int, C...>) {
    __m128i v = _mm_setzero_si128();
    ((v = _mm_insert_epi16(v, rows[C][at], C)), ...);
    return v;
}

// Lane stores go through memory: a vector store and plain moves keep the
// shuffle unit free for the gathers.
template <int... C>
inline void ScatterCodes(uint8_t* const* rows, int at, __m128i v, std::integer_sequence<int, C...>) {
    alignas(16) int16_t lane[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(lane), v);
    ((rows[C][at] = static_cast<uint8_t>(lane[C])), ...);
}

template <int... C>
inline void ScatterErrors(int32_t* const* rows, int at, __m128i v, std::integer_sequence<int, C...>) {
    alignas(16) int16_t lane[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(lane), v);
    ((rows[C][at] = lane[C]), ...);
}

// Eight rows of eight 16-bit values become eight columns (and back).
inline void Transpose8(__m128i (&r)[8]) {
    const __m128i t0 = _mm_unpacklo_epi16(r[0], r[1]), t1 = _mm_unpackhi_epi16(r[0], r[1]);
    const __m128i t2 = _mm_unpacklo_epi16(r[2], r[3]), t3 = _mm_unpackhi_epi16(r[2], r[3]);
    const __m128i t4 = _mm_unpacklo_epi16(r[4], r[5]), t5 = _mm_unpackhi_epi16(r[4], r[5]);
    const __m128i t6 = _mm_unpacklo_epi16(r[6], r[7]), t7 = _mm_unpackhi_epi16(r[6], r[7]);
    const __m128i u0 = _mm_unpacklo_epi32(t0, t2), u1 = _mm_unpackhi_epi32(t0, t2);
    const __m128i u2 = _mm_unpacklo_epi32(t1, t3), u3 = _mm_unpackhi_epi32(t1, t3);
    const __m128i u4 = _mm_unpacklo_epi32(t4, t6), u5 = _mm_unpackhi_epi32(t4, t6);
    const __m128i u6 = _mm_unpacklo_epi32(t5, t7), u7 = _mm_unpackhi_epi32(t5, t7);
    r[0] = _mm_unpacklo_epi64(u0, u4);
    r[1] = _mm_unpackhi_epi64(u0, u4);
    r[2] = _mm_unpacklo_epi64(u1, u5);
    r[3] = _mm_unpackhi_epi64(u1, u5);
    r[4] = _mm_unpacklo_epi64(u2, u6);
    r[5] = _mm_unpackhi_epi64(u2, u6);
    r[6] = _mm_unpacklo_epi64(u3, u7);
    r[7] = _mm_unpackhi_epi64(u3, u7);
}

// Pixels are taken in blocks of eight: the blocks of a chunk are moved into
// lane form before the chunk's serial chain runs and moved back after it,
// so the chain itself touches no plane memory.
constexpr int kBlock = 8;
constexpr int kChunkBlocks = 8;

struct TLaneChunk {
    alignas(16) int16_t source[kBlock * kChunkBlocks][8];
    alignas(16) int16_t oldError[kBlock * kChunkBlocks + 1][8];  // one more: the next pixel's
    alignas(16) int16_t code[kBlock * kChunkBlocks][8];
    alignas(16) int16_t newError[kBlock * kChunkBlocks][8];
};

// S > 0: a table of exactly S steps, unrolled; S = 0: any count.
template <int N, int S>
void DiffuseLanes(uint8_t* const* planes, int32_t* const* errorRows, const int16_t* noiseLanes,
                  int32_t direction, int32_t width, const TLaneSteps& steps) {
    uint8_t* plane[N];
    int32_t* err[N];
    for (int c = 0; c < N; ++c) {
        plane[c] = planes[c];
        err[c] = errorRows[c];
    }
    const int count = S > 0 ? S : steps.count;
    __m128i below[kMaxSteps], dcode[kMaxSteps], dvalue[kMaxSteps], dseven[kMaxSteps];
    for (int k = 0; k < count; ++k) {
        below[k] = LaneVector(steps.below[k]);
        dcode[k] = LaneVector(steps.code[k]);
        dvalue[k] = LaneVector(steps.value[k]);
        dseven[k] = LaneVector(steps.seven[k]);
    }
    const __m128i code0 = LaneVector(steps.code0), value0 = LaneVector(steps.value0);
    const __m128i seven0 = LaneVector(steps.seven0);
    const __m128i zero = _mm_setzero_si128();
    const __m128i eight = _mm_set1_epi16(8), fifteen = _mm_set1_epi16(15);
    __m128i p1 = zero, p2 = zero;
    constexpr auto lanes = std::make_integer_sequence<int, N>{};
    const auto* noise = reinterpret_cast<const __m128i*>(noiseLanes);

    const int step = direction > 0 ? 1 : -1;
    int x = step > 0 ? 0 : width - 1;
    int e = step > 0 ? x : x + 2;
    // sum = 7 p1 + err + 8, the numerator of the pixel at hand (p1 = 0 at first).
    __m128i sum = _mm_add_epi16(GatherLanes(err, e, lanes), eight);

    // One pixel of the chain: returns the code and the new error entry; the
    // next pixel's old error plus 8 comes in, its numerator goes out in sum.
    auto pixel = [&](int i, __m128i src, __m128i nextEight, __m128i& codeOut,
                     __m128i& errorOut) __attribute__((always_inline)) {
        // The source plus the noise, and the bounds that make
        // clamp(clamp(source + t) + noise) one clamp of their sum.
        const __m128i* nj = noise + 3 * ((i + 1) & 255);  // lanes: noise, low bound, high bound
        const __m128i srcNoise = _mm_add_epi16(src, _mm_load_si128(nj));
        // t = sum / 16, rounded toward zero
        const __m128i biased = _mm_add_epi16(sum, _mm_and_si128(_mm_srai_epi16(sum, 15), fifteen));
        const __m128i t = _mm_srai_epi16(biased, 4);
        const __m128i v =
            _mm_min_epi16(_mm_max_epi16(_mm_add_epi16(srcNoise, t), _mm_load_si128(nj + 1)),
                          _mm_load_si128(nj + 2));
        // The steps reached give the code, the value and 7 x the value; the
        // last feeds the next pixel, so its sums are kept short.
        __m128i code = code0, codeB = zero, value = value0, valueB = zero;
        __m128i sevenA = zero, sevenB = zero, sevenC = zero, sevenD = zero;
        int k = 0;
        for (; k + 4 <= count; k += 4) {
            const __m128i r0 = _mm_cmpgt_epi16(v, below[k]), r1 = _mm_cmpgt_epi16(v, below[k + 1]);
            const __m128i r2 = _mm_cmpgt_epi16(v, below[k + 2]), r3 = _mm_cmpgt_epi16(v, below[k + 3]);
            code = _mm_add_epi16(code, _mm_add_epi16(_mm_and_si128(r0, dcode[k]), _mm_and_si128(r1, dcode[k + 1])));
            codeB = _mm_add_epi16(codeB, _mm_add_epi16(_mm_and_si128(r2, dcode[k + 2]), _mm_and_si128(r3, dcode[k + 3])));
            value = _mm_add_epi16(value, _mm_add_epi16(_mm_and_si128(r0, dvalue[k]), _mm_and_si128(r1, dvalue[k + 1])));
            valueB = _mm_add_epi16(valueB, _mm_add_epi16(_mm_and_si128(r2, dvalue[k + 2]), _mm_and_si128(r3, dvalue[k + 3])));
            sevenA = _mm_add_epi16(sevenA, _mm_and_si128(r0, dseven[k]));
            sevenB = _mm_add_epi16(sevenB, _mm_and_si128(r1, dseven[k + 1]));
            sevenC = _mm_add_epi16(sevenC, _mm_and_si128(r2, dseven[k + 2]));
            sevenD = _mm_add_epi16(sevenD, _mm_and_si128(r3, dseven[k + 3]));
        }
        for (; k < count; ++k) {
            const __m128i r = _mm_cmpgt_epi16(v, below[k]);
            code = _mm_add_epi16(code, _mm_and_si128(r, dcode[k]));
            value = _mm_add_epi16(value, _mm_and_si128(r, dvalue[k]));
            sevenA = _mm_add_epi16(sevenA, _mm_and_si128(r, dseven[k]));
        }
        codeOut = _mm_add_epi16(code, codeB);
        value = _mm_add_epi16(value, valueB);
        const __m128i seven = _mm_add_epi16(_mm_add_epi16(sevenA, sevenB), _mm_add_epi16(sevenC, sevenD));
        // The next numerator from v directly: 7 v - 7 value + err + 8 (= 7 E + err + 8).
        const __m128i sevenV = _mm_sub_epi16(_mm_slli_epi16(v, 3), v);
        sum = _mm_sub_epi16(_mm_add_epi16(sevenV, _mm_sub_epi16(nextEight, seven0)), seven);

        const __m128i error = _mm_sub_epi16(v, value);
        errorOut = _mm_add_epi16(p2, _mm_add_epi16(error, _mm_add_epi16(error, error)));
        p2 = _mm_add_epi16(p1, _mm_add_epi16(_mm_slli_epi16(error, 2), error));
        p1 = error;
    };

    TLaneChunk chunk;
    int i = 0;
    while (width - i >= kBlock) {
        const int blocks = std::min(kChunkBlocks, (width - i) / kBlock);
        const int pixels = blocks * kBlock;
        // Into lane form: block b covers memory positions from lo (x) and
        // loE (error index) upward; scan place j of the block lies at
        // memory offset j forward and 7 - j going left.
        for (int b = 0; b < blocks; ++b) {
            const int first = x + step * kBlock * b;
            const int lo = step > 0 ? first : first - (kBlock - 1);
            const int loE = step > 0 ? lo : lo + 2;
            __m128i src[8], old[8];
            for (int c = 0; c < 8; ++c) {
                if (c < N) {
                    src[c] = _mm_unpacklo_epi8(
                        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(plane[c] + lo)), zero);
                    old[c] = _mm_packs_epi32(
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(err[c] + loE)),
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(err[c] + loE + 4)));
                } else {
                    src[c] = old[c] = zero;
                }
            }
            Transpose8(src);
            Transpose8(old);
            for (int m = 0; m < kBlock; ++m) {
                const int j = kBlock * b + (step > 0 ? m : kBlock - 1 - m);
                _mm_store_si128(reinterpret_cast<__m128i*>(chunk.source[j]), src[m]);
                _mm_store_si128(reinterpret_cast<__m128i*>(chunk.oldError[j]), old[m]);
            }
        }
        // The error entry after the chunk, for its last pixel's successor.
        _mm_store_si128(reinterpret_cast<__m128i*>(chunk.oldError[pixels]),
                        GatherLanes(err, e + step * pixels, lanes));

        for (int j = 0; j < pixels; ++j) {
            __m128i code, out;
            pixel(i + j, _mm_load_si128(reinterpret_cast<const __m128i*>(chunk.source[j])),
                  _mm_add_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(chunk.oldError[j + 1])),
                                eight),
                  code, out);
            _mm_store_si128(reinterpret_cast<__m128i*>(chunk.code[j]), code);
            _mm_store_si128(reinterpret_cast<__m128i*>(chunk.newError[j]), out);
        }

        // Back to the planes and error rows.
        for (int b = 0; b < blocks; ++b) {
            const int first = x + step * kBlock * b;
            const int lo = step > 0 ? first : first - (kBlock - 1);
            const int loE = step > 0 ? lo : lo + 2;
            __m128i codes[8], errors[8];
            for (int m = 0; m < kBlock; ++m) {
                const int j = kBlock * b + (step > 0 ? m : kBlock - 1 - m);
                codes[m] = _mm_load_si128(reinterpret_cast<const __m128i*>(chunk.code[j]));
                errors[m] = _mm_load_si128(reinterpret_cast<const __m128i*>(chunk.newError[j]));
            }
            Transpose8(codes);
            Transpose8(errors);
            for (int c = 0; c < N; ++c) {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(plane[c] + lo),
                                 _mm_packus_epi16(codes[c], codes[c]));
                const __m128i sign = _mm_srai_epi16(errors[c], 15);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(err[c] + loE),
                                 _mm_unpacklo_epi16(errors[c], sign));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(err[c] + loE + 4),
                                 _mm_unpackhi_epi16(errors[c], sign));
            }
        }
        i += pixels;
        x += step * pixels;
        e += step * pixels;
    }
    // The last pixels one by one.
    for (; i < width; ++i, x += step, e += step) {
        __m128i code, out;
        // The next pixel's old error: nothing writes it before the next step.
        pixel(i, GatherLanes(plane, x, lanes),
              _mm_add_epi16(GatherLanes(err, e + step, lanes), eight), code, out);
        ScatterCodes(plane, x, code, lanes);
        ScatterErrors(err, e, out, lanes);
    }
    ScatterErrors(err, e, p2, lanes);
}

using TLaneRoutine = void (*)(uint8_t* const*, int32_t* const*, const int16_t*, int32_t, int32_t,
                              const TLaneSteps&);

template <int S, int... N>
constexpr std::array<TLaneRoutine, 9> LaneRoutines(std::integer_sequence<int, N...>) {
    return {nullptr, &DiffuseLanes<N + 1, S>...};
}

// By step count: the tables of one and two bits (1 to 3 steps) unrolled.
constexpr std::array<std::array<TLaneRoutine, 9>, 4> kLanes = {
    LaneRoutines<0>(std::make_integer_sequence<int, 8>{}),
    LaneRoutines<1>(std::make_integer_sequence<int, 8>{}),
    LaneRoutines<2>(std::make_integer_sequence<int, 8>{}),
    LaneRoutines<3>(std::make_integer_sequence<int, 8>{})};
#endif

}  // namespace

void DiffuseChannels(uint8_t* const planes[], int32_t* const errorRows[], int32_t count,
                     int32_t direction, int32_t width, const bool* tableB) {
    THalftoneState& s = Halftone();
    // DiffuseRow does nothing, and draws nothing, for a missing plane or error row.
    uint8_t* present[kMaxChannels];
    int32_t* presentErrors[kMaxChannels];
    bool presentB[kMaxChannels];
    int32_t n = 0;
    for (int32_t i = 0; i < count && i < kMaxChannels; ++i) {
        if (!planes[i] || !errorRows[i]) continue;
        present[n] = planes[i];
        presentErrors[n] = errorRows[i];
        presentB[n++] = tableB ? tableB[i] : s.ActiveLevels == TActiveLevels::B;
    }
#if defined(__SSE2__)
    bool noiseInBounds = true;
    for (int32_t v : s.NoiseTable) noiseInBounds = noiseInBounds && v >= -kNoiseBound && v <= kNoiseBound;
    const bool usesA = std::find(presentB, presentB + n, false) != presentB + n;
    const bool usesB = std::find(presentB, presentB + n, true) != presentB + n;
    TLevelSteps stepsA, stepsB;
    if (noiseInBounds && (!usesA || ReadLevelSteps(s.LevelTableA, stepsA)) &&
        (!usesB || ReadLevelSteps(s.LevelTableB, stepsB))) {
        uint32_t start[kMaxChannels];
        for (int32_t c = 0; c < n; ++c) start[c] = s.Random.Below(256);
        if (width <= 0 || n == 0) return;
        TLaneSteps lanes;
        for (int32_t c = 0; c < 8; ++c)
            SetLaneSteps(lanes, c, c < n && presentB[c] ? stepsB : (usesA ? stepsA : stepsB));
        for (int32_t c = 0; c < n; ++c)
            lanes.count = std::max(lanes.count, presentB[c] ? stepsB.count : stepsA.count);
        // Per noise index and lane: the noise, and the bounds max(noise, 0) and
        // min(255 + noise, 255) of the merged clamp.
        alignas(16) int16_t noise8[256 * 3 * 8] = {};
        for (int j = 0; j < 256; ++j)
            for (int32_t c = 0; c < n; ++c) {
                const int32_t value = s.NoiseTable[(start[c] + j) & 255];
                noise8[24 * j + c] = static_cast<int16_t>(value);
                noise8[24 * j + 8 + c] = static_cast<int16_t>(value > 0 ? value : 0);
                noise8[24 * j + 16 + c] = static_cast<int16_t>(value < 0 ? 255 + value : 255);
            }
        kLanes[lanes.count <= 3 ? lanes.count : 0][n](present, presentErrors, noise8, direction,
                                                      width, lanes);
        return;
    }
#endif
    // Tables or noise the lanes cannot hold: one plane after another.
    const TActiveLevels active = s.ActiveLevels;
    for (int32_t c = 0; c < n; ++c) {
        s.ActiveLevels = presentB[c] ? TActiveLevels::B : TActiveLevels::A;
        DiffuseRow(present[c], present[c], presentErrors[c], direction, 0, 0, width);
    }
    s.ActiveLevels = active;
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

// The lookup as a slope and steps: fraction(i) = slope x i + f0 plus the
// changes at each step boundary i has passed, level(i) = c0 plus its
// changes. The screen tables have a few steps for the slope of their level
// count, so the vector path adds them up instead of looking every pixel up.
struct TScreenSteps {
    static constexpr int kMax = 12;
    bool usable = false;
    bool oneLevel = false;  // the level does not change
    int32_t slope = 0, f0 = 0, c0 = 0;
    int count = 0;
    int32_t below[kMax] = {}, df[kMax] = {}, dc[kMax] = {};

    explicit TScreenSteps(const TScreenLookup& lookup) {
        for (int32_t m = 0; m <= 16 && !usable; ++m) Try(lookup, m);
    }

    void Try(const TScreenLookup& lookup, int32_t m) {
        const auto rest = [&](int i) { return TScreenLookup::Fraction(lookup.entry[i]) - m * i; };
        slope = m;
        f0 = rest(0);
        c0 = TScreenLookup::Level(lookup.entry[0]);
        count = 0;
        for (int i = 1; i < 256; ++i) {
            const int32_t dF = rest(i) - rest(i - 1);
            const int32_t dC = TScreenLookup::Level(lookup.entry[i]) -
                               TScreenLookup::Level(lookup.entry[i - 1]);
            if (dF == 0 && dC == 0) continue;
            if (count == kMax) return;
            below[count] = i - 1;
            df[count] = dF;
            dc[count] = dC;
            ++count;
        }
        usable = true;
        oneLevel = std::all_of(dc, dc + count, [](int32_t d) { return d == 0; });
    }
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
    // (c + 1/2) / extent lies at least 1/(2 extent) from a whole number, far
    // more than the float error for a 16-bit c, so the truncated quotient is exact.
    const __m256i q = _mm256_cvttps_epi32(
        _mm256_mul_ps(_mm256_add_ps(_mm256_cvtepi32_ps(c), _mm256_set1_ps(0.5f)), inverse));
    return _mm256_sub_epi32(c, _mm256_mullo_epi32(q, e));
}

// Eight pixels a step; returns how many pixels were done.
// The levels of eight pixels from their source bytes, thresholds and noise:
// by the steps where the table has them, else by the packed lookup.
struct TLevelVectors {
    const TScreenLookup& lookup;
    const TScreenSteps& steps;
    __m256i below[TScreenSteps::kMax], df[TScreenSteps::kMax], dc[TScreenSteps::kMax];
    __m256i slope, f0, c0;
    __m256i below16[TScreenSteps::kMax], df16[TScreenSteps::kMax], dc16[TScreenSteps::kMax];
    __m256i slope16, f016, c016;

    __attribute__((target("avx2"))) TLevelVectors(const TScreenLookup& l, const TScreenSteps& s)
        : lookup(l), steps(s) {
        for (int j = 0; j < steps.count; ++j) {
            below[j] = _mm256_set1_epi32(steps.below[j]);
            df[j] = _mm256_set1_epi32(steps.df[j]);
            dc[j] = _mm256_set1_epi32(steps.dc[j]);
        }
        slope = _mm256_set1_epi32(steps.slope);
        f0 = _mm256_set1_epi32(steps.f0);
        c0 = _mm256_set1_epi32(steps.c0);
        // Sixteen lanes of 16 bits: the sums wrap but end within the packed
        // lookup's 16-bit values.
        for (int j = 0; j < steps.count; ++j) {
            below16[j] = _mm256_set1_epi16(static_cast<int16_t>(steps.below[j]));
            df16[j] = _mm256_set1_epi16(static_cast<int16_t>(steps.df[j]));
            dc16[j] = _mm256_set1_epi16(static_cast<int16_t>(steps.dc[j]));
        }
        slope16 = _mm256_set1_epi16(static_cast<int16_t>(steps.slope));
        f016 = _mm256_set1_epi16(static_cast<int16_t>(steps.f0));
        c016 = _mm256_set1_epi16(static_cast<int16_t>(steps.c0));
    }

    // Writes dst[x .. x + 15] by the steps (usable only); noise16 holds the
    // noise of pixel x at x mod 256 and sixteen to spare.
    __attribute__((target("avx2"))) inline void Emit16(const uint8_t* src, uint8_t* dst, int x,
                                                       __m256i t, const int16_t* noise16) const {
        const __m256i source =
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x)));
        __m256i f = _mm256_add_epi16(
            f016, steps.slope == 1 ? source : _mm256_mullo_epi16(source, slope16));
        __m256i c = c016;
        for (int j = 0; j < steps.count; ++j) {
            const __m256i passed = _mm256_cmpgt_epi16(source, below16[j]);
            f = _mm256_add_epi16(f, _mm256_and_si256(passed, df16[j]));
            if (!steps.oneLevel) c = _mm256_add_epi16(c, _mm256_and_si256(passed, dc16[j]));
        }
        // Saturating: a fraction no threshold reaches stays above them all.
        const __m256i n = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(noise16 + (x & 255)));
        const __m256i level = _mm256_and_si256(
            _mm256_add_epi16(c, _mm256_cmpgt_epi16(_mm256_adds_epi16(f, n), t)),
            _mm256_set1_epi16(0xFF));
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(level, level), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm256_castsi256_si128(bytes));
    }

    // Writes dst[x .. x + 7].
    __attribute__((target("avx2"))) inline void Emit(const uint8_t* src, uint8_t* dst, int x,
                                                     __m256i t, const int32_t* noise) const {
        const __m256i source = _mm256_cvtepu8_epi32(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + x)));
        __m256i f, c;
        if (steps.usable) {
            f = _mm256_add_epi32(f0, steps.slope == 1 ? source : _mm256_mullo_epi32(source, slope));
            c = c0;
            for (int j = 0; j < steps.count; ++j) {
                const __m256i passed = _mm256_cmpgt_epi32(source, below[j]);
                f = _mm256_add_epi32(f, _mm256_and_si256(passed, df[j]));
                if (!steps.oneLevel) c = _mm256_add_epi32(c, _mm256_and_si256(passed, dc[j]));
            }
        } else {
            const __m256i entry = _mm256_i32gather_epi32(lookup.entry, source, 4);
            f = _mm256_srai_epi32(_mm256_slli_epi32(entry, 16), 16);
            c = _mm256_srai_epi32(entry, 16);
        }
        const __m256i n = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(noise + (x & 255)));
        const __m256i level = _mm256_add_epi32(c, _mm256_cmpgt_epi32(_mm256_add_epi32(f, n), t));
        const __m256i lowBytes = _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                  -1, -1, -1, 0, 4, 8, 12, -1, -1, -1, -1, -1, -1,
                                                  -1, -1, -1, -1, -1, -1);
        const __m256i bytes = _mm256_shuffle_epi8(level, lowBytes);
        const auto low = static_cast<uint32_t>(_mm256_cvtsi256_si32(bytes));
        const auto high = static_cast<uint32_t>(_mm256_extract_epi32(bytes, 4));
        std::memcpy(dst + x, &low, 4);
        std::memcpy(dst + x + 4, &high, 4);
    }
};

// Thresholds two pixels at a time: for every cell and each way the next
// pixel can step (a up by 0 or 1, b down by 0 or 1) the pair of thresholds,
// so one gather serves sixteen pixels. For power-of-two extents whose cells
// fit 16 bits, and steps of 0..65536; kept while the matrix is unchanged.
struct TPairScreen {
    std::vector<uint8_t> cells;
    std::vector<uint16_t> pairs;  // [step][a][b], one entry to spare for the 4-byte reads
    uint32_t w = 0, h = 0;

    const uint16_t* For(const uint8_t* matrix, uint32_t width, uint32_t height) {
        bool same = width == w && height == h;
        for (uint32_t a = 0; same && a < w; ++a)
            same = std::memcmp(cells.data() + a * h, matrix + a * kScreenSide, h) == 0;
        if (!same) {
            w = width;
            h = height;
            cells.resize(w * h);
            for (uint32_t a = 0; a < w; ++a) std::memcpy(cells.data() + a * h, matrix + a * kScreenSide, h);
            pairs.assign(4 * w * h + 1, 0);
            for (uint32_t d = 0; d < 4; ++d)
                for (uint32_t a = 0; a < w; ++a)
                    for (uint32_t b = 0; b < h; ++b) {
                        const uint32_t a1 = (a + (d & 1u)) % w, b1 = (b + h - (d >> 1)) % h;
                        pairs[(d * w + a) * h + b] = static_cast<uint16_t>(
                            cells[a * h + b] | (cells[a1 * h + b1] << 8));
                    }
        }
        return pairs.data();
    }
};

// Pixels 0 .. 16 k - 1 of the row from the pair table; returns how many.
__attribute__((target("avx2"))) int ScreenPairsAvx2(const uint8_t* src, uint8_t* dst, int width,
                                                    uint32_t u, uint32_t v, uint32_t du,
                                                    uint32_t dv, const uint16_t* pairs,
                                                    uint32_t w, uint32_t h,
                                                    const TLevelVectors& levels,
                                                    const int32_t* noise, const int16_t* noise16) {
    // Lane j holds pixel 2 j of the sixteen.
    const __m256i even = _mm256_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15);
    __m256i U = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(u)),
                                 _mm256_mullo_epi32(even, _mm256_set1_epi32(static_cast<int32_t>(du))));
    __m256i V = _mm256_sub_epi32(_mm256_set1_epi32(static_cast<int32_t>(v)),
                                 _mm256_mullo_epi32(even, _mm256_set1_epi32(static_cast<int32_t>(dv))));
    const __m256i DU = _mm256_set1_epi32(static_cast<int32_t>(du));
    const __m256i DV = _mm256_set1_epi32(static_cast<int32_t>(dv));
    const __m256i stepU = _mm256_set1_epi32(static_cast<int32_t>(16 * du));
    const __m256i stepV = _mm256_set1_epi32(static_cast<int32_t>(16 * dv));
    const __m256i maskW = _mm256_set1_epi32(static_cast<int32_t>(w - 1));
    const __m256i maskH = _mm256_set1_epi32(static_cast<int32_t>(h - 1));
    const __m256i stepA = _mm256_set1_epi32(static_cast<int32_t>(w * h));
    const __m256i stepB = _mm256_set1_epi32(static_cast<int32_t>(2 * w * h));
    const __m128i rowShift = _mm_cvtsi32_si128(__builtin_ctz(h));
    const __m256i pairBytes = _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1,
                                               -1, 0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1,
                                               -1, -1);
    const auto* base = reinterpret_cast<const int*>(pairs);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m256i a0 = _mm256_and_si256(_mm256_srli_epi32(U, 16), maskW);
        const __m256i b0 = _mm256_and_si256(_mm256_srli_epi32(V, 16), maskH);
        const __m256i a1 = _mm256_and_si256(_mm256_srli_epi32(_mm256_add_epi32(U, DU), 16), maskW);
        const __m256i b1 = _mm256_and_si256(_mm256_srli_epi32(_mm256_sub_epi32(V, DV), 16), maskH);
        const __m256i index = _mm256_add_epi32(
            _mm256_add_epi32(_mm256_andnot_si256(_mm256_cmpeq_epi32(a1, a0), stepA),
                             _mm256_andnot_si256(_mm256_cmpeq_epi32(b1, b0), stepB)),
            _mm256_add_epi32(_mm256_sll_epi32(a0, rowShift), b0));
        const __m256i both = _mm256_shuffle_epi8(_mm256_i32gather_epi32(base, index, 2), pairBytes);
        if (noise16) {
            levels.Emit16(src, dst, x,
                          _mm256_cvtepu8_epi16(_mm256_castsi256_si128(_mm256_permute4x64_epi64(both, 0x08))),
                          noise16);
        } else {
            levels.Emit(src, dst, x, _mm256_cvtepu8_epi32(_mm256_castsi256_si128(both)), noise);
            levels.Emit(src, dst, x + 8, _mm256_cvtepu8_epi32(_mm256_extracti128_si256(both, 1)),
                        noise);
        }
        U = _mm256_add_epi32(U, stepU);
        V = _mm256_sub_epi32(V, stepV);
    }
    return x;
}

// The matrix with each row of cells padded so that sixteen bytes read from
// any cell stay inside it, one copy along each axis: alongA holds, for
// b = -8 .. h-1 (mod h), the cells a = 0 .. w+15 (mod w); alongB, for
// a = 0 .. w+7 (mod w), the cells b = -8 .. h+7 (mod h). Kept while the
// matrix is unchanged.
struct TWindowScreen {
    std::vector<uint8_t> cells, alongA, alongB;
    uint32_t w = 0, h = 0;

    void For(const uint8_t* matrix, uint32_t width, uint32_t height) {
        bool same = width == w && height == h;
        for (uint32_t a = 0; same && a < w; ++a)
            same = std::memcmp(cells.data() + a * h, matrix + a * kScreenSide, h) == 0;
        if (same) return;
        w = width;
        h = height;
        cells.resize(w * h);
        for (uint32_t a = 0; a < w; ++a) std::memcpy(cells.data() + a * h, matrix + a * kScreenSide, h);
        alongA.resize((h + 8) * (w + 16));
        for (uint32_t r = 0; r < h + 8; ++r)
            for (uint32_t i = 0; i < w + 16; ++i)
                alongA[r * (w + 16) + i] = cells[(i % w) * h + (r + 8 * h - 8) % h];
        alongB.resize((w + 8) * (h + 16));
        for (uint32_t r = 0; r < w + 8; ++r)
            for (uint32_t i = 0; i < h + 16; ++i)
                alongB[r * (h + 16) + i] = cells[(r % w) * h + (i + 8 * h - 8) % h];
    }
};

// Pixels 0 .. 16 k - 1 below limit from the padded copies; returns how many.
// Over eight pixels a row with steps of at most 1 moves at most 7 cells each
// way: the pixels' cells lie in sixteen bytes of at most `rows` padded rows
// of the copy along the axis that moves more. Each row is read once for
// eight pixels and its bytes shuffled into place. Before limit no
// coordinate passes 65535 -> 0, so differences of coordinates are
// differences of cells (for powers of two the wrap does no harm anyway).
template <class Extent>
__attribute__((target("avx2"))) int ScreenWindowsAvx2(const uint8_t* src, uint8_t* dst, int limit,
                                                      uint32_t u, uint32_t v, uint32_t du,
                                                      uint32_t dv, const TWindowScreen& screen,
                                                      const TLevelVectors& levels,
                                                      const int32_t* noise,
                                                      const int16_t* noise16) {
    const uint32_t w = screen.w, h = screen.h;
    const bool alongA = dv <= du;  // rows of the copy are lines of constant b
    const int rows = static_cast<int>((7ull * (alongA ? dv : du) + 65535) >> 16) + 1;
    const uint8_t* copy = alongA ? screen.alongA.data() : screen.alongB.data();
    const size_t stride = alongA ? w + 16 : h + 16;
    const Extent modW(w), modH(h);
    // Pixel x of the row sits at u + (x + 1) du, v - (x + 1) dv. Lanes 0..3
    // and 4..7 hold pixels 0..3 of the two groups of eight, the second
    // vector pixels 4..7.
    const auto sdu = static_cast<int32_t>(du), sdv = static_cast<int32_t>(dv);
    const __m256i stepLo = _mm256_setr_epi32(0, sdu, 2 * sdu, 3 * sdu, 0, sdu, 2 * sdu, 3 * sdu);
    const __m256i stepHi = _mm256_add_epi32(stepLo, _mm256_set1_epi32(4 * sdu));
    const __m256i backLo = _mm256_sub_epi32(
        _mm256_set1_epi32(0x80000), _mm256_setr_epi32(0, sdv, 2 * sdv, 3 * sdv, 0, sdv, 2 * sdv, 3 * sdv));
    const __m256i backHi = _mm256_sub_epi32(backLo, _mm256_set1_epi32(4 * sdv));
    const __m256i low16 = _mm256_set1_epi32(0xFFFF);
    const __m256i eight = _mm256_set1_epi8(8);
    const __m256i seven = _mm256_set1_epi8(7);
    int x = 0;
    for (; x + 16 <= limit; x += 16) {
        const uint32_t u0 = u + static_cast<uint32_t>(x + 1) * du, u1 = u0 + 8 * du;
        const uint32_t v0 = v - static_cast<uint32_t>(x + 1) * dv, v1 = v0 - 8 * dv;
        const __m256i fu = _mm256_and_si256(
            _mm256_setr_epi32(int32_t(u0), int32_t(u0), int32_t(u0), int32_t(u0), int32_t(u1),
                              int32_t(u1), int32_t(u1), int32_t(u1)), low16);
        const __m256i fv = _mm256_and_si256(
            _mm256_setr_epi32(int32_t(v0), int32_t(v0), int32_t(v0), int32_t(v0), int32_t(v1),
                              int32_t(v1), int32_t(v1), int32_t(v1)), low16);
        // Cells moved from each group's first pixel, bytes 0..7 of each lane.
        __m256i da = _mm256_packus_epi32(_mm256_srli_epi32(_mm256_add_epi32(fu, stepLo), 16),
                                         _mm256_srli_epi32(_mm256_add_epi32(fu, stepHi), 16));
        da = _mm256_packus_epi16(da, da);
        __m256i db = _mm256_packus_epi32(_mm256_srli_epi32(_mm256_add_epi32(fv, backLo), 16),
                                         _mm256_srli_epi32(_mm256_add_epi32(fv, backHi), 16));
        db = _mm256_sub_epi8(eight, _mm256_packus_epi16(db, db));
        const uint32_t a0 = modW(u0 >> 16), a1 = modW(u1 >> 16);
        const uint32_t b0 = modH(v0 >> 16), b1 = modH(v1 >> 16);
        const uint8_t *p0, *p1;
        __m256i pick, line;
        if (alongA) {
            pick = da;
            line = db;
            p0 = copy + (b0 + 8) * stride + a0;
            p1 = copy + (b1 + 8) * stride + a1;
        } else {
            pick = _mm256_sub_epi8(seven, db);
            line = da;
            p0 = copy + a0 * stride + b0 + 1;
            p1 = copy + a1 * stride + b1 + 1;
        }
        const ptrdiff_t next = alongA ? -static_cast<ptrdiff_t>(stride) : static_cast<ptrdiff_t>(stride);
        __m256i t = _mm256_setzero_si256();
        for (int k = 0; k < rows; ++k) {
            const __m256i bytes = _mm256_inserti128_si256(
                _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p0 + k * next))),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(p1 + k * next)), 1);
            t = _mm256_blendv_epi8(t, _mm256_shuffle_epi8(bytes, pick),
                                   _mm256_cmpeq_epi8(line, _mm256_set1_epi8(static_cast<char>(k))));
        }
        const __m128i both = _mm256_castsi256_si128(_mm256_permute4x64_epi64(t, 0x08));
        if (noise16) {
            levels.Emit16(src, dst, x, _mm256_cvtepu8_epi16(both), noise16);
        } else {
            levels.Emit(src, dst, x, _mm256_cvtepu8_epi32(both), noise);
            levels.Emit(src, dst, x + 8, _mm256_cvtepu8_epi32(_mm_srli_si128(both, 8)), noise);
        }
    }
    return x;
}

__attribute__((target("avx2"))) int ScreenPixelsAvx2(const uint8_t* src, uint8_t* dst, int width,
                                                     uint32_t u, uint32_t v, uint32_t du,
                                                     uint32_t dv, const uint8_t* matrix,
                                                     uint32_t w, uint32_t h,
                                                     const TLevelVectors& levels,
                                                     const int32_t* noise,
                                                     const int16_t* noise16, int x0) {
    const __m256i lane = _mm256_add_epi32(_mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 8),
                                          _mm256_set1_epi32(x0));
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
    const auto* words = reinterpret_cast<const int*>(matrix);
    // At 0 and 90 degrees the row walks one column or one row of the matrix:
    // its thresholds repeat with the screen's extent, so one period is read
    // once (with eight to spare) and the pixels take them in turn. Only when
    // the 16-bit coordinate cannot wrap inside the row, or the extent divides
    // the wrap.
    uint8_t period[kScreenSide + 8];
    uint32_t length = 0;
    if (x0 != 0) {
    } else if (du == 65536 && dv == 0) {
        const uint32_t a0 = (u + du) >> 16;
        if (maskW || a0 + static_cast<uint32_t>(width) <= 65536u) {
            const uint32_t b = (v >> 16) % h;
            length = w;
            for (uint32_t i = 0; i < w + 8; ++i) period[i] = matrix[((a0 + i) % w) * kScreenSide + b];
        }
    } else if (du == 0 && dv == 65536) {
        const uint32_t b0 = ((v - dv) >> 16) & 0xFFFFu;
        if (maskH || b0 + 1 >= static_cast<uint32_t>(width)) {
            const uint32_t a = (u >> 16) % w;
            length = h;
            for (uint32_t i = 0; i < h + 8; ++i)
                period[i] = matrix[a * kScreenSide + (b0 + h - i % h) % h];
        }
    }
    uint32_t place = 0;  // x mod length
    // The thresholds of the next eight pixels.
    auto next = [&]() __attribute__((always_inline, target("avx2"))) {
        __m256i t;
        if (length) {
            t = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(period + place)));
            place += 8;
            while (place >= length) place -= length;
        } else {
            const __m256i a = ModExtent(_mm256_srli_epi32(U, 16), maskW, w, inverseW);
            const __m256i b = ModExtent(_mm256_srli_epi32(V, 16), maskH, h, inverseH);
            const __m256i index = _mm256_or_si256(_mm256_slli_epi32(a, 8), b);
            // Whole aligned words, so no read passes the 65536-byte matrix.
            const __m256i word = _mm256_i32gather_epi32(
                reinterpret_cast<const int*>(reinterpret_cast<const uint8_t*>(words)),
                _mm256_and_si256(index, wordMask), 1);
            t = _mm256_and_si256(
                _mm256_srlv_epi32(word, _mm256_slli_epi32(_mm256_and_si256(index, three), 3)),
                byteMask);
        }
        U = _mm256_add_epi32(U, stepU);
        V = _mm256_sub_epi32(V, stepV);
        return t;
    };
    int x = x0;
    if (noise16) {
        for (; x + 16 <= width; x += 16) {
            const __m256i t0 = next();
            const __m256i t1 = next();
            levels.Emit16(src, dst, x, _mm256_permute4x64_epi64(_mm256_packus_epi32(t0, t1), 0xD8),
                          noise16);
        }
    }
    for (; x + 8 <= width; x += 8) levels.Emit(src, dst, x, next(), noise);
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
    if (HasAvx2()) {
        const TScreenSteps steps(lookup);
        const TLevelVectors levels(lookup, steps);
        const bool axis = (du == 65536 && dv == 0) || (du == 0 && dv == 65536);
        alignas(32) int16_t noise16[256 + 16];
        for (int j = 0; j < 256 + 16; ++j) noise16[j] = static_cast<int16_t>(noise[j & 255]);
        const int16_t* lanes16 = steps.usable ? noise16 : nullptr;
        const bool powers = IsPowerOfTwo(s.ScreenWidth) && IsPowerOfTwo(s.ScreenHeight);
        // Rows that cross the matrix at a shallow angle read few lines of it
        // per eight pixels; steeper ones of small power-of-two screens do
        // better with one gather.
        const bool shallow = 7ull * std::min(du, dv) <= 2ull << 16;
        if (axis || du > 65536 || dv > 65536) {
        } else if (powers && w * h <= 16384 && !shallow) {
            static TPairScreen pairScreen;
            done = ScreenPairsAvx2(src, dst, width, u, v, du, dv, pairScreen.For(m, w, h), w, h,
                                   levels, noise, lanes16);
        } else {
            // Only as far as no coordinate wraps, where the wrap is not a
            // whole number of periods.
            int64_t limit = width;
            if (!IsPowerOfTwo(s.ScreenWidth) && du)
                limit = std::min<int64_t>(limit, (0xFFFFFFFFll - u) / du);
            if (!IsPowerOfTwo(s.ScreenHeight) && dv) limit = std::min<int64_t>(limit, v / dv);
            static TWindowScreen windowScreen;
            windowScreen.For(m, w, h);
            done = powers ? ScreenWindowsAvx2<TMaskExtent>(src, dst, static_cast<int>(limit), u, v,
                                                           du, dv, windowScreen, levels, noise,
                                                           lanes16)
                          : ScreenWindowsAvx2<TDivideExtent>(src, dst, static_cast<int>(limit), u,
                                                             v, du, dv, windowScreen, levels,
                                                             noise, lanes16);
        }
        done = ScreenPixelsAvx2(src, dst, width, u, v, du, dv, m, w, h, levels, noise, lanes16,
                                done);
    }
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

#ifdef ZK350_SCREEN_AVX2
// One bit a pixel, 32 pixels a step while the levels are 0 or 1; returns the
// first byte index not packed. Reads pixels 8 j .. 8 j + 31 before writing
// bytes j .. j + 3, so packing in place is safe.
__attribute__((target("avx2"))) int32_t PackOneBitAvx2(uint8_t* plane, int32_t n) {
    const __m256i reverse = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8,
                                             7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    const __m256i high = _mm256_set1_epi8(static_cast<char>(0xFE));
    int32_t j = 0;
    for (; j + 3 <= n; j += 4) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(plane + 8 * j));
        if (!_mm256_testz_si256(v, high)) break;
        // First pixel of each byte to its top bit.
        const auto bits = static_cast<uint32_t>(
            _mm256_movemask_epi8(_mm256_slli_epi16(_mm256_shuffle_epi8(v, reverse), 7)));
        std::memcpy(plane + j, &bits, 4);
    }
    return j;
}
#endif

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
        int32_t j = 0;
#ifdef ZK350_SCREEN_AVX2
        if (HasAvx2()) j = PackOneBitAvx2(plane, n);
#endif
        for (; j <= n; ++j) {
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
