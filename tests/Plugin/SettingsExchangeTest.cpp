/*
 * Checks how plugin settings pass between a host and the plugin, both as a raw block and as single
 * values in text form. SetPluginData and GetPluginData move the block; SetPluginDatatype and
 * GetPluginDatatype handle one value under a numeric identifier, following the number rules of a
 * locale. They work on the global PluginSettings, so a test assigns it a known block, makes the
 * call and compares, often byte for byte. Refused input has to leave that block unchanged.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Plugin/SettingsExchange.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/ShortString.h"

namespace zk350 {
namespace {

// The locales disagree on the decimal sign: a point in C, a comma in German, where the point
// groups thousands. One text can therefore be valid in one and refused in the other.
const QLocale kC = QLocale::c();
const QLocale kGerman(QLocale::German, QLocale::Germany);

// A recognisable block with our name, so every change shows.
TPluginSettings PatternBlock() {
    TPluginSettings s;
    auto* bytes = reinterpret_cast<uint8_t*>(&s);
    // 31 is odd, so the pattern repeats only after 256 bytes. The fill has to come before
    // SetPrinterDefaults, which writes the name over it; bytes that call does not write keep the
    // pattern.
    for (size_t i = 0; i < sizeof s; ++i) bytes[i] = static_cast<uint8_t>(i * 31 + 7);
    SetPrinterDefaults(s);
    return s;
}

bool SameBlock(const TPluginSettings& a, const TPluginSettings& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(SetPluginData, RefusedBlocksLeaveTheBlockAsItWas) {
    const TPluginSettings live = PatternBlock();
    TPluginSettings foreign = live;
    WriteShortString(foreign.ModuleName, "Other_Module");
    TPluginSettings wrongLength = live;
    // The name has 13 characters. With 14 in the length byte it no longer matches, so the check
    // must cover the length as well as the text.
    wrongLength.ModuleName[0] = 14;  // same characters, other length byte
    // The front holds a valid block with our name, so sizes 2249 and 0x7FFFFFFF can be refused for
    // their size alone, and the latter before copying, since it runs far past these 4096 bytes.
    std::vector<uint8_t> big(4096, 0);
    std::memcpy(big.data(), &live, sizeof live);

    struct Case {
        const char* what;
        const void* buffer;
        int32_t size;
    };
    const Case cases[] = {
        {"one byte too many", big.data(), 2249},
        {"huge size", big.data(), 0x7FFFFFFF},
        {"foreign block", &foreign, 2248},
        {"length byte differs", &wrongLength, 2248},
        {"size zero", &foreign, 0},
        {"negative size", &foreign, -1},
        {"most negative size", &foreign, INT32_MIN},
        {"null buffer", nullptr, 2248},
        {"cut inside the name", &foreign, 10},
    };
    for (const Case& c : cases) {
        PluginSettings = live;
        SetPluginData(c.buffer, c.size);
        EXPECT_TRUE(SameBlock(PluginSettings, live)) << c.what;
    }
}

TEST(SetPluginData, AcceptedBytesReplaceOnlyTheirPartOfTheBlock) {
    const TPluginSettings live = PatternBlock();
    PluginSettings = live;

    // 18 bytes: the size tag and the module name, nothing else.
    uint8_t head[18] = {};
    const int32_t size = 2248;
    std::memcpy(head, &size, 4);
    head[4] = 13;  // the name field's length byte and characters, cut after them
    std::memcpy(head + 5, "Quarnel_ZK350", 13);
    SetPluginData(head, sizeof head);
    EXPECT_EQ(std::memcmp(&PluginSettings, head, sizeof head), 0);
    EXPECT_EQ(std::memcmp(reinterpret_cast<uint8_t*>(&PluginSettings) + 18,
                          reinterpret_cast<const uint8_t*>(&live) + 18, sizeof live - 18),
              0);

    // A whole block of ours is taken byte for byte, padding included.
    TPluginSettings other = PatternBlock();
    // PatternBlock gives the same bytes each time, so without these changes the comparison below
    // could pass even if nothing were copied.
    other.XDpi = 360;
    other.Pad290[3] = 0x5A;
    other.RollWidthIndex = 77;  // kept as given; range-checked where used
    SetPluginData(&other, sizeof other);
    EXPECT_TRUE(SameBlock(PluginSettings, other));
}

TEST(GetPluginData, NullBufferOnlyReportsTheSize) {
    PluginSettings = PatternBlock();
    EXPECT_EQ(GetPluginData(nullptr), 2248);
    // Eight bytes of 0xCC behind the block serve as a guard: the first of them must survive, which
    // shows that the copy stops at 2248 bytes.
    std::vector<uint8_t> out(2248 + 8, 0xCC);
    EXPECT_EQ(GetPluginData(out.data()), 2248);
    EXPECT_EQ(std::memcmp(out.data(), &PluginSettings, 2248), 0);
    EXPECT_EQ(out[2248], 0xCC);
}

TEST(SetPluginDatatype, ConvertsOrRefusesEachIdentifier) {
    struct Case {
        int32_t id;
        const char* text;
        bool result;
        int32_t TPluginSettings::*intField;
        int32_t intValue;
    };
    // A refused text leaves the default 720 in place. One leading sign is accepted, two are not,
    // nor is a leading space, a fraction or an exponent. 2147483648 is one above the int32_t
    // maximum and refused; -2147483648 is exactly the minimum and stored.
    const Case cases[] = {
        {15, "3", true, &TPluginSettings::QueueIndex, 3},
        {15, "-1", true, &TPluginSettings::QueueIndex, -1},
        {17, "360", true, &TPluginSettings::XDpi, 360},
        {17, "+360", true, &TPluginSettings::XDpi, 360},
        {17, "abc", false, &TPluginSettings::XDpi, 720},
        {17, "", false, &TPluginSettings::XDpi, 720},
        {17, "36O", false, &TPluginSettings::XDpi, 720},
        {17, "3.5", false, &TPluginSettings::XDpi, 720},
        {17, " 360", false, &TPluginSettings::XDpi, 720},
        {17, "+-360", false, &TPluginSettings::XDpi, 720},
        {17, "2147483648", false, &TPluginSettings::XDpi, 720},
        {18, "-2147483648", true, &TPluginSettings::YDpi, INT32_MIN},
        {18, "1e3", false, &TPluginSettings::YDpi, 720},
    };
    for (const Case& c : cases) {
        TPluginSettings s{};
        SetPrinterDefaults(s);
        PluginSettings = s;
        EXPECT_EQ(SetPluginDatatype(c.id, c.text, kC), c.result) << c.id << " " << c.text;
        EXPECT_EQ(PluginSettings.*c.intField, c.intValue) << c.id << " " << c.text;
    }
}

TEST(SetPluginDatatype, PageSizesRoundHalfToEvenInTheUsersLocale) {
    struct Case {
        const QLocale* locale;
        const char* text;
        bool result;
        float stored;
    };
    // Ties go to the even neighbour: 210.5 becomes 210 and 211.5 becomes 212. -0.5 rounds to zero,
    // whose sign does not matter to the comparison. 1e300 is a finite double but too large for a
    // float, so it is refused like nan and inf.
    const Case cases[] = {
        {&kC, "210.5", true, 210},       {&kC, "211.5", true, 212},
        {&kC, "210.6", true, 211},       {&kC, "-0.5", true, 0},
        {&kC, "1e3", true, 1000},        {&kC, "210,5", false, 1500},
        {&kC, "1,500", false, 1500},     {&kC, "", false, 1500},
        {&kC, "nan", false, 1500},       {&kC, "inf", false, 1500},
        {&kC, "1e300", false, 1500},     {&kC, "12abc", false, 1500},
        {&kGerman, "210,5", true, 210},  {&kGerman, "211,5", true, 212},
        {&kGerman, "1.500", false, 1500},  // a group separator, not a decimal point
        {&kGerman, "210.5", false, 1500},
    };
    for (const Case& c : cases) {
        for (int32_t id : {19, 20}) {
            TPluginSettings s{};
            SetPrinterDefaults(s);
            // Refused texts are expected to leave 1500 in either field. The height is set to it
            // here so that one expected value serves both identifier 19, the width, and 20, the
            // height.
            s.PageHeightMm = 1500;
            PluginSettings = s;
            EXPECT_EQ(SetPluginDatatype(id, c.text, *c.locale), c.result) << id << " " << c.text;
            EXPECT_EQ(id == 19 ? PluginSettings.PageWidthMm : PluginSettings.PageHeightMm,
                      c.stored)
                << id << " " << c.text;
        }
    }
}

TEST(SetPluginDatatype, IdentifiersWithoutEffectReturnTrueAndChangeNothing) {
    const TPluginSettings live = PatternBlock();
    for (int32_t id : {-1, 0, 9, 11, 12, 13, 16, 22, 24, 1000}) {
        PluginSettings = live;
        EXPECT_TRUE(SetPluginDatatype(id, "anything 12", kC)) << id;
        EXPECT_TRUE(SameBlock(PluginSettings, live)) << id;
    }
    // The loader's goodbye: identifier 23 with an empty text does not convert.
    ApplicationHandle = 77;
    PluginSettings = live;
    EXPECT_FALSE(SetPluginDatatype(23, "", kC));
    EXPECT_EQ(ApplicationHandle, 77);
    EXPECT_TRUE(SameBlock(PluginSettings, live));
    EXPECT_TRUE(SetPluginDatatype(23, "123456789012", kC));
    EXPECT_EQ(ApplicationHandle, 123456789012);
    EXPECT_EQ(MainWindowHandle, 123456789012);  // the host event reached the profile unit
    MainWindowHandle = 0;
}

TEST(SetPluginDatatype, TextsAndTheGmaSetForAnIntent) {
    PluginSettings = PatternBlock();
    const std::string longPath(255, 'p');
    EXPECT_TRUE(SetPluginDatatype(10, longPath, kC));
    EXPECT_EQ(ReadShortString(PluginSettings.ProfilePath), longPath);
    EXPECT_TRUE(SetPluginDatatype(14, "/tmp/out.prn", kC));
    EXPECT_EQ(ReadShortString(PluginSettings.OutputFile), "/tmp/out.prn");
    EXPECT_TRUE(SetPluginDatatype(14, "", kC));
    EXPECT_EQ(PluginSettings.OutputFile[0], 0);

    // The same texts give the same block, whatever the fields held before.
    EXPECT_TRUE(SetPluginDatatype(10, "a.icc", kC));
    // The path field has by now held 255 characters and then five, while the fresh block below
    // starts from the pattern. The two can match only if writing a text also gives the bytes after
    // its end a fixed content.
    const TPluginSettings reused = PluginSettings;
    PluginSettings = PatternBlock();
    EXPECT_TRUE(SetPluginDatatype(10, "a.icc", kC));
    EXPECT_TRUE(SetPluginDatatype(14, "", kC));
    EXPECT_TRUE(SameBlock(PluginSettings, reused));
    PluginSettings = reused;

    // No profile loaded: the intent's set is the built-in default set.
    const uint8_t disabled = PluginSettings.Gma.Disabled;
    EXPECT_FALSE(SetPluginDatatype(21, "x", kC));
    EXPECT_TRUE(SetPluginDatatype(21, "2", kC));
    // Starts from the same pattern as the live set, so bytes that InitGMARecord leaves alone agree
    // in both and memcmp can compare whole records.
    TGMASettings expected = PatternBlock().Gma;
    InitGMARecord(expected);
    EXPECT_EQ(std::memcmp(&PluginSettings.Gma, &expected, sizeof expected), 0);
    EXPECT_EQ(PluginSettings.Gma.Disabled, disabled);
    EXPECT_EQ(ReadShortString(PluginSettings.Gma.Desc), "UNTITLED");
}

TEST(GetPluginDatatype, ValuesAsTextInTheUsersLocale) {
    TPluginSettings s{};
    SetPrinterDefaults(s);
    WriteShortString(s.ProfilePath, "/p/a.icc");
    WriteShortString(s.OutputFile, "/o/b.prn");
    s.QueueIndex = -1;
    s.XDpi = 360;
    // 215.9 has no exact float. The nearest is 215.899993896484375, and its first 15 significant
    // digits are the text expected below.
    s.PageWidthMm = 215.9f;
    s.PageHeightMm = 210;
    PluginSettings = s;

    const std::pair<int32_t, const char*> cases[] = {
        {10, "/p/a.icc"}, {14, "/o/b.prn"}, {15, "-1"},   {17, "360"}, {18, "720"},
        {19, "215.899993896484"},           {20, "210"},  {11, ""},    {21, ""},
        {23, ""},         {0, ""},
    };
    for (const auto& [id, text] : cases) EXPECT_EQ(GetPluginDatatype(id, kC), text) << id;
    EXPECT_EQ(GetPluginDatatype(19, kGerman), "215,899993896484");
    EXPECT_EQ(GetPluginDatatype(20, kGerman), "210");
}

// What the host reads is a text it can send back: every finite single, also
// those whose 15 digits round beyond a 64-bit integer or beyond the largest single.
TEST(GetPluginDatatype, EveryReportedPageSizeIsTakenBack) {
    const float largest = std::numeric_limits<float>::max();
    // The largest float reads as 3.40282346638529e+38, slightly above itself. That text must be
    // accepted because it still rounds to the largest float, so a plain comparison with the
    // maximum would be too strict. Likewise 2 to the 63rd reads as 9.22337203685478e+18, which no
    // signed 64-bit integer can hold.
    const float stored[] = {210.0f, 215.9f, -3.0f, 0.0f, 16777216.0f, 9.2233720368547e18f,
                            9.223372036854775807e18f, 1e30f, largest, -largest,
                            std::numeric_limits<float>::denorm_min()};
    for (const QLocale* locale : {&kC, &kGerman}) {
        for (const float value : stored) {
            TPluginSettings s{};
            SetPrinterDefaults(s);
            s.PageWidthMm = value;
            PluginSettings = s;
            const std::string text = GetPluginDatatype(19, *locale);
            ASSERT_TRUE(SetPluginDatatype(19, text, *locale)) << value << " read as " << text;
            // A whole number comes back as itself.
            if (std::nearbyint(value) == value) EXPECT_EQ(PluginSettings.PageWidthMm, value) << text;
            // And a second round changes nothing.
            const float first = PluginSettings.PageWidthMm;
            ASSERT_TRUE(SetPluginDatatype(19, GetPluginDatatype(19, *locale), *locale));
            EXPECT_EQ(PluginSettings.PageWidthMm, first) << text;
        }
    }
    // The text of the report that started this: set, read, set again.
    ASSERT_TRUE(SetPluginDatatype(20, "9.2233720368547e18", kC));
    EXPECT_EQ(GetPluginDatatype(20, kC), "9.22337203685478e+18");
    EXPECT_TRUE(SetPluginDatatype(20, GetPluginDatatype(20, kC), kC));
    // Beyond every single there is nothing to store.
    EXPECT_FALSE(SetPluginDatatype(20, "3.5e38", kC));
    EXPECT_EQ(PluginSettings.PageHeightMm, 9.2233720368547e18f);
}

TEST(FormatGeneral, FifteenSignificantDigits) {
    EXPECT_EQ(FormatGeneral(0, kC), "0");
    EXPECT_EQ(FormatGeneral(1500, kC), "1500");
    EXPECT_EQ(FormatGeneral(static_cast<float>(0.1f), kC), "0.100000001490116");
    EXPECT_EQ(FormatGeneral(-2.5, kGerman), "-2,5");
    // 1e15 needs 16 digits in plain form, one more than the precision, so the text switches to an
    // exponent; 1500 above stays plain.
    EXPECT_EQ(FormatGeneral(1e15, kC), "1e+15");
}

}  // namespace
}  // namespace zk350
