/*
 * Checks the conversions between RGB levels, XYZ, Lab and J, a, b, and what they fall back to when
 * a white, gamma, luminance or flare is unusable. The functions work on shared records:
 * SourceSpace for RGB and Lab, MonitorSpace and MonitorViewing for the preview, PaperWhite and
 * PaperBlackPoint for the paper. A new PaperWhite reaches PaperViewing through
 * SetupViewingConditions, while the next compensation reads a new PaperBlackPoint directly.
 * Changes outlast a test, so the monitor tests begin with SetDefaultMonitor.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Drivers/Gamut/COLOR_CONVERSIONS.h"

namespace zk350 {
namespace {

constexpr TTriple kSrgbRed = {0.4124, 0.2126, 0.0193};
constexpr TTriple kSrgbGreen = {0.3576, 0.7152, 0.1192};
constexpr TTriple kSrgbBlue = {0.1805, 0.0722, 0.9505};
constexpr TTriple kMonitorWhite = {0.95, 1.0, 1.089};

void SetDefaultMonitor(const TTriple& gammas = {2.2, 2.2, 2.2},
                       const TTriple& flareWhite = kMonitorWhite) {
    SetMonitorColorSpace(kSrgbRed, kSrgbGreen, kSrgbBlue, gammas, kMonitorWhite, flareWhite, 80, 0.01);
}

TEST(ColorConversions, RgbWhiteAndBlack) {
    double J, a, b;
    RGBToJab(255, 255, 255, J, a, b);
    EXPECT_NEAR(J, 100, 1e-9);
    EXPECT_NEAR(a, 0, 1e-9);
    EXPECT_NEAR(b, 0, 1e-9);

    RGBToJab(0, 0, 0, J, a, b);
    EXPECT_NEAR(J, 4.774, 5e-4);
    EXPECT_NEAR(a, -0.155, 5e-4);
    EXPECT_NEAR(b, -0.093, 5e-4);
    // SourceBlackJab holds this same conversion's result for black. NeutraliseBlackCast takes its
    // cast away in full at that J, so a and b end at 0.
    EXPECT_EQ(SourceBlackJab, (TTriple{J, a, b}));
    NeutraliseBlackCast(J, a, b);
    EXPECT_NEAR(a, 0, 1e-12);
    EXPECT_NEAR(b, 0, 1e-12);

    // At J = 100 nothing is taken away, so a colour as light as the white keeps its a and b
    // exactly.
    double Jw = 100, aw = 3.5, bw = -2.25;
    NeutraliseBlackCast(Jw, aw, bw);
    EXPECT_EQ(aw, 3.5);
    EXPECT_EQ(bw, -2.25);
}

TEST(ColorConversions, RgbClippingTolerance) {
    // The tolerance lies between 0.00005 and 0.0002 beyond 0 or 1: nearer values are clipped
    // silently, farther ones also raise OutOfGamut. NaN becomes 0 and is flagged. For 0.5 the
    // level is 255 * 0.5^(1/2.2) = 186.1, hence 186.
    struct Case {
        double linear;
        int32_t expected;
        bool flagged;
    } cases[] = {{-0.00005, 0, false}, {-0.0002, 0, true}, {1.00005, 255, false},
                 {1.0002, 255, true},  {0.5, 186, false}, {NAN, 0, true}};
    for (const Case& c : cases) {
        const TTriple xyz = MatrixTimesVector3(SourceSpace.Matrix, {c.linear, 0.5, 0.5});
        OutOfGamut = false;
        int32_t R, G, B;
        XYZToRGB(xyz[0], xyz[1], xyz[2], R, G, B);
        EXPECT_EQ(R, c.expected) << c.linear;
        EXPECT_EQ(OutOfGamut, c.flagged) << c.linear;
    }
}

TEST(ColorConversions, RgbToAppearanceAndBackOverTheCube) {
    int mismatches = 0;
    for (int r = 0; r <= 255; r += 3)
        for (int g = 0; g <= 255; g += 3)
            for (int b = 0; b <= 255; b += 3) {
                double J, ja, jb;
                RGBToJab(r, g, b, J, ja, jb);
                int32_t R, G, B;
                OutOfGamut = false;
                JabToRGB(J, ja, jb, R, G, B);
                mismatches += (R != r || G != g || B != b || OutOfGamut);
            }
    EXPECT_EQ(mismatches, 0);
}

// The levels' linear values follow a change of the source gamma at once.
TEST(ColorConversions, SourceGammaChangeTakesEffect) {
    struct Case {
        // Level 128 comes four times in a row under changing gammas, returning to 2.2, so a linear
        // value kept from an earlier gamma would show. With white at Y = 1, the Y of a grey equals
        // its linear value.
        double gamma;
        int32_t level;
    } cases[] = {{2.2, 128}, {1.0, 128}, {1.8, 128}, {2.2, 128}, {2.2, 0}, {1.0, 255}};
    for (const Case& c : cases) {
        SourceSpace.Gamma = {c.gamma, c.gamma, c.gamma};
        double X, Y, Z;
        RGBToXYZ(c.level, c.level, c.level, X, Y, Z);
        EXPECT_NEAR(Y, std::pow(c.level / 255.0, c.gamma), 1e-15) << c.gamma << " " << c.level;
    }
}

TEST(ColorConversions, LabEdgeCases) {
    const TTriple& n = SourceSpace.LabWhite;
    double L, a, b;
    XYZToLab(n[0], n[1], n[2], L, a, b);
    EXPECT_EQ(L, 100);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);

    // y = 0.008856 exactly takes the linear branch in L and in f.
    XYZToLab(0.008856 * n[0], 0.008856 * n[1], 0.008856 * n[2], L, a, b);
    // The two branches meet only nearly: 903.3 * 0.008856 = 7.99962, while 116 * cbrt(0.008856) -
    // 16 = 7.99959, so a tolerance of 1e-12 tells which one was taken.
    EXPECT_NEAR(L, 903.3 * 0.008856, 1e-12);
    EXPECT_NEAR(a, 0, 1e-12);

    double X, Y, Z;
    LabToXYZ(0, 0, 0, X, Y, Z);
    EXPECT_EQ((TTriple{X, Y, Z}), (TTriple{0, 0, 0}));

    // L = 5 lies below 8, in the linear part, so LabToXYZ has to choose that branch as well for
    // the values to return.
    struct Lab {
        double L, a, b;
    } samples[] = {{50, 20, -30}, {5, 1, 1}, {95, -10, 60}, {30, 40, 0}};
    for (const Lab& s : samples) {
        LabToXYZ(s.L, s.a, s.b, X, Y, Z);
        XYZToLab(X, Y, Z, L, a, b);
        EXPECT_NEAR(L, s.L, 1e-9);
        EXPECT_NEAR(a, s.a, 1e-9);
        EXPECT_NEAR(b, s.b, 1e-9);
        double J, ja, jb, L2, a2, b2;
        LabToJab(s.L, s.a, s.b, J, ja, jb);
        JabToLab(J, ja, jb, L2, a2, b2);
        EXPECT_NEAR(L2, s.L, 1e-9);
        EXPECT_NEAR(a2, s.a, 1e-9);
        EXPECT_NEAR(b2, s.b, 1e-9);
    }
}

TEST(ColorConversions, NormalisedCoordinates) {
    // Inputs come as J, a, b, but results as a, b, J. J maps by J / 50 - 1, so 50 gives 0 and 120
    // is cut to 1; a and b are divided by 180, so 90 gives 0.5. NaN becomes 0, and infinities go
    // to the ends of the range.
    struct Case {
        double J, a, b;
        double na, nb, nJ;
    } cases[] = {
        {120, 200, -200, 1, -1, 1},  {50, 0, 0, 0, 0, 0},      {0, -180, 90, -1, 0.5, -1},
        {NAN, NAN, 90, 0, 0.5, 0},   {-INFINITY, INFINITY, -INFINITY, 1, -1, -1},
    };
    for (const Case& c : cases) {
        double na, nb, nJ;
        NormaliseJab(c.J, c.a, c.b, na, nb, nJ);
        EXPECT_EQ(na, c.na) << c.J << " " << c.a << " " << c.b;
        EXPECT_EQ(nb, c.nb) << c.J << " " << c.a << " " << c.b;
        EXPECT_EQ(nJ, c.nJ) << c.J << " " << c.a << " " << c.b;
    }
    double X, Y, Z, na, nb, nJ;
    NormJabToXYZ(0.1, -0.2, 0.3, X, Y, Z);
    XYZToNormJab(X, Y, Z, na, nb, nJ);
    EXPECT_NEAR(na, 0.1, 1e-12);
    EXPECT_NEAR(nb, -0.2, 1e-12);
    EXPECT_NEAR(nJ, 0.3, 1e-12);
}

TEST(ColorConversions, BlackPointCompensation) {
    // Even a black point of 0 has a J above 0 under the paper's flare.
    PaperBlackPoint = {0, 0, 0};
    // nJ = -0.5 stands for J = 25, dark enough for the black point to shift it, though by less
    // than 0.1. The three values are changed in place, and the comparison through NormJabToXYZ
    // below depends on that.
    double na = 0.1, nb = -0.1, nJ = -0.5;
    CompensateBlackPoint(na, nb, nJ);
    EXPECT_NE(nJ, -0.5);
    EXPECT_NEAR(nJ, -0.5, 0.1);

    double X, Y, Z, X2, Y2, Z2;
    CompensatedNormJabToXYZ(0.1, -0.1, -0.5, X, Y, Z);
    NormJabToXYZ(na, nb, nJ, X2, Y2, Z2);
    EXPECT_EQ((TTriple{X, Y, Z}), (TTriple{X2, Y2, Z2}));

    // The white stays the white.
    na = 0.2, nb = 0.3, nJ = 1;
    CompensateBlackPoint(na, nb, nJ);
    EXPECT_DOUBLE_EQ(nJ, 1);
    EXPECT_DOUBLE_EQ(na, 0.2);
}

// A black point at or above the white divides by zero in the compensation;
// it is skipped, and the preview colours stay finite.
TEST(ColorConversions, BlackPointAtOrAboveTheWhiteIsNotSimulated) {
    SetDefaultMonitor();
    int32_t R0, G0, B0;
    PaperBlackPoint = {0, 0, 0};
    JabToMonitorRGB(40, 10, -10, R0, G0, B0);
    const TTriple& n = SourceSpace.LabWhite;
    for (double scale : {1.2, 2.0, 100.0}) {
        PaperBlackPoint = {n[0] * scale, n[1] * scale, n[2] * scale};
        double na = 0.1, nb = -0.1, nJ = -0.5;
        CompensateBlackPoint(na, nb, nJ);
        EXPECT_EQ(na, 0.1);
        EXPECT_EQ(nb, -0.1);
        EXPECT_EQ(nJ, -0.5);
        int32_t R, G, B;
        JabToMonitorRGB(40, 10, -10, R, G, B);
        for (int32_t v : {R, G, B}) {
            EXPECT_GE(v, 0);
            EXPECT_LE(v, 255);
        }
    }
}

TEST(ColorConversions, PaperWhiteWithoutUsableYKeepsTheDefault) {
    struct Case {
        const char* what;
        TTriple white;
        TTriple expected;
    } cases[] = {
        {"Y = 0", {0.9, 0.0, 0.8}, kDefaultPaperWhite},
        {"X = 0", {0.0, 1.0, 0.8}, kDefaultPaperWhite},
        {"not a number", {0.9, NAN, 0.8}, kDefaultPaperWhite},
        {"negative", {0.9, -1.0, 0.8}, kDefaultPaperWhite},
        {"usable, normalised to Y = 1", {0.45, 0.5, 0.4}, {0.9, 1.0, 0.8}},
    };
    for (const Case& c : cases) {
        PaperWhite = c.white;
        // SetupViewingConditions writes the white it settles on back into PaperWhite and hands it
        // to PaperViewing. Dividing {0.45, 0.5, 0.4} by its Y of 0.5 gives {0.9, 1, 0.8}.
        SetupViewingConditions();
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(PaperWhite[i], c.expected[i], 1e-15) << c.what;
        EXPECT_EQ(PaperViewing.White, PaperWhite) << c.what;
        for (double v : SourceSpace.J100PaperWhite) EXPECT_TRUE(std::isfinite(v)) << c.what;
    }
}

TEST(ColorConversions, MonitorGammaAndFlareWithoutUsableValues) {
    SetDefaultMonitor();
    int32_t R0, G0, B0;
    // These levels come from a usable description and are the measure for the fallbacks: a
    // replaced gamma must give the same preview colour, not merely a finite one.
    JabToMonitorRGB(60, 20, 10, R0, G0, B0);
    struct Case {
        const char* what;
        TTriple gammas;
    } cases[] = {{"zero", {0, 0, 0}}, {"negative", {-2, 2.2, 2.2}}, {"not a number", {2.2, NAN, 2.2}}};
    for (const Case& c : cases) {
        SetDefaultMonitor(c.gammas);
        EXPECT_EQ(MonitorSpace.Gamma, (TTriple{2.2, 2.2, 2.2})) << c.what;
        int32_t R, G, B;
        JabToMonitorRGB(60, 20, 10, R, G, B);
        EXPECT_EQ((std::array{R, G, B}), (std::array{R0, G0, B0})) << c.what;
    }
    SetDefaultMonitor({2.2, 2.2, 2.2}, {0.95, 0.0, 1.089});
    EXPECT_EQ(MonitorViewing.FlareWhite, kMonitorWhite);
    int32_t R, G, B;
    JabToMonitorRGB(60, 20, 10, R, G, B);
    EXPECT_EQ((std::array{R, G, B}), (std::array{R0, G0, B0}));
}

TEST(ColorConversions, MonitorLuminanceAndFlareWithoutUsableValues) {
    SetDefaultMonitor();
    // Taken from a usable description as the yardstick. FL and Aw are derived terms, so their
    // equality below shows that they were computed from the replaced luminance and flare, not from
    // the given ones.
    const TViewingConditions expected = MonitorViewing;
    int32_t R0, G0, B0;
    JabToMonitorRGB(60, 20, 10, R0, G0, B0);
    const struct {
        double LA, flare;
        const char* said;  // what the one line names
    } cases[] = {
        {0, 0.01, "adapting luminance 0 (now 80)"},
        {-5, 0.01, "adapting luminance -5 (now 80)"},
        {NAN, 0.01, "adapting luminance nan (now 80)"},
        {80, -0.2, "flare -0.2 (now 0.01)"},
        {0, -1, "adapting luminance 0 (now 80) flare -1 (now 0.01)"},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        SetMonitorColorSpace(kSrgbRed, kSrgbGreen, kSrgbBlue, {2.2, 2.2, 2.2}, kMonitorWhite,
                             kMonitorWhite, c.LA, c.flare);
        const std::string said = testing::internal::GetCapturedStderr();
        // The whole captured text is compared, so two bad values must share one line, and a second
        // message would fail the test.
        EXPECT_EQ(said, std::string("Display description: unusable ") + c.said + "\n");
        EXPECT_EQ(MonitorSpace.LA, 80) << c.said;
        EXPECT_EQ(MonitorSpace.Flare, 0.01) << c.said;
        EXPECT_EQ(MonitorViewing.LA, expected.LA) << c.said;
        EXPECT_EQ(MonitorViewing.Flare, expected.Flare) << c.said;
        EXPECT_EQ(MonitorViewing.FL, expected.FL) << c.said;
        EXPECT_EQ(MonitorViewing.Aw, expected.Aw) << c.said;
        int32_t R, G, B;
        JabToMonitorRGB(60, 20, 10, R, G, B);
        EXPECT_EQ((std::array{R, G, B}), (std::array{R0, G0, B0})) << c.said;
    }
    // Usable values are taken as they are, without a word.
    testing::internal::CaptureStderr();
    // A flare of 0 is a usable setting that means no stray light, whereas a luminance of 0 is
    // replaced.
    SetMonitorColorSpace(kSrgbRed, kSrgbGreen, kSrgbBlue, {2.2, 2.2, 2.2}, kMonitorWhite,
                         kMonitorWhite, 20, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(MonitorSpace.LA, 20);
    EXPECT_EQ(MonitorSpace.Flare, 0);
}

TEST(ColorConversions, MatrixInverseAndColourBytes) {
    const TMatrix3 inv = InvertMatrix3(SourceSpace.Matrix);
    const TTriple v = MatrixTimesVector3(inv, MatrixTimesVector3(SourceSpace.Matrix, {0.2, 0.5, 0.9}));
    EXPECT_NEAR(v[0], 0.2, 1e-14);
    EXPECT_NEAR(v[1], 0.5, 1e-14);
    EXPECT_NEAR(v[2], 0.9, 1e-14);
    // The second row is twice the first, so the matrix has no inverse and the result is all zeros.
    EXPECT_EQ(InvertMatrix3({1, 2, 3, 2, 4, 6, 0, 1, 0}), TMatrix3{});

    int32_t R, G, B;
    // The lowest byte is red and the third is blue, as in a Windows COLORREF, so 0x99 comes out as
    // R.
    ColorToRGBBytes(0x00336699, R, G, B);
    EXPECT_EQ((std::array{R, G, B}), (std::array{0x99, 0x66, 0x33}));
}

TEST(ColorConversions, JZeroIsComputedAsJ001) {
    int32_t R, G, B, R2, G2, B2;
    // JabToRGB goes through the inverse model, which lifts J to 0.01, so both calls must end at
    // the same levels.
    JabToRGB(0, 1, -1, R, G, B);
    JabToRGB(0.01, 1, -1, R2, G2, B2);
    EXPECT_EQ((std::array{R, G, B}), (std::array{R2, G2, B2}));
}

}  // namespace
}  // namespace zk350
