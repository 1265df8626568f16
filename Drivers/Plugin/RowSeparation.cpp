#include "Drivers/Plugin/RowSeparation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "Drivers/Gamut/InkPipeline.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Plugin/StatusWindow.h"
#include "Drivers/Plugin/SeparationTables.h"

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

// The ink-coded separation of SeparatePixel, with everything that depends on
// one value only taken from tables: black generation per black amount, the fold
// per folded black, the final inversion and tone curve per ink. The tables are
// made with the pipeline's own functions and rebuilt whenever the working
// record or the profile tables change, so every pixel gets exactly what
// SeparatePixel gives it.
class TInkCodedSeparator {
public:
    void Prepare() {
        const bool same = std::memcmp(&gcr_, &CurrentGcr, sizeof gcr_) == 0 &&
                          curves_.Curve == InkCurves.Curve &&
                          blackGen_.Table == BlackGenTables.Table &&
                          blackGen_.Present == BlackGenTables.Present;
        if (built_ && same) return;
        gcr_ = CurrentGcr;
        curves_ = InkCurves;
        blackGen_ = BlackGenTables;
        foldBuilt_.fill(false);
        for (int32_t k = 0; k < 256; ++k) {
            // Black generation splits k into b, folded into C, M and Y, and r.
            int32_t b = 0, r = 0;
            BlackSplit(k, b, r);
            foldOf_[k] = &FoldFor(b);
            black_[k] = std::min(r + foldOf_[k]->K, 255);
        }
        limit_ = EffectiveInkLimit();
        for (int32_t ink = 0; ink < InkCount; ++ink)
            for (int32_t v = 0; v < 256; ++v) {
                int32_t t[InkCount];
                for (int32_t& x : t) x = 255;
                t[ink] = 255 - v;
                ApplyCurves(t[InkC], t[InkM], t[InkY], t[InkK], t[InkO], t[InkG], t[InkR], t[InkB]);
                stored_[ink][v] = static_cast<uint8_t>(t[ink]);
            }
        built_ = true;
    }

    // Amounts to stored values, as SeparatePixel does for modes other than 1.
    void Finish(int32_t k, int32_t c, int32_t m, int32_t y, int32_t o, int32_t g, int32_t r,
                int32_t b, uint8_t out[InkCount]) {
        const Fold& f = *foldOf_[k];
        c = f.C[c], m = f.M[m], y = f.Y[y];
        const int32_t black = black_[k];
        const int32_t limit = limit_ - black;
        const int32_t sum = c + m + y + o + g;
        if (limit < sum) {
            if (limit <= 0 || sum <= 0) {
                c = m = y = o = g = 0;
            } else {
                c = c * limit / sum;
                m = m * limit / sum;
                y = y * limit / sum;
                o = o * limit / sum;
                g = g * limit / sum;
            }
        }
        out[InkK] = stored_[InkK][std::clamp(black, 0, 255)];
        out[InkC] = stored_[InkC][c];
        out[InkM] = stored_[InkM][m];
        out[InkY] = stored_[InkY][y];
        out[InkO] = stored_[InkO][o];
        out[InkG] = stored_[InkG][g];
        out[InkR] = stored_[InkR][r];
        out[InkB] = stored_[InkB][b];
    }

    void BlackOnly(int32_t amount, uint8_t out[InkCount]) {
        for (int32_t ink = 0; ink < InkCount; ++ink) out[ink] = stored_[ink][0];
        out[InkK] = stored_[InkK][amount];
    }

private:
    struct Fold {
        uint8_t C[256], M[256], Y[256];
        int32_t K;
    };

    // b and r of ApplyBlackGeneration for a black amount k.
    static void BlackSplit(int32_t k, int32_t& b, int32_t& r) {
        const double g = GcrCurve((255.0 - k) / 255.0);
        b = static_cast<int32_t>(std::nearbyint(g * k));
        r = k - b;
        if (b < 255) r = (r * 255) / (255 - b);
    }

    const Fold& FoldFor(int32_t b) {
        // A black beyond 0..255 (a corrupt curve) folds to nothing, as FoldBlack does.
        if (b < 0 || b > 255) {
            const bool folds = blackGen_.Present[CR_TO_L];
            for (int32_t v = 0; v < 256; ++v)
                unusual_.C[v] = unusual_.M[v] = unusual_.Y[v] = folds ? 0 : static_cast<uint8_t>(v);
            unusual_.K = folds ? 0 : b;
            return unusual_;
        }
        if (!foldBuilt_[b]) {
            Fold& f = folds_[b];
            for (int32_t v = 0; v < 256; ++v) {
                int32_t c = v, m = v, y = v, k = b;
                FoldBlack(c, m, y, k);
                f.C[v] = static_cast<uint8_t>(c);
                f.M[v] = static_cast<uint8_t>(m);
                f.Y[v] = static_cast<uint8_t>(y);
                f.K = k;
            }
            foldBuilt_[b] = true;
        }
        return folds_[b];
    }

