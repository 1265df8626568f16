// Level tables, noise, the Bayer matrix and the two dither routines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

#include "Drivers/Print/uprintUtils.h"

using namespace zk350;

namespace {

// One value in every entry makes the noise independent of the start index the dither routines draw
// at random, so a test can name the exact dots for a given noise.
void SetNoise(int32_t value) {
    std::fill(std::begin(Halftone().NoiseTable), std::end(Halftone().NoiseTable), value);
}

// The stride stays kScreenSide when the screen in use is smaller, so t(1, 0) of a 16 x 16 or a 2 x
// 1 screen lies 256 entries after t(0, 0).
int32_t Threshold(int a, int b) { return Halftone().ScreenMatrix[a * kScreenSide + b]; }

}  // namespace

TEST(HalftoneLevels, ScreenLevelsForOneLevel) {
    TLevelTable t{};
    BuildScreenLevels(1, t);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(t.LevelCode[i], 1) << i;
    // The loop stops at 253 because the last two entries leave the formula: 254 x 255 / 256 would
    // round to 253, yet the table holds 255. ScreenRow prints nothing for a level value above 253,
    // so inputs 254 and 255 stay blank at any threshold.
    for (int i = 0; i <= 253; ++i)
        EXPECT_EQ(t.LevelValue[i], std::lround(i * 255.0 / 256.0)) << i;
    EXPECT_EQ(t.LevelValue[0], 0);
    EXPECT_EQ(t.LevelValue[2], 2);
    EXPECT_EQ(t.LevelValue[253], 252);
    EXPECT_EQ(t.LevelValue[254], 255);
    EXPECT_EQ(t.LevelValue[255], 255);
    // Counts below 1 act as one level.
    TLevelTable zero{};
    BuildScreenLevels(0, zero);
    EXPECT_TRUE(std::equal(std::begin(t.LevelValue), std::end(t.LevelValue), zero.LevelValue));
}

TEST(HalftoneLevels, ScreenLevelsHoleBelowALevelBoundary) {
    TLevelTable t{};
    BuildScreenLevels(3, t);
    // With three levels the input is taken as a remainder: 85 x 256 = 21760 is just under one step
    // of 21845 and scales to 254, while 86 x 256 = 22016 leaves 171, which scales to 2 and starts
    // the next lighter code. Since 254 is above 253, input 85 prints no dot at all.
    EXPECT_EQ(t.LevelValue[85], 254);
    EXPECT_EQ(t.LevelCode[85], 3);
    EXPECT_EQ(t.LevelValue[84], 251);
    EXPECT_EQ(t.LevelCode[84], 3);
    EXPECT_EQ(t.LevelValue[86], 2);
    EXPECT_EQ(t.LevelCode[86], 2);
    // Half to even: (256 x 128) mod 21845 = 10923, x 255 / 21845 = 127.5...
    TLevelTable nine{};
    BuildScreenLevels(9, nine);
    // 199 x 256 = 50944 falls just short of seven ninths of 65536 (about 50972), so the remainder
    // scales to about 254 and this input lands in the no-dot range too.
    EXPECT_GT(nine.LevelValue[199], 253);
}

TEST(HalftoneLevels, DiffusionLevels) {
    TLevelTable t{};
    BuildDiffusionLevels(2, t);  // levels at 0, 127, 255
    EXPECT_EQ(t.LevelValue[191], 127);  // 64 from both 127 and 255: the darker wins
    // Codes run against the values: level 0 carries the highest code, 2, and level 255 carries 0,
    // no dot. 63 is nearer to 0 (63 against 64), and 64 is nearer to 127 by the same margin.
    EXPECT_EQ(t.LevelCode[191], 1);
    EXPECT_EQ(t.LevelValue[63], 0);
    EXPECT_EQ(t.LevelCode[63], 2);
    EXPECT_EQ(t.LevelValue[64], 127);
    EXPECT_EQ(t.LevelValue[255], 255);
    EXPECT_EQ(t.LevelCode[255], 0);

    // A count of 0 is not a synonym for 1 here. It turns between 128 and 129, while the one-level
    // table used in the diffusion tests turns between 127 and 128.
    BuildDiffusionLevels(0, t);
    EXPECT_EQ(t.LevelValue[128], 0);
    EXPECT_EQ(t.LevelCode[128], 1);
    EXPECT_EQ(t.LevelValue[129], 255);
    EXPECT_EQ(t.LevelCode[129], 0);
}

// Holds only while nothing in the process has changed the shared Halftone() state. The tests above
// fill local tables only, so a test that calls BuildLevelTables or BuildNoiseTable must not be
// placed before this one.
TEST(HalftoneLevels, StartUpState) {
    const THalftoneState& s = Halftone();
    TLevelTable screen1{};
    BuildScreenLevels(1, screen1);
    EXPECT_TRUE(std::equal(std::begin(screen1.LevelValue), std::end(screen1.LevelValue),
                           s.LevelTableA.LevelValue));
    EXPECT_TRUE(std::equal(std::begin(screen1.LevelCode), std::end(screen1.LevelCode),
                           s.LevelTableA.LevelCode));
    EXPECT_TRUE(std::all_of(std::begin(s.LevelTableB.LevelCode),
                            std::end(s.LevelTableB.LevelCode), [](int v) { return v == 0; }));
    EXPECT_EQ(s.ActiveLevels, TActiveLevels::A);
    EXPECT_EQ(s.ScreenMatrix, s.BuiltinScreen);
    EXPECT_EQ(s.ScreenWidth, 16);
    EXPECT_EQ(s.ScreenHeight, 16);
    for (int v : s.NoiseTable) EXPECT_LE(std::abs(v), 2);
}

