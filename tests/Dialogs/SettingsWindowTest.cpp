// The printer settings window driven as a user would, through the requests
// that open it; checks read the live block, the per-user store and files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QAbstractButton>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>

#include "Drivers/Dialogs/MetricEdit.h"
#include "Drivers/Dialogs/SpeedButton1.h"
#include "Drivers/Dialogs/Tfcustomform.h"
#include "Drivers/Dialogs/Tfsettings.h"
#include "Drivers/Gamut/FolderSettings.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Requests/DialogRequests.h"
#include "Drivers/Plugin/SettingsPersistence.h"
#include "Drivers/Print/HalftoneScreens.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/Beep.h"
#include "Platform/MessageBox.h"
#include "Platform/Registry.h"
#include "Platform/Shell.h"
#include "Platform/ShortString.h"
#include "Platform/Spooler.h"
#include "Platform/WindowGrab.h"
#include "SettingsTestSetup.h"
#include "support/BrokenStore.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

// Opens the real settings window and works its controls, then compares the live PluginSettings
// block, CurrentGcr, the per-user store and the recorded messages with what each action should
// leave behind. SetUp fills the block, a test changes it, and Run queues the actions and makes the
// blocking request; checks that need the controls sit inside the drive, the rest follow once the
// window has closed. The window is reached through the global fsettings, which is valid only while
// the request runs. Printers, message box answers and beeps come from scoped members, so answers
// must be queued before the action that asks.
class SettingsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This resets the whole block, so the ink set and the black generation have to be set
        // after it.
        test::UseSampleSettingsBlock();
        PluginSettings.InkSet = 1;
        SetCurrentGcr(GcrPresets[2]);
    }
    void TearDown() override { ::unsetenv("ZK350_HOST_FOLDER"); }

    // Opens the window by the request, lets `drive` act in it and returns the
    // request's result; a window the drive leaves open is cancelled.
    bool Run(int32_t request, const std::function<void(Tfsettings&)>& drive) {
        // The request does not return until the window closes, so the actions are queued first and
        // run from the window's own event loop. Capturing by reference works because Run is still
        // on the stack at that time.
        QTimer::singleShot(0, [&] {
            Tfsettings* w = fsettings;
            // Without a window the drive is skipped, and so are the checks inside it.
            if (!w) return;
            drive(*w);
            // The drive may already have closed the window. The pointers are compared first, so
            // that w is not used once fsettings no longer names it; a window still open is
            // rejected, or the request would never return.
            if (fsettings == w && w->isVisible()) w->reject();
        });
        return Choose_Plugin_Data(request) != 0;
    }

    static bool Stored() { return Registry::ValueExists(SettingsRegistryKey, SettingsValueName); }

    // Queue indexes in the tests count into this list, so 2 is Gamma. The flag marks the default
    // printer, here Beta.
    ScopedPrinterList printers{{{"Alpha", false}, {"Beta", true}, {"Gamma", false}}};
    // Replies are used up in the order they were queued, and the requests shown are kept for
    // checking.
    ScopedMessageResponder answers;
    ScopedBeepRecorder beeps;
};

// Some controls change the block at once and others only when OK copies the window back. Cancel
// does not undo the first kind, so the dither method and the queue stay changed while the names
// and the media keep their old values.
TEST_F(SettingsWindowTest, CancelKeepsWhatWasWrittenThroughAndSavesNothing) {
    const std::string profile = ReadShortString(PluginSettings.ProfilePath);
    const bool ok = Run(1, [](Tfsettings& w) {
        w.RadioDither[3]->click();
        w.Edit1->setText("/elsewhere/other.icc");
        w.CheckRipToFile->click();
        w.FilenameEdit1->setText("/tmp/out.prn");
        w.fcustomform->RadioSheet->click();
        w.comboPrinterlist->setCurrentIndex(2);
        // setCurrentIndex does not emit activated, which Qt sends only for a choice by the user,
        // so the test emits it itself. The other combo box tests do the same.
        emit w.comboPrinterlist->activated(2);
        w.ButtonCancel->click();
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(PluginSettings.DitherType, 3);   // written through
    EXPECT_EQ(PluginSettings.QueueIndex, 2);   // written through
    EXPECT_EQ(ReadShortString(PluginSettings.ProfilePath), profile);  // only on write-back
    EXPECT_EQ(ReadShortString(PluginSettings.OutputFile), "");
    EXPECT_EQ(PluginSettings.RollMedia, 1);
    EXPECT_FALSE(Stored());
}

TEST_F(SettingsWindowTest, OkWritesBackAndSavesTheBlock) {
    const bool ok = Run(1, [](Tfsettings& w) {
        EXPECT_FALSE(w.ProblemFlag()) << w.label_errordesc->text().toStdString();
        // A queue index of -1 means the default printer, which the list shows as no selection; OK
        // must hand it back as -1 and not as the default's position.
        EXPECT_EQ(w.comboPrinterlist->currentIndex(), -1);  // the block names the default
        EXPECT_TRUE(w.RadioNormal->isChecked());
        w.CheckRipToFile->click();
        EXPECT_TRUE(w.FilenameEdit1->isEnabled());
        // A short string holds 255 bytes at most, and each of these characters takes two. 127 of
        // them make 254 bytes; the 255th byte would be half a character, so it is dropped.
        w.FilenameEdit1->setText(QString(300, QChar(0x00E9)));  // 600 bytes of UTF-8
        w.fcustomform->CheckCutSheet->click();
        w.ButtonOK->click();
    });
    EXPECT_TRUE(ok);
    // Cut to 255 bytes at a character boundary.
    EXPECT_EQ(ReadShortString(PluginSettings.OutputFile), QString(127, QChar(0x00E9)).toStdString());
    EXPECT_EQ(PluginSettings.CutSheet, 1);
    EXPECT_EQ(PluginSettings.QueueIndex, -1);
    const auto stored = Registry::ReadBinary(SettingsRegistryKey, SettingsValueName);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), sizeof(TPluginSettings));
    // The whole block is compared, so a value changed after the save, or saved before its
    // write-back, would show.
    EXPECT_EQ(std::memcmp(stored->data(), &PluginSettings, sizeof(TPluginSettings)), 0);
}

