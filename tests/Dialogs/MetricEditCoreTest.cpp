#include <gtest/gtest.h>

#include <string>

#include "Drivers/Dialogs/MetricEditCore.h"

namespace zk350 {
namespace {

using Kind = TmmNumEditCore::Commit::Kind;
constexpr NumberSeparators kPoint{u'.', u','};
constexpr NumberSeparators kComma{u',', u'.'};

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

TmmNumEditCore Box(TNumberFormat unit, double value, NumberSeparators s = kPoint) {
    TmmNumEditCore core(s);
    core.SetNumberFormat(unit);
    core.SetValue(value);
    return core;
}

TEST(LengthFormat, EveryUnitWithItsPatternAndHalvesToEven) {
    struct Case {
        TNumberFormat unit;
        double mm;
        const char* point;
        const char* comma;
    } cases[] = {
        {TNumberFormat::umm, 12.5, "12.5 mm", "12,5 mm"},
        {TNumberFormat::uin, 12.5, "0.492 in", "0,492 in"},
        {TNumberFormat::ucm, 12.5, "1.25 cm", "1,25 cm"},
        {TNumberFormat::um, 1500, "1.500 M", "1,500 M"},
        {TNumberFormat::uy, 914.4, "1.000 Y", "1,000 Y"},
        {TNumberFormat::uf, 609.6, "2.000 F", "2,000 F"},
        {TNumberFormat::umm, 123456.0, "123456.0 mm", "123456,0 mm"},  // no thousands separators
        // Exact halves go to the even digit.
        {TNumberFormat::umm, 0.25, "0.2 mm", "0,2 mm"},
        {TNumberFormat::umm, 0.75, "0.8 mm", "0,8 mm"},
        {TNumberFormat::umm, 12.25, "12.2 mm", "12,2 mm"},
        {TNumberFormat::ucm, 1.25, "0.12 cm", "0,12 cm"},
        {TNumberFormat::umm, -0.01, "0.0 mm", "0,0 mm"},  // no sign on a shown zero
        {TNumberFormat::umm, -2.5, "-2.5 mm", "-2,5 mm"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Narrow(Box(c.unit, 0).FormatLength(c.mm)), c.point) << c.mm;
        EXPECT_EQ(Narrow(Box(c.unit, 0, kComma).FormatLength(c.mm)), c.comma) << c.mm;
    }
}

TEST(LengthFormat, HintGivesTheLengthInFourUnits) {
    TmmNumEditCore core(kPoint);
    EXPECT_FALSE(core.HasHint());
    core.SetValue(25.4);
    EXPECT_EQ(Narrow(core.Hint()), "25.4 mm\n1.000 inches\n0.083 feet\n0.028 Yards");
    TmmNumEditCore comma(kComma);
    comma.SetValue(25.4);
    EXPECT_EQ(Narrow(comma.Hint()), "25,4 mm\n1,000 inches\n0,083 feet\n0,028 Yards");
}

struct EntryCase {
    TNumberFormat unit;
    const char* typed;
    Kind kind;
    double mm;          // the length afterwards
    const char* shown;  // the text afterwards
    NumberSeparators separators = kPoint;
};

TEST(LengthEntry, TypedTextsInEveryUnit) {
    const EntryCase cases[] = {
        // Bare numbers take the display unit.
        {TNumberFormat::umm, "12.5", Kind::Stored, 12.5, "12.5 mm"},
        {TNumberFormat::uin, "2", Kind::Stored, 50.8, "2.000 in"},
        {TNumberFormat::ucm, "2", Kind::Stored, 20, "2.00 cm"},
        {TNumberFormat::um, "1.5", Kind::Stored, 1500, "1.500 M"},
        {TNumberFormat::uy, "2", Kind::Stored, 1828.8, "2.000 Y"},
        {TNumberFormat::uf, "2", Kind::Stored, 609.6, "2.000 F"},
        // Unit signs in lower case set the factor, the last one found wins.
        {TNumberFormat::uin, "2 cm", Kind::Stored, 20, "0.787 in"},
        {TNumberFormat::uin, "2'", Kind::Stored, 50.8, "2.000 in"},
        {TNumberFormat::uin, "2\"", Kind::Stored, 609.6, "24.000 in"},
        {TNumberFormat::umm, "5 mm", Kind::Stored, 5, "5.0 mm"},
        {TNumberFormat::uin, "5 MM", Kind::Stored, 127, "5.000 in"},
        {TNumberFormat::umm, "3 miles", Kind::Stored, 76.2, "76.2 mm"},
        {TNumberFormat::umm, "10 cm", Kind::Stored, 100, "100.0 mm"},
        {TNumberFormat::umm, "2 ft", Kind::Stored, 609.6, "609.6 mm"},
        {TNumberFormat::umm, "3 in", Kind::Stored, 76.2, "76.2 mm"},
        {TNumberFormat::umm, "1 yd", Kind::Stored, 914.4, "914.4 mm"},
        {TNumberFormat::ucm, "1.5 m", Kind::Stored, 1500, "150.00 cm"},
        {TNumberFormat::um, "1.5 M", Kind::Stored, 1500, "1.500 M"},
        {TNumberFormat::umm, "-5", Kind::Stored, -5, "-5.0 mm"},
        {TNumberFormat::umm, "1e5", Kind::Stored, 15, "15.0 mm"},  // e is no digit
        // Decimal comma: the point is no separator there, and a comma is none
        // where the point is.
        {TNumberFormat::ucm, "2,5 cm", Kind::Stored, 25, "2,50 cm", kComma},
        {TNumberFormat::umm, "12,5", Kind::Stored, 12.5, "12,5 mm", kComma},
        {TNumberFormat::ucm, "2,5 cm", Kind::Stored, 250, "25.00 cm"},
        {TNumberFormat::ucm, "2.5 cm", Kind::Unreadable, 7, "0,70 cm", kComma},
        // Texts without digits read as 0.
        {TNumberFormat::umm, "abc", Kind::Stored, 0, "0.0 mm"},
        {TNumberFormat::umm, "nan", Kind::Stored, 0, "0.0 mm"},
        {TNumberFormat::umm, "inf", Kind::Stored, 0, "0.0 mm"},
        {TNumberFormat::umm, "''\"\"", Kind::Stored, 0, "0.0 mm"},
        // Unreadable numbers leave the length and show it again.
        {TNumberFormat::umm, "1.2.3", Kind::Unreadable, 7, "7.0 mm"},
        {TNumberFormat::umm, "5-", Kind::Unreadable, 7, "7.0 mm"},
        {TNumberFormat::umm, "--5", Kind::Unreadable, 7, "7.0 mm"},
        {TNumberFormat::umm, "-", Kind::Unreadable, 7, "7.0 mm"},
        // Whole unit words switch the unit and keep the length.
        {TNumberFormat::umm, "ft", Kind::UnitSwitched, 7, "0.023 F"},
        {TNumberFormat::umm, "IN", Kind::UnitSwitched, 7, "0.276 in"},
        {TNumberFormat::umm, "'", Kind::UnitSwitched, 7, "0.276 in"},
        {TNumberFormat::umm, "\"", Kind::UnitSwitched, 7, "0.023 F"},
        {TNumberFormat::uin, "m", Kind::UnitSwitched, 7, "0.007 M"},
        {TNumberFormat::uin, "Cm", Kind::UnitSwitched, 7, "0.70 cm"},
        {TNumberFormat::uin, "y", Kind::UnitSwitched, 7, "0.008 Y"},
        {TNumberFormat::uin, "mm", Kind::UnitSwitched, 7, "7.0 mm"},
        {TNumberFormat::uin, "", Kind::Kept, 7, "0.276 in"},
    };
    for (const EntryCase& c : cases) {
        TmmNumEditCore core = Box(c.unit, 7, c.separators);
        const auto r = core.CommitEntry(Wide(c.typed), false);
        EXPECT_EQ(r.kind, c.kind) << c.typed;
        EXPECT_NEAR(core.Value(), c.mm, 1e-3) << c.typed;
        EXPECT_EQ(Narrow(r.text), c.shown) << c.typed;
        EXPECT_FALSE(r.beep) << c.typed;
    }
}

TEST(LengthEntry, OversizedAndOutOfRangeNumbersAreNotStored) {
    TmmNumEditCore core = Box(TNumberFormat::umm, 7);
    for (const std::string& typed :
         {std::string(10000, '9'), std::string(40, '9') + " mm", "1" + std::string(39, '0'),
          std::string(10000, '.'), std::string(5000, '-') + "5", std::string(10000, 'm')}) {
        const auto r = core.CommitEntry(Wide(typed), false);
        EXPECT_NE(r.kind, Kind::Refused);
        EXPECT_TRUE(core.Value() == 7 || core.Value() == 0) << typed.substr(0, 20);
        core.SetValue(7);
    }
    // Just inside the float range is a length like any other.
    EXPECT_EQ(core.CommitEntry(u"1" + std::u16string(30, u'0'), false).kind, Kind::Stored);
    EXPECT_FLOAT_EQ(core.Value(), 1e30f);
}

TEST(LengthEntry, ValidEntryOnlyForChangesOfATenthOfAMillimetre) {
    TmmNumEditCore core = Box(TNumberFormat::umm, 25.4);
    auto r = core.CommitEntry(u"25.45", false);
    EXPECT_EQ(r.kind, Kind::Stored);
    EXPECT_FLOAT_EQ(core.Value(), 25.45f);
    EXPECT_FALSE(r.validEntry);
    r = core.CommitEntry(u"60", false);
    EXPECT_TRUE(r.validEntry);
}

TEST(LengthEntry, TheShownTextCommitsNothing) {
    // 1234.5 mm shows as a rounded number of metres; reading that back would
    // move the length by half a millimetre and report it.
    TmmNumEditCore core = Box(TNumberFormat::um, 1234.5);
    core.SetMinValue(0);
    const auto r = core.CommitEntry(core.FormatValue(), false);
    EXPECT_EQ(r.kind, Kind::Kept);
    EXPECT_FALSE(r.validEntry);
    EXPECT_FLOAT_EQ(core.Value(), 1234.5f);

    // A limit the display cannot show does not trap the user either.
    TmmNumEditCore yards = Box(TNumberFormat::uy, 10.2);
    yards.SetMaxValue(100);
    yards.SetMinValue(10.2);
    EXPECT_EQ(yards.CommitEntry(yards.FormatValue(), false).kind, Kind::Kept);
}

TEST(LengthEntry, RefusedEntriesKeepTheLength) {
    TmmNumEditCore core = Box(TNumberFormat::umm, 50);
    core.SetMaxValue(100);
    core.SetMinValue(10);

    auto r = core.CommitEntry(u"200", false);  // no handler: beep, text of the old length
    EXPECT_EQ(r.kind, Kind::Refused);
    EXPECT_TRUE(r.beep);
    EXPECT_FALSE(r.invalidEntry);
    EXPECT_EQ(Narrow(r.text), "50.0 mm");
    EXPECT_FLOAT_EQ(core.Value(), 50);

    r = core.CommitEntry(u"200", true);  // with a handler: its event, no beep
    EXPECT_TRUE(r.invalidEntry);
    EXPECT_FALSE(r.beep);
    EXPECT_EQ(Narrow(r.text), "50.0 mm");

    // A length set from code outside the limits is pulled to the nearer one
    // by a refused entry.
    core.SetValue(5);
    r = core.CommitEntry(u"-5", false);
    EXPECT_FLOAT_EQ(core.Value(), 10);
    EXPECT_EQ(Narrow(r.text), "10.0 mm");
    core.SetValue(500);
    core.CommitEntry(u"1000", false);
    EXPECT_FLOAT_EQ(core.Value(), 100);

    TmmNumEditCore zeroToHundred = Box(TNumberFormat::umm, 50);
    zeroToHundred.SetMaxValue(100);
    EXPECT_EQ(zeroToHundred.CommitEntry(u"-5", false).kind, Kind::Refused);
}

TEST(LengthEntry, LimitsKeepMinimumBelowMaximum) {
    TmmNumEditCore core;
    core.SetMinValue(10);  // above the maximum 0: ignored
    EXPECT_EQ(core.MinValue(), 0);
    EXPECT_FALSE(core.HasLimits());
    core.SetMaxValue(100);
    core.SetMinValue(10);
    EXPECT_EQ(core.MinValue(), 10);
    core.SetMaxValue(5);  // below the minimum: ignored
    EXPECT_EQ(core.MaxValue(), 100);
}

TEST(LengthEntry, DecimalsAreHeldToTheirRange) {
    TmmNumEditCore core = Box(TNumberFormat::umm, 12.5);
    EXPECT_FALSE(core.SetDecimals(-1, 0, u"12.5 mm"));  // unchanged
    EXPECT_TRUE(core.SetDecimals(20, 0, u"12.5 mm"));
    EXPECT_EQ(core.Decimals(), 14);
    core.SetDecimals(12, 10, u"12.5 mm");
    EXPECT_EQ(core.Decimals(), 8);
    core.SetDecimals(-7, 0, u"12.5 mm");
    EXPECT_EQ(core.Decimals(), -1);
    // The text is formatted again from the number it holds.
    EXPECT_EQ(Narrow(*core.SetDecimals(2, 0, u"30")), "30.0 mm");
}

TEST(LengthClipboard, CleanNumberKeepsTheBareNumber) {
    const TmmNumEditCore core(kPoint);
    const std::pair<const char*, const char*> cases[] = {
        {"12.5 mm", "12.5"}, {"0.492 in", "0.492in"}, {"1,234.5 mm", "1234.5"},
        {"", "0"},           {"-", "-0"},             {" mm ", "0"},
        {"1.000 M", "1.000M"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(Narrow(core.CleanNumber(Wide(in))), out) << in;
    EXPECT_EQ(core.TextValue(u"1,234.5 mm"), 1234.5);
    EXPECT_EQ(core.TextValue(u"1.5E2"), 150);
    EXPECT_FALSE(core.TextValue(u"0.492 in"));
}

TEST(LengthDeletion, DeleteCharRules) {
    struct Case {
        const char* text;
        int caret;
        bool deleteKey;
        int decimals;
        const char* after;
        int caretAfter;
    } cases[] = {
        {"12.5", 4, false, -1, "12.", 3},   // a fraction digit
        {"12.50", 5, false, 2, "12.50", 4},  // fraction digit with decimals: a 0 keeps them
        {"1.25E3", 4, false, 2, "1.20E3", 3},
        {"12.5", 3, false, -1, "1.5", 1},   // backspace jumps the separator
        {"12.5", 2, true, -1, "12.", 3},    // delete jumps it too
        {"-5", 0, true, -1, "5", 0},        // the sign goes first
        {"-", 1, false, -1, "0", 0},
        {"5", 1, false, -1, "0", 1},        // the last digit becomes 0
        {"5.25", 1, false, -1, "0.25", 1},
        {"1E5", 2, false, -1, "0E5", 1},
        {"12", 0, false, -1, "12", 0},      // nothing before the caret
        {"12", 2, true, -1, "12", 2},       // nothing after it
        {"123", 2, false, -1, "13", 1},
    };
    for (const Case& c : cases) {
        TmmNumEditCore core(kPoint);
        core.SetDecimals(c.decimals, 0, u"");
        const auto e = core.DeleteChar(Wide(c.text), c.caret, c.deleteKey);
        EXPECT_EQ(Narrow(e.text), c.after) << c.text << " @" << c.caret;
        EXPECT_EQ(e.caret, c.caretAfter) << c.text << " @" << c.caret;
    }
}

TEST(LengthDeletion, DeleteSelection) {
    const TmmNumEditCore core = Box(TNumberFormat::umm, 12.5);
    EXPECT_EQ(Narrow(core.DeleteSelection(u"12.5 mm", 0, 7).text), "0.0 mm");  // the whole text
    EXPECT_EQ(Narrow(core.DeleteSelection(u"12.5 mm", 2, 0).text), "12.5 mm");  // no selection
    EXPECT_EQ(Narrow(core.DeleteSelection(u"12.5 mm", 1, 3).text), "1. mm");
    EXPECT_EQ(Narrow(core.DeleteSelection(u"1234", 1, 2).text), "14");
    // A long selection ends in bounded time and stays within the text.
    const std::u16string big(10000, u'7');
    EXPECT_EQ(core.DeleteSelection(big, 1, 9990).text, std::u16string(10, u'7'));
}

}  // namespace
}  // namespace zk350
