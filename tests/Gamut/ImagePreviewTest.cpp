/*
 * Checks the path from a host bitmap to the preview, and the gamut plot. An image is fitted into a
 * 320 x 320 box, reduced to a palette with two fixed entries in front, and dithered into an index
 * image; a GMA set then moves the palette colours, and rendering looks the indices up again.
 * Palette, index image, current set and gamut grids are module-wide, so cases fill them directly
 * or through the intake. Order matters: the image comes first, then the mapping of the palette,
 * then the render.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <vector>

#include <QDir>
#include <QImage>

#include "Drivers/Gamut/COLOR_CONVERSIONS.h"
#include "Drivers/Gamut/GamutMapping.h"
#include "Drivers/Gamut/IMAGE_PREVIEW.h"
#include "Drivers/Gamut/PreviewImage.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/ULUT.h"
#include "Platform/ShortString.h"
#include "GamutTestGrids.h"

namespace zk350 {
namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Rgb& c) {
    return o << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The bytes of a pixel are stored blue, green, red and come back in the order red, green, blue.
// RowOf finds the row, so callers need not know the stride.
Rgb PixelAt(const ZkBitmap& b, int x, int y) {
    const uint8_t* p = RowOf(b, y) + 3 * x;
    return {p[2], p[1], p[0]};
}

// Does not clamp: a channel outside 0..255 would wrap in the cast.
void SetPixel(ZkBitmap& b, int x, int y, Rgb c) {
    uint8_t* p = RowOf(b, y) + 3 * x;
    p[0] = uint8_t(c.b), p[1] = uint8_t(c.g), p[2] = uint8_t(c.r);
}

template <class F>
BitmapPtr Image(int w, int h, F&& colourAt) {
    BitmapPtr b = MakeBitmap(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) SetPixel(*b, x, y, colourAt(x, y));
    return b;
}

Rgb EntryColour(const TPaletteEntry& e) { return {e.Red, e.Green, e.Blue}; }

// A picture of a known scene: hue bands over a lightness ramp, a grey ramp
// across the bottom quarter.
BitmapPtr TestScene(int w, int h) {
    // Needs w of at least 2, because the grey ramp divides by w - 1 to reach 255 in the last
    // column. With h = 48 the ramp starts at row 36.
    return Image(w, h, [&](int x, int y) -> Rgb {
        if (y >= h * 3 / 4) {
            const int v = x * 255 / (w - 1);
            return {v, v, v};
        }
        // hue runs from 0 to just under 6: its whole part picks the row of the table, its fraction
        // the blend towards the next corner colour. light falls from 1 in the top row towards 0
        // just above the grey ramp.
        const double hue = 6.0 * x / w, light = 1.0 - double(y) / (h * 3 / 4);
        const int sector = int(hue);
        const double f = hue - sector;
        double rgb[3];
        const double q = 1 - f, t = f;
        const double table[6][3] = {{1, t, 0}, {q, 1, 0}, {0, 1, t}, {0, q, 1}, {t, 0, 1}, {1, 0, q}};
        for (int i = 0; i < 3; ++i) rgb[i] = table[sector % 6][i];
        // At light 0.5 the pure hue shows; below that a channel is scaled towards black, above it
        // blended towards white. A channel of 0 at light 0.75 becomes 0.5, which is byte 128.
        auto c = [&](double v) { return int(std::lround(255 * (light < 0.5 ? v * 2 * light : v + (1 - v) * (2 * light - 1)))); };
        return {c(rgb[0]), c(rgb[1]), c(rgb[2])};
    });
}

// Saves a bitmap as PNG into $ZK350_PICTURE_DIR, when that is set; the folder
// is made when missing.
void SavePicture(const ZkBitmap& b, const char* name) {
    // The function returns void because the ASSERT macros need that. A failed one ends only this
    // function, and the calling test runs on.
    const char* dir = std::getenv("ZK350_PICTURE_DIR");
    if (!dir || !*dir) return;
    ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(dir))) << dir;
    QImage image(b.Width, b.Height, QImage::Format_RGB888);
    for (int y = 0; y < b.Height; ++y)
        for (int x = 0; x < b.Width; ++x) {
            const Rgb c = PixelAt(b, x, y);
            image.setPixel(x, y, qRgb(c.r, c.g, c.b));
        }
    ASSERT_TRUE(image.save(QString::fromUtf8(dir) + "/" + name)) << name;
}

// The test main puts every module-wide record back after each case.
struct Preview : ::testing::Test {
    void SetUp() override { ClearPreviewImage(); }
};

TEST(FitIntoBox, ShrinksToTheBoxAndNeverBelowOnePixel) {
    struct Case {
        int w, h, nw, nh;
        bool changed;
    };
    const Case cases[] = {
        {640, 480, 320, 240, true},   {300, 200, 300, 200, false}, {320, 320, 320, 320, false},
        {4000, 3000, 320, 240, true}, {1000, 1, 320, 1, true},     {1, 100000, 1, 320, true},
        {2000, 3, 320, 1, true},      {321, 100, 320, 100, true},
    };
    // The other side is rounded, not cut: 321 x 100 gives 100 * 320 / 321 = 99.7, so 100. For 1000
    // x 1 and 2000 x 3 the heights come to 0.32 and 0.48, which would vanish without the lower
    // limit of 1. An image smaller than the box is not enlarged.
    for (const Case& c : cases) {
        const TFittedSize s = FitIntoBox(c.w, c.h, 320, 320);
        EXPECT_EQ(s.Width, c.nw) << c.w << " x " << c.h;
        EXPECT_EQ(s.Height, c.nh) << c.w << " x " << c.h;
        EXPECT_EQ(s.Changed, c.changed) << c.w << " x " << c.h;
    }
}

TEST(ResampleBitmap, CopiesAtTheSameSizeAndWeighsByArea) {
    BitmapPtr scene = TestScene(30, 20);
    BitmapPtr same = ResampleBitmap(scene.get(), 30, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) ASSERT_EQ(PixelAt(*same, x, y), PixelAt(*scene, x, y));

    // Three columns into two: the middle one splits half and half, so each
    // output pixel is (2 x outer + middle) / 3, the fraction dropped (the
    // preset white of weight 1 barely counts).
    BitmapPtr three = Image(3, 1, [](int x, int) -> Rgb {
        return x == 0 ? Rgb{0, 0, 0} : x == 1 ? Rgb{90, 90, 90} : Rgb{240, 240, 240};
    });
    BitmapPtr two = ResampleBitmap(three.get(), 2, 1);
    // Column shares: 0 -> 170 into output 0; 1 -> 86 and 85; 2 -> 171 into output 1.
    // Output 0 = (255 + 86 x 90 x 256) / (1 + 256 x 256) = 30;
    // output 1 = (255 + (85 x 90 + 171 x 240) x 256) / 65537 = 190.
    EXPECT_EQ(PixelAt(*two, 0, 0), (Rgb{30, 30, 30}));
    EXPECT_EQ(PixelAt(*two, 1, 0), (Rgb{190, 190, 190}));

    // Any size against the filter written out pixel by pixel: four products a
    // source pixel into preset sums of 255 with weight 1.
    for (const auto [ws, hs, wd, hd] : {std::tuple{997, 601, 320, 193}, {50, 30, 17, 11},
                                       {5, 7, 12, 20}, {1, 40, 1, 3}}) {
        BitmapPtr src = Image(ws, hs, [](int x, int y) {
            return Rgb{(x * 37 + y * 11) % 256, (x * x + 3 * y) % 256, (x ^ y) % 256};
        });
        std::vector<int64_t> acc(size_t(wd) * hd * 4, 0);
        // The preset keeps the weight from being 0 and leaves white where no source pixel lands.
        // Enlarging 5 columns to 12 does this: source column 0 spans 0 to 614, its two shares go
        // to outputs 0 and 2, and output 1 stays 255.
        for (size_t i = 0; i < acc.size(); i += 4) acc[i] = acc[i + 1] = acc[i + 2] = 255, acc[i + 3] = 1;
        auto split = [](int64_t i, int64_t n, int64_t m, int& c0, int& c1, int& w0, int& w1) {
            // The ends of source pixel i, in 1/256 of an output pixel and rounded down. The end of
            // one pixel is the start of the next, so the spans leave no gap and do not overlap.
            const int64_t a0 = i * 256 * m / n, a1 = (i + 1) * 256 * m / n;
            c0 = int(a0 / 256), c1 = int(a1 / 256);
            if (c1 > c0) w0 = int(256 - a0 % 256), w1 = int(a1 % 256);
            else w0 = int(a1 - a0), w1 = 0;
            // The last source pixel ends exactly at 256 * m, so c1 would be m, one past the row.
            // Its weight w1 is 0 there, and this only keeps the index in range.
            if (c1 > m - 1) c1 = c0;
        };
        for (int y = 0; y < hs; ++y)
            for (int x = 0; x < ws; ++x) {
                int c0, c1, w0, w1, r0, r1, z0, z1;
                split(x, ws, wd, c0, c1, w0, w1);
                split(y, hs, hd, r0, r1, z0, z1);
                const Rgb v = PixelAt(*src, x, y);
                for (auto [c, r, w] : {std::tuple{c0, r0, w0 * z0}, {c1, r0, w1 * z0},
                                       {c0, r1, w0 * z1}, {c1, r1, w1 * z1}}) {
                    if (!w) continue;
                    int64_t* a = &acc[(size_t(r) * wd + c) * 4];
                    a[0] += int64_t{v.r} * w, a[1] += int64_t{v.g} * w, a[2] += int64_t{v.b} * w;
                    a[3] += w;
                }
            }
        BitmapPtr out = ResampleBitmap(src.get(), wd, hd);
        for (int y = 0; y < hd; ++y)
            for (int x = 0; x < wd; ++x) {
                const int64_t* a = &acc[(size_t(y) * wd + x) * 4];
                ASSERT_EQ(PixelAt(*out, x, y), (Rgb{int(a[0] / a[3]), int(a[1] / a[3]), int(a[2] / a[3])}))
                    << ws << " x " << hs << " to " << wd << " x " << hd << " at " << x << ", " << y;
            }
    }

    EXPECT_EQ(ResampleBitmap(nullptr, 2, 2), nullptr);
    EXPECT_EQ(ResampleBitmap(scene.get(), 0, 2), nullptr);
}

TEST_F(Preview, ASingleColourGivesTheFixedEntriesThenThatColour) {
    BitmapPtr flat = Image(8, 8, [](int, int) { return Rgb{40, 120, 200}; });
    // 16 colours asked for give 18 entries, because the marker red and black are put in front.
    QuantizePreviewImage(flat.get(), 16, 0);
    ASSERT_EQ(PreviewPalette.size(), 18u);
    EXPECT_EQ(EntryColour(PreviewPalette[0]), (Rgb{255, 0, 0}));
    EXPECT_EQ(EntryColour(PreviewPalette[1]), (Rgb{0, 0, 0}));
    EXPECT_EQ(EntryColour(PreviewPalette[2]), (Rgb{40, 120, 200}));
    for (size_t i = 0; i < PreviewPalette.size(); ++i) EXPECT_EQ(PreviewPalette[i].Index, int(i));
    ASSERT_EQ(PreviewIndexImage.Width, 8);
    for (int32_t i : PreviewIndexImage.Index) EXPECT_EQ(i, 2);

    // A count of 0 stands for 500 colours, again with the two fixed entries added.
    QuantizePreviewImage(flat.get(), 0, 0);
    EXPECT_EQ(PreviewPalette.size(), 502u);
}

TEST_F(Preview, BlackTakesEntryOneAndTheRedMarkerPassesNoError) {
    // The quantizer delivers black too; entry 1 still wins the tie.
    BitmapPtr img = Image(4, 1, [](int x, int) { return x < 2 ? Rgb{0, 0, 0} : Rgb{200, 200, 200}; });
    QuantizePreviewImage(img.get(), 8, 0);
    EXPECT_EQ(EntryColour(PreviewPalette[2]), (Rgb{0, 0, 0}));
    EXPECT_EQ(PreviewIndexImage.Index[0], 1);
    EXPECT_EQ(PreviewIndexImage.Index[1], 1);

    // A near-red pixel taken by entry 0 would push its right neighbour to the
    // entry the error leads to, (121, 132, 132), instead of its exact grey.
    PreviewPalette.assign(4, TPaletteEntry{});
    const Rgb colours[4] = {{255, 0, 0}, {0, 0, 0}, {128, 128, 128}, {121, 132, 132}};
    for (int i = 0; i < 4; ++i) {
        PreviewPalette[i].Red = uint8_t(colours[i].r), PreviewPalette[i].Green = uint8_t(colours[i].g);
        PreviewPalette[i].Blue = uint8_t(colours[i].b), PreviewPalette[i].Index = i;
    }
    // Against entry 0 the first pixel has the error (-15, 10, 10). 7/16 of it is about (-6.6, 4.4,
    // 4.4), which would turn the grey 128 into (121, 132, 132) and so pick entry 3.
    BitmapPtr pair = Image(2, 1, [](int x, int) { return x == 0 ? Rgb{240, 10, 10} : Rgb{128, 128, 128}; });
    DitherToPalette(pair.get());
    EXPECT_EQ(PreviewIndexImage.Index[0], 0);
    EXPECT_EQ(PreviewIndexImage.Index[1], 2);
    PreviewPalette[0].Red = 254;  // no longer the marker colour, but still entry 0
    DitherToPalette(pair.get());
    EXPECT_EQ(PreviewIndexImage.Index[1], 2);
}

// The error goes 7/16 to the next pixel of the row and, in the row below,
// 3/16 behind, 5/16 straight down and 1/16 ahead. Greys between the entries 0, 8, 16 and 24 (all in one
// candidate list) chosen so that any other placement of the four shares
// gives another index image; worked by hand: 13 takes 16 (error -3), its
// neighbour 13 - 21/16 takes 8 on the tie (error 4), and so on.
TEST_F(Preview, ErrorSharesGoWhereTheRowsScanDirectionPutsThem) {
    PreviewPalette.assign(5, TPaletteEntry{});
    const Rgb colours[5] = {{255, 0, 0}, {0, 0, 0}, {8, 8, 8}, {16, 16, 16}, {24, 24, 24}};
    for (int i = 0; i < 5; ++i) {
        PreviewPalette[i].Red = uint8_t(colours[i].r), PreviewPalette[i].Green = uint8_t(colours[i].g);
        PreviewPalette[i].Blue = uint8_t(colours[i].b), PreviewPalette[i].Index = i;
    }
    // The third pixel of row 0 becomes 18 + 4 * 7/16 = 19.75, nearer to 16 than to 24, so entry 3.
    // Without sharing, the second 13 would take 16 like the first and give entry 3 instead of 2.
    const int greys[2][3] = {{13, 13, 18}, {20, 17, 11}};
    BitmapPtr img = Image(3, 2, [&](int x, int y) { return Rgb{greys[y][x], greys[y][x], greys[y][x]}; });
    DitherToPalette(img.get());
    ASSERT_EQ(PreviewIndexImage.Width, 3);
    EXPECT_EQ(PreviewIndexImage.Index, (std::vector<int32_t>{3, 2, 3, 3, 4, 2}));
}

TEST_F(Preview, CandidateListsHoldTheNearestEntryOfEveryColour) {
    BitmapPtr scene = TestScene(64, 48);
    QuantizePreviewImage(scene.get(), 60, 0);
    // The lists hold indices into the present PreviewPalette, so quantizing has to come first.
    TColorBuckets buckets;
    BuildColorBuckets(buckets);
    for (int r = 0; r < 256; r += 5)
        for (int g = 0; g < 256; g += 7)
            for (int b = 0; b < 256; b += 11) {
                int best = 0, bestD = 1 << 30;
                for (const TPaletteEntry& e : PreviewPalette) {
                    const int d = BoxCornerDistance(r, g, b, e.Red, e.Green, e.Blue);
                    if (d < bestD) best = e.Index, bestD = d;
                }
                // Each channel is cut into ten steps by v * 10 / 256, which gives 0 to 9 and a
                // bucket from 0 to 999: (255, 128, 0) gives 9, 5, 0 and so bucket 950. The formula
                // has to agree with the layout BuildColorBuckets fills.
                const auto& list = buckets[100 * (r * 10 / 256) + 10 * (g * 10 / 256) + b * 10 / 256];
                int listBest = 1 << 30;
                for (int32_t i : list)
                    listBest = std::min(listBest, BoxCornerDistance(r, g, b, PreviewPalette[i].Red,
                                                                    PreviewPalette[i].Green,
                                                                    PreviewPalette[i].Blue));
                // An entry nearer to the box than the first bound is always listed.
                if (bestD < 1875)
                    ASSERT_EQ(listBest, bestD) << r << " " << g << " " << b << " best " << best;
            }
}

TEST_F(Preview, TheIntakeFitsQuantizesAndNeverChangesTheHostsBitmap) {
    // A 640 x 480 host bitmap of 32 bits with padded rows.
    BitmapPtr scene = TestScene(640, 480);
    std::vector<uint8_t> host(static_cast<size_t>(640 * 4 + 12) * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            std::memcpy(&host[size_t(y) * (640 * 4 + 12) + 4 * x], RowOf(*scene, y) + 3 * x, 3);
            // A non-zero filler in the fourth byte, so that clearing it would show in the
            // comparison with the copy taken before.
            host[size_t(y) * (640 * 4 + 12) + 4 * x + 3] = 0x5A;
        }
    const std::vector<uint8_t> before = host;
    ZkBitmap bmp{sizeof(ZkBitmap), 640, 480, 32, 640 * 4 + 12, host.data(), nullptr, 0, nullptr, nullptr};
    PreviewColorCount = 700;
    SetPreviewImage(&bmp);
    EXPECT_EQ(host, before);
    EXPECT_EQ(PreviewIndexImage.Width, 320);
    EXPECT_EQ(PreviewIndexImage.Height, 240);
    EXPECT_EQ(PreviewPalette.size(), 702u);

    // A bitmap without pixels or one that is not readable leaves no preview.
    ZkBitmap empty{sizeof(ZkBitmap), 0, 0, 24, 0, nullptr, nullptr, 0, nullptr, nullptr};
    SetPreviewImage(&empty);
    EXPECT_FALSE(PreviewExists());
    EXPECT_EQ(RenderPreviewBitmap(0, 0), nullptr);
    // Puts a preview back, so the 16-bit bitmap is shown to remove an existing preview and not
    // merely to add none.
    SetPreviewImage(&bmp);
    ZkBitmap sixteen = bmp;
    sixteen.BitsPerPixel = 16;
    SetPreviewImage(&sixteen);
    EXPECT_FALSE(PreviewExists());
    EXPECT_EQ(GetPreviewBitmap(0, CurrentGMA, 10, 10), nullptr);
}

TEST_F(Preview, RenderingPicksNearestSourceCellsAndDefaultsToItsOwnSize) {
    PreviewPalette.assign(320, TPaletteEntry{});
    // Red holds the low byte and green the high part of the column number, so a rendered pixel
    // tells which source column it came from: column 300 is stored as red 44, green 1.
    for (int i = 0; i < 320; ++i) {
        PreviewPalette[i].Index = i;
        PreviewPalette[i].PreviewRed = uint8_t(i % 256);
        PreviewPalette[i].PreviewGreen = uint8_t(i / 256);
    }
    PreviewIndexImage.Width = 320;
    PreviewIndexImage.Height = 2;
    PreviewIndexImage.Index.resize(640);
    for (int x = 0; x < 320; ++x) PreviewIndexImage.Index[x] = PreviewIndexImage.Index[320 + x] = x;
    BitmapPtr own = RenderPreviewBitmap(0, 0);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->Width, 320);
    EXPECT_EQ(own->Height, 2);
    auto column = [](const ZkBitmap& b, int x) { return PixelAt(b, x, 0).r + 256 * PixelAt(b, x, 0).g; };
    // The source column is 2x * (W - 1) / (2w - 1), rounded down, for source width W and output
    // width w. At x = 319 that is 638 * 319 / 639 = 318.5, so the last source column does not
    // appear even at the preview's own size.
    EXPECT_EQ(column(*own, 0), 0);
    EXPECT_EQ(column(*own, 1), 0);  // (2 x 1 x 319) div 639 = 0
    EXPECT_EQ(column(*own, 319), 318);
    BitmapPtr small = RenderPreviewBitmap(4, 1);
    EXPECT_EQ(column(*small, 3), (2 * 3 * 319) / 7);
}

TEST_F(Preview, ADisabledSetOrMethodTwoShowsTheColoursUnmapped) {
    // A radius of 20 leaves the strong colours of the scene far outside the printer gamut, so
    // mapping has something to move.
    test::MakeSphere(PrinterGamut, 20);
    BitmapPtr scene = TestScene(64, 48);
    QuantizePreviewImage(scene.get(), 100, 0);
    struct Case {
        uint8_t disabled;
        int32_t method;
        bool mapped;
    };
    for (const Case c : {Case{0, 0, true}, Case{1, 0, false}, Case{0, 2, false}, Case{0, 1, true}}) {
        // InitGMARecord does not reset Disabled, so it is set explicitly for each case.
        // RemapPalette takes no arguments and works from CurrentGMA, so it has to follow these
        // lines.
        InitGMARecord(CurrentGMA);
        CurrentGMA.Disabled = c.disabled;
        CurrentGMA.Method = c.method;
        RemapPalette();
        int moved = 0;
        for (const TPaletteEntry& e : PreviewPalette) {
            if (!c.mapped) {
                ASSERT_EQ(e.MappedJ, e.J);
                ASSERT_EQ(e.MappedA, e.a);
                ASSERT_EQ(e.MappedB, e.b);
            }
            moved += std::hypot(e.MappedA - e.a, e.MappedB - e.b) > 1;
            int32_t r, g, b;
            JabToMonitorRGB(e.MappedJ, e.MappedA, e.MappedB, r, g, b);
            ASSERT_EQ((Rgb{e.PreviewRed, e.PreviewGreen, e.PreviewBlue}), (Rgb{r, g, b}));
        }
        EXPECT_EQ(moved > 0, c.mapped) << int(c.disabled) << " " << c.method;
    }
}

TEST_F(Preview, AGreyRampStaysGrey) {
    test::MakeSphere(PrinterGamut, 30);
    // 256 columns fit the box unchanged, so column x still stands for grey x when the result is
    // read.
    BitmapPtr ramp = Image(256, 16, [](int x, int) { return Rgb{x, x, x}; });
    SetPreviewImage(&*ramp);
    TGMASettings set{};
    InitGMARecord(set);
    for (const bool mapped : {false, true}) {
        // The first pass shows the palette reset to its unmapped colours. In the second,
        // GetPreviewBitmap maps the palette with the given set, and the render below uses the
        // palette as that call left it.
        if (mapped) {
            BitmapPtr shown(GetPreviewBitmap(0, set, 256, 16));
            ASSERT_TRUE(shown);
        } else {
            ResetPaletteMapping();
        }
        BitmapPtr shown = RenderPreviewBitmap(0, 0);
        int previous = -1;
        for (int x = 0; x < 256; x += 4) {
            const Rgb c = PixelAt(*shown, x, 8);
            EXPECT_LE(std::abs(c.r - c.g), 2) << x << " " << c;
            EXPECT_LE(std::abs(c.b - c.g), 2) << x << " " << c;
            EXPECT_GE(c.g + 3, previous) << x;  // a ramp, give or take the dither
            previous = c.g;
        }
    }
}

TEST(LabEncoding, BytesAreLightnessTimes255Over100AndAxesOffsetBy128) {
    struct Case {
        double L, a, b;
        int l, ea, eb;
    };
    // Lightness is multiplied by 2.55: 40 gives 102, and the ties 127.5 and 76.5 go to 128 and 76.
    // The axes add 128: -20 gives 108, while 1.5 and 2.5 both end at 130. Values out of range stop
    // at 0 or 255, and a lightness that is not a number gives 0.
    const Case cases[] = {
        {40, -20, 30, 102, 108, 158}, {50, 0, 0, 128, 128, 128},  // 127.5 to even
        {30, 0.5, -0.5, 76, 128, 128},                         // 76.5, 0.5 and -0.5 to even
        {100, 127, -128, 255, 255, 0}, {120, 300, -300, 255, 255, 0}, {-5, 1.5, 2.5, 0, 130, 130},
        {NAN, 0, 0, 0, 128, 128},
    };
    for (const Case& c : cases) {
        uint8_t out[3];
        EncodeLabPixel(c.L, c.a, c.b, out);
        EXPECT_EQ(out[0], c.l) << c.L;
        EXPECT_EQ(out[1], c.ea) << c.a;
        EXPECT_EQ(out[2], c.eb) << c.b;
    }
}

TEST_F(Preview, RgbToLabBitmapsAreWhiteAtRgbWhiteAndRestoreTheLabWhite) {
    // SourceSpace is module-wide, so a conversion that left another Lab white behind would affect
    // later users of it.
    const TTriple labWhite = SourceSpace.LabWhite;
    BitmapPtr img = Image(3, 2, [](int x, int) {
        return x == 0 ? Rgb{255, 255, 255} : x == 1 ? Rgb{0, 0, 0} : Rgb{128, 128, 128};
    });
    const std::vector<uint8_t> before(img->Pixels, img->Pixels + img->Stride * 2);
    BitmapPtr lab = RGBBitmapToLabBitmap(img.get());
    ASSERT_TRUE(lab);
    // PixelAt names the bytes as colours, but here its b is L, its g is the a axis and its r is
    // the b axis.
    EXPECT_EQ(PixelAt(*lab, 0, 1), (Rgb{128, 128, 255}));  // bytes L, a, b = 255, 128, 128
    EXPECT_EQ(PixelAt(*lab, 1, 0), (Rgb{128, 128, 0}));
    const Rgb grey = PixelAt(*lab, 2, 0);
    EXPECT_NEAR(grey.b, 54 * 2.55, 3);  // L* of a mid grey of gamma 2.2
    EXPECT_EQ(grey.g, 128);
    EXPECT_EQ(SourceSpace.LabWhite, labWhite);
    EXPECT_EQ(std::vector<uint8_t>(img->Pixels, img->Pixels + img->Stride * 2), before);
}

TEST_F(Preview, MappedLabBitmapsMakeTheSetCurrentAndRestoreTheViewingConditions) {
    TGMASettings set{};
    InitGMARecord(set);
    set.Method = 1;
    EXPECT_EQ(RenderMappedLabBitmap(set), nullptr);

    // An uneven paper white, set up before the copies below are taken, makes the viewing
    // conditions differ from those of an even white. A call that ended with some standard state
    // instead of the former one would be caught.
    PaperWhite = {0.9, 1.0, 0.8};
    SetupViewingConditions();
    const TTriple labWhite = SourceSpace.LabWhite;
    BitmapPtr scene = TestScene(40, 30);
    SetPreviewBitmap(scene.get());
    const TViewingConditions paperBefore = PaperViewing;
    BitmapPtr lab = RenderMappedLabBitmap(set);
    ASSERT_TRUE(lab);
    EXPECT_EQ(lab->Width, 40);
    EXPECT_EQ(lab->Height, 30);
    EXPECT_EQ(std::memcmp(&CurrentGMA, &set, sizeof set), 0);
    EXPECT_EQ(SourceSpace.LabWhite, labWhite);
    EXPECT_EQ(std::memcmp(&PaperViewing, &paperBefore, sizeof paperBefore), 0);
    // The grey bottom row reads neutral.
    for (int x = 0; x < 40; x += 3) EXPECT_NEAR(PixelAt(*lab, x, 29).g, 128, 2) << x;
}

TEST_F(Preview, TheSourceGamutLeavesThePrinterBlackAlone) {
    PrinterBlackL = 12.5f;
    BuildSourceGamut();
    EXPECT_EQ(PrinterBlackL, 12.5f);
    double J, a, b;
    RGBToJab(0, 0, 0, J, a, b);
    NeutraliseBlackCast(J, a, b);
    EXPECT_FLOAT_EQ(SourceBlackL, float(J));
    // Every cell holds a point, and the red primary lies on the outline of its hue.
    RGBToJab(255, 0, 0, J, a, b);
    NeutraliseBlackCast(J, a, b);
    const int hue = HueIndexOf(std::atan2(b, a));
    // Takes the largest chroma over the elevation bands of red's hue as the outline there; it may
    // differ from the chroma of red itself by up to 15 per cent.
    double most = 0;
    for (int e = 0; e < kGbdSegments; ++e) {
        const TGamutCell& c = SourceGamut.Cell(hue, e);
        EXPECT_GT(c.Count, 0);
        most = std::max(most, std::hypot(double{c.A}, double{c.B}));
    }
    EXPECT_NEAR(most, std::hypot(a, b), 0.15 * std::hypot(a, b));
}

struct GamutPlot : Preview {
    // The source a disc of chroma 120, the printer one of chroma 60.
    void SetUp() override {
        Preview::SetUp();
        test::MakeSphere(SourceGamut, 120);
        test::MakeSphere(PrinterGamut, 60);
    }
};

TEST_F(GamutPlot, ShowsThePrinterAreaInItsColoursAndTheRestOfTheSourcePale) {
    // The plot covers 350 units across and down, so at this size one pixel is one unit and the
    // axes cross at pixel 175. Rows count downwards, which is why b is subtracted from 175 below.
    const int w = 350, h = 350;
    BitmapPtr plot = RenderGamutPlot(w, h, 1);
    ASSERT_TRUE(plot);
    SavePicture(*plot, "gamut-plot-discs.png");
    EXPECT_EQ(plot->Width, w);
    EXPECT_EQ(plot->Height, h);
    // Background white, grid grey, axes black through the centre.
    EXPECT_EQ(PixelAt(*plot, 5, 5), (Rgb{255, 255, 255}));
    EXPECT_EQ(PixelAt(*plot, 35, 5), (Rgb{160, 160, 160}));
    EXPECT_EQ(PixelAt(*plot, 5, 35), (Rgb{160, 160, 160}));
    EXPECT_EQ(PixelAt(*plot, 175, 3), (Rgb{0, 0, 0}));
    EXPECT_EQ(PixelAt(*plot, 3, 175), (Rgb{0, 0, 0}));
    // a = 30, b = 20 lies inside the printer disc: L* 65 there.
    int32_t r, g, b;
    LabToRGB(65, 30, 20, r, g, b);
    EXPECT_EQ(PixelAt(*plot, 175 + 30, 175 - 20), (Rgb{r, g, b}));
    // a = -90, b = 10 lies only in the source: L* 60, lightened.
    LabToRGB(60, -90, 10, r, g, b);
    // Two parts colour and one part white, fraction dropped: 0 becomes 85 and 255 stays 255. The
    // clamp comes first, so that an out-of-range channel is lightened from the nearest valid
    // value.
    auto pale = [](int v) { return (2 * std::clamp(v, 0, 255) + 255) / 3; };
    EXPECT_EQ(PixelAt(*plot, 175 - 90, 175 - 10), (Rgb{pale(r), pale(g), pale(b)}));
    // Outside both discs the background shows.
    EXPECT_EQ(PixelAt(*plot, 175 + 160, 175 - 5), (Rgb{255, 255, 255}));
    // The flag changes nothing.
    BitmapPtr other = RenderGamutPlot(w, h, 0);
    EXPECT_EQ(std::memcmp(plot->Pixels, other->Pixels, size_t(plot->Stride) * h), 0);
}

TEST_F(GamutPlot, AHueWithinChromaOneOfTheAxisGivesTheCentre) {
    // Printer cells all on the axis: its polygon is the centre point, no blue area.
    for (int hue = 0; hue < kGbdSegments; ++hue)
        for (int e = 0; e < kGbdSegments; ++e) {
            PrinterGamut.Cell(hue, e).A = 0.5f;
            PrinterGamut.Cell(hue, e).B = -0.5f;
        }
    BitmapPtr plot = RenderGamutPlot(200, 100, 1);
    int32_t r, g, b;
    // Pixel (120, 49) lies 20 right of and 1 above the centre (100, 50), so a = 35 and b = 3.5.
    // That chroma of about 35 was inside the printer disc of 60 before the cells were moved; the
    // pale colour shows that the printer area is gone.
    LabToRGB(60, 20 * 350.0 / 200, 1 * 350.0 / 100, r, g, b);
    auto pale = [](int v) { return (2 * std::clamp(v, 0, 255) + 255) / 3; };
    EXPECT_EQ(PixelAt(*plot, 120, 49), (Rgb{pale(r), pale(g), pale(b)}));
}

TEST_F(Preview, PicturesOfTheSceneWithTwoSetsOfTheSampleProfile) {
    // Looked at by a person when ZK350_PICTURE_DIR names a folder.
    LoadProfileByName(ZK350_SAMPLE_PROFILE, false, 0.0);
    BitmapPtr scene = TestScene(480, 320);
    SavePicture(*scene, "preview-source.png");
    SetPreviewImage(scene.get());
    TGMASettings standard{}, saturated{};
    SelectGMAByIntent(standard, 0);
    SelectGMAByIntent(saturated, 2);
    ASSERT_EQ(ReadShortString(saturated.Desc), "Sample Saturation");
    std::vector<uint8_t> first;
    for (auto [set, name] : {std::pair{&standard, "preview-sample-default.png"},
                             std::pair{&saturated, "preview-sample-saturation.png"}}) {
        // Passing 0 for both sizes asks for the preview's own size: 480 x 320 fitted to a width of
        // 320 has the height 320 * 320 / 480 = 213.3, so 213.
        BitmapPtr shown(GetPreviewBitmap(0, *set, 0, 0));
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->Width, 320);
        EXPECT_EQ(shown->Height, 213);
        SavePicture(*shown, name);
        const std::vector<uint8_t> pixels(shown->Pixels, shown->Pixels + shown->Stride * shown->Height);
        // The first pass only stores its pixels; the second has to differ from them.
        if (first.empty()) first = pixels;
        else EXPECT_NE(pixels, first) << "the two sets look the same";
    }
    BitmapPtr plot = RenderGamutPlot(400, 400, 1);
    ASSERT_TRUE(plot);
    SavePicture(*plot, "gamut-plot-sample.png");
    // Releases the sample profile and sets up the profile state again, so that later cases do not
    // work with what this one loaded.
    FreeProfile();
    InitProfileState();
}

}  // namespace
}  // namespace zk350
