// Loading, reloading and freeing profiles; their tables, points, GMA sets and
// lookup tables; profiles that are damaged or not files at all.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "Drivers/Gamut/InkPipeline.h"
#include "Gamut/ProfileState.h"
#include "Platform/IniFile.h"
#include "Platform/MessageBox.h"
#include "Platform/ShortString.h"
#include "support/TestEnvironment.h"
#include "tools/make_lut/LutInkModel.h"

namespace zk350 {
namespace {

using test::MakeTempFolder;
using test::WriteFileText;

// The separator goes before every item but the first, so a count of 3 with Half gives "0,0,1" and
// the number of items is exactly the count. A count of 0 gives an empty string.
std::string List(int count, int (*item)(int), const std::string& sep = ",") {
    std::string s;
    for (int i = 0; i < count; ++i) s += (i ? sep : "") + std::to_string(item(i));
    return s;
}
// Turns 200 into 100, so entry 200 of a loaded table tells this list from the identity.
int Half(int i) { return i / 2; }
// Turns 200 into 55, which differs from both Half (100) and the identity (200) at the entry the
// tests look at.
int Inverted(int i) { return 255 - i; }

// Puts the same ink amounts at every node, so the first entry of a loaded table, Nodes[0], tells
// which file it was read from.
void WriteLut(const std::string& path, uint8_t black) {
    lutgen::WriteFileBytes(path, lutgen::LutFileImage([&](int, int, int) {
                               return TLutInks{black, 0, 0, 0, 0, 0};
                           }));
}

// The loader works on globals, so every test starts from the base fixture's set-up and writes its
// files to a temporary folder of its own.
class ProfileLoading : public test::ProfileStateTest {
protected:
    void SetUp() override {
        ProfileStateTest::SetUp();
        folder = MakeTempFolder("profiles");
    }
    // File names are appended to it directly, so it has to end with a slash.
    std::string folder;
};

// A profile as a Windows tool writes it: CR LF lines, comments, a byte above
// 127, keys and sections in other letter case, a line without '=', and a
// section named twice (the first counts).
TEST_F(ProfileLoading, ReadsAProfileWrittenByAnotherTool) {
    // The \xE9 escape stops at the t because t is no hexadecimal digit; a letter from a to f there
    // would be read as part of the byte. The second [Curves] section holds the inverted list, so
    // taking it instead of the first would give 55 at entry 200 of cyan.
    const std::string text =
        "; made by hand\r\n"
        "[Profile Info]\r\nProfile_Desc=Papier \xE9tendu\r\n"
        "[curves]\r\nCYAN=" + List(256, Half) + "\r\nyellow = " + List(256, Inverted, " ") + "\r\n"
        "this line has no equals sign\r\n"
        "[BLACK GENERATION]\r\nkr_to_l=" + List(256, Half) + "\r\n"
        "[whitepoint]\r\nxn=0.95\r\nYN=1.0\r\nzn=1,05\r\n"
        "[BlackPoint]\r\nXn=0.01\r\nYn=0.02\r\nZn=0.03\r\n"
        "[gma_0]\r\nDESC=Hand made\r\nri#=0\r\n"
        "[Curves]\r\nCyan=" + List(256, Inverted) + "\r\n";
    const std::string path = folder + "hand.icc";
    WriteFileText(path, text);
    LoadProfileByName(path, false, 0.0);

    EXPECT_TRUE(ProfileLoaded);
    EXPECT_EQ(ProfileFileName, path);
    EXPECT_EQ(InkCurves.Curve[InkC][200], 100);  // first [Curves] wins
    EXPECT_EQ(InkCurves.Curve[InkY][200], 55);   // blanks separate too
    EXPECT_EQ(InkCurves.Curve[InkM][200], 200);  // missing key: identity
    // The file has this key in lower case under a section name in capitals, so both are matched
    // without regard to letter case.
    EXPECT_EQ(BlackGenTables.Table[KR_TO_L][200], 100);
    // A black-generation table whose key is missing becomes the identity and still counts as
    // present.
    EXPECT_EQ(BlackGenTables.Table[CR_TO_L][200], 200);
    EXPECT_TRUE(BlackGenTables.Present[CR_TO_L]);
    EXPECT_DOUBLE_EQ(PaperWhite[0], 0.95);
    // The file has "1,05": a decimal comma is read like a point. Yn is 1, so scaling the white
    // leaves the number as it is.
    EXPECT_DOUBLE_EQ(PaperWhite[2], 1.05);
    EXPECT_EQ(PaperBlackPoint, (TTriple{0.01, 0.02, 0.03}));
    EXPECT_EQ(ReadShortString(CurrentGMA.Desc), "Hand made");
    // The second argument of the load was false, so no lookup table was asked for.
    EXPECT_FALSE(CurrentGamutTransform);
    EXPECT_EQ(PrinterBlackL, 50.0f);  // no GBD section: a sphere and black 50
}

TEST_F(ProfileLoading, TablesOfTheWrongShapeKeepOrResetTheCurve) {
    // Entry 200 shows what became of the curve: 100 means that the halved list was taken, 200 that
    // the curve is the identity. For wrapped items 200 + 256 = 456 keeps its low 8 bits, 200, and
    // 200 - 256 = -56 gives 200 as well.
    struct Case {
        const char* what;
        std::string value;
        int expectedAt200;
    } cases[] = {
        {"256 items", List(256, Half), 100},
        {"255 items leave the identity", List(255, Half), 200},
        {"257 items leave the identity", List(257, Half), 200},
        {"an item that is no number makes the identity", List(255, Half) + ",x", 200},
        {"an empty item makes the identity", List(100, Half) + ",," + List(154, Half), 200},
        {"the low 8 bits of each item", List(256, [](int i) { return i + 256; }), 200},
        {"negative items wrap", List(256, [](int i) { return i - 256; }), 200},
        {"hexadecimal items", List(256, [](int) { return 0; }).replace(0, 1, "$FF"), 0},
    };
    // Copied into a vector so that the two loops below can add cases. The items they add are
    // string literals, so the pointers kept in "what" stay valid.
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // Integers as ini files hold them, nothing else: one sign, and none before
    // or after the hexadecimal mark.
    for (const char* item : {"--5", "+-5", "-+5", "0x-5", "$-5", "-$5", "-0x5", "+$5", "2147483648"})
        all.push_back({item, List(255, Half) + "," + item, 200});
    // These items are valid, so the 255 halved ones before them are kept and entry 200 is 100. The
    // last two show the range: eight hexadecimal digits may fill all 32 bits, and the lowest
    // 32-bit integer is still accepted, while 2147483648 above is one too many.
    for (const char* item : {"+5", "-5", "0x5", "$fffffff5", "-2147483648"})
        all.push_back({item, List(255, Half) + "," + item, 100});
    for (const Case& c : all) {
        // Each case overwrites the same file, so the load has to read it again although the name
        // has not changed.
        WriteFileText(folder + "t.icc", "[Curves]\nBlack=" + c.value + "\n");
        LoadProfileByName(folder + "t.icc", false, 0.0);
        EXPECT_EQ(InkCurves.Curve[InkK][200], c.expectedAt200) << c.what;
    }
    // The replace turns the first "0" of the list into "$FF", so entry 0 must be 255. The same
    // value in the cases above is checked only at entry 200, which is 0.
    WriteFileText(folder + "t.icc", "[Curves]\nBlack=" + List(256, [](int) { return 0; }).replace(0, 1, "$FF") + "\n");
    LoadProfileByName(folder + "t.icc", false, 0.0);
    EXPECT_EQ(InkCurves.Curve[InkK][0], 255);

    // A curve with 255 items over a gamma curve stays the gamma curve.
    WriteFileText(folder + "t.icc", "[Curves]\nBlack=" + List(255, Half) + "\n");
    // With gamma 0.45 entry 64 is 255 * (64/255)^0.45 = 136.9, rounded to 137. The halved list
    // would give 32 and the identity 64, so the three outcomes can be told apart.
    LoadProfileByName(folder + "t.icc", false, 0.45);
    EXPECT_EQ(InkCurves.Curve[InkK][64], static_cast<int>(std::nearbyint(255 * std::pow(64 / 255.0, 0.45))));
}

TEST_F(ProfileLoading, GammaCurvesIgnoreTheProfilesCurves) {
    // Half gives 32 at entry 64 and 127 at entry 255; neither is expected below, so a curve taken
    // from the file would show.
    WriteFileText(folder + "g.icc", "[Curves]\nCyan=" + List(256, Half) + "\n");
    struct Case {
        double gamma;
        int at64;
    } cases[] = {{0.45, static_cast<int>(std::nearbyint(255 * std::pow(64 / 255.0, 0.45)))},
                 {1.0, 64},
                 {-2.0, 64},  // no power: identity
                 {std::nan(""), 64},
                 {INFINITY, 64}};
    // The ends stay at 0 and 255 for a power curve as well as for the identity, since 0 and 1
    // raised to a positive power do not change.
    for (const Case& c : cases) {
        LoadProfileByName(folder + "g.icc", false, c.gamma);
        EXPECT_EQ(InkCurves.Curve[InkC][64], c.at64) << c.gamma;
        EXPECT_EQ(InkCurves.Curve[InkC][0], 0) << c.gamma;
        EXPECT_EQ(InkCurves.Curve[InkC][255], 255) << c.gamma;
    }
}

TEST_F(ProfileLoading, WhitePointsThatCannotBeScaledGiveTheDefaultWhite) {
    // The white is divided by its Yn, so a Yn that is zero, negative, infinite or not a number
    // makes the whole triple fall back to the default, Xn and Zn included.
    for (const char* yn : {"0", "-1", "nan", "inf", "-inf"}) {
        WriteFileText(folder + "w.icc", std::string("[WhitePoint]\nXn=0.5\nYn=") + yn + "\nZn=0.5\n");
        LoadProfileByName(folder + "w.icc", false, 0.0);
        EXPECT_EQ(PaperWhite, kDefaultPaperWhite) << yn;
    }
    // Dividing by Yn = 2 gives 1.9 / 2 = 0.95, 2 / 2 = 1 and 1.7 / 2 = 0.85.
    WriteFileText(folder + "w.icc", "[WhitePoint]\nXn=1.9\nYn=2\nZn=1.7\n");
    LoadProfileByName(folder + "w.icc", false, 0.0);
    EXPECT_EQ(PaperWhite, (TTriple{0.95, 1.0, 0.85}));
    // A value that is no number at all reads as that key's default.
    WriteFileText(folder + "w.icc", "[WhitePoint]\nXn=0.5\nYn=x\nZn=0.5\n[BlackPoint]\nYn=nan\nZn=0.1\n");
    // Here Yn becomes 1, so 0.5 and 0.5 stay as they are. The black point is not scaled: its
    // missing Xn and its "nan" each read as 0 while Zn keeps 0.1.
    LoadProfileByName(folder + "w.icc", false, 0.0);
    EXPECT_EQ(PaperWhite, (TTriple{0.5, 1.0, 0.5}));
    EXPECT_EQ(PaperBlackPoint, (TTriple{0, 0, 0.1}));
}

TEST_F(ProfileLoading, AMissingFileLoadsAsAnEmptyProfile) {
    SetIdentityInkTables();
    // A curve of nines left over from before would show, so the identity found afterwards must
    // come from the load itself.
    InkCurves.Curve[InkC].fill(9);
    for (const std::string& name : {folder + "missing.icc", std::string()}) {
        // The lookup table is asked for, but there is neither a key nor a file with the profile's
        // own name, so the load goes through without one.
        LoadProfileByName(name, true, 0.0);
        EXPECT_TRUE(ProfileLoaded);
        EXPECT_EQ(ProfileFileName, name);
        EXPECT_FALSE(CurrentGamutTransform);
        EXPECT_EQ(InkCurves.Curve[InkC], IdentityToneTable());
        EXPECT_TRUE(BlackGenTables.Present[CR_TO_L]);
        EXPECT_EQ(PaperWhite, kDefaultPaperWhite);
        EXPECT_EQ(ReadShortString(CurrentGMA.Desc), "UNTITLED");
    }
}

TEST_F(ProfileLoading, ABareNameIsLookedForInTheHostsProfilesFolder) {
    ::setenv("ZK350_HOST_FOLDER", folder.c_str(), 1);
    ::mkdir((folder + "Profiles").c_str(), 0700);
    WriteFileText(folder + "Profiles/bare.icc", "[GMA_0]\nDESC=bare\n");
    LoadProfileByName("bare.icc", false, 0.0);
    ::unsetenv("ZK350_HOST_FOLDER");
    // The name is kept with its full path, not as it was passed in.
    EXPECT_EQ(ProfileFileName, folder + "Profiles/bare.icc");
    EXPECT_EQ(ReadShortString(CurrentGMA.Desc), "bare");
}

// A load that fails in the middle leaves the profile loaded before whole.
TEST_F(ProfileLoading, AFailedLoadLeavesThePreviousProfileWhole) {
    WriteLut(folder + "good.LUT", 77);
    // No key names a lookup table, so good.LUT is found through the profile's own name.
    WriteFileText(folder + "good.icc", "[Curves]\nCyan=" + List(256, Half) +
                                           "\n[WhitePoint]\nXn=0.9\nYn=1\nZn=0.8\n[GMA_0]\nDESC=good\n");
    LoadProfileByName(folder + "good.icc", true, 0.0);
    ASSERT_TRUE(CurrentGamutTransform);
    const TTriple white = PaperWhite;

    // The curve and the white are valid and differ from those of good.icc; only the x among the
    // GMA numbers is wrong. A load that stored its parts as it read them would leave 55 at entry
    // 200 and the new white behind.
    WriteFileText(folder + "bad.icc", "[Curves]\nCyan=" + List(256, Inverted) +
                                          "\n[WhitePoint]\nXn=0.5\nYn=1\nZn=0.5\n"
                                          "[GMA_0]\nDESC=bad\nGMA=1,0.85,x,0.5,0.5,0.38,0\n");
    // A load that succeeds can switch this flag on, so it is cleared first: finding it still false
    // shows that the failed load did not touch it.
    LCMapEnabled = false;
    EXPECT_THROW(LoadProfileByName(folder + "bad.icc", true, 0.0), EConvertError);
    EXPECT_EQ(ProfileFileName, folder + "good.icc");
    EXPECT_EQ(InkCurves.Curve[InkC][200], 100);
    EXPECT_EQ(PaperWhite, white);
    EXPECT_EQ(ReadShortString(CurrentGMA.Desc), "good");
    EXPECT_FALSE(LCMapEnabled);
    ASSERT_TRUE(CurrentGamutTransform);
    EXPECT_EQ(CurrentGamutTransform->Nodes[0], 77);
}

TEST_F(ProfileLoading, TheLookupTableBesideTheProfile) {
    ::mkdir((folder + "sub").c_str(), 0700);
    // Every usable table has its own black amount, so Nodes[0] tells which of the files was taken.
    WriteLut(folder + "named.LUT", 11);
    // The extension is in lower case here, while the loader adds .LUT: the file has to be found
    // whatever the case of its letters.
    WriteLut(folder + "own.lut", 22);
    WriteLut(folder + "sub/deeper.LUT", 33);
    // The text is 9 characters long, the size that the message for this file has to give.
    WriteFileText(folder + "short.LUT", "too short");
    ::mkdir((folder + "folder.LUT").c_str(), 0700);
    struct Case {
        const char* what;
        std::string profile, key;
        int black;           // -1: no table
        const char* reason;  // a table named that cannot be used: the load fails
    } cases[] = {
        {"a bare value lies beside the profile", "a.icc", "named.LUT", 11, nullptr},
        {"a value with a folder is taken as it is", "b.icc", folder + "sub/deeper.LUT", 33, nullptr},
        {"no value: the profile's own name with .LUT", "own.icc", "", 22, nullptr},
        {"no value and no such file", "c.icc", "", -1, nullptr},
        {"a missing file", "d.icc", "absent.LUT", -1, "cannot be opened"},
        {"a file of the wrong size", "e.icc", "short.LUT", -1, "has 9 bytes"},
        {"a folder", "f.icc", "folder.LUT", -1, "is not a regular file"},
    };
    // The order of the cases matters: the first one writes a.icc, which the failing cases load
    // again as the profile that has to survive.
    for (const Case& c : cases) {
        WriteFileText(folder + c.profile,
                      c.key.empty() ? "" : "[Lookup Tables]\nCIECAM97LUT=" + c.key + "\n");
        if (c.reason) {
            // The profile loaded before stays, its table too.
            LoadProfileByName(folder + "a.icc", true, 0.0);
            try {
                LoadProfileByName(folder + c.profile, true, 0.0);
                ADD_FAILURE() << c.what << ": loaded";
            } catch (const ELookupTableError& e) {
                const std::string text = e.what();
                // The message has to give the full path of the table, not just the value written
                // in the profile.
                EXPECT_NE(text.find(folder + c.key), std::string::npos) << text;
                EXPECT_NE(text.find(c.reason), std::string::npos) << text;
            }
            EXPECT_EQ(ProfileFileName, folder + "a.icc") << c.what;
            ASSERT_TRUE(CurrentGamutTransform) << c.what;
            EXPECT_EQ(CurrentGamutTransform->Nodes[0], 11) << c.what;
        } else {
            LoadProfileByName(folder + c.profile, true, 0.0);
            if (c.black < 0) {
                EXPECT_FALSE(CurrentGamutTransform) << c.what;
            } else {
                ASSERT_TRUE(CurrentGamutTransform) << c.what;
                EXPECT_EQ(CurrentGamutTransform->Nodes[0], c.black) << c.what;
            }
        }
        // Without the table file asked for there is none, and nothing fails.
        LoadProfileByName(folder + c.profile, false, 0.0);
        EXPECT_FALSE(CurrentGamutTransform) << c.what;
    }
}

// Files that are no profiles: each loads as an empty profile or, where the
// GBD section is damaged, with the default boundary and a message.
TEST_F(ProfileLoading, ProfilesThatAreNoTextFiles) {
    ::mkdir((folder + "dir.icc").c_str(), 0700);
    ::mkfifo((folder + "fifo.icc").c_str(), 0600);
    ::symlink((folder + "dir.icc").c_str(), (folder + "link.icc").c_str());
    std::string garbage;
    // The multiplier is odd, so the low 8 bits run through all 256 byte values, zero bytes and
    // line ends included, and are the same in every run. The largest product, 199999 * 7919, still
    // fits an int.
    for (int i = 0; i < 200000; ++i) garbage += static_cast<char>((i * 7919) & 255);
    WriteFileText(folder + "garbage.icc", garbage);
    // Several megabytes of text: a value of a million items, many short lines.
    std::string big = "[Curves]\nCyan=" + List(1000000 / 4, Half) + "\n";
    // The cyan list has far more than 256 items, so the curve must come out as the identity
    // however long the value is.
    for (int i = 0; i < 100000; ++i) big += "key" + std::to_string(i) + "=value\n";
    WriteFileText(folder + "big.icc", big);
    // The fifo has no writer, so a plain blocking open for reading would wait for ever; the load
    // has to return all the same.
    for (const char* name : {"dir.icc", "fifo.icc", "link.icc", "garbage.icc", "big.icc"}) {
        // The state is set up anew for each name, so what is checked below comes from this load
        // and not from the one before.
        InitProfileState();
        LoadProfileByName(folder + name, false, 0.0);
        EXPECT_TRUE(ProfileLoaded) << name;
        EXPECT_EQ(ProfileFileName, folder + name);
        EXPECT_EQ(InkCurves.Curve[InkC], IdentityToneTable()) << name;
    }

    WriteFileText(folder + "gbd.icc", "[GBD]\nCOUNT=2\n0=not*base64\n1=AAAA\n[GMA_0]\nDESC=rest\n");
    // Has to exist before the load, because it collects the messages shown while it is in scope.
    ScopedMessageResponder messages;
    LoadProfileByName(folder + "gbd.icc", false, 0.0);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_NE(messages.Messages()[0].text.find("GBD"), std::string::npos);
    // The damage stays within its section: the GMA set after it is still read, while the boundary
    // and the black take their defaults.
    EXPECT_EQ(ReadShortString(CurrentGMA.Desc), "rest");
    EXPECT_EQ(PrinterBlackL, 50.0f);
    EXPECT_EQ(PrinterGamut.Cell(3, 10).Radius, 5.0f);
}

// A section that is there but holds no boundary is refused with the same
// message as other damage to it.
TEST_F(ProfileLoading, AGamutSectionWithoutABoundaryIsShown) {
    // A negative count, a count without its items, and no count at all.
    for (const char* text : {"[GBD]\nCOUNT=-5\n0=AAAA\n", "[GBD]\nCOUNT=4\n", "[GBD]\n"}) {
        WriteFileText(folder + "gbd.icc", std::string(text) + "[GMA_0]\nDESC=rest\n");
        // Declared inside the loop so that each text starts with an empty list and exactly one
        // message can be expected.
        ScopedMessageResponder messages;
        LoadProfileByName(folder + "gbd.icc", false, 0.0);
        ASSERT_EQ(messages.Messages().size(), 1u) << text;
        EXPECT_NE(messages.Messages()[0].text.find("GBD section of " + folder + "gbd.icc is damaged"),
                  std::string::npos)
            << messages.Messages()[0].text;
        EXPECT_EQ(ReadShortString(CurrentGMA.Desc), "rest");
        EXPECT_EQ(PrinterGamut.Cell(3, 10).Radius, 5.0f);
        EXPECT_EQ(PrinterBlackL, 50.0f);
    }
}

// A profile replaced while it loads is taken whole, the old one or the new
// one, never its set from one and its boundary from the other.
TEST_F(ProfileLoading, AProfileReplacedDuringTheLoadIsNeverMixed) {
    // Ties the two parts of a file together: the set's name equals the file name and the black is
    // 10 for a.icc and 30 for b.icc. The boundary is added to the text already written, so the
    // text has to come first.
    auto write = [&](const std::string& name, float blackL) {
        WriteFileText(folder + name, "[GMA_0]\r\nDESC=" + name + "\r\n");
        TGamutGrid grid;
        AllocGamutCells(grid);
        ResetGamutCells(grid, 20.0f);
        TGamutDescriptor d{20, 20, blackL, 0, &grid};
        SaveGamutToIni(folder + name, d);
    };
    write("a.icc", 10.0f);
    write("b.icc", 30.0f);
    const std::string path = folder + "p.icc", next = folder + "next.icc";
    // The path must exist before the first load. The assertion stands before the thread starts
    // because a failed ASSERT returns at once, and destroying a thread that has not been joined
    // ends the process.
    ASSERT_EQ(::link((folder + "a.icc").c_str(), path.c_str()), 0);
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        // rename replaces the path in one step, so it names a whole file at every moment. The
        // first swap brings in b because the path starts as a: renaming one link over another link
        // to the same file does nothing and would leave next.icc in the way.
        for (int n = 0; !stop.load(); ++n) {
            ::link((folder + (n % 2 ? "a.icc" : "b.icc")).c_str(), next.c_str());
            ::rename(next.c_str(), path.c_str());
        }
    });
    int seen[2] = {0, 0}, mixed = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // Ends at the first mixed load, after three seconds, or once there have been 2000 loads with
    // both files among them.
    while (mixed == 0 && std::chrono::steady_clock::now() < until &&
           (seen[0] + seen[1] < 2000 || !seen[0] || !seen[1])) {
        LoadProfileByName(path, false, 0.0);
        const bool a = ReadShortString(CurrentGMA.Desc) == "a.icc";
        ++seen[a ? 0 : 1];
        // Compares the boundary's black with the one that belongs to the set's name; a difference
        // means that the two parts came from different files.
        if (PrinterBlackL != (a ? 10.0f : 30.0f)) ++mixed;
    }
    stop = true;
    swapper.join();
    EXPECT_EQ(mixed, 0) << "loads of a: " << seen[0] << ", of b: " << seen[1];
    // Without loads of both files the test would have shown nothing about the swap.
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}

