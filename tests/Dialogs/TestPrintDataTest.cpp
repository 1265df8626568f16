// What the test prints are made of: format texts, typed lists and numbers,
// the built-in and the profile's swatch lines, the swatch pair, the
// ink-combination entries and legend, and the ink-mixture text.
#include <gtest/gtest.h>

#include <QLocale>

#include <string>
#include <vector>

#include "Drivers/Dialogs/InkCombinations.h"
#include "Drivers/Dialogs/SwatchSheets.h"
#include "Drivers/Dialogs/TestPrintTexts.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

using Strings = std::vector<std::string>;

// Both 0.125 and 0.375 are exact in binary, so they are true ties at two places and go to the even
// digit: 0.12 and 0.38. Always rounding halves up would give 0.13.
TEST(TestPrintTexts, FormatTextReadsTheLettersInEitherCase) {
    EXPECT_EQ(FormatText("ZK350 UCR: %.2f,%.2f,%.2f,%.2F  Res: %d x %d PP.%D",
                         {0.125, 0.5, 1.0, 0.375, 720, 360, 2}),
              "ZK350 UCR: 0.12,0.50,1.00,0.38  Res: 720 x 360 PP.2");
    EXPECT_EQ(FormatText("Vestrel ColorChart: %S %% %s", {"a", "b"}), "Vestrel ColorChart: a % b");
    EXPECT_EQ(FormatText("Gamma: %.3f", {0.45}), "Gamma: 0.450");
    // Too few arguments and an argument of the wrong kind both throw; neither leaves a gap or a
    // stray value in the text.
    EXPECT_THROW(FormatText("%d %d", {1}), std::invalid_argument);
    EXPECT_THROW(FormatText("%d", {"text"}), std::invalid_argument);
    // Whatever the locale says, a period.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(FormatText("%.2f", {1.5}), "1.50");
    // The default locale holds for the whole process, so it is set back before other tests format
    // or read numbers.
    QLocale::setDefault(QLocale::c());
}

// A run of blanks parts two items once, and blanks around a comma belong to that comma. Two commas
// keep an empty item between them, and a comma at the end leaves an empty last one. Blanks at the
// ends are dropped, so a blank text gives no items at all.
TEST(TestPrintTexts, SplitAtCommasAndBlanks) {
    const std::pair<const char*, Strings> cases[] = {
        {"255 0 0 1", {"255", "0", "0", "1"}},
        {"255   0  0", {"255", "0", "0"}},
        {"1, 2 ,3 , 4", {"1", "2", "3", "4"}},
        {"1,,2", {"1", "", "2"}},
        {"1 , , 2", {"1", "", "2"}},
        {"00,FF,00,00,00,00, C,11.46", {"00", "FF", "00", "00", "00", "00", "C", "11.46"}},
        {"  7 8  ", {"7", "8"}},
        {"7,", {"7", ""}},
        {"   ", {}},
        {"", {}},
    };
    // The quotes make leading and trailing blanks visible when a case fails.
    for (const auto& [text, items] : cases) EXPECT_EQ(SplitItems(text), items) << '"' << text << '"';
}

// The whole text has to be the number. StrToInt refuses even a leading blank, and StrToGamma
// refuses a sign, trailing letters, values beyond a double such as 1e400, and the words nan and
// inf.
TEST(TestPrintTexts, NumbersAsTyped) {
    EXPECT_EQ(StrToInt("5"), 5);
    EXPECT_EQ(StrToInt("-3"), -3);
    for (const char* bad : {"99999999999", "", "abc", " 5", "1.5"})
        EXPECT_THROW(StrToInt(bad), std::runtime_error) << bad;
    EXPECT_DOUBLE_EQ(StrToGamma("0.45"), 0.45);
    // Period and comma both count as the decimal sign, whatever the locale.
    EXPECT_DOUBLE_EQ(StrToGamma("0,45"), 0.45);
    EXPECT_DOUBLE_EQ(StrToGamma("0"), 0.0);
    for (const char* bad : {"nan", "inf", "1e400", "-0.45", "", "0.45x", "+1"})
        EXPECT_THROW(StrToGamma(bad), std::runtime_error) << bad;
    // The loop above has shown that nan throws; this fixes the wording, which the command tests
    // look for in the message box.
    try {
        StrToGamma("nan");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "'nan' is not a valid floating point value");
    }
    QLocale::setDefault(QLocale(QLocale::German));
    const std::string proposal = GammaProposal();
    // Set back before the proposal is read, so a comma written under the German locale must still
    // be understood under the plain one.
    QLocale::setDefault(QLocale::c());
    EXPECT_TRUE(proposal == "0.45" || proposal == "0,45") << proposal;
    EXPECT_DOUBLE_EQ(StrToGamma(proposal), 0.45);
}

