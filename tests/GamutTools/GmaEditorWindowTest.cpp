// The gamut mapping editor driven headless through its controls, on a copy of
// the sample profile.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <climits>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <functional>

#include "Drivers/Gamut/COLOR_CONVERSIONS.h"
#include "Drivers/Gamut/GMA_MULTIPOLY_CALC.h"
#include "Drivers/Gamut/IMAGE_PREVIEW.h"
#include "Drivers/Gamut/InkPipeline.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Gamut/USEGMENT.h"
#include "Drivers/GamutTools/GamutBoundaryTools.h"
#include "Drivers/GamutTools/GmaDerivations.h"
#include "Drivers/GamutTools/GmaEditorModel.h"
#include "Drivers/GamutTools/GmaEditorState.h"
#include "Drivers/GamutTools/Tfmakegma.h"
#include "Platform/Beep.h"
#include "Platform/Bitmap.h"
#include "Platform/Clipboard.h"
#include "Platform/Clock.h"
#include "Platform/ColourChoice.h"
#include "Platform/IniFile.h"
#include "Platform/MessageBox.h"
#include "Platform/PaintBox.h"
#include "Platform/Process.h"
#include "Platform/Registry.h"
#include "Platform/ScrollBar.h"
#include "Platform/ShortString.h"
#include "Platform/TextEditor.h"
#include "Platform/WindowGrab.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

namespace fs = std::filesystem;

// The event goes straight to the widget and is handled before this returns, also for points
// outside it. As in Qt's own events, a release reports no button as held, and a move names no
// button of its own but lists those held. With the default argument a move therefore says that the
// left button is down; pass Qt::NoButton for one without.
void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)),
                  type == QEvent::MouseMove ? Qt::NoButton : button, buttons, modifiers);
    QApplication::sendEvent(w, &e);
}

int32_t ToTestColour(QRgb c) { return qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16); }

// A gradient with blue fixed at 128, so that no pixel of it is black or white; at width 40, column
// 39 has red 39 x 255 / 40 = 248.
QImage TestPicture(int w = 40, int h = 30) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 128));
    return image;
}

// Gives each test an editor on its own copy of the sample profile, with message boxes, beeps and
// the clipboard replaced by recorders. Answers are queued before the action that asks for them.
// The working set CurrentGMA, the gamuts and the selected hue point are globals, so a test that
// needs defaults sets them itself. TearDown destroys the window by hand, since as an earlier
// member it would otherwise outlive the recorders.
class GmaEditorWindow : public ::testing::Test {
protected:
    void SetUp() override {
        folder = test::MakeTempFolder("editor");
        profile = folder + "ZK350_Sample.icc";
        fs::copy_file(ZK350_SAMPLE_PROFILE, profile);
        // The table lies beside the profile under the same name, so it has to be copied along
        // under that name.
        fs::copy_file(fs::path(ZK350_SAMPLE_PROFILE).replace_extension(".LUT"), folder + "ZK350_Sample.LUT");
        LoadProfileByName(profile, false, 0);
        w = std::make_unique<Tfmakegma>();
        w->SetProfilePath(profile);
        w->SetTestImage(TestPicture());
        w->show();
    }
    void TearDown() override {
        if (HasFailure() && w) GrabWindowOnRequest(w.get(), "gma-editor-failure");
        w.reset();
    }

    // The text from the section's header up to the next one. The line end before the next header
    // is cut off, so the last line can be matched with its line end only in a section at the end
    // of the file; a missing section gives an empty string.
    std::string Section(const std::string& name) {
        const std::string text = test::ReadFileText(profile);
        const size_t at = text.find("[" + name + "]");
        if (at == std::string::npos) return {};
        const size_t end = text.find("\r\n[", at + 1);
        return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }

    std::string folder, profile;
    std::unique_ptr<Tfmakegma> w;
    ScopedMessageResponder answers;
    ScopedBeepRecorder beeps;
    ScopedClipboard clipboard;
};

TEST_F(GmaEditorWindow, OpensShowingTheSetAndWritingItAsItIs) {
    EXPECT_EQ(w->windowTitle(), "Gamut Mapping Editor V1.0");
    EXPECT_EQ(w->COMBOSECTION->currentText(), "GMA_0");
    EXPECT_EQ(w->MinAngle(), -45);
    // The soft-proof set is shown at once, so a Write right away stores its
    // own description and intent.
    EXPECT_EQ(w->EDITDESC->text().toStdString(), ReadShortString(CurrentGMA.Desc));
    EXPECT_EQ(w->COMBOINTENT->currentIndex(), CurrentGMA.RenderingIntent);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(w->Sliders[k]->value(), GmaSliderPosition(CurrentGMA.Global[k + 1])) << k;
    EXPECT_EQ(w->p->size(), QSize(40, 30));
    GrabWindowOnRequest(w.get(), "gma-editor");
    const std::string desc = ReadShortString(CurrentGMA.Desc);
    const int intent = CurrentGMA.RenderingIntent;
    // Queued before the click, because the question is asked and answered inside it. desc and
    // intent are read beforehand too, so a write that altered the set would not go unnoticed.
    answers.Then(MsgResult::Yes);
    w->SpeedButton7->click();
    EXPECT_NE(Section("GMA_0").find("DESC=" + desc + "\r\nRI#=" + std::to_string(intent) + "\r\n"), std::string::npos);
}

