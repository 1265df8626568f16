// The gamut mapping editor's rules apart from its window: the mapped colour,
// derivations over a fixture grid with known cusps, slider and graph rules,
// the clipboard text and the boundary commands.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <memory>

#include "Drivers/Gamut/COLOR_CONVERSIONS.h"
#include "Drivers/Gamut/GMA_MULTIPOLY_CALC.h"
#include "Drivers/Gamut/GamutMapping.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/USEGMENT.h"
#include "Drivers/GamutTools/GamutBoundaryTools.h"
#include "Drivers/GamutTools/GmaDerivations.h"
#include "Drivers/GamutTools/GmaEditorModel.h"
#include "Gamut/GamutTestGrids.h"
#include "Platform/Clock.h"
#include "Platform/IniFile.h"
#include "Platform/ShortString.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

// Zeroed before InitGMARecord, so that a field the defaults leave alone holds 0 and whole sets can
// be compared byte for byte.
TGMASettings DefaultSet() {
    TGMASettings g{};
    InitGMARecord(g);
    return g;
}

TEST(GmaMappedColor, IsTheWholeMappingShownOnScreenWhateverTheSetSays) {
    // The printer sphere of 30 is smaller than the test colours' chroma (50, -20 gives about 54),
    // so the mapping has real work to do. MapSourceGamut runs after the last change to the set, so
    // that what it derives is up to date.
    test::MakeSphere(PrinterGamut, 30);
    InitGMARecord(CurrentGMA);
    CurrentGMA.Sectors[3].Params[0] = 0.4;
    MapSourceGamut();
    const double colours[][3] = {{60, 50, -20}, {30, -5, 70}};
    for (const auto& jab : colours) {
        double J = jab[0], a = jab[1], b = jab[2];
        ApplyGMA(J, a, b);
        int32_t er, eg, eb, r, g, bl;
        JabToRGB(J, a, b, er, eg, eb);
        // ApplyGMA has run with the set in force; now the set is switched off and given another
        // method, and MappedColor must still return the same colour. Both fields are put back
        // before the next round, whose ApplyGMA reads the set again.
        CurrentGMA.Disabled = 1;
        CurrentGMA.Method = 2;
        MappedColor(jab[0], jab[1], jab[2], r, g, bl);
        CurrentGMA.Disabled = 0;
        CurrentGMA.Method = 0;
        EXPECT_EQ(r, er);
        EXPECT_EQ(g, eg);
        EXPECT_EQ(bl, eb);
    }
}

TEST(GmaDerivations, CuspsOfAFixtureGrid) {
    TGamutGrid grid;
    test::MakeCone(grid, 40, 60);
    for (double hue : {0.1, 1.0, 3.0, 5.5}) {
        const TCusp c = CuspAtHue(grid, hue);
        EXPECT_NEAR(c.L, 60, 1e-4) << hue;
        EXPECT_GT(c.C, 38) << hue;
        EXPECT_LE(c.C, 40.0001) << hue;
    }
    TGamutGrid empty;
    EXPECT_EQ(CuspAtHue(empty, 1.0).L, 50);
    AllocGamutCells(empty);
    // The global black is saved around the reset and put back, so a grid of this test's own leaves
    // no trace in PrinterBlackL.
    const float black = PrinterBlackL;
    ResetGamutGrid(empty, 0.0f);
    PrinterBlackL = black;
    const TCusp none = CuspAtHue(empty, 1.0);
    EXPECT_EQ(none.L, 50) << "a hue without boundary keeps lightness 50";
    EXPECT_EQ(none.C, 0);
    FreeGamutCells(empty);
    FreeGamutCells(grid);
}

