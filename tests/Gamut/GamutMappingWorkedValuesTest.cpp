// Gamut mappings whose results were worked out by hand from the formulas, on
// boundaries simple enough to do so: in the hue plane of 60 degrees (the
// centre of hue sector 3) the printer's boundary is the triangle white
// (0, 100), cusp (C 40, L 50), black (0, 10) and the mapped source's the
// triangle white, (80, 50), black (0, 0); every sector parameter is 0 unless
// a case sets it. Each case lists the figures of its working.
#include <gtest/gtest.h>

#include <cmath>

#include "Drivers/Gamut/GamutMapping.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/USEGMENT.h"
#include "GamutTestGrids.h"

namespace zk350 {
namespace {

const double kHue = SectorCentreHue(3);  // 60 degrees

void SetSectorParam(int k, double value) {
    for (TGMAHueSector& s : CurrentGMA.Sectors) s.Params[k] = value;
}

struct WorkedMapping : ::testing::Test {
    void SetUp() override {
        InitGMARecord(CurrentGMA);
        for (TGMAHueSector& s : CurrentGMA.Sectors)
            for (double& p : s.Params) p = 0;
        test::MakeCone(PrinterGamut, 40, 50);
        PrinterBlackL = 10;
        test::MakeCone(MappedSourceGamut, 80, 50);
        MappedSourceBlackL = 0;
        SourceBlackL = 5;
    }
};

TEST_F(WorkedMapping, Compression) {
    struct Case {
        const char* what;
        int method;
        double knee, spread, target;  // G1, P1, P2
        double J, C;                  // the colour, at 60 degrees
        double mappedJ, mappedC;
    } const cases[] = {
        // Focal point L 50. Ray (30, 20): d 36.0555, source crossing 46.5232,
        // printer crossing 31.3526, ratio 0.673913; x 0.775 above the knee
        // point 0.336957: y 0.830328, d 26.0330.
        {"above the knee", 0, 0.5, 0, 0, 70, 30, 64.440485, 21.660727},
        // Ray (10, 5): x 0.225 below the knee point 0.321429: kept.
        {"below the knee", 0, 0.5, 0, 0, 55, 10, 55, 10},
        // Cusp (25, 50): slopes 1.6 and -2. 75 / 30 lies above the white's
        // line only: focal point L 10, gw 22.2222, m 50.6866; d 71.5891,
        // source 76.9316, printer 62.8587, t 0.463788; x 0.796438 above the
        // knee point 0.278273: y 0.887184, d 61.4855.
        {"K Clip, above only", 1, 0.6, -0.5, 0, 75, 30, 65.826319, 25.765993},
        // 55 / 60 lies on the inner side of both lines: focal point on the
        // line through the cusp, L 46.4286; m 25.2538; d 60.6092, source
        // 70.4758, printer 38.8520, t 0.300699; x 0.781818 above the knee
        // point 0.180420: y 0.893514, d 37.4040.
        {"K Clip, both", 1, 0.6, -0.5, 0, 55, 60, 51.718299, 37.028091},
    };
    for (const Case& c : cases) {
        CurrentGMA.Method = c.method;
        CurrentGMA.Global[1] = c.knee;
        SetSectorParam(1, c.spread);
        SetSectorParam(2, c.target);
        double J = c.J, a = c.C * std::cos(kHue), b = c.C * std::sin(kHue);
        CompressToPrinterGamut(J, a, b);
        EXPECT_NEAR(J, c.mappedJ, 1e-4) << c.what;
        EXPECT_NEAR(std::hypot(a, b), c.mappedC, 1e-4) << c.what;
        EXPECT_NEAR(std::atan2(b, a), kHue, 1e-9) << c.what;
    }
}

TEST_F(WorkedMapping, ElevationBending) {
    struct Case {
        double L, C, bend;  // P6
        double bentL, bentC;
    } const cases[] = {
        // e0 45 degrees, R 42.4264, w 0.773652, t 0.75, g 1.2, q 0.7875,
        // t' 0.758488.
        {80, 30, 0.2, 80.789219, 29.189450},
        // Below L 50: e0 -18.4349 degrees, R 63.2456, w 0.450750, t 0.397584,
        // g 0.6, q 0.301779, t' 0.344963.
        {30, 60, -0.4, 20.399030, 55.890809},
        // Neutral: w 1, nothing moves.
        {80, 0, 0.6, 80, 0},
        // g 1 (P6 0): q = t, nothing moves.
        {70, 45, 0, 70, 45},
    };
    for (const Case& c : cases) {
        SetSectorParam(6, c.bend);
        double L = c.L, C = c.C;
        BendElevation(L, C, kHue);
        EXPECT_NEAR(L, c.bentL, 1e-6) << c.L << " " << c.C;
        EXPECT_NEAR(C, c.bentC, 1e-6) << c.L << " " << c.C;
        // The bend is a rotation about (0, 50).
        EXPECT_NEAR(std::hypot(C, L - 50), std::hypot(c.C, c.L - 50), 1e-9);
    }
}

TEST_F(WorkedMapping, LightnessAndChroma) {
    LCMapEnabled = true;
    struct Case {
        const char* what;
        double gamma, brightness, bend, skew, spread, widen;  // G5, G4, P6, P3, P4, P5
        double J, C;
        double adjustedJ, adjustedC;
    } const cases[] = {
        // Gamma 0 is exponent 1: J stays 60. Saturation 0.7 gives C 28, r 0.56;
        // curve at 0.578947 is 0.580972, s 0.080972, times 1.28 for P4 0.5:
        // J 55 + 90 s = 64.3279, then + 0.25 x 28 x 0.2 = 65.7279;
        // C 28 x (1 + 0.3 x 28 / 180).
        {"gamma 0", 0.0, 0.5, 0, 0.2, 0.5, 0.3, 60, 20, 65.727935, 29.306667},
        // Gamma 0.38: exponent 0.82, J 5 + 95 x (55 / 95)^0.82 = 65.6859;
        // curve 0.642358, s 0.182218 with P4, J 71.3996 + 1.4.
        {"gamma 0.38", 0.38, 0.5, 0, 0.2, 0.5, 0.3, 60, 20, 72.799605, 29.306667},
        // Bend 0.2 first: (L 60, C 20) goes to (60.3583, 19.8168), chroma
        // 27.7436 after saturation; brightness 0.3 puts the curve's foot at
        // 15: curve at 0.533627 is 0.534489, J 55 + 90 x 0.034489.
        {"bend and brightness", 0.0, 0.3, 0.2, 0, 0, 0, 60, 20, 58.103988, 27.743554},
    };
    for (const Case& c : cases) {
        CurrentGMA.Global[2] = 0.44;  // contrast
        CurrentGMA.Global[3] = 0.7;   // saturation
        CurrentGMA.Global[4] = c.brightness;
        CurrentGMA.Global[5] = c.gamma;
        SetSectorParam(6, c.bend);
        SetSectorParam(3, c.skew);
        SetSectorParam(4, c.spread);
        SetSectorParam(5, c.widen);
        double J = c.J, C = c.C;
        AdjustLightnessChroma(J, C, kHue);
        EXPECT_NEAR(J, c.adjustedJ, 1e-6) << c.what;
        EXPECT_NEAR(C, c.adjustedC, 1e-6) << c.what;
    }
}

}  // namespace
}  // namespace zk350