// The list is laid out for a sheet 18 swatches wide: a ramp of 17 steps and a spacer fill a row.
// Step n of a ramp has the amount 16 * n - 1, and step 0 is bare.
TEST(SwatchLines, TheBuiltInList) {
    const Strings lines = BuiltInSwatchLines();
    ASSERT_EQ(lines.size(), 334u);
    EXPECT_EQ(lines[0], "00,00,00,00,00,00, C,79.48,82.35,70.61,CEE7FA");
    EXPECT_EQ(lines[16], "FF,00,00,00,00,00, C,0.86,0.87,0.85,1C1D20");
    EXPECT_EQ(lines[17], "0,0,0,0,0,0, S,100.00,100.00,100.00,FFFFFF");
    EXPECT_EQ(lines[272], "00,FF,00,00,00,00, C,11.46,16.77,47.31,B58100");
    EXPECT_EQ(lines[333], "FF,66,66,66,66,66, C,0.94,1.00,0.99,1E1F20");
    // Six amounts of two hex digits and five commas make 17 characters.
    auto amounts = [&](size_t n) { return lines[n].substr(0, 17); };
    // Indexes written as sums show the start of a group and the place in it: 126 + 8 is step 8 of
    // the ramp from 126, and 16 * 8 - 1 is 7F.
    const std::pair<size_t, const char*> known[] = {
        {1, "0F,00,00,00,00,00"},   {15, "EF,00,00,00,00,00"},  {19, "00,0F,00,00,00,00"},
        {126 + 8, "00,7F,00,7F,00,00"}, {160, "00,00,FF,FF,00,00"},
        {180, "00,00,00,00,00,00"}, {233, "FF,D6,D6,50,00,00"}, {251, "FF,D6,50,D6,00,00"},
        {257, "FF,50,D6,D6,00,00"}, {259, "60,DF,DF,DF,00,00"}, {260, "FF,AA,AA,AA,00,00"},
        {270 + 15, "FF,AA,AA,AA,00,00"}, {270 + 30, "00,BF,BF,BF,BF,00"},
        {270 + 31, "FF,7F,7F,7F,7F,00"}, {270 + 62, "00,99,99,99,99,99"},
    };
    for (const auto& [n, a] : known) EXPECT_EQ(amounts(n), a) << "line " << n;
    for (size_t n : {35u, 53u, 161u, 162u, 179u, 261u, 269u})
        EXPECT_EQ(lines[n], lines[17]) << "spacer " << n;
}

