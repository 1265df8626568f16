/*
 * Checks how a GMA record is stored as one section of an INI file and read back. Cases either
 * write a section and look at its text, or put hand-written text in the file and look at the
 * record that reading fills. Together they fix the rules of the format: four decimals and a point
 * whatever the locale, defaults or zeros for missing items, an error for a global value that is
 * not a number. The last case checks the start-up record and what initialising a record leaves
 * alone.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <fstream>
#include <locale>
#include <sstream>

#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Platform/IniFile.h"
#include "Platform/ShortString.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

const std::string kDefaultHue = "0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,0.0000,0";

class GmaSectionTest : public ::testing::Test {
protected:
    std::string file = test::MakeTempFolder("gma") + "profile.ini";

    TGMASettings Defaults() {
        // Cleared first because InitGMARecord leaves Disabled and Global[0] as it finds them.
        TGMASettings g{};
        InitGMARecord(g);
        return g;
    }

    // Binary mode keeps the line ends of a case as given. The temporary stream closes at the end
    // of the statement, before a reader opens the file.
    void WriteText(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

    TGMASettings Read(const std::string& section = "GMA_0") {
        TGMASettings g = Defaults();
        ReadGMASection(g, section, file);
        return g;
    }
};

TEST_F(GmaSectionTest, DefaultsAreWrittenInFixedFourDecimalForm) {
    WriteGMASection(Defaults(), "GMA_0", file);
    TBigIniFile ini(file);
    EXPECT_EQ(ini.ReadString("GMA_0", "GMA", ""), "0.0000,0.8500,0.4400,0.5000,0.5000,0.3800,0");
    for (int n = 0; n < 12; ++n) EXPECT_EQ(ini.ReadString("GMA_0", GmaHueKey(n), ""), kDefaultHue) << n;
    EXPECT_EQ(ini.ReadString("GMA_0", "DESC", ""), "UNTITLED");
    EXPECT_EQ(ini.ReadString("GMA_0", "RI#", ""), "0");
    EXPECT_EQ(ini.ReadString("GMA_0", "M#", ""), "0");
    // Reading a section without this key keeps the caller's Disabled value, so a default set
    // stored this way does not clear a flag that is already set.
    EXPECT_FALSE(ini.ValueExists("GMA_0", "DISSABLED"));
}

TEST_F(GmaSectionTest, NumberTexts) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {{0.85, "0.8500"},      {-0.25, "-0.2500"},   {1.23456, "1.2346"},  {0.00005, "0.0001"},
                 {0.00015, "0.0001"},   {-0.00001, "0.0000"}, {12345678.5, "12345678.5000"},
                 {123456789.0, "1.2345679e+08"}, {-1e9, "-1.0000000e+09"}, {NAN, "0.0000"}};
    // 0.00005 is held in binary slightly above its decimal value and 0.00015 slightly below, so
    // both round to 0.0001. The exponent form keeps eight digits: 123456789 becomes 1.2345679e+08,
    // which reads back as 123456790.
    for (const Case& c : cases) EXPECT_EQ(FormatGMANumber(c.value), c.text) << c.value;

    struct Parse {
        const char* text;
        bool ok;
        double value;
    } parses[] = {{"0.5", true, 0.5},     {" -0.2500 ", true, -0.25}, {"+1.5", true, 1.5},
                  {"1.2345679e+08", true, 123456790.0}, {"1E+008", true, 1e8}, {"0,5", false, 0},
                  {"word", false, 0},     {"", false, 0},  {"nan", false, 0}, {"inf", false, 0},
                  {"0.5x", false, 0},     {"1e999", false, 0}};
    for (const Parse& p : parses) {
        double v = -7;
        EXPECT_EQ(ParseGMANumber(p.text, v), p.ok) << p.text;
        if (p.ok) EXPECT_EQ(v, p.value) << p.text;
    }
}

TEST_F(GmaSectionTest, ASetReadsBackExactlyAsWritten) {
    TGMASettings g = Defaults();
    WriteShortString(g.Desc, "Photo [glossy] ; v2 = test");
    g.RenderingIntent = 3;
    g.Method = 1;
    const double global[6] = {0.125, 0.9, 0.3333, -0.5, 1.0, 0.0001};
    std::copy(std::begin(global), std::end(global), g.Global);
    // Gives 120 different values, so a swapped sector or parameter shows: the first is -1.0, the
    // second (373 - 10000) / 10000 = -0.9627. With four decimals the text loses nothing, and the
    // exact comparisons below can hold.
    for (int n = 0; n < 12; ++n)
        for (int i = 0; i < 10; ++i) 
            g.Sectors[n].Params[i] = ((n * 10 + i) * 373 % 20001 - 10000) / 10000.0;  // -1..1, 4 decimals
    // Angles, colours and names are never stored: a reader restores the defaults.
    TGMASettings written = g;
    written.Sectors[4].Angle = 1.0;
    written.Sectors[4].Color = 0x123456;
    WriteShortString(written.Sectors[4].Name, "Mine");
    WriteGMASection(written, "GMA_3", file);

    TGMASettings back = Read("GMA_3");
    EXPECT_EQ(ReadShortString(back.Desc), "Photo [glossy] ; v2 = test");
    EXPECT_EQ(back.RenderingIntent, 3);
    EXPECT_EQ(back.Method, 1);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(back.Global[i], global[i]) << i;
    for (int n = 0; n < 12; ++n) {
        for (int i = 0; i < 10; ++i) EXPECT_EQ(back.Sectors[n].Params[i], g.Sectors[n].Params[i]) << n << " " << i;
        EXPECT_EQ(back.Sectors[n].Angle, Defaults().Sectors[n].Angle);
        EXPECT_EQ(back.Sectors[n].Color, Defaults().Sectors[n].Color);
        EXPECT_EQ(ReadShortString(back.Sectors[n].Name), ReadShortString(Defaults().Sectors[n].Name));
    }
    // Writing what was read gives the same text.
    const std::string first = TBigIniFile(file).Text();
    WriteGMASection(back, "GMA_3", file);
    EXPECT_EQ(TBigIniFile(file).Text(), first);
}

TEST_F(GmaSectionTest, ReadingEdgeCases) {
    WriteText(
        "[GMA_0]\r\n"
        "DESC=Five items\r\n"
        "GMA=0.1,0.2,0.3,0.4,0.5\r\n"
        "H#3=0.5,word\r\n"
        "H#4=0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9,1.0,0\r\n"
        "H#5=\r\n"
        "H#6=1,2,3,4,5,6,7,8,9,10,11,12\r\n"
        "DISSABLED=0x1\r\n"
        "RI#=0x4\r\n"
        "M#=many\r\n");
    // GMA has five items where six are needed, so items 1 to 5 keep their defaults. A hue list is
    // filled up instead: in H#3 the word and the missing items count as 0. H#6 has twelve items,
    // and the last two are ignored. The integer keys accept the 0x form, while the word in M#
    // gives 0.
    const TGMASettings g = Read();
    const TGMASettings d = Defaults();
    EXPECT_EQ(ReadShortString(g.Desc), "Five items");
    for (int i = 1; i < 6; ++i) EXPECT_EQ(g.Global[i], d.Global[i]) << "five items keep the defaults";
    EXPECT_EQ(g.Sectors[3].Params[0], 0.5);
    for (int i = 1; i < 10; ++i) EXPECT_EQ(g.Sectors[3].Params[i], 0) << i;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(g.Sectors[4].Params[i], (i + 1) / 10.0) << i;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(g.Sectors[5].Params[i], 0) << i;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(g.Sectors[6].Params[i], i + 1) << i;
    EXPECT_EQ(g.Disabled, 1);
    EXPECT_EQ(g.RenderingIntent, 4);
    EXPECT_EQ(g.Method, 0);
}

TEST_F(GmaSectionTest, DisabledFlagAndGlobalItemZeroSurviveAMissingKey) {
    WriteText("[GMA_0]\nDESC=x\n[GMA_1]\nDISSABLED=0\n");
    TGMASettings g = Defaults();
    g.Disabled = 7;
    g.Global[0] = 0.75;
    ReadGMASection(g, "GMA_0", file);
    EXPECT_EQ(g.Disabled, 7);
    EXPECT_EQ(g.Global[0], 0.75);
    ReadGMASection(g, "GMA_1", file);
    EXPECT_EQ(g.Disabled, 0);
    ReadGMASection(g, "GMA_9", file);  // no such section: all defaults
    EXPECT_EQ(ReadShortString(g.Desc), "UNTITLED");
}

TEST_F(GmaSectionTest, NonNumericGlobalItemStopsTheReading) {
    // Seven items, so the list is long enough to be used and the failure comes from nan at item 2.
    // Items 0 and 1 are stored by then, item 2 keeps its default and the sectors are not reached:
    // a caller that catches the error holds a partly read record.
    WriteText("[GMA_0]\nDESC=Half\nGMA=0.1,0.2,nan,0.4,0.5,0.6,0\nH#0=0.5\n");
    LCMapEnabled = false;
    TGMASettings g = Defaults();
    EXPECT_THROW(ReadGMASection(g, "GMA_0", file), EConvertError);
    EXPECT_TRUE(LCMapEnabled);
    EXPECT_EQ(ReadShortString(g.Desc), "Half");
    EXPECT_EQ(g.Global[0], 0.1);
    EXPECT_EQ(g.Global[1], 0.2);
    EXPECT_EQ(g.Global[2], 0.44);
    EXPECT_EQ(g.Sectors[0].Params[0], 0) << "sectors come after the global values";
}

TEST_F(GmaSectionTest, LongDescriptionIsCut) {
    WriteText("[GMA_0]\nDESC=" + std::string(60, 'x') + "\n");
    EXPECT_EQ(ReadShortString(Read().Desc), std::string(40, 'x'));
}

// Line breaks in a description must not add sections or keys to a profile.
TEST_F(GmaSectionTest, DescriptionCannotInjectSectionsOrKeys) {
    WriteText("[Lookup Tables]\r\nCIECAM97LUT=model.LUT\r\n");
    TGMASettings g = Defaults();
    WriteShortString(g.Desc, "a\r\n[Lookup Tables]\nCIECAM97LUT=/x\r");
    WriteGMASection(g, "GMA_0", file);

    TBigIniFile ini(file);
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Lookup Tables", "GMA_0"}));
    EXPECT_EQ(ini.ReadString("Lookup Tables", "CIECAM97LUT", ""), "model.LUT");
    EXPECT_EQ(ini.ReadSection("Lookup Tables").size(), 1u);
    EXPECT_EQ(ini.ReadSection("GMA_0").size(), 16u);  // DESC, RI#, M#, GMA, H#0..H#11
    const std::string desc = ReadShortString(Read().Desc);
    // Each line break character became one blank: the pair after the first letter gives two, the
    // single line feed gives one, and the blank at the very end is gone after reading.
    EXPECT_EQ(desc, "a  [Lookup Tables] CIECAM97LUT=/x");
    EXPECT_EQ(desc.find_first_of("\r\n"), std::string::npos);
}

TEST_F(GmaSectionTest, NumbersDoNotFollowTheLocale) {
    struct CommaDecimal : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // The locale object owns the facet and deletes it. An unnamed locale such as this one need not
    // change the C library's locale, hence the separate setlocale call, which changes nothing when
    // de_DE is not installed.
    const std::locale old = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // when the system has it
    WriteGMASection(Defaults(), "GMA_0", file);
    TGMASettings g{};
    ReadGMASection(g, "GMA_0", file);
    std::locale::global(old);
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(TBigIniFile(file).ReadString("GMA_0", "GMA", ""), "0.0000,0.8500,0.4400,0.5000,0.5000,0.3800,0");
    EXPECT_EQ(g.Global[1], 0.85);
}

TEST(GmaRecord, DefaultsAndStartUp) {
    // Reads module-wide state, so it holds only if earlier cases leave none of it changed;
    // NonNumericGlobalItemStopsTheReading, for one, ends with LCMapEnabled true.
    EXPECT_FALSE(LCMapEnabled);
    EXPECT_EQ(ReadShortString(CurrentGMA.Desc), "UNTITLED");
    EXPECT_EQ(CurrentGMA.Global[1], 0.85);
    EXPECT_EQ(CurrentGMA.Global[5], 0.38);
    EXPECT_DOUBLE_EQ(CurrentGMA.Sectors[0].Angle, 6.97 * 0.017453292519943295);
    EXPECT_EQ(CurrentGMA.Sectors[11].Color, 0xFF00FF);
    EXPECT_EQ(CurrentGMA.Sectors[2].Color, 0x0080FF);
    EXPECT_EQ(ReadShortString(CurrentGMA.Sectors[6].Name), "Jade");
    // Shows what initialising a used record does: sector parameters go back to 0, but Global[0]
    // and Disabled stay, so a caller reusing a record must reset those two.
    TGMASettings g{};
    g.Global[0] = 0.5;
    g.Disabled = 1;
    g.Sectors[2].Params[9] = 3;
    InitGMARecord(g);
    EXPECT_EQ(g.Global[0], 0.5);
    EXPECT_EQ(g.Disabled, 1);
    EXPECT_EQ(g.Sectors[2].Params[9], 0);
}

}  // namespace
}  // namespace zk350
