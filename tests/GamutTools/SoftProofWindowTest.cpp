// The soft-proof window driven as a user would: print modes and quick
// buttons, thumbnails, picking on the preview, the pages and their controls,
// the files and prints of the Options page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QAbstractItemView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <filesystem>
#include <functional>
#include <set>

#include "Drivers/Dialogs/SpeedButton1.h"
#include "Drivers/Dialogs/Tfprintwiz.h"
#include "Platform/Paths.h"
#include "Drivers/Gamut/COLOR_CONVERSIONS.h"
#include "Drivers/Gamut/IMAGE_PREVIEW.h"
#include "Drivers/Gamut/PreviewImage.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/GamutTools/SoftProofModel.h"
#include "Drivers/GamutTools/TFGMAWINDOW.h"
#include "Drivers/GamutTools/TFPREVIEWGMA.h"
#include "Platform/Beep.h"
#include "Platform/Bitmap.h"
#include "Platform/MessageBox.h"
#include "Platform/PaintBox.h"
#include "Platform/ScrollBar.h"
#include "Platform/ShortString.h"
#include "Platform/WindowGrab.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

// GMA_3 differs from GMA_0 in the third number, 0.6 against 0.44, which the tests read back
// through Slider[2]. GMA_5 has a letter where that number belongs but a valid DESC, so it is
// listed and fails when chosen. The comment line, [Other] and the CR LF line ends are there to
// show that rewriting one section leaves the rest alone.
const char* kProfile =
    "[Profile Info]\r\nProfile_Desc=Small\r\n"
    "; kept as it is\r\n"
    "[GMA_0]\r\nDESC=Default\r\nRI#=0\r\nGMA=1,0.85,0.44,0.5,0.5,0.38,0\r\n"
    "[GMA_3]\r\nDESC=Photo\r\nRI#=3\r\nGMA=1,0.8,0.6,0.5,0.5,0.38,0\r\n"
    "[GMA_5]\r\nDESC=Broken\r\nRI#=9\r\nGMA=1,0.8,x,0.5,0.5,0.38,0\r\n"
    "[Other]\r\nKey=Value\r\n";

// Opens the soft-proof window on a small profile and a two-colour preview. Profile, preview and
// start set are put in place before the window is built, and boxes answers the message boxes and
// file choices the window asks for while recording them.
class SoftProofWindow : public ::testing::Test {
protected:
    void SetUp() override {
        folder = test::MakeTempFolder("softproof");
        profile = folder + "small.icc";
        test::WriteFileText(profile, kProfile);
        LoadProfileByName(profile, false, 0);
        // A preview of two colours: red left, blue right, 40 x 20.
        BitmapPtr image = MakeBitmap(40, 20, 24);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x) {
                // Blue is byte 0 and red byte 2. Columns 0 to 19 become red and 20 to 39 blue.
                uint8_t* px = RowOf(*image, y) + 3 * x;
                px[0] = x < 20 ? 0 : 255;
                px[2] = x < 20 ? 255 : 0;
            }
        SetPreviewImage(image.get());
        InitGMARecord(start);
        WriteShortString(start.Desc, "Start");
        window = std::make_unique<TFPREVIEWGMA>();
        window->SetGMA(start, false);
        window->show();
    }
    // Members are destroyed in reverse order, which would take boxes away before the window.
    // Resetting here closes the window while its message boxes are still answered.
    void TearDown() override { window.reset(); }

    TFPREVIEWGMA& w() { return *window; }

    std::string folder, profile;
    TGMASettings start{};
    std::unique_ptr<TFPREVIEWGMA> window;
    ScopedMessageResponder boxes;
};