TEST(SwatchLines, ReadFromTheProfileOnce) {
    const std::string folder = test::MakeTempFolder("swatches");
    // Each call overwrites the same file. A reader that remembered an earlier result for the path
    // would fail the later cases.
    auto profile = [&](const std::string& section) {
        const std::string path = folder + "p.icc";
        test::WriteFileText(path, "[Other]\r\nA=1\r\n[SWATCHES]\r\n" + section);
        return path;
    };
    std::string many = "COUNT=500\r\n";
    for (int k = 0; k < 500; ++k) many += std::to_string(k) + "=L" + std::to_string(k) + "\r\n";
    const Strings read = ReadProfileSwatches(profile(many));
    ASSERT_EQ(read.size(), 500u);
    EXPECT_EQ(read[499], "L499");
    struct Case {
        const char* what;
        std::string section;
        Strings lines;
    };
    // The keys that exist decide the result, not the count alone: they come in the order of their
    // numbers, even if the file has 1 before 0. A huge count must not be walked through or
    // reserved for. A negative one still yields the keys, while a missing or unreadable one yields
    // nothing.
    const Case cases[] = {
        {"a count no profile has: the keys that exist", "COUNT=2000000000\r\n1=b\r\n0=a\r\n7=c\r\n", {"a", "b", "c"}},
        {"a negative count", "COUNT=-5\r\n0=a\r\nx=9\r\n", {"a"}},
        {"a count that is no number", "COUNT=abc\r\n0=a\r\n", {}},
        {"missing and blank keys are skipped", "COUNT=4\r\n0=a\r\n1=\r\n3=d\r\n", {"a", "d"}},
        {"no count", "0=a\r\n", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadProfileSwatches(profile(c.section)), c.lines) << c.what;
    EXPECT_TRUE(ReadProfileSwatches(folder + "missing.icc").empty());
    EXPECT_TRUE(ReadProfileSwatches(folder).empty()) << "a folder is no profile";
}

// Reads the three ink bytes of one pixel. It fits 24-bit bitmaps only, hence the check of
// BitsPerPixel before its first use.
std::array<uint8_t, 3> At(const ZkBitmap& b, int x, int y) {
    const uint8_t* p = RowOf(b, y) + 3 * x;
    return {p[0], p[1], p[2]};
}

TEST(SwatchLines, ThePairOfBitmaps) {
    BitmapPtr a, b;
    // Without lines there is no sheet, and both pointers stay empty.
    MakeSwatchSheetBitmaps({}, "t1", "t2", a, b);
    EXPECT_FALSE(a || b);
    // A line's first three amounts become the pixel on A and the next three the pixel on B, so six
    // inks fit into two 24-bit bitmaps. Fields after the sixth do not show in the colours.
    const Strings lines = {
        "FF,00,00,00,00,00, C,0,0,0,0",   // black on A only
        "00,00,00,00,00,FF, C,0,0,0,0",   // green on B only
        "10,20,30",                       // three fields: A only
        "10,2000000000,30,40,50,60",      // ten hex digits: the swatch stops there
        "1FF,0,0,0,0,0",                  // low 8 bits of the value
        "   ",
        "12,34,56,78,9A,BC, C,1,2,3,000000",
    };
    MakeSwatchSheetBitmaps(lines, "Profile (p.icc)", "Send to: somewhere", a, b);
    ASSERT_EQ(a->Width, 800);
    ASSERT_EQ(a->Height, 1100);
    ASSERT_EQ(a->BitsPerPixel, 24);
    using P = std::array<uint8_t, 3>;
    // A point inside swatch n, with 44 pixels from one swatch to the next. Swatch 431 is in column
    // 17 and row 23, so the point is (768, 1072).
    auto centre = [](int n) { return std::pair{44 * (n % 18) + 20, 44 * (n / 18) + 60}; };
    // The fourth line is refused as a whole: its first amount of 10 is valid but does not appear
    // on A either. 1FF keeps its low byte, FF.
    const std::vector<std::pair<P, P>> want = {
        {{255, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 0, 255}}, {{0x10, 0x20, 0x30}, {0, 0, 0}},
        {{0, 0, 0}, {0, 0, 0}},   {{255, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 0, 0}},
        {{0x12, 0x34, 0x56}, {0x78, 0x9A, 0xBC}},
    };
    for (size_t n = 0; n < want.size(); ++n) {
        const auto [x, y] = centre(int(n));
        EXPECT_EQ(At(*a, x, y), want[n].first) << "A of swatch " << n;
        EXPECT_EQ(At(*b, x, y), want[n].second) << "B of swatch " << n;
    }
    // The swatch's edges: 36 pixels from x 4 and y 48.
    EXPECT_EQ(At(*a, 4, 48), (P{255, 0, 0}));
    // The last pixel inside: 4 + 36 - 1 is 39 and 48 + 36 - 1 is 83. One further in either
    // direction is bare again.
    EXPECT_EQ(At(*a, 39, 83), (P{255, 0, 0}));
    EXPECT_EQ(At(*a, 40, 60), (P{0, 0, 0}));
    EXPECT_EQ(At(*a, 20, 84), (P{0, 0, 0}));
    // Titles: black ink only, within the rows above the swatches.
    int64_t inked = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 800; ++x) {
            const P p = At(*a, x, y);
            ASSERT_EQ(p[1] | p[2], 0) << x << ", " << y;
            inked += p[0] > 0;
            // B carries no title, so the text is not printed twice when the pair is put together.
            ASSERT_EQ(At(*b, x, y), (P{0, 0, 0}));
        }
    // A loose limit, because the number of inked pixels depends on the font; it shows that titles
    // were drawn at all.
    EXPECT_GT(inked, 50);
    // 500 lines: one sheet takes 432.
    const Strings full(500, "FF,FF,FF,FF,FF,FF");
    MakeSwatchSheetBitmaps(full, "", "", a, b);
    const auto [x431, y431] = centre(431);
    // The last place on the sheet is filled. The 68 lines left over are not drawn and do no harm.
    EXPECT_EQ(At(*b, x431, y431), (P{255, 255, 255}));
}

