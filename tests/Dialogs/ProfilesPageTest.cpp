// The settings window's "Profiles" page and its "Advanced" menu driven as a
// user would, on a host folder of its own holding copies of the sample
// profile; and the window's help buttons.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>

#include "Drivers/Dialogs/HelpPopup.h"
#include "Drivers/Dialogs/SpeedButton1.h"
#include "Drivers/Dialogs/Tfgetprofile.h"
#include "Drivers/Dialogs/Tfsettings.h"
#include "Drivers/Dialogs/SpeedButton1.h"
#include "Drivers/GamutTools/TFPREVIEWGMA.h"
#include <QPushButton>
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Gamut/uprofile_info.h"
#include "Drivers/Plugin/JobOptions.h"
#include "Drivers/Plugin/LutCache.h"
#include "Drivers/Plugin/SeparationTables.h"
#include "Drivers/Plugin/SettingsPersistence.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/Beep.h"
#include "Platform/MessageBox.h"
#include "Platform/Registry.h"
#include "Platform/Shell.h"
#include "Platform/ShortString.h"
#include "Platform/Spooler.h"
#include "Platform/WindowGrab.h"
#include "support/TestEnvironment.h"
#include "zk350/plugin.h"

namespace zk350 {
namespace {

namespace fs = std::filesystem;
using test::ReadFileText;

// Ends in a slash, because file names are appended to it directly.
std::string SampleFolder() { return std::string(ZK350_BINARY_DIR) + "/Profiles/"; }

// A copy of the sample profile (and its table, under the name the profile
// gives it) as `path`.
void CopySample(const std::string& path) {
    fs::copy_file(SampleFolder() + "ZK350_Sample.icc", path, fs::copy_options::overwrite_existing);
    // Keeps the slash: "/a/b/x.icc" gives "/a/b/". The table's name is fixed, so two samples in
    // one folder share one table, and the second copy would fail if overwriting were not allowed.
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    fs::copy_file(SampleFolder() + "ZK350_Sample.LUT", folder + "ZK350_Sample.LUT",
                  fs::copy_options::overwrite_existing);
}

// Gives each test its own host folder with one sample profile, selected by its bare name. The
// settings are globals shared with other tests, so SetUp copies them first and TearDown puts them
// back.
class ProfilesPage : public ::testing::Test {
protected:
    void SetUp() override {
        host = test::MakeTempFolder("host");
        profiles = host + "Profiles/";
        fs::create_directory(profiles);
        CopySample(profiles + "ZK350_Sample.icc");
        ::setenv("ZK350_HOST_FOLDER", host.c_str(), 1);
        // The three copies have to be taken before the reset below overwrites the globals.
        savedBlock_ = PluginSettings;
        savedGcr_ = CurrentGcr;
        savedGma_ = CurrentGMA;
        ResetSettingsToDefaults();
        // Size and module name are filled in after the reset, so that the reset cannot undo them.
        PluginSettings.BlockSize = sizeof(TPluginSettings);
        WriteShortString(PluginSettings.ModuleName, "Quarnel_ZK350");
        SelectProfile("ZK350_Sample.icc");
        // A modal window that nobody closes would block the test for good. Its event loop still
        // runs timers, so after 20 seconds this one reports a failure and closes the modal windows
        // one after the other, the innermost first.
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            ADD_FAILURE() << "a window stayed open";
            while (QWidget* m = QApplication::activeModalWidget()) m->close();
        });
        watchdog.start(20000);
    }
    void TearDown() override {
        // The debug mode and the job options outlive a window, so a test that switched them would
        // otherwise affect the next one.
        DebugPrintMode = 0;
        UseDefaultProfileOption = DisableGmaOption = DisableLutCacheOption = 0;
        FreeColorLUT();
        FinalizeProfileState();
        InitProfileState();
        PluginSettings = savedBlock_;
        CurrentGcr = savedGcr_;
        CurrentGMA = savedGma_;
        ::unsetenv("ZK350_HOST_FOLDER");
    }

