// Black generation, ink limit and tone curves on ink amounts.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "Drivers/Gamut/InkPipeline.h"
#include "Drivers/Gamut/uBlackgen.h"

namespace zk350 {
namespace {

struct Cmyk {
    int32_t C, M, Y, K;
};

class InkPipeline : public ::testing::Test {
protected:
    void SetUp() override {
        InitGcrPresets();
        SetIdentityInkTables();
    }
    void TearDown() override {
        InitGcrPresets();
        FreeInkTables();
    }
    static Cmyk Generate(Cmyk v) {
        ApplyBlackGeneration(v.C, v.M, v.Y, v.K);
        return v;
    }
};

TEST_F(InkPipeline, FoldBlackWithIdentityTablesMovesBlackIntoCmy) {
    int32_t c = 0, m = 0, y = 0, k = 100;
    FoldBlack(c, m, y, k);
    EXPECT_EQ(c, 100);
    EXPECT_EQ(m, 100);
    EXPECT_EQ(y, 100);
    EXPECT_EQ(k, 0);

    // Darkness combines as 1 - (1 - a)(1 - b): 100 over 100 gives 161.
    c = 100, m = 0, y = 255, k = 100;
    FoldBlack(c, m, y, k);
    EXPECT_EQ(c, 161);  // round(155/255 * 100) + 100
    EXPECT_EQ(m, 100);
    EXPECT_EQ(y, 255);
}

TEST_F(InkPipeline, FoldBlackWithoutTheCyanTableChangesNothing) {
    BlackGenTables.Present[CR_TO_L] = false;
    int32_t c = 1, m = 2, y = 3, k = 100;
    FoldBlack(c, m, y, k);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(k, 100);
}

TEST_F(InkPipeline, FoldBlackReadsTheProfileTables) {
    // A black that reads darker than its amount folds in as more colour.
    for (int i = 0; i < 256; ++i) BlackGenTables.Table[KR_TO_L][i] = static_cast<uint8_t>(i / 2);
    int32_t c = 0, m = 0, y = 0, k = 100;
    FoldBlack(c, m, y, k);
    EXPECT_EQ(c, 255 - 155 / 2);
    EXPECT_EQ(k, 255 - BlackGenTables.Table[L_TO_KR][255]);
}

TEST_F(InkPipeline, BlackGenerationPresets) {
    // "No BG ( K only)": black stays black.
    CurrentGcr = GcrPresets[4];
    Cmyk v = Generate({10, 20, 30, 200});
    EXPECT_EQ(v.C, 10);
    EXPECT_EQ(v.M, 20);
    EXPECT_EQ(v.Y, 30);
    EXPECT_EQ(v.K, 200);

    // "Total BG (all CMY, no K)": all of it rebuilt from C, M and Y.
    CurrentGcr = GcrPresets[0];
    v = Generate({0, 0, 0, 200});
    EXPECT_EQ(v.C, 200);
    EXPECT_EQ(v.M, 200);
    EXPECT_EQ(v.Y, 200);
    EXPECT_EQ(v.K, 0);

    // Start-up record, identity curve: g = 155/255, b = round(60.78) = 61,
    // r = (39 * 255) div 194 = 51.
    InitGcrPresets();
    v = Generate({0, 0, 0, 100});
    EXPECT_EQ(v.C, 61);
    EXPECT_EQ(v.K, 51);

    // Full black under "Total BG": b = 255, no rescale of the rest.
    CurrentGcr = GcrPresets[0];
    v = Generate({0, 0, 0, 255});
    EXPECT_EQ(v.C, 255);
    EXPECT_EQ(v.K, 0);
}

TEST_F(InkPipeline, InkLimitScalesColourNeverBlack) {
    struct Case {
        int32_t limit;
        std::array<int32_t, 6> in;   // C M Y K O G
        std::array<int32_t, 6> out;
    } cases[] = {
        {765, {255, 255, 255, 255, 0, 0}, {170, 170, 170, 255, 0, 0}},
        {765, {255, 255, 0, 255, 0, 0}, {255, 255, 0, 255, 0, 0}},     // sum equals the limit
        {300, {100, 100, 100, 0, 100, 100}, {60, 60, 60, 0, 60, 60}},
        {1020, {255, 255, 255, 255, 255, 255}, {153, 153, 153, 255, 153, 153}},
        // Limits outside 255..1020 from a bad block are held to that range.
        {0, {0, 0, 0, 255, 0, 0}, {0, 0, 0, 255, 0, 0}},
        {-5, {10, 10, 0, 250, 0, 0}, {2, 2, 0, 250, 0, 0}},
        {100, {200, 200, 0, 0, 0, 0}, {127, 127, 0, 0, 0, 0}},
        {5000, {255, 255, 255, 255, 255, 255}, {153, 153, 153, 255, 153, 153}},
    };
    for (const Case& t : cases) {
        CurrentGcr.InkLimit = t.limit;
        auto v = t.in;
        ApplyInkLimit(v[0], v[1], v[2], v[3], v[4], v[5]);
        EXPECT_EQ(v, t.out) << "limit " << t.limit;
    }
}

TEST_F(InkPipeline, CurvesMapEachInkThroughItsOwnTable) {
    int32_t c = 10, m = 20, y = 30, k = 40, o = 50, g = 60, r = 70, b = 80;
    ApplyCurves(c, m, y, k, o, g, r, b);
    EXPECT_EQ((std::array{c, m, y, k, o, g, r, b}),
              (std::array<int32_t, 8>{10, 20, 30, 40, 50, 60, 70, 80}));

    // Each table gets a distinct offset: the result names the curve that was used.
    for (int ink = 0; ink < InkCount; ++ink)
        for (int i = 0; i < 256; ++i)
            InkCurves.Curve[ink][i] = static_cast<uint8_t>((i + 1 + ink) & 255);
    c = m = y = k = o = g = r = b = 100;
    ApplyCurves(c, m, y, k, o, g, r, b);
    EXPECT_EQ(k, 101 + InkK);
    EXPECT_EQ(c, 101 + InkC);
    EXPECT_EQ(m, 101 + InkM);
    EXPECT_EQ(y, 101 + InkY);
    EXPECT_EQ(o, 101 + InkO);
    EXPECT_EQ(g, 101 + InkG);
    EXPECT_EQ(r, 101 + InkR);
    EXPECT_EQ(b, 101 + InkB);
}

// The fixed-point ink limit that the row loops and ApplyInkLimit share is the
// integer division v * left div sum for every amount, limit and sum. Its
// quotient never falls short, so only the last product before each step of
// the true quotient can come out too high.
TEST_F(InkPipeline, TheFixedPointLimitIsTheIntegerDivision) {
    for (int32_t sum = 1; sum <= 1275; ++sum) {
        const uint64_t perUnit = InkLimitFactor(1, sum);
        for (uint64_t p = sum - 1; p <= 255 * 1020; p += sum)
            ASSERT_EQ((p * perUnit) >> 32, p / sum) << p << " / " << sum;
        // The factor for a limit is that limit times the one for 1.
        ASSERT_EQ(InkLimitFactor(1020, sum), 1020 * perUnit);
        ASSERT_EQ(LimitedAmount(255, InkLimitFactor(1020, sum)), 255 * 1020 / sum);
    }
    EXPECT_EQ(InkLimitFactor(0, 10), 0u);
    EXPECT_EQ(InkLimitFactor(-5, 10), 0u);
}

// Until a profile is loaded, and after it is freed, there are no tables: the
// curves read as identities and black is never folded into colour.
TEST_F(InkPipeline, WithoutTablesCurvesAreIdentitiesAndNoBlackIsFolded) {
    InkCurves.Curve[InkC].fill(0);
    FreeInkTables();
    int32_t c = 77, m = 0, y = 0, k = 0, o = 0, g = 0, r = 0, b = 0;
    ApplyCurves(c, m, y, k, o, g, r, b);
    EXPECT_EQ(c, 77);

    c = 0, m = 0, y = 0, k = 100;
    FoldBlack(c, m, y, k);
    EXPECT_EQ((std::array{c, m, y, k}), (std::array<int32_t, 4>{0, 0, 0, 100}));

    // "Total BG" then keeps all of the black as black ink.
    CurrentGcr = GcrPresets[0];
    Cmyk v = Generate({0, 0, 0, 200});
    EXPECT_EQ((std::array{v.C, v.M, v.Y, v.K}), (std::array<int32_t, 4>{0, 0, 0, 200}));
}

// A record that reached the working record unchecked (curve values above 1,
// not a number, tiny negatives) never folds more black than there is, nor less
// than none.
TEST_F(InkPipeline, TheFoldTakesBetweenNoneAndAllOfTheBlack) {
    const TGcrSettings records[] = {
        {0.0, 0.5, 1.0, 4.0, 1020, 1},                   // Effect 4: g up to 4
        {-3.6e-132, 4.0, 4.0, 4.0, 1020, 1},             // Smoothing above 1: e < 0
        {0.0, std::nan(""), 1.0, 1.0, 1020, 1},          // ln of NaN
        {0.0, 0.5, 1.0, -2.0, 1020, 1},                  // a negative effect
    };
    for (const TGcrSettings& g : records) {
        CurrentGcr = g;
        for (int32_t k = 0; k <= 255; ++k) {
            int32_t b = -1, r = -1;
            BlackSplit(k, b, r);
            ASSERT_GE(b, 0) << k;
            ASSERT_LE(b, k) << k;
            Cmyk v = Generate({0, 0, 0, k});
            // With identity tables the fold puts b into each of C, M and Y.
            ASSERT_EQ(v.C, b) << k;
            ASSERT_GE(v.K, 0) << k;
            ASSERT_LE(v.K, 255) << k;
        }
    }
}

}  // namespace
}  // namespace zk350
