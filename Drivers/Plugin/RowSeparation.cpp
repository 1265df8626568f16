#include "Drivers/Plugin/RowSeparation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "Drivers/Gamut/InkPipeline.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Plugin/InkAmountTables.h"
#include "Drivers/Plugin/StatusWindow.h"
#include "Drivers/Plugin/SeparationTables.h"
#include "Platform/CpuFeatures.h"

namespace zk350 {

int32_t RowWidth = 0;
int32_t RowCount = 0;
std::array<std::unique_ptr<uint8_t[]>, kMaxInkRows> InkRows;
int32_t PreviewWidth = 0;
int32_t PreviewHeight = 0;
int32_t PreviewSize = 0;
std::array<std::unique_ptr<uint8_t[]>, kMaxInkRows> PreviewRows;
int32_t PreviewLine = -1;

const std::array<uint8_t, 64> ThreeInkCombinations = {
    7,   11,  13,  14,  19,  21,  22,  25,  26,  28,  35,  37,  38,  41,  42,  44,
    49,  50,  52,  56,  67,  69,  70,  73,  74,  76,  81,  82,  84,  88,  97,  98,
    100, 104, 112, 131, 133, 134, 137, 138, 140, 145, 146, 148, 152, 161, 162, 164,
    168, 176, 193, 194, 196, 200, 208, 224, 0,   0,   0,   0,   0,   0,   0,   0};

namespace {

// Grid index and carried remainder for value + remainder (0..258): the
// remainder spreads the two low bits of an RGB value along the row.
struct GridSteps {
    std::array<uint8_t, 261> Index{};
    std::array<uint8_t, 261> Remainder{};
    GridSteps() {
        for (int x = 0; x < 261; ++x) {
            Index[x] = static_cast<uint8_t>(x < 255 ? x / 4 : 64);
            Remainder[x] = static_cast<uint8_t>(x < 255 ? x % 4 : 0);
        }
    }
};
const GridSteps kGrid;

// Which of the three amounts each ink takes for each mode byte: 0 none, 1 to
// 3 for V1 to V3.
struct ModeRoutes {
    std::array<std::array<uint8_t, InkCount>, 128> From{};
    ModeRoutes() {
        From[0][InkC] = 1, From[0][InkM] = 2, From[0][InkY] = 3;
        for (int32_t mode = 2; mode < 127; ++mode) {
            int32_t k, c, m, y, o, g, r, b;
            DecodeInkCombination(1, 2, 3, mode, k, c, m, y, o, g, r, b);
            const int32_t from[InkCount] = {k, c, m, y, o, g, r, b};
            for (int32_t ink = 0; ink < InkCount; ++ink)
                From[mode][ink] = static_cast<uint8_t>(from[ink]);
        }
    }
};

const ModeRoutes& Routes() {
    static const ModeRoutes routes;
    return routes;
}

// The ink-coded separation of SeparatePixel, with everything that depends on
// one value only taken from tables: per black amount k its generation and fold
// (the folded cyan, magenta and yellow of every amount, the black left and
// what the ink limit leaves beside it), and per ink the final inversion and
// tone curve. The tables are made with the pipeline's own functions and
// rebuilt whenever the working record or the profile tables change, so every
// pixel gets exactly what SeparatePixel gives it.
class TInkCodedSeparator : public TInkAmountTables {
public:
    void Prepare() {
        // The tables below follow from the amount tables alone.
        if (!TInkAmountTables::Prepare()) return;
        // Where the limit cannot act on a mode's largest sum for any black
        // amount, cyan, magenta and yellow are functions of their own amount
        // and the black amount, and every other ink of its own amount.
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t k = 0; k < 256; ++k) {
                for (int32_t v = 0; v < 256; ++v)
                    StoredFold[i][k][v] = Stored[InkC + i][Fold[i][k][v]];
                StoredFoldOfNone[i][k] = StoredFold[i][k][0];
                MostFold[i][k] = *std::max_element(Fold[i][k], Fold[i][k] + 256);
            }
        for (int32_t mode = 0; mode < 127; ++mode) {
            const auto& route = Routes().From[mode];
            Unlimited[mode] = mode != 1;
            for (int32_t k = 0; k < (route[InkK] ? 256 : 1); ++k) {
                int32_t most = (route[InkO] ? 255 : 0) + (route[InkG] ? 255 : 0);
                for (int32_t i = 0; i < 3; ++i)
                    most += route[InkC + i] ? MostFold[i][k] : Fold[i][k][0];
                if (most > LimitLeft[k]) Unlimited[mode] = false;
            }
        }
    }