// The first argument picks the builder, 0 for diffusion and 3 for screening; the other two are the
// level counts of tables A and B. Different counts for A and B make swapped tables show up.
TEST(HalftoneLevels, BuildLevelTablesByMethod) {
    BuildLevelTables(0, 1, 2);
    TLevelTable expectA{}, expectB{};
    BuildDiffusionLevels(1, expectA);
    BuildDiffusionLevels(2, expectB);
    EXPECT_TRUE(std::equal(std::begin(expectA.LevelValue), std::end(expectA.LevelValue),
                           Halftone().LevelTableA.LevelValue));
    EXPECT_TRUE(std::equal(std::begin(expectB.LevelCode), std::end(expectB.LevelCode),
                           Halftone().LevelTableB.LevelCode));
    BuildLevelTables(3, 3, 9);
    BuildScreenLevels(3, expectA);
    BuildScreenLevels(9, expectB);
    EXPECT_TRUE(std::equal(std::begin(expectA.LevelCode), std::end(expectA.LevelCode),
                           Halftone().LevelTableA.LevelCode));
    EXPECT_TRUE(std::equal(std::begin(expectB.LevelValue), std::end(expectB.LevelValue),
                           Halftone().LevelTableB.LevelValue));
}

TEST(HalftoneNoise, AmplitudeBoundsAndClampTable) {
    // The fixed seed matters for the checks at amplitude 5: they want both ends and all 11 values
    // from -5 to 5 to turn up, which a random table need not deliver.
    SeedHalftoneRandom(7);
    BuildNoiseTable(0);
    for (int v : Halftone().NoiseTable) EXPECT_EQ(v, 0);

    BuildNoiseTable(5);
    std::set<int> seen(std::begin(Halftone().NoiseTable), std::end(Halftone().NoiseTable));
    EXPECT_EQ(*seen.begin(), -5);
    EXPECT_EQ(*seen.rbegin(), 5);
    EXPECT_EQ(seen.size(), 11u);

    // Out-of-range amplitudes from a host block are held to 0..128.
    BuildNoiseTable(100000);
    const auto [lo, hi] =
        std::minmax_element(std::begin(Halftone().NoiseTable), std::end(Halftone().NoiseTable));
    EXPECT_GE(*lo, -128);
    EXPECT_LE(*hi, 128);
    // A spread above 200 shows that the amplitude was cut to 128 and not dropped to a small
    // default, which the two bounds alone would let through.
    EXPECT_GT(*hi - *lo, 200);
    // A negative amplitude counts as 0, so the table is cleared and keeps nothing from the build
    // before.
    BuildNoiseTable(-40);
    for (int v : Halftone().NoiseTable) EXPECT_EQ(v, 0);

    EXPECT_EQ(Halftone().Clamp(-256), 0);
    EXPECT_EQ(Halftone().Clamp(-1), 0);
    EXPECT_EQ(Halftone().Clamp(0), 0);
    EXPECT_EQ(Halftone().Clamp(200), 200);
    EXPECT_EQ(Halftone().Clamp(255), 255);
    EXPECT_EQ(Halftone().Clamp(513), 255);
}

TEST(HalftoneNoise, SeedRepeatsTheTable) {
    SeedHalftoneRandom(42);
    BuildNoiseTable(64);
    std::vector<int32_t> first(std::begin(Halftone().NoiseTable), std::end(Halftone().NoiseTable));
    // Reseeding comes directly before the second build, so that both tables start from the same
    // point of the random sequence.
    SeedHalftoneRandom(42);
    BuildNoiseTable(64);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), Halftone().NoiseTable));
}

TEST(HalftoneBayer, ThresholdsAndReset) {
    // Fills a slot and moves the coordinates first, so that the checks below prove a reset and do
    // not merely find the start-up state again.
    Halftone().ChannelScreens[2].Thresholds = std::make_unique<uint8_t[]>(kScreenBytes);
    Halftone().ChannelScreens[2].Width = 8;
    Halftone().ScreenU = 5;
    Halftone().ScreenV = 9;
    BuildBayerMatrix();
    const THalftoneState& s = Halftone();
    const int row0[16] = {255, 63, 207, 15, 243, 51, 195, 3, 252, 60, 204, 12, 240, 48, 192, 0};
    const int row1[16] = {127, 191, 79, 143, 115, 179, 67, 131,
                          124, 188, 76, 140, 112, 176, 64, 128};
    for (int b = 0; b < 16; ++b) {
        EXPECT_EQ(Threshold(0, b), row0[b]) << b;
        EXPECT_EQ(Threshold(1, b), row1[b]) << b;
    }
    std::set<int> values;
    for (int a = 0; a < 16; ++a)
        for (int b = 0; b < 16; ++b) values.insert(Threshold(a, b));
    // Each value from 0 to 255 occurs exactly once among the 256 cells, so every step of a level
    // value changes the number of printing cells by one.
    EXPECT_EQ(values.size(), 256u);
    for (const TChannelScreen& slot : s.ChannelScreens) {
        EXPECT_EQ(slot.Thresholds, nullptr);
        EXPECT_EQ(slot.Width, 255);
        EXPECT_EQ(slot.Height, 255);
    }
    EXPECT_EQ(s.ScreenU, 0u);
    EXPECT_EQ(s.ScreenV, 0u);
    EXPECT_EQ(s.ScreenWidth, 16);
    EXPECT_EQ(s.ScreenMatrix, s.BuiltinScreen);
    // Slot 2 held thresholds until BuildBayerMatrix ran. Selection goes by the stored thresholds,
    // so a slot has to be filled again after each rebuild of the matrix.
    EXPECT_FALSE(SelectChannelScreen(2));
}