TEST_F(SoftProofWindow, PrintModesAndQuickButtons) {
    // Entry 0 is the set in use; the profile's three named modes follow, the broken one included.
    ASSERT_EQ(w().COMBOGMA->count(), 4);
    EXPECT_EQ(w().COMBOGMA->itemText(0), "Start");
    EXPECT_EQ(w().COMBOGMA->itemText(1), "Default");
    EXPECT_EQ(w().COMBOGMA->itemText(2), "Photo");
    EXPECT_TRUE(w().dquick[0]->isEnabled());
    EXPECT_FALSE(w().dquick[1]->isEnabled());
    EXPECT_FALSE(w().dquick[2]->isEnabled());
    EXPECT_TRUE(w().dquick[3]->isEnabled());
    EXPECT_EQ(w().windowTitle(), "Soft Proof Virtual Printout Window V1.0");
    EXPECT_EQ(w().width(), 445) << "opens collapsed";
    EXPECT_TRUE(w().dnone->Down());

    w().dquick[3]->Click();
    EXPECT_EQ(ReadShortString(CurrentGMA.Desc), "Photo");
    // LoadedGMA is the copy that the reset buttons go back to, so choosing a mode must renew it
    // along with CurrentGMA.
    EXPECT_EQ(ReadShortString(LoadedGMA.Desc), "Photo");
    EXPECT_EQ(w().COMBOGMA->itemText(0), "Photo");
    EXPECT_EQ(w().StatusPanel[0]->text(), "Intent: 3 Photo");
    EXPECT_EQ(w().Slider[2]->value(), 60);

    w().COMBOGMAClick(1);
    EXPECT_EQ(ReadShortString(CurrentGMA.Desc), "Default");
    EXPECT_EQ(w().StatusPanel[0]->text(), "Intent: 0 Default");
    EXPECT_EQ(w().Slider[2]->value(), 44);
    EXPECT_EQ(w().SliderLabel[2]->text(), "44 %");

    // A damaged section: shown, and set, sliders and preview stay.
    const TGMASettings before = CurrentGMA;
    w().COMBOGMA->setCurrentIndex(3);
    // setCurrentIndex alone does not emit activated, which Qt keeps for a user's choice, so the
    // test sends it.
    emit w().COMBOGMA->activated(3);
    ASSERT_FALSE(boxes.Messages().empty());
    EXPECT_NE(boxes.Messages().back().text.find("not a valid number"), std::string::npos);
    EXPECT_EQ(0, std::memcmp(&before, &CurrentGMA, sizeof before));
    EXPECT_EQ(w().Slider[2]->value(), 44);

    // An intent without a name.
    TGMASettings odd = start;
    odd.RenderingIntent = 99;
    w().SetGMA(odd, false);
    EXPECT_EQ(w().StatusPanel[0]->text(), "Intent: 99");
}

TEST_F(SoftProofWindow, ThumbnailsAreNumberedAndTheOriginalIsUnmapped) {
    w().dquick[3]->Click();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(w().DGRAB->isEnabled());
        w().DGRABClick();
        // After a grab the button stays off until the preview is refreshed, so the loop has to
        // refresh before the next pass.
        EXPECT_FALSE(w().DGRAB->isEnabled());
        w().RefreshPreview();
    }
    ASSERT_EQ(GMAWindows.size(), 3u);
    EXPECT_EQ(GMAWindows[0]->Caption(), "Photo [0]");
    EXPECT_EQ(GMAWindows[1]->Caption(), "Photo [1]");
    EXPECT_EQ(GMAWindows[2]->Caption(), "Photo [2]");
    // The numbered name also becomes the working set's description. The next grab cuts the old
    // number off before adding its own, which gives "Photo [1]" and not "Photo [0] [1]".
    EXPECT_EQ(ReadShortString(CurrentGMA.Desc), "Photo [2]");
    EXPECT_TRUE(GMAWindows[0]->Small());

    w().SpeedButton1Click();
    ASSERT_EQ(GMAWindows.size(), 4u);
    EXPECT_EQ(GMAWindows[3]->Caption(), "Original");
    EXPECT_EQ(ReadShortString(GMAWindows[3]->GMA.Desc), "Original");
    EXPECT_EQ(GMAWindows[3]->GMA.Method, -1);
    EXPECT_FALSE(GMAWindows[3]->SpeedButton1->isEnabled());
    EXPECT_EQ(CurrentGMA.Method, 0) << "the set under edit keeps its method";

    // Closing the window frees the list and every thumbnail.
    w().Button2Click();
    EXPECT_TRUE(GMAWindows.empty());
    EXPECT_EQ(w().WindowList(), nullptr);
}