    uint8_t StoredFold[3][256][256] = {};  // C, M, Y stored after the fold, by k and amount
    uint8_t StoredFoldOfNone[3][256] = {};  // the same for a zero amount, by k
    std::array<bool, 128> Unlimited{};      // modes that the limit never reaches

private:
    uint8_t MostFold[3][256] = {};  // the largest folded amount, by k
};

// Pixels of one mode byte are separated in chunks of this many, an ink that
// takes no amount reading zeros.
constexpr int32_t kChunk = 4096;
const uint8_t kNoAmounts[kChunk] = {};

// Pixels 0..n-1 of one run of a mode byte other than 1 and 127; `from` holds
// the amounts of each ink. HasK, HasO, HasG: whether black, orange and green
// take an amount in this mode (without one they are the same all along the
// run); WithOG: whether there are orange and green rows.
template <bool HasK, bool HasO, bool HasG, bool WithOG>
void SeparateRun(const TInkCodedSeparator& s, const uint8_t* const from[InkCount],
                 uint8_t* const rows[kMaxInkRows], int32_t n) {
    // Every pointer in a local of its own: the byte stores could otherwise
    // alias them and force reloads.
    const uint8_t *__restrict fK = from[InkK], *__restrict fC = from[InkC],
                  *__restrict fM = from[InkM], *__restrict fY = from[InkY],
                  *__restrict fO = from[InkO], *__restrict fG = from[InkG];
    uint8_t *__restrict rK = rows[InkK], *__restrict rC = rows[InkC], *__restrict rM = rows[InkM],
            *__restrict rY = rows[InkY], *__restrict rO = rows[InkO], *__restrict rG = rows[InkG];
    if constexpr (!HasK) std::memset(rK, s.StoredBlack[0], static_cast<size_t>(n));
    if constexpr (WithOG && !HasO) std::memset(rO, s.Stored[InkO][0], static_cast<size_t>(n));
    if constexpr (WithOG && !HasG) std::memset(rG, s.Stored[InkG][0], static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t k = HasK ? fK[i] : 0;
        uint32_t c = s.Fold[0][k][fC[i]], m = s.Fold[1][k][fM[i]], y = s.Fold[2][k][fY[i]];
        uint32_t o = HasO ? fO[i] : 0, g = HasG ? fG[i] : 0;
        const uint32_t sum = c + m + y + o + g;
        const int32_t left = s.LimitLeft[k];
        if (static_cast<int64_t>(sum) > left) {
            // Over the ink limit: the pipeline's fixed-point form of it.
            const uint64_t f = InkLimitFactor(left, static_cast<int32_t>(sum));
            c = static_cast<uint32_t>(LimitedAmount(c, f));
            m = static_cast<uint32_t>(LimitedAmount(m, f));
            y = static_cast<uint32_t>(LimitedAmount(y, f));
            o = static_cast<uint32_t>(LimitedAmount(o, f));
            g = static_cast<uint32_t>(LimitedAmount(g, f));
        }
        if constexpr (HasK) rK[i] = s.StoredBlack[k];
        rC[i] = s.Stored[InkC][c];
        rM[i] = s.Stored[InkM][m];
        rY[i] = s.Stored[InkY][y];
        if constexpr (WithOG && HasO) rO[i] = s.Stored[InkO][o];
        if constexpr (WithOG && HasG) rG[i] = s.Stored[InkG][g];
    }
}

using TSeparateRun = void (*)(const TInkCodedSeparator&, const uint8_t* const[InkCount],
                              uint8_t* const[kMaxInkRows], int32_t);

// The run loop for each combination of HasK, HasO, HasG (bits 0 to 2), without
// and with orange and green rows.
template <bool WithOG, size_t... Flags>
constexpr std::array<TSeparateRun, 8> RunLoops(std::index_sequence<Flags...>) {
    return {&SeparateRun<(Flags & 1) != 0, (Flags & 2) != 0, (Flags & 4) != 0, WithOG>...};
}
constexpr std::array<std::array<TSeparateRun, 8>, 2> kRunLoops = {
    RunLoops<false>(std::make_index_sequence<8>{}), RunLoops<true>(std::make_index_sequence<8>{})};

// The end of the run of mode bytes equal to modes[p] but for bit 7, eight at a time.
int32_t RunEnd(const uint8_t* modes, int32_t p, int32_t n) {
    static_assert(std::endian::native == std::endian::little);
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    const uint64_t pattern = (modes[p] & 127) * 0x0101010101010101ull;
    int32_t end = p + 1;
    for (; end + 8 <= n; end += 8) {
        uint64_t word;
        std::memcpy(&word, modes + end, 8);
        if (const uint64_t differ = (word ^ pattern) & kLow7) {
            // The lowest differing byte in memory order (little-endian).
            return end + std::countr_zero(differ) / 8;
        }
    }
    while (end < n && ((modes[end] ^ modes[p]) & 127) == 0) ++end;
    return end;
}

// Ink row j over pixels p..end-1 as table[amount]; no amount: the entry of 0.
void MapRow(int32_t j, const uint8_t* __restrict table, const uint8_t* __restrict amount,
            int32_t p, int32_t end) {
    uint8_t* __restrict row = InkRows[j].get();
    if (!amount) {
        std::memset(row + p, table[0], static_cast<size_t>(end - p));
        return;
    }
    for (int32_t x = p; x < end; ++x) row[x] = table[amount[x]];
}

// Ink row j over pixels p..end-1 as table[black][amount].
void MapRow(int32_t j, const uint8_t (*__restrict table)[256], const uint8_t* __restrict black,
            const uint8_t* __restrict amount, int32_t p, int32_t end) {
    uint8_t* __restrict row = InkRows[j].get();
    for (int32_t x = p; x < end; ++x) row[x] = table[black[x]][amount[x]];
}

// A run of a mode that the limit never reaches, ink row by ink row.
template <int32_t Rows>
void MapRun(const TInkCodedSeparator& s, const uint8_t* const from[InkCount], int32_t p,
            int32_t end) {
    const uint8_t* black = from[InkK];
    MapRow(InkK, s.StoredBlack, black, p, end);
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t ink = InkC + i;
        if (!black)
            MapRow(ink, s.StoredFold[i][0], from[ink], p, end);
        else if (from[ink])
            MapRow(ink, s.StoredFold[i], black, from[ink], p, end);
        else
            MapRow(ink, s.StoredFoldOfNone[i], black, p, end);
    }
    for (int32_t ink = InkO; ink < Rows; ++ink) MapRow(ink, s.Stored[ink], from[ink], p, end);
}