TEST_F(GmaEditorWindow, ShowGMARoundsWhatMovesAndKeepsWhatStands) {
    InitGMARecord(CurrentGMA);
    // Brings the sliders to the defaults first, 85 and 50 among them. A slider that then moves
    // writes its rounded position back (0.857 becomes 86 and then 0.86), while one that already
    // stands right sends no change, so 0.504 survives.
    w->ShowGMA();
    CurrentGMA.Global[1] = 0.857;
    CurrentGMA.Global[2] = 1.3;
    CurrentGMA.Global[3] = 0.504;  // its slider already stands at 50
    CurrentGMA.Method = 2;
    CurrentGMA.RenderingIntent = 7;
    w->ShowGMA();
    EXPECT_EQ(w->Sliders[0]->value(), 86);
    EXPECT_DOUBLE_EQ(CurrentGMA.Global[1], 0.86);
    EXPECT_EQ(w->Sliders[1]->value(), 100);
    EXPECT_DOUBLE_EQ(CurrentGMA.Global[2], 1.0);
    EXPECT_DOUBLE_EQ(CurrentGMA.Global[3], 0.504);
    EXPECT_EQ(w->SliderLabels[0]->text(), "86");
    // Method 2 and intent 7 have no entry in their lists, so the boxes show nothing rather than a
    // wrong choice.
    EXPECT_EQ(w->COMBOMETHOD->currentIndex(), -1);
    EXPECT_EQ(w->COMBOINTENT->currentIndex(), -1);
    // With the intent combo empty a Write keeps the set's RI#.
    answers.Then(MsgResult::Yes);
    w->SpeedButton7->click();
    EXPECT_NE(Section("GMA_0").find("RI#=7\r\n"), std::string::npos);
    EXPECT_EQ(beeps.Count(), 1);
}

TEST_F(GmaEditorWindow, SlidersMethodRadiosAndFunctionKeys) {
    w->Sliders[3]->setValue(70);
    EXPECT_DOUBLE_EQ(CurrentGMA.Global[4], 0.7);
    EXPECT_EQ(w->SliderLabels[3]->text(), "70");
    w->COMBOMETHOD->setCurrentIndex(0);
    // Setting the index from code does not emit activated, the signal of a user's choice, so it is
    // sent by hand.
    w->COMBOMETHOD->activated(1);
    EXPECT_EQ(CurrentGMA.Method, 1);
    const int keys[] = {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6};
    w->activateWindow();
    for (int k = 5; k >= 0; --k) {
        w->EditItems[k]->trigger();
        EXPECT_TRUE(w->RadioButtons[k]->isChecked()) << k;
        EXPECT_EQ(w->SelectedParameter(), k);
        EXPECT_EQ(w->EditItems[k]->shortcut(), QKeySequence(keys[k]));
    }
    w->RadioButtons[6]->click();
    EXPECT_EQ(w->SelectedParameter(), 6);
    w->ScrollBar1->setValue(123);
    EXPECT_EQ(w->Label1->text(), "123");
}

TEST_F(GmaEditorWindow, GraphHoverDragCtrlAndClicksBesideThePoints) {
    InitGMARecord(CurrentGMA);
    w->ShowGMA();
    w->RadioButtons[2]->click();
    const int ox = GraphX(CurrentGMA.Sectors[2].Angle);  // Orange
    // With defaults the point lies at (ox, 75), so 3 to the right and 2 up is within the five
    // pixels. The move marks the point as hot and the press turns the hot point into the selected
    // one.
    Mouse(w->P1, QEvent::MouseMove, {ox + 3, 73});
    EXPECT_EQ(HotHuePoint, 2);
    EXPECT_EQ(w->P1->cursor().shape(), Qt::CrossCursor);
    Mouse(w->P1, QEvent::MouseButtonPress, {ox + 3, 73});
    EXPECT_EQ(SelectedHuePoint, 2);
    // Row 30 is (75 - 30) / 75 = 0.6. The drag stays with the selected sector; with Ctrl it writes
    // all twelve, and row -500 is held to 1.
    Mouse(w->P1, QEvent::MouseMove, {ox, 30});
    EXPECT_DOUBLE_EQ(CurrentGMA.Sectors[2].Params[2], 0.6);
    EXPECT_EQ(CurrentGMA.Sectors[3].Params[2], 0);
    EXPECT_EQ(w->ScrollBar1->value(), 48);
    Mouse(w->P1, QEvent::MouseMove, {ox, -500}, Qt::LeftButton, Qt::ControlModifier);
    for (const auto& s : CurrentGMA.Sectors) EXPECT_DOUBLE_EQ(s.Params[2], 1.0) << "Ctrl: all twelve";
    Mouse(w->P1, QEvent::MouseButtonRelease, {ox, -500});
    EXPECT_FALSE(HueDragging);

    // A click beside every point selects none; the nudges then do nothing.
    Mouse(w->P1, QEvent::MouseMove, {200, 140});
    // Every point now stands at 1, on row 0, so (200, 140) is far from all of them. The move has
    // to come first to clear the hot point, which the press then takes over as none.
    Mouse(w->P1, QEvent::MouseButtonPress, {200, 140});
    Mouse(w->P1, QEvent::MouseButtonRelease, {200, 140});
    EXPECT_EQ(SelectedHuePoint, -1);
    EXPECT_EQ(w->P1->cursor().shape(), Qt::ArrowCursor);
    const TGMASettings before = CurrentGMA;
    w->SpeedButton20->click();
    w->SpeedButton21->click();
    EXPECT_EQ(std::memcmp(&before, &CurrentGMA, sizeof before), 0);
    // Far outside the graph nothing breaks.
    Mouse(w->P1, QEvent::MouseMove, {-10000, 10000});
    Mouse(w->P1, QEvent::MouseButtonPress, {100000, -100000});
    EXPECT_TRUE(answers.Messages().empty());
}

TEST_F(GmaEditorWindow, NudgesStopAtTheFirstValueBeyondTheLimitAndClrClears) {
    CurrentGMA.Sectors[4].Params[0] = -0.995;
    // The nudge works on the selected parameter, which is 0 in a new window, and on this global
    // point. -0.995 is still inside the limit and takes one more step of 0.01.
    SelectedHuePoint = 4;
    w->SpeedButton20->click();
    EXPECT_NEAR(CurrentGMA.Sectors[4].Params[0], -1.005, 1e-12);
    w->SpeedButton20->click();
    EXPECT_NEAR(CurrentGMA.Sectors[4].Params[0], -1.005, 1e-12);
    EXPECT_FALSE(w->Memo1->toPlainText().isEmpty()) << "a nudge inspects the colour";
    CurrentGMA.Sectors[4].Params[0] = 1;
    w->SpeedButton21->click();
    EXPECT_EQ(CurrentGMA.Sectors[4].Params[0], 1);
    // Sector 9 as well as 4, to show that Clr reaches every sector and not just the selected one.
    CurrentGMA.Sectors[9].Params[0] = 0.3;
    w->SpeedButton15->click();
    for (const auto& s : CurrentGMA.Sectors) EXPECT_EQ(s.Params[0], 0);
}