// Error diffusion at noise 0, worked by hand through the diffusion steps: a
// forward row, then the reverse row it feeds (one level: 0..127 print a dot).
TEST(HalftoneDiffusion, TwoRowsWorkedByHand) {
    BuildNoiseTable(0);
    BuildLevelTables(0, 1, 1);
    // Four pixels need six error entries: a forward row uses 0 to 4 and a reverse row 5 down to 1.
    // The entry a row does not reach keeps its old content, here the 0 at the end.
    std::vector<int32_t> err(6, 0);

    uint8_t row1[4 + 8] = {100, 200, 50, 255};
    // Pixel 0 is 100 and prints, so its error is 100 and 700 is carried. Pixel 1 becomes 200 +
    // (700 + 8) / 16 = 244, prints nothing and leaves -11. The first entry is 3 x 100 = 300, the
    // second 5 x 100 - 3 x 11 = 467.
    DiffuseRow(row1, row1, err.data(), 1, 0, 0, 4);
    EXPECT_EQ(std::vector<int>(row1, row1 + 4), (std::vector<int>{1, 0, 1, 0}));
    // (-77 + 8) / 16 truncates to -4, not -5: pixel 2 keeps 46.
    EXPECT_EQ(err, (std::vector<int32_t>{300, 467, 183, 219, 46, 0}));

    uint8_t row2[4 + 8] = {128, 128, 128, 128};
    // Starts at pixel 3 with entry 5: 128 prints nothing, the error is -127 and the entry becomes
    // -381. Pixel 2 then gets (-889 + 46 + 8) / 16 = -52, falls to 76 and prints. Entry 0 keeps
    // the 300 of the row before.
    DiffuseRow(row2, row2, err.data(), -1, 0, 0, 4);
    EXPECT_EQ(std::vector<int>(row2, row2 + 4), (std::vector<int>{1, 0, 1, 0}));
    EXPECT_EQ(err, (std::vector<int32_t>{300, 445, -9, 13, -407, -381}));
}

TEST(HalftoneDiffusion, WidthOneAndZeroAndMissingRows) {
    BuildNoiseTable(0);
    BuildLevelTables(0, 1, 1);
    std::vector<int32_t> err = {-1, -1, -1, -1};
    uint8_t px[1 + 8] = {10};
    DiffuseRow(px, px, err.data(), 1, 0, 0, 1);  // E = 10
    EXPECT_EQ(px[0], 1);
    // The single error of 10 leaves 3 x 10 in the pixel's own entry and 5 x 10 in the next. The
    // old -1 has no effect, as (-1 + 8) / 16 is 0.
    EXPECT_EQ(err, (std::vector<int32_t>{30, 50, -1, -1}));

    err = {-1, -1, -1, -1};
    px[0] = 10;
    DiffuseRow(px, px, err.data(), -1, 0, 0, 1);
    // The reverse row starts at entry 2 and steps down, so 30 and 50 land mirrored and entry 0 is
    // untouched.
    EXPECT_EQ(err, (std::vector<int32_t>{-1, 50, 30, -1}));

    err = {-1, -1, -1, -1};
    // With no pixels, or with the plane or the error row missing, the call must return before its
    // closing write to the error row; otherwise entry 0 would change from -1.
    DiffuseRow(px, px, err.data(), 1, 0, 0, 0);
    DiffuseRow(px, px, nullptr, 1, 0, 0, 1);
    DiffuseRow(nullptr, px, err.data(), 1, 0, 0, 1);
    EXPECT_EQ(err, (std::vector<int32_t>{-1, -1, -1, -1}));
}

// With noise 0 neither the seed nor the per-call start index matters.
TEST(HalftoneDiffusion, NoiseZeroIsDeterministic) {
    std::vector<uint8_t> source(1000 + 8);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 37 % 256);
    std::vector<std::vector<uint8_t>> results;
    // A new seed changes the start index drawn in each DiffuseRow call, but with every noise entry
    // 0 the output has to stay the same.
    for (uint64_t seed : {1u, 2u, 99u}) {
        SeedHalftoneRandom(seed);
        BuildNoiseTable(0);
        BuildLevelTables(0, 3, 3);
        std::vector<int32_t> err(1000 + 8, 0);
        std::vector<uint8_t> out;
        for (int row = 0; row < 3; ++row) {
            std::vector<uint8_t> plane = source;
            // Direction alternates while err carries over, so a difference in one row would spread
            // into the rows after it.
            DiffuseRow(plane.data(), plane.data(), err.data(), row % 2 ? -1 : 1, 0, 0, 1000);
            out.insert(out.end(), plane.begin(), plane.begin() + 1000);
        }
        results.push_back(out);
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0], results[2]);
    EXPECT_TRUE(std::all_of(results[0].begin(), results[0].end(), [](uint8_t v) { return v <= 3; }));
}

