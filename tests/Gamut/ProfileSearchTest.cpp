// Profile search: the search record, the score, the best match over a folder
// of profiles, the description lines, the diagrams and the user GMA set.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QImage>

#include <string>
#include <vector>

#include "Drivers/Gamut/FolderSettings.h"
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Gamut/uprofile_info.h"
#include "Platform/Bitmap.h"
#include "Platform/ShortString.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

using test::ReadFileText;
using test::WriteFileText;

// Writes small profile texts into temporary folders and checks what the profile functions make of
// them: search record, score, best match, description lines, diagrams and user GMA set. One set of
// field values feeds both sides of a search test: it becomes INI text on disk for the candidate
// and a ready record for the wanted profile. Left unchanged, the two agree in every compared field
// and score 5, so a test states only what differs. Folder names are joined to file names directly
// and must end in a separator. The search takes no folder argument, so its fixture has to set the
// ProfileDir setting first. Bitmaps handed back by the diagram calls belong to the test, which
// frees them with DeleteBitmap.
struct ProfileFields {
    std::string profile = "CLR", printer = "ZK350", ink = "DYE", media = "GLOSS", output = "PHOTO";
    int32_t inkSet = 1, dpi = 720;
};

// The key spellings, "Catagory" included, are those the reader looks up, so they must stay as they
// are. The ink-set number goes under [PrintedSettings] as Inkset, while INK_Set in [Search Info]
// is a fixed text. No YResolution is written, because the reader takes both resolutions from
// XResolution.
std::string ProfileText(const ProfileFields& f) {
    return "[Search Info]\r\nProfile_Catagory=" + f.profile + "\r\nPRN_Catagory=" + f.printer +
           "\r\nINK_Catagory=" + f.ink + "\r\nMEDIA_Catagory=" + f.media +
           "\r\nOutput_Catagory=" + f.output + "\r\nINK_Set=CMYK_OrGr\r\n[PrintedSettings]\r\nXResolution=" +
           std::to_string(f.dpi) + "\r\nInkset=" + std::to_string(f.inkSet) + "\r\n";
}

// Sets both resolutions from the one dpi value, as reading the file does. Fields not named here
// keep the defaults of the record.
TProfileSearchInfo InfoOf(const ProfileFields& f) {
    TProfileSearchInfo i;
    i.ProfileCategory = f.profile;
    i.PrinterCategory = f.printer;
    i.InkCategory = f.ink;
    i.MediaCategory = f.media;
    i.OutputCategory = f.output;
    i.InkSetNumber = f.inkSet;
    i.XResolution = i.YResolution = f.dpi;
    return i;
}

// The first difference found decides the score, in the order of the ladder: profile or printer
// category -1, ink-set number 0, resolution 1, ink 2, media 3, output 4, nothing 5. The cases with
// two differences prove the order: ink and media both differing gives 2, not 3. For the
// resolution, 19 dpi apart still counts as equal, while 20 apart in either direction does not.
TEST(ProfileSearchScore, EachFieldInItsTurn) {
    struct Case {
        const char* what;
        ProfileFields candidate;
        int32_t score;
    };
    // Each case starts from fresh defaults, so it differs from the wanted record only in the
    // fields its lambda sets.
    auto with = [](auto change) {
        ProfileFields f;
        change(f);
        return f;
    };
    const Case cases[] = {
        {"all equal", {}, 5},
        {"701 dpi against 720", with([](auto& f) { f.dpi = 701; }), 5},
        {"700 dpi against 720", with([](auto& f) { f.dpi = 700; }), 1},
        {"740 dpi against 720", with([](auto& f) { f.dpi = 740; }), 1},
        {"profile category in lower case", with([](auto& f) { f.profile = "clr"; }), -1},
        {"another printer", with([](auto& f) { f.printer = "ZK300"; }), -1},
        {"another ink-set number", with([](auto& f) { f.inkSet = 0; }), 0},
        {"ink set and resolution differ", with([](auto& f) { f.inkSet = 0, f.dpi = 360; }), 0},
        {"another ink category", with([](auto& f) { f.ink = "PIGMENT"; }), 2},
        {"ink and media differ", with([](auto& f) { f.ink = "PIGMENT", f.media = "MATT"; }), 2},
        {"another media", with([](auto& f) { f.media = "MATT"; }), 3},
        {"another output", with([](auto& f) { f.output = "CUSTOM"; }), 4},
    };
    const TProfileSearchInfo wanted = InfoOf({});
    for (const Case& c : cases)
        EXPECT_EQ(CompareProfileSearchInfo(wanted, InfoOf(c.candidate)), c.score) << c.what;
}