TEST_F(GmaEditorWindow, DefaultsKeepItemZeroAndTheClipboardTextIsExact) {
    // The defaults leave Global[0] and Disabled alone, so Global[0] is set here to make the first
    // number of the GMA line known.
    CurrentGMA.Global[0] = 0;
    CurrentGMA.Disabled = 1;
    CurrentGMA.Sectors[3].Params[5] = 0.7;
    w->SpeedButton10->click();
    EXPECT_EQ(CurrentGMA.Disabled, 1);
    EXPECT_EQ(w->EDITDESC->text(), "UNTITLED");
    w->SpeedButton6->click();
    EXPECT_NE(clipboard.text.indexOf("\r\nGMA=0.0000,0.8500,0.4400,0.5000,0.5000,0.3800,0\r\nH#0="), -1);
    EXPECT_EQ(clipboard.text.toStdString(), GmaClipboardText(CurrentGMA));
    EXPECT_TRUE(clipboard.text.startsWith("[GMA_0]\r\nDESC=UNTITLED\r\nRI#=0\r\n"));
}

TEST_F(GmaEditorWindow, MemorySlotsAndTheSpareSlot) {
    std::memset(GmaEditorSlots, 0, sizeof GmaEditorSlots);
    // The slot buttons act on the press: left loads the slot, right stores into it. A slot of
    // zeros is loaded like any other, without falling back to defaults, hence the empty
    // description.
    Mouse(w->SpeedButton17, QEvent::MouseButtonPress, {3, 3});
    TGMASettings zeros{};
    EXPECT_EQ(std::memcmp(&CurrentGMA, &zeros, sizeof zeros), 0) << "a slot never stored loads zeros";
    EXPECT_EQ(w->EDITDESC->text(), "");
    InitGMARecord(CurrentGMA);
    CurrentGMA.Sectors[1].Params[1] = 0.25;
    const TGMASettings kept = CurrentGMA;
    Mouse(w->SpeedButton18, QEvent::MouseButtonPress, {3, 3}, Qt::RightButton);
    EXPECT_EQ(std::memcmp(&GmaEditorSlots[kGmaSlot2], &kept, sizeof kept), 0);
    EXPECT_EQ(std::memcmp(&CurrentGMA, &kept, sizeof kept), 0);
    // SpeedButton8 puts the set aside and SpeedButton9 brings it back, past the InitGMARecord
    // between them. With the load and the store above that makes four beeps.
    w->SpeedButton8->click();
    InitGMARecord(CurrentGMA);
    w->SpeedButton9->click();
    EXPECT_EQ(CurrentGMA.Sectors[1].Params[1], 0.25);
    EXPECT_EQ(beeps.Count(), 4);
}

TEST_F(GmaEditorWindow, LCMapAndEditCurrent) {
    w->CheckBox1->click();
    EXPECT_FALSE(LCMapEnabled);
    w->CheckBox1->click();
    EXPECT_TRUE(LCMapEnabled);
    // The window exists already, so this value is found only if the command reads the registry
    // when it runs.
    Registry::WriteString(kTextEditorKey, kTextEditorValue, "texteditor-of-choice");
    ScopedProgramStarter starts;
    w->EditCurrent1->trigger();
    ASSERT_EQ(starts.Starts().size(), 1u);
    EXPECT_EQ(starts.Starts()[0].program, "texteditor-of-choice");
    EXPECT_EQ(starts.Starts()[0].arguments, std::vector<std::string>{profile});
}

TEST_F(GmaEditorWindow, ReadAndWriteSectionsOfTheProfile) {
    w->COMBOSECTION->setEditText("GMA_2");
    w->SpeedButton11->click();
    EXPECT_EQ(w->EDITDESC->text().toStdString(), ReadShortString(CurrentGMA.Desc));
    const std::string before = test::ReadFileText(profile);

    // No (and a box closed unanswered) writes nothing.
    answers.Then(MsgResult::No).Then(MsgResult::Cancel);
    w->SpeedButton7->click();
    w->SpeedButton7->click();
    EXPECT_EQ(test::ReadFileText(profile), before);

    // The description holds 40 characters, so 10 of these 50 are cut off on the way.
    w->EDITDESC->setText(QString(50, 'x'));
    w->COMBOINTENT->setCurrentIndex(4);
    w->COMBOSECTION->setEditText("GMA_7");
    answers.Then(MsgResult::Yes);
    w->SpeedButton7->click();
    const std::string written = Section("GMA_7");
    EXPECT_NE(written.find("DESC=" + std::string(40, 'x') + "\r\n"), std::string::npos);
    EXPECT_NE(written.find("RI#=4\r\n"), std::string::npos);
    // The last byte is left out on both sides, because that is where the new section joins on.
    EXPECT_EQ(test::ReadFileText(profile).substr(0, before.size() - 1), before.substr(0, before.size() - 1))
        << "the section goes at the end, every other line stays";

    // A damaged section leaves the working set as it was.
    test::WriteFileText(profile, test::ReadFileText(profile) + "[BAD]\r\nGMA=0.1,abc,0,0,0,0,0\r\n");
    // The first number of the damaged line is valid: a reader that stored values as it went would
    // leave 0.1 behind before it met abc.
    const TGMASettings kept = CurrentGMA;
    w->COMBOSECTION->setEditText("BAD");
    w->SpeedButton11->click();
    EXPECT_EQ(std::memcmp(&kept, &CurrentGMA, sizeof kept), 0);
    EXPECT_EQ(answers.Messages().back().icon, MsgIcon::Error);
}