namespace {

// The diffusion steps one by one, with the start index given and the clamps
// computed directly instead of through the clamp table: the oracle for the
// tables DiffuseRow reads.
void ReferenceDiffuse(const uint8_t* src, uint8_t* dst, int32_t* err, int direction, int width,
                      uint32_t k) {
    const THalftoneState& s = Halftone();
    const TLevelTable& levels = s.Active();
    const int step = direction > 0 ? 1 : -1;
    int x = step > 0 ? 0 : width - 1;
    // A reverse row works two entries to the right of the pixel. That is why error rows hold width
    // + 2 entries: forward rows touch 0 to width, reverse rows width + 1 down to 1.
    int e = step > 0 ? x : x + 2;
    int32_t carry = 0, p1 = 0, p2 = 0;
    for (int i = 0; i < width; ++i, x += step, e += step) {
        // The entry must be read before it is overwritten further down in the same step. The 8
        // rounds the sixteenths, and the division truncates toward zero, which matters for
        // negative sums.
        const int32_t t = (carry + err[e] + 8) / 16;
        // Clamped as the clamp table does, also past its -256..513.
        int32_t v = std::clamp(src[x] + t, 0, 255);
        // The index moves on before it is used, so a start of 255 reads entry 0 first. Using k
        // before the step would shift the noise by one pixel.
        k = (k + 1) % 256;
        // This second clamp keeps v a valid index into the 256-entry level tables after the noise
        // is added.
        v = std::clamp(v + s.NoiseTable[k], 0, 255);
        dst[x] = static_cast<uint8_t>(levels.LevelCode[v]);
        // The error is taken from the value after noise, so the noise is passed on to later pixels
        // and does not shift the mean tone.
        const int32_t error = v - levels.LevelValue[v];
        // An error E is split into 16 parts: 7E goes to the next pixel through carry, 3E into this
        // entry, 5E into the next one and 1E into the one after. p2 and p1 hold the shares of
        // entries that cannot be written yet, because their old content is still to be read.
        err[e] = p2 + 3 * error;
        p2 = p1 + 5 * error;
        p1 = error;
        carry = 7 * error;
    }
    // Stores the last pixel's 5E together with the 1E of the pixel before it. The last pixel's own
    // 1E in p1 is dropped, as the row has no entry for it.
    err[e] = p2;
}

}  // namespace

// Rows of many kinds against the oracle: every amplitude class, the level
// tables the engine builds, both directions, tables A and B alternating, and
// error rows far outside what diffusion itself leaves.
TEST(HalftoneDiffusion, MatchesTheStepByStepRule) {
    const int width = 997;
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int amplitude : {0, 1, 5, 64, 128}) {
        for (auto [a, b] : {std::pair{1, 2}, std::pair{3, 9}, std::pair{0, 6}}) {
            SeedHalftoneRandom(static_cast<uint64_t>(amplitude * 31 + a));
            BuildNoiseTable(amplitude);
            BuildLevelTables(0, a, b);
            std::vector<int32_t> err(width + 2, 0), refErr(width + 2, 0);
            for (int row = 0; row < 6; ++row) {
                Halftone().ActiveLevels = row % 2 ? TActiveLevels::B : TActiveLevels::A;
                // An entry of 9000 adds (9000 + 8) / 16 = 563, so an input of 255 reaches 818,
                // well past the 513 where the clamp table ends. From here on both routines start
                // from the same random errors.
                if (row == 4)
                    for (size_t i = 0; i < err.size(); ++i)
                        err[i] = refErr[i] = std::uniform_int_distribution<int>(-9000, 9000)(rng);
                std::vector<uint8_t> plane(width + 8), ref(width + 8);
                for (int x = 0; x < width; ++x) plane[x] = ref[x] = static_cast<uint8_t>(byte(rng));
                const int direction = row % 2 ? -1 : 1;
                // The start index the routine will draw.
                TNoiseRandom copy = Halftone().Random;
                // Drawing from a copy shows the next number without using it up, so the call below
                // still gets the same start index.
                const uint32_t k = copy.Below(256);
                DiffuseRow(plane.data(), plane.data(), err.data(), direction, 0, 0, width);
                ReferenceDiffuse(ref.data(), ref.data(), refErr.data(), direction, width, k);
                ASSERT_EQ(plane, ref) << amplitude << " " << a << "/" << b << " row " << row;
                ASSERT_EQ(err, refErr) << amplitude << " " << a << "/" << b << " row " << row;
            }
        }
    }
}