TEST(ProfileSearchInfo, DefaultsOfAProfileWithoutSearchDataAndLongTexts) {
    const std::string folder = test::MakeTempFolder("info");
    WriteFileText(folder + "plain.icc", "[Other]\nX=1\n");
    TProfileSearchInfo info;
    ReadProfileSearchInfo(folder + "plain.icc", info);
    EXPECT_TRUE(info.Read);
    EXPECT_EQ(info.OutputCategory, "CUSTOM");
    EXPECT_TRUE(info.GenericProfile);
    EXPECT_EQ(info.XResolution, 1);
    EXPECT_EQ(info.YResolution, 1);
    // The expected value is narrowed to float before comparing, since a fraction such as 0.1 no
    // longer equals its double once rounded to single precision.
    EXPECT_EQ(info.GcrBeginAt, static_cast<float>(CurrentGcr.BeginAt));
    EXPECT_EQ(info.GcrInkLimit, CurrentGcr.InkLimit);

    WriteFileText(folder + "long.icc",
                  "[Search Info]\nMEDIA_Catagory=ABCDEFGHIJKLMNOPQRSTUVWXYZ\nGeneric_Profile=0\n"
                  "[PrintedSettings]\nXResolution=1440\n");
    // Reads into the record already filled above, so GenericProfile has to go from true to false;
    // a reader that left old values standing would fail here.
    ReadProfileSearchInfo(folder + "long.icc", info);
    // The 26 letters are cut after the 20th, T.
    EXPECT_EQ(info.MediaCategory, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_FALSE(info.GenericProfile);
    EXPECT_EQ(info.YResolution, 1440);  // read from the same key
}

class ProfileFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = test::MakeTempFolder("Profiles");
        WritePathSetting("ProfileDir", folder);
        // Stops the test at once if the setting did not take, as the searches would otherwise run
        // over some other folder.
        ASSERT_EQ(GetProfileDir(), folder);
    }
    void Add(const std::string& name, const ProfileFields& f) {
        WriteFileText(folder + name, ProfileText(f));
    }
    std::string folder;
};

// B.icc and c.ICC tie at 4, and the earlier name wins, so a later candidate must score strictly
// more to replace the best so far. The better score beats the name order: a.icc comes first but
// has only 2.
TEST_F(ProfileFolderTest, TheFirstOfTheBestInNameOrderWins) {
    ProfileFields two, four;
    two.ink = "PIGMENT";    // 2
    four.output = "PROOF";  // 4
    Add("a.icc", two);
    Add("B.icc", four);
    Add("c.ICC", four);
    Add("d.txt", ProfileFields{});  // not a profile name
    EXPECT_EQ(FindBestMatchingProfile(InfoOf({})), folder + "B.icc");
    // A full match scores 5 and wins although its name is last. Its mixed-case extension must be
    // accepted too.
    Add("e.Icc", ProfileFields{});
    EXPECT_EQ(FindBestMatchingProfile(InfoOf({})), folder + "e.Icc");
}

// The line between match and no match runs between -1 and 0: candidates scoring -1 give an empty
// result even when nothing else is there, while a score of 0 is enough to be returned.
TEST_F(ProfileFolderTest, ProfilesOfAnotherPrinterOrCategoryAreNoMatch) {
    ProfileFields other;
    other.printer = "ZK300";
    Add("other.icc", other);
    ProfileFields lower;
    lower.profile = "clr";
    Add("lower.icc", lower);
    EXPECT_EQ(FindBestMatchingProfile(InfoOf({})), "");
    ProfileFields poor;
    poor.inkSet = 5;  // scores 0, still a match
    Add("poor.icc", poor);
    EXPECT_EQ(FindBestMatchingProfile(InfoOf({})), folder + "poor.icc");
}

