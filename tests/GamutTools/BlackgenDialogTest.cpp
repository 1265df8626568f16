// The black-generation dialog: its numbers and graph apart from the window,
// and the window itself driven headless through its controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <functional>

#include "Drivers/Gamut/InkPipeline.h"
#include "Drivers/GamutTools/BlackgenDialogModel.h"
#include "Drivers/GamutTools/Tfblackgen.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Platform/WindowGrab.h"

namespace zk350 {
namespace {

TEST(BlackgenDialogModel, PresetItemsInkLimitAndStatusText) {
    const int32_t presetOfItem[][2] = {{0, -1}, {1, 2}, {2, 4}, {3, 3}, {4, 1}, {5, 0}, {6, -1}, {-1, -1}};
    for (const auto& c : presetOfItem) EXPECT_EQ(GcrPresetOfItem(c[0]), c[1]) << c[0];
    // Each item's label is the label of the preset it names.
    EXPECT_STREQ(kGcrDialogPresetItems[2], "No BG ( K only)");
    EXPECT_EQ(GcrPresets[GcrPresetOfItem(2)].Effect, 0.0);
    EXPECT_EQ(GcrPresets[GcrPresetOfItem(5)].FullAt, 0.0);

    EXPECT_DOUBLE_EQ(InkLimitPercent(255), 100.0);
    EXPECT_DOUBLE_EQ(InkLimitPercent(1020), 400.0);
    EXPECT_EQ(InkLimitFromPercent(200), 510);
    EXPECT_EQ(InkLimitFromPercent(100), 255);
    EXPECT_EQ(InkLimitFromPercent(400), 1020);
    for (int32_t limit = 255; limit <= 1020; ++limit)
        EXPECT_EQ(InkLimitFromPercent(std::nearbyint(InkLimitPercent(limit) * 10) / 10), limit)
            << "a limit shown to one decimal is stored back unchanged: " << limit;

    EXPECT_EQ(GcrGraphStatusText(0, 0), "Black Channel Value: 100.00%  Ink Value: 100.00%");
    EXPECT_EQ(GcrGraphStatusText(255, 128), "Black Channel Value: 0.00%  Ink Value: 49.80%");
    EXPECT_NE(BlueAreaHint().find("black ink.\r\n \r\nThere is no"), std::string::npos);
    EXPECT_EQ(YellowAreaHint().rfind("of CMY combinations."), YellowAreaHint().size() - 20);
}

TEST(BlackgenDialogModel, GraphOfTheRecord) {
    const TGcrSettings identity{0, 0.5, 1, 1, 1020, 1};
    GcrDialogGraph g = MakeGcrDialogGraph(identity);
    EXPECT_EQ(g.BeginX, 0);  // the light-cyan area is empty
    EXPECT_EQ(g.FullX, 255);
    EXPECT_EQ(g.EffectTop, 0);
    ASSERT_EQ(g.Curve.size(), 257u);
    EXPECT_EQ(g.Curve[0], (GraphPoint{0, 0}));
    EXPECT_EQ(g.Curve[1], (GraphPoint{0, 255}));  // down the left edge first
    EXPECT_EQ(g.Curve[129], (GraphPoint{128, 127}));
    EXPECT_EQ(g.Curve[256], (GraphPoint{255, 0}));

    // No black generation: cyan, magenta and yellow stay at 0, black follows the grey.
    g = MakeGcrDialogGraph(GcrPresets[4]);
    for (int n = 0; n < 3; ++n)
        for (const GraphPoint& p : g.Inks[n]) ASSERT_EQ(p.y, 255) << n;
    for (const GraphPoint& p : g.Inks[3]) ASSERT_EQ(p.y, p.x);
    EXPECT_EQ(g.BeginX, 255);
    EXPECT_EQ(g.EffectTop, 255);

    // Standard: begins at round(255 x 0.4) = 102, full at round(255 x 0.7) = 178.
    g = MakeGcrDialogGraph(GcrPresets[2]);
    EXPECT_EQ(g.BeginX, 102);
    EXPECT_EQ(g.FullX, 178);
    EXPECT_EQ(g.Curve[1 + 102].y, 255);
    EXPECT_EQ(g.Curve[1 + 200].y, 0);
    for (int n = 0; n < 4; ++n) EXPECT_EQ(g.Inks[n].size(), 256u);
}

// With identity tables black generation rebuilds a black amount k as k of
// cyan, magenta and yellow and leaves no black ink: each preset's curve shows
// in where the colour inks rise and the black ink falls.
TEST(BlackgenDialogModel, InkCurvesOfThePresetsThatGenerateBlack) {
    SetIdentityInkTables();
    struct Point {
        int j, colourY, blackY;
    };
    const struct Case {
        const char* what;
        int preset;
        std::vector<Point> points;
    } cases[] = {
        // Total: every black is rebuilt: colour as dark as the grey, no black ink.
        {"Total", kGcrPresetTotal, {{0, 0, 255}, {100, 100, 255}, {254, 254, 255}}},
        // Standard: darks below 0.4 stay black ink, lights from 0.7 on are all colour.
        {"Standard", kGcrPresetStandard, {{0, 255, 0}, {51, 255, 51}, {102, 255, 102},
                                          {179, 179, 255}, {204, 204, 255}, {255, 255, 255}}},
        // Light: from 0.8 on 0.6 of the black is rebuilt (the curve's effect).
        {"Light", kGcrPresetLight, {{51, 255, 51}, {204, 255 - 31, 204 + 31}}},
    };
    for (const Case& c : cases) {
        const GcrDialogGraph g = MakeGcrDialogGraph(GcrPresets[c.preset]);
        for (const Point& p : c.points) {
            for (int n = 0; n < 3; ++n)
                EXPECT_EQ(g.Inks[n][p.j], (GraphPoint{p.j, p.colourY})) << c.what << " ink " << n << " at " << p.j;
            EXPECT_EQ(g.Inks[3][p.j], (GraphPoint{p.j, p.blackY})) << c.what << " black at " << p.j;
        }
    }
    FreeInkTables();
}

// Runs the dialog with `drive` called once it is shown; the watchdog rejects
// it so a failure cannot hang the run.
bool RunDialog(const std::function<void(Tfblackgen&)>& drive) {
    bool driven = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<Tfblackgen*>(QApplication::activeModalWidget());
        if (!d) {
            ADD_FAILURE() << "no dialog";
            return;
        }
        driven = true;
        drive(*d);
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        ADD_FAILURE() << "watchdog fired";
        if (auto* m = QApplication::activeModalWidget()) m->close();
    });
    watchdog.start(20000);
    const bool accepted = ExecuteGcrDialog();
    EXPECT_TRUE(driven);
    return accepted;
}

