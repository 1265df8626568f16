/*
 * Turns rows of 8-bit ink values into dot levels, by error diffusion or a threshold screen, then
 * splits levels between dark and light inks and packs them into bits for PackBits. The row
 * routines take their noise, level tables and screen from the one Halftone() state, so
 * BuildLevelTables must have run for the chosen method, and the wanted table and screen must be
 * active, before a row is dithered. Each dithered row also draws a random start index, which makes
 * the output depend on the order of calls. Splitting works on the levels that dithering leaves,
 * and packing comes last because it destroys the pixels.
 */
#include "Drivers/Print/uprintUtils.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>

#include "Drivers/Print/DiffusionLanes.h"
#include "Drivers/Print/PackingFast.h"
#include "Drivers/Print/ScreenRowFast.h"

// The halftoning rules step by step; their fast forms live in
// DiffusionLanes, ScreenRowFast and PackingFast, and tests hold each to the
// rule here.
namespace zk350 {

// ---------------------------------------------------------------------------
// Generator: PCG32 (XSH RR), small, fast and fully reproducible per seed.

void TNoiseRandom::Seed(uint64_t seed) {
    State_ = 0;
    // The increment has to be odd for the generator to pass through all 2^64 states.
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
    // The & 31 keeps the left shift valid when rot is 0, where a shift by 32 would be undefined.
    return (xorShifted >> rot) | (xorShifted << ((32u - rot) & 31u));
}

uint32_t TNoiseRandom::Below(uint32_t bound) {
    // Multiply-shift with rejection: exactly uniform.
    uint64_t m = static_cast<uint64_t>(Next()) * bound;
    auto low = static_cast<uint32_t>(m);
    if (low < bound) {
        // This is 2^32 mod bound, the number of low values that would favour some results. For a
        // bound of 256 it is 0, so a row's start index always costs exactly one draw; for 5 it is
        // 1, and only low = 0 is drawn again.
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
    // An amplitude of 2 gives a span of 5, so draws of 0..4 become -2..2.
    const auto span = static_cast<uint32_t>(2 * n + 1);
    for (int32_t& entry : s.NoiseTable) entry = static_cast<int32_t>(s.Random.Below(span)) - n;
    for (int v = -256; v <= 513; ++v) s.ClampTable[v + 256] = std::clamp(v, 0, 255);
}

// Grows a 4 x 4 matrix to 16 x 16 in two doublings. Each one multiplies the entries by 4 and adds
// a different 0..3 per quadrant, so the result holds each of 0..255 once: the corner 15 becomes 4
// x 15 + 3 = 63, then 4 x 63 + 3 = 255.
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
    // Stored transposed, at the 256-byte stride that the lookups use. Only the 16 x 16 corner is
    // filled, so this screen must go with extents of 16.
    for (int a = 0; a < 16; ++a)
        for (int b = 0; b < 16; ++b)
            s.BuiltinScreen[a * kScreenSide + b] = static_cast<uint8_t>(small[b][a]);
}

// Frees the channel thresholds, so it must also point ScreenMatrix back at the built-in screen:
// SelectChannelScreen may have left it pointing into one of the freed slots. The final
// ScreenChanged makes forms derived from the old screen stale.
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
    s.ScreenChanged();
}

}  // namespace

// Seeds from the system, so the noise differs from run to run until SeedHalftoneRandom is called.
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

// Affects later draws only. A noise table that is already filled keeps its values, so a repeatable
// run seeds first and then calls BuildNoiseTable.
void SeedHalftoneRandom(uint64_t seed) { Halftone().Random.Seed(seed); }

void BuildNoiseTable(int32_t amplitude) { FillNoise(Halftone(), amplitude); }

// Codes count down as the plane value rises, so 0 gets the most ink and 255 none. With 3 levels
// the plane values are 0, 85, 170 and 255: i = 100 lies nearest to 85 and gets value 85, code 2. A
// tie stays with the lower value because the comparison is strict. A count of 0 gives two levels
// as 1 does, but turns to blank at 129 instead of 128.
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