template <int32_t Rows>
void SeparateInkCodedRows(const TInkCodedSeparator& s, const uint8_t* b1, const uint8_t* b2,
                          const uint8_t* b3, const uint8_t* modes, int32_t n) {
    const uint8_t* const amounts[3] = {b1, b2, b3};
    for (int32_t p = 0; p < n;) {
        const int32_t mode = modes[p] & 127;
        const int32_t end = RunEnd(modes, p, n);
        // Everything before the reserved selector stays written.
        if (mode == 127) throw std::runtime_error("z=63, Spot Color?");
        const auto& route = Routes().From[mode];
        if (mode == 1) {
            // Black alone, without generation or limit.
            MapRow(InkK, s.Stored[InkK], b1, p, end);
            for (int32_t j = 1; j < Rows; ++j) MapRow(j, s.Stored[j], nullptr, p, end);
        } else if (s.Unlimited[mode]) {
            const uint8_t* from[InkCount];
            for (int32_t ink = 0; ink < InkCount; ++ink)
                from[ink] = route[ink] ? amounts[route[ink] - 1] : nullptr;
            MapRun<Rows>(s, from, p, end);
        } else {
            // A run that the limit may reach, pixel by pixel.
            const TSeparateRun loop = kRunLoops[Rows >= 6][(route[InkK] ? 1 : 0) |
                                                           (route[InkO] ? 2 : 0) |
                                                           (route[InkG] ? 4 : 0)];
            for (int32_t at = p; at < end; at += kChunk) {
                const int32_t count = std::min(kChunk, end - at);
                const uint8_t* from[InkCount];
                for (int32_t ink = 0; ink < InkCount; ++ink)
                    from[ink] = route[ink] ? amounts[route[ink] - 1] + at : kNoAmounts;
                uint8_t* rows[kMaxInkRows] = {};
                for (int32_t j = 0; j < Rows; ++j) rows[j] = InkRows[j].get() + at;
                loop(s, from, rows, count);
                // Red and blue take part in neither black generation nor the limit.
                if constexpr (Rows == 8) {
                    for (const int32_t ink : {InkR, InkB})
                        for (int32_t i = 0; i < count; ++i) rows[ink][i] = s.Stored[ink][from[ink][i]];
                }
            }
        }
        p = end;
    }
}

