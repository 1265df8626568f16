// Row buffers, ink-coded pixels, the table branch, scaling to the planes and the preview.
#include <gtest/gtest.h>

#include <bitset>
#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

#include "Drivers/Gamut/InkPipeline.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Plugin/RowSeparation.h"
#include "Drivers/Plugin/SeparationTables.h"

namespace zk350 {
namespace {

constexpr int32_t kInkCoded = 5;

class RowSeparation : public ::testing::Test {
protected:
    void SetUp() override {
        InitGcrPresets();
        CurrentGcr = GcrPresets[4];  // "No BG ( K only)": amounts pass unchanged
        SetIdentityInkTables();
    }
    void TearDown() override {
        FreeRowBuffers();
        FreeColorLUT();
        FreeInkTables();
        InitGcrPresets();
    }

    // Separates one ink-coded pixel repeated over a row; returns the eight stored values.
    std::array<int, 8> Pixel(uint8_t v1, uint8_t v2, uint8_t v3, uint8_t mode, int32_t inks = 8) {
        AllocRowBuffers(4, inks, 4);
        const std::vector<uint8_t> a(4, v1), b(4, v2), c(4, v3), m(4, mode);
        SeparateRow(a.data(), b.data(), c.data(), m.data(), 4, kInkCoded);
        std::array<int, 8> out;
        out.fill(-1);
        for (int32_t j = 0; j < RowCount; ++j) out[j] = InkRows[j][2];
        return out;
    }
};

TEST_F(RowSeparation, PreviewKeepsTheAspectRatio) {
    struct Case {
        int32_t w, h, pw, ph;
    } cases[] = {{3000, 1000, 210, 70}, {1000, 3000, 66, 200}, {1000, 1000, 200, 200},
                 {1, 200, 1, 200},      {1, 300, 0, 200},      {100000, 1, 210, 0}};
    for (const Case& c : cases) {
        AllocRowBuffers(c.w, 4, c.h);
        EXPECT_EQ(PreviewWidth, c.pw) << c.w << "x" << c.h;
        EXPECT_EQ(PreviewHeight, c.ph) << c.w << "x" << c.h;
        EXPECT_EQ(PreviewSize, c.pw * c.ph);
        EXPECT_EQ(PreviewLine, -1);
        for (int32_t j = 0; j < 4; ++j) {
            EXPECT_EQ(InkRows[j][c.w - 1], 255);
            EXPECT_EQ(PreviewRows[j][PreviewSize + 7], 255);
        }
    }
}

TEST_F(RowSeparation, AllocationRefusesEmptySources) {
    EXPECT_THROW(AllocRowBuffers(0, 4, 10), std::runtime_error);
    EXPECT_THROW(AllocRowBuffers(10, 4, 0), std::runtime_error);
    EXPECT_THROW(AllocRowBuffers(10, 9, 10), std::runtime_error);
    EXPECT_EQ(RowCount, 0);
    FreeRowBuffers();  // safe with nothing allocated
}

TEST_F(RowSeparation, ThreeInkCombinationsAreTheThreeBitMasksInOrder) {
    std::vector<uint8_t> masks;
    for (int v = 0; v < 256; ++v)
        if (std::bitset<8>(v).count() == 3) masks.push_back(static_cast<uint8_t>(v));
    ASSERT_EQ(masks.size(), 56u);
    for (size_t i = 0; i < 64; ++i) EXPECT_EQ(ThreeInkCombinations[i], i < 56 ? masks[i] : 0);
}

TEST_F(RowSeparation, InkCodedModeBytes) {
    using S = std::array<int, 8>;  // stored values K C M Y O G R B
    struct Case {
        uint8_t v1, v2, v3, mode;
        S expected;
    } cases[] = {
        {0, 0, 0, 0, {255, 255, 255, 255, 255, 255, 255, 255}},
        {10, 20, 30, 0, {255, 245, 235, 225, 255, 255, 255, 255}},
        {10, 20, 30, 128, {255, 245, 235, 225, 255, 255, 255, 255}},  // bit 7 ignored
        {100, 50, 50, 1, {155, 255, 255, 255, 255, 255, 255, 255}},
        {100, 50, 50, 129, {155, 255, 255, 255, 255, 255, 255, 255}},
        {10, 20, 30, 0x02, {255, 245, 255, 255, 255, 255, 255, 255}},  // cyan alone
        {10, 20, 30, 0x07, {245, 235, 225, 255, 255, 255, 255, 255}},  // K, C, M
        {10, 20, 30, 0x3F, {245, 235, 255, 255, 255, 225, 255, 255}},  // K, C, then G
        {10, 20, 30, 0x30, {255, 255, 255, 255, 245, 235, 255, 255}},  // O, G
        {10, 20, 30, 0x40, {245, 235, 225, 255, 255, 255, 255, 255}},  // entry 0: K+C+M
        {10, 20, 30, 0x77, {255, 255, 255, 255, 255, 245, 235, 225}},  // entry 55: G+R+B
        {10, 20, 30, 0x78, {255, 255, 255, 255, 255, 255, 255, 255}},  // entries 56..62: none
        {10, 20, 30, 0x7E, {255, 255, 255, 255, 255, 255, 255, 255}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Pixel(c.v1, c.v2, c.v3, c.mode), c.expected) << "mode " << int(c.mode);
}

TEST_F(RowSeparation, SelectorSixtyThreeFails) {
    try {
        Pixel(1, 2, 3, 0x7F);
        FAIL() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "z=63, Spot Color?");
    }
    EXPECT_THROW(Pixel(1, 2, 3, 0xFF), std::runtime_error);
}

TEST_F(RowSeparation, InkCodedPixelsPassBlackGenerationLimitAndCurves) {
    // Mode 0 goes through the ink limit: 3 x 255 under a limit of 510.
    CurrentGcr.InkLimit = 510;
    EXPECT_EQ(Pixel(255, 255, 255, 0, 4), (std::array<int, 8>{255, 85, 85, 85, -1, -1, -1, -1}));
    // Mode 1 does not: no black generation, no limit.
    CurrentGcr = GcrPresets[0];
    CurrentGcr.InkLimit = 255;
    EXPECT_EQ(Pixel(200, 0, 0, 1, 4)[InkK], 55);
    // Three named inks are rebuilt like mode 0 (black to C, M and Y under "Total BG").
    CurrentGcr = GcrPresets[0];
    EXPECT_EQ(Pixel(200, 0, 0, 0x07, 4), (std::array<int, 8>{255, 55, 55, 55, -1, -1, -1, -1}));
    // The tone curves act last, in every mode, also on bare paper.
    CurrentGcr = GcrPresets[4];
    for (auto& curve : InkCurves.Curve)
        for (int i = 0; i < 256; ++i) curve[i] = static_cast<uint8_t>(i / 2);
    EXPECT_EQ(Pixel(0, 0, 0, 0, 4), (std::array<int, 8>{127, 127, 127, 127, -1, -1, -1, -1}));
    EXPECT_EQ(Pixel(100, 0, 0, 1, 4)[InkK], 77);
}

// The row loop takes single-value steps from tables and works through runs of
// one mode byte in chunks; every pixel must still be exactly what SeparatePixel
// makes of it, whatever the record, the tables and the number of ink rows.
TEST_F(RowSeparation, RowsAgreeWithSeparatePixel) {
    std::mt19937 random(7);
    auto byte = [&] { return static_cast<uint8_t>(random() & 255); };
    const int32_t width = 11000;  // runs longer than a chunk and chunk edges
    std::vector<uint8_t> b1(width), b2(width), b3(width), modes(width);
    for (int32_t setting = 0; setting < 9; ++setting) {
        SetIdentityInkTables();
        CurrentGcr = GcrPresets[setting % 5];
        CurrentGcr.InkLimit = std::array{1020, 600, 300, 255, 0, 800, 2000, 400, 510}[setting];
        if (setting == 5) {  // profile-like curves and black-generation tables
            for (auto& curve : InkCurves.Curve)
                for (int i = 0; i < 256; ++i) curve[i] = static_cast<uint8_t>(i * i / 255);
            for (auto& table : BlackGenTables.Table)
                for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(255 - (255 - i) * (255 - i) / 255);
        }
        if (setting == 6) BlackGenTables.Present[CR_TO_L] = false;
        if (setting == 7) CurrentGcr.Effect = 1.7;  // a corrupt record from a block
        if (setting == 8) InitGcrPresets();
        for (int32_t p = 0; p < width;) {
            // Runs of one mode byte (bit 7 at random), some of one colour,
            // some far longer than a chunk.
            const int32_t run = std::min<int32_t>(
                width - p, random() % 8 == 0 ? 3000 + random() % 3000 : 1 + random() % 40);
            uint8_t mode = static_cast<uint8_t>(random() % 127);
            if (random() % 4 == 0) mode = std::array<uint8_t, 4>{0, 1, 0x40, 0x7E}[random() % 4];
            const bool flat = random() % 3 == 0;
            for (int32_t x = p; x < p + run; ++x) {
                modes[x] = static_cast<uint8_t>(mode | (random() % 2 ? 128 : 0));
                if (flat && x > p) {
                    b1[x] = b1[x - 1], b2[x] = b2[x - 1], b3[x] = b3[x - 1];
                } else {
                    b1[x] = byte(), b2[x] = byte(), b3[x] = byte();
                }
            }
            p += run;
        }
        std::vector<std::array<int32_t, 8>> expected(width);
        for (int32_t p = 0; p < width; ++p) {
            int32_t c = b1[p], m = b2[p], y = b3[p], k = modes[p], o = 0, g = 0, r = 0, b = 0;
            SeparatePixel(c, m, y, k, o, g, r, b);
            expected[p] = {k, c, m, y, o, g, r, b};
        }
        for (const int32_t inks : {4, 6, 8, 5}) {
            AllocRowBuffers(width, inks, 1);
            SeparateRow(b1.data(), b2.data(), b3.data(), modes.data(), width, kInkCoded);
            const bool copied = inks != 5;
            for (int32_t p = 0; p < width; ++p)
                for (int32_t j = 0; j < inks; ++j)
                    ASSERT_EQ(InkRows[j][p], copied ? expected[p][j] : 255)
                        << "setting " << setting << " rows " << inks << " pixel " << p << " ink "
                        << j << " mode " << int(modes[p]) << " amounts " << int(b1[p]) << ","
                        << int(b2[p]) << "," << int(b3[p]);
        }
    }
}

// A reserved selector fails the row where it stands: the pixels before it are
// separated, those from it on keep what the last row left.
TEST_F(RowSeparation, SelectorSixtyThreeStopsTheRowWhereItStands) {
    const int32_t width = 9000;
    for (const int32_t inks : {4, 6, 5}) {
        AllocRowBuffers(width, inks, 1);
        const std::vector<uint8_t> dark(width, 200), light(width, 30), black(width, 1);
        SeparateRow(dark.data(), dark.data(), dark.data(), black.data(), width, kInkCoded);
        const std::vector<std::vector<uint8_t>> before = [&] {
            std::vector<std::vector<uint8_t>> rows;
            for (int32_t j = 0; j < inks; ++j) rows.emplace_back(InkRows[j].get(), InkRows[j].get() + width);
            return rows;
        }();
        std::vector<uint8_t> modes(width, 0x02);
        modes[5000] = 0xFF;
        EXPECT_THROW(SeparateRow(light.data(), light.data(), light.data(), modes.data(), width,
                                 kInkCoded),
                     std::runtime_error);
        for (int32_t j = 0; j < inks; ++j) {
            const uint8_t cyan = inks == 5 ? 255 : j == InkC ? 225 : 255;
            for (int32_t p = 0; p < width; ++p)
                ASSERT_EQ(InkRows[j][p], p < 5000 ? cyan : before[j][p])
                    << "rows " << inks << " ink " << j << " pixel " << p;
        }
    }
}

TEST_F(RowSeparation, InkRowCountDecidesWhatIsWritten) {
    // Four rows: orange has no row; six rows: orange in row 4.
    EXPECT_EQ(Pixel(10, 0, 0, 0x10, 4), (std::array<int, 8>{255, 255, 255, 255, -1, -1, -1, -1}));
    EXPECT_EQ(Pixel(10, 0, 0, 0x10, 6)[InkO], 245);
    // Any other count: bare paper everywhere.
    EXPECT_EQ(Pixel(10, 20, 30, 0x07, 5), (std::array<int, 8>{255, 255, 255, 255, 255, -1, -1, -1}));
}

TEST_F(RowSeparation, PixelCountIsBoundedByTheRowWidth) {
    AllocRowBuffers(6, 4, 6);
    std::vector<uint8_t> amounts(10, 0), modes(10, 1);
    amounts.assign(10, 255);
    SeparateRow(amounts.data(), amounts.data(), amounts.data(), modes.data(), 10, kInkCoded);
    for (int p = 0; p < 6; ++p) EXPECT_EQ(InkRows[InkK][p], 0);
    EXPECT_EQ(InkRows[InkK][6], 255);  // spare bytes untouched
    amounts.assign(10, 55);
    SeparateRow(amounts.data(), amounts.data(), amounts.data(), modes.data(), 3, kInkCoded);
    EXPECT_EQ(InkRows[InkK][2], 200);
    EXPECT_EQ(InkRows[InkK][3], 0);  // beyond PixelCount: as it was
}

// Tables whose cells name themselves: table j, cell c holds (c * 7 + j) & 255.
void FillSelfNamingTables(int32_t inks) {
    for (int32_t j = 0; j < inks; ++j) {
        InkTables[j] = std::make_unique<uint8_t[]>(kLutCells);
        for (int32_t c = 0; c < kLutCells; ++c) InkTables[j][c] = static_cast<uint8_t>(c * 7 + j);
    }
}

uint8_t Named(int32_t j, int32_t i1, int32_t i2, int32_t i3) {
    return static_cast<uint8_t>(LutCell(i1, i2, i3) * 7 + j);
}

TEST_F(RowSeparation, RgbRowsSpreadTheLowBitsAlongTheRow) {
    FillSelfNamingTables(6);
    AllocRowBuffers(6, 6, 1);
    struct Case {
        uint8_t value;
        std::array<int, 6> index;
    } cases[] = {{2, {0, 1, 0, 1, 0, 1}},
                 {255, {64, 64, 64, 64, 64, 64}},
                 {254, {63, 64, 63, 64, 63, 64}},
                 {1, {0, 0, 0, 1, 0, 0}}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> v(6, c.value);
        SeparateRow(v.data(), v.data(), v.data(), nullptr, 6, 1);
        for (int p = 0; p < 6; ++p)
            for (int32_t j = 0; j < 6; ++j)
                ASSERT_EQ(InkRows[j][p], Named(j, c.index[p], c.index[p], c.index[p]))
                    << "value " << int(c.value) << " pixel " << p;
    }
    // Red (Buffer3) is the first index, blue (Buffer1) the last.
    const uint8_t blue[] = {8}, green[] = {16}, red[] = {40};
    SeparateRow(blue, green, red, nullptr, 1, 1);
    EXPECT_EQ(InkRows[InkK][0], Named(InkK, 10, 4, 2));
    EXPECT_EQ(InkRows[InkG][0], Named(InkG, 10, 4, 2));
}

TEST_F(RowSeparation, LabRowsIndexByValueDivFour) {
    FillSelfNamingTables(4);
    AllocRowBuffers(5, 4, 1);
    const uint8_t l[] = {255, 254, 252, 3, 128}, a[] = {0, 4, 8, 12, 16}, b[] = {2, 2, 2, 2, 2};
    SeparateRow(l, a, b, nullptr, 5, 2);
    const int32_t expected[5][3] = {{64, 0, 0}, {63, 1, 0}, {63, 2, 0}, {0, 3, 0}, {32, 4, 0}};
    for (int p = 0; p < 5; ++p)
        EXPECT_EQ(InkRows[InkC][p], Named(InkC, expected[p][0], expected[p][1], expected[p][2]));
}

// Random rows through the tables for every ink-row count, against the grid
// rule written out: x = value + remainder, index x div 4 (64 from 255 on), the
// new remainder x mod 4 in RGB rows and 0 in Lab rows.
TEST_F(RowSeparation, TableRowsFollowTheGridRuleForEveryInkCount) {
    std::mt19937 random(11);
    const int32_t width = 3000;
    std::vector<uint8_t> b1(width), b2(width), b3(width);
    for (int32_t p = 0; p < width; ++p) {
        b1[p] = static_cast<uint8_t>(random()), b2[p] = static_cast<uint8_t>(random());
        b3[p] = p % 5 ? static_cast<uint8_t>(random()) : 254;
    }
    for (const int32_t inks : {4, 5, 6, 8}) {
        FillSelfNamingTables(inks);
        for (const int32_t mode : {1, 2}) {
            AllocRowBuffers(width, inks, 1);
            SeparateRow(b1.data(), b2.data(), b3.data(), nullptr, width, mode);
            const bool lab = mode == 2;
            const uint8_t* s[3] = {lab ? b1.data() : b3.data(), b2.data(),
                                   lab ? b3.data() : b1.data()};
            int32_t remainder[3] = {};
            for (int32_t p = 0; p < width; ++p) {
                int32_t index[3];
                for (int32_t i = 0; i < 3; ++i) {
                    const int32_t x = s[i][p] + remainder[i];
                    index[i] = x < 255 ? x / 4 : 64;
                    remainder[i] = lab || x >= 255 ? 0 : x % 4;
                }
                for (int32_t j = 0; j < inks; ++j)
                    ASSERT_EQ(InkRows[j][p], Named(j, index[0], index[1], index[2]))
                        << "rows " << inks << " mode " << mode << " pixel " << p;
            }
        }
        FreeColorLUT();
    }
}

TEST_F(RowSeparation, TableRowsWithoutTablesFail) {
    AllocRowBuffers(4, 4, 4);
    const std::vector<uint8_t> v(4, 0);
    EXPECT_THROW(SeparateRow(v.data(), v.data(), v.data(), nullptr, 4, 1), std::runtime_error);
    EXPECT_THROW(SeparateRow(v.data(), v.data(), v.data(), nullptr, 4, 2), std::runtime_error);
    EXPECT_THROW(SeparateRow(v.data(), v.data(), v.data(), nullptr, 4, kInkCoded),
                 std::runtime_error);  // ink-coded rows need their mode bytes
}

TEST_F(RowSeparation, ScalingToThePlanes) {
    struct Case {
        int32_t source, output;
    } cases[] = {{100, 1000}, {1000, 7}, {43200, 43200}, {5, 1},       {1, 9},
                 {333, 1000}, {21600, 43200}, {14400, 43200}, {43199, 43200}, {40, 41},
                 {17, 16},    {16, 32},       {9, 100},       {43200, 21600}, {3000, 2999}};
    for (const Case& c : cases) {
        AllocRowBuffers(c.source, 4, 1);
        for (int32_t j = 0; j < 4; ++j)
            for (int32_t p = 0; p < c.source + 8; ++p)  // spare bytes too: never copied
                InkRows[j][p] = static_cast<uint8_t>(p < c.source ? p * 3 + j : 200 + j);
        std::vector<std::vector<uint8_t>> planes(6, std::vector<uint8_t>(c.output + 8, 77));
        uint8_t* ptrs[6];
        for (int i = 0; i < 6; ++i) ptrs[i] = planes[i].data();
        EXPECT_EQ(ScaleRowsIntoPlanes(ptrs, 6, c.output), 0b1111u);
        for (int32_t x = 0; x < c.output + 8; ++x) {
            const int64_t s =
                c.output > 1 ? int64_t{x} * (c.source - 1) / (c.output - 1) : 0;
            for (int32_t j = 0; j < 4; ++j)
                ASSERT_EQ(planes[j][x], x < c.output ? static_cast<uint8_t>(s * 3 + j) : 77)
                    << c.source << "->" << c.output << " x " << x;
            ASSERT_EQ(planes[4][x], 77);  // beyond the ink rows: left alone
        }
    }
}

TEST_F(RowSeparation, PreviewLineUndoesTheCurves) {
    for (int i = 0; i < 256; ++i) InkCurves.Curve[InkC][i] = static_cast<uint8_t>(i / 2 + 128);
    AllocRowBuffers(300, 4, 100);  // preview 210 x 70
    ASSERT_EQ(PreviewWidth, 210);
    for (int32_t p = 0; p < 300; ++p) {
        InkRows[InkC][p] = static_cast<uint8_t>((p % 128) + 128);
        InkRows[InkK][p] = static_cast<uint8_t>(p % 256);
    }
    RenderPreviewRow(5);
    EXPECT_EQ(PreviewLine, 5);
    for (int32_t d = 0; d < PreviewWidth; ++d) {
        const int32_t s = d * 299 / 209;
        // Curve value v came from inputs 2(v-128) and 2(v-128)+1: the larger is taken.
        EXPECT_EQ(PreviewRows[InkC][5 * 210 + d], 2 * (InkRows[InkC][s] - 128) + 1);
        EXPECT_EQ(PreviewRows[InkK][5 * 210 + d], InkRows[InkK][s]);
    }
    EXPECT_EQ(PreviewRows[InkK][4 * 210], 255);  // other lines untouched
}

TEST_F(RowSeparation, PreviewLinesOutsideThePreviewAreIgnored) {
    AllocRowBuffers(300, 4, 100);
    for (int32_t line : {70, 71, -1, -5, 2147483647}) {
        RenderPreviewRow(line);
        EXPECT_EQ(PreviewLine, -1) << line;
    }
    // A one-pixel-wide preview takes the first source pixel.
    AllocRowBuffers(1, 4, 200);
    ASSERT_EQ(PreviewWidth, 1);
    InkRows[InkK][0] = 9;
    RenderPreviewRow(199);
    EXPECT_EQ(PreviewRows[InkK][199], 9);
    // No preview at all: nothing to draw into.
    AllocRowBuffers(1, 4, 300);
    ASSERT_EQ(PreviewSize, 0);
    RenderPreviewRow(0);
    RenderPreviewRow(1);
    EXPECT_EQ(PreviewRows[InkK][0], 255);
}

}  // namespace
}  // namespace zk350