TEST_F(ProfileLoading, FreeingKeepsTheNameAndDropsTheTables) {
    WriteLut(folder + "p.LUT", 5);
    WriteFileText(folder + "p.icc", "");
    LoadProfileByName(folder + "p.icc", true, 0.0);
    FreeProfile();
    EXPECT_FALSE(ProfileLoaded);
    EXPECT_FALSE(CurrentGamutTransform);
    EXPECT_EQ(ProfileFileName, folder + "p.icc");
    // Freed tables count as not present, which is what keeps FoldBlack from moving the 100 of
    // black below.
    EXPECT_FALSE(BlackGenTables.Present[CR_TO_L]);
    int32_t c = 0, m = 0, y = 0, k = 100;
    FoldBlack(c, m, y, k);
    EXPECT_EQ(k, 100);
}

TEST_F(ProfileLoading, GmaSetsByRenderingIntent) {
    WriteFileText(folder + "i.icc",
                  "[GMA_0]\nDESC=zero\nRI#=0\n[GMA_2]\nDESC=two\nRI#=3\n"
                  "[GMA_5]\nDESC=five\nRI#=3\n[GMA_7]\nDESC=seven\n[GMA_21]\nDESC=late\nRI#=9\n");
    // Intent 3 stands in two sections and the lower number, GMA_2, wins. Intent -1 finds GMA_7,
    // which has no RI#. Nothing matches 4, and GMA_21 is not considered for 9, so both fall back
    // to GMA_0.
    LoadProfileByName(folder + "i.icc", false, 0.0);
    FreeProfile();  // the set comes from the profile loaded last, also when freed
    struct Case {
        int intent;
        const char* desc;
    } cases[] = {{3, "two"}, {0, "zero"}, {-1, "seven"}, {4, "zero"}, {9, "zero"}};
    for (const Case& c : cases) {
        TGMASettings set{};
        SelectGMAByIntent(set, c.intent);
        EXPECT_EQ(ReadShortString(set.Desc), c.desc) << c.intent;
    }
    // A section without RI# reads as intent -1; sections that are not there
    // are never taken.
    WriteFileText(folder + "j.icc", "[GMA_1]\nDESC=one\n[GMA_0]\nDESC=zero\nRI#=5\n");
    LoadProfileByName(folder + "j.icc", false, 0.0);
    TGMASettings set{};
    // No section has intent 0, so GMA_0 is taken although its own intent is 5. The search for -1
    // below finds GMA_1, which has no RI#.
    LoadGMAForIntent(set, 0);
    EXPECT_EQ(ReadShortString(set.Desc), "zero");
    LoadGMAForIntent(set, -1);
    EXPECT_EQ(ReadShortString(set.Desc), "one");
    WriteFileText(folder + "k.icc", "[GMA_0]\nDESC=only\nRI#=0\n");
    LoadProfileByName(folder + "k.icc", false, 0.0);
    // The only section has intent 0, so -1 matches nothing and falls back to it. An absent section
    // must not match just because its missing RI# would read as -1.
    LoadGMAForIntent(set, -1);
    EXPECT_EQ(ReadShortString(set.Desc), "only");
}

