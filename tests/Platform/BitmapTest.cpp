/*
 * Checks bitmaps at the byte level: how new ones are laid out, which descriptions count as
 * readable, and how lower and higher depths are copied to 24 bits. Bitmaps come either from
 * MakeBitmap, held by a BitmapPtr, or from a plain struct filled in by hand over a local pixel
 * array, which has to outlive the struct. Second and later rows are reached through the stride,
 * and pixel bytes are expected in the order blue, green, red.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include <QColor>
#include <QImage>
#include <vector>

#include "Platform/Bitmap.h"

namespace zk350 {
namespace {

TEST(Bitmap, NewBitmapsHavePaddedRowsAndReleaseThemselves) {
    BitmapPtr b = MakeBitmap(5, 3, 24);
    EXPECT_EQ(b->StructSize, sizeof(ZkBitmap));
    EXPECT_EQ(b->Stride, 16);  // 15 bytes padded to 16
    EXPECT_EQ(b->BitsPerPixel, 24);
    EXPECT_NE(b->Release, nullptr);
    for (int i = 0; i < 16 * 3; ++i) EXPECT_EQ(b->Pixels[i], 0);
    // Five pixels of 4 bytes make 20, already a multiple of 4, so no padding is added.
    EXPECT_EQ(MakeBitmap(5, 1, 32)->Stride, 20);
    // Zero and negative sides, a depth of 8 and a side one past the limit are refused by both
    // makers: NewBitmap answers with null, MakeBitmap throws.
    for (const auto [w, h, bpp] : {std::tuple{0, 1, 24}, {1, 0, 24}, {-1, 2, 24}, {2, 2, 8},
                                   {kMaxBitmapSide + 1, 1, 24}}) {
        EXPECT_EQ(NewBitmap(w, h, bpp), nullptr) << w << " x " << h << " x " << bpp;
        EXPECT_THROW(MakeBitmap(w, h, bpp), std::invalid_argument);
    }
    // Drawing goes straight into the pixels.
    QImage image = BitmapImage(*b);
    image.setPixelColor(1, 2, QColor(10, 20, 30));
    // Pixel 1 starts at byte 3 of its row and blue comes first, so byte 3 holds 30 and byte 5
    // holds the red 10.
    EXPECT_EQ(RowOf(*b, 2)[3], 30);
    EXPECT_EQ(RowOf(*b, 2)[5], 10);
    DeleteBitmap(nullptr);
}

TEST(Bitmap, OnlyHandlesThatDescribeAReadableBitmapAreAccepted) {
    uint8_t pixels[64] = {};
    const uint32_t palette[2] = {0, 0xFFFFFF};
    // The smallest valid layout: 4 pixels of 3 bytes give a stride of exactly 12, and two rows use
    // 24 of the 64 bytes.
    const ZkBitmap good{sizeof(ZkBitmap), 4, 2, 24, 12, pixels, nullptr, 0, nullptr, nullptr};
    EXPECT_TRUE(DescribesBitmap(&good));
    struct Case {
        const char* what;
        void (*change)(ZkBitmap&);
        bool accepted;
    };
    const Case cases[] = {
        {"another struct version", [](ZkBitmap& b) { b.StructSize = 8; }, false},
        {"negative width", [](ZkBitmap& b) { b.Width = -4; }, false},
        {"16 bits", [](ZkBitmap& b) { b.BitsPerPixel = 16; }, false},
        {"8 bits without palette", [](ZkBitmap& b) { b.BitsPerPixel = 8; }, false},
        {"stride shorter than a row", [](ZkBitmap& b) { b.Stride = 11; }, false},
        {"no pixels", [](ZkBitmap& b) { b.Pixels = nullptr; }, false},
        {"0 x 0 without pixels", [](ZkBitmap& b) { b.Width = b.Height = 0, b.Pixels = nullptr; }, true},
        {"stride larger than a row", [](ZkBitmap& b) { b.Stride = 30; }, true},
        {"32 bits", [](ZkBitmap& b) { b.BitsPerPixel = 32, b.Stride = 16; }, true},
    };
    for (const Case& c : cases) {
        // Start from a fresh copy, so that one case's change can't decide the result of the next.
        ZkBitmap b = good;
        c.change(b);
        EXPECT_EQ(DescribesBitmap(&b), c.accepted) << c.what;
    }
    ZkBitmap indexed = good;
    // Four 1-bit pixels fit in one byte, so a stride of 1 is enough; a described bitmap need not
    // pad its rows to 4 bytes.
    indexed.BitsPerPixel = 1, indexed.Stride = 1, indexed.Palette = palette, indexed.PaletteCount = 2;
    EXPECT_TRUE(DescribesBitmap(&indexed));
    EXPECT_FALSE(DescribesBitmap(nullptr));
}

TEST(Bitmap, CopiesOfEveryDepthReadTheRealStrideAndLeaveTheSourceAlone) {
    // Two rows of three pixels, each row followed by padding the copy must skip.
    const uint32_t palette[3] = {0x00102030, 0x00405060, 0x00708090};
    // Palette entries are 0x00RRGGBB, so 0x00102030 comes out as the bytes 30 20 10.
    const std::vector<uint8_t> expectedRow0 = {0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0x90, 0x80, 0x70};
    struct Case {
        int bpp;
        std::vector<uint8_t> pixels;  // stride 8
    };
    // The leftmost pixel sits in the highest bits: 0b01000000 gives the indices 0, 1, 0, and 0x01
    // 0x2F gives 0, 1, 2 with the last F unused.
    const Case cases[] = {
        {1, {0b01000000, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0b11100000, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {4, {0x01, 0x2F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x22, 0x2F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {8, {0, 1, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 2, 2, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> pixels = c.pixels;
        const std::vector<uint8_t> before = pixels;
        // Three pixels at these depths would fit in 4 bytes, so a copy that worked out the stride
        // from the width would take row 1 from the 0xFF padding at byte 4.
        const ZkBitmap b{sizeof(ZkBitmap), 3, 2, c.bpp, 8, pixels.data(), palette, 3, nullptr, nullptr};
        BitmapPtr copy = CopyAs24(&b);
        ASSERT_TRUE(copy) << c.bpp;
        EXPECT_EQ(copy->BitsPerPixel, 24);
        const std::vector<uint8_t> row0(copy->Pixels, copy->Pixels + 9);
        const std::vector<uint8_t> row1(RowOf(*copy, 1), RowOf(*copy, 1) + 9);
        if (c.bpp == 1) {
            // Two palette entries are reachable; row 1 is 1, 1, 1.
            EXPECT_EQ(row0, (std::vector<uint8_t>{0x30, 0x20, 0x10, 0x60, 0x50, 0x40, 0x30, 0x20, 0x10}));
            EXPECT_EQ(row1, (std::vector<uint8_t>{0x60, 0x50, 0x40, 0x60, 0x50, 0x40, 0x60, 0x50, 0x40}));
        } else {
            EXPECT_EQ(row0, expectedRow0) << c.bpp;
            EXPECT_EQ(row1, (std::vector<uint8_t>{0x90, 0x80, 0x70, 0x90, 0x80, 0x70, 0x90, 0x80, 0x70}))
                << c.bpp;
        }
        EXPECT_EQ(pixels, before);
    }
    // An index beyond the palette reads as black; 32 bits drop the fourth byte.
    uint8_t beyond[4] = {7, 0, 0, 0};
    // Index 7 lies outside the 3 entries, so the copy has to check against PaletteCount before it
    // looks up a colour.
    const ZkBitmap b8{sizeof(ZkBitmap), 1, 1, 8, 4, beyond, palette, 3, nullptr, nullptr};
    BitmapPtr c8 = CopyAs24(&b8);
    EXPECT_EQ(std::vector<uint8_t>(c8->Pixels, c8->Pixels + 3), (std::vector<uint8_t>{0, 0, 0}));
    uint8_t quad[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const ZkBitmap b32{sizeof(ZkBitmap), 2, 1, 32, 8, quad, nullptr, 0, nullptr, nullptr};
    BitmapPtr c32 = CopyAs24(&b32);
    EXPECT_EQ(std::vector<uint8_t>(c32->Pixels, c32->Pixels + 6), (std::vector<uint8_t>{1, 2, 3, 5, 6, 7}));
}

}  // namespace
}  // namespace zk350
