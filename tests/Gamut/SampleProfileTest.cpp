// The sample profile made at build time, through the ink pipeline: the
// lookup table inverts the ink model inside the boundary made from the
// model's colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Drivers/Gamut/GamutMapping.h"
#include "Drivers/Gamut/IMAGE_PREVIEW.h"
#include "Drivers/Gamut/InkPipeline.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/ULUT.h"
#include "Gamut/ProfileState.h"
#include "Platform/IniFile.h"
#include "Platform/ShortString.h"
#include "tools/make_profile/SampleProfile.h"

namespace zk350 {
namespace {

class SampleProfile : public test::ProfileStateTest {
protected:
    void SetUp() override {
        ProfileStateTest::SetUp();
        LoadProfileByName(ZK350_SAMPLE_PROFILE, true, 0.0);
        ASSERT_TRUE(CurrentGamutTransform);
    }
    static std::array<int32_t, 6> Inks(int32_t c1, int32_t c2, int32_t c3, bool lab) {
        std::array<int32_t, 6> v{};
        ColorToInks(c1, c2, c3, lab, v[0], v[1], v[2], v[3], v[4], v[5]);
        return v;
    }
};

TEST_F(SampleProfile, HasEverySectionAndItsGmaSetsByIntent) {
    const TBigIniFile ini(ZK350_SAMPLE_PROFILE);
    for (const char* section : {"Profile Info", "Search Info", "PrintedSettings", "Lookup Tables",
                                "Curves", "Black Generation", "WhitePoint", "BlackPoint", "GBD",
                                "GMA_0", "GMA_1", "GMA_2", "GMA_3"})
        EXPECT_TRUE(ini.SectionExists(section)) << section;
    EXPECT_GT(ini.ReadInteger("GBD", "COUNT", 0), 100);
    EXPECT_LT(PrinterBlackL, 20.0f);  // the model's black, not the default sphere
    const std::pair<int, const char*> intents[] = {
        {0, "Sample Default"}, {1, "Sample Accurate"}, {2, "Sample Saturation"}, {3, "Sample Photo"}};
    for (const auto& [intent, desc] : intents) {
        TGMASettings set{};
        SelectGMAByIntent(set, intent);
        EXPECT_EQ(ReadShortString(set.Desc), desc);
    }
}

TEST_F(SampleProfile, PaperWhiteTakesNoInkAndBlackMostlyBlackInk) {
    EXPECT_EQ(Inks(255, 255, 255, false), (std::array<int32_t, 6>{}));
    EXPECT_EQ(Inks(100, 0, 0, true), (std::array<int32_t, 6>{}));
    const auto black = Inks(0, 0, 0, false);
    for (int ink = 1; ink < 6; ++ink) EXPECT_GT(black[0], black[ink]) << ink;
    // Orange and green take their part of their own hues.
    EXPECT_GT(Inks(255, 128, 0, false)[4], 0);
    EXPECT_GT(Inks(0, 200, 0, false)[5], 0);
    // Without the table nothing prints.
    FreeProfile();
    EXPECT_EQ(Inks(0, 0, 0, false), (std::array<int32_t, 6>{}));
}

// A colour mapped into the boundary and looked up gives inks that the model
// prints as nearly that colour.
TEST_F(SampleProfile, InksPrintTheMappedColour) {
    std::vector<double> errors;
    double worst = 0;
    for (int L = 20; L <= 95; L += 5)
        for (int a = -60; a <= 60; a += 10)
            for (int b = -60; b <= 60; b += 10) {
                double J, ja, jb;
                LabToJab(L, a, b, J, ja, jb);
                ApplyGMA(J, ja, jb);
                const auto v = Inks(L, a, b, true);
                sample::TInkAmounts amounts{};
                for (int k = 0; k < 6; ++k) amounts[k] = v[k] / 255.0;
                const TTriple back = sample::ModelJab(amounts);
                errors.push_back(std::hypot(back[0] - J, back[1] - ja, back[2] - jb));
                worst = std::max(worst, errors.back());
            }
    std::sort(errors.begin(), errors.end());
    EXPECT_LT(errors[errors.size() / 2], 1.0);
    EXPECT_LT(errors[errors.size() * 95 / 100], 3.0);
    EXPECT_LT(worst, 8.0);
}

// Light colours the inks print (one of cyan, magenta, yellow left out, the
// others up to 30 %, on amounts off the tool's own sampling) lie within the
// boundary, seen from the mapping's usual focal point L 50. A segment next
// to white that held only a colour from inside the gamut put the boundary
// some 30 units short there.
TEST_F(SampleProfile, TheBoundaryHoldsTheInksLightColours) {
    int checked = 0;
    for (int c = 0; c <= 30; c += 3)
        for (int m = 0; m <= 30; m += 3)
            for (int y = 0; y <= 30; y += 3) {
                if (c && m && y) continue;
                const TTriple jab = sample::ModelJab({0, c / 100.0, m / 100.0, y / 100.0, 0, 0});
                const double chroma = std::hypot(jab[1], jab[2]);
                if (chroma < 1.5) continue;  // on the axis the walk takes the poles
                const TSpherical s = LabToSpherical(jab[0], jab[1], jab[2]);
                const double d = std::hypot(chroma, jab[0] - 50.0);
                EXPECT_GE(BoundaryDistanceOnLine(PrinterGamut, s.Hue, s.Elevation, s.Radius, 50.0,
                                                 PrinterBlackL),
                          d - 1.0)
                    << "C " << c << " M " << m << " Y " << y << ": J " << jab[0] << " chroma "
                    << chroma;
                ++checked;
            }
    EXPECT_GT(checked, 300);
}

// The grid values next to paper white, as the separation tables take them,
// keep their lightness within a few units and print only a little ink,
// whether or not a preview has mapped the source gamut yet. Through the
// faulty boundary (255, 248, 240) went from J 97.5 to 84.2, and (248, 240,
// 255) took 133 units of ink.
TEST_F(SampleProfile, ColoursNextToPaperWhiteStayLight) {
    const int values[] = {255, 252, 248, 244, 240};
    for (const bool mapped : {false, true}) {
        if (mapped) {
            BuildSourceGamut();
            MapSourceGamut();
        }
        for (int r : values)
            for (int g : values)
                for (int b : values) {
                    double J, a, jb;
                    RGBToJab(r, g, b, J, a, jb);
                    NeutraliseBlackCast(J, a, jb);
                    const double before = J;
                    ApplyGMA(J, a, jb);
                    const auto inks = Inks(r, g, b, false);
                    int sum = 0;
                    for (int v : inks) sum += v;
                    EXPECT_GT(J, before - 3.0) << r << " " << g << " " << b << " mapped " << mapped;
                    EXPECT_LE(sum, 32) << r << " " << g << " " << b << " mapped " << mapped;
                }
        // A light cream, well inside the inks' reach: J 97.8 in, 97.6 out.
        double J, a, b;
        RGBToJab(255, 250, 230, J, a, b);
        NeutraliseBlackCast(J, a, b);
        const double before = J;
        ApplyGMA(J, a, b);
        EXPECT_NEAR(J, before, 1.0) << "mapped " << mapped;
    }
}

// The batch form gives every colour's inks to the bit, so tables built
// through it are the same bytes; also through a mapping of the caller's own
// with the K Clip method, and with the set disabled.
TEST_F(SampleProfile, TheBatchFormGivesTheSameInks) {
    for (const bool lab : {false, true}) {
        std::vector<TColorInput> colours;
        for (int i = 0; i < 3000; ++i)
            colours.push_back(lab ? TColorInput{double(i % 101), double(i % 97 - 48) * 2, double(i % 89 - 44) * 2}
                                  : TColorInput{double(i * 37 % 256), double(i * 91 % 256), double(i * 13 % 256)});
        for (const int variant : {0, 1, 2}) {
            TGMASettings gma = CurrentGMA;
            if (variant == 1) gma.Method = 1;
            if (variant == 2) gma.Disabled = 1;
            SetCurrentGMA(gma);
            std::vector<std::array<uint8_t, 6>> batch(colours.size()), own(colours.size());
            ColorsToInks(colours.data(), colours.size(), lab, batch.data());
            ColorsToInks(CurrentGamutMapping(), CurrentGamutTransform.get(), colours.data(),
                         colours.size(), lab, own.data());
            for (size_t i = 0; i < colours.size(); ++i) {
                const auto one = Inks(static_cast<int32_t>(colours[i].V1), static_cast<int32_t>(colours[i].V2),
                                      static_cast<int32_t>(colours[i].V3), lab);
                for (int k = 0; k < 6; ++k) {
                    ASSERT_EQ(batch[i][k], one[k]) << lab << " " << variant << " " << i << " ink " << k;
                    ASSERT_EQ(own[i][k], one[k]) << lab << " " << variant << " " << i << " ink " << k;
                }
            }
        }
    }
}

TEST_F(SampleProfile, ADisabledSetMapsNothing) {
    // A saturated blue far outside the inks' reach: mapped, it lands on the
    // boundary; unmapped, it is looked up where it stands.
    const auto mapped = Inks(30, 60, -100, true);
    CurrentGMA.Disabled = 1;
    const auto unmapped = Inks(30, 60, -100, true);
    EXPECT_NE(mapped, unmapped);
}

}  // namespace
}  // namespace zk350