    // Opens the settings window by request 1, lets `drive` act in it and
    // returns the request's result; a window the drive leaves open is cancelled.
    bool Run(const std::function<void(Tfsettings&)>& drive) {
        // Queued before the window exists. Choose_Plugin_Data below blocks in the window's event
        // loop, and that loop fires the timer once the window is up.
        QTimer::singleShot(0, [&] {
            Tfsettings* w = fsettings;
            if (!w) return;
            w->PageControl1->setCurrentWidget(w->TabSheet2);
            drive(*w);
            // The global is compared first: if the drive has closed the window, fsettings no
            // longer matches and the old pointer is not used.
            if (fsettings == w && w->isVisible()) w->reject();
        });
        return Choose_Plugin_Data(1) != 0;
    }
    // Presses "Select Profile" and lets `drive` act in the profile manager.
    static void SelectInManager(Tfsettings& w, const std::function<void(Tfgetprofile&)>& drive) {
        // The same order as in Run: the click below returns only after the manager has closed, so
        // the drive must be queued before it.
        QTimer::singleShot(0, [&] {
            // Null when no modal window is open or it is of another class. The assertion leaves
            // just this lambda, not the test, and a wrong window left open is then closed by the
            // watchdog.
            auto* d = qobject_cast<Tfgetprofile*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            drive(*d);
            if (d->isVisible()) d->reject();
        });
        w.SelectProfile1->click();
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (const MessageRequest& m : answers.Messages()) t.push_back(m.text);
        return t;
    }

    std::string host, profiles;
    ScopedPrinterList printers{{{"Alpha", true}}};
    // Collects the messages of the whole test. Tests that need a count for one case put a
    // responder of their own around that case.
    ScopedMessageResponder answers;
    ScopedBeepRecorder beeps;
    QTimer watchdog;

private:
    TPluginSettings savedBlock_{};
    TGcrSettings savedGcr_{};
    TGMASettings savedGma_{};
};

// Walks the whole tree and compares complete paths. An item may have no data, as the check for
// null allows for, and the result is null when no item has the path.
QTreeWidgetItem* LeafOf(Tfgetprofile& d, const std::string& path) {
    for (QTreeWidgetItemIterator it(d.TreeView1); *it; ++it)
        if (const Tpdata* data = d.DataOf(*it); data && data->FileName == path) return *it;
    return nullptr;
}

// The menu's entries in order: captions (submenus as "Name >", separators
// as "-") with each item's object name and whether it is enabled.
void ListMenu(const QMenu* menu, const std::string& prefix, std::vector<std::string>& out) {
    // A submenu gets a line of its own and then its entries with its caption in front, so the
    // separator inside "System" becomes "System > -". The recursion handles deeper menus in the
    // same way.
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            out.push_back(prefix + "-");
        } else if (a->menu()) {
            out.push_back(prefix + a->text().toStdString() + " > " +
                          a->menu()->objectName().toStdString());
            ListMenu(a->menu(), prefix + a->text().toStdString() + " > ", out);
        } else {
            // The suffixes put the state into the line, so an item that turns disabled or loses
            // its check mark shows up as a changed text.
            out.push_back(prefix + a->text().toStdString() + " = " + a->objectName().toStdString() +
                          (a->isEnabled() ? "" : " (off)") + (a->isCheckable() ? " [x]" : ""));
        }
    }
}

}  // namespace