// The level values here neither rise steadily nor lie near their index: input 100 maps to 188 and
// leaves an error of -88. DiffuseRow must follow the tables as they stand when it is called, even
// if no builder wrote them.
TEST(HalftoneDiffusion, HandFilledTablesFollowTheSameRule) {
    const int width = 300;
    BuildNoiseTable(3);
    for (int i = 0; i < 256; ++i) {
        Halftone().LevelTableA.LevelValue[i] = (i * 7) % 256;
        Halftone().LevelTableA.LevelCode[i] = i % 5;
    }
    Halftone().ActiveLevels = TActiveLevels::A;
    std::vector<int32_t> err(width + 2, 0), refErr(width + 2, 0);
    for (int row = 0; row < 3; ++row) {
        std::vector<uint8_t> plane(width + 8), ref(width + 8);
        for (int x = 0; x < width; ++x) plane[x] = ref[x] = static_cast<uint8_t>(x * 11 + row);
        TNoiseRandom copy = Halftone().Random;
        const uint32_t k = copy.Below(256);
        DiffuseRow(plane.data(), plane.data(), err.data(), row % 2 ? -1 : 1, 0, 0, width);
        ReferenceDiffuse(ref.data(), ref.data(), refErr.data(), row % 2 ? -1 : 1, width, k);
        ASSERT_EQ(plane, ref) << row;
        ASSERT_EQ(err, refErr) << row;
    }
}

// Several planes in step give what one call per plane gives, draws included.
TEST(HalftoneDiffusion, RowsTogetherEqualOneCallPerPlane) {
    const int width = 513;
    for (bool handFilled : {false, true}) {
        for (int count = 1; count <= 8; ++count) {
            std::vector<std::vector<uint8_t>> one(count), together(count);
            std::vector<std::vector<int32_t>> errOne(count), errTogether(count);
            for (int j = 0; j < count; ++j) {
                one[j].resize(width + 8);
                for (int x = 0; x < width; ++x) one[j][x] = static_cast<uint8_t>(x * (j + 3) + 17 * j);
                together[j] = one[j];
                errOne[j].assign(width + 2, 0);
                // The errors differ from plane to plane and run from -400 to 399, so a plane that
                // is given another plane's error row shows up.
                for (int x = 0; x < width + 2; ++x) errOne[j][x] = (x * 37 + j * 11) % 800 - 400;
                errTogether[j] = errOne[j];
            }
            BuildNoiseTable(7);
            BuildLevelTables(0, 2, 4);
            // 300 does not fit a byte and gives an error of 10 - 300 = -290, so the joint routine
            // must not assume level values of 0 to 255.
            if (handFilled) Halftone().LevelTableB.LevelValue[10] = 300;
            Halftone().ActiveLevels = TActiveLevels::B;
            // The reverse pass goes on from the dithered planes and the errors that the forward
            // pass left in both sets.
            for (int direction : {1, -1}) {
                SeedHalftoneRandom(count);
                for (int j = 0; j < count; ++j)
                    DiffuseRow(one[j].data(), one[j].data(), errOne[j].data(), direction, 0, 0, width);
                // The next random number tells how many draws were made. DiffuseChannels must draw
                // one start index per plane, in plane order, or the later output of the engine
                // would change with the way planes are grouped.
                const uint32_t after = Halftone().Random.Next();
                SeedHalftoneRandom(count);
                std::vector<uint8_t*> rows;
                std::vector<int32_t*> errs;
                for (int j = 0; j < count; ++j) {
                    rows.push_back(together[j].data());
                    errs.push_back(errTogether[j].data());
                }
                DiffuseChannels(rows.data(), errs.data(), count, direction, width);
                EXPECT_EQ(Halftone().Random.Next(), after);
                for (int j = 0; j < count; ++j) {
                    ASSERT_EQ(together[j], one[j]) << count << " planes, plane " << j;
                    ASSERT_EQ(errTogether[j], errOne[j]) << count << " planes, plane " << j;
                }
            }
        }
    }
    // A plane without rows is skipped and, as with DiffuseRow, draws nothing.
    uint8_t plane[16 + 8] = {};
    int32_t err[18] = {};
    uint8_t* rows[2] = {nullptr, plane};
    int32_t* errs[2] = {err, err};
    SeedHalftoneRandom(4);
    DiffuseChannels(rows, errs, 2, 1, 16);
    const uint32_t after = Halftone().Random.Next();
    SeedHalftoneRandom(4);
    // Stands for the one draw made for the plane that has data. Had the missing row drawn as well,
    // the numbers compared next would differ.
    Halftone().Random.Below(256);
    EXPECT_EQ(Halftone().Random.Next(), after);
}

// The mean dot coverage follows the input over many rows.
TEST(HalftoneDiffusion, CoverageFollowsInput) {
    SeedHalftoneRandom(3);
    BuildNoiseTable(5);
    BuildLevelTables(0, 1, 1);
    const int width = 400;
    for (int value : {0, 64, 128, 191, 255}) {
        std::vector<int32_t> err(width + 8, 0);
        long dots = 0;
        for (int row = 0; row < 200; ++row) {
            std::vector<uint8_t> plane(width + 8, static_cast<uint8_t>(value));
            DiffuseRow(plane.data(), plane.data(), err.data(), row % 2 ? -1 : 1, 0, 0, width);
            dots += std::count(plane.begin(), plane.begin() + width, 1);
        }
        const double coverage = double(dots) / (200.0 * width);
        // Value 64 should print (255 - 64) / 255 = 74.9 percent of the pixels. With 80000 pixels
        // the tolerance allows 800 dots either way.
        EXPECT_NEAR(coverage, (255 - value) / 255.0, 0.01) << value;
    }
}

