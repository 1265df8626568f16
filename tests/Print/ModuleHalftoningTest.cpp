// The engine's seam reaches the module's halftoning state.
#include <gtest/gtest.h>

#include <vector>

#include "Drivers/Print/EngineHalftoning.h"
#include "Drivers/Print/uprintUtils.h"

using namespace zk350;

TEST(ModuleHalftoning, SeamDrivesTheModuleState) {
    TEngineHalftoning& h = ModuleHalftoning();
    // The seam call and the direct call below draw different start indices, so they can only agree
    // while the noise is 0.
    BuildNoiseTable(0);
    h.BuildLevelTables(0, 1, 2);
    h.SetActiveLevels(true);
    EXPECT_EQ(Halftone().ActiveLevels, TActiveLevels::B);
    // Input 191 tells the tables apart: one level would send it to 255, two levels send it to 127.
    EXPECT_EQ(Halftone().LevelTableB.LevelValue[191], 127);  // two diffusion levels

    // Diffusion through the seam matches a direct call (noise 0).
    std::vector<uint8_t> viaSeam(40 + 8), direct(40 + 8);
    for (int x = 0; x < 40; ++x) viaSeam[x] = direct[x] = static_cast<uint8_t>(x * 6);
    std::vector<int32_t> e1(42, 0), e2(42, 0);
    // The seam takes a single plane pointer and dithers in place, which matches the direct call
    // with equal source and target.
    h.Dither(TDitherRoutine::DiffuseRow, viaSeam.data(), e1.data(), 1, 0, 0, 40);
    DiffuseRow(direct.data(), direct.data(), e2.data(), 1, 0, 0, 40);
    EXPECT_EQ(viaSeam, direct);
    EXPECT_EQ(e1, e2);

    // Screening reads the coordinates the engine loads.
    h.BuildLevelTables(1, 1, 1);
    h.SetActiveLevels(false);
    BuildBayerMatrix();
    // U at one cell selects t(1, 15 - x), which starts 128, 64, 176, 112; input 128 prints at 128
    // and above.
    h.SetScreenCoordinates(65536, 0);
    std::vector<uint8_t> row(16 + 8, 128);
    h.Dither(TDitherRoutine::ScreenRow, row.data(), nullptr, 1, 0, 65536, 16);
    EXPECT_EQ(std::vector<int>(row.begin(), row.begin() + 16),
              (std::vector<int>{1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0}));
    EXPECT_EQ(Halftone().ScreenU, 65536u);
    EXPECT_EQ(Halftone().ScreenV, 16u * 65536u);

    // Method 5 switches to a channel's screen only when the slot holds one.
    Halftone().ChannelScreens[2].Thresholds = std::make_unique<uint8_t[]>(kScreenBytes);
    Halftone().ChannelScreens[2].Width = 3;
    Halftone().ChannelScreens[2].Height = 5;
    // Slot 1 is empty after BuildBayerMatrix, so the 16 x 16 screen stays in use.
    h.UseChannelScreen(1);
    EXPECT_EQ(Halftone().ScreenWidth, 16);
    h.UseChannelScreen(2);
    EXPECT_EQ(Halftone().ScreenWidth, 3);
    // The matrix pointer refers to the slot's own storage, so those thresholds must stay alive
    // while the screen is selected.
    EXPECT_EQ(Halftone().ScreenMatrix, Halftone().ChannelScreens[2].Thresholds.get());

    uint8_t plane[10 + 8] = {1};
    uint8_t out[PackBitsBound(2)] = {};
    // Blank trailing pixels are trimmed, but pixels 0 to 8 stay, which gives bytes 0x80 and 0x00
    // and a last index of 1.
    const int32_t n = h.PackPlane(plane, 9, 1);
    EXPECT_EQ(n, 1);
    // Two differing bytes form one literal run: header 1, then both bytes, so the last index is 2.
    EXPECT_EQ(h.PackBitsEncode(plane, out, n), 2);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 0x80);
}