TEST_F(GmaEditorWindow, WritesThatAreRefusedLeaveTheProfileWhole) {
    // CRLF lines, a 0xB0 byte, a comment, a duplicate key and swatches.
    const std::string text =
        "; a comment\r\n[Profile Info]\r\nProfile_Desc=Test 20\xB0 C\r\nDPI=720\r\nDPI=360\r\n"
        "[GMA_0]\r\nDESC=Old\r\nRI#=3\r\n[SWATCHES]\r\nCOUNT=1\r\n0=FF,00,00,00,00,00,C,0,0,0,255\r\n";
    // The lone 0xB0 is not valid UTF-8 and would be lost in a round trip through decoded text; the
    // second DPI key would be lost in one through a map of keys.
    test::WriteFileText(profile, text);
    for (const char* bad : {"", "GMA_1]", "A\r\nB"}) {
        // Yes is queued each time, so that it is the section name and not the answer that stops
        // the write.
        answers.Then(MsgResult::Yes);
        w->COMBOSECTION->setEditText(QString::fromLatin1(bad));
        w->SpeedButton7->click();
        EXPECT_EQ(test::ReadFileText(profile), text) << bad;
        EXPECT_EQ(answers.Messages().back().icon, MsgIcon::Error) << bad;
    }
    w->SetProfilePath("");
    answers.Then(MsgResult::Yes);
    w->COMBOSECTION->setEditText("GMA_0");
    w->SpeedButton7->click();
    w->savegbd->click();
    EXPECT_EQ(answers.Messages().back().icon, MsgIcon::Error);

    // A read-only profile: the write is reported and the file stays whole.
    w->SetProfilePath(profile);
    // It is the folder that loses the write permission, so a new file can't be made beside the
    // profile. The permission is given back straight after the click, since the next write needs
    // it. Root ignores these bits, so the check below is skipped for user 0.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    answers.Then(MsgResult::Yes);
    w->SpeedButton7->click();
    fs::permissions(folder, fs::perms::owner_all);
    if (::geteuid() != 0) EXPECT_EQ(test::ReadFileText(profile), text);

    // A write that is taken keeps every other byte.
    answers.Then(MsgResult::Yes);
    w->EDITDESC->setText("New");
    w->SpeedButton7->click();
    const std::string after = test::ReadFileText(profile);
    // The first 72 bytes end with the second DPI line; six more reach into the header [GMA_0].
    EXPECT_EQ(after.substr(0, 78), text.substr(0, 78));
    EXPECT_NE(after.find("[GMA_0]\r\nDESC=New\r\n"), std::string::npos);
    EXPECT_NE(after.find("[SWATCHES]\r\nCOUNT=1\r\n0=FF,00,00,00,00,00,C,0,0,0,255\r\n"), std::string::npos);
    EXPECT_NE(after.find("Profile_Desc=Test 20\xB0 C\r\nDPI=720\r\nDPI=360\r\n"), std::string::npos);
}

TEST_F(GmaEditorWindow, DerivationsThroughTheirButtonsAndQuestions) {
    InitGMARecord(CurrentGMA);
    w->SpeedButton14->click();  // LT
    for (const auto& s : CurrentGMA.Sectors)
        EXPECT_NEAR(s.Params[2], (CuspAtHue(PrinterGamut, s.Angle).L - 50) / 50, 1e-12);
    answers.ThenType("abc");
    const TGMASettings kept = CurrentGMA;
    w->SpeedButton16->click();  // LS, not a number: nothing
    EXPECT_EQ(std::memcmp(&kept, &CurrentGMA, sizeof kept), 0);
    // Cancel in a text prompt hands back the proposal and does not stop the command, so the
    // derivation runs with 0.66.
    answers.Then(MsgResult::Cancel);  // Cancel keeps the proposal 0.66
    w->SpeedButton16->click();
    EXPECT_NEAR(CurrentGMA.Sectors[0].Params[1], (0.66 * CuspAtHue(PrinterGamut, CurrentGMA.Sectors[0].Angle).C - 50) / 50, 1e-12);
    // Texts of every kind: what is no finite number changes nothing.
    const std::pair<const char*, double> texts[] = {{"", NAN}, {"abc", NAN}, {"nan", NAN}, {"inf", NAN},
                                                    {" 0.5 ", 0.5}, {"0,25", 0.25}, {"1e308", 1e308}};
    // NAN marks the texts that must change nothing, and the 7 planted in Params[1] shows it. 1e308
    // is finite and so accepted; times a chroma of 2 or more it becomes infinite, and both sides
    // of the comparison are then infinity, which compares equal.
    for (const auto& [text, amount] : texts) {
        CurrentGMA.Sectors[0].Params[1] = 7;
        answers.ThenType(text);
        w->SpeedButton16->click();
        const double c0 = CuspAtHue(PrinterGamut, CurrentGMA.Sectors[0].Angle).C;
        if (std::isnan(amount)) EXPECT_EQ(CurrentGMA.Sectors[0].Params[1], 7) << text;
        else EXPECT_EQ(CurrentGMA.Sectors[0].Params[1], (amount * c0 - 50) / 50) << text;
        w->RepaintPlane();  // a huge value draws at the edge, nothing breaks
    }
    EXPECT_TRUE(answers.Messages().back().icon != MsgIcon::Error);
    answers.ThenType("0.8").ThenType(" 8 ");
    w->SpeedButton19->click();
    const TCusp c = CuspAtHue(PrinterGamut, CurrentGMA.Sectors[5].Angle);
    // The band runs from black + 8 up to 0.8 of the way from black to the cusp, but its top never
    // lies below its lower edge; Params[2] keeps its centre.
    const double B = PrinterBlackL, upper = std::max(B + (c.L - B) * 0.8, B + 8), lower = B + 8;
    EXPECT_NEAR(CurrentGMA.Sectors[5].Params[2], ((lower + upper) / 2 - 50) / 50, 1e-9);
    // "Hue" without a printer model says so and changes nothing.
    const TGMASettings beforeHue = CurrentGMA;
    const size_t boxes = answers.Messages().size();
    w->SpeedButton13->click();
    EXPECT_EQ(std::memcmp(&beforeHue, &CurrentGMA, sizeof beforeHue), 0);
    ASSERT_EQ(answers.Messages().size(), boxes + 1);
    EXPECT_EQ(answers.Messages().back().text, kNoPrinterModelText);
    w->SpeedButton5->click();  // H on the sample gamut
    for (int o = 1; o < 12; o += 2) EXPECT_LT(std::fabs(CurrentGMA.Sectors[o].Params[0]), 1.5);
}