void SeparateInkCodedRow(const uint8_t* b1, const uint8_t* b2, const uint8_t* b3,
                         const uint8_t* modes, int32_t n) {
    static TInkCodedSeparator separator;
    separator.Prepare();
    switch (RowCount) {
        case 4: return SeparateInkCodedRows<4>(separator, b1, b2, b3, modes, n);
        case 6: return SeparateInkCodedRows<6>(separator, b1, b2, b3, modes, n);
        case 8: return SeparateInkCodedRows<8>(separator, b1, b2, b3, modes, n);
        default: break;
    }
    // Other counts print bare paper, up to a reserved selector.
    int32_t p = 0;
    while (p < n && (modes[p] & 127) != 127) ++p;
    for (int32_t j = 0; j < RowCount; ++j) std::memset(InkRows[j].get(), 255, static_cast<size_t>(p));
    if (p < n) throw std::runtime_error("z=63, Spot Color?");
}

template <int32_t Rows, bool Lab>
void SeparateTableRows(const uint8_t* const tables[kMaxInkRows], uint8_t* const rows[kMaxInkRows],
                       const uint8_t* s1, const uint8_t* s2, const uint8_t* s3, int32_t n,
                       int32_t count) {
    const int32_t inks = Rows > 0 ? Rows : count;
    int32_t r1 = 0, r2 = 0, r3 = 0;
    for (int32_t p = 0; p < n; ++p) {
        const int32_t x1 = s1[p] + r1, x2 = s2[p] + r2, x3 = s3[p] + r3;
        const int32_t cell = kGrid.Index[x1] * 4225 + kGrid.Index[x2] * 65 + kGrid.Index[x3];
        if constexpr (!Lab) {
            r1 = kGrid.Remainder[x1];
            r2 = kGrid.Remainder[x2];
            r3 = kGrid.Remainder[x3];
        }
        for (int32_t j = 0; j < inks; ++j) rows[j][p] = tables[j][cell];
    }
}

void SeparateTableRow(const uint8_t* s1, const uint8_t* s2, const uint8_t* s3, int32_t n,
                      bool lab) {
    const uint8_t* tables[kMaxInkRows] = {};
    for (int32_t j = 0; j < RowCount; ++j) {
        tables[j] = InkTables[j].get();
        if (!tables[j]) throw std::runtime_error("No separation tables for this job");
    }
    uint8_t* rows[kMaxInkRows] = {};
    for (int32_t j = 0; j < RowCount; ++j) rows[j] = InkRows[j].get();
    // The ink count fixed for the usual counts, so the per-pixel loop unrolls.
    auto run = [&]<int32_t Rows>() {
        if (lab)
            SeparateTableRows<Rows, true>(tables, rows, s1, s2, s3, n, RowCount);
        else
            SeparateTableRows<Rows, false>(tables, rows, s1, s2, s3, n, RowCount);
    };
    switch (RowCount) {
        case 4: return run.operator()<4>();
        case 6: return run.operator()<6>();
        case 8: return run.operator()<8>();
        default: return run.operator()<0>();
    }
}

}  // namespace

void PreviewSizeFor(int32_t W, int32_t H, int32_t& Width, int32_t& Height) {
    const int64_t a = int64_t{W} * 200 / H;
    const int64_t b = int64_t{H} * 210 / W;
    if (a > 210) {
        Width = 210;
        Height = static_cast<int32_t>(b);
    } else {
        Width = static_cast<int32_t>(a);
        Height = 200;
    }
}

void AllocRowBuffers(int32_t Width, int32_t Count, int32_t SourceHeight) {
    FreeRowBuffers();
    if (Width < 1 || SourceHeight < 1)
        throw std::runtime_error("The source size must be at least one pixel");
    if (Count < 0 || Count > kMaxInkRows) throw std::runtime_error("Bad number of ink rows");
    RowWidth = Width;
    RowCount = Count;
    for (int32_t j = 0; j < RowCount; ++j) {
        InkRows[j] = std::make_unique<uint8_t[]>(static_cast<size_t>(RowWidth) + 8);
        std::memset(InkRows[j].get(), 255, static_cast<size_t>(RowWidth) + 8);
    }
    PreviewSizeFor(Width, SourceHeight, PreviewWidth, PreviewHeight);
    PreviewSize = PreviewWidth * PreviewHeight;
    PreviewLine = -1;
    for (int32_t j = 0; j < RowCount; ++j) {
        PreviewRows[j] = std::make_unique<uint8_t[]>(static_cast<size_t>(PreviewSize) + 8);
        std::memset(PreviewRows[j].get(), 255, static_cast<size_t>(PreviewSize) + 8);
    }
}