namespace {

// One screened row at angle steps (cos, sin), one level, input 128 (f = 128).
std::vector<int> ScreenedRow(int32_t cosStep, int32_t sinStep, uint32_t u, uint32_t v,
                             int width = 16, uint8_t value = 128) {
    // Both coordinates are set for every call, since ScreenRow leaves ScreenV moved on by width x
    // sinStep.
    Halftone().ScreenU = u;
    Halftone().ScreenV = v;
    std::vector<uint8_t> plane(width + 8, value);
    ScreenRow(plane.data(), plane.data(), nullptr, 1, cosStep, sinStep, width);
    return std::vector<int>(plane.begin(), plane.begin() + width);
}

}  // namespace

TEST(HalftoneScreen, RotatedBayerAtZeroAndNinetyDegrees) {
    BuildNoiseTable(0);
    BuildLevelTables(1, 1, 1);
    BuildBayerMatrix();
    // 0 degrees: pixel x reads t((x + 1) mod 16, 0), the first Bayer row
    // (255 127 223 95 247 119 215 87 253 125 221 93 245 117 213 85).
    EXPECT_EQ(ScreenedRow(65536, 0, 0, 0),
              (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}));
    EXPECT_EQ(Halftone().ScreenV, 0u);
    // 90 degrees: pixel x reads t(0, 15 - x); t(0, 0) = 255 is the last pixel.
    EXPECT_EQ(ScreenedRow(0, 65536, 0, 0),
              (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}));
    // V is advanced by the whole row up front and the pixels then step back from there. With V at
    // 16 cells, pixel 0 reads 16 - 1 = 15 and pixel 15 reads 0.
    EXPECT_EQ(Halftone().ScreenV, 16u * 65536u);
    // The next row at 90 degrees: the engine advanced AccU by SinStep (AccV
    // by CosStep, 0), so
    // t(1, 15 - x) = 128 64 176 112 140 76 188 124 131 67 179 115 143 79 191 127.
    EXPECT_EQ(ScreenedRow(0, 65536, 65536, 0),
              (std::vector<int>{1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0}));
    // A darker input (f = 100) prints where t >= 100.
    EXPECT_EQ(ScreenedRow(0, 65536, 65536, 0, 16, 100),
              (std::vector<int>{1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 0, 1, 1}));
}

TEST(HalftoneScreen, RotatedAtFortyFiveDegrees) {
    BuildNoiseTable(0);
    BuildLevelTables(1, 1, 1);
    BuildBayerMatrix();
    const int32_t step = static_cast<int32_t>(std::nearbyint(65536 * std::cos(M_PI / 4)));
    ASSERT_EQ(step, 46341);
    // Screen cells of pixels 0..15 along the 45 degree line, worked out from
    // u = (x + 1) x 46341 and v = (15 - x) x 46341.
    const int a[16] = {0, 1, 2, 2, 3, 4, 4, 5, 6, 7, 7, 8, 9, 9, 10, 11};
    const int b[16] = {10, 9, 9, 8, 7, 7, 6, 5, 4, 4, 3, 2, 2, 1, 0, 0};
    for (int value : {40, 128, 200}) {
        const int f = Halftone().LevelTableA.LevelValue[value];
        std::vector<int> expected;
        // A dot prints where the threshold is at or above the level value, so equality counts as
        // printing.
        for (int x = 0; x < 16; ++x) expected.push_back(f <= Threshold(a[x], b[x]) ? 1 : 0);
        EXPECT_EQ(ScreenedRow(step, step, 0, 0, 16, static_cast<uint8_t>(value)), expected)
            << value;
    }
    EXPECT_EQ(Halftone().ScreenV, 16u * 46341u);
}

TEST(HalftoneScreen, CoordinatesWrapAt32Bits) {
    BuildNoiseTable(0);
    BuildLevelTables(1, 1, 1);
    BuildBayerMatrix();
    // A three-wide screen shows the wrap: coordinate 65535 is cell 0 and the
    // next one, 0 again rather than 65536 (cell 1).
    TChannelScreen& slot = Halftone().ChannelScreens[0];
    slot.Thresholds = std::make_unique<uint8_t[]>(kScreenBytes);
    slot.Width = 3;
    // A height of 1 makes every second coordinate cell 0, which leaves the u coordinate alone to
    // decide the dots.
    slot.Height = 1;
    slot.Thresholds[0] = 255;  // only cell 0 prints at f = 128
    ASSERT_TRUE(SelectChannelScreen(0));
    // The u cells are 65535, 0, 1, 2, 3 and 4, which modulo 3 give 0, 0, 1, 2, 0 and 1; only cell
    // 0 prints.
    EXPECT_EQ(ScreenedRow(65536, 0, 0xFFFE0000u, 0, 6), (std::vector<int>{1, 1, 0, 0, 1, 0}));
    Halftone().ScreenV = 0;
    std::vector<uint8_t> plane(24, 128);
    ScreenRow(plane.data(), plane.data(), nullptr, 1, 0, -65536, 16);
    // A negative step lowers V below zero, and the unsigned arithmetic keeps the result modulo
    // 2^32.
    EXPECT_EQ(Halftone().ScreenV, 0u - 16u * 65536u);
}