TEST_F(GmaEditorWindow, SaturationPresetWritesItsSection) {
    // The preset starts from the defaults, which leave Global[0] as it is, so the expected 0.0000
    // has to be put there first.
    CurrentGMA.Global[0] = 0;
    answers.Then(MsgResult::Cancel).Then(MsgResult::Yes);  // LS keeps 0.66, then Yes
    w->Presets[1]->click();
    const std::string s = Section("GMA_2");
    EXPECT_NE(s.find("[GMA_2]\r\nDESC=Saturation\r\nRI#=2\r\nM#=1\r\nGMA=0.0000,0.8500,0.4500,0.5000,0.5000,0.3700,0\r\n"),
              std::string::npos)
        << s.substr(0, 200);
    EXPECT_DOUBLE_EQ(CurrentGMA.Sectors[kCyanSector].Params[0], 0.4);
    EXPECT_DOUBLE_EQ(CurrentGMA.Sectors[kBlueSector].Params[0], -0.45);
    EXPECT_EQ(beeps.Count(), 2) << "the preset's beep and the write's";
    if (HasFailure()) return;
    GrabWindowOnRequest(w.get(), "gma-editor-after-st");
}

TEST_F(GmaEditorWindow, PresetAnsweredNoAndRightClickReads) {
    const std::string before = test::ReadFileText(profile);
    // Two prompts keep their proposals, then the write is declined. The derived values stay in the
    // working set, but the preset's description and intent have reached only the controls.
    answers.Then(MsgResult::Cancel).Then(MsgResult::Cancel).Then(MsgResult::No);
    w->Presets[2]->click();  // Ph
    EXPECT_EQ(test::ReadFileText(profile), before);
    EXPECT_DOUBLE_EQ(CurrentGMA.Sectors[kCyanSector].Params[0], 0.37);
    EXPECT_EQ(w->EDITDESC->text(), "Photo");
    EXPECT_EQ(w->COMBOINTENT->currentIndex(), 3);
    EXPECT_EQ(ReadShortString(CurrentGMA.Desc), "UNTITLED") << "the defaults' description, not the preset's";
    EXPECT_EQ(CurrentGMA.RenderingIntent, 0);

    Mouse(w->Presets[0], QEvent::MouseButtonPress, {3, 3}, Qt::RightButton);
    EXPECT_EQ(w->COMBOSECTION->currentText(), "GMA_1");
    TGMASettings g1{};
    // The section is read over defaults, so keys it lacks have known values. Only the sectors are
    // compared, since showing a set can round its Global values to the slider steps.
    InitGMARecord(g1);
    ReadGMASection(g1, "GMA_1", profile);
    EXPECT_EQ(std::memcmp(&g1.Sectors, &CurrentGMA.Sectors, sizeof g1.Sectors), 0);
}

TEST_F(GmaEditorWindow, BoundaryCommands) {
    // Set Min Angle: the proposal is the current angle; a bad text changes nothing.
    answers.ThenType("-30");
    w->SetAlpha1->trigger();
    EXPECT_EQ(w->MinAngle(), -30);
    EXPECT_EQ(answers.Messages().back().proposal, "-45");
    answers.ThenType("abc");
    w->SetAlpha1->trigger();
    EXPECT_EQ(w->MinAngle(), -30);
    EXPECT_EQ(answers.Messages().back().icon, MsgIcon::Error);
    EXPECT_EQ(Tfmakegma().MinAngle(), -45) << "a new editor starts at -45";

    // Set BP crt takes 0 <= value < 75.
    answers.ThenType("75");
    w->SetBPcrt1->trigger();
    EXPECT_EQ(answers.Messages().back().icon, MsgIcon::Error);
    answers.ThenType("12.5");
    w->SetBPcrt1->trigger();
    EXPECT_EQ(SourceBlackL, 12.5f);

    // CRT keeps the printer black, so Save GBD stores the profile's black.
    const float black = PrinterBlackL;
    w->SpeedButton1->click();
    EXPECT_EQ(PrinterBlackL, black);
    PaperBlackPoint = {0.1, 0.1, 0.1};
    w->ClearBlackLocus1->trigger();
    EXPECT_EQ(PaperBlackPoint, (TTriple{0, 0, 0}));
    PaperWhite = {0.9, 1, 0.7};
    w->TestBlack1->trigger();
    EXPECT_EQ(SourceSpace.LabWhite, PaperWhite);

    // Smoothing moves cells of a dented boundary, beeps once, and Save GBD
    // stores them with COUNT=119.
    PrinterGamut.Cell(4, 10).L = 50;
    // Drawing a and b in to a fifth puts this cell well inside its neighbours, which gives the
    // smoothing something to move. Only the Lab values change here; the polar ones still describe
    // the old place.
    PrinterGamut.Cell(4, 10).A *= 0.2f;
    PrinterGamut.Cell(4, 10).B *= 0.2f;
    const int before = beeps.Count();
    w->Button2->click();
    EXPECT_GE(beeps.Count(), before + 1);
    EXPECT_TRUE(w->Button2->isEnabled());
    w->savegbd->click();
    EXPECT_NE(Section("GBD").find("[GBD]\r\nCOUNT=119\r\n"), std::string::npos);
    w->RecalcPolar1->trigger();
    w->SpeedButton4->click();  // H1 plots into the graph
    // Six in all: the prompts for -30, abc, 75 and 12.5 and the errors for abc and 75. A failure
    // in a later command would have added a box.
    EXPECT_EQ(answers.Messages().size(), 6u) << "four prompts, two refusals: " << answers.Messages().back().text;
}