void FreeRowBuffers() {
    for (auto& row : InkRows) row.reset();
    for (auto& image : PreviewRows) image.reset();
    RowCount = 0;
}

void SeparateRow(const uint8_t* Buffer1, const uint8_t* Buffer2, const uint8_t* Buffer3,
                 const uint8_t* ModeBytes, int32_t PixelCount, int32_t InputMode) {
    const int32_t n = std::min(PixelCount, RowWidth);
    if (n <= 0 || RowCount == 0) return;
    if (!Buffer1 || !Buffer2 || !Buffer3) throw std::runtime_error("Missing source row");
    if (InputMode == 5) {
        if (!ModeBytes) throw std::runtime_error("Missing mode bytes");
        SeparateInkCodedRow(Buffer1, Buffer2, Buffer3, ModeBytes, n);
    } else if (InputMode == 2) {
        SeparateTableRow(Buffer1, Buffer2, Buffer3, n, true);
    } else {
        SeparateTableRow(Buffer3, Buffer2, Buffer1, n, false);
    }
}

void DecodeInkCombination(int32_t V1, int32_t V2, int32_t V3, int32_t Mode, int32_t& K,
                          int32_t& C, int32_t& M, int32_t& Y, int32_t& O, int32_t& G, int32_t& R,
                          int32_t& B) {
    const int32_t s = Mode & 63;
    int32_t mask = s;
    if (Mode & 64) {
        if (s == 63) throw std::runtime_error("z=63, Spot Color?");
        mask = ThreeInkCombinations[s];
    }
    // First set bit takes V1, second V2, the highest further one V3.
    int32_t p1 = 0, p2 = 0, p3 = 0, found = 0;
    for (int32_t bit = 0; bit < 8; ++bit) {
        if (!(mask & (1 << bit))) continue;
        const int32_t position = bit + 1;
        if (found == 0) p1 = position;
        else if (found == 1) p2 = position;
        else p3 = position;
        ++found;
    }
    int32_t slot[9] = {};
    slot[p1] = V1;
    slot[p2] = V2;
    slot[p3] = V3;
    K = slot[1];
    C = slot[2];
    M = slot[3];
    Y = slot[4];
    O = slot[5];
    G = slot[6];
    R = slot[7];
    B = slot[8];
}

void SeparatePixel(int32_t& C, int32_t& M, int32_t& Y, int32_t& K, int32_t& O, int32_t& G,
                   int32_t& R, int32_t& B) {
    const int32_t mode = K;
    const int32_t m = mode & 127;
    if (m == 0) {
        K = O = G = 0;
        ApplyBlackGeneration(C, M, Y, K);
        ApplyInkLimit(C, M, Y, K, O, G);
        C = 255 - C;
        M = 255 - M;
        Y = 255 - Y;
        K = 255 - K;
        O = G = R = B = 255;
    } else if (m == 1) {
        K = 255 - C;
        C = M = Y = O = G = R = B = 255;
    } else {
        DecodeInkCombination(C, M, Y, mode, K, C, M, Y, O, G, R, B);
        ApplyBlackGeneration(C, M, Y, K);
        ApplyInkLimit(C, M, Y, K, O, G);
        for (int32_t* v : {&C, &M, &Y, &K, &O, &G, &R, &B}) *v = 255 - *v;
    }
    ApplyCurves(C, M, Y, K, O, G, R, B);
}

namespace {

// Where every output pixel takes its source pixel, s = x * (RowWidth - 1) div
// (Width - 1), once per pair of widths. Blocks of 16 output pixels whose
// sources lie within 16 readable bytes of the ink row are also kept as a
// first source and 16 byte offsets, so they can be copied by one shuffle.
struct TScaleMap {
    int32_t SourceWidth = -1, Width = -1;
    std::vector<int32_t> Source;
    std::vector<int32_t> BlockBase;     // per block of 16: first source, or -1
    std::vector<uint8_t> BlockOffsets;  // per block: 16 offsets from its first source