TEST_F(SoftProofWindow, PickingOnThePreview) {
    const QPoint origin = w().PreviewOrigin();
    // The 40 x 20 picture is centred in a 367 x 375 area, which puts its corner at (163, 177).
    EXPECT_EQ(origin, QPoint((367 - 40) / 2, (375 - 20) / 2));
    // The shadow is drawn right and below.
    const QRgb shadow = w().p->Pixel(origin.x() + 42, origin.y() + 10);
    EXPECT_EQ(qRed(shadow), 226);
    struct Case {
        QPoint at;
        bool selects;
        QColor expected;
    } cases[] = {{origin + QPoint(5, 5), true, QColor(255, 0, 0)},
                 {origin + QPoint(30, 19), true, QColor(0, 0, 255)},
                 {origin + QPoint(41, 5), false, {}},   // on the shadow
                 {origin + QPoint(-1, 5), false, {}},
                 {QPoint(1, 1), false, {}}};
    for (const Case& c : cases) {
        // A colour the picture does not contain is selected before each click; if it is still
        // selected afterwards, the click was ignored.
        w().SelectColor(QColor(10, 200, 10));
        QTest::mouseClick(w().p, Qt::LeftButton, {}, c.at);
        EXPECT_EQ(w().SelectedColour(), c.selects ? c.expected : QColor(10, 200, 10)) << c.at.x();
    }
}

TEST_F(SoftProofWindow, PagesAndWidths) {
    w().dcolor->Click();
    EXPECT_EQ(w().width(), 766);
    EXPECT_EQ(w().PageControl1->currentIndex(), 0);
    w().dimage->Click();
    EXPECT_EQ(w().PageControl1->currentIndex(), 1);
    w().dadvanced->Click();
    EXPECT_EQ(w().PageControl1->currentIndex(), 2);
    EXPECT_TRUE(w().dadvanced->Down());
    w().SpeedButton3->Click();
    EXPECT_EQ(w().width(), 445);
    EXPECT_TRUE(w().dnone->Down());

    // Method 2: no Image and colour pages, the window collapses.
    w().dcolor->Click();
    // The click above opened the window first, since a collapse from the closed state would prove
    // nothing.
    TGMASettings m2 = start;
    m2.Method = 2;
    w().SetGMA(m2, false);
    EXPECT_FALSE(w().dimage->isEnabled());
    EXPECT_FALSE(w().dcolor->isEnabled());
    EXPECT_EQ(w().width(), 445);
}

TEST_F(SoftProofWindow, ColourPage) {
    w().dcolorClick();
    w().SelectColor(QColor(255, 0, 0));
    // SelectedSector is a global that selecting a colour updates, so it is read after the call and
    // kept as the sector the next checks look at.
    const int s = SelectedSector;
    EXPECT_EQ(ReadShortString(CurrentGMA.Sectors[s].Name), "Red");
    EXPECT_TRUE(w().StatusPanel[2]->text().startsWith("RGB 255,0,0  Hue: "));
    EXPECT_TRUE(w().StatusPanel[2]->text().contains(QChar(0x00A8)));
    EXPECT_TRUE(w().StatusPanel[2]->text().contains("(Red)"));

    // The bar counts in hundredths: -35 is stored as -0.35 in Params[0] of the selected sector.
    // ScrollBar3 does the same for Params[6].
    w().ScrollBar2->setValue(-35);
    EXPECT_EQ(w().Label13->text(), "-0.35");
    EXPECT_DOUBLE_EQ(CurrentGMA.Sectors[s].Params[0], -0.35);
    w().ScrollBar2->setValue(98);
    // The step is 5: 98 + 5 stops at the bar's end of 100, and one step back gives 95.
    w().SpeedButton7Click();
    EXPECT_EQ(w().ScrollBar2->value(), 100);
    w().SpeedButton6Click();
    EXPECT_EQ(w().ScrollBar2->value(), 95);
    w().ScrollBar3->setValue(20);
    EXPECT_EQ(w().Label14->text(), "0.20");
    EXPECT_DOUBLE_EQ(CurrentGMA.Sectors[s].Params[6], 0.2);

    // Reset: a value too small for the slider to show is reset as well.
    w().ScrollBar2->setValue(0);
    // 0.004 rounds to position 0, where the bar already stands, so moving the bar to 0 would
    // change nothing. The reset has to write the stored value itself, and the neighbouring sector
    // shows that it does not spill over.
    CurrentGMA.Sectors[s].Params[0] = 0.004;
    const double other = CurrentGMA.Sectors[(s + 1) % 12].Params[0] = 0.5;
    w().SpeedButton8Click();
    EXPECT_EQ(CurrentGMA.Sectors[s].Params[0], 0.0);
    EXPECT_EQ(CurrentGMA.Sectors[s].Params[6], 0.0);
    EXPECT_EQ(CurrentGMA.Sectors[(s + 1) % 12].Params[0], other);

    // Patches: n x n cells of the boundary colours.
    for (int n : {2, 15}) {
        w().ScrollBar1->setValue(n);
        const QImage& grid = w().P1->Picture();
        std::set<QRgb> colours;
        // Samples the middle of each cell in the 113 px square. For n = 15 a cell is 7 px, so
        // column 1 is read at 7 + 3 = 10.
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                colours.insert(grid.pixel(113 * c / n + 113 / n / 2, 113 * r / n + 113 / n / 2));
        EXPECT_GE(colours.size(), size_t(n * n) / 2) << n;
    }
    // A click on a hue bar selects that sector's colour.
    QTest::mouseClick(w().P4, Qt::LeftButton, {}, QPoint(273 * 9 / 12 + 5, 10));
    // The 273 px bar has 12 equal parts; part 9 starts at 204, so x = 209 lies inside Blue.
    EXPECT_EQ(ReadShortString(CurrentGMA.Sectors[SelectedSector].Name), "Blue");
    EXPECT_EQ(w().HueBarHint(273 * 9 / 12 + 5), "Hue: Blue (263 Deg)");

    w().DSHOWGRAPHClick();
    ASSERT_NE(w().ColourGraph(), nullptr);
    EXPECT_TRUE(w().ColourGraph()->isVisible());
    EXPECT_EQ(w().ColourGraph()->SelectedHue, SelectedSector);
}