// Every entry here has a name ending in .icc, so the name alone cannot rule it out. The kind of
// file has to be checked before reading: /dev/zero never ends, and opening a pipe for reading
// normally waits for a writer.
TEST_F(ProfileFolderTest, WhatIsNotAProfileFileIsSkipped) {
    ::mkdir((folder + "a-folder.icc").c_str(), 0700);
    ASSERT_EQ(::symlink("/dev/zero", (folder + "b-device.icc").c_str()), 0);
    ASSERT_EQ(::symlink((folder + "nowhere").c_str(), (folder + "c-dangling.icc").c_str()), 0);
    // The length is given because a string built from a plain char pointer would stop at the first
    // null and hold only "acsp". The 18 bytes include the literal's closing null.
    WriteFileText(folder + "d-binary.icc", std::string("acsp\0\0\x01\x02\xff\xfe binary", 18));
    WriteFileText(folder + "e-empty.icc", "");
    ::mkfifo((folder + "f-pipe.icc").c_str(), 0600);
    EXPECT_EQ(FindBestMatchingProfile(InfoOf({})), "");
    ProfileFields poor;
    // Scores 0, the lowest that still matches, so any skipped entry wrongly taken as a match could
    // show up in the result.
    poor.inkSet = 0;
    Add("z-real.icc", poor);
    // The link and its target hold the same text and tie, so the name decides. The path returned
    // is the link's own, not the target's.
    ASSERT_EQ(::symlink((folder + "z-real.icc").c_str(), (folder + "g-link.icc").c_str()), 0);
    // A link to a profile is a profile; it comes first by name.
    EXPECT_EQ(FindBestMatchingProfile(InfoOf({})), folder + "g-link.icc");
}

TEST_F(ProfileFolderTest, AnEmptyOrMissingFolderGivesNoProfile) {
    EXPECT_EQ(FindBestMatchingProfile(InfoOf({})), "");
    ::rmdir(folder.c_str());
    EXPECT_EQ(FindBestMatchingProfile(InfoOf({})), "");
}

TEST(ProfileInfoLines, DefaultsAndValues) {
    const std::string folder = test::MakeTempFolder("lines");
    // The list has twelve entries in fixed places, each a label, a tab and a value; a line
    // starting with a tab continues the label above it. The checks on the sample profile below
    // rely on these positions.
    const std::vector<std::string> defaults = {
        "Desc\tGeneric", "",          "Name\tbare.icc", "Ink\tCMYK ???", "\tUnknown", "\t?",
        "\t?",           "Media\tUnknown", "\t?",       "\t?",           "DPI\tNormal", "\t?"};
    WriteFileText(folder + "bare.icc", "[Search Info]\nINK_Set=CMYK\n");
    EXPECT_EQ(ReadProfileInfoLines(folder + "bare.icc"), defaults);
    EXPECT_EQ(ReadProfileInfoLines(folder + "bare.icc").size(), 12u);
    // A missing file still names itself.
    std::vector<std::string> missing = defaults;
    // Only the name differs from the defaults, so the ink line reads the same whether INK_Set is
    // CMYK or cannot be read at all.
    missing[2] = "Name\tgone.icc";
    EXPECT_EQ(ReadProfileInfoLines(folder + "gone.icc"), missing);

    const std::vector<std::string> sample = ReadProfileInfoLines(ZK350_SAMPLE_PROFILE);
    ASSERT_EQ(sample.size(), 12u);
    EXPECT_EQ(sample[0], "Desc\tZK350 sample profile (simple ink model)");
    EXPECT_EQ(sample[2], "Name\tZK350_Sample.icc");
    EXPECT_EQ(sample[3], "Ink\tCMYK_OrGr");
    EXPECT_EQ(sample[9], "\tSample Coated");
    EXPECT_EQ(sample[11], "\t720");
}

// Masks off the alpha byte, so results compare directly with 0xRRGGBB values.
QRgb Pixel(ZkBitmap* b, int x, int y) { return BitmapImage(*b).pixel(x, y) & 0xFFFFFF; }

