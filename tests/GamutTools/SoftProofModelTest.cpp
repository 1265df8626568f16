// The soft-proof window's rules that need no window.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/GamutTools/SoftProofModel.h"
#include "Platform/IniFile.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

// The name is cut at the first space followed by an opening bracket, and the new number is
// appended. "Photo [12] x" loses everything after Photo, "A [b] [c]" becomes "A [4]", while
// "Photo[0]" has no such space and is kept whole.
TEST(SoftProofModel, NumberedNames) {
    struct Case {
        const char* name;
        int n;
        const char* expected;
    } cases[] = {{"Photo", 0, "Photo [0]"},     {"Photo [0]", 1, "Photo [1]"},
                 {"Photo [12] x", 3, "Photo [3]"}, {"", 2, " [2]"},
                 {"A [b] [c]", 4, "A [4]"},         {"Photo[0]", 5, "Photo[0] [5]"}};
    for (const Case& c : cases) EXPECT_EQ(NumberedName(c.name, c.n), c.expected) << c.name;
}

TEST(SoftProofModel, TestChartHas64OutlinedPatches) {
    const BitmapPtr chart = MakeTestChart();
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->Width, 80);
    EXPECT_EQ(chart->Height, 320);
    EXPECT_EQ(chart->BitsPerPixel, 24);
    // Pixels are stored blue first; the order is turned round to red, green, blue.
    auto rgb = [&](int x, int y) {
        const uint8_t* p = RowOf(*chart, y) + 3 * x;
        return std::array<int, 3>{p[2], p[1], p[0]};
    };
    const int level[4] = {0, 85, 170, 255};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) {
                // Red picks the column, green a group of four rows and blue the row in it: i, j, k
                // = 1, 2, 3 is the patch at (20, 220) with colour 85, 170, 255. Its outline is one
                // pixel wide, so (left + 1, top + 1) already has the patch colour.
                const int left = 20 * i, top = 20 * (4 * j + k);
                EXPECT_EQ(rgb(left + 10, top + 10), (std::array{level[i], level[j], level[k]}));
                EXPECT_EQ(rgb(left + 1, top + 1), (std::array{level[i], level[j], level[k]}));
                for (auto [x, y] : {std::pair{left, top + 7}, {left + 19, top + 3}, {left + 5, top},
                                    {left + 5, top + 19}})
                    EXPECT_EQ(rgb(x, y), (std::array{0, 0, 0})) << x << "," << y;
            }
}

TEST(SoftProofModel, PrintModesOfAProfile) {
    const std::string folder = test::MakeTempFolder("modes");
    test::WriteFileText(folder + "p.icc",
                        "[GMA_0]\nDESC=Default\nRI#=0\n[GMA_1]\nRI#=1\n[GMA_3]\nDESC=Photo\nRI#=3\n"
                        "[GMA_4]\nDESC=Photo\nRI#=2\n[GMA_20]\nDESC=Last\n[GMA_21]\nDESC=Beyond\n");
    const TBigIniFile ini(folder + "p.icc");
    const std::vector<TPrintMode> modes = ReadPrintModes(ini);
    // GMA_1 has no DESC and GMA_21 lies past the last section read, so four modes remain.
    ASSERT_EQ(modes.size(), 4u);
    EXPECT_EQ(modes[0].Desc, "Default");
    EXPECT_EQ(modes[1].Section, "GMA_3");
    EXPECT_EQ(modes[1].Intent, 3);
    EXPECT_EQ(modes[3].Desc, "Last");
    EXPECT_EQ(modes[3].Intent, -1);
    // Two alike: the first is taken; a section without a DESC is no mode but
    // still has its intent.
    EXPECT_EQ(PrintModeSectionByDesc(ini, "Photo"), "GMA_3");
    EXPECT_EQ(PrintModeSectionByDesc(ini, "photo"), "");
    EXPECT_EQ(PrintModeSectionByIntent(ini, 1), "GMA_1");
    EXPECT_EQ(PrintModeSectionByIntent(ini, 2), "GMA_4");
    // A missing RI# reads as -1, and sections that do not exist, such as GMA_2, are passed over
    // rather than matching it.
    EXPECT_EQ(PrintModeSectionByIntent(ini, -1), "GMA_20");
    EXPECT_EQ(PrintModeSectionByIntent(ini, 5), "");
}

TEST(SoftProofModel, TextsOfTheWindow) {
    EXPECT_EQ(IntentStatusText(3), "Intent: 3 Photo");
    EXPECT_EQ(IntentStatusText(0), "Intent: 0 Default");
    EXPECT_EQ(IntentStatusText(99), "Intent: 99");
    EXPECT_EQ(IntentStatusText(-1), "Intent: -1");
    // The marker shows half the slider position, cut towards zero: -35 / 2 gives -17.
    EXPECT_EQ(HueShiftMarkerText(-35), "-17 Deg.");
    EXPECT_EQ(HueShiftMarkerText(100), "50 Deg.");
    EXPECT_EQ(GammaLabelText(38), "82 %");
    EXPECT_EQ(GammaLabelText(50), "100 %");
    EXPECT_EQ(GammaLabelText(0), "100 %");
    // At 163 dpi, 320 pixels print about 1.96 inches wide.
    EXPECT_EQ(ThumbnailDpi(320), 163);
}

TEST(SoftProofModel, NearestSectorWithoutWrap) {
    TGMASettings g{};
    InitGMARecord(g);
    const double deg = M_PI / 180;
    EXPECT_EQ(NearestHueSector(g, 355 * deg), 11);  // Magenta, though Maroon is nearer round the circle
    EXPECT_EQ(NearestHueSector(g, 10 * deg), 0);    // Maroon
    EXPECT_EQ(NearestHueSector(g, 27.1 * deg), 1);
    // Equal distances keep the earlier sector.
    g.Sectors[3].Angle = g.Sectors[2].Angle;
    EXPECT_EQ(NearestHueSector(g, g.Sectors[2].Angle), 2);
}

TEST(SoftProofModel, NudgesAndSliderPositions) {
    struct Case {
        int position, nudge;
        bool more;
        TNudge expected;
    } cases[] = {{44, 4, false, {40, false}}, {98, 4, true, {100, true}}, {100, 4, true, {100, true}},
                 {3, 4, false, {0, true}},    {50, 10, true, {60, false}}};
    // A step that would pass 0 or 100 stops there and asks for a beep: 98 + 4 gives 100 and 3 - 4
    // gives 0, both with a beep, while 44 - 4 = 40 is silent.
    for (const Case& c : cases) {
        const TNudge n = NudgePosition(c.position, c.nudge, c.more);
        EXPECT_EQ(n.Position, c.expected.Position) << c.position;
        EXPECT_EQ(n.Beep, c.expected.Beep) << c.position;
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(SliderPosition(0.44, 0, 100), 44);
    EXPECT_EQ(SliderPosition(0.445, 0, 100), 44);  // halves to even
    // The limits have to apply before the conversion to an integer, where 1e308 would not fit.
    EXPECT_EQ(SliderPosition(1e308, 0, 100), 100);
    EXPECT_EQ(SliderPosition(-1e308, -100, 100), -100);
    EXPECT_EQ(SliderPosition(nan, -100, 100), 0);
    // A value that is no number counts as 0 and is then brought into the range, here up to the
    // minimum 2.
    EXPECT_EQ(SliderPosition(nan, 2, 15), 2);
    EXPECT_EQ(SliderPosition(-0.35, -100, 100), -35);
}

}  // namespace
}  // namespace zk350
