// Choosing a profile takes over the settings it was printed with.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Plugin/SettingsPersistence.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/ShortString.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

// Checks that choosing a profile stores its path and copies the print settings written inside it
// into PluginSettings and the working black-generation record. SetUp puts both globals into a
// known state, 360 dpi and ink set 0, so a different value afterwards must have come from
// SelectProfile. TearDown clears them again because later tests share the same globals.
class SelectProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        PluginSettings = TPluginSettings{};
        SetPrinterDefaults(PluginSettings);
        PluginSettings.XDpi = PluginSettings.YDpi = 360;
        PluginSettings.InkSet = 0;
        InitGcrPresets();
        CurrentGcr.Mode = 0;
        folder = test::MakeTempFolder("select");
    }
    void TearDown() override {
        PluginSettings = TPluginSettings{};
        InitGcrPresets();
    }
    std::string folder;
};

TEST_F(SelectProfileTest, TakesOverThePrintedSettingsOfTheSampleProfile) {
    ::setenv("ZK350_HOST_FOLDER", ZK350_BINARY_DIR, 1);
    // A bare file name is turned into a full path, with the host folder set for this one call; the
    // full path is what gets stored.
    SelectProfile("ZK350_Sample.icc");
    ::unsetenv("ZK350_HOST_FOLDER");
    EXPECT_EQ(ReadShortString(PluginSettings.ProfilePath), std::string(ZK350_SAMPLE_PROFILE));
    // The value passes through single precision, so the expected number is 0.4f widened to double,
    // which is not equal to 0.4. 0.5 and 1.0 are exact either way.
    EXPECT_EQ(CurrentGcr.BeginAt, static_cast<double>(0.4f));
    EXPECT_EQ(CurrentGcr.Smoothing, 0.5);
    EXPECT_EQ(CurrentGcr.FullAt, static_cast<double>(0.7f));
    EXPECT_EQ(CurrentGcr.Effect, 1.0);
    EXPECT_EQ(CurrentGcr.InkLimit, 765);
    EXPECT_EQ(CurrentGcr.Mode, 0);  // the mode is not taken
    EXPECT_EQ(0, std::memcmp(&PluginSettings.Gcr, &CurrentGcr, sizeof CurrentGcr));
    EXPECT_EQ(PluginSettings.XDpi, 720);
    EXPECT_EQ(PluginSettings.YDpi, 720);
    EXPECT_EQ(PluginSettings.InkSet, 1);  // "CMYK_OrGr"
}

TEST_F(SelectProfileTest, ValuesOutsideTheirRangesAndMissingKeys) {
    test::WriteFileText(folder + "odd.icc",
                        "[PrintedSettings]\nUCR_X1=-1\nUCR_Y1=nan\nUCR_Y2=7,5\nUCR_MaxInk=5000\n"
                        "[Search Info]\nOutput_Catagory=CUSTOM\n");
    SelectProfile(folder + "odd.icc");
    // The ink limit of 5000 comes out as 1020, four inks at 255. UCR_X2 is absent from the file.
    EXPECT_EQ(CurrentGcr.BeginAt, 0.0);
    EXPECT_EQ(CurrentGcr.Smoothing, 0.5);
    EXPECT_EQ(CurrentGcr.FullAt, 1.0);  // the working record's own value
    EXPECT_EQ(CurrentGcr.Effect, 1.0);
    EXPECT_EQ(CurrentGcr.InkLimit, 1020);
    // No resolution and no ink set named: both stay.
    EXPECT_EQ(PluginSettings.XDpi, 360);
    EXPECT_EQ(PluginSettings.InkSet, 0);
}

TEST_F(SelectProfileTest, AProfileThatCannotBeReadChangesOnlyThePath) {
    const TPluginSettings before = PluginSettings;
    for (const std::string& path : {folder + "missing.icc", folder}) {
        SelectProfile(path);
        EXPECT_EQ(ReadShortString(PluginSettings.ProfilePath), path);
        EXPECT_EQ(PluginSettings.XDpi, before.XDpi);
        EXPECT_EQ(PluginSettings.InkSet, before.InkSet);
        EXPECT_EQ(0, std::memcmp(&PluginSettings.Gcr, &before.Gcr, sizeof before.Gcr));
    }
}

}  // namespace
}  // namespace zk350
