/*
 * Checks how a display description travels from an INI section into CurrentMonitor and from there,
 * through ApplyMonitor, into MonitorSpace and PreviewColorCount. Reading keeps numbers the model
 * cannot use; the apply step limits or replaces them. The fixture writes a small file, resets the
 * record, then reads and applies it. Further tests cover writing a section back and finding the
 * file at start-up. CurrentMonitor and the applied records are shared by the whole process and
 * keep their last values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Drivers/Gamut/COLOR_CONVERSIONS.h"
#include "Drivers/Gamut/IMAGE_PREVIEW.h"
#include "Drivers/Gamut/UCRTSET.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

struct DisplayDescription : ::testing::Test {
    // The path in file is built from folder, so folder must stay declared before it and has to end
    // with a separator.
    std::string folder = test::MakeTempFolder("display");
    std::string file = folder + "Monitors.ini";

    // The display description of MON_0 in a file of the given text, applied.
    TMonitorSettings ReadApplied(const std::string& text) {
        test::WriteFileText(file, text);
        // The reset comes first because ReadMonitor leaves a field alone when its key is absent or
        // unreadable; otherwise values from an earlier file would stay.
        SetDefaultMonitor();
        ReadMonitor(file, "MON_0", CurrentMonitor);
        ApplyMonitor();
        return CurrentMonitor;
    }
    static TColorSpaceSetup DefaultMonitorSpace() {
        SetDefaultMonitor();
        ApplyMonitor();
        return MonitorSpace;
    }
    static bool SameSpace(const TColorSpaceSetup& a, const TColorSpaceSetup& b) {
        return a.Matrix == b.Matrix && a.Gamma == b.Gamma && a.CamWhite == b.CamWhite &&
               a.FlareWhite == b.FlareWhite && a.LA == b.LA && a.Flare == b.Flare;
    }
};

TEST_F(DisplayDescription, WithoutAFileTheDefaultsHold) {
    const TMonitorSettings m = ReadApplied("");
    std::remove(file.c_str());
    ReadMonitor(file, "MON_0", CurrentMonitor);
    EXPECT_EQ(CurrentMonitor.DESC, "Default Monitor");
    EXPECT_EQ(m.RX, 0.4124);
    EXPECT_EQ(m.BZ, 0.9505);
    EXPECT_EQ(m.WZ, 1.089);
    EXPECT_EQ(m.FB, 80);
    EXPECT_EQ(PreviewColorCount, 1500);
    EXPECT_EQ(MonitorSpace.Gamma, (TTriple{2.2, 2.2, 2.2}));
    EXPECT_EQ(MonitorSpace.LA, 80);
}

TEST_F(DisplayDescription, OneKeyChangesOneFieldAndCommasReadAsPoints) {
    // The comma reads as a point, so 1,5e2 is 1.5e2 = 150. GG=9 belongs to another section and
    // must not reach this record.
    const TMonitorSettings m = ReadApplied("[MON_0]\r\nRG=1.8\r\nFB=1,5e2\r\n[MON_1]\r\nGG=9\r\n");
    EXPECT_EQ(m.RG, 1.8);
    EXPECT_EQ(m.FB, 150);
    TMonitorSettings defaults;
    defaults.RG = 1.8, defaults.FB = 150;
    // Compares 20 doubles from RX onwards as raw bytes, so they must lie next to each other in
    // TMonitorSettings; a field of another type put among them would spoil this.
    EXPECT_EQ(std::memcmp(&m.RX, &defaults.RX, sizeof(double) * 20), 0);
    EXPECT_EQ(MonitorSpace.Gamma, (TTriple{1.8, 2.2, 2.2}));
    // A text that is not a number keeps the value before it.
    EXPECT_EQ(ReadApplied("[MON_0]\r\nRG=fast\r\n").RG, 2.2);
}

TEST_F(DisplayDescription, PaletteLevelIsStoredAsReadAndAppliedWithin500To2000) {
    struct Case {
        const char* text;
        int32_t stored, applied;
    };
    for (const Case c : {Case{"100", 100, 500}, Case{"5000", 5000, 2000}, Case{"800", 800, 800},
                         Case{"-3", -3, 500}}) {
        const TMonitorSettings m = ReadApplied(std::string("[MON_0]\nPALETTELEVEL=") + c.text + "\n");
        EXPECT_EQ(m.PALETTELEVEL, c.stored) << c.text;
        EXPECT_EQ(PreviewColorCount, c.applied) << c.text;
    }
}

TEST_F(DisplayDescription, ALongDescriptionReadsAsItsFirstTwentyCharacters) {
    EXPECT_EQ(ReadApplied("[MON_0]\nDESC=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123\n").DESC, "ABCDEFGHIJKLMNOPQRST");
    // Never half a character: 19 letters and a two-byte one.
    EXPECT_EQ(ReadApplied("[MON_0]\nDESC=ABCDEFGHIJKLMNOPQRS\xC3\xA9Z\n").DESC,
              "ABCDEFGHIJKLMNOPQRS");
}

TEST_F(DisplayDescription, AValueTheModelCannotUseFallsBackToTheDefaults) {
    const TColorSpaceSetup defaults = DefaultMonitorSpace();
    // A red primary of all zeros leaves the colour matrix without an inverse. The palette level
    // beside each bad line must still be taken.
    for (const char* line : {"RG=0", "BG=-2.2", "FB=0", "FB=-80", "FY=0", "WY=0", "RX=nan",
                             "GZ=inf", "FR=nan", "RX=0\nRY=0\nRZ=0"}) {
        ReadApplied(std::string("[MON_0]\nPALETTELEVEL=900\n") + line + "\n");
        EXPECT_TRUE(SameSpace(MonitorSpace, defaults)) << line;
        EXPECT_EQ(PreviewColorCount, 900) << line;
        int32_t r, g, b;
        JabToMonitorRGB(50, 10, 10, r, g, b);
        EXPECT_GT(r + g + b, 0) << line;
    }
    // A usable change is applied.
    ReadApplied("[MON_0]\nFB=20\n");
    EXPECT_EQ(MonitorSpace.LA, 20);
}

TEST_F(DisplayDescription, WritingKeepsTheRestOfTheFileAndReadsBackTheSame) {
    test::WriteFileText(file, "; displays\r\n[MON_0]\r\nDESC=Old\r\nOWN=kept\r\n[OTHER]\r\nX=1\r\n");
    TMonitorSettings m;
    m.DESC = "Studio";
    m.RX = 0.1 + 0.2;  // needs all 17 digits
    m.GG = 1.0 / 3;
    m.FR = 1e-5;
    m.PALETTELEVEL = 1234;
    WriteMonitor(file, "MON_0", m);
    const std::string text = test::ReadFileText(file);
    EXPECT_NE(text.find("; displays"), std::string::npos);
    EXPECT_NE(text.find("OWN=kept"), std::string::npos);
    EXPECT_NE(text.find("[OTHER]\r\nX=1"), std::string::npos);
    // DESC is replaced where it stood, while keys that were absent follow the section's last line,
    // after OWN.
    EXPECT_NE(text.find("DESC=Studio\r\nOWN=kept\r\nRX=0.30000000000000004\r\nRY=0.2126\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("PALETTELEVEL=1234"), std::string::npos);
    TMonitorSettings back;
    ReadMonitor(file, "MON_0", back);
    EXPECT_EQ(back.DESC, "Studio");
    EXPECT_EQ(back.RX, m.RX);
    EXPECT_EQ(back.GG, m.GG);
    EXPECT_EQ(back.FR, m.FR);
    EXPECT_EQ(back.PALETTELEVEL, 1234);
    // A folder where the file should be is refused.
    EXPECT_THROW(WriteMonitor(folder, "MON_0", m), std::exception);
}

TEST_F(DisplayDescription, TheStartUpReadsMon0OfTheHostFolder) {
    test::WriteFileText(file, "[MON_0]\nBG=2.4\nPALETTELEVEL=1600\n");
    // InitMonitors takes the folder from the environment, so the variable is set before the call
    // and cleared right after it, lest later tests in the process read this folder.
    setenv("ZK350_HOST_FOLDER", folder.c_str(), 1);
    InitMonitors();
    unsetenv("ZK350_HOST_FOLDER");
    EXPECT_EQ(MonitorsIniName, file);
    EXPECT_EQ(CurrentMonitor.BG, 2.4);
    EXPECT_EQ(MonitorSpace.Gamma[2], 2.4);
    EXPECT_EQ(PreviewColorCount, 1600);
}

}  // namespace
}  // namespace zk350