TEST_F(SettingsWindowTest, OkWithAProblemAsksFirst) {
    // The sample profile is made for 720 x 720, so 360 across is enough to raise the problem.
    PluginSettings.XDpi = 360;
    // The two replies belong to the two clicks on OK: No leaves the window open with nothing
    // stored, Yes closes and saves.
    answers.Then(MsgResult::No).Then(MsgResult::Yes);
    const bool ok = Run(1, [](Tfsettings& w) {
        EXPECT_TRUE(w.ProblemFlag());
        // isHidden reports the control's own state, while isVisible is also false for a control
        // whose page is not the current one.
        EXPECT_TRUE(!w.Shape1->isHidden());
        EXPECT_FALSE(w.PageControl1->tabIcon(0).isNull());
        w.ButtonOK->click();
        EXPECT_TRUE(w.isVisible());  // No: the window stays
        EXPECT_FALSE(Stored());
        w.ButtonOK->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(Stored());
    // Exactly two questions: neither opening the window nor saving may show a message of its own.
    ASSERT_EQ(answers.Messages().size(), 2u);
    EXPECT_EQ(answers.Messages()[0].text,
              "There is a problem with the current settings, do you wish to continue anyway?\r\r"
              "Profile Resolution (720x720) does not match current: 360x720.");
}

TEST_F(SettingsWindowTest, RequestTwentyTwoOpensThePageSizePage) {
    Run(22, [](Tfsettings& w) {
        EXPECT_EQ(w.PageControl1->tabText(w.PageControl1->currentIndex()), "Page Size");
    });
    // Opening by request 1 after request 22 also shows that the page chosen before is not carried
    // over.
    Run(1, [](Tfsettings& w) { EXPECT_EQ(w.PageControl1->currentIndex(), 0); });
    // The pages in their order.
    Run(1, [](Tfsettings& w) {
        QStringList tabs;
        for (int i = 0; i < w.PageControl1->count(); ++i) tabs << w.PageControl1->tabText(i);
        EXPECT_EQ(tabs.join(","), "General,Output,Profiles,Dither,GCR,Page Size,Properties");
    });
}

TEST_F(SettingsWindowTest, OpeningNeverTakesTheStaleWorkingBlackGeneration) {
    struct Case {
        const char* what;
        TGcrSettings block;
    } cases[] = {
        {"Light with its own ink limit", {0.6, 0.5, 0.8, 0.6, 765, 1}},
        {"a custom curve under colour removal", {0.25, 0.3, 0.9, 0.8, 600, 0}},
    };
    for (const Case& c : cases) {
        PluginSettings.Gcr = c.block;
        // The block and the working record are made to differ. If opening copied CurrentGcr into
        // the block, the comparison below would find the preset instead of the case's own values.
        CurrentGcr = GcrPresets[0];  // the start-up record, as after a restart
        // The drive does nothing and Run cancels the window, so a difference can come only from
        // opening and filling it.
        Run(1, [](Tfsettings&) {});
        EXPECT_EQ(std::memcmp(&PluginSettings.Gcr, &c.block, sizeof c.block), 0) << c.what;
    }
}

TEST_F(SettingsWindowTest, BlackGenerationPresets) {
    // The curve of the Light preset; an ink limit of 700 does not keep the radio button from being
    // recognised.
    PluginSettings.Gcr = {0.6, 0.5, 0.8, 0.6, 700, 1};
    Run(1, [](Tfsettings& w) {
        EXPECT_TRUE(w.RadioGcrLight->isChecked());
        w.RadioGcrStandard->click();
        EXPECT_EQ(PluginSettings.Gcr.BeginAt, 0.4);
        EXPECT_EQ(PluginSettings.Gcr.InkLimit, 700);  // a preset keeps the ink limit
        // The tool tip is built from the block with the system's decimal separator, so the
        // expected text asks for the same one instead of assuming a point.
        EXPECT_EQ(w.paintboxUCR->toolTip().toStdString(),
                  GcrHint(PluginSettings.Gcr, QLocale::system().decimalPoint().toStdString()));
        PluginSettings.Gcr.Effect = 0.5;  // equal to no preset
        // The block was changed behind the window's back, so the page has to be refreshed by hand
        // before its radio buttons say anything about it.
        w.ShowGcrPage();
        EXPECT_FALSE(w.RadioGcrStandard->isChecked() || w.RadioGcrNone->isChecked() ||
                     w.RadioGcrLight->isChecked() || w.RadioGcrTotal->isChecked());
        // No preset is checked at this point, so the button really switches to Standard and brings
        // Effect back from 0.5 to 1.
        w.ButtonDefaultGcr->click();
        EXPECT_TRUE(w.RadioGcrStandard->isChecked());
        EXPECT_EQ(PluginSettings.Gcr.Effect, 1.0);
        PluginSettings.Gcr.InkLimit = 333;  // "Default GCR" on a checked "Standard" writes nothing
        w.ButtonDefaultGcr->click();
        EXPECT_EQ(PluginSettings.Gcr.InkLimit, 333);
    });
    // The last field is the mode, and 0 selects colour removal. The window shows it as checked but
    // not selectable, and closing must not turn it into another mode.
    PluginSettings.Gcr = {0.4, 0.5, 0.7, 1, 1020, 0};
    Run(1, [](Tfsettings& w) {
        EXPECT_TRUE(w.RadioUcr->isChecked());
        EXPECT_FALSE(w.RadioUcr->isEnabled());
    });
    EXPECT_EQ(PluginSettings.Gcr.Mode, 0);
}

TEST_F(SettingsWindowTest, CustomGcrCancelledKeepsTheBlock) {
    TGcrSettings before{};
    Run(1, [&before](Tfsettings& w) {
        // The copy is taken inside the window because filling the pages may already bring values
        // of the block into range; only the custom dialog's effect is wanted.
        before = PluginSettings.Gcr;
        // Queued before the click, since the click blocks inside the custom dialog. The comparison
        // with fsettings keeps the timer from rejecting the settings window itself when no dialog
        // has opened.
        QTimer::singleShot(0, [] {
            if (QWidget* dialog = QApplication::activeModalWidget())
                if (dialog != fsettings) static_cast<QDialog*>(dialog)->reject();
        });
        w.ButtonCustomGcr->click();
    });
    EXPECT_EQ(std::memcmp(&PluginSettings.Gcr, &before, sizeof before), 0);
}

TEST_F(SettingsWindowTest, InkSetsOutsideTheNameTable) {
    // 13 and -1 have no name and are reported as "?". The text for 5 is not checked for that, but
    // like the others it has no entry in the combo box.
    for (int32_t inkSet : {13, -1, 5}) {
        PluginSettings.InkSet = inkSet;
        // An ink set that does not match the profile makes OK ask, so each round needs a reply of
        // its own.
        answers.Then(MsgResult::Yes);
        EXPECT_TRUE(Run(1, [inkSet](Tfsettings& w) {
            EXPECT_TRUE(w.ProblemFlag());
            if (inkSet != 5)
                EXPECT_TRUE(w.label_errordesc->text().endsWith("not ?")) << inkSet;
            EXPECT_EQ(w.fcustomform->ComboBox2->currentIndex(), -1);
            // The spin box carries the real number while the combo box shows nothing. OK must take
            // the number: taking the combo box's -1 would lose 13 and 5.
            EXPECT_EQ(w.fcustomform->SpinEdit1->value(), inkSet);
            w.ButtonOK->click();
        }));
        EXPECT_EQ(PluginSettings.InkSet, inkSet);
    }
}

TEST_F(SettingsWindowTest, PrintModeClickWithAnEmptyProfileFolderKeepsItsResolution) {
    // With no profile to choose, the click has no resolution to take over. It still sets the
    // passes of the mode, 2 here, and beeps once.
    WritePathSetting("ProfileDir", test::MakeTempFolder("no-profiles"));
    Run(1, [this](Tfsettings& w) {
        EXPECT_EQ(beeps.Count(), 0);  // the fill checks "Normal Mode" quietly
        w.RadioHiRes->click();
    });
    EXPECT_EQ(beeps.Count(), 1);
    EXPECT_EQ(PluginSettings.XDpi, 720);
    EXPECT_EQ(PluginSettings.YDpi, 720);
    EXPECT_EQ(PluginSettings.Passes, 2);
    EXPECT_EQ(PluginSettings.DotStyle, 0);
}

TEST_F(SettingsWindowTest, PrintModeClickSelectsTheClosestProfile) {
    WriteShortString(PluginSettings.ProfilePath, "");
    PluginSettings.XDpi = PluginSettings.YDpi = 360;
    Run(1, [](Tfsettings& w) {
        // With no profile named there is no output category to show, so the three mode buttons
        // start unchecked.
        EXPECT_FALSE(w.RadioDraft->isChecked() || w.RadioNormal->isChecked() ||
                     w.RadioHiRes->isChecked());
        w.RadioNormal->click();
        EXPECT_TRUE(w.Edit1->text().endsWith("ZK350_Sample.icc"));
        // The block began at 360 x 360 and the sample profile needs 720 x 720, so a cleared
        // problem means that the click took over the resolution as well as the name.
        EXPECT_FALSE(w.ProblemFlag());
    });
    EXPECT_EQ(PluginSettings.Passes, 1);
}

// A profile of the folder whose user set is damaged: the click shows the
// failure and takes neither the mode nor the profile.
TEST_F(SettingsWindowTest, PrintModeClickWhoseProfileCannotBeTakenLeavesTheBlock) {
    const std::string folder = test::MakeTempFolder("damaged-profiles");
    // The search fields match the HIRES mode and the ink set, so that the click picks this
    // profile; the damage is the nan in the user set's GMA line. The black generation values lie
    // before it in the file, so a reader that applied them as it went would leave traces in the
    // block or in CurrentGcr.
    test::WriteFileText(folder + "hires.icc",
                        "[Search Info]\nProfile_Catagory=CLR\nPRN_Catagory=ZK350\n"
                        "Output_Catagory=HIRES\nINK_Set=CMYK_OrGr\n[PrintedSettings]\n"
                        "XResolution=720\nInkset=1\nUCR_X1=0.15\nUCR_Y1=0.7\nUCR_X2=0.4\n"
                        "UCR_Y2=1\nUCR_MaxInk=900\n[GAM_0]\nDESC=Half\n"
                        "GMA=0.1,0.2,nan,0.4,0.5,0.6,0\n");
    WritePathSetting("ProfileDir", folder);
    TPluginSettings before{};
    TGcrSettings working{};
    bool open = false;
    Run(1, [&](Tfsettings& w) {
        // Both records are copied after the window has filled itself, so that only the click is
        // measured.
        before = PluginSettings;
        working = CurrentGcr;
        w.RadioHiRes->click();
        // Remembered here because Run closes the window before the checks below are reached.
        open = w.isVisible();
        EXPECT_FALSE(w.RadioHiRes->isChecked());
    });
    EXPECT_TRUE(open);
    ASSERT_FALSE(answers.Messages().empty());
    // An exception in a handler is shown in a message box whose caption is the handler's name; the
    // tests on a broken store rely on the same rule.
    EXPECT_EQ(answers.Messages().back().caption, "RadioHiResClick");
    EXPECT_EQ(answers.Messages().back().icon, MsgIcon::Error);
    EXPECT_EQ(std::memcmp(&before, &PluginSettings, sizeof before), 0);
    EXPECT_EQ(std::memcmp(&working, &CurrentGcr, sizeof working), 0);
}

// Names the user did not edit keep their bytes, even when they are not UTF-8;
// an edited name is written as the user typed it.
TEST_F(SettingsWindowTest, OkKeepsTheBytesOfNamesNotEdited) {
    // A lone byte E9 is not valid UTF-8, so the text in the edit box cannot be turned back into
    // these bytes. Writing the box's text back without asking whether it was edited would change
    // the name.
    const std::string profile = std::string(ZK350_BINARY_DIR) + "/Profiles/Caf\xE9.icc";
    const std::string output = "/tmp/Caf\xE9 out.prn";
    WriteShortString(PluginSettings.ProfilePath, profile);
    WriteShortString(PluginSettings.OutputFile, output);
    answers.Then(MsgResult::Yes);  // the profile is missing: OK asks
    EXPECT_TRUE(Run(1, [](Tfsettings& w) { w.ButtonOK->click(); }));
    EXPECT_EQ(ReadShortString(PluginSettings.ProfilePath), profile);
    EXPECT_EQ(ReadShortString(PluginSettings.OutputFile), output);
    // The profile is still missing at the second opening, so OK asks again.
    answers.Then(MsgResult::Yes);
    EXPECT_TRUE(Run(1, [](Tfsettings& w) {
        w.FilenameEdit1->setText(w.FilenameEdit1->text().replace("out", "new"));
        w.ButtonOK->click();
    }));
    EXPECT_EQ(ReadShortString(PluginSettings.ProfilePath), profile);
    // Once edited, the name is written from the box, where the unreadable byte has become the
    // replacement character U+FFFD, in UTF-8 the bytes EF BF BD. The profile name beside it was
    // not touched and keeps its E9.
    EXPECT_EQ(ReadShortString(PluginSettings.OutputFile), "/tmp/Caf\xEF\xBF\xBD new.prn");
}

// Moving through the standard sizes with the keys takes each size as a click does.
TEST_F(SettingsWindowTest, StandardSizesTakenWithTheKeys) {
    EXPECT_TRUE(Run(22, [](Tfsettings& w) {
        Tfcustomform& f = *w.fcustomform;
        f.ListBox1->setFocus();
        // Setting the row from code takes the size as well: 34 inches are 863.6 mm.
        f.ListBox1->setCurrentRow(4);  // ANSI E
        EXPECT_NEAR(f.mmNumEdit1->Value(), 34 * 25.4, 1e-3);
        QTest::keyClick(f.ListBox1, Qt::Key_Right);  // ISO A4
        EXPECT_EQ(f.ListBox1->currentRow(), 5);
        EXPECT_NEAR(f.mmNumEdit1->Value(), 210, 1e-3);
        EXPECT_NEAR(f.mmNumEdit2->Value(), 297, 1e-3);
        // The list stands in rows of six, so Down goes from 5 to 11, and this holds only while the
        // list keeps that width.
        QTest::keyClick(f.ListBox1, Qt::Key_Down);  // a row of six further: ANSI A-row item 11
        EXPECT_EQ(f.ListBox1->currentRow(), 11);
        EXPECT_NEAR(f.mmNumEdit1->Value(), 12 * 25.4, 1e-3);  // Arch B
        w.ButtonOK->click();
    }));
    EXPECT_NEAR(PluginSettings.PageWidthMm, 12 * 25.4, 1e-3);
    EXPECT_NEAR(PluginSettings.PageHeightMm, 18 * 25.4, 1e-3);
}

TEST_F(SettingsWindowTest, StandardSizesInADecimalCommaLocale) {
    const QLocale saved;
    // The default locale belongs to the process. The table's sizes are written with a decimal
    // point, so reading them by the locale would go wrong for 8.5 in a locale with a comma.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Run(22, [](Tfsettings& w) {
        Tfcustomform& f = *w.fcustomform;
        f.ListBox1Click(0);  // ANSI A
        EXPECT_NEAR(f.mmNumEdit1->Value(), 215.9, 1e-4);
        EXPECT_NEAR(f.mmNumEdit2->Value(), 279.4, 1e-4);
        // From here on a chosen size is turned: A4 is 210 x 297 and arrives as 297 x 210.
        f.RadioLandscape->click();
        f.ListBox1Click(5);  // ISO A4
        EXPECT_NEAR(f.mmNumEdit1->Value(), 297, 1e-6);
        EXPECT_NEAR(f.mmNumEdit2->Value(), 210, 1e-6);
        // Choosing a roll width also switches to roll media and clears the height. The entry
        // called "60 Inch" stands for 1502 mm, not for 60 * 25.4 = 1524.
        f.comborollwidth->setCurrentIndex(5);  // "60 Inch"
        EXPECT_NEAR(f.mmNumEdit1->Value(), 1502, 1e-6);
        EXPECT_EQ(f.mmNumEdit2->Value(), 0);
        EXPECT_TRUE(f.RadioRoll->isChecked());
        f.ListBox1Click(41);  // "Custom" changes nothing
        EXPECT_NEAR(f.mmNumEdit1->Value(), 1502, 1e-6);
        w.ButtonOK->click();
    });
    // Put back after the window has closed, or the tests that follow would run with German number
    // formats.
    QLocale::setDefault(saved);
    EXPECT_NEAR(PluginSettings.PageWidthMm, 1502, 1e-3);
    EXPECT_EQ(PluginSettings.RollWidthIndex, 5);
}