TEST_F(SoftProofWindow, ImagePageSlidersResetsAndNudges) {
    w().dquick[0]->Click();  // Default: contrast 0.44, gamma 0.38
    w().dimageClick();
    EXPECT_EQ(w().Slider[2]->value(), 44);
    EXPECT_EQ(w().Slider[5]->value(), 38);
    EXPECT_EQ(w().SliderLabel[5]->text(), "82 %");
    EXPECT_EQ(w().Label25->text(), "4%");
    w().ScrollBar4->setValue(5);
    w().ScrollBar4->setValue(4);
    EXPECT_EQ(w().Label25->text(), "4 %");
    ScopedBeepRecorder beeps;
    // One step is the 4 set in ScrollBar4: 44 - 4 = 40, without a beep. From 98 the step would
    // pass 100, so it stops there and beeps, and pressing again at the limit beeps once more.
    w().Less[2]->Click();
    EXPECT_EQ(w().Slider[2]->value(), 40);
    EXPECT_DOUBLE_EQ(CurrentGMA.Global[2], 0.40);
    EXPECT_EQ(beeps.Count(), 0);
    w().Slider[2]->setValue(98);
    w().More[2]->Click();
    EXPECT_EQ(w().Slider[2]->value(), 100);
    EXPECT_EQ(beeps.Count(), 1);
    w().More[2]->Click();
    EXPECT_EQ(beeps.Count(), 2);
    EXPECT_EQ(beeps.Types().back(), 0x00FFFFFFu);
    w().Reset[2]->Click();
    EXPECT_DOUBLE_EQ(CurrentGMA.Global[2], 0.44) << "the set as last loaded";
    EXPECT_EQ(w().Slider[2]->value(), 44);
    // Gamma 0 shows 50 (100 %).
    TGMASettings g0 = start;
    g0.Global[5] = 0;
    w().SetGMA(g0, false);
    EXPECT_EQ(w().Slider[5]->value(), 50);
    EXPECT_EQ(w().SliderLabel[5]->text(), "100 %");
    EXPECT_DOUBLE_EQ(CurrentGMA.Global[5], 0.5);
    // Values that are no numbers or far too large reach no integer.
    TGMASettings bad = start;
    bad.Global[1] = std::nan("");
    bad.Global[2] = 1e308;
    bad.Sectors[0].Params[0] = -1e308;
    bad.Sectors[1].Angle = std::nan("");
    w().SetGMA(bad, false);
    EXPECT_EQ(w().Slider[1]->value(), 0);
    EXPECT_EQ(w().Slider[2]->value(), 100);
    // x = 22 + 3 falls in the second sector, whose angle is no number and is shown as 0 degrees.
    EXPECT_EQ(w().HueBarHint(273 * 1 / 12 + 3), "Hue: Red (0 Deg)");
}