TEST_F(GmaEditorWindow, SmoothingThatNeverEndsStopsWithAssertionFailure) {
    ScopedClock clock;
    // Passes that keep moving: the processed events move the clock.
    QTimer ticker;
    // A timer of 0 fires when the smoothing lets events run, and each time the clock jumps 20
    // seconds, so three turns reach the limit of 60. Events get a turn after each row, so even a
    // boundary that settles quickly runs into the limit here.
    QObject::connect(&ticker, &QTimer::timeout, [&] { clock.Advance(20000); });
    ticker.start(0);
    w->SmoothHa1->trigger();
    ticker.stop();
    ASSERT_FALSE(answers.Messages().empty());
    EXPECT_EQ(answers.Messages().back().text, "Assertion failure");
    EXPECT_EQ(beeps.Count(), 0);
    // The failure must not leave the editor locked: the busy state is cleared and the commands
    // work again. There is no beep, which would mark a finished run.
    EXPECT_FALSE(w->Busy());
    EXPECT_TRUE(w->savegbd->isEnabled());
}

TEST_F(GmaEditorWindow, OpenProfileWithAndWithoutItsSections) {
    const std::string bare = folder + "bare.ini";
    test::WriteFileText(bare, "[WhitePoint]\r\nYn=nan\r\n");
    // The file lacks both a usable Yn and a boundary, so opening it falls back to the default
    // white, black 50 and the reset grid of radius 5.
    answers.ThenChoose(bare);
    w->OpenProfile1->trigger();
    EXPECT_EQ(w->ProfilePath(), bare);
    EXPECT_EQ(PaperWhite, kDefaultPaperWhite);
    EXPECT_EQ(PrinterBlackL, 50);
    EXPECT_FALSE(w->Button1->isEnabled()) << "Make Gamut has no function and shows disabled";
    answers.Then(MsgResult::Cancel);
    Mouse(w->LABEL_PROFILE, QEvent::MouseButtonPress, {3, 3});
    EXPECT_EQ(w->ProfilePath(), bare) << "cancelled";
    w->savegbd->click();
    TGamutDescriptor d;
    TGamutGrid grid;
    AllocGamutCells(grid);
    // The caller owns the cells: they are allocated before the load and freed after it. The global
    // black is kept around the load, so only d.BlackL is judged.
    d.Grid = &grid;
    const float black = PrinterBlackL;
    LoadGamutFromIni(bare, d);
    PrinterBlackL = black;
    EXPECT_EQ(d.BlackL, 50);
    EXPECT_NEAR(grid.Cell(3, 10).Radius, 5, 1e-4) << "the reset grid";
    FreeGamutCells(grid);
}

TEST_F(GmaEditorWindow, HueBarsForAnyCount) {
    // The spin box holds a value to its own range, so the extreme counts may arrive as its limits.
    // Counts under 1 leave the strip white; otherwise column 176, the middle of the 353, has to
    // lie inside a bar.
    for (int n : {INT_MIN, 0, -2, 1, 1000000, 5}) {
        w->SpinEdit1->setValue(n);
        const QImage& bars = w->P4->Picture();
        if (n < 1) {
            EXPECT_EQ(bars.pixel(10, 10), qRgb(255, 255, 255)) << n;
            continue;
        }
        EXPECT_NE(bars.pixel(176, 20), qRgb(255, 255, 255)) << n;
    }
    // One bar is the equator of the source gamut.
    w->SpinEdit1->setValue(1);
    const std::vector<THueBar> one = HueBars(1, w->SelectedHue(), 353);
    ASSERT_EQ(one.size(), 1u);
    // A single bar sits at elevation 0, so its colour can be computed here step by step: the
    // source gamut's radius at that hue, then Lab, then RGB.
    const double r = BoundaryRadiusAt(SourceGamut, w->SelectedHue(), 0, 300, 0);
    const TGamutPoint eq = SphericalToLab(w->SelectedHue(), 0, r);
    int32_t R, G, B;
    JabToRGB(eq.L, eq.A, eq.B, R, G, B);
    EXPECT_EQ(w->P4->Pixel(100, 20), qRgb(R, G, B));
}

TEST_F(GmaEditorWindow, PlaneBandKPointAndHuePlane) {
    InitGMARecord(CurrentGMA);
    for (auto& sector : CurrentGMA.Sectors) sector.Params[1] = 0.3;  // a band of +-15
    w->ShowGMA();
    w->RepaintPlane();
    const TLCPlane plane = ComputeLCPlane(w->SelectedHue());
    // Rows grow downwards as lightness falls, so the band's upper edge has the smaller y and two
    // rows more lead into the band. The assertion makes sure that the band is thick enough for
    // that row to be inside.
    const int mid = LCPlaneY(plane.BandHigh) + 2;
    ASSERT_LT(mid + 2, LCPlaneY(plane.BandLow));
    EXPECT_EQ(w->P2->Pixel(399, mid), qRgb(255, 255, 0)) << "the band in yellow";
    CurrentGMA.Method = 1;
    w->RepaintPlane();
    EXPECT_NE(w->P2->Pixel(399, mid), qRgb(255, 255, 0)) << "K Clip draws no band";
    GrabWindowOnRequest(w.get(), "gma-editor-kclip-plane");
    CurrentGMA.Method = 0;
    w->RepaintPlane();

    // The hue plane over white pixels only, then everywhere after the mapped button.
    const QImage lines = w->P2->Picture();
    // lines is a copy that shares its pixels only until one side changes, so it keeps the picture
    // from before this drawing.
    w->DrawRGB->click();
    const QImage unmapped = w->P2->Picture();
    const int ty = LCPlaneY(plane.Target);
    EXPECT_EQ(unmapped.pixel(20, ty), lines.pixel(20, ty)) << "the lines stay visible";
    EXPECT_EQ(lines.pixel(20, ty), qRgb(0, 0, 0));
    w->dshowmapped->click();
    const QImage mapped = w->P2->Picture();
    // A sample of every seventh pixel both ways, 29 x 58 = 1682 places, is enough to show that the
    // mapped colours reached the plane.
    int changed = 0;
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 400; x += 7) changed += unmapped.pixel(x, y) != mapped.pixel(x, y);
    EXPECT_GT(changed, 10);
    GrabWindowOnRequest(w.get(), "gma-editor-mapped-hue-plane");

    // Clicks in the plane, with the fixed test point.
    w->CheckBox3->click();
    // With the fixed test point switched on, the clicked (300, 10) is not used. The circle lies at
    // the left edge and is cut by it, so only the part in columns 0 to 9 is counted.
    Mouse(w->P2, QEvent::MouseButtonPress, {300, 10}, Qt::LeftButton, Qt::ShiftModifier);
    int red = 0;
    for (int y = 100; y < 116; ++y)
        for (int x = 0; x < 10; ++x) red += w->P2->Pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_GT(red, 4) << "the compressed point of (2, 108) circled in red";
    Mouse(w->P2, QEvent::MouseMove, {-500, 9000}, Qt::NoButton, Qt::ControlModifier);
    EXPECT_TRUE(answers.Messages().empty());
}