void Choose(QComboBox* combo, int item) {
    // As the keyboard does it: each Down moves to the next item and activates it.
    combo->setFocus();
    if (combo->currentIndex() > item) combo->setCurrentIndex(-1);
    while (combo->currentIndex() < item) QTest::keyClick(combo, Qt::Key_Down);
}

class BlackgenDialog : public ::testing::Test {
protected:
    void SetUp() override { CurrentGcr = opening; }
    const TGcrSettings opening{0.125, 0.5, 0.875, 0.75, 714, 0};
};

TEST_F(BlackgenDialog, OpensWithTheWorkingRecordAndItsCaptions) {
    RunDialog([&](Tfblackgen& d) {
        EXPECT_EQ(d.windowTitle(), "Black Generation Options");
        EXPECT_EQ(d.size(), QSize(546, 317));
        EXPECT_DOUBLE_EQ(d.rxx1->value(), 0.125);
        EXPECT_DOUBLE_EQ(d.RXY1->value(), 0.5);
        EXPECT_DOUBLE_EQ(d.rxx2->value(), 0.875);
        EXPECT_DOUBLE_EQ(d.rxy2->value(), 0.75);
        EXPECT_DOUBLE_EQ(d.RXMAXINK->value(), 280.0);
        EXPECT_EQ(d.ComboBox1->currentIndex(), -1);
        EXPECT_EQ(d.ComboBox1->count(), 6);
        EXPECT_EQ(d.StatusBar1->currentMessage(), "Black Generation Module V1.0");
        EXPECT_TRUE(d.Button3->isDefault());
        EXPECT_TRUE(d.Shape1->toolTip().startsWith("The blue area of the graph represents"));
        QTest::mouseMove(d.p, QPoint(51, 102));
        EXPECT_EQ(d.StatusBar1->currentMessage(), "Black Channel Value: 80.00%  Ink Value: 60.00%");
        GrabWindowOnRequest(&d, "blackgen-dialog");
        d.Button4->click();
    });
    EXPECT_EQ(0, std::memcmp(&CurrentGcr, &opening, sizeof opening));
}