TEST_F(SettingsWindowTest, ACorruptCustomScreenFileStillOpens) {
    PluginSettings.DitherType = 4;
    // The file exists but holds too few bytes. The method stays selected and the page still gets a
    // picture, so the failure to read must be absorbed while the page is filled.
    test::WriteFileText(CustomScreenFileName(), "too short for a screen");
    Run(1, [](Tfsettings& w) {
        EXPECT_TRUE(w.RadioDither[4]->isChecked());
        EXPECT_EQ(w.label_dithername->text(), "Custom Screen");
        EXPECT_FALSE(w.Image4->pixmap().isNull());
    });
}

TEST_F(SettingsWindowTest, DitherPageControls) {
    // Each start value probes a limit. Noise 200 is brought down to 128 in the block too, while
    // the angle of 120 is only shown as 90 and stays in the block until the user edits it.
    PluginSettings.NoiseAmount = 200;
    PluginSettings.DitherType = 2;
    PluginSettings.ScreenAngles[1] = 120;
    Run(1, [](Tfsettings& w) {
        EXPECT_EQ(w.spinnoise->value(), 128);
        EXPECT_EQ(PluginSettings.NoiseAmount, 128);
        EXPECT_TRUE(!w.panelscreen->isHidden());
        EXPECT_FALSE(!w.label_noisedesc->isHidden());
        EXPECT_FALSE(w.rxscreenangle->isEnabled());
        w.rxscreenangle->setValue(30);  // no channel chosen: nothing written
        w.ComboBox1->setCurrentIndex(1);
        emit w.ComboBox1->activated(1);
        // Choosing a channel enables the angle box and shows that channel's angle. Showing it must
        // not count as an edit, otherwise the 120 in the block would be overwritten by 90.
        EXPECT_TRUE(w.rxscreenangle->isEnabled());
        EXPECT_EQ(w.rxscreenangle->value(), 90);
        EXPECT_EQ(PluginSettings.ScreenAngles[1], 120);  // shown, not written back
        w.rxscreenangle->setValue(22.5);
        EXPECT_EQ(PluginSettings.ScreenAngles[1], 22.5);
        w.ButtonDefaultAngles->click();
        EXPECT_EQ(PluginSettings.ScreenAngles[6], 55);
        // Channel 1 is still chosen, so the box has to follow the new defaults and show 15 instead
        // of the 22.5 just typed.
        EXPECT_EQ(w.rxscreenangle->value(), 15);
        w.ButtonResetAngles->click();
        EXPECT_EQ(PluginSettings.ScreenAngles[3], 0);
        w.RadioDither[0]->click();
        EXPECT_EQ(PluginSettings.DitherType, 0);
        // An error diffusion has no screen, so the panel with the angles gives way to the noise
        // description; methods with a screen show them the other way round.
        EXPECT_FALSE(!w.panelscreen->isHidden());
        EXPECT_TRUE(!w.label_noisedesc->isHidden());
        EXPECT_EQ(w.label_dithername->text(), "Error Diffusion");
        w.spinnoise->setValue(9);
        EXPECT_EQ(PluginSettings.NoiseAmount, 9);
    });
}