TEST(GmaDerivations, TargetsKPointsAndBands) {
    TGamutGrid high, low;
    test::MakeCone(high, 40, 60);
    test::MakeCone(low, 40, 15);
    TGMASettings g = DefaultSet();
    DeriveTargetsAtCusps(g, high);
    // A lightness L is stored as (L - 50) / 50: the cusp at 60 gives 0.2.
    for (const auto& s : g.Sectors) EXPECT_NEAR(s.Params[2], 0.2, 1e-5);

    g = DefaultSet();
    DeriveKPointChroma(g, high, 0.5);
    for (const auto& s : g.Sectors) {
        const double c = CuspAtHue(high, s.Angle).C;
        EXPECT_NEAR(s.Params[1], (0.5 * c - 50) / 50, 1e-12);
        // Half a chroma of 40 would give (20 - 50) / 50 = -0.6; the sampled cusps lie just under
        // 40, so each sector falls below that.
        EXPECT_LT(s.Params[1], -0.6);
    }

    // f 0.8, g 8, black 10: Lc 60 gives the band 18..50, Lc 15 the band 18..18.
    g = DefaultSet();
    // Lower edge 10 + 8 = 18, upper edge 10 + (60 - 10) x 0.8 = 50. The centre 34 is stored as (34
    // - 50) / 50 = -0.32 and the half width 16 as 16 / 50 = 0.32.
    DeriveTargetBands(g, high, 10, 0.8, 8);
    for (const auto& s : g.Sectors) {
        EXPECT_NEAR(s.Params[2], -0.32, 1e-5);
        EXPECT_NEAR(s.Params[1], 0.32, 1e-5);
        EXPECT_EQ(s.Params[0], 0) << "other parameters stay";
    }
    // With the cusp at 15 the upper edge would be 10 + 5 x 0.8 = 14, under the lower edge; it is
    // raised to 18, so the band has width 0 and its centre 18 gives -0.64.
    DeriveTargetBands(g, low, 10, 0.8, 8);
    for (const auto& s : g.Sectors) {
        EXPECT_NEAR(s.Params[2], -0.64, 1e-5);
        EXPECT_NEAR(s.Params[1], 0, 1e-12);
    }
    FreeGamutCells(high);
    FreeGamutCells(low);
}

TEST(GmaDerivations, HueShiftsOfTheOddSectorsFromTheChromaPeaks) {
    // An ellipse in the a, b plane, longest along hue 40 degrees: Red (27.1)
    // finds its peak 13 degrees up; every other odd sector's range peaks at
    // the edge nearest 40 (or 220) degrees.
    TGamutGrid grid;
    AllocGamutCells(grid);
    const float black = PrinterBlackL;
    ResetGamutGrid(grid, 1.0f);
    PrinterBlackL = black;
    const double axis = 40 * kGbdPi / 180;
    for (int i = 0; i < kGbdSegments; ++i)
        for (int j = 0; j < kGbdSegments; ++j) {
            // The radius of an ellipsoid with half axes 60 along the axis, 20 across it and 30 in
            // lightness: rc is the chroma reach at this hue, and r joins it with the 30 by
            // elevation. At h = axis and e = 0 this gives r = 60.
            const double h = SectorCentreHue(i), e = BandCentreElevation(j);
            const double u = std::cos(h - axis) / 60, v = std::sin(h - axis) / 20;
            const double rc = 1 / std::sqrt(u * u + v * v);
            const double ce = std::cos(e) / rc, se = std::sin(e) / 30;
            const double r = 1 / std::sqrt(ce * ce + se * se);
            const TGamutPoint p = SphericalToLab(h, e, r);
            grid.Cell(i, j) = {float(h), float(e), float(r), float(p.L), float(p.A), float(p.B), 1};
        }
    TGMASettings g = DefaultSet();
    g.Sectors[0].Params[0] = 0.3;  // even sectors keep theirs
    DeriveHueShiftsFromPeaks(g, grid);
    EXPECT_EQ(g.Sectors[0].Params[0], 0.3);
    EXPECT_EQ(g.Sectors[2].Params[0], 0);
    // Params[0] counts in units of 50 degrees, so 13 degrees is 0.26. The tolerance of 4 degrees
    // allows for the steps of the grid.
    EXPECT_NEAR(g.Sectors[1].Params[0] * 50, 13, 4) << "Red moves toward 40 degrees";
    EXPECT_GT(g.Sectors[7].Params[0], 0) << "Cyan (197.87) moves toward 220 degrees";
    for (int o = 1; o < 12; o += 2) {
        const double d = g.Sectors[o].Params[0] * 50;
        EXPECT_NEAR(d, std::nearbyint(d), 1e-9) << "whole degrees: " << o;
    }

    // A range without chroma leaves the shift at 0.
    ResetGamutGrid(grid, 0.0f);
    PrinterBlackL = black;
    g = DefaultSet();
    // The 0.7 shows that a range without a peak is written as 0 and not skipped, which would leave
    // the old shift standing.
    g.Sectors[5].Params[0] = 0.7;
    DeriveHueShiftsFromPeaks(g, grid);
    for (int o = 1; o < 12; o += 2) EXPECT_EQ(g.Sectors[o].Params[0], 0) << o;
    FreeGamutCells(grid);
}