// Cuts the plane range into n bands and keeps the place within the band as a fraction of 255. With
// 3 levels b is 21845, so i = 100 gives 25600 = 1 x 21845 + 3755: code 3 - 1 = 2 and value 44. A
// count below 1 is taken as 1, which also avoids dividing by zero.
void BuildScreenLevels(int32_t levels, TLevelTable& table) {
    const int32_t n = std::max(levels, 1);
    const int32_t b = 65536 / n;
    for (int i = 0; i < 256; ++i) {
        table.LevelCode[i] = n - (256 * i) / b;
        table.LevelValue[i] =
            static_cast<int32_t>(std::nearbyint(((256 * i) % b) * 255.0 / b));
    }
    // Raised above the 253 limit of the screening rule, so that noise cannot put dots on blank
    // paper; with one level, 254 would otherwise come out as 253.
    table.LevelValue[254] = 255;
    table.LevelValue[255] = 255;
}

// Method 0 builds tables for DiffuseRow, every other method tables for ScreenRow. Both kinds share
// one type and nothing marks which is loaded, so a change of method needs a new call.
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
    // Borrowed from the slot, which must keep its thresholds for as long as they are the active
    // screen. ScreenU and ScreenV are not reset.
    s.ScreenMatrix = slot.Thresholds.get();
    s.ScreenWidth = slot.Width;
    s.ScreenHeight = slot.Height;
    s.ScreenChanged();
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
    // Drawn before the width is checked, so an empty row still moves the generator on.
    uint32_t k = s.Random.Below(256);
    if (width <= 0) return;
    const TLevelTable& levels = s.Active();
    const int step = direction > 0 ? 1 : -1;
    int x = step > 0 ? 0 : width - 1;
    // A forward row uses entries 0..width and a backward row width + 1 down to 1, which is why the
    // error row needs width + 2 entries.
    int e = step > 0 ? x : x + 2;
    int32_t carry = 0, p1 = 0, p2 = 0;
    for (int i = 0; i < width; ++i, x += step, e += step) {
        const int32_t t = (carry + err[e] + 8) / 16;
        // An error row not made here may push the sum past the clamp table.
        int32_t v = Clamp255(src[x] + t);
        k = (k + 1) & 255u;
        v = s.Clamp(v + s.NoiseTable[k]);
        dst[x] = static_cast<uint8_t>(levels.LevelCode[v]);
        // Measured after the noise is added, so the noise is passed on as well. Errors are kept in
        // sixteenths: 7 go to the next pixel, and 3, 5 and 1 build up in the error row. With two
        // levels, no noise and nothing carried in, a pixel of 100 becomes value 0 with error 100,
        // and the next pixel receives (700 + 8) / 16 = 44 from it.
        const int32_t error = v - levels.LevelValue[v];
        err[e] = p2 + 3 * error;
        p2 = p1 + 5 * error;
        p1 = error;
        carry = 7 * error;
    }
    err[e] = p2;  // e has moved one past the last pixel's index
}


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
    if (DiffusePlanesInLanes(s, present, presentErrors, presentB, n, direction, width)) return;
    // Tables or noise the lanes cannot hold: one plane after another.
    const TActiveLevels active = s.ActiveLevels;
    for (int32_t c = 0; c < n; ++c) {
        // DiffuseRow takes its table from ActiveLevels, so this is switched for each plane and
        // restored after the loop.
        s.ActiveLevels = presentB[c] ? TActiveLevels::B : TActiveLevels::A;
        DiffuseRow(present[c], present[c], presentErrors[c], direction, 0, 0, width);
    }
    s.ActiveLevels = active;
}

namespace {

// The pixel rule of a screen row.
void ScreenPlain(const uint8_t* src, uint8_t* dst, int width, uint32_t u, uint32_t v,
                 uint32_t du, uint32_t dv, const THalftoneState& s, const int32_t* noise) {
    const TLevelTable& levels = s.Active();
    const auto w = static_cast<uint32_t>(s.ScreenWidth);
    const auto h = static_cast<uint32_t>(s.ScreenHeight);
    for (int x = 0; x < width; ++x) {
        // The steps are added before the lookup, so pixel 0 already lies one step along the row.
        // The upper 16 bits pick the cell and the remainder repeats the screen.
        u += du;
        v -= dv;
        const uint32_t a = (u >> 16) % w;
        const uint32_t b = (v >> 16) % h;
        const int32_t f = levels.LevelValue[src[x]];
        const int32_t c = levels.LevelCode[src[x]];
        int32_t level = 0;
        // A larger fraction is lighter and passes more thresholds. With f = 44, c = 2 and no
        // noise, a threshold of 30 gives level 1 and one of 200 gives level 2.
        if (f <= 253) level = f + noise[x & 255] > s.ScreenMatrix[a * kScreenSide + b] ? c - 1 : c;
        dst[x] = static_cast<uint8_t>(level);
    }
}

}  // namespace