// The page shows the block's profile and leaves none loaded; a profile path
// that names nothing usable still gives the fallback picture and the lines.
TEST_F(ProfilesPage, ShowsTheProfileAndAnythingElseItIsGiven) {
    // 255 bytes, the most the block holds, naming a real copy.
    std::string longFolder = host;
    while (longFolder.size() < 255 - 40) longFolder += std::string(30, 'd') + "/";
    // The folder grows in steps of 31 until it has at least 215 characters, so it ends at 245 at
    // most. That leaves room for ".icc" and at least six letters to fill the path up to exactly
    // 255.
    fs::create_directories(longFolder);
    const std::string longPath =
        longFolder + std::string(255 - longFolder.size() - 4, 'p') + ".icc";
    ASSERT_EQ(longPath.size(), 255u);
    CopySample(longPath);
    // A lone E9 byte is not valid UTF-8. The literal is split because the "f" after it would be
    // read as one more hex digit. The page is expected to show the byte as an e with acute accent.
    const std::string notUtf8 = profiles + "Pr\xe9" "fil.icc";
    CopySample(notUtf8);
    // A folder with a profile's extension: the path exists but cannot be read as a profile.
    fs::create_directory(profiles + "folder.icc");
    struct Case {
        std::string path;
        bool drawn;  // the gamut of the profile, not a fallback
        std::string nameLine;
    } cases[] = {
        {"ZK350_Sample.icc", true, "ZK350_Sample.icc"},
        {longPath, true, longPath.substr(longPath.rfind('/') + 1)},
        {notUtf8, true, "Pr\xc3\xa9" "fil.icc"},
        {profiles + "folder.icc", false, ""},
        {profiles + "missing.icc", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        // Set before the window opens, because the page is filled from the block at that point.
        WriteShortString(PluginSettings.ProfilePath, c.path);
        Run([&](Tfsettings& w) {
            EXPECT_FALSE(ProfileLoaded) << c.path;
            const QImage gamut = w.Image1->pixmap().toImage();
            // Ends this drive when the picture has another size, since the pixels read below
            // assume 150 by 150.
            ASSERT_EQ(gamut.size(), QSize(150, 150)) << c.path;
            EXPECT_EQ(gamut.pixelColor(0, 0), QColor(Qt::black)) << "framed";
            // The sample's gamut is drawn in colour; a fallback is the page colour.
            std::set<QRgb> colours;
            // Takes every fourth pixel from 10 to 138 both ways, 33 by 33 or 1089 samples, and
            // stays clear of the frame at the edge. More than 20 different colours count as a
            // drawn gamut.
            for (int y = 10; y < 140; y += 4)
                for (int x = 10; x < 140; x += 4) colours.insert(gamut.pixel(x, y));
            EXPECT_EQ(colours.size() > 20, c.drawn) << c.path << ": " << colours.size();
            EXPECT_FALSE(w.Image6->pixmap().isNull()) << c.path;
            const QString text = w.Memo4->toPlainText();
            // Twelve lines have eleven breaks between them. The number is the same for a path that
            // names nothing usable.
            EXPECT_EQ(text.count('\n'), 11) << "twelve lines for " << c.path;
            if (!c.nameLine.empty())
                EXPECT_TRUE(text.contains(QString::fromStdString(c.nameLine))) << c.path;
            EXPECT_TRUE(w.imageError->isHidden());
        });
        // The messages add up over the cases, so a box shown for one path fails the later ones
        // too.
        EXPECT_TRUE(Texts().empty()) << c.path << ": " << (Texts().empty() ? "" : Texts()[0]);
        EXPECT_EQ(ReadShortString(PluginSettings.ProfilePath), c.path) << "the path stays";
    }
}

// "Select Profile": the chosen profile with its printed settings and its own
// GMA set; cancelled, the block keeps every byte.
TEST_F(ProfilesPage, SelectProfileTakesTheChosenProfileAndItsSetOrNothing) {
    const std::string other = profiles + "Other.icc";
    CopySample(other);
    // Starts from the block's current set and changes the name and the method, the two values by
    // which the test later recognises the profile's own set.
    TGMASettings mine = PluginSettings.Gma;
    WriteShortString(mine.Desc, 40, "Mine");
    mine.Method = 2;
    WriteProfileGMA(other, mine);
    const std::string damaged = profiles + "Damaged.icc";
    CopySample(damaged);
    // The profile's own bytes stay complete; only the set appended to them is unusable, because
    // one of its values is nan.
    test::WriteFileText(damaged, ReadFileText(damaged) +
                                     "[GAM_0]\nDESC=Half\nGMA=0.1,0.2,nan,0.4,0.5,0.6,0\n");
    // Differs from the 720 the profile was printed with, so taking the profile visibly changes the
    // block.
    PluginSettings.XDpi = PluginSettings.YDpi = 360;
    Run([&](Tfsettings& w) {
        const TPluginSettings before = PluginSettings;
        SelectInManager(w, [](Tfgetprofile& d) { d.CancelButton->click(); });
        EXPECT_EQ(std::memcmp(&before, &PluginSettings, sizeof before), 0) << "cancelled";
        SelectInManager(w, [&](Tfgetprofile& d) {
            // The block holds a bare name, which the manager must have resolved to the file in the
            // Profiles folder to mark it as current.
            EXPECT_EQ(d.CurrentFileName(), profiles + "ZK350_Sample.icc") << "the current one";
            ASSERT_NE(LeafOf(d, other), nullptr);
            d.TreeView1->setCurrentItem(LeafOf(d, other));
            d.dselect->click();
        });
        // What the manager returns is stored as a full path, unlike the bare name that was there
        // before.
        EXPECT_EQ(ReadShortString(PluginSettings.ProfilePath), other);
        EXPECT_EQ(ReadShortString(PluginSettings.Gma.Desc), "Mine");
        EXPECT_EQ(PluginSettings.Gma.Method, 2);
        EXPECT_EQ(PluginSettings.XDpi, 720) << "the profile's printed resolution";
        EXPECT_TRUE(w.Memo4->toPlainText().contains("Other.icc")) << "refilled";
        EXPECT_FALSE(ProfileLoaded);
        // A profile whose own set is damaged is not taken at all.
        const TPluginSettings taken = PluginSettings;
        // The damaged set has to be noticed before anything is written to the block: path,
        // resolution and set must all remain those of Other.icc.
        SelectInManager(w, [&](Tfgetprofile& d) {
            d.TreeView1->setCurrentItem(LeafOf(d, damaged));
            d.dselect->click();
        });
        EXPECT_EQ(std::memcmp(&taken, &PluginSettings, sizeof taken), 0);
        EXPECT_TRUE(w.Memo4->toPlainText().contains("Other.icc"));
        EXPECT_TRUE(w.isVisible());
    });
    // One message for the three visits to the manager: cancelling and the successful choice show
    // none.
    ASSERT_EQ(Texts().size(), 1u) << "the damaged set's failure";
    EXPECT_EQ(answers.Messages()[0].caption, "SelectProfile1Click") << Texts()[0];
}

// A profile whose path the block cannot hold is refused with the reason.
TEST_F(ProfilesPage, SelectProfileRefusesAPathTheBlockCannotHold) {
    // Steps of 41 characters up to at least 300, well beyond the 255 the block can hold, while
    // each single folder name stays short.
    std::string deep = host;
    while (deep.size() < 300) deep += std::string(40, 'd') + "/";
    fs::create_directories(deep + "Profiles");
    CopySample(deep + "Profiles/ZK350_Sample.icc");
    Run([&](Tfsettings& w) {
        ::setenv("ZK350_HOST_FOLDER", deep.c_str(), 1);
        // The host folder was switched after the window had opened, so the settings window still
        // starts from the ordinary folder and just the manager lists the deep one.
        const TPluginSettings before = PluginSettings;
        SelectInManager(w, [&](Tfgetprofile& d) {
            d.TreeView1->setCurrentItem(LeafOf(d, deep + "Profiles/ZK350_Sample.icc"));
            d.dselect->click();
        });
        EXPECT_EQ(std::memcmp(&before, &PluginSettings, sizeof before), 0);
        EXPECT_TRUE(w.isVisible());
    });
    ASSERT_EQ(Texts().size(), 1u);
    // rfind with position 0 tests the beginning of the text, so what follows the colon may vary.
    EXPECT_EQ(Texts()[0].rfind("The profile path is too long to be kept:", 0), 0u) << Texts()[0];
}

// "Find Closest..": the best profile of the folder, or a warning and nothing
// changed when the folder holds none; a beep either way.
TEST_F(ProfilesPage, FindClosestSelectsTheBestOrSaysThereIsNone) {
    // An empty path, so that the one found afterwards can come from the search alone.
    WriteShortString(PluginSettings.ProfilePath, "");
    Run([&](Tfsettings& w) {
        w.FindClosest1->click();
        EXPECT_EQ(ReadShortString(PluginSettings.ProfilePath), profiles + "ZK350_Sample.icc");
        EXPECT_TRUE(w.Memo4->toPlainText().contains("ZK350_Sample.icc"));
    });
    EXPECT_TRUE(Texts().empty());
    // One beep for the successful search. The recorder keeps counting, so the second search below
    // brings the count to two.
    EXPECT_EQ(beeps.Types(), std::vector<uint32_t>{0x00FFFFFF});
    // No match changes nothing: the path stays, and the user is told.
    fs::remove(profiles + "ZK350_Sample.icc");
    WriteShortString(PluginSettings.ProfilePath, "gone.icc");
    // Like the path, the resolution is set to a value that a profile taken by mistake would
    // replace.
    PluginSettings.XDpi = PluginSettings.YDpi = 360;
    Run([&](Tfsettings& w) {
        const TPluginSettings before = PluginSettings;
        w.FindClosest1->click();
        EXPECT_EQ(std::memcmp(&before, &PluginSettings, sizeof before), 0);
    });
    ASSERT_EQ(Texts(), std::vector<std::string>{"No matching profile found!"});
    EXPECT_EQ(answers.Messages()[0].icon, MsgIcon::Warning);
    EXPECT_EQ(beeps.Count(), 2);
}

// The menu in its order, the items of other commands named and disabled.
TEST_F(ProfilesPage, AdvancedMenuInItsOrder) {
    Run([&](Tfsettings& w) {
        EXPECT_EQ(w.Advanced1->menu(), w.PopupMenu1);
        EXPECT_EQ(w.Advanced1->popupMode(), QToolButton::InstantPopup);
        EXPECT_TRUE(w.PrintProfile1->isEnabled());
        std::vector<std::string> items;
        // Flattens the menu into lines, so that one comparison covers order, captions, object
        // names, check marks and the enabled state.
        ListMenu(w.PopupMenu1, "", items);
        // Lines read "caption = object name", or "caption > object name" for a submenu. None
        // carries " (off)", so an item that becomes disabled fails the test.
        const std::vector<std::string> expected = {
            "Use Default Profile = UseDefaultProfile1 [x]",
            "-",
            "Custom Profile (Part 1.) = CustomProfilePart11",
            "Custom Profile (Part 2.) = CustomProfilePart21",
            "-",
            "Print Swatches = PrintSwatches1",
            "Color Patches (5x5x5) = ColorPatches5x5x51",
            "Color Patches (6x6x6) = ColorPatches6x6x61",
            "Primary Combinations > PrimaryCombinations1",
            "Primary Combinations > CMYK = CMYK1",
            "Primary Combinations > CMYKOrGr = CMYKOrGr1",
            "Primary Combinations > CMYKOrGrRdBl = CMYKOrGrRdBl1",
            "Test Print > TestPrint1",
            "Test Print > Linear Curve Test = LinearCurveTest1",
            "Test Print > Single Ramp = SingleRamp1",
            "Test Print > Color Patches = ColorPatches1",
            "-",
            "System > System1",
            "System > Calc Ink Mixture = CalcInkMixture1",
            "System > Disable GMA = DisableGMA1 [x]",
            "System > Disable Cached LUT = DisableCachedLUT1 [x]",
            "System > -",
            "System > Write GMA to Profile = WriteGMAtoProfile1",
            "System > Print Saved Patches = PrintSavedPatches1",
            "System > Edit GMA Window = EditGMAWindow1",
            "System > -",
            "System > Set DebugPrintMode = SetDebugPrintMode1",
            "System > Flush Cache = FlushCache1",
        };
        EXPECT_EQ(items, expected);
    });
}

// "Edit GMA Window" opens the soft-proof window; what it accepts is in the
// block at once.
TEST_F(ProfilesPage, EditGmaWindowWritesAnAcceptedSetIntoTheBlock) {
    // Tells an accepted set from a window that never opened, in which case the checks inside the
    // timer would not have run.
    bool shown = false;
    Run([&](Tfsettings& w) {
        // Queued first, because trigger() below does not return until the modal window has closed.
        QTimer::singleShot(0, [&] {
            auto* proof = qobject_cast<TFPREVIEWGMA*>(QApplication::activeModalWidget());
            ASSERT_NE(proof, nullptr);
            shown = true;
            // A click on the quick button with index 3 loads the set named "Sample Photo", and
            // Button1 accepts it.
            proof->dquick[3]->Click();
            proof->Button1->click();
        });
        w.EditGMAWindow1->trigger();
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(ReadShortString(PluginSettings.Gma.Desc), "Sample Photo");
}

// The marks show the options as the window opens; a click inverts option and
// mark; the options outlive the window and are never stored.
TEST_F(ProfilesPage, TogglesShowAndSwitchTheJobOptions) {
    // The item is a pointer to a member because the window does not exist yet when the table is
    // built, and each option is tried in two windows. The option itself is a global and can be
    // pointed to directly.
    struct Case {
        QAction* Tfsettings::*item;
        uint8_t* option;
    } cases[] = {{&Tfsettings::UseDefaultProfile1, &UseDefaultProfileOption},
                 {&Tfsettings::DisableGMA1, &DisableGmaOption},
                 {&Tfsettings::DisableCachedLUT1, &DisableLutCacheOption}};
    for (const Case& c : cases) {
        *c.option = 1;
        Run([&](Tfsettings& w) {
            QAction* item = w.*c.item;
            EXPECT_TRUE(item->isChecked()) << "on when the window opens";
            // Three switches take the option from 1 to 0, back to 1 and to 0 again, so the window
            // is cancelled with a value other than the one it opened with.
            item->trigger();
            EXPECT_FALSE(item->isChecked());
            EXPECT_EQ(*c.option, 0);
            item->trigger();
            EXPECT_TRUE(item->isChecked());
            EXPECT_EQ(*c.option, 1);
            item->trigger();
        });
        EXPECT_EQ(*c.option, 0) << "cancel keeps what was switched";
        // A second window must take its mark from the option as the first one left it.
        Run([&](Tfsettings& w) { EXPECT_FALSE((w.*c.item)->isChecked()); });
    }
}

// Switched off again, "Disable GMA" maps the next build again, and OK stores
// the block's own switch.
TEST_F(ProfilesPage, DisableGmaSwitchedOffMapsAgainAndIsNotStored) {
    PluginSettings.Gma.Disabled = 0;
    // With the cache of tables switched off, neither of the two builds can be answered by a table
    // stored earlier.
    DisableLutCacheOption = 1;
    EXPECT_TRUE(Run([&](Tfsettings& w) {
        w.DisableGMA1->trigger();
        BuildColorLUT(1, 4);
        // CurrentGMA is what the build worked with. The block's own switch stays 0 and would not
        // show whether the option had any effect.
        EXPECT_EQ(CurrentGMA.Disabled, 1) << "the build ran without gamut mapping";
        w.DisableGMA1->trigger();
        BuildColorLUT(1, 4);
        EXPECT_EQ(CurrentGMA.Disabled, 0) << "mapped again";
        w.ButtonOK->click();
    }));
    const auto stored = Registry::ReadBinary(SettingsRegistryKey, SettingsValueName);
    // The value has to exist and have exactly the size of the block before it is copied into one.
    ASSERT_TRUE(stored && stored->size() == sizeof(TPluginSettings));
    TPluginSettings s{};
    std::memcpy(&s, stored->data(), sizeof s);
    EXPECT_EQ(s.Gma.Disabled, 0);
}

// "Write GMA to Profile" tests the file it writes (a bare name lies in the
// Profiles folder), asks first, and leaves a profile it cannot write whole.
TEST_F(ProfilesPage, WriteGmaToProfile) {
    const std::string sample = profiles + "ZK350_Sample.icc";
    // The file as it was, for comparing byte for byte after the cases that must not write.
    const std::string original = ReadFileText(sample);
    PluginSettings.Gma.Method = 3;
    // The name by which the written set is recognised when the file is read back.
    WriteShortString(PluginSettings.Gma.Desc, 40, "Written");
    const std::string question =
        "Do you want to overwrite the existing Default GMA with the current one?\r\rYou should "
        "save the old one before you proceed.";
    fs::create_directory(profiles + "folder.icc");
    // The case that writes comes last, because the others compare the sample with its original
    // text.
    struct Case {
        std::string path;
        MsgResult answer;
        std::string message;  // the first box
        bool written;
    } cases[] = {
        {"ZK350_Sample.icc", MsgResult::No, question, false},
        {"missing.icc", MsgResult::Ok, "No Profile Selected!", false},
        {profiles + "folder.icc", MsgResult::Ok, "No Profile Selected!", false},
        {"", MsgResult::Ok, "No Profile Selected!", false},
        {"ZK350_Sample.icc", MsgResult::Yes, question, true},
    };
    for (const Case& c : cases) {
        WriteShortString(PluginSettings.ProfilePath, c.path);
        // A new responder for each case, so that the count below is for this case alone.
        ScopedMessageResponder boxes;
        boxes.Then(c.answer);
        Run([&](Tfsettings& w) { w.WriteGMAtoProfile1->trigger(); });
        // One box in each case: either the question or the refusal. After Yes no further message
        // follows.
        ASSERT_EQ(boxes.Messages().size(), 1u) << c.path;
        EXPECT_EQ(boxes.Messages()[0].text, c.message) << c.path;
        TGMASettings read{};
        // Reads the sample whatever path the case names, so a write that went to the wrong file
        // would be noticed too.
        ReadProfileGMA(sample, read);
        EXPECT_EQ(ReadShortString(read.Desc) == "Written", c.written) << c.path;
        if (!c.written) EXPECT_EQ(ReadFileText(sample), original) << c.path;
        EXPECT_FALSE(fs::exists(profiles + "missing.icc"));
    }
    // A bare name is looked up in the Profiles folder. Adding that folder twice would have created
    // this second path.
    EXPECT_EQ(ReadFileText(profiles + "Profiles/ZK350_Sample.icc"), "") << "no second folder";

    // A profile marked read-only: refused with the reason, the file stays whole.
    const std::string locked = profiles + "locked/";
    fs::create_directory(locked);
    CopySample(locked + "Locked.icc");
    const std::string lockedText = ReadFileText(locked + "Locked.icc");
    ::chmod((locked + "Locked.icc").c_str(), 0444);
    ::chmod(locked.c_str(), 0555);
    // The modes above take the write permission from the file and from its folder, so the profile
    // can neither be changed in place nor be replaced by a new file beside it.
    WriteShortString(PluginSettings.ProfilePath, locked + "Locked.icc");
    {
        ScopedMessageResponder boxes;
        // False because Run cancels the window that the refusal has left open.
        EXPECT_FALSE(Run([&](Tfsettings& w) {
            w.WriteGMAtoProfile1->trigger();
            EXPECT_TRUE(w.isVisible()) << "the window stays open";
        }));
        // The single box is the refusal itself, so the user is not first asked about overwriting a
        // file that cannot be written.
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_NE(boxes.Messages()[0].text.find("read-only"), std::string::npos)
            << boxes.Messages()[0].text;
    }
    ::chmod(locked.c_str(), 0755);
    EXPECT_EQ(ReadFileText(locked + "Locked.icc"), lockedText);
    // Just the two files CopySample made: the failed attempt leaves no temporary file behind.
    EXPECT_EQ(test::FolderListing(locked), (std::vector<std::string>{"Locked.icc", "ZK350_Sample.LUT"}));
}

// "Set DebugPrintMode": a whole number is taken; anything else, or Cancel,
// keeps the mode without a message.
TEST_F(ProfilesPage, SetDebugPrintMode) {
    // Blanks around the number and one leading plus are accepted, so " 2 " gives 2 and "+1" gives
    // 1. 2147483647 is the largest value an int32_t holds, and 99999999999 is beyond it, so the
    // mode stays 7. A fraction, a hex number or two numbers are not whole numbers in this sense
    // either.
    struct Case {
        std::string answer;  // "" cancels
        int32_t mode;
    } cases[] = {{"2", 2},   {"abc", 7},  {" 2 ", 2},         {"99999999999", 7},
                 {"", 7},    {"-1", -1},  {"2147483647", 2147483647}, {"1.5", 7},
                 {"0x1", 7}, {"+1", 1},   {"+-1", 7}, {"+", 7}, {"2 3", 7}};
    for (const Case& c : cases) {
        // No accepted answer in the table is 7, so a 7 afterwards means the mode was kept. The
        // same value must appear as the prompt's proposal.
        DebugPrintMode = 7;
        ScopedMessageResponder boxes;
        if (c.answer.empty())
            boxes.Then(MsgResult::Cancel);
        else
            boxes.ThenType(c.answer);
        Run([&](Tfsettings& w) { w.SetDebugPrintMode1->trigger(); });
        EXPECT_EQ(DebugPrintMode, c.mode) << '"' << c.answer << '"';
        // Refused input is dropped in silence, so the prompt remains the only box.
        ASSERT_EQ(boxes.Messages().size(), 1u) << "the prompt alone";
        EXPECT_EQ(boxes.Messages()[0].kind, MsgKind::TextPrompt);
        EXPECT_EQ(boxes.Messages()[0].caption, "Set Debug Print Mode");
        EXPECT_EQ(boxes.Messages()[0].text, "Default =0");
        EXPECT_EQ(boxes.Messages()[0].proposal, "7");
    }
}

TEST_F(ProfilesPage, FlushCacheDeletesTheCachedTables) {
    // Two files, of which just the one with the cached table's name may go: flushing selects by
    // name and does not empty the folder.
    const std::string folder = LutCacheFolder();
    fs::create_directories(folder);
    test::WriteFileText(folder + "~VS#1.tmp", "x");
    test::WriteFileText(folder + "other.txt", "x");
    Run([&](Tfsettings& w) { w.FlushCache1->trigger(); });
    EXPECT_FALSE(fs::exists(folder + "~VS#1.tmp"));
    EXPECT_TRUE(fs::exists(folder + "other.txt"));
    // The number counts deleted files, so the folder must hold no other cached table when the test
    // starts.
    EXPECT_EQ(Texts(), std::vector<std::string>{"1 cached LUT files where deleted."});
}

// Pictures of the page and of the open menu for a reviewer, when
// ZK350_GRAB_FOLDER names a folder.
TEST_F(ProfilesPage, PicturesOnRequest) {
    Run([&](Tfsettings& w) {
        // Lets the pending layout and paint events run first, so that the picture shows the
        // finished page.
        QApplication::processEvents();
        GrabWindowOnRequest(&w, "profiles-page");
        if (GrabFolder().isEmpty()) return;  // a headless platform cannot raise menus
        // popup() returns at once, where exec() would wait for a choice, so the picture can be
        // taken with the menu open. The point is the lower left corner of the button in screen
        // coordinates.
        w.PopupMenu1->popup(w.Advanced1->mapToGlobal(QPoint(0, w.Advanced1->height())));
        QApplication::processEvents();
        GrabWindowOnRequest(w.PopupMenu1, "profiles-menu");
        // Opens the submenu at the upper right corner of its own entry, where a user would see it.
        w.System1->popup(w.PopupMenu1->mapToGlobal(
            w.PopupMenu1->actionGeometry(w.System1->menuAction()).topRight()));
        QApplication::processEvents();
        GrabWindowOnRequest(w.System1, "profiles-menu-system");
        EXPECT_TRUE(w.System1->isVisible());
        // The submenu closes before the menu it belongs to, and both before Run cancels the
        // window.
        w.System1->close();
        w.PopupMenu1->close();
    });
}

// Every "More Info..." button of the window shows its page's topics, and the
// help button opens the manual of the host folder.
TEST_F(ProfilesPage, HelpButtonsOpenTheirTopics) {
    ::setenv("ZK350_HOST_FOLDER", ZK350_BINARY_DIR, 1);  // the help ini of the build
    // A multiset also counts repeats, so a topic that opened twice would fail. An empty set means
    // that the page must show no topic at all.
    const struct {
        const char* page;
        std::multiset<std::string> topics;
    } cases[] = {
        {"General", {"Printer Info", "Printer mode"}},
        {"Output", {"Printer Que", "RIP to File"}},
        {"Profiles", {"Profiles"}},
        {"Dither", {"Dither"}},
        {"GCR", {"UCR Settings"}},
        {"Page Size", {}},
        {"Properties", {}},
    };
    // Records the addresses that would otherwise be handed to the system, so no viewer is started.
    ScopedUrlOpener opener;
    Run([&](Tfsettings& w) {
        for (const auto& c : cases) {
            QWidget* page = nullptr;
            // Finds the page by its caption and not by its position, so the table does not depend
            // on the order of the tabs.
            for (int i = 0; i < w.PageControl1->count(); ++i)
                if (w.PageControl1->tabText(i) == c.page) page = w.PageControl1->widget(i);
            ASSERT_NE(page, nullptr) << c.page;
            // The page has to be the visible one, since the buttons on it are clicked with the
            // mouse.
            w.PageControl1->setCurrentWidget(page);
            std::multiset<std::string> shown;
            for (TSpeedButton1* b : page->findChildren<TSpeedButton1*>()) {
                if (b->Caption() != "More Info...") continue;
                QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
                for (TfhelpPopup* p : w.findChildren<TfhelpPopup*>()) {
                    if (!p->isVisible()) continue;
                    const QString title = p->windowTitle();
                    // The topic stands in brackets at the end of the title. For "Help  [Dither]",
                    // 14 characters long, open is 4, so the text starts at 7 and is 14 - 4 - 4 = 6
                    // characters long: "Dither".
                    const int open = title.lastIndexOf("  [");
                    shown.insert(title.mid(open + 3, title.size() - open - 4).toStdString());
                    p->close();
                }
                // Carries out deletions that closing may have queued, so that closed popups do not
                // pile up under the window while the other buttons are tried.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            EXPECT_EQ(shown, c.topics) << c.page;
        }
        w.PageControl1->setCurrentWidget(w.TabSheet1);
        w.findChild<TSpeedButton1*>("ButtonManual")->Click();
    });
    // The streamed part is evaluated only when the check fails, and then there is a first message
    // to show.
    EXPECT_TRUE(Texts().empty()) << Texts()[0];
    // One address in all: the topic buttons open popups inside the window, and just the manual
    // goes to the system.
    ASSERT_EQ(opener.Urls().size(), 1u);
    EXPECT_EQ(opener.Urls()[0], QUrl::fromLocalFile(QString(ZK350_BINARY_DIR) + "/Vestrel.pdf"));
}

}  // namespace zk350
