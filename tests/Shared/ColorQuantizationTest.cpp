/*
 * Feeds known colours to TColorQuantizer and checks the palette it returns. RowOf24 turns a colour
 * list into a one-row bitmap, Quantize scans that at a fixed depth, and Export reads the palette
 * back while checking the leaf count and the bounds of the array. Tests that need other input call
 * AddColor directly or fill in a ZkBitmap header by hand, then use the same Export.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "Platform/Bitmap.h"
#include "Shared/ColorQuantization.h"

namespace zk350 {
namespace {

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

// A one-row 24-bit bitmap of the colours in order.
BitmapPtr RowOf24(const std::vector<Rgb>& colours) {
    BitmapPtr b = MakeBitmap(static_cast<int32_t>(colours.size()), 1, 24);
    for (size_t i = 0; i < colours.size(); ++i) {
        // Bytes are stored blue, green, red; with a single row, 3 * i needs no row stride.
        b->Pixels[3 * i] = colours[i].b;
        b->Pixels[3 * i + 1] = colours[i].g;
        b->Pixels[3 * i + 2] = colours[i].r;
    }
    return b;
}

std::vector<Rgb> Export(const TColorQuantizer& q) {
    // The filler exposes writes past the returned count, and its nonzero top byte fails the check
    // below for an entry that was counted but not written.
    std::vector<uint32_t> entries(static_cast<size_t>(q.MaxColors()), 0xDEADBEEF);
    const int32_t n = q.ExportPalette(entries.data());
    EXPECT_EQ(n, q.LeafCount());
    for (int32_t i = n; i < q.MaxColors(); ++i) EXPECT_EQ(entries[i], 0xDEADBEEF) << "untouched";
    std::vector<Rgb> out;
    for (int32_t i = 0; i < n; ++i) {
        EXPECT_EQ(entries[i] >> 24, 0u);
        out.push_back({uint8_t(entries[i] >> 16), uint8_t(entries[i] >> 8), uint8_t(entries[i])});
    }
    return out;
}

std::vector<Rgb> Quantize(const std::vector<Rgb>& pixels, int32_t colours) {
    // At depth 6, colours that agree in the top six bits of each channel share a leaf: 10 and 11
    // both give 2 after a shift by two.
    TColorQuantizer q(colours, 6);
    q.ScanBitmap(RowOf24(pixels).get());
    return Export(q);
}

TEST(ColorQuantizer, FewColoursAreKeptAsExactMeansInTreeOrder) {
    // Three 6-bit cells; (10,20,30) and (11,21,29) share one. Tree order puts
    // the cell with the lowest top bits first, whatever the feed order.
    const std::vector<Rgb> pixels = {{200, 0, 0}, {10, 20, 30}, {0, 0, 200}, {11, 21, 29},
                                     {200, 0, 0}, {0, 0, 200}, {10, 20, 31}};
    // The shared cell averages three pixels: 31 / 3 = 10, 61 / 3 = 20, 90 / 3 = 30.
    const std::vector<Rgb> expected = {{10, 20, 30}, {0, 0, 200}, {200, 0, 0}};
    EXPECT_EQ(Quantize(pixels, 16), expected);
    EXPECT_EQ(Quantize({{77, 88, 99}, {77, 88, 99}}, 16), (std::vector<Rgb>{{77, 88, 99}}));
}

// The other channels give 305 / 3 = 101 and 256 / 3 = 85.
TEST(ColorQuantizer, OneColourCollapsesTheTreeIntoTheMeanOfAllPixels) {
    // Means drop the fraction: (0 + 255 + 100) / 3 = 118.
    EXPECT_EQ(Quantize({{0, 0, 0}, {255, 255, 255}, {100, 50, 1}}, 1),
              (std::vector<Rgb>{{118, 101, 85}}));
}

TEST(ColorQuantizer, TheNodeCreatedLastMergesFirst) {
    // P, Q split at level 4 under one root child, R, S under another; with
    // room for three colours the pair fed last is merged.
    const Rgb p{0, 0, 0}, q{0, 0, 8}, r{128, 0, 0}, s{128, 0, 8};
    EXPECT_EQ(Quantize({p, q, r, s}, 3), (std::vector<Rgb>{p, q, {128, 0, 4}}));
    // The same colours with the pairs swapped: now p and q merge to blue (0 + 8) / 2 = 4, while
    // the output stays in tree order.
    EXPECT_EQ(Quantize({r, s, p, q}, 3), (std::vector<Rgb>{{0, 0, 4}, r, s}));
}

TEST(ColorQuantizer, NeverHoldsMoreLeavesThanAsked) {
    TColorQuantizer q(37, 6);
    for (int i = 0; i < 4096; ++i) {
        // The casts wrap at 256, so this is 16 passes over the same 256 colours.
        q.AddColor(uint8_t(i * 7), uint8_t(i * 13), uint8_t(i * 29));
        ASSERT_LE(q.LeafCount(), 37);
    }
    EXPECT_EQ(Export(q).size(), size_t(q.LeafCount()));
}

TEST(ColorQuantizer, SumsOfManyBrightPixelsDoNotOverflow) {
    // 9 million white pixels exceed what 32-bit sums hold (2^31 / 255).
    TColorQuantizer q(1, 6);
    // The sum is 2,295,000,000, above the signed 32-bit maximum of 2,147,483,647.
    for (int i = 0; i < 9'000'000; ++i) q.AddColor(255, 255, 255);
    EXPECT_EQ(Export(q), (std::vector<Rgb>{{255, 255, 255}}));
}

TEST(ColorQuantizer, IndexedBitmapsFeedTheirPaletteColoursAndDeepOnesNothing) {
    const uint32_t palette[2] = {0x000000FF, 0x00FF0000};  // blue, red
    // The highest bit is the leftmost pixel, so 0b10000000 reads as index 1, then 0.
    uint8_t pixels[2 * 8] = {0b10000000, 0, 0, 0, 0, 0, 0, 0,   // row 0: red, blue
                             0b01000000, 0, 0, 0, 0, 0, 0, 0};  // row 1: blue, red
    ZkBitmap mono{sizeof(ZkBitmap), 2, 2, 1, 8, pixels, palette, 2, nullptr, nullptr};
    TColorQuantizer q(8, 6);
    q.ScanBitmap(&mono);
    EXPECT_EQ(Export(q), (std::vector<Rgb>{{0, 0, 255}, {255, 0, 0}}));

    BitmapPtr deep = MakeBitmap(4, 4, 32);
    std::fill(deep->Pixels, deep->Pixels + 4 * 4 * 4, 0x80);
    // The copied header points at deep's pixels, so deep must outlive it.
    ZkBitmap sixteen = *deep;
    sixteen.BitsPerPixel = 16;
    for (const ZkBitmap* b : {static_cast<const ZkBitmap*>(deep.get()),
                              static_cast<const ZkBitmap*>(&sixteen), (const ZkBitmap*)nullptr}) {
        TColorQuantizer none(8, 6);
        none.ScanBitmap(b);
        EXPECT_TRUE(Export(none).empty());
    }
}

TEST(ColorQuantizer, ProgrammingErrorsThrow) {
    EXPECT_THROW(TColorQuantizer(8, 9), std::invalid_argument);
    EXPECT_THROW(TColorQuantizer(8, 0), std::invalid_argument);
    EXPECT_THROW(TColorQuantizer(0, 6), std::invalid_argument);
    uint8_t row[4] = {};
    // Only four bytes back this header, so the scan must refuse the dimensions before it reads
    // pixels.
    ZkBitmap wide{sizeof(ZkBitmap), 1 << 20, 1, 24, 3 << 20, row, nullptr, 0, nullptr, nullptr};
    TColorQuantizer q(8, 6);
    EXPECT_THROW(q.ScanBitmap(&wide), std::invalid_argument);
    ZkBitmap tall{sizeof(ZkBitmap), 1, 1 << 20, 24, 4, row, nullptr, 0, nullptr, nullptr};
    EXPECT_THROW(q.ScanBitmap(&tall), std::invalid_argument);
}

}  // namespace
}  // namespace zk350