// A printer model put into the coefficient tables: L* 50, a* 60 (m + y - c),
// b* 60 (y - m) approximately, as three linear polynomials.
class PrinterModel : public ::testing::Test {
protected:
    void SetUp() override {
        // The index counts the powers in base 4: x has weight 1, y 4 and z 16. Full magenta and
        // yellow (0, 1, 1) give a* 60 + 60 = 120 and b* -60 + 60 = 0; yellow alone gives 60 and
        // 60, a hue of 45 degrees.
        auto lin = [](double k, double cx, double cy, double cz) {
            auto c = std::make_unique<TPolyCoefficients>();
            c->fill(0);
            (*c)[0] = k;
            (*c)[1] = cx;   // x^1
            (*c)[4] = cy;   // y^1
            (*c)[16] = cz;  // z^1
            return c;
        };
        PolyTables[0][kHueModelInkSet] = lin(50, 0, 0, 0);
        PolyTables[1][kHueModelInkSet] = lin(0, -60, 60, 60);
        PolyTables[2][kHueModelInkSet] = lin(0, 0, -60, 60);
    }
    // The tables are global: left in place they would give the test without a printer model a
    // model to find.
    void TearDown() override { FreePolyTables(); }
};

TEST_F(PrinterModel, HueShiftsPutTheModelsPrimariesOnTheirSectors) {
    EXPECT_TRUE(HasPrinterModel(kHueModelInkSet));
    TGMASettings g = DefaultSet();
    g.Sectors[4].Params[0] = 0.9;
    ASSERT_TRUE(DeriveHueShiftsFromModel(g, 0.5));
    auto modelHue = [](double c, double m, double y) {
        double J, a, b;
        PrinterModelColor(kHueModelInkSet, c, m, y, J, a, b);
        double h = std::atan2(b, a);
        return h < 0 ? h + 2 * kGbdPi : h;
    };
    const double red = modelHue(0, 1, 1);  // a* 120, b* 0: hue near 0
    const double expectedRed = (red - g.Sectors[1].Angle) * 0.5 / kHueShiftUnit;
    // Red is at 27.1 degrees, so a model hue of 0 asks for half of -27.1. Should rounding put the
    // hue just under 360 instead, the shift comes out far too large; sizes of 1 and more are
    // cleared to 0, and the expectation does the same.
    EXPECT_NEAR(g.Sectors[1].Params[0], std::fabs(expectedRed) < 1 ? expectedRed : 0, 1e-9);
    const double yellow = (modelHue(0, 0, 1) - g.Sectors[3].Angle) * 0.5 / kHueShiftUnit;
    EXPECT_NEAR(g.Sectors[3].Params[0], std::fabs(yellow) < 1 ? yellow : 0, 1e-9);
    for (int k = 1; k <= 5; ++k)
        EXPECT_NEAR(g.Sectors[2 * k].Params[0],
                    (g.Sectors[2 * k - 1].Params[0] + g.Sectors[2 * k + 1].Params[0]) / 2, 0.5)
            << "even sectors are the means, taken before large shifts are cleared";
    for (const auto& s : g.Sectors) EXPECT_LT(std::fabs(s.Params[0]), 1);

    TGMASettings before = DefaultSet();
    before.Sectors[4].Params[0] = 0.9;
    TGMASettings same = before;
    // Amount 0 returns true, unlike a missing model, and leaves even the 0.9 in an even sector.
    EXPECT_TRUE(DeriveHueShiftsFromModel(same, 0));
    EXPECT_EQ(std::memcmp(&same, &before, sizeof same), 0) << "amount 0 changes nothing";
}

