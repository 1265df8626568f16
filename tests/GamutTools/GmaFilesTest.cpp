/*
 * Checks that GMA settings survive the trip to disk and back, and that unusable files are refused
 * without harm to the caller's data. The fixture gives the file tests a temporary folder and a
 * default set; sets built from a seed are written, read back and compared field by field. The
 * window list takes two reading steps, since the header supplies the count that the set reader
 * needs. Single files go through a reader that answers with a bool and message boxes, which the
 * tests capture and inspect.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QLocale>

#include <filesystem>
#include <locale>

#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/GamutTools/GmaFiles.h"
#include "Platform/IniFile.h"
#include "Platform/MessageBox.h"
#include "Platform/ShortString.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

// The seed makes sets distinguishable, so swapped sections show up: seeds 1, 2 and 3 give Method
// 0, 1 and -1. Steps of 0.0125 and 0.0625 keep the numbers within four decimals, so text with four
// decimals loses nothing.
TGMASettings MakeSet(const char* desc, double seed) {
    TGMASettings g{};
    InitGMARecord(g);
    WriteShortString(g.Desc, desc);
    g.RenderingIntent = 3;
    g.Method = static_cast<int32_t>(seed) % 3 - 1;
    for (int i = 0; i < 6; ++i) g.Global[i] = seed / 10 + i * 0.0125;
    for (int s = 0; s < 12; ++s)
        for (int p = 0; p < 10; ++p) g.Sectors[s].Params[p] = (s - p) * 0.0625 + seed / 100;
    return g;
}

// Descriptions are compared as decoded text, so leftover bytes behind a short string's end do not
// matter.
void ExpectSameSet(const TGMASettings& a, const TGMASettings& b) {
    EXPECT_EQ(ReadShortString(a.Desc), ReadShortString(b.Desc));
    EXPECT_EQ(a.RenderingIntent, b.RenderingIntent);
    EXPECT_EQ(a.Method, b.Method);
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(a.Global[i], b.Global[i]) << i;
    for (int s = 0; s < 12; ++s)
        for (int p = 0; p < 10; ++p) EXPECT_DOUBLE_EQ(a.Sectors[s].Params[p], b.Sectors[s].Params[p]);
}

class GmaFilesTest : public ::testing::Test {
protected:
    // The path must end in a separator, because the tests append bare file names to it.
    std::string folder = test::MakeTempFolder("gmw");
    TGMASettings base = [] {
        TGMASettings g{};
        InitGMARecord(g);
        return g;
    }();
};

TEST_F(GmaFilesTest, WindowFileRoundTripsFieldForFieldWithTheSectionsFirst) {
    // A comma locale for Qt and the C++ library changes nothing in the file.
    struct CommaDecimal : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // The locale takes ownership of the facet, so it needs no delete. The global locale is
    // process-wide, so it is put back before the first assertion, where a failing ASSERT would
    // leave the function early.
    const std::locale old = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    QLocale::setDefault(QLocale(QLocale::German));
    const std::vector<TGMASettings> sets{MakeSet("Photo", 1), MakeSet("Logo", 2), MakeSet("Original", 3)};
    const std::string file = folder + "list.gmw";
    test::WriteFileText(file, "[OLD]\r\nX=1\r\n");  // the old list is replaced, not merged
    WriteGMAWindowFile(file, sets, "/profiles/Sample.ICC");
    const TGmaFileHeader header = ReadGMAFileHeader(file);
    const std::vector<TGMASettings> back = ReadGMAWindowSets(file, header.Count, base);
    std::locale::global(old);
    QLocale::setDefault(QLocale::c());

    // Only the file part of the profile path is stored, with its case kept.
    EXPECT_EQ(header.ProfileName, "Sample.ICC");
    EXPECT_EQ(header.Count, 3);
    ASSERT_EQ(back.size(), 3u);
    for (int n = 0; n < 3; ++n) ExpectSameSet(back[n], sets[n]);
    const std::string text = test::ReadFileText(file);
    EXPECT_EQ(text.find("[OLD]"), std::string::npos);
    EXPECT_LT(text.find("[GMW_0]"), text.find("[GMW_1]"));
    EXPECT_LT(text.find("[GMW_2]"), text.find("[GMA WINDOWS]"));
    // Seed 1 gives 0.1 + i * 0.0125, so the six globals run from 0.1000 to 0.1625, with points
    // although both locales ask for commas.
    EXPECT_NE(text.find("GMA=0.1000,0.1125,0.1250,0.1375,0.1500,0.1625,0\r\n"), std::string::npos);
    // A successful write leaves no helper file beside the list.
    EXPECT_EQ(test::FolderListing(folder), std::vector<std::string>{"list.gmw"});

    // None written: COUNT 0.
    WriteGMAWindowFile(file, {}, "Sample.ICC");
    EXPECT_EQ(ReadGMAFileHeader(file).Count, 0);
}

TEST_F(GmaFilesTest, AFailedWriteLeavesTheOldFileWhole) {
    const std::string file = folder + "list.gmw";
    WriteGMAWindowFile(file, {MakeSet("A", 1)}, "x.icc");
    const std::string before = test::ReadFileText(file);
    // A non-empty folder occupies the name used for the new file, so the write fails before the
    // old list is replaced. The child inside keeps a plain remove from clearing the way.
    std::filesystem::create_directories(file + ".~new/blocker");
    EXPECT_ANY_THROW(WriteGMAWindowFile(file, {MakeSet("B", 2)}, "x.icc"));
    EXPECT_EQ(test::ReadFileText(file), before);
    EXPECT_ANY_THROW(WriteGMAWindowFile(folder + "missing/list.gmw", {}, "x.icc"));
    EXPECT_ANY_THROW(WriteGMAWindowFile(folder, {}, "x.icc"));  // a folder
}

TEST_F(GmaFilesTest, HeaderCountsThatAreNotANumberReadAsNone) {
    const struct {
        const char* count;
        int expected;
    } cases[] = {{"2", 2}, {"abc", 0}, {"-1", -1}, {"2147483648", 0}, {"", 0}};
    for (const auto& c : cases) {
        const std::string file = folder + "h.gmw";
        test::WriteFileText(file, std::string("[GMA WINDOWS]\r\nPROFILENAME=a.icc\r\nCOUNT=") + c.count + "\r\n");
        EXPECT_EQ(ReadGMAFileHeader(file).Count, c.expected) << c.count;
    }
    // CR-only lines hold no section the reader can find.
    test::WriteFileText(folder + "cr.gmw", "[GMA WINDOWS]\rPROFILENAME=a.icc\rCOUNT=1\r");
    EXPECT_LE(ReadGMAFileHeader(folder + "cr.gmw").Count, 0);
    // Binary bytes are no header either.
    test::WriteFileText(folder + "bin.gmw", std::string("\x00\x01\xFF[\x00]=\n", 8));
    EXPECT_EQ(ReadGMAFileHeader(folder + "bin.gmw").Count, 0);
    // Folders and FIFOs are refused with a reason.
    EXPECT_ANY_THROW(ReadGMAFileHeader(folder));
    // A plain blocking open of a FIFO without a writer would hang, so the reader has to refuse it
    // without waiting for data.
    ASSERT_EQ(::mkfifo((folder + "fifo.gmw").c_str(), 0600), 0);
    EXPECT_ANY_THROW(ReadGMAFileHeader(folder + "fifo.gmw"));
}

TEST_F(GmaFilesTest, MissingSectionsGiveDefaultsAndADamagedOneNamesItself) {
    const std::string file = folder + "d.gmw";
    WriteGMAWindowFile(file, {MakeSet("A", 1)}, "x.icc");
    // The requested count decides the size of the result, not the sections present: the file holds
    // only GMW_0, and the second set is filled with defaults.
    const std::vector<TGMASettings> two = ReadGMAWindowSets(file, 2, base);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(ReadShortString(two[1].Desc), "UNTITLED");
    EXPECT_DOUBLE_EQ(two[1].Global[1], 0.85);

    TBigIniFile ini(file);
    // The bad value sits second, after a valid 0.1, so a reader that stored numbers while parsing
    // would already have changed the set.
    ini.WriteString("GMW_0", "GMA", "0.1,abc,0.3,0.4,0.5,0.6,0");
    ini.UpdateFile();
    try {
        ReadGMAWindowSets(file, 1, base);
        // FAIL normally records the failure and returns, so the catch below sees only what the
        // reader throws.
        FAIL() << "a damaged section was read";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("GMW_0"), std::string::npos) << e.what();
    }
    // The one reader of every tool keeps the set when the section is damaged.
    TGMASettings kept = MakeSet("Kept", 4);
    EXPECT_THROW(LoadGMASection(kept, "GMW_0", TBigIniFile(file)), EConvertError);
    // Global[0] must still be 0.4 from seed 4, not the 0.1 that was parsed before the error.
    ExpectSameSet(kept, MakeSet("Kept", 4));
}

TEST(GmaProfileNames, CaseAndFoldersOfTheCurrentProfileDoNotCount) {
    const struct {
        const char* stored;
        const char* current;
        bool same;
    } cases[] = {{"x.icc", "C:\\A\\X.ICC", true}, {"x.icc", "/a/X.ICC", true},
                 {"X.ICC", "x.icc", true},        {"x.icc", "/a/y.icc", false},
                 {"", "", true},                  {"", "/a/x.icc", false},
                 {"a/x.icc", "/a/x.icc", false},  {"x.icc ", "x.icc", false}};
    // Only the current profile is cut down to its file part, at either kind of slash. The stored
    // name is compared whole apart from case, so "a/x.icc" does not match "/a/x.icc", a trailing
    // space counts, and an empty name matches only an empty one.
    for (const auto& c : cases) EXPECT_EQ(SameProfileName(c.stored, c.current), c.same) << c.stored << " " << c.current;
}

TEST_F(GmaFilesTest, GmaFileWithItsDescriptionAndTheBoxesOfItsReader) {
    const std::string file = folder + "A rather long name for one GMA file, longer than forty.gma";
    test::WriteFileText(file, "; kept\r\n[OTHER]\r\nK=v\r\n");
    TGMASettings set = MakeSet("Photo", 1);
    WriteGMAFile(file, set, "/p/Sample.icc");
    // Writing also changes the caller's set: "Photo" gives way to the file name cut to 40
    // characters, ending in "file, lon". The later comparisons therefore use the changed set.
    EXPECT_EQ(ReadShortString(set.Desc), std::string(FileNamePart(file)).substr(0, 40));
    const std::string text = test::ReadFileText(file);
    // Searching backwards from position 0 is a starts-with test. Unlike the window list, this
    // writer keeps foreign sections and comments, and puts its header before the set.
    EXPECT_EQ(text.rfind("; kept\r\n[OTHER]\r\nK=v\r\n", 0), 0u);
    EXPECT_LT(text.find("[GMA WINDOWS]"), text.find("[GMW_0]"));

    // Same profile: no box; the set is read.
    {
        // Each case has its own responder, so the message counts start from zero.
        ScopedMessageResponder answers;
        TGMASettings read = base;
        EXPECT_TRUE(ReadGMAFile(file, read, "/q/SAMPLE.ICC"));
        EXPECT_TRUE(answers.Messages().empty());
        ExpectSameSet(read, set);
    }
    // Another profile: the error box, then the set anyway.
    {
        ScopedMessageResponder answers;
        TGMASettings read = base;
        // A profile mismatch only informs the user; the result is still true and the set is
        // filled.
        EXPECT_TRUE(ReadGMAFile(file, read, "/q/Other.icc"));
        ASSERT_EQ(answers.Messages().size(), 1u);
        EXPECT_EQ(answers.Messages()[0].text,
                  "This GMA file was created for a different profile!\r\rSample.icc\rOther.icc");
        ExpectSameSet(read, set);
    }
    // No data, or a file that cannot be read: a box, the set unchanged.
    for (const std::string& bad : {std::string("[GMA WINDOWS]\r\nCOUNT=0\r\n"), std::string("junk")}) {
        test::WriteFileText(folder + "none.gma", bad);
        ScopedMessageResponder answers;
        TGMASettings read = base;
        EXPECT_FALSE(ReadGMAFile(folder + "none.gma", read, "x.icc"));
        ASSERT_EQ(answers.Messages().size(), 1u);
        EXPECT_EQ(answers.Messages()[0].text, "This file does not contain any GMA Data");
        EXPECT_EQ(answers.Messages()[0].icon, MsgIcon::Warning);
        ExpectSameSet(read, base);
    }
    {
        ScopedMessageResponder answers;
        TGMASettings read = base;
        // ReadGMAFileHeader throws for a folder, while this reader turns the failure into an error
        // box and returns false.
        EXPECT_FALSE(ReadGMAFile(folder, read, "x.icc"));
        ASSERT_EQ(answers.Messages().size(), 1u);
        EXPECT_EQ(answers.Messages()[0].icon, MsgIcon::Error);
    }
}

}  // namespace
}  // namespace zk350