TEST(ProfileDiagrams, FrameLaysThePictureOverTheColourWithWhiteSeeThrough) {
    ZkBitmap* none = nullptr;
    // The colour argument has red in its lowest byte, the reverse of QRgb: 0x000000FF comes out as
    // pixel 0xFF0000. The bitmap pointer is changed by the call: null comes back as a new bitmap
    // that the caller must free.
    FrameDiagram(0x000000FF, none);  // red
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->Width, 150);
    EXPECT_EQ(none->BitsPerPixel, 24);
    EXPECT_EQ(Pixel(none, 0, 0), 0x000000u);
    EXPECT_EQ(Pixel(none, 149, 149), 0x000000u);
    EXPECT_EQ(Pixel(none, 75, 75), 0xFF0000u);
    DeleteBitmap(none);

    ZkBitmap* small = NewBitmap(20, 10, 24);
    BitmapImage(*small).fill(Qt::white);
    BitmapImage(*small).setPixel(5, 5, qRgb(0, 0, 200));
    // The 20 x 10 picture comes back 150 wide, with its content unscaled at the top left. Pixel
    // (5, 5) keeps its blue of 200, or 0xC8; (6, 5) was white and shows the green; (100, 100) lies
    // outside the old picture and is green as well.
    FrameDiagram(0x0000FF00, small);  // green
    EXPECT_EQ(small->Width, 150);
    EXPECT_EQ(Pixel(small, 5, 5), 0x0000C8u);
    EXPECT_EQ(Pixel(small, 6, 5), 0x00FF00u);
    EXPECT_EQ(Pixel(small, 100, 100), 0x00FF00u);
    DeleteBitmap(small);
}

TEST(ProfileDiagrams, ToneCurvesOfTheSampleProfileAndTheProfileFreedAfterwards) {
    ZkBitmap* curves = MakeToneCurveBitmap(ZK350_SAMPLE_PROFILE);
    ASSERT_NE(curves, nullptr);
    // Drawing loads the profile into shared state, which must be released again before the call
    // returns.
    EXPECT_FALSE(ProfileLoaded);
    EXPECT_EQ(curves->Width, 150);
    EXPECT_EQ(curves->Height, 150);
    EXPECT_EQ(Pixel(curves, 0, 75), 0x000000u);  // frame
    EXPECT_EQ(Pixel(curves, 15, 40), 0xA0A0A0u);  // grid line i = 1
    // The diagonal is drawn last: input 255 lands at the top right corner inside the frame.
    EXPECT_EQ(Pixel(curves, 148, 2), 0xC0C0C0u);
    // Saves the picture for viewing only when the variable is set; the outcome of the test does
    // not depend on it.
    if (const char* dir = std::getenv("ZK350_GRAB_FOLDER"))
        BitmapImage(*curves).save(QString(dir) + "/tone-curves.png");
    DeleteBitmap(curves);
}

// Each ink's curve is drawn with its own pen: a profile whose curves are flat
// at six outputs draws six upright lines, each in its ink's colour.
TEST(ProfileDiagrams, EachToneCurveInItsInksColour) {
    // The outputs lie 40 apart, which puts the lines about 23 pixels from each other, so no ink's
    // column is touched by another ink's line.
    const struct {
        const char* key;
        int out;
        QRgb pen;
    } inks[] = {
        {"Black", 30, 0x000000}, {"Cyan", 70, 0x00FFFF},  {"Magenta", 110, 0x800080},
        {"Yellow", 150, 0xFFFF00}, {"Orange", 190, 0xFF0000}, {"Green", 230, 0x008000},
    };
    std::string text = "[Curves]\n";
    for (const auto& ink : inks) {
        text += std::string(ink.key) + "=";
        // Writes 256 equal entries, one for each input value, with commas between them and a line
        // end after the last.
        for (int i = 0; i < 256; ++i) text += std::to_string(ink.out) + (i < 255 ? "," : "\n");
    }
    const std::string profile = test::MakeTempFolder("curves") + "flat.icc";
    test::WriteFileText(profile, text);
    ZkBitmap* curves = MakeToneCurveBitmap(profile);
    ASSERT_NE(curves, nullptr);
    for (const auto& ink : inks) {
        // Maps an output of 0 to 255 onto the area inside a margin of 2 pixels. With a width of
        // 150, output 30 gives 146 * 30 / 255 = 17, plus 2, so column 19.
        const int x = (curves->Width - 4) * ink.out / 255 + 2;
        int inPen = 0, others = 0;
        for (int y = 2; y < curves->Height - 2; ++y) {
            const QRgb p = Pixel(curves, x, y);
            if (p == ink.pen) ++inPen;
            else if (p != 0xC0C0C0) ++others;  // the diagonal crosses once
        }
        // At height 150 the loop visits 146 rows and at least 144 must be in the pen's colour,
        // which leaves two for the diagonal. A grid line showing through would count among the
        // others, so the curves must be drawn over the grid.
        EXPECT_GE(inPen, curves->Height - 6) << ink.key << " at x " << x;
        EXPECT_EQ(others, 0) << ink.key << " at x " << x;
    }
    DeleteBitmap(curves);
}