TEST(GmaDerivations, HueWithoutAPrinterModelChangesNothing) {
    TGMASettings g = DefaultSet();
    g.Sectors[4].Params[0] = 0.9;
    const TGMASettings before = g;
    EXPECT_FALSE(DeriveHueShiftsFromModel(g, 1.0));
    EXPECT_EQ(std::memcmp(&g, &before, sizeof g), 0);
    double J = 1, a = 1, b = 1;
    PrinterModelColor(kHueModelInkSet, 1, 0, 0, J, a, b);
    EXPECT_EQ(J + std::fabs(a) + std::fabs(b), 0);
}

TEST(GmaEditorModel, SliderPositionsNudgesAndGraphGeometry) {
    // 0.125 and 0.135 both sit on a half: 12.5 goes to 12 and 13.5 to 14, halves to even. NaN has
    // to become 0, and 1e308, which overflows when multiplied by 100, has to end at 100.
    const std::pair<double, int> positions[] = {{0.857, 86}, {1.3, 100}, {-0.2, 0}, {0.125, 12},
                                                {0.135, 14}, {NAN, 0},   {1e308, 100}, {0.5, 50}};
    for (const auto& [v, pos] : positions) EXPECT_EQ(GmaSliderPosition(v), pos) << v;

    // The limit is tested before the step of 0.01, not after it: -0.995 is still inside, so it
    // moves to -1.005, and only the next nudge is refused. At a limit the way back stays open.
    double v = -0.995;
    EXPECT_TRUE(NudgeParameter(v, false));
    EXPECT_NEAR(v, -1.005, 1e-12);
    EXPECT_FALSE(NudgeParameter(v, false));
    EXPECT_NEAR(v, -1.005, 1e-12);
    v = 1;
    EXPECT_FALSE(NudgeParameter(v, true));
    EXPECT_TRUE(NudgeParameter(v, false));

    // y = 75 - round(75 x v), and back v = (75 - y) / 75 held to -1..1: row 30 gives 45 / 75 =
    // 0.6. NaN is drawn on the zero line.
    EXPECT_EQ(GraphY(1), 0);
    EXPECT_EQ(GraphY(-1), 150);
    EXPECT_EQ(GraphY(0.5), 37) << "75 - round(37.5), halves to even";
    EXPECT_EQ(GraphY(NAN), 75);
    EXPECT_DOUBLE_EQ(GraphValueAtY(-20), 1);
    EXPECT_DOUBLE_EQ(GraphValueAtY(500), -1);
    EXPECT_DOUBLE_EQ(GraphValueAtY(30), 0.6);

    // Whole degrees in 0..359 after wrapping: 359.6 rounds to 360 and becomes 0, 725 loses two
    // turns and gives 5.
    const std::pair<double, int> hues[] = {{0, 0}, {359.6 * kGbdPi / 180, 0}, {-0.5 * kGbdPi / 180, 0},
                                           {-90 * kGbdPi / 180, 270}, {725 * kGbdPi / 180, 5}};
    for (const auto& [h, pos] : hues) EXPECT_EQ(HueSliderPosition(h), pos) << h;
}

