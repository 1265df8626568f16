// FindClosestProfile: the profile folder searched for the block's printer, ink
// set and resolution, and the match's printed settings and user GMA set taken.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <unistd.h>

#include "Drivers/Gamut/FolderSettings.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Plugin/SettingsPersistence.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/ShortString.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

// The defaults describe a profile that suits the block made in SetUp: printer ZK350, category CLR,
// no ink name, ink set 1 and 720 dpi. A test changes only the fields that should make a profile
// lose, or the ones it looks for afterwards.
struct Profile {
    std::string printer = "ZK350", category = "CLR", ink, output = "CUSTOM";
    int32_t inkSet = 1, dpi = 720;
    std::string gma = "";
};

class FindClosestProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings block, the working black-generation record and the presets are globals, so
        // they are put back to a known state before and after a test. Otherwise one test's match
        // would become the next one's starting point.
        PluginSettings = TPluginSettings{};
        SetPrinterDefaults(PluginSettings);
        PluginSettings.InkSet = 1;
        PluginSettings.XDpi = PluginSettings.YDpi = 720;
        InitGcrPresets();
        // File names are appended to this path without a separator, so it has to end in one
        // already.
        folder = test::MakeTempFolder("Profiles");
        WritePathSetting("ProfileDir", folder);
    }
    void TearDown() override {
        PluginSettings = TPluginSettings{};
        InitGcrPresets();
    }
    void Add(const std::string& name, const Profile& p) {
        // The ink set appears twice: as a fixed name under the search section and as a number
        // under the printed settings. The UCR values are the same in each profile, so a test that
        // reads them back learns that some profile was read, and only the path tells which one.
        std::string text = "[Search Info]\nProfile_Catagory=" + p.category + "\nPRN_Catagory=" +
                           p.printer + "\nINK_Catagory=" + p.ink + "\nOutput_Catagory=" + p.output +
                           "\nINK_Set=CMYK_OrGr\n[PrintedSettings]\nXResolution=" +
                           std::to_string(p.dpi) + "\nInkset=" + std::to_string(p.inkSet) +
                           "\nUCR_X1=0.15\nUCR_Y1=0.7\nUCR_X2=0.4\nUCR_Y2=1\nUCR_MaxInk=900\n";
        // Without a description the file gets no user set at all, which leaves room for a test to
        // append a section of its own.
        if (!p.gma.empty()) text += "[GAM_0]\nDESC=" + p.gma + "\n";
        test::WriteFileText(folder + name, text);
    }
    std::string Path() const { return ReadShortString(PluginSettings.ProfilePath); }
    std::string folder;
};

// The file a.icc differs in its printer and b.icc in its resolution, while c.icc and d.icc suit
// the block equally well. The tie has to go to c.icc, and the description shows that the user set
// came from that same file.
TEST_F(FindClosestProfileTest, TakesTheBestMatchWithItsSettingsAndUserSet) {
    Profile other;
    other.printer = "ZK300";
    other.gma = "other printer";
    Add("a.icc", other);
    Profile coarse;
    coarse.dpi = 360;
    Add("b.icc", coarse);
    Profile match;
    match.gma = "Closest";
    Add("c.icc", match);
    Profile alsoMatch;
    alsoMatch.gma = "second";
    Add("d.icc", alsoMatch);

    // The profile text has no key for this field, so the value set here must still be there after
    // the search.
    CurrentGcr.Mode = 0;
    FindClosestProfile();
    EXPECT_EQ(Path(), folder + "c.icc");
    EXPECT_EQ(ReadShortString(PluginSettings.Gma.Desc), "Closest");
    EXPECT_EQ(PluginSettings.XDpi, 720);
    // The number passes through single precision. 0.15f widened to double is about 0.150000006, so
    // a comparison with plain 0.15 would fail.
    EXPECT_EQ(CurrentGcr.BeginAt, static_cast<double>(0.15f));
    EXPECT_EQ(CurrentGcr.InkLimit, 900);
    EXPECT_EQ(CurrentGcr.Mode, 0);
    EXPECT_EQ(0, std::memcmp(&PluginSettings.Gcr, &CurrentGcr, sizeof CurrentGcr));
    // Black generation read from singles still matches the heavy preset.
    EXPECT_TRUE(SameGcr(TGcrSettings{CurrentGcr.BeginAt, CurrentGcr.Smoothing, CurrentGcr.FullAt,
                                     CurrentGcr.Effect, 0, 1},
                        GcrPresets[1]));
}