TEST_F(SoftProofWindow, GamutPreviewShading) {
    // Near-white greys serve as marks: 252 is replaced by the full colour of its place, 253 by
    // three parts colour and one part white, while 254 and 255 stay.
    QImage image(9, 4, QImage::Format_RGB32);
    image.fill(qRgb(255, 255, 255));
    image.setPixel(7, 1, qRgb(253, 253, 253));
    image.setPixel(1, 2, qRgb(252, 252, 252));
    image.setPixel(5, 3, qRgb(254, 254, 254));
    SelectedHueDegrees = 90;
    w().ShadeGamutPreview(image);
    int32_t R, G, B;
    // Height gives lightness, and the distance from the middle column, 9 / 2 = 4, gives chroma
    // along the selected hue. Pixel (7, 1) of the 9 x 4 image has lightness 100 * 3 / 4 = 75 and
    // chroma 3 * 50 = 150. Pixel (1, 2) lies left of the middle, so its chroma is negative and
    // points to the opposite hue.
    JabToRGB(100.0 * 3 / 4, (7 - 4) * 200.0 / 4 * std::cos(M_PI / 2), (7 - 4) * 200.0 / 4 * std::sin(M_PI / 2), R, G, B);
    EXPECT_EQ(image.pixel(7, 1), qRgb((3 * R + 255) / 4, (3 * G + 255) / 4, (3 * B + 255) / 4));
    JabToRGB(100.0 * 2 / 4, (1 - 4) * 200.0 / 4 * std::cos(M_PI / 2), (1 - 4) * 200.0 / 4 * std::sin(M_PI / 2), R, G, B);
    EXPECT_EQ(image.pixel(1, 2), qRgb(R, G, B));
    EXPECT_EQ(image.pixel(5, 3), qRgb(254, 254, 254));
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));

    // On the Options page the painted preview carries both tints.
    w().dadvancedClick();
    w().SelectColor(QColor(200, 40, 40));
    EXPECT_TRUE(w().Label29->text().startsWith("Hue Angle: "));
    EXPECT_TRUE(w().Label29->text().endsWith(" Deg."));
    const QImage& plane = w().P8->Picture();
    int grey = 0;
    for (int y = 0; y < plane.height(); ++y)
        for (int x = 0; x < plane.width(); ++x) {
            const QRgb c = plane.pixel(x, y) & 0xFFFFFF;
            grey += c == 0xFDFDFD || c == 0xFCFCFC;
        }
    EXPECT_EQ(grey, 0) << "every slice pixel is shaded";
}

TEST_F(SoftProofWindow, MakeDefaultWritesOnlyOnYes) {
    w().dquick[3]->Click();
    // The tuned value must go into GMA_0 while GMA_3, the mode it came from, keeps its 0.6.
    w().Slider[2]->setValue(70);
    for (MsgResult answer : {MsgResult::No, MsgResult::Cancel}) {
        boxes.Then(answer);
        w().SpeedButton5Click();
        EXPECT_EQ(test::ReadFileText(profile), kProfile);
    }
    boxes.Then(MsgResult::Yes);
    w().SpeedButton5Click();
    const std::string written = test::ReadFileText(profile);
    // GMA_0 takes over the description and intent as well as the numbers, now written with four
    // decimals.
    EXPECT_NE(written.find("[GMA_0]\r\nDESC=Photo\r\nRI#=3\r\nGMA=1.0000,0.8000,0.7000,"), std::string::npos);
    // The rest of the file is as it was.
    EXPECT_EQ(written.substr(0, written.find("[GMA_0]")), std::string(kProfile).substr(0, std::string(kProfile).find("[GMA_0]")));
    EXPECT_NE(written.find("[GMA_3]\r\nDESC=Photo\r\nRI#=3\r\nGMA=1,0.8,0.6,0.5,0.5,0.38,0\r\n[GMA_5]"), std::string::npos);
    EXPECT_NE(written.find("[Other]\r\nKey=Value\r\n"), std::string::npos);
}

