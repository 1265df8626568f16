#include "Drivers/Print/ScreenRowFast.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "Platform/CpuFeatures.h"

namespace zk350 {

// What a derived form of the screen was made from: it is made again when
// the state's screen has changed since.
struct TScreenKey {
    uint64_t generation = ~0ull;
    const uint8_t* matrix = nullptr;
    uint32_t w = 0, h = 0;

    static TScreenKey Of(const THalftoneState& s, const uint8_t* m, uint32_t width,
                         uint32_t height) {
        return {s.ScreenGeneration, m, width, height};
    }
    bool Matches(const THalftoneState& s, const uint8_t* m, uint32_t width,
                 uint32_t height) const {
        return generation == s.ScreenGeneration && matrix == m && w == width && h == height;
    }
};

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
// the first time an extent is screened with and kept with the state.
struct TTableExtent {
    const uint8_t* table;
    explicit TTableExtent(const uint8_t* modTable) : table(modTable) {}
    uint32_t operator()(uint32_t c) const { return table[c]; }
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
// fit 16 bits, and steps of 0..65536; kept until the screen changes.
struct TPairScreen {
    std::vector<uint8_t> cells;
    std::vector<uint16_t> pairs;  // [step][a][b], one entry to spare for the 4-byte reads
    uint32_t w = 0, h = 0;
    TScreenKey key;

    const uint16_t* For(const THalftoneState& s, const uint8_t* matrix, uint32_t width,
                        uint32_t height) {
        if (!key.Matches(s, matrix, width, height)) {
            key = TScreenKey::Of(s, matrix, width, height);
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
// a = 0 .. w+7 (mod w), the cells b = -8 .. h+7 (mod h). Kept until the
// screen changes.
struct TWindowScreen {
    std::vector<uint8_t> cells, alongA, alongB;
    uint32_t w = 0, h = 0;
    TScreenKey key;

    const TWindowScreen& For(const THalftoneState& s, const uint8_t* matrix, uint32_t width,
                             uint32_t height) {
        if (key.Matches(s, matrix, width, height)) return *this;
        key = TScreenKey::Of(s, matrix, width, height);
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
        return *this;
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

#endif

}  // namespace

struct TScreenCaches {
    std::unique_ptr<uint8_t[]> modTables[kScreenSide + 1];
#ifdef ZK350_SCREEN_AVX2
    TPairScreen pairs;
    TWindowScreen windows;
#endif

    const uint8_t* ModTable(uint32_t extent) {
        std::unique_ptr<uint8_t[]>& table = modTables[extent];
        if (!table) {
            table = std::make_unique<uint8_t[]>(65536);
            const TDivideExtent mod(extent);
            for (uint32_t c = 0; c < 65536; ++c) table[c] = static_cast<uint8_t>(mod(c));
        }
        return table.get();
    }
};

bool ScreenRowFast(THalftoneState& s, const uint8_t* src, uint8_t* dst, int width, uint32_t u,
                   uint32_t v, uint32_t du, uint32_t dv, const int32_t* noise) {
    if (!s.ScreenCaches) s.ScreenCaches = std::make_shared<TScreenCaches>();
    TScreenCaches& caches = *s.ScreenCaches;
    const TScreenLookup lookup(s.Active(), noise);
    if (!lookup.usable) return false;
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
            done = ScreenPairsAvx2(src, dst, width, u, v, du, dv, caches.pairs.For(s, m, w, h), w, h,
                                   levels, noise, lanes16);
        } else {
            // Only as far as no coordinate wraps, where the wrap is not a
            // whole number of periods.
            int64_t limit = width;
            if (!IsPowerOfTwo(s.ScreenWidth) && du)
                limit = std::min<int64_t>(limit, (0xFFFFFFFFll - u) / du);
            if (!IsPowerOfTwo(s.ScreenHeight) && dv) limit = std::min<int64_t>(limit, v / dv);
            const TWindowScreen& windowScreen = caches.windows.For(s, m, w, h);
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
        ScreenPixels(src, dst, done, width, uRest, vRest, du, dv, m, TTableExtent(caches.ModTable(w)),
                     TTableExtent(caches.ModTable(h)), lookup, noise);
    return true;
}

}  // namespace zk350