TEST_F(SettingsWindowTest, SampleButtonsReplaceThePictureOnly) {
    PluginSettings.DitherType = 1;
    TPluginSettings before{};
    Run(1, [&](Tfsettings& w) {
        before = PluginSettings;
        w.ButtonGradient->click();
        EXPECT_EQ(w.Sample.Row(0)[0], 0);
        // The sample is 155 rows high, and its last row gives 154 * 255 / 155 = 253 in whole
        // numbers, not full white.
        EXPECT_EQ(w.Sample.Row(154)[0], 154 * 255 / 155);
        // The invalid colour stands for Cancel and comes second, so that the red of the first
        // round is there to be kept.
        for (const QColor pick : {QColor(255, 0, 0), QColor()}) {  // a colour, then Cancel
            // The colour dialog blocks inside the click, so its answer has to be queued
            // beforehand.
            QTimer::singleShot(0, [pick] {
                auto* d = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(d, nullptr);
                if (!pick.isValid()) return d->reject();
                d->setCurrentColor(pick);
                d->accept();
            });
            w.ButtonSolid->click();
            // The middle of the picture; bytes lie as blue, green, red.
            const uint8_t* px = w.Sample.Row(77) + 3 * 77;
            EXPECT_EQ(px[2], 255);  // red, kept by the Cancel
            EXPECT_EQ(px[1], 0);
        }
        // Red asks for no cyan and full magenta and yellow: the preview has no cyan dots.
        const uint8_t* shown = w.Preview.Row(10) + 3 * 10;
        EXPECT_EQ(shown[2], 255);
        EXPECT_EQ(shown[1], 0);
        EXPECT_EQ(shown[0], 0);
    });
    EXPECT_EQ(std::memcmp(&PluginSettings, &before, sizeof before), 0);
}