TEST_F(GmaEditorWindow, PixelPreviewRowByRowStoppedByEsc) {
    w->SetTestImage(TestPicture(60, 60));
    int rows = 0;
    // Esc arrives with the first events let through; meanwhile every
    // command is held.
    bool held = false;
    const TGMASettings before = CurrentGMA;
    // Fires with the first events that DrawPixelPreview lets through, so its body runs in the
    // middle of the drawing. A disabled button ignores click(), which is why the two clicks in it
    // may not change anything.
    QTimer::singleShot(0, [&] {
        held = !w->SpeedButton10->isEnabled() && !w->MainMenu->isEnabled() && w->Busy();
        w->SpeedButton10->click();
        w->SpeedButton1->click();
        QTest::keyClick(w.get(), Qt::Key_Escape);
    });
    w->DrawPreview->setChecked(true);
    w->DrawPixelPreview();
    const QImage& picture = w->p->Picture();
    // Counts mapped rows down column 30: pixels that are neither the black progress line nor still
    // the original. The test picture has blue 128 everywhere, so it can't be black by itself.
    for (int y = 0; y < 60; ++y) rows += picture.pixel(30, y) != qRgb(0, 0, 0) && picture.pixel(30, y) != TestPicture(60, 60).pixel(30, y);
    EXPECT_LE(rows, 3) << "stopped within three rows";
    EXPECT_TRUE(held);
    EXPECT_EQ(std::memcmp(&before, &CurrentGMA, sizeof before), 0) << "Defaults was refused";
    EXPECT_EQ(beeps.Count(), 1);
    EXPECT_TRUE(w->isVisible()) << "Esc does not close the editor";
    EXPECT_FALSE(w->Busy());

    // A click on the graph stops it as well, and the rows done stay.
    QTimer::singleShot(0, [&] { Mouse(w->P1, QEvent::MouseButtonPress, {5, 5}); });
    const int beepsBefore = beeps.Count();
    w->DrawPixelPreview();
    EXPECT_EQ(beeps.Count(), beepsBefore + 1);
    // The progress line goes onto a row before events are let through, so a stop at once leaves
    // row 0 black with no row mapped.
    EXPECT_EQ(w->p->Pixel(10, 0), qRgb(0, 0, 0)) << "the progress line of the row it stopped at";
    EXPECT_EQ(w->p->Pixel(10, 40), TestPicture(60, 60).pixel(10, 40)) << "rows not reached keep the image";

    // Without a stop every row is mapped.
    w->DrawPixelPreview();
    const uint32_t expected = PreviewPixel(TestPicture(60, 60).pixel(10, 50) & 0xFFFFFF, true, false);
    EXPECT_EQ(w->p->Pixel(10, 50) & 0xFFFFFF, expected);
}

TEST_F(GmaEditorWindow, QuickPreviewDrawsThePaletteRendering) {
    QImage image = TestPicture(30, 20);
    clipboard.image = image;
    Mouse(w->p, QEvent::MouseButtonPress, {0, 0}, Qt::RightButton);
    ASSERT_TRUE(PreviewExists());
    w->GetPreviewBM1->trigger();
    BitmapPtr expected = RenderPreviewBitmap(0, 0);
    ASSERT_TRUE(expected);
    // A deep copy, so the pixels read below do not depend on the bitmap's memory.
    const QImage e = BitmapImage(*expected).copy();
    for (int y = 0; y < 20; y += 6)
        for (int x = 0; x < 30; x += 7) EXPECT_EQ(w->p->Pixel(x, y), e.pixel(x, y)) << x << "," << y;
    w->CheckBox2->setChecked(true);
    w->RepaintPreview();
    EXPECT_EQ(w->p->Pixel(7, 6), e.pixel(7, 6)) << "Quick map draws it first on every repaint";
}

TEST_F(GmaEditorWindow, PasteAndSetPreview) {
    const QImage before = w->TestImage();
    clipboard.image = QImage();
    Mouse(w->p, QEvent::MouseButtonPress, {3, 3}, Qt::RightButton);
    EXPECT_EQ(answers.Messages().back().icon, MsgIcon::Error);
    EXPECT_EQ(w->TestImage(), before) << "a paste of nothing keeps the preview";
    // A width of 4097 is refused even with a single row, while 90 x 70 further down has more
    // pixels and is taken: the limit is not on the number of pixels.
    clipboard.image = QImage(4097, 1, QImage::Format_RGB32);
    Mouse(w->p, QEvent::MouseButtonPress, {3, 3}, Qt::RightButton);
    EXPECT_EQ(w->TestImage(), before);
    clipboard.image = TestPicture(1, 1);
    Mouse(w->p, QEvent::MouseButtonPress, {0, 0}, Qt::RightButton);
    EXPECT_EQ(w->TestImage().size(), QSize(1, 1));
    EXPECT_EQ(PreviewIndexImage.Width, 1);
    clipboard.image = TestPicture(90, 70);
    Mouse(w->p, QEvent::MouseButtonPress, {0, 0}, Qt::RightButton);
    EXPECT_EQ(w->p->size(), QSize(90, 70));

    const size_t boxes = answers.Messages().size();
    for (const char* bad : {"-1", "2001", "abc", "1e308"}) {
        // Both answers are used each time and an error box follows: 3 messages for each of 4 texts
        // give the 12 checked below.
        answers.ThenType(bad).ThenType("0");
        w->SetPreview1->trigger();
        EXPECT_EQ(answers.Messages().back().icon, MsgIcon::Error) << bad;
    }
    EXPECT_EQ(answers.Messages().size(), boxes + 12);
    answers.ThenType("");  // an empty answer ends it
    w->SetPreview1->trigger();
    answers.ThenType("40").ThenType("1");
    const int beepsBefore = beeps.Count();
    w->SetPreview1->trigger();
    EXPECT_EQ(beeps.Count(), beepsBefore + 1);
    EXPECT_LE(PreviewPalette.size(), 42u);
}