TEST(HalftoneScreen, NoiseAndTheNoDotBand) {
    BuildLevelTables(1, 1, 1);
    BuildBayerMatrix();
    // Input 0 (f = 0) prints everywhere but where the noise lifts it above t.
    SetNoise(1);
    std::vector<int> row = ScreenedRow(0, 65536, 0, 0, 16, 0);  // t(0, 15 - x)
    EXPECT_EQ(row[0], 0);  // t = 0 < 0 + 1
    EXPECT_EQ(std::count(row.begin(), row.end(), 1), 15);
    // f = t exactly with noise 0 prints; with +1 it does not.
    SetNoise(0);
    EXPECT_EQ(ScreenedRow(0, 65536, 0, 0, 16, 0)[0], 1);
    // Inputs 254 and 255 never print, whatever the noise.
    SetNoise(-128);
    for (uint8_t value : {254, 255})
        for (int v : ScreenedRow(0, 65536, 0, 0, 16, value)) EXPECT_EQ(v, 0);
}

TEST(HalftoneScreen, ThreeLevelsAroundTheHole) {
    BuildLevelTables(1, 3, 3);
    BuildBayerMatrix();
    for (int noise : {-128, 0, 128}) {
        SetNoise(noise);
        // Input 85 has level value 254 and is blank at any noise, while its neighbours choose
        // between their own code and the one below: 3 or 2 for input 84, 2 or 1 for input 86.
        for (int v : ScreenedRow(0, 65536, 0, 0, 16, 85)) EXPECT_EQ(v, 0);
        for (int v : ScreenedRow(0, 65536, 0, 0, 16, 84)) EXPECT_TRUE(v == 3 || v == 2);
        for (int v : ScreenedRow(0, 65536, 0, 0, 16, 86)) EXPECT_TRUE(v == 2 || v == 1);
    }
}

TEST(HalftoneScreen, DirectionIgnoredAndNoiseZeroDeterministic) {
    BuildNoiseTable(0);
    BuildLevelTables(1, 1, 1);
    BuildBayerMatrix();
    std::vector<uint8_t> a(300 + 8), b(300 + 8);
    for (size_t i = 0; i < a.size(); ++i) a[i] = b[i] = static_cast<uint8_t>(i * 13 % 256);
    SeedHalftoneRandom(1);
    Halftone().ScreenV = 1234;
    ScreenRow(a.data(), a.data(), nullptr, 1, 40000, 30000, 300);
    SeedHalftoneRandom(2);
    // The first call moved ScreenV on, so it has to be set back; ScreenU is not changed by
    // ScreenRow.
    Halftone().ScreenV = 1234;
    ScreenRow(b.data(), b.data(), nullptr, -1, 40000, 30000, 300);
    EXPECT_EQ(a, b);
}

