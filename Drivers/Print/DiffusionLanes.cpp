#include "Drivers/Print/DiffusionLanes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <utility>

namespace zk350 {

#if defined(__SSE2__)
namespace {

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

}  // namespace
#endif

bool DiffusePlanesInLanes(THalftoneState& s, uint8_t* const present[],
                          int32_t* const presentErrors[], const bool presentB[], int32_t n,
                          int32_t direction, int32_t width) {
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
        if (width <= 0 || n == 0) return true;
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
        return true;
    }
#else
    (void)s, (void)present, (void)presentErrors, (void)presentB, (void)n, (void)direction,
        (void)width;
#endif
    return false;
}

}  // namespace zk350