void ScreenRow(const uint8_t* src, uint8_t* dst, int32_t* /*err*/, int32_t /*direction*/,
               int32_t cosStep, int32_t sinStep, int32_t width) {
    THalftoneState& s = Halftone();
    const uint32_t k = s.Random.Below(256);
    if (!src || width <= 0) return;
    // The sum stays in ScreenV for the next call. The pixel rule takes one step off v before each
    // lookup, so the last pixel of the row lands on the value ScreenV had before this line.
    // Unsigned arithmetic lets negative steps wrap without overflow.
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
    const uint32_t u = s.ScreenU;
    const uint32_t v = s.ScreenV;
    if (!ScreenRowFast(s, src, dst, width, u, v, du, dv, noise))
        ScreenPlain(src, dst, width, u, v, du, dv, s, noise);
}

// ---------------------------------------------------------------------------
// Ink splits (levels of a dark ink and its lighter inks)

void SplitTwoInks(uint8_t* main, uint8_t* light, int32_t last, int32_t bits) {
    // At 2 bits, levels 1..3 go to the light ink and 4..6 to the main ink as 1..3, so 5 becomes
    // main 2, light 0. At 1 bit, level 1 is a light dot and level 2 a main dot. No pixel gets both
    // inks within these ranges.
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
    // At 2 bits, 1..3 go to the third ink, 4..6 to the second and 7..9 to the main one, each as
    // 1..3: level 8 becomes main 2. At 1 bit, levels 1, 2 and 3 are one dot of the third, second
    // and main ink.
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

int32_t PackPlane(uint8_t* plane, int32_t last, int32_t bits) {
    if (last < 0) return -1;
    // A blank plane keeps pixels 0..8: the printer expects that minimum.
    last = TrimBlankWords(plane, last);
    while (last > 8 && plane[last] == 0) --last;
    int32_t n = 0;
    uint8_t mask = 0;
    if (bits == 2) {
        n = last / 4;
        // Starts at the byte where the fast form stopped. Packing in place works because byte j is
        // never ahead of the pixels still to be read. Levels must fit their bits, or they would
        // spill into neighbouring pixels.
        for (int32_t j = PackBytesFast(plane, n, bits); j <= n; ++j) {
            const uint8_t* p = plane + 4 * j;
            plane[j] = static_cast<uint8_t>((p[0] << 6) | (p[1] << 4) | (p[2] << 2) | p[3]);
        }
        // Keeps only the pixels up to last in the final byte: last = 9 leaves pixels 8 and 9, a
        // mask of 0xF0 here and 0xC0 at 1 bit.
        mask = static_cast<uint8_t>(0xFFu << (6 - 2 * (last % 4)));
    } else {
        n = last / 8;
        for (int32_t j = PackBytesFast(plane, n, bits); j <= n; ++j) {
            const uint8_t* p = plane + 8 * j;
            plane[j] = static_cast<uint8_t>((p[0] << 7) | (p[1] << 6) | (p[2] << 5) |
                                            (p[3] << 4) | (p[4] << 3) | (p[5] << 2) |
                                            (p[6] << 1) | p[7]);
        }
        mask = static_cast<uint8_t>(0xFFu << (7 - last % 8));
    }
    plane[n] &= mask;
    return n;
}

// The output can be longer than the source: PackBitsBound allows 129 bytes for 127.
int32_t PackBitsEncode(const uint8_t* source, uint8_t* destination, int32_t lastIndex) {
    return PackBitsRuns(source, destination, lastIndex);
}

}  // namespace zk350
