// The profile manager driven as a user would, on a profile folder of its own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Drivers/Dialogs/ProfileCatalog.h"
#include "Drivers/Dialogs/Tfgetprofile.h"
#include "Drivers/Dialogs/Tfpaths.h"
#include "Drivers/Gamut/FolderSettings.h"
#include "Drivers/Gamut/ULUT.h"
#include "Platform/MessageBox.h"
#include "Platform/Process.h"
#include "Platform/Registry.h"
#include "Platform/Shell.h"
#include "Platform/WindowGrab.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

using test::FolderListing;
using test::ReadFileText;
using test::WriteFileText;

// The tests fill this by position, so the order of the members matters: file, printer, media, ink,
// ink set, output mode, description. Category and lut may be left off and then give a CLR profile
// without a table.
struct TFixtureProfile {
    std::string file, printer, media, ink, inkSet, output, desc;
    std::string category = "CLR";
    bool lut = false;
};

// Builds the profile as INI text. The key names are written exactly as here, "Catagory" included.
// The text ends with a line end, so tests can append further sections such as [Lookup Tables]
// directly.
std::string ProfileText(const TFixtureProfile& p) {
    std::string t = "[Profile Info]\nProfile_Desc=" + p.desc + "\nMedia_Type=Paper\n";
    t += "[Search Info]\nProfile_Catagory=" + p.category + "\nPRN_Catagory=" + p.printer +
         "\nMEDIA_Catagory=" + p.media + "\nINK_Catagory=" + p.ink + "\nINK_Set=" + p.inkSet +
         "\nOutput_Catagory=" + p.output + "\nGeneric_Profile=0\n";
    t += "[PrintedSettings]\nXResolution=720\n";
    return t;
}

// A host folder with a Profiles folder below it, which is the profile folder.
class ProfileManager : public ::testing::Test {
protected:
    // Points the program at a fresh host folder through the environment before any profile is
    // written, so no test sees the files of another.
    void SetUp() override {
        host = test::MakeTempFolder("host");
        ::setenv("ZK350_HOST_FOLDER", host.c_str(), 1);
        folder = host + "Profiles/";
        ::mkdir(folder.c_str(), 0755);
        // Everything below writes into this folder, so a lookup that led elsewhere has to stop the
        // test at once.
        ASSERT_EQ(GetProfileDir(), folder);
        watchdog.setSingleShot(true);
        // A modal window nobody closes would block its test for good. After 20 seconds this
        // records a failure and closes the window, which lets the blocked call return. It works
        // because the modal loop still delivers timers.
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            ADD_FAILURE() << "a window stayed open";
            if (auto* m = QApplication::activeModalWidget()) m->close();
        });
        watchdog.start(20000);
    }
    // The variable holds for the whole process, so it is removed again or later tests would look
    // into this test's folder.
    void TearDown() override {
        FreeProfile();
        ::unsetenv("ZK350_HOST_FOLDER");
    }
    // Writes a profile into the profile folder and returns its full path. With lut set, a table of
    // the same base name is put beside it, a.LUT for a.icc, which makes the profile count as
    // compiled. Adding the same file name again overwrites it.
    std::string Add(const TFixtureProfile& p) {
        WriteFileText(folder + p.file, ProfileText(p));
        if (p.lut) {
            std::string base = p.file.substr(0, p.file.rfind('.'));
            WriteFileText(folder + base + ".LUT", "table");
        }
        return folder + p.file;
    }
    // The usual folder: two printers differing in case only, two media.
    void AddUsualProfiles() {
        // Only three of these five are listed. Alpha and Zeta have tables, while Beta has none and
        // serves as the uncompiled one.
        a = Add({"a.icc", "HP DESIGNJET", "COATED", "DYE", "cmyk", "NORMAL", "Alpha", "CLR", true});
        b = Add({"b.ICC", "hp designjet", "MATTE", "DYE", "CMYK", "NORMAL", "Beta"});
        z = Add({"z.icc", "ZK350", "COATED", "PIGMENT", "CMYK_ORGR", "HI-RES", "Zeta", "CLR", true});
        // Left out of the tree because the category is compared with its case: clr is not CLR. The
        // next one is left out for its empty medium.
        Add({"lower.icc", "ZK350", "COATED", "DYE", "CMYK", "NORMAL", "Lower", "clr"});
        Add({"empty-prop.icc", "ZK350", "", "DYE", "CMYK", "NORMAL", "Empty media"});
    }
    // Runs the manager modally and drives it once it shows.
    std::string Choose(const std::string& current, const std::function<void(Tfgetprofile&)>& drive) {
        // Queued before the call below blocks, so the steps run inside the manager's own event
        // loop.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<Tfgetprofile*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            drive(*d);
            // Closes a window the steps left open. The choice is then empty, which is what the
            // tests for an unfinished choice expect.
            if (d->isVisible()) d->reject();
        });
        // The second argument is the printer model, which can preset the printer filter. Steps
        // that need a profile of the other printer set that filter back to entry 0 first.
        return ChooseProfile(current, "ZK350");
    }
    // Both folders end with a slash, so file names are simply appended. The three paths stay empty
    // until AddUsualProfiles has run.
    std::string host, folder, a, b, z;
    QTimer watchdog;
};