// A BMP header claiming `w` x `h` pixels of 24 bits, and no pixels.
std::string BmpHeader(int32_t w, int32_t h) {
    std::string b(54, '\0');
    // Stores the lowest byte first, as BMP fields require, whatever the byte order of the machine.
    auto put = [&b](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    // File size and pixel offset are both 54, the 14-byte file header plus the 40-byte info
    // header, so the file ends where its pixels should begin.
    put(2, 54, 4), put(10, 54, 4), put(14, 40, 4), put(18, uint32_t(w), 4), put(22, uint32_t(h), 4);
    put(26, 1, 2), put(28, 24, 2);
    return b;
}

TEST(ProfileDiagrams, GamutPlotOrTheNotFoundPicture) {
    EXPECT_EQ(MakeGamutDiagram(test::TestRoot() + "missing.icc"), nullptr);

    ZkBitmap* plot = MakeGamutDiagram(ZK350_SAMPLE_PROFILE);
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->Width, 150);
    EXPECT_EQ(plot->Height, 150);
    EXPECT_FALSE(ProfileLoaded) << "the profile is freed afterwards";
    if (const char* dir = std::getenv("ZK350_GRAB_FOLDER"))
        BitmapImage(*plot).save(QString(dir) + "/gamut-diagram.png");
    DeleteBitmap(plot);

    // Without a lookup table: the folder's picture, whatever the case of its name.
    const std::string folder = test::MakeTempFolder("notfound");
    WriteFileText(folder + "plain.icc", "[Search Info]\nPRN_Catagory=ZK350\n");
    // With neither a lookup table nor a fallback picture in the folder, the result is null; the
    // same call gives a bitmap once the picture exists.
    EXPECT_EQ(MakeGamutDiagram(folder + "plain.icc"), nullptr);
    QImage picture(12, 7, QImage::Format_RGB888);
    picture.fill(qRgb(10, 20, 30));
    // The format is named outright because Qt cannot tell it from the suffix .prvbmp.
    ASSERT_TRUE(picture.save(QString::fromStdString(folder + "notfound.prvbmp"), "BMP"));
    ZkBitmap* notFound = MakeGamutDiagram(folder + "plain.icc");
    ASSERT_NE(notFound, nullptr);
    // The fallback picture keeps its own size and is not brought to the 150 x 150 of a plot.
    EXPECT_EQ(notFound->Width, 12);
    EXPECT_EQ(notFound->Height, 7);
    EXPECT_EQ(Pixel(notFound, 3, 3), 0x0A141Eu);
    DeleteBitmap(notFound);
    // Pictures that are no BMP, or claim a size beyond reason, give none.
    for (const std::string& bad : {std::string("not a picture"), BmpHeader(100000, 100000)}) {
        // Replaces the good picture under the same name. The second text claims 100000 x 100000
        // pixels of 3 bytes, about 30 GB, which must be refused rather than allocated.
        WriteFileText(folder + "notfound.prvbmp", bad);
        EXPECT_EQ(MakeGamutDiagram(folder + "plain.icc"), nullptr);
    }
}

class UserGmaTest : public ::testing::Test {
protected:
    void SetUp() override { folder = test::MakeTempFolder("usergma"); }
    std::string folder;
};

