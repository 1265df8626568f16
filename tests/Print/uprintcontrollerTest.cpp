/*
 * Checks the printer side of the plugin: the defaults written into a settings block, print modes
 * and ink sets picked by name, the channel count of a job, the description record and the module
 * name test. The tests work on records they build themselves and share no state, so their order
 * does not matter. Fields usually start with values the function under test would not write, so
 * that a field left alone and a field set can be told apart.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Drivers/Print/printer_declarations.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/ShortString.h"

namespace zk350 {
namespace {

// Fills by bytes and not by members, so that padding also holds the known value.
TPluginSettings FilledBlock(uint8_t byte) {
    TPluginSettings s;
    std::memset(&s, byte, sizeof s);
    return s;
}

TEST(SetPrinterDefaults, WritesThePrinterPartAndNothingElse) {
    TPluginSettings s = FilledBlock(0xAB);
    const TPluginSettings before = s;
    SetPrinterDefaults(s);

    EXPECT_EQ(s.BlockSize, 2248);
    EXPECT_EQ(ReadShortString(s.ModuleName), "Quarnel_ZK350");
    // Byte 0 is the length of the string: 7 letters, an underscore and 5 more characters make 13.
    EXPECT_EQ(s.ModuleName[0], 13);
    EXPECT_EQ(s.ReservedByte, 0);
    EXPECT_EQ(s.RollWidthIndex, 2);
    EXPECT_EQ(s.CutSheet, 0);
    EXPECT_EQ(s.Unidirectional, 1);
    EXPECT_EQ(s.RollMedia, 1);
    EXPECT_EQ(s.XDpi, 720);
    EXPECT_EQ(s.YDpi, 720);
    EXPECT_EQ(s.InkSet, 0);
    EXPECT_EQ(s.DotStyle, 0);
    EXPECT_EQ(s.Passes, 1);
    EXPECT_EQ(s.QueueIndex, -1);
    EXPECT_EQ(s.OutputFile[0], 0);
    EXPECT_EQ(s.PageWidthMm, 1500.0f);
    EXPECT_EQ(s.PageHeightMm, 0.0f);

    // Padding, the colour part, screening and the angles are untouched.
    const auto* a = reinterpret_cast<const uint8_t*>(&s);
    const auto* b = reinterpret_cast<const uint8_t*>(&before);
    EXPECT_EQ(a[27], b[27]);
    // Compares 1926 bytes, offsets 34 to 1959, so a stray write anywhere in that range shows up.
    EXPECT_EQ(std::memcmp(a + 34, b + 34, 1960 - 34), 0);  // ProfilePath .. ScreenAngles
}

TEST(SelectPrintModeByName, PresetsAreCaseSensitiveAndCustomChangesNothing) {
    struct Case {
        const char* name;
        int32_t xdpi, ydpi, passes, dotStyle;
    };
    // A name that matches no preset, such as "draft" or the empty one, ends up with the values of
    // NORMAL. CUSTOM is the exception: its row repeats the starting values set in the loop.
    const Case cases[] = {
        {"DRAFT", 360, 360, 2, 0},  {"HIRES", 720, 720, 2, 0}, {"NORMAL", 720, 720, 1, 0},
        {"draft", 720, 720, 1, 0},  {"", 720, 720, 1, 0},      {"CUSTOM", 1234, 567, 9, 4},
        {"custom", 720, 720, 1, 0},
    };
    for (const Case& c : cases) {
        TPluginSettings s{};
        s.XDpi = 1234;
        s.YDpi = 567;
        s.Passes = 9;
        s.DotStyle = 4;
        SelectPrintModeByName(c.name, s);
        EXPECT_EQ(s.XDpi, c.xdpi) << c.name;
        EXPECT_EQ(s.YDpi, c.ydpi) << c.name;
        EXPECT_EQ(s.Passes, c.passes) << c.name;
        EXPECT_EQ(s.DotStyle, c.dotStyle) << c.name;
    }
}

TEST(SelectInkSetByName, FirstMatchAmongEntriesZeroToTen) {
    // "?" stands in the table at 6 and again at 12, and the search gives 6. A trailing space is
    // enough to miss.
    const std::pair<const char*, int32_t> cases[] = {
        {"CMYK", 0},       {"CMYK_OrGr", 1}, {"CMYK_LCLM", 2}, {"CMYK_OrGr_LCLM", 3},
        {"CMYK_LCLM_MCMM", 4}, {"CMYK_OrGrRB", 5}, {"?", 6}, {"MONO", 10},
        {"RGB", 0},  // entry 11 is never searched
        {"cmyk_orgr", 0}, {"", 0},  {"CMYK ", 0},
    };
    for (const auto& [name, expected] : cases) {
        TPluginSettings s{};
        // With 99 to begin with, an expected 0 proves that a failed search writes 0 and does not
        // just leave the field.
        s.InkSet = 99;
        SelectInkSetByName(name, s);
        EXPECT_EQ(s.InkSet, expected) << name;
    }
}

TEST(InkSetNames, TableAndOutOfRangeLookups) {
    EXPECT_EQ(InkSetNames.size(), 13u);
    EXPECT_EQ(InkSetNames[11], "RGB");
    EXPECT_EQ(InkSetNames[12], "?");
    EXPECT_EQ(InkSetName(4), "CMYK_LCLM_MCMM");
    EXPECT_EQ(InkSetName(-1), "");
    EXPECT_EQ(InkSetName(13), "");
}

TEST(SetJobChannelCount, SixChannelsOnlyForOrangeGreenSetsOneAndThree) {
    // Runs one step past the useful values at the low end, 14 ink sets by 8 dot styles. The full
    // grid shows that the channel count follows the ink set alone and the flag the dot style
    // alone.
    for (int32_t inkSet = -1; inkSet <= 12; ++inkSet) {
        for (int32_t dotStyle = -1; dotStyle <= 6; ++dotStyle) {
            TJobSettings job{};
            job.InkSet = inkSet;
            job.DotStyle = dotStyle;
            SetJobChannelCount(job);
            EXPECT_EQ(job.ChannelCount, (inkSet == 1 || inkSet == 3) ? 6 : 4) << inkSet;
            EXPECT_EQ(job.DotSizeFlag, (dotStyle >= 3 && dotStyle <= 5) ? 2 : 1) << dotStyle;
        }
    }
}

TEST(FillPrinterDescription, WritesExactly580BytesWithTheMediaOfTheBlock) {
    struct Case {
        uint8_t rollMedia;
        int32_t rollIndex;
        float pageWidth, pageHeight;
        double width, length;
    };
    // Roll media take the width from the roll index and report length 0, even with a page height
    // of 300. Sheets take both from the page. 215.9f is widened to double here, so the exact
    // comparison holds; a plain 215.9 would differ.
    const Case cases[] = {
        {1, 0, 1500, 0, 588, 0},      {1, 2, 1500, 0, 1045, 0},    {1, 5, 1500, 300, 1502, 0},
        {0, 5, 1500, 0, 1500, 0},     {0, 2, 215.9f, 279.4f, 215.9f, 279.4f},
        {1, 6, 1500, 0, 1045, 0},     {1, -1, 1500, 0, 1045, 0},  // out of range: default roll
    };
    for (const Case& c : cases) {
        TPluginSettings s{};
        SetPrinterDefaults(s);
        s.RollMedia = c.rollMedia;
        s.RollWidthIndex = c.rollIndex;
        s.PageWidthMm = c.pageWidth;
        s.PageHeightMm = c.pageHeight;

        // The 20 bytes after the record are guards: a write past byte 579 would change one of
        // them.
        std::vector<uint8_t> buffer(600, 0xEE);
        FillPrinterDescription(reinterpret_cast<TPrinterDescription*>(buffer.data()), s);
        for (size_t i = 580; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0xEE) << i;

        TPrinterDescription d;
        std::memcpy(&d, buffer.data(), 580);
        EXPECT_EQ(d.DescriptionVersion, 100);
        EXPECT_EQ(ReadShortString(d.DeviceTitle), "Quarnel ZK350");
        EXPECT_EQ(ReadShortString(d.DriverDescription), "Quarnel ZK350 Driver V2.0");
        EXPECT_EQ(ReadShortString(d.ModuleName), "Quarnel_ZK350");
        EXPECT_EQ(ReadShortString(d.ModelName), "ZK350");
        EXPECT_EQ(d.FixedWord1, 5);
        EXPECT_EQ(d.FixedWord2, 215);
        EXPECT_EQ(d.MediaWidthMm, c.width) << int(c.rollMedia) << " " << c.rollIndex;
        EXPECT_EQ(d.MediaLengthMm, c.length);
        EXPECT_EQ(d.MaxXDpi, 720);
        EXPECT_EQ(d.MaxYDpi, 720);
        EXPECT_EQ(d.SettingsSize, 2248);
    }
}

TEST(HasOwnModuleName, ComparesTheLengthByteAndTheCountedCharacters) {
    TPluginSettings s{};
    SetPrinterDefaults(s);
    EXPECT_TRUE(HasOwnModuleName(s));
    // Characters sit at 1 to 13, so index 14 is the first one not counted.
    s.ModuleName[14] = 'X';  // beyond the counted characters
    EXPECT_TRUE(HasOwnModuleName(s));
    s.ModuleName[0] = 14;
    EXPECT_FALSE(HasOwnModuleName(s));
    s.ModuleName[0] = 12;
    EXPECT_FALSE(HasOwnModuleName(s));
    s.ModuleName[0] = 255;
    EXPECT_FALSE(HasOwnModuleName(s));
    SetPrinterDefaults(s);
    // Length still 13, but the last counted character changes from 0 to 1.
    s.ModuleName[13] = '1';
    EXPECT_FALSE(HasOwnModuleName(s));
}

TEST(ForceInkColorStub, ReturnsZero) {
    EXPECT_EQ(ForceInkColorStub(1, -2, 0x7FFFFFFF), 0);
}

}  // namespace
}  // namespace zk350