TEST_F(SettingsWindowTest, PrinterPropertiesWriteBackAndRefill) {
    PluginSettings.DotStyle = 9;
    PluginSettings.RollWidthIndex = 8;
    Run(1, [this](Tfsettings& w) {
        Tfcustomform& f = *w.fcustomform;
        // The combo box shows the first dot style for the 9 it does not know, and no roll width
        // for the 8. Both are replaced in the block only when the page is written back.
        EXPECT_EQ(f.ComboBox3->currentIndex(), 0);
        EXPECT_EQ(f.comborollwidth->currentIndex(), -1);
        f.SpinEdit3->selectAll();
        std::vector<int32_t> seen;
        // The window connected its own slot earlier, and Qt calls slots in the order they were
        // connected, so the block already holds the new value when it is recorded.
        QObject::connect(f.SpinEdit3, &QSpinBox::valueChanged,
                         [&seen] { seen.push_back(PluginSettings.XDpi); });
        QTest::keyClicks(f.SpinEdit3, "360");
        // Each key writes back at once: typing 360 passes through 3 and 36, so the block briefly
        // holds resolutions that no printer mode uses.
        EXPECT_EQ(seen, (std::vector<int32_t>{3, 36, 360}));
        // Editing one field writes the whole page back, which turns the unknown dot style into 0
        // and the unselected roll width into 5.
        EXPECT_EQ(PluginSettings.DotStyle, 0);
        EXPECT_EQ(PluginSettings.RollWidthIndex, 5);
        f.ComboBox2->setCurrentIndex(3);
        emit f.ComboBox2->activated(3);
        EXPECT_EQ(PluginSettings.InkSet, 3);
        EXPECT_EQ(f.PaintBox1->InkSet(), 3);
        // Earlier actions may have beeped, so only the difference made by the draft button is
        // checked.
        const int before = beeps.Count();
        f.ButtonDraft->click();
        EXPECT_EQ(PluginSettings.XDpi, 360);
        EXPECT_EQ(f.SpinEdit3->value(), 360);
        EXPECT_EQ(beeps.Count(), before + 1);
    });
}

TEST_F(SettingsWindowTest, ResetDefaultKeepsQueueProfileAndAngles) {
    PluginSettings.QueueIndex = 2;
    PluginSettings.DitherType = 3;
    PluginSettings.ScreenAngles[2] = 33;
    const std::string profile = ReadShortString(PluginSettings.ProfilePath);
    // The first reply refuses the reset and must leave method 3 in place; the second allows it.
    answers.Then(MsgResult::No).Then(MsgResult::Yes);
    Run(1, [](Tfsettings& w) {
        w.ButtonReset->click();
        EXPECT_EQ(PluginSettings.DitherType, 3);
        w.ButtonReset->click();
        EXPECT_TRUE(w.RadioDither[0]->isChecked());
    });
    EXPECT_EQ(PluginSettings.DitherType, 0);
    EXPECT_EQ(PluginSettings.NoiseAmount, 5);
    EXPECT_EQ(PluginSettings.QueueIndex, 2);
    EXPECT_EQ(ReadShortString(PluginSettings.ProfilePath), profile);
    // The angles are the user's own calibration of the block and survive the reset like the queue
    // and the profile, while the method and the noise go back to 0 and 5.
    EXPECT_EQ(PluginSettings.ScreenAngles[2], 33);
}