TEST(GmaEditorModel, HotHueWithinFivePixelsTheLastOneWins) {
    TGMASettings g = DefaultSet();
    g.Sectors[2].Params[1] = 0.4;  // Orange at (48, 45)
    // Five pixels count in each direction by itself: (53, 40) is 5 off both ways and still hits,
    // although it is 7 away in a straight line; 6 off in one direction misses. The other points
    // lie on row 75, where the value is 0.
    const struct {
        int x, y, hot;
    } cases[] = {{48, 45, 2}, {53, 40, 2}, {54, 45, -1}, {48, 51, -1}, {7, 75, 0},
                 {27, 70, 1}, {220, 75, -1}, {-50, -50, -1}, {1000, 75, -1}};
    for (const auto& c : cases) EXPECT_EQ(HotHueAt(g, 1, c.x, c.y), c.hot) << c.x << "," << c.y;
    g.Sectors[5].Angle = g.Sectors[4].Angle + 0.02;  // two points on one spot
    EXPECT_EQ(HotHueAt(g, 0, GraphX(g.Sectors[4].Angle), 75), 5);
    EXPECT_EQ(GraphValueText(g.Sectors[2], -0.4), "Orange  -0.400");
}

TEST(GmaEditorModel, ClipboardTextAfterDefaults) {
    TGMASettings g{};
    std::memset(&g, 0, sizeof g);
    g.Disabled = 1;
    InitGMARecord(g);
    g.Sectors[11].Params[9] = 0.25;
    const std::string text = GmaClipboardText(g);
    const std::string zeros = "0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,";
    std::string expected = "[GMA_0]\r\nDESC=UNTITLED\r\nRI#=0\r\nGMA=0.0000,0.8500,0.4400,0.5000,0.5000,0.3800,0";
    for (int n = 0; n < 11; ++n) expected += "\r\nH#" + std::to_string(n) + "=" + zeros + "0.0000,0";
    expected += "\r\nH#11=" + zeros + "0.2500,0";
    EXPECT_EQ(text, expected);
}

TEST(GmaEditorModel, SectionNamesAndPathsThatAreRefused) {
    for (const char* bad : {"", "GMA_1]", "A\r\nB", "\t"}) EXPECT_THROW(CheckSectionName(bad), std::invalid_argument) << bad;
    for (const char* good : {"GMA_0", "My Set", "GMA [x"}) EXPECT_NO_THROW(CheckSectionName(good)) << good;
    EXPECT_THROW(CheckProfilePath(""), std::invalid_argument);
}

TEST(GamutBoundaryTools, SmoothingRepeatsARowWhileItMovesAndNeverGoesBack) {
    std::vector<int> rows;
    int moves = 3;
    int events = 0;
    ScopedClock clock;
    const bool moved = SmoothRows(
        [&](int row) {
            rows.push_back(row);
            // Row 0 moves three times and rests on the fourth call. Row 7 is first seen as call
            // 11, under 12, and so runs once more; smoothing then goes on with row 8 and does not
            // start again at 0.
            if (row == 0 && moves > 0) return --moves, true;
            return row == 7 && rows.size() < 12;
        },
        [&] { ++events; });
    EXPECT_TRUE(moved);
    std::vector<int> expected{0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 7, 8};
    for (int r = 9; r <= 20; ++r) expected.push_back(r);
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(events, static_cast<int>(rows.size()));

    rows.clear();
    EXPECT_FALSE(SmoothRows([&](int row) { return rows.push_back(row), false; }, {}));
    EXPECT_EQ(rows.size(), 21u);
}

TEST(GamutBoundaryTools, SmoothingThatNeverSettlesStopsAtSixtySeconds) {
    ScopedClock clock;
    int passes = 0;
    try {
        // Each pass moves the clock by 1000 ms and row 0 never rests, so pass 60 reaches 60
        // seconds and the throw ends the loop.
        SmoothRows([&](int) { return ++passes, true; }, [&] { clock.Advance(1000); });
        FAIL() << "no stop";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Assertion failure");
    }
    EXPECT_EQ(passes, 60);
}

