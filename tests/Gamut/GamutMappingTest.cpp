#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Drivers/Gamut/GMA_MULTIPOLY_CALC.h"
#include "Drivers/Gamut/GamutMapping.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/USEGMENT.h"
#include "GamutTestGrids.h"

namespace zk350 {
namespace {

constexpr double kPi = kGbdPi;
constexpr double kTwoPi = kGbdTwoPi;
constexpr double kDeg = kPi / 180;

void SetSectorParam(int k, double value) {
    for (TGMAHueSector& s : CurrentGMA.Sectors) s.Params[k] = value;
}

struct Colour {
    double J, a, b;
};

// A printer gamut inside a larger source gamut, both ellipsoids about L 50
// whose poles are white (100) and their black, as the boundary walk has them.
struct GamutMapping : ::testing::Test {
    static constexpr double kPrinterC = 55, kPrinterTop = 50, kPrinterBottom = 40;
    void SetUp() override {
        test::MakeEllipsoid(PrinterGamut, kPrinterC, kPrinterTop, kPrinterBottom);
        PrinterBlackL = float(50 - kPrinterBottom);
        test::MakeEllipsoid(SourceGamut, 85, 50, 45);
        SourceBlackL = 5;
        test::MakeEllipsoid(MappedSourceGamut, 85, 50, 45);
        MappedSourceBlackL = 5;
    }
    // (C / rc)^2 + ((L - 50) / rl)^2 of the printer ellipsoid: 1 on it.
    static double PrinterScale(const Colour& c) {
        const double C = std::hypot(c.a, c.b), y = c.J - 50;
        const double rl = y >= 0 ? kPrinterTop : kPrinterBottom;
        return std::sqrt((C / kPrinterC) * (C / kPrinterC) + (y / rl) * (y / rl));
    }
    static Colour Compressed(Colour c) {
        CompressToPrinterGamut(c.J, c.a, c.b);
        return c;
    }
    static Colour Mapped(Colour c) {
        ApplyGMA(c.J, c.a, c.b);
        return c;
    }
    static Colour AtHue(double J, double C, double hue) {
        return {J, C * std::cos(hue), C * std::sin(hue)};
    }
};

TEST_F(GamutMapping, HueSectorParamInterpolatesRoundTheCircle) {
    for (int n = 0; n < 12; ++n) CurrentGMA.Sectors[n].Params[3] = n + 1;
    const auto& s = CurrentGMA.Sectors;
    EXPECT_EQ(HueSectorParam(3, s[4].Angle), 5.0);
    EXPECT_EQ(HueSectorParam(3, s[0].Angle), 1.0);
    EXPECT_DOUBLE_EQ(HueSectorParam(3, (s[4].Angle + s[5].Angle) / 2), 5.5);
    // Hue 0 lies between sector 11 (336.81 degrees) and sector 0 (6.97 degrees).
    const double t = 23.19 / (23.19 + 6.97);
    EXPECT_NEAR(HueSectorParam(3, 0.0), 12 + t * (1 - 12), 1e-9);
    EXPECT_DOUBLE_EQ(HueSectorParam(3, -0.1), HueSectorParam(3, kTwoPi - 0.1));
    EXPECT_DOUBLE_EQ(HueSectorParam(3, 7.0), HueSectorParam(3, 7.0 - kTwoPi));
    EXPECT_EQ(HueSectorParam(3, 20.0), 0.0);  // more than a turn off: no interval
    EXPECT_EQ(HueSectorParam(10, 1.0), 0.0);
    EXPECT_EQ(HueSectorParam(-1, 1.0), 0.0);
}

TEST_F(GamutMapping, FocalLightnessAndContrastCurve) {
    for (double L : {0.0, 30.0, 50.0, 99.0, 120.0}) EXPECT_EQ(FocalLightness(1.0, L), 50.0) << L;
    SetSectorParam(2, 0.2);  // centre 60
    SetSectorParam(1, 0.3);  // spread 15
    EXPECT_NEAR(FocalLightness(1.0, 10), 45, 1e-12);
    EXPECT_NEAR(FocalLightness(1.0, 70), 70, 1e-12);
    EXPECT_NEAR(FocalLightness(1.0, 90), 75, 1e-12);

    CurrentGMA.Global[2] = 0.44;  // c = 0.11
    const double xs[][2] = {{0, 0}, {0.11, 0.1}, {0.5, 0.5}, {0.89, 0.9}, {1, 1}, {1.3, 1}, {-1, 0}};
    for (const auto& x : xs) EXPECT_NEAR(ContrastCurve(x[0]), x[1], 1e-12) << x[0];
    // A contrast of 2 leaves no middle piece: the curve jumps at 0.5 and is 0.5 there.
    CurrentGMA.Global[2] = 2.0;
    EXPECT_EQ(ContrastCurve(0.5), 0.5);
    EXPECT_NEAR(ContrastCurve(0.4), 0.08, 1e-12);
    EXPECT_NEAR(ContrastCurve(0.6), 0.92, 1e-12);
}

TEST_F(GamutMapping, LightnessAndChromaStageFollowsLCMapEnabled) {
    const Colour c = AtHue(30, 20, 1.0);
    double J = c.J, C = 20;
    LCMapEnabled = false;
    AdjustLightnessChroma(J, C, 1.0);
    EXPECT_EQ(J, 30.0);
    EXPECT_EQ(C, 20.0);
    // With the stage off a colour changes only through the compression.
    const Colour off = Mapped(c), compressedOnly = Compressed(c);
    EXPECT_NEAR(off.J, compressedOnly.J, 1e-9);
    EXPECT_NEAR(off.a, compressedOnly.a, 1e-9);
    EXPECT_NEAR(off.b, compressedOnly.b, 1e-9);

    LCMapEnabled = true;
    AdjustLightnessChroma(J, C, 1.0);
    EXPECT_GT(std::fabs(J - 30.0), 0.5);
    const Colour on = Mapped(c);
    EXPECT_GT(std::fabs(on.J - off.J), 0.5);
    // The stage maps the source's black onto the printer's and white onto white.
    J = SourceBlackL, C = 0;
    CurrentGMA.Global[4] = 0.5;  // brightness: the curve starts at the source black
    AdjustLightnessChroma(J, C, 0.0);
    EXPECT_NEAR(J, PrinterBlackL, 1e-9);
    J = 100, C = 0;
    AdjustLightnessChroma(J, C, 0.0);
    EXPECT_NEAR(J, 100, 1e-9);
}

TEST_F(GamutMapping, BelowTheKneeAColourMapsToItself) {
    LCMapEnabled = false;
    for (double hue = -3.0; hue < 3.2; hue += 0.4)
        for (double phi = -1.2; phi <= 1.2; phi += 0.3) {
            // Well inside the printer's boundary: a third of its distance.
            const double dP = BoundaryDistanceOnLine(PrinterGamut, hue, phi, 10, 50, PrinterBlackL);
            const double d = dP / 3;
            const Colour c = AtHue(50 + d * std::sin(phi), d * std::cos(phi), hue);
            const Colour m = Mapped(c);
            EXPECT_NEAR(m.J, c.J, 1e-9) << hue << " " << phi;
            EXPECT_NEAR(m.a, c.a, 1e-9) << hue << " " << phi;
            EXPECT_NEAR(m.b, c.b, 1e-9) << hue << " " << phi;
        }
}

TEST_F(GamutMapping, SourceBoundaryLandsOnThePrinterBoundary) {
    for (double hue : {0.3, 2.0, -2.5})
        for (double phi : {-0.9, -0.2, 0.0, 0.6, 1.1}) {
            const double dS = BoundaryDistanceOnLine(MappedSourceGamut, hue, phi, 10, 50, 5);
            const double dP = BoundaryDistanceOnLine(PrinterGamut, hue, phi, 10, 50, PrinterBlackL);
            ASSERT_LT(dP, dS);
            const Colour m = Compressed(AtHue(50 + dS * std::sin(phi), dS * std::cos(phi), hue));
            EXPECT_NEAR(std::hypot(std::hypot(m.a, m.b), m.J - 50), dP, 1e-6) << hue << " " << phi;
            EXPECT_NEAR(std::atan2(m.J - 50, std::hypot(m.a, m.b)), phi, 1e-9);
        }
}

TEST_F(GamutMapping, InsideThePrinterGamutOnlyTheHueShiftApplies) {
    // A source gamut smaller than the printer's: nothing is compressed.
    test::MakeSphere(MappedSourceGamut, 30);
    SetSectorParam(0, 0.2);  // 10 degrees
    const Colour c = AtHue(60, 25, 1.0);
    const Colour m = Compressed(c);
    EXPECT_NEAR(m.J, 60, 1e-9);
    EXPECT_NEAR(std::hypot(m.a, m.b), 25, 1e-9);
    EXPECT_NEAR(std::atan2(m.b, m.a), 1.0 + 10 * kDeg, 1e-9);
}

TEST_F(GamutMapping, StartStateSourceGamutClipsWithoutTheKnee) {
    ResetGamutGrid(MappedSourceGamut, 0.0f);
    PrinterBlackL = float(50 - kPrinterBottom);
    MappedSourceBlackL = 0;
    const double hue = 0.8, phi = 0.3;
    const double dP = BoundaryDistanceOnLine(PrinterGamut, hue, phi, 10, 50, PrinterBlackL);
    const Colour beyond = Compressed(AtHue(50 + 2 * dP * std::sin(phi), 2 * dP * std::cos(phi), hue));
    EXPECT_NEAR(std::hypot(std::hypot(beyond.a, beyond.b), beyond.J - 50), dP, 1e-6);
    const double inside = 0.95 * dP;  // above the knee, still kept
    const Colour in = Compressed(AtHue(50 + inside * std::sin(phi), inside * std::cos(phi), hue));
    EXPECT_NEAR(std::hypot(std::hypot(in.a, in.b), in.J - 50), inside, 1e-9);
}

TEST_F(GamutMapping, EveryMappedColourLiesInsideThePrinterBoundary) {
    LCMapEnabled = true;
    MapSourceGamut();
    struct Setting {
        const char* what;
        int method;
        double hueShift, spread, target;
    };
    const Setting settings[] = {
        {"default method", 0, 0.0, 0.0, 0.0},
        {"focal range and hue shift", 0, 0.3, 0.4, -0.1},
        {"K Clip", 1, 0.0, 0.0, 0.0},
        {"K Clip with a cusp", 1, -0.2, -0.2, 0.1},
    };
    for (const Setting& s : settings) {
        CurrentGMA.Method = s.method;
        SetSectorParam(0, s.hueShift);
        SetSectorParam(1, s.spread);
        SetSectorParam(2, s.target);
        double worst = 0;
        for (double J = 0; J <= 100; J += 5)
            for (double a = -120; a <= 120; a += 12)
                for (double b = -120; b <= 120; b += 12) {
                    const Colour m = Mapped({J, a, b});
                    ASSERT_TRUE(std::isfinite(m.J) && std::isfinite(m.a) && std::isfinite(m.b))
                        << s.what << " " << J << " " << a << " " << b;
                    worst = std::max(worst, PrinterScale(m));
                }
        // The boundary's edges lie inside the ellipsoid; the walk's tolerance
        // of 0.1 across a ray allows about a tenth more.
        EXPECT_LE(worst, 1.003) << s.what;
        EXPECT_GT(worst, 0.9) << s.what;  // and colours do reach the boundary
    }
}

TEST_F(GamutMapping, KClipEdgeCases) {
    CurrentGMA.Method = 1;
    SetSectorParam(0, 0.5);
    // Chroma below 1 bypasses K Clip, the hue shift included.
    const Colour grey = AtHue(40, 0.5, 2.0);
    const Colour g = Compressed(grey);
    EXPECT_EQ(g.J, grey.J);
    EXPECT_EQ(g.a, grey.a);
    EXPECT_EQ(g.b, grey.b);

    // Cusp chroma 1 at lightness 50 with both gamuts at their start (every
    // cell at the centre): the printer distance is floored at 1, the cusp
    // distance m is 1, and a colour of chroma 1 at the cusp's lightness sits
    // exactly there, so the squeeze would be 0 / 0.
    SetSectorParam(0, 0.0);
    SetSectorParam(1, -1.0);
    SetSectorParam(2, 0.0);
    ResetGamutGrid(PrinterGamut, 0.0f);
    ResetGamutGrid(MappedSourceGamut, 0.0f);
    PrinterBlackL = 10;
    for (const Colour c : {Colour{50, 1, 0}, Colour{50, 0, 1}, Colour{50, 7, 0}}) {
        const Colour m = Compressed(c);
        ASSERT_TRUE(std::isfinite(m.J) && std::isfinite(m.a) && std::isfinite(m.b));
        const double expectedC = std::min(1.0, std::hypot(c.a, c.b));
        EXPECT_NEAR(m.J, 50, 1e-9);
        EXPECT_NEAR(std::hypot(m.a, m.b), expectedC, 1e-9);
    }
    // Below the black's line only, lighter than 98: the colour loses its
    // chroma and keeps its lightness (a cusp just under white, chroma 1).
    SetSectorParam(2, 0.995);
    const Colour w = Compressed(AtHue(99, 3, 1.0));
    EXPECT_EQ(w.J, 99);
    EXPECT_EQ(w.a, 0);
    EXPECT_EQ(w.b, 0);
}

TEST_F(GamutMapping, LargeHueShiftsAndOddColoursStayInsideTheGrid) {
    LCMapEnabled = true;
    for (double shift : {-5.0, 5.0, 40.0})
        for (int method : {0, 1}) {
            SetSectorParam(0, shift);
            CurrentGMA.Method = method;
            for (double hue = -3.1; hue < 3.2; hue += 0.2) {
                const Colour m = Mapped(AtHue(55, 70, hue));
                EXPECT_TRUE(std::isfinite(m.J) && std::isfinite(m.a)) << shift << " " << hue;
                EXPECT_LE(PrinterScale(m), 1.01) << shift << " " << hue;
            }
        }
    Colour nan{std::numeric_limits<double>::quiet_NaN(), 10, 10};
    ApplyGMA(nan.J, nan.a, nan.b);  // reads only cells of the grid
}

TEST_F(GamutMapping, MapSourceGamutAppliesTheFirstStageToEveryCell) {
    for (int i = 0; i < 21; ++i)
        for (int j = 0; j < 21; ++j) MappedSourceGamut.Cell(i, j).Count = 7;
    LCMapEnabled = false;
    MapSourceGamut();
    EXPECT_EQ(MappedSourceBlackL, SourceBlackL);
    for (int i = 0; i < 21; i += 4)
        for (int j = 0; j < 21; j += 4) {
            const TGamutCell& s = SourceGamut.Cell(i, j);
            const TGamutCell& m = MappedSourceGamut.Cell(i, j);
            EXPECT_EQ(m.Count, 7);
            EXPECT_EQ(m.Hue, s.Hue);
            EXPECT_EQ(m.Elevation, s.Elevation);
            EXPECT_NEAR(m.L, s.L, 1e-4);
            EXPECT_NEAR(m.A, s.A, 1e-4);
            EXPECT_NEAR(m.B, s.B, 1e-4);
        }

    LCMapEnabled = true;
    SetSectorParam(6, 0.4);
    SetSectorParam(5, 0.3);
    MapSourceGamut();
    const TGamutCell& s = SourceGamut.Cell(5, 14);
    const TGamutCell& m = MappedSourceGamut.Cell(5, 14);
    const TSpherical sp = LabToSpherical(s.L, s.A, s.B);
    double L = s.L, C = sp.Radius * std::cos(sp.Elevation);
    AdjustLightnessChroma(L, C, sp.Hue);
    EXPECT_NEAR(m.L, L, 1e-4);
    EXPECT_NEAR(m.A, C * std::cos(sp.Hue), 1e-4);
    EXPECT_NEAR(m.B, C * std::sin(sp.Hue), 1e-4);
    EXPECT_NEAR(m.Radius, std::sqrt((L - 50) * (L - 50) + C * C), 1e-4);
    double black = SourceBlackL, zero = 0;
    AdjustLightnessChroma(black, zero, 0.0);
    EXPECT_FLOAT_EQ(MappedSourceBlackL, float(black));
}

TEST(GamutPolynomials, EvalPoly444AndFreeTables) {
    TPolyCoefficients c{};
    c[0] = 2;           // constant
    c[1] = 3;           // x
    c[4 * 2] = 5;       // y^2
    c[16 * 3 + 1] = 7;  // z^3 x
    EXPECT_DOUBLE_EQ(EvalPoly444(c, 0, 0, 0), 2);  // 0^0 is 1
    EXPECT_DOUBLE_EQ(EvalPoly444(c, 2, 3, 0.5), 2 + 6 + 45 + 7 * 0.125 * 2);
    EXPECT_EQ(PolyTables[0][0], nullptr);
    PolyTables[1][255] = std::make_unique<TPolyCoefficients>();
    FreePolyTables();
    EXPECT_EQ(PolyTables[1][255], nullptr);
}

}  // namespace
}  // namespace zk350