    void Build(int32_t sourceWidth, int32_t width) {
        SourceWidth = sourceWidth;
        Width = width;
        Source.resize(static_cast<size_t>(width));
        // A one-pixel output takes the first source pixel.
        for (int32_t x = 0; x < width; ++x)
            Source[x] = width > 1 ? static_cast<int32_t>(int64_t{x} * (sourceWidth - 1) / (width - 1)) : 0;
        const int32_t blocks = width / 16;
        BlockBase.assign(static_cast<size_t>(blocks), -1);
        BlockOffsets.assign(static_cast<size_t>(blocks) * 16, 0);
        for (int32_t b = 0; b < blocks; ++b) {
            const int32_t base = Source[16 * b];
            // An ink row has 8 spare bytes beyond its width.
            if (Source[16 * b + 15] - base > 15 || base + 16 > sourceWidth + 8) continue;
            BlockBase[b] = base;
            for (int32_t i = 0; i < 16; ++i)
                BlockOffsets[16 * b + i] = static_cast<uint8_t>(Source[16 * b + i] - base);
        }
    }
};

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("ssse3"))) void ScaleRowShuffled(const TScaleMap& map, const uint8_t* row,
                                                       uint8_t* plane) {
    const int32_t blocks = map.Width / 16;
    for (int32_t b = 0; b < blocks; ++b) {
        const int32_t base = map.BlockBase[b];
        if (base < 0) {
            for (int32_t x = 16 * b; x < 16 * b + 16; ++x) plane[x] = row[map.Source[x]];
            continue;
        }
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + base));
        const __m128i offsets =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(map.BlockOffsets.data() + 16 * b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(plane + 16 * b), _mm_shuffle_epi8(bytes, offsets));
    }
    for (int32_t x = 16 * blocks; x < map.Width; ++x) plane[x] = row[map.Source[x]];
}

bool HasShuffle() { return HasSsse3(); }
#endif

void ScaleRow(const TScaleMap& map, const uint8_t* row, uint8_t* plane) {
#if defined(__x86_64__) || defined(__i386__)
    if (HasShuffle()) return ScaleRowShuffled(map, row, plane);
#endif
    const int32_t* source = map.Source.data();
    for (int32_t x = 0; x < map.Width; ++x) plane[x] = row[source[x]];
}

}  // namespace

uint32_t ScaleRowsIntoPlanes(uint8_t* const* Planes, int32_t PlaneCount, int32_t Width) {
    if (!(RowCount == 4 || RowCount == 6 || RowCount == 8) || Width <= 0 || RowWidth <= 0) return 0;
    const int32_t inks = std::min(RowCount, PlaneCount);
    uint32_t written = 0;
    if (Width == RowWidth) {
        for (int32_t c = 0; c < inks; ++c)
            if (InkRows[c] && Planes[c]) {
                std::memcpy(Planes[c], InkRows[c].get(), Width);
                written |= 1u << c;
            }
        return written;
    }
    static TScaleMap map;
    if (map.SourceWidth != RowWidth || map.Width != Width) map.Build(RowWidth, Width);
    for (int32_t c = 0; c < inks; ++c) {
        if (!InkRows[c] || !Planes[c]) continue;
        ScaleRow(map, InkRows[c].get(), Planes[c]);
        written |= 1u << c;
    }
    return written;
}

void RenderPreviewRow(int32_t Line) {
    if (Line == PreviewLine || Line < 0) return;
    if ((int64_t{Line} + 1) * PreviewWidth > PreviewSize) return;
    // Inverse tone curves: a value made by several inputs maps back to the
    // largest of them, one made by none to itself.
    int32_t inverse[kMaxInkRows][256];
    for (auto& table : inverse)
        for (int32_t i = 0; i < 256; ++i) table[i] = i;
    for (int32_t i = 0; i < 256; ++i) {
        int32_t v[kMaxInkRows] = {i, i, i, i, i, i, i, i};
        // Ink order K C M Y O G R B; ApplyCurves takes C M Y K O G R B.
        ApplyCurves(v[InkC], v[InkM], v[InkY], v[InkK], v[InkO], v[InkG], v[InkR], v[InkB]);
        for (int32_t c = 0; c < kMaxInkRows; ++c) inverse[c][v[c]] = i;
    }
    const int64_t base = int64_t{Line} * PreviewWidth;
    for (int32_t d = 0; d < PreviewWidth; ++d) {
        const int64_t s =
            PreviewWidth > 1 ? int64_t{d} * (RowWidth - 1) / (PreviewWidth - 1) : 0;
        for (int32_t c = 0; c < RowCount; ++c)
            PreviewRows[c][base + d] = static_cast<uint8_t>(inverse[c][InkRows[c][s]]);
    }
    PreviewLine = Line;
    PaintPreviewRow(Line);
    ShowSeparation();
}

}  // namespace zk350