TEST(GamutBoundaryTools, MinAngleAndSourceBlackTexts) {
    EXPECT_EQ(ParseMinAngle("-45"), -45);
    EXPECT_EQ(ParseMinAngle(" 12 "), 12);
    for (const char* bad : {"", "abc", "1.5", "1e308", "nan", "99999999999"})
        EXPECT_THROW(ParseMinAngle(bad), std::invalid_argument) << bad;

    test::MakeSphere(SourceGamut, 40);
    SourceBlackL = 10;
    InitGMARecord(CurrentGMA);
    SetSourceBlackFromText(" 20 ");
    EXPECT_EQ(SourceBlackL, 20);
    const float mapped = MappedSourceBlackL;
    EXPECT_TRUE(std::isfinite(mapped));
    // The accepted range is 0 <= value < 75. After each refusal the old 20 must stand, which needs
    // the check to come before the assignment.
    for (const char* bad : {"75", "100", "-1", "abc", "nan", "inf", "1e308", ""}) {
        EXPECT_THROW(SetSourceBlackFromText(bad), std::invalid_argument) << bad;
        EXPECT_EQ(SourceBlackL, 20) << bad;
    }
    SetSourceBlackFromText("74,5");
    EXPECT_EQ(SourceBlackL, 74.5f);
}

class BoundaryProfile : public ::testing::Test {
protected:
    // Members are initialised in the order of declaration, so folder has to stand before path.
    std::string folder = test::MakeTempFolder("gbd");
    std::string path = folder + "profile.ini";
};

TEST_F(BoundaryProfile, OpenReadsWhiteBlackAndBoundary) {
    // A profile whose boundary was saved from an ellipsoid.
    test::MakeEllipsoid(PrinterGamut, 40, 45, 30);
    PrinterBlackL = 12;
    // White is divided by its Yn: 0.9 / 0.9 = 1 and 0.45 / 0.9 = 0.5. The black point is taken as
    // it is.
    test::WriteFileText(path, "[WhitePoint]\r\nXn=0.9\r\nYn=0.9\r\nZn=0.45\r\n[BlackPoint]\r\nXn=0.01\r\nYn=nan\r\nZn=0.02\r\n");
    SaveProfileBoundary(path);
    const std::string saved = test::ReadFileText(path);
    EXPECT_NE(saved.find("[GBD]\r\nCOUNT=119\r\n"), std::string::npos);
    const float topL = PrinterGamut.Cell(3, 20).L;
    // A different boundary and black in memory, so that what is checked below must come from the
    // file.
    test::MakeSphere(PrinterGamut, 10);
    PrinterBlackL = 45;
    OpenProfileBoundary(path);
    EXPECT_EQ(PrinterBlackL, 12);
    EXPECT_NEAR(PrinterGamut.Cell(3, 20).L, topL, 1e-3);
    EXPECT_DOUBLE_EQ(PaperWhite[0], 1.0);
    EXPECT_DOUBLE_EQ(PaperWhite[2], 0.5);
    EXPECT_DOUBLE_EQ(PaperBlackPoint[0], 0.01);
    EXPECT_DOUBLE_EQ(PaperBlackPoint[1], 0) << "a value that is not finite reads 0";
    // Saving again gives the same stream, up to the last bits of the floats.
    SaveProfileBoundary(path);
    const std::string again = test::ReadFileText(path);
    EXPECT_EQ(again.substr(0, again.find("[GBD]")), saved.substr(0, saved.find("[GBD]")));
    auto stream = [](const std::string& text) {
        std::vector<std::string> lines;
        // COUNT=119 and its line end are 11 characters. From there each line is cut at its equals
        // sign up to the end of the text, so the section has to be the last one in the profile.
        size_t at = text.find("COUNT=119\r\n") + 11;
        while (at < text.size()) {
            const size_t eq = text.find('=', at), end = text.find("\r\n", at);
            lines.push_back(text.substr(eq + 1, end - eq - 1));
            at = end + 2;
        }
        return GamutStreamFromLines(lines);
    };
    const std::vector<uint8_t> a = stream(saved), b = stream(again);
    ASSERT_EQ(a.size(), 5312u);
    ASSERT_EQ(b.size(), 5312u);
    // The first 20 bytes must match exactly; the 5292 after them are compared as 1323 floats with
    // a small tolerance.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), 20), 0);
    for (size_t k = 20; k < a.size(); k += 4) {
        float fa, fb;
        std::memcpy(&fa, &a[k], 4);
        std::memcpy(&fb, &b[k], 4);
        // A hue of pi and one of -pi are the same direction but differ by 2 pi, so the distance to
        // 2 pi counts as well.
        const double d = std::fabs(double(fa) - fb);
        EXPECT_LT(std::min(d, std::fabs(d - 2 * kGbdPi)), 1e-4) << "hues on the seam may change sign: " << k;
    }
}

