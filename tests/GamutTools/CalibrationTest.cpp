/*
 * Checks the monitor calibration tool in two layers: plain functions that turn display values into
 * bar positions, steps and list entries, then the real window driven through its controls. In the
 * window, typed text or a moved bar lands in the edits, passes from there into the global
 * CurrentMonitor, remaps the preview palette and calls the repaint hook; saving and adding write
 * sections of Monitors.ini. CurrentMonitor, the palette and the file name outlive a test, so the
 * fixture sets them again each time. A test writes its ini text before opening the window, and
 * queues the answer to a prompt before the click that raises it.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "Drivers/Gamut/IMAGE_PREVIEW.h"
#include "Drivers/Gamut/UCRTSET.h"
#include "Drivers/GamutTools/CalibrationModel.h"
#include "Drivers/GamutTools/SoftProofHooks.h"
#include "Drivers/GamutTools/TFCRTSET.h"
#include "Platform/Beep.h"
#include "Platform/Bitmap.h"
#include "Platform/IniFile.h"
#include "Platform/MessageBox.h"
#include "Platform/NumberFormat.h"
#include "Platform/PaintBox.h"
#include "Platform/Process.h"
#include "Platform/Registry.h"
#include "Platform/ScrollBar.h"
#include "Platform/TextEditor.h"
#include "Platform/WindowGrab.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

// The brightness position is 10 ln of the value, rounded and held to 1..99: 10 ln 80 = 43.8 gives
// 44, and 10 ln 1e9 = 207 is cut to 99. Zero and negative values have no logarithm and take the
// minimum.
TEST(CalibrationModel, PositionsFromTheDescription) {
    EXPECT_EQ(FieldBrightnessPosition(80), 44);
    EXPECT_EQ(FieldBrightnessPosition(0), 1);
    EXPECT_EQ(FieldBrightnessPosition(-3), 1);
    EXPECT_EQ(FieldBrightnessPosition(1e9), 99);
    EXPECT_EQ(FieldBrightnessPosition(1), 1);  // 10 ln 1 = 0, held to the minimum
    // Flare is counted in thousandths and held to 0..50, so 0.06 would be 60 and stops at 50. A
    // value too large for a whole number gives 0, not the upper end, just as NaN does.
    EXPECT_EQ(FlareRatioPosition(0.01), 10);
    EXPECT_EQ(FlareRatioPosition(0.06), 50);
    EXPECT_EQ(FlareRatioPosition(-1), 0);
    EXPECT_EQ(FlareRatioPosition(1e300), 0);  // no whole number: 0
    EXPECT_EQ(FlareRatioPosition(std::nan("")), 0);
    // The position is the level that shows half the light at that gamma: 255 x 0.5^(1/gamma). For
    // 2.2 this is 186.08, so 186. The result is held to 1..254: gamma 0.1 gives 0.25 and rises to
    // 1, gamma 1000 gives 254.8 and stops at 254. Gamma 0 cannot be divided by and takes the
    // middle, 128.
    const struct {
        double gamma;
        int position;
    } bars[] = {{2.2, 186}, {1.0, 128}, {0.1, 1}, {1000, 254}, {-2.2, 254}, {0, 128}};
    for (const auto& b : bars) EXPECT_EQ(GammaBarPosition(b.gamma), b.position) << b.gamma;
    EXPECT_EQ(GammaBarPosition(std::nan("")), 128);
    // The way back is ln 0.5 / ln(level / 255). Levels 0 and 255 would give a zero gamma and a
    // division by zero, which is why the bar ends at 1 and 254. Rounding shows in the results: 2.2
    // becomes 186, and 186 becomes 2.19686.
    const struct {
        int level;
        const char* gamma;
    } levels[] = {{128, "1.00568"}, {186, "2.19686"}, {1, "0.12509"}, {254, "176.40573"}};
    for (const auto& l : levels) EXPECT_EQ(FormatFixed8x5(GammaFromLevel(l.level)), l.gamma) << l.level;
    // Whole positions lose precision: brightness 80 sits at 44, but 44 stands for e^4.4 = 81.45,
    // printed as 81.
    EXPECT_EQ(FormatFixed(FieldBrightnessFromPosition(44), 0), "81");
}

// Both helpers move by 2 and return -1 when the step is refused. 0 is therefore a valid result,
// and a caller has to test for a negative one. PlusStep wants room for 3 below the limit: 97 + 3 =
// 100 is refused.
TEST(CalibrationModel, ButtonSteps) {
    EXPECT_EQ(MinusStep(1), -1);
    EXPECT_EQ(MinusStep(2), 0);
    EXPECT_EQ(MinusStep(44), 42);
    // The loops end because a refusal is negative. From 96 the step to 98 is still allowed (99 <
    // 100), from 98 it is not (101), so the buttons stop short of the highest position, 99. Flare
    // stops at 48 in the same way, short of 50.
    int fb = 44, fr = 10;
    while (PlusStep(fb, 100) >= 0) fb = PlusStep(fb, 100);
    while (PlusStep(fr, 50) >= 0) fr = PlusStep(fr, 50);
    EXPECT_EQ(fb, 98);  // the rule, from the defaults
    EXPECT_EQ(fr, 48);
    EXPECT_EQ(PlusStep(97, 100), -1);
}

TEST(CalibrationModel, ListAndAddTargets) {
    const std::string file = test::MakeTempFolder("mon") + "Monitors.ini";
    // Sections without a usable description are left out: 5 has an empty one and 6 has none. 21
    // lies past the last section looked at, 20. The gap at 2 does not end the search, so 3 is
    // still found, and an item's index (2) differs from its section number (3).
    test::WriteFileText(file,
                        "[MON_0]\r\nDESC=Current\r\n[MON_1]\r\nDESC=Office\r\n[MON_3]\r\nDESC=Studio\r\n"
                        "[MON_5]\r\nDESC=\r\n[MON_6]\r\nRG=2\r\n[MON_21]\r\nDESC=Beyond\r\n");
    const std::vector<TMonitorListItem> items = LoadMonitorList(file);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2].Section, 3);
    EXPECT_EQ(items[2].Text, "Studio");
    EXPECT_TRUE(LoadMonitorList(file + ".missing").empty());
    EXPECT_TRUE(LoadMonitorList(test::MakeTempFolder("folder")).empty());

    // Only an item past the first whose text comes back unchanged is rewritten in its own section.
    // Other answers get a new section, one past the highest listed: 3 + 1 = 4. The unlisted
    // sections 5 and 6 do not raise that number.
    const struct {
        const char* what;
        int selected;
        const char* answer;
        int section;
        bool isNew;
    } cases[] = {
        {"new description", 0, "Laptop", 4, true},
        {"first item's own text: still new", 0, "Current", 4, true},
        {"nothing selected", -1, "Office", 4, true},
        {"third kept unchanged: rewritten", 2, "Studio", 3, false},
        {"third renamed: new", 2, "Studio 2", 4, true},
        {"letter case counts", 2, "studio", 4, true},
    };
    for (const auto& c : cases) {
        const TAddTarget t = AddTarget(items, c.selected, c.answer);
        EXPECT_EQ(t.Section, c.section) << c.what;
        EXPECT_EQ(t.New, c.isNew) << c.what;
    }
    // The proposed number is the count of items plus one, not the new section number; here both
    // happen to be 4. The window test below tells them apart, with Untitled6 stored in MON_9.
    EXPECT_EQ(AddProposal(items, 0), "Untitled4");
    EXPECT_EQ(AddProposal(items, -1), "Untitled4");
    EXPECT_EQ(AddProposal(items, 1), "Office");
    // With no items there is no highest section, and numbering starts at MON_0.
    EXPECT_EQ(AddTarget({}, -1, "A").Section, 0);
}

// The window on a Monitors.ini fixture in a host folder of its own.
class CalibrationWindowTest : public ::testing::Test {
protected:
    // The default display is set and applied before the preview is made, so the palette the tests
    // compare against does not depend on the test that ran before.
    void SetUp() override {
        folder = test::MakeTempFolder("host");
        setenv("ZK350_HOST_FOLDER", folder.c_str(), 1);
        file = folder + "Monitors.ini";
        MonitorsIniName = file;
        SetDefaultMonitor();
        ApplyMonitor();
        // Counts the repaints the window asks for. A refused change must leave the count as it
        // was.
        SoftProofPreviewRepaint = [this] { ++repaints; };
        MakePreview();
    }
    // The window has to be destroyed before the check: its end is what clears the global pointer
    // FCRTSET.
    void TearDown() override {
        window.reset();
        unsetenv("ZK350_HOST_FOLDER");
        EXPECT_EQ(FCRTSET, nullptr);
    }
    // Makes a 32 x 16 gradient in which no two pixels are alike: the first byte runs from 0 to 248
    // with x, the second from 0 to 240 with y, the third falls from 255 to 7. A plain image would
    // give the palette too few colours to show a change of display.
    void MakePreview() {
        BitmapPtr b = MakeBitmap(32, 16, 24);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x) {
                uint8_t* p = RowOf(*b, y) + 3 * x;
                p[0] = uint8_t(x * 8), p[1] = uint8_t(y * 16), p[2] = uint8_t(255 - x * 8);
            }
        LoadPreviewImage(b.get(), 320, 320);
        RemapPalette();
    }
    // Shown without a modal loop, so the test goes on and works the controls directly.
    void Open() {
        window = std::make_unique<TFCRTSET>();
        window->show();
    }
    // setText does not emit editingFinished, which Qt sends when the user leaves the field or
    // presses Enter. Without the explicit signal the text would not be normalised.
    void Type(QLineEdit* edit, const QString& text) {
        edit->setText(text);
        emit edit->editingFinished();
    }

    std::string folder, file;
    int repaints = 0;
    std::unique_ptr<TFCRTSET> window;
};

TEST_F(CalibrationWindowTest, TheDefaultDisplayShown) {
    Open();
    EXPECT_EQ(window->windowTitle(), "Monitor Calibration Tool");
    EXPECT_EQ(window->Title->text(), "Monitor Calibration Tool V1.0");
    EXPECT_EQ(window->label_wx->text(), "0.95050");
    EXPECT_EQ(window->label_wy->text(), "1.00000");
    EXPECT_EQ(window->label_wz->text(), "1.08900");
    EXPECT_EQ(window->editRX->text(), "0.41240");
    EXPECT_EQ(window->EDITFB->text(), "80.00000");
    EXPECT_EQ(window->EDITFR->text(), "0.01000");
    EXPECT_EQ(window->editdp->text(), "1500");
    // The bars start from the default record through the position functions: brightness 80 gives
    // 44, flare 0.01 gives 10 and gamma 2.2 gives 186.
    EXPECT_EQ(window->SCFB->value(), 44);
    EXPECT_EQ(window->SCFR->value(), 10);
    for (TScrollBar* bar : {window->SCR, window->SCG, window->SCB}) EXPECT_EQ(bar->value(), 186);
    EXPECT_EQ(window->LBR->text(), "186");
    EXPECT_EQ(window->StatusBar1->currentMessage(), QString::fromStdString(file).toLower());
    EXPECT_TRUE(window->dgamma->isChecked());
    EXPECT_EQ(window->height(), 600);
    // The fixture names a Monitors.ini that does not exist yet, so the list is empty.
    EXPECT_EQ(window->ComboMonitors->count(), 0);
    window->dgamma->click();
    EXPECT_EQ(window->height(), 385);
    GrabWindowOnRequest(window.get(), "calibration-without-gamma");
    window->dgamma->click();
    EXPECT_EQ(window->height(), 600);
    GrabWindowOnRequest(window.get(), "calibration-with-gamma");
}

// Text that is no number becomes 0, and a comma counts as a decimal separator. The palette size is
// held to its range when the edits are read, not in the edit itself. Nothing reaches
// CurrentMonitor until DUPDATE is clicked.
TEST_F(CalibrationWindowTest, EditsAreNormalisedAndPreviewAppliesOrRefuses) {
    Open();
    Type(window->EDITRG, "x");
    EXPECT_EQ(window->EDITRG->text(), "0.00000");
    Type(window->EDITRG, "1,8");
    EXPECT_EQ(window->EDITRG->text(), "1.80000");
    Type(window->editdp, "1500");
    EXPECT_EQ(window->editdp->text(), "1500.00000");
    Type(window->editdp, "1099511627776");  // 2^40 is held to 2000
    EXPECT_EQ(window->ReadMonitorEdits(CurrentMonitor).PALETTELEVEL, 2000);
    Type(window->editdp, "");
    EXPECT_EQ(window->ReadMonitorEdits(CurrentMonitor).PALETTELEVEL, 500);
    Type(window->editdp, "1200");

    // A copy, because the click remaps PreviewPalette in place. The comparison below folds red and
    // green into one number, so a change in either one normally shows.
    const std::vector<TPaletteEntry> before = PreviewPalette;
    window->DUPDATE->click();
    EXPECT_DOUBLE_EQ(CurrentMonitor.RG, 1.8);
    EXPECT_EQ(CurrentMonitor.PALETTELEVEL, 1200);
    EXPECT_EQ(PreviewColorCount, 1200);
    EXPECT_EQ(repaints, 1);
    EXPECT_NE(before[5].PreviewRed + 256 * before[5].PreviewGreen, PreviewPalette[5].PreviewRed + 256 * PreviewPalette[5].PreviewGreen);

    // What the display model refuses is named and changes nothing.
    const TMonitorSettings applied = CurrentMonitor;
    // Zero and a negative number are refused by value; "abc" is normalised to 0 first and is
    // refused for the same reason. The responder is made anew for each text, so one message is
    // expected each time, while the repaint count stays at 1 from the accepted preview.
    for (const char* bad : {"0", "-2.2", "abc"}) {
        ScopedMessageResponder answers;
        Type(window->EDITFB, bad);
        window->DUPDATE->click();
        ASSERT_EQ(answers.Messages().size(), 1u) << bad;
        EXPECT_NE(answers.Messages()[0].text.find("FB"), std::string::npos) << answers.Messages()[0].text;
        EXPECT_DOUBLE_EQ(CurrentMonitor.FB, applied.FB);
        EXPECT_EQ(repaints, 1);
    }
}

TEST_F(CalibrationWindowTest, EditsShowTheUsersSeparatorAndTheFileKeepsPeriods) {
    // Puts the default locale back when the test ends, also when it leaves early. It must be
    // constructed before setDefault, since a default-constructed QLocale takes a copy of the
    // default in force at that moment.
    struct DefaultLocale {
        QLocale saved;
        ~DefaultLocale() { QLocale::setDefault(saved); }
    } restore;
    // Switched before Open, because the edits and labels are filled while the window opens.
    QLocale::setDefault(QLocale(QLocale::German));
    Open();
    EXPECT_EQ(window->editRX->text(), "0,41240");
    EXPECT_EQ(window->label_wz->text(), "1,08900");
    // Both separators are accepted whatever the locale; the display then uses the locale's comma,
    // and the file gets a period and no padding zeros.
    Type(window->EDITRG, "1.9");
    EXPECT_EQ(window->EDITRG->text(), "1,90000");
    Type(window->EDITGG, "2,1");
    ScopedMessageResponder answers;
    answers.Then(MsgResult::Yes);
    window->Button2->click();
    TBigIniFile ini(file);
    EXPECT_EQ(ini.ReadString("MON_0", "RG", ""), "1.9");
    EXPECT_EQ(ini.ReadString("MON_0", "GG", ""), "2.1");
    EXPECT_EQ(ini.ReadString("MON_0", "WZ", ""), "1.089");
}

TEST_F(CalibrationWindowTest, GammaTestAndTheBrightnessAndFlareBars) {
    Open();
    // UserStep acts as a user's movement and ends in an update of the edit; setValue further down
    // moves the bar without touching the gamma edit.
    window->SCR->UserStep(QAbstractSlider::SliderSingleStepSub);  // 186 -> 185
    EXPECT_EQ(window->LBR->text(), "185");
    EXPECT_EQ(window->EDITRG->text(), QString::fromStdString(FormatFixed8x5(GammaFromLevel(185))));
    EXPECT_EQ(window->PR1->Pixel(10, 10), qRgb(185, 0, 0));
    EXPECT_DOUBLE_EQ(CurrentMonitor.RG, 2.2);  // the model takes it with Preview only
    window->SCG->setValue(128);                // set in code: no end of scroll
    EXPECT_EQ(window->EDITGG->text(), "2.20000");
    // The pattern alternates black and full-strength lines, which together give half the light.
    // The user matches the plain patch PR1 against such lines, and the matching level yields the
    // gamma through GammaFromLevel.
    EXPECT_EQ(window->PG->Pixel(5, 0), qRgb(0, 0, 0));
    EXPECT_EQ(window->PG->Pixel(5, 1), qRgb(0, 255, 0));
    EXPECT_EQ(window->PB->Pixel(99, 120), qRgb(0, 0, 0));

    // Unlike the gamma bars, the brightness and flare bars change CurrentMonitor at once and
    // repaint. The model gets the rounded 90 that the edit shows, not 90.017.
    window->SCFB->UserStep(QAbstractSlider::SliderSingleStepAdd);  // 45: e^4.5 = 90
    EXPECT_EQ(window->EDITFB->text(), "90");
    EXPECT_DOUBLE_EQ(CurrentMonitor.FB, 90);
    EXPECT_EQ(repaints, 1);
    window->SCFR->UserStep(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(window->EDITFR->text(), "0.01100");
    EXPECT_DOUBLE_EQ(CurrentMonitor.FR, 0.011);

    ScopedBeepRecorder beeps;
    // From 1 the step is refused, so there is no beep. From 2 it gives 0, which is accepted with a
    // beep, and the bar then holds the value at its own minimum.
    window->SCFB->setValue(1);
    window->dlesscontrast->click();  // refused silently
    EXPECT_EQ(beeps.Count(), 0);
    window->SCFB->setValue(2);
    window->dlesscontrast->click();
    EXPECT_EQ(window->SCFB->value(), 1);  // its minimum, not 0
    EXPECT_EQ(beeps.Count(), 1);
    EXPECT_EQ(beeps.Types()[0], 0x00FFFFFFu);
    window->SCFR->setValue(47);
    window->dmoresaturation->click();  // 47 + 3 is not below 50
    EXPECT_EQ(window->SCFR->value(), 47);
    window->SCFR->setValue(46);
    window->dmoresaturation->click();
    EXPECT_EQ(window->SCFR->value(), 48);
    EXPECT_EQ(beeps.Count(), 2);
    EXPECT_DOUBLE_EQ(CurrentMonitor.FR, 0.048);

    // Choosing a palette size fills the edit only; the record keeps 1500 until the edits are
    // applied.
    window->ComboBox1->activated(2);
    EXPECT_EQ(window->editdp->text(), "1000");
    EXPECT_EQ(CurrentMonitor.PALETTELEVEL, 1500);
}

TEST_F(CalibrationWindowTest, ListChoiceAndAddNumbering) {
    // Four sections with a gap: item 3 is section 7, so an index used in place of the section
    // number would show up here.
    test::WriteFileText(file,
                        "[MON_0]\r\nDESC=Current\r\n[MON_1]\r\nDESC=Office\r\nRG=1.8\r\n"
                        "[MON_3]\r\nDESC=Studio\r\nRG=2.4\r\nFB=100\r\n[MON_7]\r\nDESC=Broken\r\nFB=0\r\n");
    Open();
    ASSERT_EQ(window->ComboMonitors->count(), 4);
    EXPECT_EQ(window->ComboMonitors->currentIndex(), 0);
    EXPECT_DOUBLE_EQ(CurrentMonitor.RG, 2.2);  // listing loads nothing

    // setCurrentIndex does not emit activated, the signal for a choice made by the user, so the
    // test sends it by hand.
    window->ComboMonitors->setCurrentIndex(2);
    emit window->ComboMonitors->activated(2);
    EXPECT_EQ(CurrentMonitor.DESC, "Studio");
    EXPECT_DOUBLE_EQ(CurrentMonitor.RG, 2.4);
    EXPECT_EQ(window->EDITRG->text(), "2.40000");
    EXPECT_EQ(repaints, 1);

    // A section the display model refuses is shown for mending, not applied.
    {
        ScopedMessageResponder answers;
        window->ComboMonitors->setCurrentIndex(3);
        emit window->ComboMonitors->activated(3);
        ASSERT_EQ(answers.Messages().size(), 1u);
        EXPECT_NE(answers.Messages()[0].text.find("FB"), std::string::npos);
        EXPECT_EQ(window->EDITFB->text(), "0.00000");
        EXPECT_EQ(CurrentMonitor.DESC, "Studio");
    }

    ScopedMessageResponder answers;
    // Third item kept unchanged: its own section is rewritten, the list keeps its items.
    window->ComboMonitors->setCurrentIndex(2);
    // The refused section left FB shown as 0, which Add would refuse as well.
    Type(window->EDITFB, "100");
    answers.Then(MsgResult::Ok);
    window->SpeedButton1->click();
    EXPECT_EQ(answers.Messages().back().proposal, "Studio");
    EXPECT_EQ(answers.Messages().back().caption, "Add Settings to List");
    EXPECT_EQ(answers.Messages().back().text, "Please enter a Description for this Monitor");
    EXPECT_EQ(window->ComboMonitors->count(), 4);
    // A new description of 25 characters: one past the highest listed section.
    answers.ThenType("ABCDEFGHIJKLMNOPQRSTUVWXY");
    // The highest listed section is 7, so this goes to MON_8. The file keeps the first 20
    // characters of the description, while the list shows the full 25.
    window->SpeedButton1->click();
    EXPECT_EQ(TBigIniFile(file).ReadString("MON_8", "DESC", ""), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(window->ComboMonitors->currentText(), "ABCDEFGHIJKLMNOPQRSTUVWXY");
    EXPECT_EQ(window->ComboMonitors->currentIndex(), 4);
    // Cancel with the proposal stores as OK does; the first item is never rewritten.
    window->ComboMonitors->setCurrentIndex(0);
    answers.Then(MsgResult::Cancel);
    window->SpeedButton1->click();
    // Five items are listed by now, hence Untitled6, while the section is 8 + 1 = 9.
    EXPECT_EQ(answers.Messages().back().proposal, "Untitled6");
    EXPECT_EQ(TBigIniFile(file).ReadString("MON_9", "DESC", ""), "Untitled6");
    window->ComboMonitors->setCurrentIndex(0);
    answers.ThenType("Current");
    window->SpeedButton1->click();
    EXPECT_EQ(TBigIniFile(file).ReadString("MON_10", "DESC", ""), "Current");
    // An empty answer stores nothing.
    const std::string before = test::ReadFileText(file);
    // The file is compared whole, so a stray section or a rewritten line would fail as well. The
    // same copy serves for the refused WY below.
    answers.ThenType("");
    window->SpeedButton1->click();
    EXPECT_EQ(test::ReadFileText(file), before);
    // The description written after mending is stored only when usable.
    Type(window->EDITWY, "0");
    answers.ThenType("Refused");
    window->SpeedButton1->click();
    EXPECT_EQ(test::ReadFileText(file), before);
    EXPECT_NE(answers.Messages().back().text.find("WY"), std::string::npos);
}

TEST_F(CalibrationWindowTest, BadValuesInTheListedSections) {
    // Two kinds of bad value: text that gives no usable number (abc, 1e999, 2^40 for the palette)
    // leaves the field at its default and the section still loads, while nan, -2.2 and 0 are read
    // as numbers and refused by the display model. The oversized palette value thus stays at 1500
    // here, though the same number typed into the edit is held to 2000.
    test::WriteFileText(file,
                        "[MON_0]\r\nDESC=Current\r\n"
                        "[MON_1]\r\nDESC=Text\r\nRG=abc\r\nGG=1.7\r\n"
                        "[MON_2]\r\nDESC=Huge\r\nRG=1e999\r\nPALETTELEVEL=1099511627776\r\nBG=1.6\r\n"
                        "[MON_3]\r\nDESC=NaN\r\nRG=nan\r\n"
                        "[MON_4]\r\nDESC=Negative\r\nGG=-2.2\r\n"
                        "[MON_5]\r\nDESC=Zero\r\nWY=0\r\n"
                        "[MON_3]\r\nDESC=Second\r\nRG=1.1\r\n");
    Open();
    ASSERT_EQ(window->ComboMonitors->count(), 6);  // the second MON_3 is not read
    const struct {
        int item;
        bool applied;
        const char* field;  // named when refused
    } cases[] = {{1, true, ""}, {2, true, ""}, {3, false, "RG"}, {4, false, "GG"}, {5, false, "WY"}};
    for (const auto& c : cases) {
        // Back to the default before each choice, so a value or description kept from the previous
        // section cannot pass for the result of this one.
        SetDefaultMonitor();
        ApplyMonitor();
        ScopedMessageResponder answers;
        window->ComboMonitors->setCurrentIndex(c.item);
        emit window->ComboMonitors->activated(c.item);
        const std::string desc = window->Items[c.item].Text;
        EXPECT_EQ(CurrentMonitor.DESC == desc, c.applied) << desc;
        if (c.applied) {
            EXPECT_TRUE(answers.Messages().empty()) << desc;
            EXPECT_DOUBLE_EQ(CurrentMonitor.RG, 2.2) << desc;  // what cannot be read keeps its value
            EXPECT_EQ(CurrentMonitor.PALETTELEVEL, 1500) << desc;
        } else {
            ASSERT_EQ(answers.Messages().size(), 1u) << desc;
            EXPECT_NE(answers.Messages()[0].text.find(c.field), std::string::npos) << answers.Messages()[0].text;
        }
    }
    EXPECT_DOUBLE_EQ(TMonitorSettings{}.GG, 2.2);
}

TEST_F(CalibrationWindowTest, AFullListAddsMon21UntilTheWindowCloses) {
    std::string text;
    // Fills the sections 0 to 20, the whole range the list reads.
    for (int n = 0; n <= 20; ++n) text += "[MON_" + std::to_string(n) + "]\r\nDESC=M" + std::to_string(n) + "\r\n";
    test::WriteFileText(file, text);
    Open();
    ASSERT_EQ(window->ComboMonitors->count(), 21);
    ScopedMessageResponder answers;
    answers.ThenType("Extra");
    window->SpeedButton1->click();
    // One past the highest section is 21. It is written and shown in the open window, but a new
    // window does not list it, since reading stops at 20.
    EXPECT_EQ(TBigIniFile(file).ReadString("MON_21", "DESC", ""), "Extra");
    EXPECT_EQ(window->ComboMonitors->count(), 22);
    // Without this the new window would be built while the old one still exists, because Open
    // assigns only after constructing.
    window.reset();
    Open();
    EXPECT_EQ(window->ComboMonitors->count(), 21);
}

TEST_F(CalibrationWindowTest, ApplyWritesMon0KeepingEveryOtherLine) {
    // The \xB0 bytes are not valid UTF-8, so they survive only if lines are kept as raw bytes. The
    // literal is split before C because C is a hex digit and would be read as part of the escape.
    // RG appears twice to show which one is rewritten.
    const std::string fixture =
        "; display descriptions\r\n[MON_0]\r\nDESC=Old\r\nNOTE=caf\xB0 \xB0" "C\r\nRG=1.9\r\nRG=7\r\n"
        "[MON_1]\r\nDESC=Office\r\nFB=70\r\n";
    test::WriteFileText(file, fixture);
    Open();
    ScopedMessageResponder answers;
    // No leaves both the window and the file as they are, so the same edits can be saved by the
    // second click.
    answers.Then(MsgResult::No);
    Type(window->EDITRG, "2,25");
    window->Button2->click();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(test::ReadFileText(file), fixture);
    EXPECT_EQ(answers.Messages().back().text, "Record changes to Settings?");

    answers.Then(MsgResult::Yes);
    window->Button2->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Accepted);
    EXPECT_EQ(window->ComboMonitors->count(), 2);
    const std::string written = test::ReadFileText(file);
    // The 22 keys of MON_0 in order, with periods, and every other line as it was.
    TBigIniFile ini(file);
    const std::vector<std::string> keys = ini.ReadSection("MON_0");
    // The 22 written keys plus NOTE and the second RG. Keys already present keep their place, and
    // missing ones follow after the last line of the section.
    const std::vector<std::string> expected{"DESC", "NOTE", "RG", "RG", "RX", "RY", "RZ", "GX", "GY", "GZ",
                                            "GG", "BX", "BY", "BZ", "BG", "WX", "WY", "WZ", "FX", "FY",
                                            "FZ", "FB", "FR", "PALETTELEVEL"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(ini.ReadString("MON_0", "RG", ""), "2.25");
    EXPECT_EQ(ini.ReadString("MON_0", "FR", ""), "0.01");
    // rfind with position 0 tests that the file starts with this text. The first RG takes the new
    // value and the second keeps 7.
    EXPECT_EQ(written.rfind("; display descriptions\r\n[MON_0]\r\nDESC=Current\r\nNOTE=caf\xB0 \xB0" "C\r\nRG=2.25\r\nRG=7\r\n", 0), 0u);
    EXPECT_NE(written.find("[MON_1]\r\nDESC=Office\r\nFB=70\r\n"), std::string::npos);
    EXPECT_EQ(CurrentMonitor.DESC, "Current");

    // A module restart reads MON_0, and the preview goes through that display.
    const BitmapPtr applied = RenderPreviewBitmap(0, 0);
    SetDefaultMonitor();
    ApplyMonitor();
    RemapPalette();
    const BitmapPtr plain = RenderPreviewBitmap(0, 0);
    InitMonitors();
    RemapPalette();
    const BitmapPtr restarted = RenderPreviewBitmap(0, 0);
    EXPECT_DOUBLE_EQ(CurrentMonitor.RG, 2.25);
    const size_t bytes = size_t(applied->Stride) * applied->Height;
    EXPECT_EQ(std::memcmp(applied->Pixels, restarted->Pixels, bytes), 0);
    EXPECT_NE(std::memcmp(plain->Pixels, restarted->Pixels, bytes), 0);
}

// Reset and Cancel both return to a copy of the record taken when the window is shown; Reset
// leaves the window open. The close box skips that return, so a previewed value stays in memory
// but not in the file.
TEST_F(CalibrationWindowTest, ResetCancelEscAndTheCloseBox) {
    Open();
    const TMonitorSettings saved = CurrentMonitor;
    Type(window->EDITBG, "1.5");
    window->DUPDATE->click();
    EXPECT_DOUBLE_EQ(CurrentMonitor.BG, 1.5);
    window->Button1->click();  // Reset
    EXPECT_DOUBLE_EQ(CurrentMonitor.BG, saved.BG);
    EXPECT_EQ(window->EDITBG->text(), "2.20000");
    EXPECT_TRUE(window->isVisible());

    Type(window->EDITBG, "1.5");
    window->DUPDATE->click();
    QTest::keyClick(window.get(), Qt::Key_Escape);  // Cancel
    EXPECT_FALSE(window->isVisible());
    EXPECT_DOUBLE_EQ(CurrentMonitor.BG, saved.BG);

    window->show();
    Type(window->EDITBG, "1.5");
    window->DUPDATE->click();
    window->close();  // the close box: the previewed edits stay, nothing written
    EXPECT_FALSE(window->isVisible());
    EXPECT_DOUBLE_EQ(CurrentMonitor.BG, 1.5);
    EXPECT_FALSE(std::filesystem::exists(file));

    // Showing the same window again takes a new copy. That copy already holds 1.5, so Button3 does
    // not bring back 2.2.
    window->show();
    window->Button3->click();
    EXPECT_DOUBLE_EQ(CurrentMonitor.BG, 1.5);  // the copy taken at this showing
}

TEST_F(CalibrationWindowTest, EditListAndAFileThatCannotBeWritten) {
    Open();
    // Records the program start instead of running an editor; the registry value names the editor
    // to use.
    ScopedProgramStarter starts;
    Registry::WriteString(kTextEditorKey, kTextEditorValue, "/usr/bin/editor");
    window->SpeedButton2->click();
    ASSERT_EQ(starts.Starts().size(), 1u);
    EXPECT_EQ(starts.Starts()[0].arguments, std::vector<std::string>{file});

    // Monitors.ini is a folder: an empty list, and Add says why and keeps the record.
    window.reset();
    // Creating a subfolder under that name makes Monitors.ini itself a folder, which can be
    // neither read as a list nor written.
    std::filesystem::create_directories(file + "/x");
    Open();
    EXPECT_EQ(window->ComboMonitors->count(), 0);
    ScopedMessageResponder answers;
    answers.ThenType("Laptop");
    window->SpeedButton1->click();
    // The first message is the prompt for the description, the second the report of the failed
    // write. After the failure neither the list nor CurrentMonitor has taken the new description.
    ASSERT_EQ(answers.Messages().size(), 2u);
    EXPECT_NE(answers.Messages()[1].text.find("Monitors.ini"), std::string::npos) << answers.Messages()[1].text;
    EXPECT_EQ(window->ComboMonitors->count(), 0);
    EXPECT_EQ(CurrentMonitor.DESC, "Default Monitor");
}

}  // namespace
}  // namespace zk350