    bool built_ = false;
    TGcrSettings gcr_{};
    TInkCurves curves_{};
    TBlackGenTables blackGen_{};
    int32_t limit_ = 1020;
    const Fold* foldOf_[256] = {};
    int32_t black_[256] = {};  // the black amount left after generation and fold
    std::array<bool, 256> foldBuilt_{};
    std::array<Fold, 256> folds_{};
    Fold unusual_{};
    uint8_t stored_[InkCount][256] = {};
};

// Which of the three amounts each ink takes for each mode byte, as one byte
// shift per ink (8, 16 or 24 to pick V1, V2 or V3 from a packed word; 0 picks
// nothing).
struct ModeRoutes {
    std::array<std::array<uint8_t, InkCount>, 128> Shift{};
    ModeRoutes() {
        Shift[0][InkC] = 8, Shift[0][InkM] = 16, Shift[0][InkY] = 24;
        for (int32_t mode = 2; mode < 127; ++mode) {
            int32_t k, c, m, y, o, g, r, b;
            DecodeInkCombination(1, 2, 3, mode, k, c, m, y, o, g, r, b);
            const int32_t from[InkCount] = {k, c, m, y, o, g, r, b};
            for (int32_t ink = 0; ink < InkCount; ++ink)
                Shift[mode][ink] = static_cast<uint8_t>(8 * from[ink]);
        }
    }
};

void SeparateInkCodedRow(const uint8_t* b1, const uint8_t* b2, const uint8_t* b3,
                         const uint8_t* modes, int32_t n) {
    static TInkCodedSeparator separator;
    static const ModeRoutes routes;
    separator.Prepare();
    const bool copy = RowCount == 4 || RowCount == 6 || RowCount == 8;
    uint8_t* rows[kMaxInkRows] = {};
    for (int32_t j = 0; j < RowCount; ++j) rows[j] = InkRows[j].get();
    uint8_t out[InkCount];
    uint32_t last = 0;
    bool haveLast = false;
    for (int32_t p = 0; p < n; ++p) {
        const int32_t m = modes[p] & 127;
        // Areas of one colour: a pixel like the one before it separates alike.
        const uint32_t key = uint32_t{b1[p]} | uint32_t{b2[p]} << 8 | uint32_t{b3[p]} << 16 |
                             uint32_t(m) << 24;
        if (!haveLast || key != last) {
            if (m == 1) {
                separator.BlackOnly(b1[p], out);
            } else {
                if (m == 127) throw std::runtime_error("z=63, Spot Color?");
                // Byte 0 is zero, bytes 1 to 3 the amounts.
                const uint32_t v = key << 8;
                const uint8_t* shift = routes.Shift[m].data();
                auto pick = [v](uint8_t s) { return static_cast<int32_t>((v >> s) & 255); };
                separator.Finish(pick(shift[InkK]), pick(shift[InkC]), pick(shift[InkM]),
                                 pick(shift[InkY]), pick(shift[InkO]), pick(shift[InkG]),
                                 pick(shift[InkR]), pick(shift[InkB]), out);
            }
            last = key;
            haveLast = true;
        }
        if (copy) {
            for (int32_t j = 0; j < RowCount; ++j) rows[j][p] = out[j];
        } else {
            for (int32_t j = 0; j < RowCount; ++j) rows[j][p] = 255;
        }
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
    int32_t r1 = 0, r2 = 0, r3 = 0;
    for (int32_t p = 0; p < n; ++p) {
        const int32_t x1 = s1[p] + r1, x2 = s2[p] + r2, x3 = s3[p] + r3;
        const int32_t cell = kGrid.Index[x1] * 4225 + kGrid.Index[x2] * 65 + kGrid.Index[x3];
        if (!lab) {
            r1 = kGrid.Remainder[x1];
            r2 = kGrid.Remainder[x2];
            r3 = kGrid.Remainder[x3];
        }
        for (int32_t j = 0; j < RowCount; ++j) rows[j][p] = tables[j][cell];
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

void ScaleRowsIntoPlanes(uint8_t* const* Planes, int32_t PlaneCount, int32_t Width) {
    if (!(RowCount == 4 || RowCount == 6 || RowCount == 8) || Width <= 0 || RowWidth <= 0) return;
    const int32_t inks = std::min(RowCount, PlaneCount);
    if (Width == RowWidth) {
        for (int32_t c = 0; c < inks; ++c)
            if (InkRows[c] && Planes[c]) std::memcpy(Planes[c], InkRows[c].get(), Width);
        return;
    }
    // s = x * (RowWidth - 1) div (Width - 1), once per pair of widths; a
    // one-pixel output takes the first source pixel.
    static std::vector<int32_t> source;
    static int32_t sourceWidth = -1, planeWidth = -1;
    if (sourceWidth != RowWidth || planeWidth != Width) {
        source.resize(static_cast<size_t>(Width));
        for (int32_t x = 0; x < Width; ++x)
            source[x] = Width > 1 ? static_cast<int32_t>(int64_t{x} * (RowWidth - 1) / (Width - 1)) : 0;
        sourceWidth = RowWidth;
        planeWidth = Width;
    }
    for (int32_t c = 0; c < inks; ++c) {
        const uint8_t* row = InkRows[c].get();
        uint8_t* plane = Planes[c];
        if (!row || !plane) continue;
        for (int32_t x = 0; x < Width; ++x) plane[x] = row[source[x]];
    }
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