TEST_F(BoundaryProfile, MissingOrBadWhitePointAndMissingOrDamagedBoundary) {
    for (const char* yn : {"0", "-1", "nan", "inf"}) {
        PaperWhite = {1, 1, 1};
        test::WriteFileText(path, std::string("[WhitePoint]\nXn=0.5\nYn=") + yn + "\nZn=0.5\n");
        OpenProfileBoundary(path);
        EXPECT_EQ(PaperWhite, kDefaultPaperWhite) << yn;
        EXPECT_EQ(PrinterBlackL, 50) << "no GBD: black 50";
        EXPECT_NEAR(CuspAtHue(PrinterGamut, 2.0).L, 50, 1e-4);
        EXPECT_NEAR(CuspAtHue(PrinterGamut, 2.0).C, 5, 0.2);
    }
    test::WriteFileText(path, "[GBD]\nCOUNT=2\n0=AAAA\n1=!!!\n");
    // The black is moved off 50 to show that a damaged boundary still leaves the reset state
    // behind: black 50 and a sphere of radius 5, not the old boundary.
    PrinterBlackL = 20;
    EXPECT_THROW(OpenProfileBoundary(path), GamutStreamError);
    EXPECT_EQ(PrinterBlackL, 50);
    EXPECT_NEAR(CuspAtHue(PrinterGamut, 2.0).C, 5, 0.2);
    EXPECT_THROW(OpenProfileBoundary(folder), std::exception) << "a folder is no profile";
    EXPECT_THROW(SaveProfileBoundary(""), std::invalid_argument);
}

TEST(GamutBoundaryTools, RecalcPolarOfCellsAlreadyInTheirSegments) {
    test::MakeSphere(PrinterGamut, 30);
    std::vector<TGamutCell> before;
    for (int i = 0; i < kGbdSegments; ++i)
        for (int j = 0; j < kGbdSegments; ++j) {
            TGamutCell& c = PrinterGamut.Cell(i, j);
            before.push_back(c);
            // Only L, A and B are left to work from, so exact polar values afterwards show that
            // they were computed again.
            c.Hue = c.Elevation = c.Radius = 0;
        }
    RecalcPolar(PrinterGamut);
    size_t k = 0;
    for (int i = 0; i < kGbdSegments; ++i)
        for (int j = 0; j < kGbdSegments; ++j, ++k) {
            const TGamutCell& c = PrinterGamut.Cell(i, j);
            EXPECT_NEAR(c.L, before[k].L, 1e-4);
            EXPECT_NEAR(c.A, before[k].A, 1e-4);
            EXPECT_NEAR(c.B, before[k].B, 1e-4);
            const TSpherical s = LabToSpherical(c.L, c.A, c.B);
            EXPECT_EQ(c.Hue, float(s.Hue));
            EXPECT_EQ(c.Radius, float(s.Radius));
        }
}

TEST(GamutBoundaryTools, ChromaPeaksOfBothGamuts) {
    test::MakeSphere(PrinterGamut, 30);
    test::MakeSphere(SourceGamut, 60);
    const TChromaPeaks peaks = ChromaPeaksPerDegree();
    ASSERT_EQ(peaks.Printer.size(), 360u);
    for (int d = 0; d < 360; d += 37) {
        EXPECT_NEAR(peaks.Printer[d], 30, 1) << d;
        EXPECT_NEAR(peaks.Source[d], 60, 2) << d;
    }
}

}  // namespace
}  // namespace zk350