// Searches all levels in tree order for the exact text, case included, and gives the first hit or
// null. Of two leaves with the same description it finds the upper one.
QTreeWidgetItem* ItemNamed(Tfgetprofile& w, const QString& text) {
    for (QTreeWidgetItemIterator it(w.TreeView1); *it; ++it)
        if ((*it)->text(0) == text) return *it;
    return nullptr;
}

QStringList Entries(QComboBox* c) {
    QStringList l;
    for (int i = 0; i < c->count(); ++i) l << c->itemText(i);
    return l;
}

// Only the compiler of the host folder: the profile folder's never runs.
void PutCompiler(const std::string& folder, const std::string& name) {
    // A script without any command, so running it would do nothing. The file gets its execute bits
    // right after.
    WriteFileText(folder + name, "#!/bin/sh\n");
    ::chmod((folder + name).c_str(), 0755);
}

TEST(ProfileCatalogText, ProperCase) {
    // A letter is raised at the start and after a space, hyphen, point, apostrophe, bracket or
    // quote. All others are lowered, so ZK350 gives Zk350, and double spaces stay.
    const std::pair<const char*, const char*> cases[] = {
        {"HP DESIGNJET 5000", "Hp Designjet 5000"}, {"", ""},
        {"hi-res.o'neil(x)\"q", "Hi-Res.O'Neil(X)\"Q"}, {"a  b", "A  B"}, {"ZK350", "Zk350"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(ProperCase(in), out) << in;
}

TEST_F(ProfileManager, TreeAndFiltersListOnlyWholeClrProfilesOneNodePerValueInAnyCase) {
    AddUsualProfiles();
    Tfgetprofile w;
    // Printer, media, ink, ink set, output mode, profile.
    ASSERT_EQ(w.TreeView1->topLevelItemCount(), 2);
    EXPECT_EQ(w.TreeView1->topLevelItem(0)->text(0), "Hp Designjet");
    // HP DESIGNJET and hp designjet share one node, with Alpha under coated and Beta under matte.
    EXPECT_EQ(w.TreeView1->topLevelItem(0)->childCount(), 2) << "coated and matte";
    EXPECT_EQ(w.TreeView1->topLevelItem(1)->text(0), "Zk350");
    // Counts Alpha, Beta and Zeta.
    EXPECT_EQ(w.StatusPanel0->text(), "Matching Profiles: 3 profiles found");
    EXPECT_EQ(ItemNamed(w, "Lower"), nullptr) << "category clr";
    EXPECT_EQ(ItemNamed(w, "Empty media"), nullptr);
    QTreeWidgetItem* alpha = ItemNamed(w, "Alpha");
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->parent()->text(0), "Normal");
    EXPECT_EQ(alpha->parent()->parent()->text(0), "CMYK") << "the ink set in upper case";
    EXPECT_EQ(Entries(w.comboPtype), QStringList({"All Printers", "Hp Designjet", "Zk350"}));
    EXPECT_EQ(Entries(w.comboMtype), QStringList({"All Media", "Coated", "Matte"}));
    EXPECT_EQ(Entries(w.comboItype), QStringList({"All Inks", "Dye", "Pigment"}));
    EXPECT_EQ(Entries(w.comboInkSet), QStringList({"All InkSets", "CMYK", "CMYK_ORGR"}));
    // Not an alphabetical list: Normal stands before Hi-Res.
    EXPECT_EQ(Entries(w.comboRtype), QStringList({"All Resolutions", "Normal", "Hi-Res"}));

    // Printer Zk350 with a medium no Zk350 profile has: nothing.
    w.comboPtype->setCurrentIndex(2);
    // Entry 2 is Matte, and the only matte profile belongs to the other printer. Entry 1, Coated,
    // leaves Zeta.
    w.comboMtype->setCurrentIndex(2);
    w.FilterClick();
    EXPECT_EQ(w.TreeView1->topLevelItemCount(), 0);
    EXPECT_EQ(w.StatusPanel0->text(), "Matching Profiles: 0 profiles found");
    w.comboMtype->setCurrentIndex(1);
    w.FilterClick();
    EXPECT_EQ(w.StatusPanel0->text(), "Matching Profiles: 1 profiles found");
    // Reset: every filter back to its first entry, every profile again.
    w.ResetClick();
    for (QComboBox* c : w.Filters()) EXPECT_EQ(c->currentIndex(), 0);
    EXPECT_EQ(w.StatusPanel0->text(), "Matching Profiles: 3 profiles found");
    // Properties are read once per file while the file stays as it was.
    const int reads = w.Catalog().Reads();
    // All five files had to be read, the two unlisted ones too. Being left out is remembered as
    // well, so they are not read again on each filter change.
    EXPECT_EQ(reads, 5);
    w.FilterClick();
    w.ResetClick();
    EXPECT_EQ(w.Catalog().Reads(), reads);
    // One more byte makes the file differ from what was remembered, so this file alone is read
    // again.
    WriteFileText(b, ReadFileText(b) + "\n");
    w.FilterClick();
    EXPECT_EQ(w.Catalog().Reads(), reads + 1);
    // Two profiles with one description: two leaves.
    Add({"a2.icc", "HP DESIGNJET", "COATED", "DYE", "cmyk", "NORMAL", "Alpha"});
    w.ResetClick();
    EXPECT_EQ(w.Profiles.Profiles.size(), 4u);
    // Profiles are told apart by file and not by description, so both leaves hang under the same
    // output mode.
    EXPECT_EQ(ItemNamed(w, "Alpha")->parent()->childCount(), 2);
    GrabWindowOnRequest(&w, "profile-manager-tree");
}

TEST_F(ProfileManager, FilesThatAreNoProfilesAreLeftOutWithoutHanging) {
    AddUsualProfiles();
    // The length is given because the text starts with a zero byte, which would otherwise end it
    // at once.
    WriteFileText(folder + "binary.icc", std::string("\0\x01\x02\xff\xfe[", 6));
    WriteFileText(folder + "empty.icc", "");
    ::mkdir((folder + "folder.icc").c_str(), 0755);
    // Opening a pipe for reading normally waits for a writer, and none ever comes here. A scan
    // that simply opened every *.icc would hang.
    ASSERT_EQ(::mkfifo((folder + "pipe.icc").c_str(), 0644), 0);
    // Two links that point at each other can never be resolved to a file.
    ASSERT_EQ(::symlink("loop2.icc", (folder + "loop1.icc").c_str()), 0);
    ASSERT_EQ(::symlink("loop1.icc", (folder + "loop2.icc").c_str()), 0);
    {  // larger than any profile: skipped unread
        const int fd = ::open((folder + "huge.icc").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        // Sets the length one byte past the limit without writing any data, so the test needs
        // hardly any disk space.
        ASSERT_EQ(::ftruncate(fd, kMaxCatalogProfileBytes + 1), 0);
        ::close(fd);
    }
    const std::string odd = Add({"quote\"line\nname.icc", "ZK350", "COATED", "DYE", "CMYK",
                                 "NORMAL", std::string(10000, 'd')});
    Tfgetprofile w;
    // The three usual profiles and the one with the odd name.
    EXPECT_EQ(w.Profiles.Profiles.size(), 4u);
    QTreeWidgetItem* leaf = ItemNamed(w, QString(10000, 'd'));
    ASSERT_NE(leaf, nullptr);
    w.TreeView1->setCurrentItem(leaf);
    // Draws at once what would otherwise wait until the event loop runs.
    w.ShowPendingDiagrams();
    EXPECT_EQ(w.CurrentFileName(), odd);
    EXPECT_EQ(w.StatusPanel1->text().toStdString(), odd);
    EXPECT_TRUE(w.dselect->isEnabled());
}

TEST_F(ProfileManager, NamesAndValuesThatAreNoUtf8AndDamagedProfiles) {
    // Neither the file name nor the printer is valid UTF-8. A detour through QString would change
    // these bytes, and the returned path would no longer name the file.
    const std::string odd = Add({"\xff\xfeodd.icc", "PR\xe9", "COATED", "DYE", "CMYK", "NORMAL", "Odd"});
    const std::string damaged =
        Add({"damaged.icc", "ZK350", "COATED", "DYE", "CMYK", "NORMAL", "Damaged", "CLR", true});
    // Appends sections whose values cannot be read as numbers. Together with the table of 100
    // equal bytes below, this checks that broken contents do not stop the choice.
    WriteFileText(damaged, ReadFileText(damaged) + "[GBD]\nJ0=%%%\n[Curves]\nCyan=a,b\n");
    WriteFileText(folder + "damaged.LUT", std::string(100, '\xff'));
    ScopedMessageResponder answers;
    // Chosen by its own filter entry, the path comes back byte for byte.
    EXPECT_EQ(Choose("", [&](Tfgetprofile& d) {
                  // The entry is looked up by its raw bytes, kept as item data, because its
                  // visible text cannot carry them unchanged. Entry 0 stands for all printers, so
                  // a real hit is above it.
                  const int entry = d.comboPtype->findData(QByteArray("Pr\xe9"));
                  ASSERT_GT(entry, 0);
                  d.comboPtype->setCurrentIndex(entry);
                  d.FilterClick();
                  EXPECT_EQ(d.StatusPanel0->text(), "Matching Profiles: 1 profiles found");
                  d.TreeView1->setCurrentItem(ItemNamed(d, "Odd"));
                  // This profile has no table. The tick lets Select return it without asking about
                  // compiling.
                  d.Compiled->setChecked(true);
                  d.dselect->click();
              }),
              odd);
    EXPECT_EQ(Choose(damaged, [&](Tfgetprofile& d) {
                  EXPECT_EQ(d.CurrentFileName(), damaged);
                  EXPECT_TRUE(d.dselect->isEnabled());
                  // No question is expected: the table file exists, and its damaged contents do
                  // not matter for the choice.
                  d.dselect->click();
              }),
              damaged);
    // Current paths that name no listed profile: nothing preselected.
    for (const std::string& current : {std::string(255, 'x'), std::string("\xff\xfe"), folder,
                                       folder + "missing.icc"}) {
        // Covers an overlong name, bytes that are no text, the folder itself and a file that is
        // not there. The manager still opens and simply starts without a profile.
        EXPECT_EQ(Choose(current, [&](Tfgetprofile& d) {
                      EXPECT_EQ(d.CurrentFileName(), "");
                      EXPECT_EQ(d.StatusPanel1->text(), "No Profile Loaded.");
                  }),
                  "");
    }
}

TEST_F(ProfileManager, CursorShowsTheProfileOrNothing) {
    AddUsualProfiles();
    // A table named in the profile as a folder is no table.
    const std::string dirLut = Add({"dir.icc", "ZK350", "MATTE", "DYE", "CMYK", "NORMAL", "Dir"});
    // The section names the table explicitly, and a folder of that name is created right after. It
    // exists but is no file, so the profile must still count as uncompiled.
    WriteFileText(dirLut, ReadFileText(dirLut) + "[Lookup Tables]\nCIECAM97LUT=Tables\n");
    ::mkdir((folder + "Tables").c_str(), 0755);
    Tfgetprofile w;
    w.TreeView1->setCurrentItem(ItemNamed(w, "Alpha"));
    EXPECT_TRUE(w.GamutImage->pixmap().isNull()) << "the diagrams wait for the cursor to rest";
    // The drawing is left for the event loop, so it happens only once pending events are run.
    QApplication::processEvents();
    EXPECT_FALSE(w.GamutImage->pixmap().isNull());
    EXPECT_FALSE(w.ToneImage->pixmap().isNull());
    EXPECT_EQ(w.CurrentFileName(), a);
    EXPECT_TRUE(w.Compiled->isChecked());
    EXPECT_TRUE(w.label_warn->isHidden());
    EXPECT_TRUE(w.dselect->isEnabled());
    EXPECT_TRUE(w.CompileProfile1->isEnabled());
    EXPECT_TRUE(w.ProfileInfo->toPlainText().startsWith("Desc\tAlpha\n\nName\ta.icc"));
    EXPECT_EQ(w.StatusPanel1->text().toStdString(), a);

    // Beta has no table at all, while Dir names a folder as its table. Both get the warning and no
    // tick.
    for (const char* name : {"Beta", "Dir"}) {
        w.TreeView1->setCurrentItem(ItemNamed(w, name));
        EXPECT_FALSE(w.Compiled->isChecked()) << name;
        EXPECT_FALSE(w.label_warn->isHidden()) << name;
    }
    // Held arrow keys: only the profile the cursor rests on is drawn.
    w.TreeView1->setCurrentItem(ItemNamed(w, "Alpha"));
    // No events run between the two moves, so Alpha's drawing is never carried out and the picture
    // is still empty until the loop runs for Zeta.
    w.TreeView1->setCurrentItem(ItemNamed(w, "Zeta"));
    EXPECT_TRUE(w.GamutImage->pixmap().isNull());
    QApplication::processEvents();
    EXPECT_FALSE(w.GamutImage->pixmap().isNull());

    // A node above the leaves stands for no file, so everything that acts on a profile is switched
    // off and the details are cleared.
    w.TreeView1->setCurrentItem(w.TreeView1->topLevelItem(0));  // a printer node
    EXPECT_FALSE(w.dselect->isEnabled());
    EXPECT_FALSE(w.dcompile->isEnabled());
    EXPECT_FALSE(w.CompileProfile1->isEnabled());
    EXPECT_FALSE(w.Compiled->isChecked());
    EXPECT_EQ(w.StatusPanel1->text(), "No Profile Loaded.");
    EXPECT_TRUE(w.label_warn->isHidden());
    EXPECT_TRUE(w.ProfileInfo->toPlainText().isEmpty());
    QApplication::processEvents();
    EXPECT_TRUE(w.GamutImage->pixmap().isNull());
    // Open File is offered only for a profile.
    w.PopupMenu1Popup();
    // The handler that runs as the menu opens sets this state. It is called directly here, and
    // again after the cursor has moved, because the state is refreshed only then.
    EXPECT_FALSE(w.OpenFile1->isEnabled());
    w.TreeView1->setCurrentItem(ItemNamed(w, "Zeta"));
    w.PopupMenu1Popup();
    EXPECT_TRUE(w.OpenFile1->isEnabled());
    // Records the addresses handed over for opening, so the test can compare them.
    ScopedUrlOpener urls;
    w.OpenFile1->trigger();
    ASSERT_EQ(urls.Urls().size(), 1u);
    // The path has to be turned into a file URL, which also takes care of characters a URL must
    // escape.
    EXPECT_EQ(urls.Urls()[0], QUrl::fromLocalFile(QString::fromStdString(z)));
    w.CollapseAllClick();
    EXPECT_FALSE(w.TreeView1->topLevelItem(0)->isExpanded());
    w.ExpandAllClick();
    EXPECT_TRUE(ItemNamed(w, "Alpha")->parent()->isExpanded());
}

TEST_F(ProfileManager, SelectGivesACompiledOrTickedProfileAndPreselectsTheCurrentOne) {
    AddUsualProfiles();
    ScopedMessageResponder answers;
    // A bare name in another case: the model's printer filter, then the profile.
    EXPECT_EQ(Choose("Z.ICC", [&](Tfgetprofile& d) {
                  // The model ZK350 presets the filter to its printer. Zeta is the only listed
                  // profile there, as the other two ZK350 files are left out.
                  EXPECT_EQ(d.comboPtype->currentText(), "Zk350");
                  EXPECT_EQ(d.StatusPanel0->text(), "Matching Profiles: 1 profiles found");
                  EXPECT_EQ(d.CurrentFileName(), z);
                  // The preselected profile is already drawn when the steps begin.
                  EXPECT_FALSE(d.GamutImage->pixmap().isNull());
                  d.dselect->click();
              }),
              z);
    // Ticked by hand, an uncompiled profile is taken as it is.
    EXPECT_EQ(Choose(b, [&](Tfgetprofile& d) {
                  EXPECT_EQ(d.comboPtype->currentText(), "Zk350");
                  // The current profile is given by its full path, yet the model's filter comes
                  // first and hides a profile of another printer.
                  EXPECT_EQ(d.CurrentFileName(), "") << "not under the model's printer";
                  d.comboPtype->setCurrentIndex(0);
                  d.FilterClick();
                  d.TreeView1->setCurrentItem(ItemNamed(d, "Beta"));
                  // The tick is the user's word that no compiling is needed, so Select returns the
                  // path without a question.
                  d.Compiled->click();
                  d.dselect->click();
              }),
              b);
    EXPECT_TRUE(answers.Messages().empty());
    // Not compiled: asked; No keeps the window open.
    answers.Then(MsgResult::No);
    EXPECT_EQ(Choose(z, [&](Tfgetprofile& d) {
                  // Entry 1 is Hp Designjet, the printer Beta belongs to.
                  d.comboPtype->setCurrentIndex(1);
                  d.FilterClick();
                  d.TreeView1->setCurrentItem(ItemNamed(d, "Beta"));
                  d.dselect->click();
                  // After No the user can go on choosing. The empty result comes from Choose,
                  // which rejects the window afterwards.
                  EXPECT_TRUE(d.isVisible());
              }),
              "");
    ASSERT_EQ(answers.Messages().size(), 1u);
    EXPECT_EQ(answers.Messages()[0].text,
              "This profile must be compiled for the first time.\rWould you like to compile it now?");
    EXPECT_EQ(answers.Messages()[0].buttons, MsgButtons::YesNo);
}

TEST_F(ProfileManager, CompileStartsTheHostFoldersCompilerAndEndsTheChoice) {
    AddUsualProfiles();
    ScopedMessageResponder answers;
    ScopedProgramStarter starts;
    // Missing: said so, the window stays.
    PutCompiler(folder, "CompileProfile");
    EXPECT_EQ(Choose(b, [&](Tfgetprofile& d) {
                  // Beta belongs to the other printer, so the preset filter has to be lifted
                  // before the leaf can be found.
                  d.comboPtype->setCurrentIndex(0);
                  d.FilterClick();
                  d.TreeView1->setCurrentItem(ItemNamed(d, "Beta"));
                  d.dcompile->click();
                  EXPECT_TRUE(d.isVisible());
              }),
              "");
    ASSERT_EQ(answers.Messages().size(), 1u);
    EXPECT_EQ(answers.Messages()[0].text, "Unable to locate CompileProfile.exe");
    // A compiler did lie in the profile folder. It must not be started, since only the host
    // folder's counts.
    EXPECT_TRUE(starts.Starts().empty()) << "never the profile folder's";
    // Found in any case; Select on an uncompiled profile, Yes: compile.
    for (const char* name : {"CompileProfile", "compileprofile.EXE"}) {
        SCOPED_TRACE(name);
        // The file is removed at the end of each round, so the second spelling has to be found by
        // itself.
        PutCompiler(host, name);
        answers.Then(MsgResult::Yes);
        // The record of starts keeps growing over the rounds, so the count is compared with the
        // one before.
        const size_t before = starts.Starts().size();
        EXPECT_EQ(Choose(b, [&](Tfgetprofile& d) {
                      d.comboPtype->setCurrentIndex(0);
                      d.FilterClick();
                      d.TreeView1->setCurrentItem(ItemNamed(d, "Beta"));
                      d.dselect->click();
                      // Yes starts the compiler and closes the window without returning the
                      // profile, hence the empty result.
                      EXPECT_FALSE(d.isVisible()) << "closed without a choice";
                  }),
                  "");
        ASSERT_EQ(starts.Starts().size(), before + 1);
        // The name is started as it is spelled on disk, not as it was searched for.
        EXPECT_EQ(starts.Starts().back().program, host + name);
        EXPECT_EQ(starts.Starts().back().arguments, std::vector<std::string>{b});
        ::unlink((host + name).c_str());
    }
}

TEST_F(ProfileManager, OpenProfileImportsKeepsTheOldOneAsBakAndCompiles) {
    PutCompiler(host, "CompileProfile");
    const std::string outside = test::MakeTempFolder("downloads");
    TFixtureProfile p{"new.icc", "ZK350", "COATED", "DYE", "CMYK", "NORMAL", "New"};
    WriteFileText(outside + "new.icc", ProfileText(p));
    ScopedMessageResponder answers;
    ScopedProgramStarter starts;
    // The file chosen, then the answer to the question whether to replace.
    auto importOnce = [&](const std::string& source, std::optional<MsgResult> replace = {}) {
        // Answers are used up in the order they are queued: first the file dialog, then the
        // question about replacing.
        answers.ThenChoose(source);
        if (replace) answers.Then(*replace);
        Choose("", [&](Tfgetprofile& d) {
            d.OpenProfile1->trigger();
            // An empty optional is not equal to No, so an import without a question also expects
            // the window to be closed.
            EXPECT_EQ(d.isVisible(), replace == MsgResult::No) << "compile ends the choice";
        });
        // Nothing left over proves that the question about replacing really was asked when an
        // answer had been queued for it.
        EXPECT_EQ(answers.PendingAnswers(), 0u);
    };
    importOnce(outside + "new.icc");
    ASSERT_EQ(answers.Messages().size(), 1u) << "no question for a new profile";
    EXPECT_EQ(answers.Messages()[0].kind, MsgKind::FileChoice);
    EXPECT_EQ(answers.Messages()[0].file.title, "Select Profile to Load");
    EXPECT_EQ(answers.Messages()[0].file.defaultSuffix, "ini");
    EXPECT_EQ(answers.Messages()[0].file.filters,
              "Vestrel Profiles (*.icc)|*.icc|Vestrel Profiles Info (*.ini)|*.ini|All Files (*.*)|*.*");
    EXPECT_EQ(ReadFileText(folder + "new.icc"), ReadFileText(outside + "new.icc"));
    ASSERT_EQ(starts.Starts().size(), 1u);
    // The compiler gets the copy in the profile folder, not the file it was imported from.
    EXPECT_EQ(starts.Starts()[0].arguments, std::vector<std::string>{folder + "new.icc"});

    // Again, answered No: nothing changes and nothing starts.
    const std::string first = ReadFileText(folder + "new.icc");
    // The outside file now differs from the imported one, so a copy made despite the No would be
    // noticed.
    WriteFileText(outside + "new.icc", first + "[More]\nx=1\n");
    importOnce(outside + "new.icc", MsgResult::No);
    EXPECT_EQ(answers.Messages().back().text, "A Profile already exists with this name!\r" + folder +
                                                  "new.icc\rDo you want to replace it?");
    EXPECT_EQ(answers.Messages().back().buttons, MsgButtons::YesNo);
    EXPECT_EQ(ReadFileText(folder + "new.icc"), first);
    EXPECT_EQ(starts.Starts().size(), 1u);

    // Yes: the old one becomes the .bak, replacing an older .bak.
    WriteFileText(folder + "new.icc.bak", "older");
    importOnce(outside + "new.icc", MsgResult::Yes);
    // The backup holds the first version, so the older backup has been overwritten and not kept
    // under another name.
    EXPECT_EQ(ReadFileText(folder + "new.icc.bak"), first);
    EXPECT_EQ(ReadFileText(folder + "new.icc"), first + "[More]\nx=1\n");
    EXPECT_EQ(starts.Starts().size(), 2u);

    // The profile folder's own file: no backup, no copy, compiled.
    importOnce(folder + "new.icc");
    // A second backup would have put the newer text with [More] here. No answer was queued either,
    // so the user is not asked about replacing a file with itself.
    EXPECT_EQ(ReadFileText(folder + "new.icc.bak"), first);
    EXPECT_EQ(ReadFileText(folder + "new.icc"), first + "[More]\nx=1\n");
    ASSERT_EQ(starts.Starts().size(), 3u);
    EXPECT_EQ(starts.Starts()[2].arguments, std::vector<std::string>{folder + "new.icc"});

    // An .ini profile is copied and compiled, though the tree lists *.icc only.
    WriteFileText(outside + "info.ini", ProfileText(p));
    importOnce(outside + "info.ini");
    EXPECT_TRUE(std::filesystem::exists(folder + "info.ini"));
    EXPECT_EQ(starts.Starts().size(), 4u);
}

// Tries a folder, a pipe and a missing file as the source. Each must end in a message that names
// the source, with the old profile, its backup and the folder's contents as before.
TEST_F(ProfileManager, AFailedImportSaysWhyAndLeavesTheOldProfileWhole) {
    PutCompiler(host, "CompileProfile");
    Add({"keep.icc", "ZK350", "COATED", "DYE", "CMYK", "NORMAL", "Keep"});
    WriteFileText(folder + "keep.icc.bak", "older");
    const std::string before = ReadFileText(folder + "keep.icc");
    const std::string outside = test::MakeTempFolder("downloads");
    ::mkdir((outside + "keep.icc").c_str(), 0755);  // not a file
    ASSERT_EQ(::mkfifo((outside + "pipe.icc").c_str(), 0644), 0);
    ScopedMessageResponder answers;
    ScopedProgramStarter starts;
    for (const std::string source : {outside + "keep.icc", outside + "pipe.icc", outside + "gone.icc"}) {
        SCOPED_TRACE(source);
        answers.ThenChoose(source);
        // Only keep.icc clashes with a profile already there, so only that import asks. Yes is
        // given, and the old file must survive all the same because the source cannot be copied.
        if (source == outside + "keep.icc") answers.Then(MsgResult::Yes);
        Choose("", [&](Tfgetprofile& d) {
            d.OpenButton->click();
            EXPECT_TRUE(d.isVisible());
        });
        const std::string& said = answers.Messages().back().text;
        // Searching backwards from position 0 can match only at the start, so this checks the
        // beginning of the message.
        EXPECT_EQ(said.rfind("Unable to import the profile.\r", 0), 0u) << said;
        EXPECT_NE(said.find(source), std::string::npos) << said;
    }
    EXPECT_EQ(ReadFileText(folder + "keep.icc"), before);
    EXPECT_EQ(ReadFileText(folder + "keep.icc.bak"), "older");
    EXPECT_TRUE(starts.Starts().empty());
    const std::vector<std::string> expected = {"keep.icc", "keep.icc.bak"};
    // The whole listing is compared, so any stray file would fail the test.
    EXPECT_EQ(FolderListing(folder), expected) << "no temporary file left";
}

TEST_F(ProfileManager, FlushWebUpdateAndSetPaths) {
    AddUsualProfiles();
    // Covers both cache endings in several spellings of upper and lower case. keep.bmp shares only
    // part of an ending and must stay.
    for (const char* name : {"x.~fa", "Y.~FA", "p.PrvBmp", "NotFound.PrvBMP", "q.prvbmp", "keep.bmp"})
        WriteFileText(folder + name, "x");
    ScopedMessageResponder answers;
    ScopedUrlOpener urls;
    Tfgetprofile w;
    w.FlushCachedData1->trigger();
    for (const char* gone : {"x.~fa", "Y.~FA", "p.PrvBmp", "NotFound.PrvBMP", "q.prvbmp"})
        EXPECT_FALSE(std::filesystem::exists(folder + gone)) << gone;
    EXPECT_TRUE(std::filesystem::exists(folder + "keep.bmp"));
    EXPECT_TRUE(std::filesystem::exists(a));

    // No address stored: said so; a stored one opens; one that is no web address is refused.
    w.WebUpdate1->trigger();
    ASSERT_EQ(answers.Messages().size(), 1u);
    EXPECT_TRUE(urls.Urls().empty());
    // Stored only now, so the first request above found no address and gave a message instead of
    // opening anything.
    Registry::WriteString(kFolderSettingsKey, kProfileWebAddressValue, "https://example.com/profiles?a=1");
    w.WebButton->click();
    ASSERT_EQ(urls.Urls().size(), 1u);
    EXPECT_EQ(urls.Urls()[0], QUrl("https://example.com/profiles?a=1"));
    Registry::WriteString(kFolderSettingsKey, kProfileWebAddressValue, "file:///etc/passwd");
    w.WebUpdate1->trigger();
    // Still the one address from before: the file address was not handed over, and the message
    // quotes it.
    EXPECT_EQ(urls.Urls().size(), 1u);
    ASSERT_EQ(answers.Messages().size(), 2u);
    EXPECT_NE(answers.Messages()[1].text.find("file:///etc/passwd"), std::string::npos);

    // Set Paths opens the path editor; the tree stays as it was.
    QTreeWidgetItem* first = w.TreeView1->topLevelItem(0);
    bool shown = false;
    // The trigger below blocks until the path editor is closed, so the steps that close it are
    // queued first.
    QTimer::singleShot(0, [&] {
        auto* paths = qobject_cast<Tfpaths*>(QApplication::activeModalWidget());
        ASSERT_NE(paths, nullptr);
        shown = true;
        paths->reject();
    });
    w.SetPaths1->trigger();
    EXPECT_TRUE(shown);
    // The same item object is still in place, so the tree was not built anew.
    EXPECT_EQ(w.TreeView1->topLevelItem(0), first);
}

// Checks nothing itself. It brings the manager into two states, a compiled and an uncompiled
// profile, in which a picture can be taken.
TEST_F(ProfileManager, PicturesOnRequest) {
    AddUsualProfiles();
    ScopedMessageResponder answers;
    Choose(z, [&](Tfgetprofile& d) {
        d.show();
        QApplication::processEvents();
        GrabWindowOnRequest(&d, "profile-manager");
        d.comboPtype->setCurrentIndex(0);
        d.FilterClick();
        d.TreeView1->setCurrentItem(ItemNamed(d, "Beta"));
        // The diagrams are drawn from the event loop, so without this the picture would show them
        // empty.
        QApplication::processEvents();
        GrabWindowOnRequest(&d, "profile-manager-uncompiled");
    });
}

// The compiler stand-in beside the sample host, run as the manager starts it.
TEST_F(ProfileManager, CompilerWritesTheTableTheProfileNames) {
    // The folder comes from the build as a macro, so the compiler has to be built before this test
    // runs.
    const std::string compiler = std::string(ZK350_BINARY_DIR) + "/CompileProfile";
    ASSERT_TRUE(std::filesystem::exists(compiler));
    auto run = [&](const std::string& profile) {
        // The quotes keep blanks in the paths together for the shell. Error output goes to a file
        // in the profile folder, overwritten by each run, so it always belongs to the latest one.
        const std::string command = "'" + compiler + "' '" + profile + "' 2>" + folder + "err.txt";
        const int status = std::system(command.c_str());
        // A compiler ended by a signal gives -1, which matches neither success, 0, nor an orderly
        // refusal, 1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const std::string plain = Add({"plain.icc", "ZK350", "COATED", "DYE", "CMYK", "NORMAL", "Plain"});
    EXPECT_FALSE(ProfileIsCompiled(plain));
    EXPECT_EQ(run(plain), 0) << ReadFileText(folder + "err.txt");
    EXPECT_TRUE(ProfileIsCompiled(plain));
    // The table is a real one of over two million bytes, not just the small marker file that Add
    // writes.
    EXPECT_GT(std::filesystem::file_size(folder + "plain.LUT"), 2000000u);

    const std::string named = Add({"named.icc", "ZK350", "COATED", "DYE", "CMYK", "NORMAL", "Named"});
    // The name in the profile replaces the default, so the table is expected as Other.lut and not
    // as named.LUT.
    WriteFileText(named, ReadFileText(named) + "[Lookup Tables]\nCIECAM97LUT=Other.lut\n");
    EXPECT_EQ(run(named), 0) << ReadFileText(folder + "err.txt");
    EXPECT_TRUE(std::filesystem::exists(folder + "Other.lut"));

    // Refused, with the reason: a folder as the table, a table elsewhere, no profile.
    const std::string dir = Add({"dir.icc", "ZK350", "COATED", "DYE", "CMYK", "NORMAL", "Dir"});
    WriteFileText(dir, ReadFileText(dir) + "[Lookup Tables]\nCIECAM97LUT=Tables\n");
    ::mkdir((folder + "Tables").c_str(), 0755);
    const std::string away = Add({"away.icc", "ZK350", "COATED", "DYE", "CMYK", "NORMAL", "Away"});
    // An absolute path to the folder above. The table must not be written outside the profile's
    // own folder, which is checked below.
    WriteFileText(away, ReadFileText(away) + "[Lookup Tables]\nCIECAM97LUT=" + host + "away.LUT\n");
    for (const std::string& bad : {dir, away, folder + "missing.icc"}) {
        // A refusal is an exit code of 1 with a reason in the error output, for each of the three.
        EXPECT_EQ(run(bad), 1) << bad;
        EXPECT_FALSE(ReadFileText(folder + "err.txt").empty()) << bad;
    }
    EXPECT_FALSE(std::filesystem::exists(host + "away.LUT"));
    // Names containing .LUT. are unfinished tables. None may remain, whether the run succeeded or
    // was refused.
    for (const std::string& name : FolderListing(folder))
        EXPECT_EQ(name.find(".LUT."), std::string::npos) << "temporary left: " << name;
}

}  // namespace
}  // namespace zk350