TEST_F(BlackgenDialog, EditsTheRecordAtOnceAndAcceptKeepsThem) {
    const bool accepted = RunDialog([&](Tfblackgen& d) {
        Choose(d.ComboBox1, 1);  // Standard Mode
        EXPECT_EQ(d.ComboBox1->currentIndex(), 1);
        d.rxx1->setValue(0.3);
        EXPECT_EQ(d.ComboBox1->currentIndex(), -1) << "a change clears the preset";
        EXPECT_EQ(CurrentGcr.BeginAt, 0.3);
        d.RXMAXINK->setValue(200);
        EXPECT_EQ(CurrentGcr.InkLimit, 510);
        GrabWindowOnRequest(&d, "blackgen-dialog-edited");
        d.Button3->click();
    });
    EXPECT_TRUE(accepted);
    const TGcrSettings standard = GcrPresets[2];
    EXPECT_EQ(CurrentGcr.BeginAt, 0.3);
    EXPECT_EQ(CurrentGcr.Smoothing, standard.Smoothing);
    EXPECT_EQ(CurrentGcr.FullAt, standard.FullAt);
    EXPECT_EQ(CurrentGcr.Effect, standard.Effect);
    EXPECT_EQ(CurrentGcr.Mode, 1) << "a preset is copied whole, mode included";
    EXPECT_EQ(CurrentGcr.InkLimit, 510);
}

TEST_F(BlackgenDialog, PresetsKeepTheInkLimitResetBringsBackTheWholeRecord) {
    RunDialog([&](Tfblackgen& d) {
        d.RXMAXINK->setValue(300);
        Choose(d.ComboBox1, 5);  // Total BG
        EXPECT_EQ(CurrentGcr.FullAt, 0.0);
        EXPECT_EQ(CurrentGcr.InkLimit, 765);
        EXPECT_DOUBLE_EQ(d.RXMAXINK->value(), 300.0);
        EXPECT_DOUBLE_EQ(d.rxx2->value(), 0.0);
        Choose(d.ComboBox1, 0);  // Current Settings: the record at opening, this ink limit
        EXPECT_EQ(CurrentGcr.BeginAt, opening.BeginAt);
        EXPECT_EQ(CurrentGcr.Mode, opening.Mode);
        EXPECT_EQ(CurrentGcr.InkLimit, 765);
        d.rxy2->setValue(0.1);
        d.Button2->click();  // Reset
        EXPECT_EQ(0, std::memcmp(&CurrentGcr, &opening, sizeof opening));
        EXPECT_DOUBLE_EQ(d.RXMAXINK->value(), 280.0);
        EXPECT_DOUBLE_EQ(d.rxy2->value(), 0.75);
        d.rxy2->setValue(0.2);
        d.Button4->click();
    });
    EXPECT_EQ(0, std::memcmp(&CurrentGcr, &opening, sizeof opening)) << "Cancel restores";
}

TEST_F(BlackgenDialog, EscapeAndTheCloseButtonCancel) {
    for (bool escape : {true, false}) {
        CurrentGcr = opening;
        const bool accepted = RunDialog([&](Tfblackgen& d) {
            d.rxx1->setValue(0.9);
            if (escape)
                QTest::keyClick(&d, Qt::Key_Escape);
            else
                d.close();
        });
        EXPECT_FALSE(accepted);
        EXPECT_EQ(0, std::memcmp(&CurrentGcr, &opening, sizeof opening));
    }
}

}  // namespace
}  // namespace zk350
