#include "Drivers/Plugin/RowSeparation.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "Drivers/Gamut/InkPipeline.h"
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

void SeparateInkCodedRow(const uint8_t* b1, const uint8_t* b2, const uint8_t* b3,
                         const uint8_t* modes, int32_t n) {
    for (int32_t p = 0; p < n; ++p) {
        int32_t c = b1[p], m = b2[p], y = b3[p], k = modes[p], o = 0, g = 0, r = 0, b = 0;
        SeparatePixel(c, m, y, k, o, g, r, b);
        const int32_t values[kMaxInkRows] = {k, c, m, y, o, g, r, b};
        if (RowCount == 4 || RowCount == 6 || RowCount == 8) {
            for (int32_t j = 0; j < RowCount; ++j) InkRows[j][p] = static_cast<uint8_t>(values[j]);
        } else {
            for (int32_t j = 0; j < RowCount; ++j) InkRows[j][p] = 255;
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
    // s = x * (RowWidth - 1) div (Width - 1), stepped exactly without a divide
    // per pixel; a one-pixel output takes the first source pixel.
    const int64_t num = RowWidth - 1;
    const int64_t den = Width > 1 ? Width - 1 : 1;
    const int64_t whole = Width > 1 ? num / den : 0;
    const int64_t part = Width > 1 ? num % den : 0;
    for (int32_t c = 0; c < inks; ++c) {
        const uint8_t* row = InkRows[c].get();
        uint8_t* plane = Planes[c];
        if (!row || !plane) continue;
        int64_t s = 0, rest = 0;
        for (int32_t x = 0; x < Width; ++x) {
            plane[x] = row[s];
            s += whole;
            rest += part;
            if (rest >= den) {
                rest -= den;
                ++s;
            }
        }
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