TEST_F(FindClosestProfileTest, TheCurrentProfileNamesTheCategoriesToMatch) {
    Profile dye;
    dye.ink = "DYE";
    Add("a-dye.icc", dye);
    Profile pigment;
    pigment.ink = "PIGMENT";
    Add("b-pigment.icc", pigment);
    // The current profile lies outside the searched folder, so it cannot be found as its own
    // match.
    const std::string current = test::MakeTempFolder("elsewhere") + "mine.icc";
    test::WriteFileText(current, "[Search Info]\nPRN_Catagory=OTHER\nINK_Catagory=PIGMENT\nOutput_Catagory=CUSTOM\n");
    WriteShortString(PluginSettings.ProfilePath, current);
    FindClosestProfile();
    EXPECT_EQ(Path(), folder + "b-pigment.icc") << "printer and category are always ZK350 and CLR";
}

TEST_F(FindClosestProfileTest, NoProfileOfThisPrinterChangesNothing) {
    Profile other;
    other.printer = "ZK300";
    Add("other.icc", other);
    Profile lower;
    // Lower case alone must keep this profile from matching, so the category is compared by exact
    // case.
    lower.category = "clr";
    Add("lower.icc", lower);
    WriteShortString(PluginSettings.ProfilePath, "kept.icc");
    // The path and the 360 dpi differ from what both profiles hold, so anything taken from them
    // would show in the comparison of the whole block.
    PluginSettings.XDpi = 360;
    const TPluginSettings before = PluginSettings;
    const TGcrSettings gcr = CurrentGcr;
    FindClosestProfile();
    EXPECT_EQ(0, std::memcmp(&before, &PluginSettings, sizeof before));
    EXPECT_EQ(0, std::memcmp(&gcr, &CurrentGcr, sizeof gcr));
    ::rmdir(folder.c_str());
    FindClosestProfile();
    EXPECT_EQ(0, std::memcmp(&before, &PluginSettings, sizeof before));
}

TEST_F(FindClosestProfileTest, AMatchWithADamagedUserSetChangesNothing) {
    Profile match;
    // The profile's 360 dpi differs from the block's 720, so printed settings stored before the
    // failure would be seen.
    match.dpi = 360;
    Add("match.icc", match);
    // The third of the seven numbers is nan. The user set has to be read and checked before either
    // global is written, or the exception would leave half a profile in the block.
    test::WriteFileText(folder + "match.icc", test::ReadFileText(folder + "match.icc") +
                                                  "[GAM_0]\nDESC=Half\nGMA=0.1,0.2,nan,0.4,0.5,0.6,0\n");
    WriteShortString(PluginSettings.ProfilePath, "kept.icc");
    const TPluginSettings before = PluginSettings;
    const TGcrSettings gcr = CurrentGcr;
    EXPECT_ANY_THROW(FindClosestProfile());
    EXPECT_EQ(0, std::memcmp(&before, &PluginSettings, sizeof before));
    EXPECT_EQ(0, std::memcmp(&gcr, &CurrentGcr, sizeof gcr));
}

TEST_F(FindClosestProfileTest, AnInkSetOutsideTheTableIsNoFault) {
    Add("p.icc", Profile{});
    // No profile carries this number, so it must neither index the table nor stop the search.
    PluginSettings.InkSet = 4000;
    FindClosestProfile();
    EXPECT_EQ(Path(), folder + "p.icc");
    EXPECT_EQ(PluginSettings.InkSet, 1);  // the profile's ink set by its name
}

}  // namespace
}  // namespace zk350
