/*
 * Checks the black-generation curve at chosen points, then the shared CurrentGcr record. The curve
 * tests pass their own record or a preset to GcrCurveOf and leave CurrentGcr alone. The start-up
 * test needs CurrentGcr as the process start left it, and it leaves the record changed, with an
 * ink limit of 600.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Drivers/Gamut/uBlackgen.h"

namespace zk350 {
namespace {

struct CurveCase {
    const char* what;
    TGcrSettings record;
    double x;
    double expected;
    double tolerance;
};

TEST(BlackgenRecord, CurveAtTheTestedPoints) {
    const TGcrSettings startup{0.0, 0.5, 1.0, 1.0, 1020, 1};
    const TGcrSettings reset{0.0, 0.0, 1.0, 1.0, 1020, 1};
    // A tolerance of 0.0 makes EXPECT_NEAR ask for the exact value. With smoothing 0 the curve is
    // very steep but no true step: at 0.99 it has already left 0, at about 4.3e-5, and it reaches
    // 1 at 1.0.
    const CurveCase cases[] = {
        {"start-up record is the identity", startup, 0.0, 0.0, 0.0},
        {"start-up record is the identity", startup, 0.25, 0.25, 1e-15},
        {"start-up record is the identity", startup, 1.0, 1.0, 0.0},
        {"preset 0 is full at once", GcrPresets[0], 0.0, 1.0, 0.0},
        {"preset 4 is never on", GcrPresets[4], 0.0, 0.0, 0.0},
        {"preset 4 is never on", GcrPresets[4], 0.7, 0.0, 0.0},
        {"preset 4 is never on", GcrPresets[4], 1.0, 0.0, 0.0},
        {"preset 2 half way", GcrPresets[2], 0.55, 0.5, 1e-12},
        {"preset 2 begin", GcrPresets[2], 0.4, 0.0, 0.0},
        {"preset 2 full", GcrPresets[2], 0.7, 1.0, 0.0},
        {"smoothing 0 is a step", reset, 0.99, 4.3e-5, 0.2e-5},
        {"smoothing 0 is a step", reset, 1.0, 1.0, 0.0},
        {"begin equals full", TGcrSettings{0.5, 0.5, 0.5, 0.8, 1020, 1}, 0.5, 0.8, 0.0},
    };
    for (const CurveCase& c : cases)
        EXPECT_NEAR(GcrCurveOf(c.record, c.x), c.expected, c.tolerance) << c.what << " x=" << c.x;
}

TEST(BlackgenRecord, StartUpResetAndComparison) {
    EXPECT_EQ(CurrentGcr.InkLimit, 1020);
    EXPECT_EQ(CurrentGcr.Smoothing, 0.5);
    CurrentGcr.InkLimit = 600;
    ResetGcr();
    EXPECT_EQ(CurrentGcr.InkLimit, 600);  // the ink limit survives a reset
    EXPECT_EQ(CurrentGcr.Smoothing, 0.0);
    EXPECT_EQ(CurrentGcr.Mode, 1);

    // An ink limit of 600 written into the copy leaves the two records equal, while another Mode
    // tells them apart.
    TGcrSettings other = GcrPresets[2];
    other.InkLimit = 600;
    EXPECT_TRUE(SameGcr(GcrPresets[2], other));
    other.Mode = 0;
    EXPECT_FALSE(SameGcr(GcrPresets[2], other));
}

TEST(BlackgenRecord, NegativeSmoothingGivesNoNaN) {
    const TGcrSettings odd{0.0, -0.5, 1.0, 1.0, 1020, 1};
    EXPECT_FALSE(std::isnan(GcrCurveOf(odd, 0.5)));
}

}  // namespace
}  // namespace zk350