TEST_F(SoftProofWindow, SaveAndOpenGma) {
    w().dquick[3]->Click();
    w().Slider[3]->setValue(12);
    boxes.ThenChoose(folder + "Summer.gma");
    w().SpeedButton10Click();
    // Saving renames the working set after the chosen file, extension included.
    EXPECT_EQ(ReadShortString(CurrentGMA.Desc), "Summer.gma");
    // Loading Default overwrites the tuned 0.12 with 0.5, so the 0.12 seen later must come from
    // the file.
    w().dquick[0]->Click();
    EXPECT_DOUBLE_EQ(CurrentGMA.Global[3], 0.5);
    boxes.ThenChoose(folder + "Summer.gma");
    w().SpeedButton9Click();
    EXPECT_EQ(ReadShortString(CurrentGMA.Desc), "Summer.gma");
    EXPECT_DOUBLE_EQ(CurrentGMA.Global[3], 0.12);
    EXPECT_EQ(w().Slider[3]->value(), 12);
    EXPECT_TRUE(w().DGRAB->isEnabled());
    // A damaged file is shown and changes nothing.
    test::WriteFileText(folder + "bad.gma", "[GMA WINDOWS]\nPROFILENAME=small.icc\nCOUNT=1\n[GMW_0]\nGMA=1,x,1,1,1,1,0\n");
    const TGMASettings before = CurrentGMA;
    boxes.ThenChoose(folder + "bad.gma");
    w().SpeedButton9Click();
    EXPECT_EQ(0, std::memcmp(&before, &CurrentGMA, sizeof before));
}

TEST_F(SoftProofWindow, ThumbnailPrintKeepsTheTunedSet) {
    // Static, so that the lambda given to PrintCallback can reach them without captures. The
    // values outlive the test body, which is why they are set to 0 on entry for a repeated run.
    static int dpi = 0;
    static int events = 0;
    dpi = events = 0;
    PrintCallback = [](int32_t event, ZkBitmap*, int32_t x, int32_t) {
        ++events;
        dpi = x;
        // A print loads the profile again.
        LoadProfileByName(ProfileFileName, false, 0);
    };
    BitmapPtr wide = MakeBitmap(320, 10, 24);
    SetPreviewImage(wide.get());
    w().dquick[3]->Click();
    w().Slider[2]->setValue(71);
    // The print callback above puts the profile's own set over CurrentGMA; the window has to keep
    // the tuned set, with 0.71, and put it back afterwards.
    const TGMASettings tuned = CurrentGMA;
    boxes.Then(MsgResult::No);
    w().dprintminiClick();
    EXPECT_EQ(events, 0);
    boxes.Then(MsgResult::Yes);
    w().dprintminiClick();
    EXPECT_EQ(events, 1);
    EXPECT_EQ(dpi, 163);
    EXPECT_FALSE(QApplication::clipboard()->image().isNull());
    EXPECT_EQ(0, std::memcmp(&tuned, &CurrentGMA, sizeof tuned));
}

TEST_F(SoftProofWindow, SamplesGoThroughTheWizardsOpener) {
    std::string text = kProfile;
    // Cuts the damaged mode out, so that Add All meets two good modes and the expected count is 2.
    text.erase(text.find("[GMA_5]"), text.find("[Other]") - text.find("[GMA_5]"));
    test::WriteFileText(profile, text);
    w().LoadPrintModes();
    w().dquick[3]->Click();
    static int prints = 0;
    prints = 0;
    PrintCallback = [](int32_t, ZkBitmap*, int32_t, int32_t) {
        ++prints;
        LoadProfileByName(ProfileFileName, false, 0);
    };
    std::vector<std::string> descs;
    std::string listName;
    // Add All lets events through before the wizard opens: wait for it.
    std::function<void()> drive = [&] {
        auto* wizard = qobject_cast<Tfprintwiz*>(QApplication::activeModalWidget());
        // DPRINTClick blocks in the wizard's modal loop, so the wizard is driven from timers. The
        // cast gives null while no modal window, or another kind, is active, and the function then
        // tries again in 10 ms.
        if (!wizard) {
            QTimer::singleShot(10, drive);
            return;
        }
        for (const TGMASettings* g : wizard->Windows) descs.push_back(ReadShortString(g->Desc));
        listName = wizard->GmwFileName;
        EXPECT_EQ(wizard->WindowCount, 2);
        for (int i = 0; i < 4; ++i) wizard->dnext->click();
        wizard->dprint->click();
    };
    QTimer::singleShot(0, drive);
    // Without this, a wizard that failed to close would hold the test for ever; after 20 seconds
    // the failure is recorded and the window closed.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        ADD_FAILURE() << "the wizard stayed open";
        if (auto* m = QApplication::activeModalWidget()) m->close();
    });
    watchdog.start(20000);
    // No thumbnails yet: Add All makes one for every print mode first.
    w().DPRINTClick();
    EXPECT_EQ(descs, (std::vector<std::string>{"Default [0]", "Photo [1]"}));
    // A name such as GMW0001.GMW has 11 characters; the check also keeps the size() - 4 below from
    // going under zero.
    ASSERT_GE(listName.size(), 11u);
    EXPECT_EQ(listName.substr(0, HostFolder().size()), HostFolder());
    EXPECT_EQ(listName.substr(listName.size() - 4), ".GMW");
    EXPECT_EQ(prints, 1);
    EXPECT_TRUE(std::filesystem::exists(listName)) << "saved after the print";
    std::filesystem::remove(listName);
    // The window goes on with the set it had before the print.
    EXPECT_EQ(ReadShortString(CurrentGMA.Desc), "Photo [1]");
    // The print callback loaded the profile again, so the description above and this 0.6 show that
    // the set was restored.
    EXPECT_DOUBLE_EQ(CurrentGMA.Global[2], 0.6);
}