TEST_F(SettingsWindowTest, NamedPresets) {
    // Five bytes are no settings block, but the value lies under the preset key and so appears in
    // the list.
    Registry::WriteBinary(kPresetKey, "Broken", "short", 5);
    answers.ThenType("Glossy / fast");
    Run(1, [this](Tfsettings& w) {
        EXPECT_EQ(w.comboPreset->count(), 1);
        w.RadioDither[1]->click();
        w.ButtonStorePreset->Click();
        EXPECT_EQ(w.comboPreset->currentText(), "Glossy / fast");
        EXPECT_EQ(beeps.Count(), 1);
        // Cancelling the name box stores under the selected preset's name again.
        w.RadioDither[2]->click();
        // The name box is cancelled while "Glossy / fast" is selected, so the preset is
        // overwritten with method 2. The count stays at 2 because no new name is added.
        answers.Then(MsgResult::Cancel);
        w.ButtonStorePreset->Click();
        EXPECT_EQ(w.comboPreset->count(), 2);
        w.RadioDither[5]->click();
        const int broken = w.comboPreset->findText("Broken");
        w.comboPreset->setCurrentIndex(broken);
        emit w.comboPreset->activated(broken);
        EXPECT_EQ(PluginSettings.DitherType, 5);  // a preset that is no block changes nothing
        const int glossy = w.comboPreset->findText("Glossy / fast");
        w.comboPreset->setCurrentIndex(glossy);
        emit w.comboPreset->activated(glossy);
        // 2 and not 1, which proves that the second store replaced the first. The 5 set in between
        // is overwritten by the loaded block.
        EXPECT_EQ(PluginSettings.DitherType, 2);
        EXPECT_TRUE(w.RadioDither[2]->isChecked());
        answers.Then(MsgResult::Yes);
        w.ButtonRemovePreset->Click();
        EXPECT_EQ(w.comboPreset->currentIndex(), -1);
        // With no selection there is no name to fall back on, so cancelling stores nothing and
        // only "Broken" remains.
        answers.Then(MsgResult::Cancel);  // nothing selected: the suggestion is empty
        w.ButtonStorePreset->Click();
        EXPECT_EQ(w.comboPreset->count(), 1);
    });
    EXPECT_EQ(PresetNames(), std::vector<std::string>{"Broken"});
}

// A store that can be neither read nor written: each command that needs it
// shows why it failed, and the window stays open with the block as it was.
TEST_F(SettingsWindowTest, CommandsOnABrokenStoreShowTheFailureAndKeepTheWindow) {
    // Stored while the store still works, so that the choose and remove cases have a preset to act
    // on.
    StorePreset("Kept", PluginSettings);
    struct Case {
        const char* what;
        const char* handler;
        std::function<void(Tfsettings&)> act;
    } cases[] = {
        {"OK", "ButtonOKClick", [](Tfsettings& w) { w.ButtonOK->click(); }},
        {"store preset", "ButtonStorePresetClick",
         [this](Tfsettings& w) {
             answers.ThenType("New one");
             w.ButtonStorePreset->Click();
         }},
        {"choose preset", "comboPresetClick",
         [](Tfsettings& w) {
             w.comboPreset->setCurrentIndex(0);
             emit w.comboPreset->activated(0);
         }},
        {"remove preset", "ButtonRemovePresetClick",
         [this](Tfsettings& w) {
             w.comboPreset->setCurrentIndex(w.comboPreset->findText("Kept"));
             answers.Then(MsgResult::Yes);
             w.ButtonRemovePreset->Click();
         }},
    };
    for (const Case& c : cases) {
        TPluginSettings before{};
        // Messages add up over the cases, so a message from an earlier case must not pass for one
        // of this case.
        const size_t shownBefore = answers.Messages().size();
        bool open = false;
        EXPECT_FALSE(Run(1, [&](Tfsettings& w) {
            before = PluginSettings;  // as the filled window has it
            {
                // The store is broken only around the action. It works again before the window is
                // cancelled and before the store is read.
                test::ScopedBrokenStore broken;
                c.act(w);
                open = w.isVisible();
            }
            // The removal failed, so the entry has to stay in the list as well; dropping it first
            // would leave the window and the store apart.
            EXPECT_EQ(w.comboPreset->findText("Kept") >= 0, true) << c.what;
            w.ButtonCancel->click();
        }));
        EXPECT_TRUE(open) << c.what;
        ASSERT_GT(answers.Messages().size(), shownBefore) << c.what;
        const MessageRequest& shown = answers.Messages().back();
        EXPECT_EQ(shown.caption, c.handler) << c.what;
        EXPECT_EQ(shown.icon, MsgIcon::Error) << c.what;
        // The text has to name the store's file, so that the user learns what could not be read or
        // written.
        EXPECT_NE(shown.text.find("registry.ini"), std::string::npos) << c.what << ": " << shown.text;
        EXPECT_EQ(std::memcmp(&before, &PluginSettings, sizeof before), 0) << c.what;
        EXPECT_FALSE(Stored()) << c.what;
    }
    EXPECT_EQ(PresetNames(), std::vector<std::string>{"Kept"});
}

TEST_F(SettingsWindowTest, PrinterListFromTheSpooler) {
    PluginSettings.QueueIndex = 7;  // past the list: nothing selected, stored as -1
    Run(1, [](Tfsettings& w) {
        ASSERT_EQ(w.comboPrinterlist->count(), 3);
        EXPECT_EQ(w.comboPrinterlist->currentIndex(), -1);
        w.ButtonOK->click();
    });
    EXPECT_EQ(PluginSettings.QueueIndex, -1);
    // A queue that vanished after the list was filled: the index goes as chosen.
    Run(1, [](Tfsettings& w) {
        // The index is checked against the list the window was filled with, not against the
        // spooler at the time of OK. With one printer left, the chosen 2 is still written.
        w.comboPrinterlist->setCurrentIndex(2);
        emit w.comboPrinterlist->activated(2);
        ScopedPrinterList fewer({{"Alpha", true}});
        w.ButtonOK->click();
    });
    EXPECT_EQ(PluginSettings.QueueIndex, 2);
}