// Screened rows of many kinds against the rule applied pixel by pixel:
// angles in every quadrant, extents with and without a power of two, widths
// around the eight-pixel steps, noise, and 1 to 9 levels.
TEST(HalftoneScreen, MatchesThePixelRule) {
    std::mt19937 rng(11);
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    TChannelScreen& slot = Halftone().ChannelScreens[0];
    slot.Thresholds = std::make_unique<uint8_t[]>(kScreenBytes);  // no spare bytes
    for (size_t i = 0; i < kScreenBytes; ++i) slot.Thresholds[i] = static_cast<uint8_t>(any(0, 255));
    const int extents[] = {1, 2, 3, 8, 16, 100, 120, 128, 255, 256};
    for (int round = 0; round < 1200; ++round) {
        slot.Width = extents[any(0, 9)];
        slot.Height = extents[any(0, 9)];
        ASSERT_TRUE(SelectChannelScreen(0));
        BuildNoiseTable(any(0, 3) == 0 ? 0 : any(1, 128));
        BuildLevelTables(1, any(1, 9), 1);
        if (round % 10 == 9) {  // hand-filled beyond what the fast lookup packs
            // -40000 does not fit 16 bits, and code 70000 is cut to its low byte, 112, when
            // stored. The next round's BuildLevelTables wipes both entries.
            Halftone().LevelTableA.LevelValue[any(0, 255)] = -40000;
            Halftone().LevelTableA.LevelCode[any(0, 255)] = 70000;
        }
        // Now and then a row as wide as the widest roll at 720 dpi, so the
        // 16-bit coordinates wrap inside the row on every path.
        const int width = round % 40 == 39
                              ? 43200
                              : std::vector<int>{1, 7, 8, 9, 15, 16, 17, 64, 333}[any(0, 8)];
        // Half of the steps lie between 0 and one cell per pixel; the others take either sign and
        // skip up to about four and a half cells.
        int32_t cosStep = any(0, 1) ? any(0, 65536) : any(-300000, 300000);
        int32_t sinStep = any(0, 1) ? any(0, 65536) : any(-300000, 300000);
        auto u0 = static_cast<uint32_t>(rng());
        auto v0 = static_cast<uint32_t>(rng());
        if (round % 3 == 0) {  // 0 and 90 degrees, also where a coordinate wraps in the row
            const bool across = any(0, 1) != 0;
            cosStep = across ? 65536 : 0;
            sinStep = across ? 0 : 65536;
            const auto nearWrap = static_cast<uint32_t>(any(0, 400)) << 16;
            if (round % 2 == 0) {
                u0 = across ? 0u - nearWrap : u0;
                // The row's end is subtracted first because V is read backwards from there. With
                // nearWrap at 5 cells, pixel 0 reads 4, pixel 4 reads 0 and pixel 5 reads 65535.
                v0 = across ? v0 : nearWrap - static_cast<uint32_t>(width) * 65536u;
            }
        }
        if (round % 3 == 1 && any(0, 1)) {  // rotated, a coordinate wrapping inside the row
            u0 = 0u - static_cast<uint32_t>(any(0, width)) * static_cast<uint32_t>(cosStep);
            v0 = 0u - static_cast<uint32_t>(any(0, width)) * static_cast<uint32_t>(sinStep);
        }
        std::vector<uint8_t> plane(width + 8);
        for (int x = 0; x < width; ++x) plane[x] = static_cast<uint8_t>(any(0, 255));
        // ScreenRow works in place here, so the rule needs its own copy of the inputs.
        const std::vector<uint8_t> source = plane;
        Halftone().ScreenU = u0;
        Halftone().ScreenV = v0;
        TNoiseRandom copy = Halftone().Random;
        uint32_t k = copy.Below(256);
        ScreenRow(plane.data(), plane.data(), nullptr, 1, cosStep, sinStep, width);

        const THalftoneState& s = Halftone();
        const uint32_t vEnd = v0 + static_cast<uint32_t>(width) * static_cast<uint32_t>(sinStep);
        ASSERT_EQ(s.ScreenV, vEnd);
        uint32_t u = u0, v = vEnd;
        for (int x = 0; x < width; ++x) {
            k = (k + 1) % 256;
            u += static_cast<uint32_t>(cosStep);
            v -= static_cast<uint32_t>(sinStep);
            // The coordinate wraps at 65536 before the extent is applied. The order shows for
            // extents that do not divide 65536: with 3, cell 65535 gives 0 and the next cell gives
            // 0 again.
            const uint32_t a = (u >> 16) % static_cast<uint32_t>(s.ScreenWidth);
            const uint32_t b = (v >> 16) % static_cast<uint32_t>(s.ScreenHeight);
            const int f = s.LevelTableA.LevelValue[source[x]];
            const int c = s.LevelTableA.LevelCode[source[x]];
            // With three levels, input 84 has f = 251 and c = 3. Against a threshold of 254, noise
            // 3 gives 254 and keeps code 3, while noise 4 gives 255 and drops to 2.
            const int expected =
                f > 253 ? 0 : (f + s.NoiseTable[k] > s.ScreenMatrix[a * 256 + b] ? c - 1 : c);
            ASSERT_EQ(plane[x], static_cast<uint8_t>(expected)) << "round " << round << " x " << x;
        }
    }
}

TEST(HalftoneScreen, ExtentOutsideTheMatrixIsRefused) {
    std::vector<uint8_t> plane(24, 100);
    for (int bad : {0, 257, -1}) {
        // The rebuild puts both extents back to 16, so each call has just one bad extent. The last
        // pass leaves ScreenHeight at -1 in the shared state, so a test that screens has to build
        // or select a screen first.
        BuildBayerMatrix();
        Halftone().ScreenWidth = bad;
        EXPECT_THROW(ScreenRow(plane.data(), plane.data(), nullptr, 1, 65536, 0, 16),
                     std::logic_error);
        BuildBayerMatrix();
        Halftone().ScreenHeight = bad;
        EXPECT_THROW(ScreenRow(plane.data(), plane.data(), nullptr, 1, 65536, 0, 16),
                     std::logic_error);
    }
}

TEST(HalftoneScreen, ChannelScreenSelection) {
    BuildNoiseTable(0);
    BuildLevelTables(1, 1, 1);
    BuildBayerMatrix();
    TChannelScreen& slot = Halftone().ChannelScreens[3];
    slot.Thresholds = std::make_unique<uint8_t[]>(kScreenBytes);
    slot.Width = 2;
    slot.Height = 1;
    slot.Thresholds[0] = 255;  // t(0, 0)
    slot.Thresholds[256] = 0;  // t(1, 0)
    ASSERT_TRUE(SelectChannelScreen(3));
    EXPECT_EQ(Halftone().ScreenWidth, 2);
    // Pixel 0 already reads cell 1, because u is stepped before it is used; its threshold 0 is
    // below 128 and it stays blank.
    EXPECT_EQ(ScreenedRow(65536, 0, 0, 0, 6), (std::vector<int>{0, 1, 0, 1, 0, 1}));
    // BuildBayerMatrix emptied every slot and only slot 3 was filled since, so slot 4 has nothing
    // to select.
    EXPECT_FALSE(SelectChannelScreen(4));
    EXPECT_FALSE(SelectChannelScreen(8));
}