TEST_F(GmaEditorWindow, InspectorLinesWithoutAndWithTheLookupTable) {
    FreeProfile();  // no table: the ink lines are zeros
    SetClipboardText("kept");
    ScopedColourChoice choice(QColor(255, 0, 0));
    Mouse(w->shapelut, QEvent::MouseButtonPress, {3, 3});
    EXPECT_EQ(choice.Asked, 1);
    w->DSHOWLUTClick();
    QStringList lines = w->Memo1->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines[0], "RGB  : 255 , 0 , 0");
    EXPECT_EQ(lines[1], "RGB/4: 63 , 0 , 0");
    EXPECT_EQ(lines[5], "INK     : 0 , 0 , 0 , 0 , 0 , 0");
    EXPECT_EQ(lines[6], "INK-BG: 0 , 0 , 0 , 0");
    EXPECT_EQ(lines[7], "INK-LM: 0 , 0 , 0 , 0 , 0 , 0");
    EXPECT_EQ(lines[10], "00,00,00,00,00,00,C,0,0,0,255");
    EXPECT_TRUE(lines[2].startsWith("JAB  : "));
    EXPECT_EQ(clipboard.text, "kept") << "the empty selection leaves the clipboard alone";

    // "Load" reads the table: the ink lines follow the ink pipeline.
    w->dloadlut->click();
    ASSERT_TRUE(CurrentGamutTransform);
    w->DSHOWLUTClick();
    lines = w->Memo1->toPlainText().split('\n');
    EXPECT_NE(lines[5], "INK     : 0 , 0 , 0 , 0 , 0 , 0");
    // 255 is pure red, with red in the low byte, the colour chosen above. Labels and bars must
    // agree with this inspection; a bar is as wide in pixels as its ink value, checked only where
    // there is ink.
    const TInspection r = InspectColor(255, '.');
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(w->InkLabels[k]->text(), QString::number(r.Inks[k])) << k;
        if (r.Inks[k] > 0) EXPECT_EQ(w->InkBars[k]->width(), r.Inks[k]) << k;
    }
    int32_t K, C, M, Y, O, G;
    // The expected line is built from the pipeline itself and not from fixed numbers, since the
    // inks depend on the profile's table.
    ColorToInks(255, 0, 0, false, K, C, M, Y, O, G);
    EXPECT_EQ(lines[5].toStdString(), "INK     : " + std::to_string(K) + " , " + std::to_string(C) + " , " +
                                          std::to_string(M) + " , " + std::to_string(Y) + " , " +
                                          std::to_string(O) + " , " + std::to_string(G))
        << "the table's inks of the mapped colour, as the ink pipeline finds them";
    GrabWindowOnRequest(w.get(), "gma-editor-inspector");

    // A colour whose hue rounds to 360 puts the hue slider at 0; a click on
    // the test image inspects its pixel.
    Mouse(w->p, QEvent::MouseButtonPress, {39, 0});
    EXPECT_EQ(w->ScrollBar1->value(), InspectPoints(ToTestColour(w->TestImage().pixel(39, 0))).HuePosition);
}

}  // namespace
}  // namespace zk350

namespace zk350 {
namespace {

TEST(GmaEditorOpener, ShowsThePreviewInItsSourceColoursModallyAndFreesTheWindow) {
    BitmapPtr bmp = MakeBitmap(24, 16, 24);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            uint8_t* px = RowOf(*bmp, y) + 3 * x;
            px[0] = uint8_t(200 - 8 * y);
            px[1] = uint8_t(10 * x);
            px[2] = uint8_t(x < 12 ? 255 : 0);
        }
    QuantizePreviewImage(bmp.get(), 64, 0);
    // The palette is mapped before the editor opens, so a window that showed mapped colours would
    // differ from the source entries in PreviewPalette.
    RemapPalette();
    ScopedMessageResponder answers;
    bool seen = false;
    // A QPointer turns null by itself when the window is destroyed, so it can be asked after the
    // editor is gone.
    QPointer<Tfmakegma> opened;
    // Queued before ExecuteGmaEditor blocks, this runs inside the window's own event loop. A
    // failed ASSERT leaves only the lambda and not the test; seen records that it got past the
    // first check.
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<Tfmakegma*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        seen = true;
        opened = editor;
        EXPECT_EQ(editor->ProfilePath(), "/some/profile.icc");
        ASSERT_EQ(editor->TestImage().size(), QSize(24, 16));
        for (int y = 0; y < 16; y += 5)
            for (int x = 0; x < 24; x += 7) {
                // Indices lie row by row, 24 to a row without padding: pixel (7, 5) is entry 5 x
                // 24 + 7 = 127.
                const TPaletteEntry& e = PreviewPalette[PreviewIndexImage.Index[size_t(y) * 24 + x]];
                EXPECT_EQ(editor->TestImage().pixel(x, y), qRgb(e.Red, e.Green, e.Blue)) << x << "," << y;
            }
        EXPECT_EQ(editor->p->size(), QSize(24, 16));
        editor->close();
    });
    // Should the lambda fail before close(), the modal loop would wait without end; after 20
    // seconds the watchdog reports a failure and closes the window.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        ADD_FAILURE() << "watchdog fired";
        if (auto* m = QApplication::activeModalWidget()) m->close();
    });
    watchdog.start(20000);
    ExecuteGmaEditor("/some/profile.icc");
    EXPECT_TRUE(seen);
    EXPECT_TRUE(opened.isNull()) << "freed when it closes";
}

}  // namespace
}  // namespace zk350
