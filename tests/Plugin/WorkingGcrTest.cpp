// A black-generation record from a host's block becomes the working record
// of a job only within the ranges the ink pipeline can use.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Drivers/Gamut/InkPipeline.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Plugin/RowSeparation.h"
#include "Drivers/Plugin/SeparationTables.h"
#include "Drivers/Print/uprintcontroller.h"

namespace zk350 {
namespace {

class WorkingGcr : public ::testing::Test {
protected:
    void TearDown() override {
        PluginSettings = TPluginSettings{};
        InitGcrPresets();
        FreeRowBuffers();
        FreeInkTables();
    }
};

TEST_F(WorkingGcr, TheJobsRecordIsHeldToItsRanges) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        TGcrSettings block, working;
    } cases[] = {
        {{0.4, 0.5, 0.7, 1.0, 765, 0}, {0.4, 0.5, 0.7, 1.0, 765, 0}},        // unchanged
        {{nan, nan, nan, nan, 1020, 1}, {0.0, 0.5, 1.0, 1.0, 1020, 1}},      // start-up values
        {{-3.6e-132, 4.0, 4.0, 4.0, 1020, 1}, {0.0, 1.0, 1.0, 1.0, 1020, 1}},
        {{-inf, inf, 1e300, -1.0, 5000, 1}, {0.0, 1.0, 1.0, 0.0, 1020, 1}},
        {{0.2, 0.5, 0.9, 0.5, -727, 1}, {0.2, 0.5, 0.9, 0.5, 255, 1}},
    };
    for (const Case& c : cases) {
        PluginSettings.Gcr = c.block;
        BuildColorLUT(5, 4);
        EXPECT_EQ(CurrentGcr.BeginAt, c.working.BeginAt);
        EXPECT_EQ(CurrentGcr.Smoothing, c.working.Smoothing);
        EXPECT_EQ(CurrentGcr.FullAt, c.working.FullAt);
        EXPECT_EQ(CurrentGcr.Effect, c.working.Effect);
        EXPECT_EQ(CurrentGcr.InkLimit, c.working.InkLimit);
        EXPECT_EQ(CurrentGcr.Mode, c.working.Mode);
    }
}

// The block that fuzzing found: every black amount of an ink-coded row keeps
// its black within the row's values, and no ink is lost.
TEST_F(WorkingGcr, AWildRecordStillSeparatesBlack) {
    SetIdentityInkTables();
    PluginSettings.Gcr = TGcrSettings{-3.6e-132, 4.0, 4.0, 4.0, 1020, 1};
    BuildColorLUT(5, 4);
    AllocRowBuffers(256, 4, 1);
    std::vector<uint8_t> k(256), none(256, 0), modes(256, 0x03);
    for (int i = 0; i < 256; ++i) k[i] = static_cast<uint8_t>(i);
    SeparateRow(k.data(), none.data(), none.data(), modes.data(), 256, 5);
    for (int i = 0; i < 256; ++i) {
        // Held to 0..1 the record folds all of the black into cyan (and
        // magenta and yellow), or keeps it as black: none of it is lost.
        const int stored = InkRows[0][i] == 255 ? InkRows[1][i] : InkRows[0][i];
        EXPECT_EQ(255 - stored, i) << i;
    }
}

}  // namespace
}  // namespace zk350