// Advanced: the warning's Yes ends it; No opens the editor, and after it the
// window shows the profile's GMA_0 as loaded again.
TEST_F(SoftProofWindow, AdvancedOpensTheEditorAndReloads) {
    w().dquick[3]->Click();
    boxes.Then(MsgResult::Yes);
    w().SpeedButton11Click();
    EXPECT_EQ(ReadShortString(CurrentGMA.Desc), "Photo");

    bool editorShown = false;
    // Queued before the click, this runs inside the editor's own event loop, since the click does
    // not return until the editor is closed.
    QTimer::singleShot(0, [&] {
        QWidget* editor = QApplication::activeModalWidget();
        ASSERT_NE(editor, nullptr);
        editorShown = editor->windowTitle() == "Gamut Mapping Editor V1.0";
        editor->close();
    });
    boxes.Then(MsgResult::No);
    w().SpeedButton11Click();
    EXPECT_TRUE(editorShown);
    EXPECT_EQ(ProfileFileName, profile);
    EXPECT_EQ(ReadShortString(CurrentGMA.Desc), "Default");
    EXPECT_EQ(ReadShortString(LoadedGMA.Desc), "Default");
    EXPECT_EQ(w().COMBOGMA->itemText(0), "Default");
    EXPECT_EQ(w().labelgmadesc->text(), "Default");
    EXPECT_EQ(w().Slider[2]->value(), 44);
    EXPECT_TRUE(w().DGRAB->isEnabled());
}

// Pictures for a reviewer: the collapsed window, each page, the print-mode
// list dropped down and thumbnails in the list.
TEST_F(SoftProofWindow, PicturesOnRequest) {
    // The window was built on the small test profile, so its mode list has to be read again after
    // another profile is loaded.
    LoadProfileByName(ZK350_SAMPLE_PROFILE, false, 0);
    w().LoadPrintModes();
    BitmapPtr chart = MakeTestChart();
    SetPreviewImage(chart.get());
    w().SetGMA(start, false);
    w().dquick[3]->Click();
    QApplication::processEvents();
    GrabWindowOnRequest(&w(), "softproof-collapsed");
    w().SelectColor(QColor(200, 60, 40));
    w().DrawPatches();
    const char* pages[3] = {"softproof-colour", "softproof-image", "softproof-options"};
    TSpeedButton1* buttons[3] = {w().dcolor, w().dimage, w().dadvanced};
    for (int i = 0; i < 3; ++i) {
        buttons[i]->Click();
        QApplication::processEvents();
        GrabWindowOnRequest(&w(), pages[i]);
    }
    w().DGRABClick();
    w().SpeedButton1Click();
    QApplication::processEvents();
    GrabWindowOnRequest(w().WindowList(), "softproof-thumbnails");
    if (GrabFolder().isEmpty()) return;  // a headless platform cannot drop a list down
    w().COMBOGMA->showPopup();
    QApplication::processEvents();
    GrabWindowOnRequest(w().COMBOGMA->view()->window(), "softproof-print-modes");
    w().COMBOGMA->hidePopup();
}

}  // namespace
}  // namespace zk350