TEST_F(UserGmaTest, WritingKeepsEveryOtherLineAndReadsBack) {
    // The comment line, the blank line and the trailing "; keep" would be lost if the file were
    // parsed and written out afresh, so the writer has to carry the other lines over as text.
    const std::string head = "; made by hand\r\n[Search Info]\r\nPRN_Catagory=ZK350\r\n\r\n";
    const std::string tail = "[Lookup Tables]\r\nCIECAM97LUT=x.LUT ; keep\r\n";
    WriteFileText(folder + "p.icc", head + tail);
    TGMASettings set{};
    InitGMARecord(set);
    WriteShortString(set.Desc, "Mine");
    // 0.25 and 0.5 are exact in binary and short in decimal, so they survive the trip through text
    // and can be compared for equality.
    set.Global[2] = 0.25;
    set.Sectors[3].Params[1] = 0.5;
    WriteProfileGMA(folder + "p.icc", set);
    const std::string text = ReadFileText(folder + "p.icc");
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find(tail), std::string::npos);
    EXPECT_NE(text.find("[GAM_0]\r\nDESC=Mine\r\n"), std::string::npos);

    TGMASettings back{};
    ReadProfileGMA(folder + "p.icc", back);
    EXPECT_EQ(ReadShortString(back.Desc), "Mine");
    EXPECT_EQ(back.Global[2], 0.25);
    EXPECT_EQ(back.Sectors[3].Params[1], 0.5);
}

// A name without a folder is looked up in the Profiles folder below ZK350_HOST_FOLDER. The
// variable belongs to the whole process, so it is removed after the read to keep later tests from
// seeing it.
TEST_F(UserGmaTest, BareNamesLieInTheHostsProfilesFolder) {
    const std::string host = test::MakeTempFolder("host");
    ::mkdir((host + "Profiles").c_str(), 0700);
    WriteFileText(host + "Profiles/bare.icc", "[GAM_0]\nDESC=Bare set\n");
    ::setenv("ZK350_HOST_FOLDER", host.c_str(), 1);
    TGMASettings set{};
    ReadProfileGMA("bare.icc", set);
    ::unsetenv("ZK350_HOST_FOLDER");
    EXPECT_EQ(ReadShortString(set.Desc), "Bare set");
}

TEST_F(UserGmaTest, NoFileToWriteIntoIsRefusedAndNothingIsMade) {
    TGMASettings set{};
    InitGMARecord(set);
    EXPECT_THROW(WriteProfileGMA(folder + "missing.icc", set), std::exception);
    EXPECT_EQ(::access((folder + "missing.icc").c_str(), F_OK), -1);
    // A folder is no file to write into either, although the path exists.
    EXPECT_THROW(WriteProfileGMA(folder, set), std::exception);
    WriteFileText(folder + "p.icc", "[GAM_0]\nDESC=Old\n");
    // The folder sub is not made here, so the path cannot be walked, though shortening it as text
    // would lead to p.icc. The write must fail and leave the old content untouched.
    EXPECT_THROW(WriteProfileGMA(folder + "sub/../p.icc", set), std::exception);
    EXPECT_EQ(ReadFileText(folder + "p.icc"), "[GAM_0]\nDESC=Old\n");
    // A missing profile reads as the defaults.
    WriteShortString(set.Desc, "changed");
    // The description was changed beforehand, so reading "UNTITLED" shows that the defaults are
    // really written over the record and not just left in it.
    ReadProfileGMA(folder + "missing.icc", set);
    EXPECT_EQ(ReadShortString(set.Desc), "UNTITLED");
}

// Passing a double through float moves it slightly, so SameGcr has to allow for that rounding and
// yet tell values apart that differ by 0.001. Both limits are checked for each preset.
TEST(SameGcrSingles, APresetWidenedFromSinglesStillMatchesItsPreset) {
    for (const TGcrSettings& preset : GcrPresets) {
        TGcrSettings widened = preset;
        widened.BeginAt = static_cast<float>(preset.BeginAt);
        widened.Smoothing = static_cast<float>(preset.Smoothing);
        widened.FullAt = static_cast<float>(preset.FullAt);
        widened.Effect = static_cast<float>(preset.Effect);
        EXPECT_TRUE(SameGcr(widened, preset));
        widened.FullAt += 0.001;
        EXPECT_FALSE(SameGcr(widened, preset));
    }
}

}  // namespace
}  // namespace zk350