TEST(InkCombinations, EntryLists) {
    const auto four = InkComboEntries(4), six = InkComboEntries(6);
    const auto eight = EightInkComboEntries();
    EXPECT_EQ(four.size(), 15u);
    EXPECT_EQ(six.size(), 42u);
    EXPECT_EQ(eight.size(), 93u);
    // An entry is three ink amounts and the selector that says which inks they stand for.
    EXPECT_EQ(four[0], (TInkEntry{0, 0, 0, 0}));
    EXPECT_EQ(four[1], (TInkEntry{255, 0, 0, 1}));
    EXPECT_EQ(four[14], (TInkEntry{255, 255, 255, 14}));
    const std::vector<int> masks = EightInkComboMasks();
    // Finds an entry by its mask, since the two lists run side by side. The entry of nines equals
    // no expected value, so a missing mask fails the comparison.
    auto entryOf = [&](int mask) {
        for (size_t i = 0; i < masks.size(); ++i)
            if (masks[i] == mask) return eight[i];
        return TInkEntry{9, 9, 9, 9};
    };
    EXPECT_EQ(entryOf(0), (TInkEntry{0, 0, 0, 7}));
    EXPECT_EQ(entryOf(1), (TInkEntry{255, 0, 0, 7}));
    // Mask 7 sets the three lowest bits, and the three amounts are full under the same selector as
    // bare paper and black alone.
    EXPECT_EQ(entryOf(7), (TInkEntry{255, 255, 255, 7}));
    // The selector is the combination number plus 64: 64 + 20 is 84.
    EXPECT_EQ(entryOf(64), (TInkEntry{0, 0, 255, 84})) << "red alone: combination 20";
    EXPECT_EQ(entryOf(224), (TInkEntry{255, 255, 255, 119}));
    for (const TInkEntry& e : eight) EXPECT_NE(e[3], 127) << "never the reserved selector";
}

TEST(InkCombinations, LegendLines) {
    const Strings legend = EightInkComboLegend();
    ASSERT_EQ(legend.size(), 93u);
    // Bare paper names no ink, so just the blanks stand before the tabs.
    EXPECT_EQ(legend[0], "0  \t\t 0,0,0 [7]");
    EXPECT_EQ(legend[1], "1  K\t\t 255,0,0 [7]");
    const auto masks = EightInkComboMasks();
    // The line is looked up by its mask, so the test does not depend on where red stands. It
    // relies on mask 64 being in the list, which EntryLists checks as well.
    size_t red = 0;
    while (masks[red] != 64) ++red;
    EXPECT_EQ(legend[red], std::to_string(red) + "  R\t\t 0,0,255 [84] =67 -extra");
}

TEST(InkCombinations, AnswersAndTheMixtureText) {
    // The first letter decides, in either case, so "Apple" counts as A. An empty answer is 0 and
    // another word gives no value. 127 is passed on, which leaves the range to the caller.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"A", 14}, {"b", 7}, {"C", 21}, {"d", 25}, {"E", 41}, {"F", 35}, {"Apple", 14},
        {"12", 12}, {"", 0}, {"G", std::nullopt}, {"x", std::nullopt}, {"127", 127},
    };
    for (const auto& [answer, mode] : cases) EXPECT_EQ(InkComboMode(answer), mode) << answer;
    // The amounts start with black, but the text puts K fourth, after C, M and Y. The 255 in the
    // first place therefore appears on the K line.
    EXPECT_EQ(InkMixtureText(255, 0, 0, 1, {255, 0, 0, 0, 0, 0, 0, 0}),
              "255,0,0 [1] \r\rC: 0\rM: 0\rY: 0\rK: 255\r\rO: 0\rG: 0\rR: 0\rB: 0");
}

}  // namespace
}  // namespace zk350