TEST_F(SettingsWindowTest, AddSelectsTheNewPrintersWithoutWritingTheBlock) {
    PluginSettings.QueueIndex = 0;
    // The longer list has to outlive the callback that makes it, because the window reads the
    // printers after the callback returns. The optional keeps it until the test ends.
    std::optional<ScopedPrinterList> added;
    ScopedUrlOpener wizard([&](const QUrl&) {
        added.emplace(std::vector<TPrinterEntry>{
            {"Alpha", false}, {"Beta", true}, {"Delta", false}, {"Gamma", false}, {"Zeta", false}});
        return true;
    });
    // No must not reach the opener, which is why one address is expected in the end although the
    // button is clicked twice.
    answers.Then(MsgResult::No).Then(MsgResult::Yes);
    Run(1, [](Tfsettings& w) {
        w.ButtonAddPrinter->click();  // No: nothing starts
        EXPECT_EQ(w.comboPrinterlist->count(), 3);
        w.ButtonAddPrinter->click();
        EXPECT_EQ(w.comboPrinterlist->count(), 5);
        // Delta and Zeta are new compared with the list before the click; each is selected in turn
        // or the last directly, but Zeta must be the one left.
        EXPECT_EQ(w.comboPrinterlist->currentText(), "Zeta");  // the last new one
        EXPECT_EQ(PluginSettings.QueueIndex, 0);  // until the next write-back
    });
    ASSERT_EQ(wizard.Urls().size(), 1u);
    EXPECT_EQ(wizard.Urls()[0].scheme(), "http");
}

TEST_F(SettingsWindowTest, PageSizeUnitsMediaAndOrientation) {
    PluginSettings.RollMedia = 1;
    PluginSettings.PageWidthMm = 300;
    PluginSettings.PageHeightMm = 400;
    EXPECT_TRUE(Run(22, [](Tfsettings& w) {
        Tfcustomform& f = *w.fcustomform;
        EXPECT_EQ(f.mmNumEdit1->NumberFormat(), TNumberFormat::uin);
        QTest::mouseClick(f.dmm, Qt::LeftButton);
        EXPECT_EQ(f.mmNumEdit1->NumberFormat(), TNumberFormat::umm);
        EXPECT_EQ(f.mmNumEdit2->NumberFormat(), TNumberFormat::umm);
        // The height box has another background for a roll than for a sheet, so the roll's colour
        // is kept to be compared after the switch.
        const QColor roll = f.mmNumEdit2->palette().color(QPalette::Base);
        f.RadioSheet->click();
        EXPECT_NE(f.mmNumEdit2->palette().color(QPalette::Base), roll);
        EXPECT_TRUE(f.mmNumEdit2->isEnabled());
        f.RadioLandscape->click();
        // Turning the page exchanges the two lengths, 300 x 400 becoming 400 x 300. It hangs on
        // the change of the radio button, so a second click must not exchange them back.
        EXPECT_NEAR(f.mmNumEdit1->Value(), 400, 1e-3);
        EXPECT_NEAR(f.mmNumEdit2->Value(), 300, 1e-3);
        f.RadioLandscape->click();  // no change of the checked radio: no exchange
        EXPECT_NEAR(f.mmNumEdit1->Value(), 400, 1e-3);
        w.ButtonOK->click();
    }));
    EXPECT_EQ(PluginSettings.RollMedia, 0);
    EXPECT_NEAR(PluginSettings.PageWidthMm, 400, 1e-3);
    EXPECT_NEAR(PluginSettings.PageHeightMm, 300, 1e-3);
}

TEST_F(SettingsWindowTest, EnterInALengthBoxDoesNotCloseTheWindow) {
    Run(22, [](Tfsettings& w) {
        TmmNumEdit* width = w.fcustomform->mmNumEdit1;
        width->setFocus();
        width->selectAll();
        QTest::keyClicks(width, "10 in");
        // A dialog answers Return with its default button unless the focused control takes the
        // key. The box takes it and reads its text: 10 inches are 254 mm.
        QTest::keyClick(width, Qt::Key_Return);
        EXPECT_TRUE(w.isVisible());
        EXPECT_NEAR(width->Value(), 254, 1e-3);
    });
}

TEST_F(SettingsWindowTest, BadBlockFromTheHostOpensAndOkWritesAValidBlock) {
    // Every field set here lies outside its normal range, as a host might hand it over. Opening
    // must cope with them together, and OK must store values brought into range.
    PluginSettings.DitherType = 99;
    PluginSettings.NoiseAmount = -5;
    PluginSettings.QueueIndex = -77;
    PluginSettings.RollWidthIndex = 40;
    PluginSettings.DotStyle = -3;
    PluginSettings.InkSet = 400;
    // The nan is the hard case, since it fails ordinary comparisons and slips through a plain test
    // for too small or too large. The range checks below fail if it survives.
    PluginSettings.Gcr = {7, -1, std::nan(""), 9, 99999, 1};
    std::memset(PluginSettings.ProfilePath, 0, sizeof PluginSettings.ProfilePath);
    // The first byte is the length and the name fills the remaining 255 bytes, so no zero byte
    // ends it. Reading has to go by the length.
    PluginSettings.ProfilePath[0] = 255;
    std::memset(PluginSettings.ProfilePath + 1, 'p', 255);
    answers.Then(MsgResult::Yes);
    EXPECT_TRUE(Run(1, [](Tfsettings& w) {
        EXPECT_EQ(w.Edit1->text().size(), 255);
        w.ButtonOK->click();
    }));
    EXPECT_EQ(PluginSettings.QueueIndex, -1);
    EXPECT_EQ(PluginSettings.RollWidthIndex, 5);
    EXPECT_EQ(PluginSettings.DotStyle, 0);
    EXPECT_EQ(PluginSettings.NoiseAmount, 0);
    EXPECT_GE(PluginSettings.Gcr.InkLimit, 255);
    EXPECT_LE(PluginSettings.Gcr.InkLimit, 1020);
    for (const double v : {PluginSettings.Gcr.BeginAt, PluginSettings.Gcr.Smoothing,
                           PluginSettings.Gcr.FullAt, PluginSettings.Gcr.Effect}) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 1);
    }
    const auto stored = Registry::ReadBinary(SettingsRegistryKey, SettingsValueName);
    ASSERT_TRUE(stored);
    EXPECT_EQ(std::memcmp(stored->data(), &PluginSettings, sizeof(TPluginSettings)), 0);
    EXPECT_EQ(PluginSettings.ProfilePath[0], 255);
}