TEST_F(ProfileLoading, HostEvents) {
    EXPECT_EQ(MediaSizePair.Width, 200000);
    // Event 1 stores its two values as width and height and returns true.
    EXPECT_TRUE(GmaEvent(1, 210 * 1000, 297 * 1000));
    EXPECT_EQ(MediaSizePair.Width, 210000);
    EXPECT_EQ(MediaSizePair.Height, 297000);
    // Event 100 stores its first value as the window handle and returns false, as does an event
    // number that is not known, which also leaves the media size alone.
    EXPECT_FALSE(GmaEvent(100, 4242, 0));
    EXPECT_EQ(MainWindowHandle, 4242);
    EXPECT_FALSE(GmaEvent(7, 1, 2));
    EXPECT_EQ(MediaSizePair.Width, 210000);
    // The handle is a global, so it is put back for whatever runs next in this process.
    MainWindowHandle = 0;
}

// Nothing has loaded a profile in a new process: no black-generation tables,
// so black is never folded into colour.
// The reload after the editor: the GMA part only, taken whole or not at all;
// the ink tables, the lookup table and the loaded state stay.
TEST_F(ProfileLoading, LoadingTheGmaPartOnlyKeepsTheTables) {
    WriteLut(folder + "t.LUT", 33);
    WriteFileText(folder + "t.icc", "[Curves]\nCyan=" + List(256, Half) +
                                        "\n[WhitePoint]\nXn=0.9\nYn=1\nZn=0.8\n[GMA_0]\nDESC=first\n");
    LoadProfileByName(folder + "t.icc", true, 0.0);
    ASSERT_TRUE(CurrentGamutTransform);

    // Differs from t.icc in the curve, the white and the set, so each check below shows whether
    // that part was taken from here or kept.
    WriteFileText(folder + "g.icc", "[Curves]\nCyan=" + List(256, Inverted) +
                                        "\n[WhitePoint]\nXn=0.5\nYn=0.5\nZn=0.25\n"
                                        "[BlackPoint]\nXn=0.01\nYn=0.02\nZn=0.03\n"
                                        "[GMA_0]\nDESC=second\nGMA=1,0.5,0.4,0.3,0.2,0.1,0\n");
    LCMapEnabled = false;
    LoadGMAProfile(folder + "g.icc");
    EXPECT_EQ(ProfileFileName, folder + "g.icc");
    EXPECT_EQ(ReadShortString(CurrentGMA.Desc), "second");
    // The list starts with 1, 0.5, 0.4, so index 2 counted from zero holds 0.4.
    EXPECT_DOUBLE_EQ(CurrentGMA.Global[2], 0.4);
    EXPECT_TRUE(LCMapEnabled);
    // The white is scaled by its Yn here as in a full load: 0.5 / 0.5 = 1 and 0.25 / 0.5 = 0.5.
    // The black point is taken as written.
    EXPECT_EQ(PaperWhite, (TTriple{1.0, 1.0, 0.5}));
    EXPECT_EQ(PaperBlackPoint, (TTriple{0.01, 0.02, 0.03}));
    EXPECT_EQ(InkCurves.Curve[InkC][200], 100);  // the first profile's curve
    ASSERT_TRUE(CurrentGamutTransform);
    EXPECT_EQ(CurrentGamutTransform->Nodes[0], 33);
    EXPECT_TRUE(ProfileLoaded);

    // Text among a section's numbers: nothing is taken.
    WriteFileText(folder + "bad.icc", "[WhitePoint]\nXn=0.3\nYn=1\nZn=0.3\n"
                                          "[GMA_0]\nDESC=bad\nGMA=1,0.85,x,0.5,0.5,0.38,0\n");
    // Cleared again because the load before switched it on; it must stay off when the load throws.
    LCMapEnabled = false;
    EXPECT_THROW(LoadGMAProfile(folder + "bad.icc"), EConvertError);
    EXPECT_EQ(ProfileFileName, folder + "g.icc");
    EXPECT_EQ(ReadShortString(CurrentGMA.Desc), "second");
    EXPECT_EQ(PaperWhite, (TTriple{1.0, 1.0, 0.5}));
    EXPECT_FALSE(LCMapEnabled);

    // A folder or no file loads as an empty profile: the defaults.
    for (const std::string& name : {folder, folder + "none.icc"}) {
        // Unlike text among the numbers, a path that cannot be read as a file does not throw, and
        // the set and white of g.icc give way to the defaults.
        LoadGMAProfile(name);
        EXPECT_EQ(ReadShortString(CurrentGMA.Desc), "UNTITLED") << name;
        EXPECT_EQ(PaperWhite, kDefaultPaperWhite) << name;
    }
}

// A plain TEST, so the fixture's set-up does not run first. It reads globals, so it shows their
// start-up values only in a process where no earlier test has changed them.
TEST(ProfileStartUp, NoBlackGenerationTablesBeforeTheFirstLoad) {
    for (int t = 0; t < BlackGenTableCount; ++t) EXPECT_FALSE(BlackGenTables.Present[t]) << t;
    int32_t c = 0, m = 0, y = 0, k = 100;
    FoldBlack(c, m, y, k);
    EXPECT_EQ((std::array{c, m, y, k}), (std::array<int32_t, 4>{0, 0, 0, 100}));
    EXPECT_FALSE(ProfileLoaded);
    EXPECT_FALSE(CurrentGamutTransform);
}

}  // namespace
}  // namespace zk350
