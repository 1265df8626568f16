/*
 * Checks the colour appearance model in both directions, from XYZ to J, a, b and back, against
 * fixed values, by round trips and against the batch versions. The conversion tests first get a
 * TViewingConditions filled by InitViewingConditions and pass it along with each colour. XYZ is
 * scaled so that white has Y = 1, while J runs to 100. The start-up and round-trip tests read the
 * shared SourceViewing and PaperViewing records; other conversions use local ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Drivers/Gamut/CIECAM97.h"
#include "Drivers/Gamut/COLOR_CONVERSIONS.h"

namespace zk350 {
namespace {

constexpr TTriple kWhite = {0.95, 1.0, 1.09};
constexpr TTriple kD50 = {0.9642, 1.0, 0.8249};

// Fixes the adapting luminance at 80 and the reference luminance at 0. The reference comes into
// play when the surround is 0, which asks InitViewingConditions to choose the surround from the
// two luminances.
TViewingConditions Condition(double flare, int32_t surround = 3, double Yb = 0.2,
                             TTriple white = kWhite, TTriple flareWhite = kWhite) {
    TViewingConditions vc;
    InitViewingConditions(vc, surround, white, Yb, 80, 0, flare, flareWhite);
    return vc;
}

void ExpectTriple(const TTriple& got, const TTriple& want, double tol, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tol) << what << " component " << i;
}

// Flare adds light to the colour, so black keeps a J of 4.774 with it and falls to exactly 0
// without it. The white's a and b stay off zero because adaptation to it is incomplete, though its
// J is 100.
TEST(CIECAM97, ForwardValuesUnderTheExampleCondition) {
    struct Case {
        const char* what;
        double flare;
        TTriple xyz;
        TTriple jab;
        double tol;
    } cases[] = {
        {"white with incomplete adaptation", 0.01, kWhite, {100, -0.513, -0.308}, 5e-4},
        {"black with flare", 0.01, {0, 0, 0}, {4.774, -0.155, -0.093}, 5e-4},
        {"black without flare", 0.0, {0, 0, 0}, {0, 0, 0}, 0.0},
    };
    for (const Case& c : cases) ExpectTriple(CAM97sForward(Condition(c.flare), c.xyz), c.jab, c.tol, c.what);
    EXPECT_NEAR(CAM97sForward(Condition(0.01), kWhite)[0], 100.0, 1e-12);
    EXPECT_EQ(CAM97sForward(Condition(0.0), kWhite)[0], 100.0);
}

// The white itself has a = -0.513 and b = -0.308 here, so J = 100 with a = b = 0 belongs to a
// slightly different XYZ. The last check confirms the inverse by sending that XYZ forward again.
TEST(CIECAM97, InverseOfTheWhiteLightnessIsNotTheWhite) {
    const TViewingConditions vc = Condition(0.01);
    const TTriple xyz = CAM97sInverse(vc, {100, 0, 0});
    EXPECT_GT(std::fabs(xyz[0] - kWhite[0]) + std::fabs(xyz[2] - kWhite[2]), 1e-4);
    ExpectTriple(CAM97sForward(vc, xyz), {100, 0, 0}, 1e-9, "J100 point");
}

// The inverse raises J to 0.01 before using it, so 0 and -5 must give the very same numbers as
// 0.01, which is why the comparison is exact.
TEST(CIECAM97, InverseTreatsJZeroAsJ001) {
    const TViewingConditions vc = Condition(0.01);
    for (const TTriple& ab : {TTriple{0, 0, 0}, TTriple{0, 3, -2}}) {
        EXPECT_EQ(CAM97sInverse(vc, {0, ab[1], ab[2]}), CAM97sInverse(vc, {0.01, ab[1], ab[2]}));
        EXPECT_EQ(CAM97sInverse(vc, {-5, ab[1], ab[2]}), CAM97sInverse(vc, {0.01, ab[1], ab[2]}));
    }
}

TEST(CIECAM97, HueEccentricityTable) {
    // Eccentricity runs in straight lines between the values at 20.14, 90, 164.25 and 237.53
    // degrees, with 0.8565 at both 0 and 360. The last cases are midpoints: 55.07 lies half way
    // from 20.14 to 90, so it gives (0.8 + 0.7) / 2 = 0.75.
    struct Case {
        double h, e;
    } cases[] = {
        {0, 0.8565},       {20.14, 0.8},       {90, 0.7},       {164.25, 1.0},
        {237.53, 1.2},     {359.999999, 0.8565}, {360, 0.8565}, {10.07, (0.8565 + 0.8) / 2},
        {55.07, 0.75},     {127.125, 0.85},    {200.89, 1.1},   {298.765, (1.2 + 0.8565) / 2},
    };
    for (const Case& c : cases) EXPECT_NEAR(HueEccentricity(c.h), c.e, 1e-7) << "h = " << c.h;
}

TEST(CIECAM97, HueAngleAgreesWithTheLibrary) {
    // Signed zeros and tiny values probe the edges of the quadrants. For {-2, -0.0} atan2 gives
    // -180, which the shift by 360 turns into 180. Squaring 1e-300 would underflow to 0, yet the
    // angle must still be 45.
    const double points[][2] = {{1, 0},   {0, 1},    {-1, 0},  {0, -1},  {1, 1},      {-1, 1},
                                {-1, -1}, {1, -1},   {3, 0.2}, {0.2, 3}, {-0.7, 0.5}, {-1e-12, -5},
                                {2, -0.0}, {-2, -0.0}, {0.66, 1}, {1, 0.66}, {1e-300, 1e-300}};
    for (const auto& p : points) {
        double want = std::atan2(p[1], p[0]) * 180 / M_PI;
        if (want < 0) want += 360;
        EXPECT_NEAR(HueAngleDegrees(p[0], p[1]), want, 1e-12) << p[0] << ", " << p[1];
    }
    EXPECT_EQ(HueAngleDegrees(0, 0), 0);
}

// Inverse then forward in every direction, through both sides of the inverse's
// |a| against |b| cases and the floor on the saturation denominator.
TEST(CIECAM97, InverseThenForwardInEveryDirection) {
    const TViewingConditions vc = Condition(0.01);
    double worst = 0;
    for (double J : {5.0, 50.0, 95.0})
        for (double C : {0.01, 0.5, 20.0, 45.0})
            for (int step = 0; step < 48; ++step) {
                const double h = step * 7.5 * M_PI / 180;
                const TTriple jab = {J, C * std::cos(h), C * std::sin(h)};
                const TTriple back = CAM97sForward(vc, CAM97sInverse(vc, jab));
                for (int i = 0; i < 3; ++i) worst = std::max(worst, std::fabs(back[i] - jab[i]));
            }
    EXPECT_LE(worst, 1e-9);
}

TEST(CIECAM97, SurroundTableAndAutomaticChoice) {
    struct Row {
        int32_t surround;
        double c, Nc, F;
    } rows[] = {{1, 0.525, 0.8, 0.9}, {2, 0.59, 0.95, 0.9}, {3, 0.69, 1.0, 1.0},
                {4, 0.41, 0.8, 0.9},  {5, 0.69, 1.0, 1.0},  {-1, 0.69, 1.0, 1.0}};
    for (const Row& r : rows) {
        const TViewingConditions vc = Condition(0.01, r.surround);
        EXPECT_EQ(vc.C, r.c) << r.surround;
        EXPECT_EQ(vc.Nc, r.Nc) << r.surround;
        EXPECT_EQ(vc.F, r.F) << r.surround;
    }
    EXPECT_EQ(CAM97sForward(Condition(0.01, 5), {0.3, 0.2, 0.1}),
              CAM97sForward(Condition(0.01, 3), {0.3, 0.2, 0.1}));

    // The choice follows LA / reference: 1.99 / 200 = 0.00995 gives 1, 2 / 200 = 0.01 already
    // gives 2, and 20 / 100 = 0.2 gives 3. An adapting luminance of 0 or 1e-11 also gives 3,
    // however small the ratio.
    struct Ratio {
        double LA, reference;
        int32_t surround;
    } ratios[] = {{0, 0, 3}, {1e-11, 5, 3}, {1, 200, 1}, {1.99, 200, 1},
                  {2, 200, 2}, {10, 100, 2}, {20, 100, 3}, {80, 20, 3}};
    for (const Ratio& r : ratios)
        EXPECT_EQ(SurroundFromRatio(r.LA, r.reference), r.surround) << r.LA << " / " << r.reference;
    TViewingConditions vc;
    // Surround 0 asks for the automatic choice: 1 / 200 = 0.005 selects 1, and the record keeps
    // the chosen number in place of 0.
    InitViewingConditions(vc, 0, kWhite, 0.2, 1, 200, 0, kWhite);
    EXPECT_EQ(vc.Surround, 1);
}

// The model raises the reciprocal of N to a power, so a background of 0 would divide by zero.
// Backgrounds of 0 and -1 are therefore lifted to 0.005, while a usable 0.3 stays as given.
TEST(CIECAM97, BackgroundLuminanceFloor) {
    EXPECT_EQ(Condition(0.01, 3, 0.0).Yb, 0.005);
    EXPECT_EQ(Condition(0.01, 3, 0.0).N, 0.005);
    EXPECT_EQ(Condition(0.01, 3, -1.0).N, 0.005);
    EXPECT_EQ(Condition(0.01, 3, 0.3).Yb, 0.3);
}

TEST(CIECAM97, DefaultsAtStartUp) {
    InitCIECAM97Defaults();
    for (const TViewingConditions* vc : {&SourceViewing, &PaperViewing, &MonitorViewing}) {
        EXPECT_EQ(vc->White, kD50);
        EXPECT_EQ(vc->FlareWhite, kD50);
        EXPECT_EQ(vc->LA, 33);
        EXPECT_EQ(vc->Flare, 0);
        EXPECT_EQ(vc->Yb, 0.2);
        EXPECT_EQ(vc->Surround, 3);
    }
}

// Forward then inverse over a dense sample of the RGB cube, under the
// conditions the module uses.
TEST(CIECAM97, RoundTripOverTheRgbCube) {
    TViewingConditions monitor;
    InitViewingConditions(monitor, 3, {0.95, 1.0, 1.089}, 0.2, 80, 0, 0.01, {0.95, 1.0, 1.089});
    const TViewingConditions* conditions[] = {&SourceViewing, &PaperViewing, &monitor};
    int checked = 0;
    for (const TViewingConditions* vc : conditions) {
        double worst = 0;
        for (int r = 0; r <= 255; r += 5)
            for (int g = 0; g <= 255; g += 5)
                for (int b = 0; b <= 255; b += 5) {
                    double X, Y, Z;
                    RGBToXYZ(r, g, b, X, Y, Z);
                    const TTriple jab = CAM97sForward(*vc, {X, Y, Z});
                    // The inverse lifts a J below 0.01 to 0.01, so such a colour cannot come back
                    // to its XYZ. Black without flare, with J = 0, is one.
                    if (jab[0] < 0.01) continue;
                    const TTriple back = CAM97sInverse(*vc, jab);
                    worst = std::max({worst, std::fabs(back[0] - X), std::fabs(back[1] - Y),
                                      std::fabs(back[2] - Z)});
                    ++checked;
                }
        EXPECT_LE(worst, 1e-12);
    }
    // 52 levels per channel give 140608 colours per condition. The lower bound of 375000 in all
    // shows that skipping dark colours has not emptied the check.
    EXPECT_GT(checked, 3 * 50 * 50 * 50);
}

// Values from files that would divide by zero get stand-ins (D50 for the
// white, the white for the flare colour) and give finite results.
TEST(CIECAM97, UnusableWhitesGetStandIns) {
    // The third white is solved to make one adaptation response vanish: 0.8562 X + 0.3372 Y -
    // 0.1934 Z = 0 with Y = Z = 1 gives an X of about -0.168. Its Y is usable, so a test of Y
    // alone would let it through.
    struct Case {
        const char* what;
        TTriple white, flareWhite;
        TTriple expectWhite, expectFlareWhite;
    } cases[] = {
        {"white Y = 0", {0.95, 0.0, 1.09}, kWhite, kD50, kWhite},
        {"white not a number", {NAN, 1.0, 1.09}, kWhite, kD50, kWhite},
        {"white with a zero adaptation response", {0.3372 / 0.8562 * -1.0 + 0.1934 / 0.8562, 1.0, 1.0},
         kWhite, kD50, kWhite},
        {"flare white Y = 0", kWhite, {0.95, 0.0, 1.09}, kWhite, kWhite},
        {"flare white Y < 0", kWhite, {0.95, -1.0, 1.09}, kWhite, kWhite},
    };
    for (const Case& c : cases) {
        const TViewingConditions vc = Condition(0.01, 3, 0.2, c.white, c.flareWhite);
        EXPECT_EQ(vc.White, c.expectWhite) << c.what;
        EXPECT_EQ(vc.FlareWhite, c.expectFlareWhite) << c.what;
        const TTriple jab = CAM97sForward(vc, {0.3, 0.4, 0.2});
        const TTriple xyz = CAM97sInverse(vc, jab);
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(std::isfinite(jab[i])) << c.what;
            EXPECT_NEAR(xyz[i], (TTriple{0.3, 0.4, 0.2})[i], 1e-12) << c.what;
        }
    }
}

// The batch road converts several colours per vector: it must give the
// single-colour results to rounding, NaN where they give NaN, over a dense
// sample and the inputs the model guards against; a last group of fewer
// than four colours and conversion in place included.
TEST(CIECAM97, BatchAgreesWithOneColourAtATime) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    std::vector<TTriple> xyz;
    for (int r = 0; r <= 255; r += 15)
        for (int g = 0; g <= 255; g += 15)
            for (int b = 0; b <= 255; b += 15) {
                double X, Y, Z;
                RGBToXYZ(r, g, b, X, Y, Z);
                xyz.push_back({X, Y, Z});
            }
    const TTriple oddXYZ[] = {{0, 0, 0},        {-0.1, 0.2, 0.3},   {-1, -1, -1},     {kNaN, 0.5, 0.5},
                              {0.5, kInf, 0.5}, {1e-310, 0, 1e-310}, {1e300, 1, 1},   {2, 2, 2},
                              {0.3, 0.3, -0.3}};
    xyz.insert(xyz.end(), std::begin(oddXYZ), std::end(oddXYZ));
    const TTriple oddJab[] = {{0, 0, 0},         {-5, 3, -2},       {50, 0, 0},      {50, 1e-11, -1e-11},
                              {50, -1e-11, 0},   {kNaN, 1, 1},      {50, kNaN, 1},   {50, 1, kInf},
                              {100, 200, -300},  {150, -80, 60},    {1e-300, 0, 5},  {20, -0.0, -7}};

    TViewingConditions dark;
    InitViewingConditions(dark, 1, kD50, 0.0, 10, 0, 0.02, kWhite);
    const TViewingConditions conditions[] = {Condition(0.0), Condition(0.01), dark};
    // To rounding on the scale of the colour (J runs to 100): a and b of
    // dark colours and near greys come from differences of responses near 1
    // and carry their rounding, relative to themselves.
    auto expectClose = [](const TTriple& batch, const TTriple& single, const char* what, size_t i) {
        // The tolerance is 1e-12 for components up to 100 and grows with the colour: a component
        // of 300 allows 3e-12. Infinite components are left out, since they would make the
        // tolerance infinite too.
        double size = 100;
        for (double v : single)
            if (std::isfinite(v)) size = std::max(size, std::fabs(v));
        for (int c = 0; c < 3; ++c) {
            // NaN is unequal to everything, itself included, so EXPECT_NEAR would fail even where
            // both roads agree on it.
            if (std::isnan(single[c])) {
                EXPECT_TRUE(std::isnan(batch[c])) << what << " colour " << i << " component " << c;
            } else {
                EXPECT_NEAR(batch[c], single[c], 1e-14 * size)
                    << what << " colour " << i << " component " << c;
            }
        }
    };
    for (const TViewingConditions& vc : conditions) {
        std::vector<TTriple> jab(xyz.size());
        CAM97sForwardBatch(vc, xyz.data(), jab.data(), xyz.size());
        for (size_t i = 0; i < xyz.size(); ++i) expectClose(jab[i], CAM97sForward(vc, xyz[i]), "forward", i);

        jab.insert(jab.end(), std::begin(oddJab), std::end(oddJab));
        // 5841 forward results and 12 odd colours make 5853, one more than a multiple of four, so
        // a last group of one colour remains.
        ASSERT_NE(jab.size() % 4, 0u);
        std::vector<TTriple> back = jab;
        CAM97sInverseBatch(vc, back.data(), back.data(), back.size());
        for (size_t i = 0; i < jab.size(); ++i) expectClose(back[i], CAM97sInverse(vc, jab[i]), "inverse", i);
    }
}

}  // namespace
}  // namespace zk350
