// The ink-coded test sheets checked pixel by pixel against a small model of
// their rules: where patch rows lie, which column a pixel falls in, what its
// patch and marker strip hold. Text only by its height and its black ink.
#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Drivers/Dialogs/TestPrintBitmaps.h"

namespace zk350 {
namespace {

using Px = TInkEntry;
// The fourth byte selects how the first three are read. Paper outside the patches has selector 1
// with no ink, which differs from an empty patch such as 0, 0, 0, 0.
constexpr Px kNoInk = {0, 0, 0, 1};
constexpr Px kBlack = {255, 0, 0, 1};

// Pixels are four bytes wide. Neither coordinate is checked, so callers must stay inside the
// bitmap.
Px At(const ZkBitmap& b, int32_t x, int32_t y) {
    const uint8_t* p = RowOf(b, y) + 4 * x;
    return {p[0], p[1], p[2], p[3]};
}

// A band of q + 1 patch rows starting at y0, with the model's name for it.
struct Band {
    // Both y0 and y0 + q belong to the band; id is handed unchanged to the patch and marker
    // functions.
    int32_t y0, id;
};
using PatchOf = std::function<Px(int id, int col)>;
using MarkerOf = std::function<Px(int id, int col)>;

// The model: a pixel lies in a band or not; across, the margin of q, then
// columns of q + p: q patch pixels, then the marker strip, whose last pixel
// only survives after the last column.
Px Model(int32_t x, int32_t y, int32_t p, int columns, const std::vector<Band>& bands,
         const PatchOf& patch, const MarkerOf& marker) {
    const int32_t q = 6 * p;
    for (const Band& b : bands) {
        if (y < b.y0 || y > b.y0 + q) continue;
        if (x < q) return kNoInk;
        // With p = 6, q is 36 and a column 42 wide: x = 71 is the last patch pixel of column 0, x
        // = 72 to 77 its marker strip, and x = 78 starts column 1.
        const int32_t col = (x - q) / (q + p), off = (x - q) % (q + p);
        // A marker strip is really p + 1 wide, but the next patch covers its last pixel. After 16
        // columns at p = 6 nothing does, so x = 36 + 42 * 16 = 708 still shows the marker of
        // column 15.
        if (col == columns && off == 0) return marker(b.id, columns - 1);
        if (col >= columns) return kNoInk;
        return off < q ? patch(b.id, col) : marker(b.id, col);
    }
    return kNoInk;
}

// Compares every pixel from fromRow down, so a text block above can be left out. It also catches
// stray ink between bands and in the margin.
void ExpectModel(const ZkBitmap& b, int32_t fromRow, int32_t p, int columns,
                 const std::vector<Band>& bands, const PatchOf& patch, const MarkerOf& marker,
                 const std::string& what) {
    // Both loops stop at five misses, because one wrong rule could otherwise report thousands of
    // pixels.
    int misses = 0;
    for (int32_t y = fromRow; y < b.Height && misses < 5; ++y)
        for (int32_t x = 0; x < b.Width && misses < 5; ++x)
            if (At(b, x, y) != Model(x, y, p, columns, bands, patch, marker)) {
                ++misses;
                ADD_FAILURE() << what << ": pixel " << x << ", " << y;
            }
}

// Every text row holds black ink only, and some of it.
void ExpectTextBlock(const ZkBitmap& b, int32_t rows) {
    // Text edges may be partly inked, so any amount in the first byte counts. The fatal assertions
    // leave only this helper, and the calling test goes on.
    int64_t inked = 0;
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < b.Width; ++x) {
            const Px px = At(b, x, y);
            ASSERT_EQ(px[3], 1) << x << ", " << y;
            ASSERT_EQ(px[1] | px[2], 0) << x << ", " << y;
            inked += px[0] > 0;
        }
    if (rows > 0) EXPECT_GT(inked, 10);
}

int Lightness(int s) { return RampLightness(s); }

Px RampKind(int kind, uint8_t a) {
    // The ink amount goes into one byte and the selector tells the kinds apart: the same first
    // byte is black with selector 1 and cyan with 0. Kinds from 6 on carry no ink.
    const Px kinds[6] = {{a, 0, 0, 1}, {a, 0, 0, 0}, {0, a, 0, 0},
                         {0, 0, a, 0}, {0, a, 0, 50}, {0, 0, a, 50}};
    return kind < 6 ? kinds[kind] : kNoInk;
}

// Ramp bands after a text block of `top` rows, by the gap and stop rules.
std::vector<Band> RampBands(int32_t p, int32_t top, int32_t height, int count) {
    const int32_t q = 6 * p;
    std::vector<Band> bands;
    int32_t y = top;
    for (int i = 0; i < count; ++i) {
        // The gap is added before the room is tested. At p = 6, four ramps start at 18, 134, 250
        // and 366, while eight start every 98 rows from 18.
        y += (i == 0 || count > 4) ? q / 2 : q;
        // y only grows, so once a ramp does not fit, no later one would either.
        if (height < y + 3 * q) break;
        bands.push_back({y, 2 * i});
        // A ramp takes two bands, p rows apart, for its 32 steps: an even id holds steps 0 to 15,
        // the odd one after it 16 to 31.
        bands.push_back({y + q + 1 + p, 2 * i + 1});
        y += 2 * q + 2 + p;
    }
    return bands;
}

// Band id 3 at column 15 is the second half of ramp 1, step 31, and so holds 8, 0, 0, 0.
const PatchOf kRampPatch = [](int id, int col) {
    return RampKind(id / 2, uint8_t(255 - Lightness(16 * (id % 2) + col)));
};
// Lightness above 200 means less than 55 of ink, so the black strip stands beside the palest
// patches.
const MarkerOf kRampMarker = [](int id, int col) {
    return Lightness(16 * (id % 2) + col) > 200 ? kBlack : kNoInk;
};

TEST(TestPrintBitmaps, SizesOfEverySheet) {
    struct Case {
        const char* what;
        std::function<BitmapPtr()> make;
        int32_t w, h;
    };
    // The lambda below takes this list by reference, so it must outlive the loop that makes the
    // sheets.
    const std::vector<TInkEntry> one(1, TInkEntry{});
    // Widths follow q + columns * 7p + 1: at p = 6 with 16 columns that is 36 + 672 + 1 = 709, and
    // with 15 it is 667.
    const Case cases[] = {
        {"ramp page p 6", [] { return MakeRampTestBitmap(nullptr, 6, 4); }, 709, 960},
        {"ramp page p 0 is p 6", [] { return MakeRampTestBitmap(nullptr, 0, 4); }, 709, 960},
        {"ramp page p 2", [] { return MakeRampTestBitmap(nullptr, 2, 4); }, 237, 320},
        {"gray ramp", [] { return MakeGrayRampBitmap(6); }, 709, 114},
        {"patches 10", [] { return MakePatchSheetBitmap({}, 6, 0, 10); }, 667, 1080},
        {"patches 20", [] { return MakePatchSheetBitmap({}, 6, 0, 20); }, 793, 1080},
        {"patches default", [] { return MakePatchSheetBitmap({}, 6, 0, 3); }, 709, 1080},
        {"ink combinations", [&] { return MakeInkComboTestBitmap(nullptr, 6, one, 0); }, 709, 960},
    };
    for (const Case& c : cases) {
        BitmapPtr b = c.make();
        EXPECT_EQ(b->Width, c.w) << c.what;
        EXPECT_EQ(b->Height, c.h) << c.what;
        EXPECT_EQ(b->BitsPerPixel, 32) << c.what;
    }
    EXPECT_THROW(MakeGrayRampBitmap(-1), std::invalid_argument);
    EXPECT_THROW(MakeGrayRampBitmap(1000), std::invalid_argument);
}

TEST(TestPrintBitmaps, RampPagesFollowTheGapStepAndStopRules) {
    // Ramp steps: 255 at step 0, 127 at 16 (127.5 goes to the even 128), 8 at 31.
    EXPECT_EQ(255 - Lightness(0), 255);
    EXPECT_EQ(255 - Lightness(16), 127);
    EXPECT_EQ(255 - Lightness(31), 8);
    // The counts lie on both sides of four, where the gap between ramps changes from q to q / 2.
    for (int p : {1, 2, 6})
        for (int count : {1, 4, 6, 8}) {
            BitmapPtr b = MakeRampTestBitmap(nullptr, p, count);
            ExpectModel(*b, 0, p, 16, RampBands(p, 0, b->Height, count), kRampPatch, kRampMarker,
                        "p " + std::to_string(p) + ", " + std::to_string(count) + " ramps");
        }
    // Eight ramps at p 6 all fit; the seventh and eighth show only their markers.
    EXPECT_EQ(RampBands(6, 0, 960, 8).size(), 16u);
    BitmapPtr eight = MakeRampTestBitmap(nullptr, 6, 8);
    // Index 13 is the second band of the seventh ramp, y0 = 649; adding 18 gives its middle row,
    // 667.
    const int32_t seventh = RampBands(6, 0, 960, 8)[13].y0 + 18;
    EXPECT_EQ(At(*eight, 36 + 42 * 15 + 10, seventh), kNoInk);
    EXPECT_EQ(At(*eight, 36 + 42 * 15 + 38, seventh), kBlack);
    BitmapPtr gray = MakeGrayRampBitmap(6);
    // The gray ramp has no gap on top: its bands start at 0 and at 36 + 1 + 6 = 43, so the last
    // one ends at row 79.
    ExpectModel(*gray, 0, 6, 16, {{0, 0}, {43, 1}}, kRampPatch, kRampMarker, "gray ramp");
    EXPECT_NE(At(*gray, 40, 79), kNoInk) << "row 13p + 1 is the last drawn";
    EXPECT_EQ(At(*gray, 40, 80), kNoInk);
}

TEST(TestPrintBitmaps, TextBlockOnTopOfTheRampPage) {
    const TLineList lines = {"VESTREL Test File", " ", "Created: 27/12/2026"};
    // The argument is q, 6 * p for p = 6. Each line takes this height, the blank one too, so three
    // lines move the ramps down by 3 * L.
    const int32_t L = TextLineHeight(36);
    BitmapPtr b = MakeRampTestBitmap(&lines, 6, 4);
    ExpectTextBlock(*b, 3 * L);
    const std::vector<Band> bands = RampBands(6, 3 * L, b->Height, 4);
    // Fatal, because front() and back() need bands, and because a taller text block could push the
    // last ramp out.
    ASSERT_EQ(bands.size(), 8u);
    EXPECT_EQ(bands.front().y0, 3 * L + 18);
    EXPECT_EQ(bands.back().y0 + 36, 3 * L + 445) << "the last drawn row";
    ExpectModel(*b, 3 * L, 6, 16, bands, kRampPatch, kRampMarker, "ramps below text");
    EXPECT_LT(3 * L + 446, 576) << "inside the 60 % the test page keeps";
    // An empty list is a text block of no rows.
    const TLineList none;
    BitmapPtr empty = MakeRampTestBitmap(&none, 6, 4);
    BitmapPtr without = MakeRampTestBitmap(nullptr, 6, 4);
    // The whole buffer is compared, row padding included.
    const size_t bytes = size_t(empty->Stride) * empty->Height;
    EXPECT_EQ(std::vector<uint8_t>(empty->Pixels, empty->Pixels + bytes),
              std::vector<uint8_t>(without->Pixels, without->Pixels + bytes));
    // Far more lines than rows: the block stops at the bitmap's end, no ramp fits.
    const TLineList many(400, "line");
    // At p = 2 the sheet is 320 rows high, fewer than the 400 lines, so the block must be cut off
    // there.
    BitmapPtr full = MakeRampTestBitmap(&many, 2, 4);
    ExpectTextBlock(*full, full->Height);
}

TEST(TestPrintBitmaps, PatchSheetsOfEachType) {
    struct Case {
        int type, columns, rows, levels;
    };
    for (const Case c : {Case{10, 15, 9, 5}, Case{20, 18, 12, 6}, Case{0, 16, 8, 0}}) {
        // Any selector other than 1 would do: it lets a patch without ink be told from the bare
        // paper around it.
        const uint8_t mode = 14;
        BitmapPtr b = MakePatchSheetBitmap({}, 6, mode, c.type);
        std::vector<Band> bands;
        int32_t y = 0;
        for (int j = 0; j < c.rows; ++j) {
            y += 36;
            if (b->Height < y + 37) break;
            bands.push_back({y, j});
            y += 37;
        }
        EXPECT_EQ(int(bands.size()), c.rows) << "type " << c.type << ": every row fits";
        int filled = 0;
        const PatchOf patch = [&](int j, int col) -> Px {
            const int n = c.columns * j + col;
            if (c.levels) {
                const int l = c.levels;
                if (n >= l * l * l) return {0, 0, 0, mode};
                // The cell number is read as three digits in base l, lowest first. For l = 5, cell
                // 7 has the digits 2, 1, 0 and holds 127, 63, 0.
                return {uint8_t(n % l * 255 / (l - 1)), uint8_t(n / l % l * 255 / (l - 1)),
                        uint8_t(n / (l * l) * 255 / (l - 1)), mode};
            }
            const uint8_t low[4] = {0, 85, 170, 255}, high[4] = {191, 212, 234, 255};
            const uint8_t* v = j < 4 ? low : high;
            // Row 5, column 6 uses the high table and gives 234, 212, 212: the column sets the
            // first two amounts, the row the third.
            return {v[col % 4], v[col / 4], v[j % 4], mode};
        };
        const MarkerOf marker = [&](int, int col) { return !c.levels && col == 0 ? kBlack : kNoInk; };
        ExpectModel(*b, 0, 6, c.columns, bands, patch, marker, "type " + std::to_string(c.type));
        // Sampling each patch at its centre counts inked cells without the model. Type 10 has 135
        // cells but only 5 * 5 * 5 = 125 combinations, and the first of these is empty.
        for (const Band& band : bands)
            for (int col = 0; col < c.columns; ++col)
                filled += At(*b, 36 + 42 * col + 18, band.y0 + 18) != Px{0, 0, 0, mode};
        const int expected[] = {124, 215, 127};  // all but one cell at 0, 0, 0 inked
        EXPECT_EQ(filled, expected[c.type == 10 ? 0 : c.type == 20 ? 1 : 2]) << c.type;
    }
}

TEST(TestPrintBitmaps, InkCombinationSheets) {
    auto entries = [](int n) {
        std::vector<TInkEntry> e;
        // No entry is all zero and no two are alike, so a misplaced or missing one shows.
        for (int i = 0; i < n; ++i) e.push_back({uint8_t(i + 1), uint8_t(2 * i), 0, 0});
        return e;
    };
    struct Case {
        int count, testColor, rows;
    };
    // Rows hold 16 entries, so 42 need three and 93 need six. The last three cases try a test
    // colour inside the list, below zero and past its end.
    for (const Case c : {Case{15, 0, 1}, Case{42, 0, 3}, Case{93, 0, 6}, Case{15, 5, 1},
                         Case{15, -3, 1}, Case{15, 40, 1}}) {
        const std::vector<TInkEntry> list = entries(c.count);
        BitmapPtr b = MakeInkComboTestBitmap(nullptr, 6, list, c.testColor);
        std::vector<Band> bands;
        int32_t y = 0;
        for (int j = 0; j < c.rows; ++j) {
            // The first gap is 18; later ones are 36 with up to five rows and 18 with more. Three
            // rows start at 18, 97 and 176, six rows every 61 from 18.
            y += (j >= 1 && c.rows <= 5) ? 36 : 18;
            bands.push_back({y, j});
            y += 37 + 6;
        }
        const PatchOf patch = [&](int j, int col) -> Px {
            // A test colour of 1 or more fills every cell with that one entry: 5 gives 6, 10, 0, 0
            // everywhere. Zero and negative values show the list in order.
            const int index = c.testColor >= 1 ? c.testColor : 16 * j + col;
            return index >= c.count ? Px{0, 0, 0, 0} : list[size_t(index)];
        };
        ExpectModel(*b, 0, 6, 16, bands, patch, [](int, int) { return kNoInk; },
                    std::to_string(c.count) + " entries, test colour " + std::to_string(c.testColor));
    }
    // With text lines, the rows start below the block.
    const TLineList lines = {"Test Colors"};
    BitmapPtr b = MakeInkComboTestBitmap(&lines, 6, entries(15), 0);
    const int32_t L = TextLineHeight(36);
    ExpectTextBlock(*b, L);
    // The first patch pixel lies q to the right and q / 2 = 18 rows below the text; the row above
    // it must still be bare.
    EXPECT_EQ(At(*b, 36, L + 18), (Px{1, 0, 0, 0}));
    EXPECT_EQ(At(*b, 36, L + 17), kNoInk);
}

TEST(TestPrintBitmaps, ViewDrawsInksAsThePreviewDoes) {
    const std::vector<TInkEntry> list = {{0, 0, 0, 0}, {255, 0, 0, 1}, {255, 0, 0, 0},
                                         {0, 0, 255, 84}, {0, 0, 0, 127}};
    BitmapPtr b = MakeInkComboTestBitmap(nullptr, 1, list, 0);
    const QImage view = InkBitmapView(*b);
    ASSERT_EQ(view.size(), QSize(b->Width, b->Height));
    // At p = 1 the patches are 6 wide, 7 apart, and start at 6, 3, so the sample lies 2 pixels
    // inside each. The mask drops alpha.
    auto colour = [&](int col) { return view.pixel(6 + 7 * col + 2, 3 + 2) & 0xFFFFFF; };
    EXPECT_EQ(colour(0), 0xFFFFFFu) << "bare paper";
    EXPECT_EQ(colour(1), 0x000000u) << "black";
    EXPECT_EQ(colour(2), 0x00FFFFu) << "cyan";
    EXPECT_EQ(colour(3), 0xFFFFFFu) << "red ink is not in the preview";
    EXPECT_EQ(colour(4), 0xFFFFFFu) << "the reserved selector draws nothing";
}

}  // namespace
}  // namespace zk350