TEST_F(SettingsWindowTest, CallbackEventThreeOpensTheWindow) {
    bool opened = false;
    // Run is not used because the window is opened by the callback here. The call blocks just the
    // same, so the timer has to close the window for the test to go on.
    QTimer::singleShot(0, [&] {
        opened = fsettings != nullptr;
        if (fsettings) fsettings->reject();
    });
    GmaWindowCallback(3, nullptr, 0, 0);
    EXPECT_TRUE(opened);
}

// The window as a user meets it: it fits a 1024 x 768 screen, no page leaves
// a wide empty band, and no caption is cut.
TEST_F(SettingsWindowTest, EveryPageFitsItsWindowWithoutCutsOrEmptyBands) {
    Run(1, [](Tfsettings& w) {
        QApplication::processEvents();
        EXPECT_LE(w.width(), 1024 - 16);
        EXPECT_LE(w.height(), 768 - 64);  // the title bar and a panel still fit
        const int band = 4 * w.fontMetrics().height();  // less than four lines of text
        for (int i = 0; i < w.PageControl1->count(); ++i) {
            w.PageControl1->setCurrentIndex(i);
            // Layouts are settled by pending events; without this the geometry read below could be
            // that of a page not yet laid out.
            QApplication::processEvents();
            QWidget* page = w.PageControl1->widget(i);
            const std::string name = w.PageControl1->tabText(i).toStdString();
            // The page's height, covered by its controls, with the gaps between them.
            std::vector<std::pair<int, int>> spans;
            // Only direct children are taken, because a widget's geometry is relative to its
            // parent and deeper ones would not be in the page's coordinates.
            for (QWidget* c : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (c->isVisibleTo(page)) spans.push_back({c->geometry().top(), c->geometry().bottom()});
            // Sorted by top edge, one pass finds the gaps. Spans 10 to 50, 20 to 40 and 70 to 90
            // give gaps of 10 and 20; the maximum kept in covered stops the short second span from
            // pulling the edge back to 40.
            std::sort(spans.begin(), spans.end());
            int covered = 0, widest = 0;
            for (const auto& [top, bottom] : spans) {
                widest = std::max(widest, top - covered);
                covered = std::max(covered, bottom);
            }
            // The space under the lowest control counts as a gap too.
            widest = std::max(widest, page->height() - covered);
            EXPECT_LE(widest, band) << name << ": an empty band of " << widest << " px";
            for (QWidget* c : page->findChildren<QWidget*>()) {
                if (!c->isVisibleTo(page)) continue;
                const auto* label = qobject_cast<QLabel*>(c);
                const auto* button = qobject_cast<QAbstractButton*>(c);
                if (!label && !button) continue;
                const QString text = label ? label->text() : button->text();
                if (text.isEmpty()) continue;
                // A wrapped text can always be made narrow enough, so here the height it needs at
                // the present width decides.
                if (label && label->wordWrap()) {
                    EXPECT_LE(label->heightForWidth(label->width()), label->height())
                        << name << ": \"" << text.toStdString() << "\" is cut";
                } else if (qobject_cast<const QPushButton*>(c)) {
                    // A push button's hint holds a style's minimum width; its text must fit.
                    EXPECT_LE(c->fontMetrics().horizontalAdvance(text) + 4, c->width())
                        << name << ": \"" << text.toStdString() << "\" is cut";
                } else {
                    EXPECT_LE(c->sizeHint().width(), c->width())
                        << name << ": \"" << text.toStdString() << "\" is cut";
                    // Two pixels of height are allowed, as size hints include some margin around
                    // the text.
                    EXPECT_LE(c->sizeHint().height(), c->height() + 2)
                        << name << ": \"" << text.toStdString() << "\" is cut";
                }
            }
        }
        // The unit buttons set both length boxes: they stand in no box's row.
        Tfcustomform& f = *w.fcustomform;
        for (QWidget* unit : {static_cast<QWidget*>(f.dmm), static_cast<QWidget*>(f.dinch)})
            for (QWidget* box : {static_cast<QWidget*>(f.mmNumEdit1), static_cast<QWidget*>(f.mmNumEdit2)}) {
                // The buttons and boxes may have different parents, so both rectangles are mapped
                // to the page before they are compared.
                const QRect u(unit->mapTo(f.TabSheet1, QPoint(0, 0)), unit->size());
                const QRect b(box->mapTo(f.TabSheet1, QPoint(0, 0)), box->size());
                // One must end above the other, whatever their horizontal positions are.
                EXPECT_TRUE(u.bottom() < b.top() || u.top() > b.bottom())
                    << unit->objectName().toStdString() << " beside " << box->objectName().toStdString();
            }
    });
}

// Pictures of every page for a reviewer, when ZK350_GRAB_FOLDER names a folder.
TEST_F(SettingsWindowTest, PicturesOfEveryPage) {
    PluginSettings.DitherType = 3;
    Run(1, [](Tfsettings& w) {
        QApplication::processEvents();
        for (int i = 0; i < w.PageControl1->count(); ++i) {
            w.PageControl1->setCurrentIndex(i);
            QApplication::processEvents();
            // Pages are numbered from 1 and blanks in the caption become dashes, giving
            // "settings-6-Page-Size". tabText returns a copy, so the tab keeps its caption.
            GrabWindowOnRequest(&w, "settings-" + QString::number(i + 1) + "-" +
                                        w.PageControl1->tabText(i).replace(' ', '-'));
        }
        // Checked whether or not pictures are asked for, so the test still says something without
        // the folder.
        EXPECT_GE(w.width(), 400);
        EXPECT_GE(w.height(), 464);
    });
}

}  // namespace
}  // namespace zk350
