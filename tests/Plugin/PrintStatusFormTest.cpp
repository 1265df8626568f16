// The print status window, driven headless as a user would: refresh, Pause, Abort,
// the close box, the preview, the separation view and the coverage.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTemporaryDir>
#include <QTimer>
#include <QFile>
#include <QTabBar>
#include <QScreen>

#include <cstring>
#include <memory>

#include "Drivers/Gamut/InkPipeline.h"
#include "Drivers/Plugin/JobSettings.h"
#include "Drivers/Plugin/PrintStatusForm.h"
#include "Drivers/Plugin/RowSeparation.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/MessageBox.h"
#include "Platform/ShortString.h"
#include "Platform/Spooler.h"
#include "zk350/plugin.h"

namespace zk350 {
namespace {

// The fixture shares its name with the function that returns the open window, so that function is
// called with its namespace, zk350::StatusWindow().
class StatusWindow : public ::testing::Test {
protected:
    // The standard job is 7200 x 1000 dots at 720 dpi with ink set 0 and four ink rows. Tests
    // change single fields from here, and those the window reads on opening must be set before
    // Open().
    void SetUp() override {
        SetIdentityInkTables();
        PluginSettings.InkSet = 0;
        JobSettings = TJobSettings{};
        JobSettings.XDpi = 720;
        JobSettings.YDpi = 720;
        JobSettings.OutputWidth = 7200;
        JobSettings.OutputHeight = 1000;
        JobSettings.Copies = 1;
        JobSettings.PageCounter = 1;
        JobSettings.StartTick = TickCount();
        WriteShortString(JobSettings.JobName, "ramps");
        WriteShortString(JobSettings.StageText, "Printing...");
        AllocRowBuffers(300, 4, 100);  // preview 210 x 70
    }
    // The window goes first, ahead of the buffers and tables behind its pictures. Several tests
    // have closed it already, so closing must also work with no window open.
    void TearDown() override {
        CloseStatusWindow();
        FreeRowBuffers();
        FreeInkTables();
    }
    // The reference is good until CloseStatusWindow or the end of the job; the window belongs to
    // the module, not to the test.
    Tprintstatusform& Open() {
        OpenStatusWindow();
        EXPECT_NE(zk350::StatusWindow(), nullptr);
        return *zk350::StatusWindow();
    }
    // Zero as the next due time makes the refresh due at once, where a plain UpdateStatusWindow
    // may still be inside its 250 ms wait.
    static void Refresh() {
        NextStatusRefresh = 0;
        UpdateStatusWindow();
    }
    static std::string Txt(const QLabel* l) { return l->text().toStdString(); }
    static QRgb Pixel(const QImage& image, int x, int y) { return image.pixel(x, y); }
};

TEST_F(StatusWindow, OpenShowsTheJob) {
    // A second top-level window has to exist before the status window opens, or there would be
    // nothing to see disabled and enabled again.
    QWidget host;
    host.show();
    Tprintstatusform& f = Open();
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(f.windowFlags() & Qt::Tool);
    EXPECT_EQ(f.windowTitle().toStdString(), "Printer Status...");
    EXPECT_FALSE(host.isEnabled());  // every other window is disabled while it is open
    EXPECT_EQ(Txt(f.label_printername), "Quarnel_ZK350");
    EXPECT_EQ(Txt(f.Label4), "Quarnel_ZK350");
    // 7200 / 720 = 10.00 and 1000 / 720 = 1.389, shown as 1.39.
    EXPECT_EQ(Txt(f.label_jobsize), "10.00 x 1.39 in.");
    EXPECT_EQ(Txt(f.label_res), "720 x 720 dpi.");
    EXPECT_EQ(f.imagePreview->Picture.size(), QSize(210, 70));
    EXPECT_EQ(f.imagesep->Picture.size(), QSize(210, 70));
    EXPECT_EQ(Pixel(f.imagePreview->Picture, 5, 5), qRgb(240, 240, 240));
    EXPECT_TRUE(f.RadioButtons[3]->isChecked());  // "Black"
    EXPECT_TRUE(f.SpeedButton2->isChecked());
    EXPECT_EQ(f.PageControl1->tabText(3).toStdString(), "Ink Coverage");

    OpenStatusWindow();  // already open: the same window
    EXPECT_EQ(zk350::StatusWindow(), &f);

    CloseStatusWindow();
    EXPECT_EQ(zk350::StatusWindow(), nullptr);
    EXPECT_TRUE(host.isEnabled());
}

TEST_F(StatusWindow, ExtraInkButtonsFollowTheInkSet) {
    struct Case {
        int32_t inkSet;
        bool orangeGreen, redBlue;
    } cases[] = {{0, false, false}, {2, false, false}, {4, false, false}, {1, true, false},
                 {3, true, false},  {5, true, true},   {7, true, true}};
    for (const Case& c : cases) {
        // Set before opening, with a new window for each case, because the buttons are checked as
        // they stand right after opening.
        PluginSettings.InkSet = c.inkSet;
        Tprintstatusform& f = Open();
        EXPECT_EQ(f.RadioButtons[4]->isEnabled(), c.orangeGreen) << c.inkSet;
        EXPECT_EQ(f.RadioButtons[5]->isEnabled(), c.orangeGreen) << c.inkSet;
        EXPECT_EQ(f.RadioButtons[6]->isEnabled(), c.redBlue) << c.inkSet;
        EXPECT_EQ(f.RadioButtons[7]->isEnabled(), c.redBlue) << c.inkSet;
        CloseStatusWindow();
    }
}

TEST_F(StatusWindow, RefreshAtMostEveryQuarterSecond) {
    Tprintstatusform& f = Open();
    JobSettings.CurrentRow = 100;
    Refresh();
    EXPECT_EQ(Txt(f.label_scanline), "100 / 1000");
    EXPECT_EQ(f.ProgressBar1->value(), 10);
    JobSettings.CurrentRow = 200;
    // Called directly, since the helper would clear the due time that this step is about.
    UpdateStatusWindow();  // within 250 ms: nothing changes
    EXPECT_EQ(Txt(f.label_scanline), "100 / 1000");
    Refresh();
    EXPECT_EQ(Txt(f.label_scanline), "200 / 1000");
    EXPECT_EQ(Txt(f.label_stage), "Printing...");
    EXPECT_EQ(Txt(f.label_jobname), "ramps");
}

TEST_F(StatusWindow, TimesSizesAndRates) {
    Tprintstatusform& f = Open();
    // A finished job after 125 s: 100 %, total S / 1.001 with its seconds to tens.
    JobSettings.StartTick = TickCount() - 125000;
    // A job that is over shows 100 % whatever its row; CurrentRow is still 0 here.
    JobSettings.Status = 1;
    JobSettings.BytesSent = 1048576;
    JobSettings.PageNumber = 3;
    Refresh();
    EXPECT_EQ(f.ProgressBar1->value(), 100);
    EXPECT_EQ(f.Gauge1->Progress(), 100);
    EXPECT_EQ(f.Gauge2->Progress(), 100);
    EXPECT_EQ(Txt(f.label_elapsed), "2:05");
    // 125 / 1.001 is about 124.9 s, or 2:04, and to tens of seconds that is 2:00. The total may
    // therefore come out below the elapsed time, and the remaining time still shows 0:05.
    EXPECT_EQ(Txt(f.label_totaltime), "2:00");
    EXPECT_EQ(Txt(f.label_remaining), "0:05");
    EXPECT_EQ(Txt(f.label_sent), "1024.00 Kb");
    // The file size is projected with the same divisor as the time: 1024 Kb / 1.001 = 1022.98 Kb.
    EXPECT_EQ(f.StatusPanel0->text().toStdString(),
              "Status:  Page 3   Time: 2:05   Remaining: 0:05   File Size: 1022.98 Kb");
    // One byte over 1048576 changes the unit; exactly 1048576 was still shown in Kb above.
    JobSettings.BytesSent = 1048577;
    Refresh();
    EXPECT_EQ(Txt(f.label_sent), "1.00 Mb");
    EXPECT_FALSE(f.gifani->Running());  // the job is over

    // No time elapsed: the speeds divide by one second.
    JobSettings = TJobSettings{};
    JobSettings.XDpi = JobSettings.YDpi = 720;
    JobSettings.OutputWidth = 7200;
    JobSettings.OutputHeight = 1440;
    JobSettings.Copies = 1;
    JobSettings.CurrentRow = 720;
    JobSettings.StartTick = TickCount();
    Refresh();
    // 720 rows at 720 dpi make 1 inch in the assumed second, and 3600 in x 0.0254 = 91.44 m in an
    // hour.
    EXPECT_EQ(Txt(f.label_throughput), "1.00 in/sec. 91.44 m/hr.");
    // The job is 7200 / 720 = 10 in wide, so 10 sq.in a second; 36000 sq.in x 0.00064516 = 23.23
    // sq.m an hour.
    EXPECT_EQ(Txt(f.label_speed), "10.00 sq.in/sec. 23.23 sq.m/hr.");
    EXPECT_EQ(f.ProgressBar1->value(), 50);
    EXPECT_TRUE(f.gifani->Running());

    // A zero resolution empties both rate labels.
    JobSettings.YDpi = 0;
    Refresh();
    EXPECT_EQ(Txt(f.label_throughput), "");
    EXPECT_EQ(Txt(f.label_speed), "");
}

TEST_F(StatusWindow, ZeroResolutionAndNoPreviewStillOpen) {
    JobSettings.XDpi = 0;
    // With no rows to print, the progress has to come out as 0 and not as a division by zero.
    JobSettings.OutputHeight = 0;
    AllocRowBuffers(1, 4, 300);  // no preview at all
    Tprintstatusform& f = Open();
    EXPECT_EQ(Txt(f.label_jobsize), "");
    EXPECT_EQ(Txt(f.label_res), "0 x 720 dpi.");
    Refresh();
    EXPECT_EQ(f.ProgressBar1->value(), 0);
    f.RadioButtons[0]->click();  // the separation view with nothing to show
    ShowSeparation();
}

TEST_F(StatusWindow, ConfirmedAbortReachesTheStatus) {
    ScopedMessageResponder yes([](const MessageRequest&) { return MsgResult::Yes; });
    Tprintstatusform& f = Open();
    Refresh();
    QTest::mouseClick(f.dabort, Qt::LeftButton);
    ASSERT_EQ(yes.Messages().size(), 1u);
    EXPECT_EQ(yes.Messages()[0].text, "Abort Printing?");
    EXPECT_EQ(yes.Messages()[0].buttons, MsgButtons::YesNo);
    // The click just sets the tag. The next refresh turns the tag into the job's status, which is
    // why the status is still 0 on the line below.
    EXPECT_EQ(f.dabortTag, 1);
    EXPECT_EQ(JobSettings.Status, 0);  // visible only at the next refresh
    Refresh();
    EXPECT_EQ(JobSettings.Status, 1);
}

TEST_F(StatusWindow, AnsweringNoKeepsTheJobRunning) {
    ScopedMessageResponder no([](const MessageRequest&) { return MsgResult::No; });
    Tprintstatusform& f = Open();
    // A first refresh sets the animation running, so that the stop caused by the question can be
    // seen.
    Refresh();
    ASSERT_TRUE(f.gifani->Running());
    QTest::mouseClick(f.dabort, Qt::LeftButton);
    EXPECT_EQ(f.dabortTag, 0);
    EXPECT_FALSE(f.gifani->Running());  // stopped until the next refresh
    Refresh();
    EXPECT_EQ(JobSettings.Status, 0);
    EXPECT_TRUE(f.gifani->Running());
}

TEST_F(StatusWindow, TheCloseBoxAsksToAbort) {
    ScopedMessageResponder yes([](const MessageRequest&) { return MsgResult::Yes; });
    Tprintstatusform& f = Open();
    // The close event is refused, so close() returns false and the window stays. It asks the same
    // question as the Abort button and sets the same tag.
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible());
    ASSERT_EQ(yes.Messages().size(), 1u);
    EXPECT_EQ(yes.Messages()[0].text, "Abort Printing?");
    EXPECT_EQ(f.dabortTag, 1);
}

TEST_F(StatusWindow, PauseHoldsTheRefreshUntilReleased) {
    Tprintstatusform& f = Open();
    Refresh();
    QTest::mouseClick(f.dpause, Qt::LeftButton);
    ASSERT_TRUE(f.dpause->isChecked());
    EXPECT_FALSE(f.gifani->Running());
    // The click can arrive because a paused refresh keeps handling events while it waits. With the
    // button as context, the timer is dropped when the button is destroyed, so the lambda does not
    // run on a window that is gone.
    QTimer::singleShot(150, f.dpause, [&f] { QTest::mouseClick(f.dpause, Qt::LeftButton); });
    QTimer::singleShot(10000, f.dpause, [&f] { f.dpause->setChecked(false); });  // watchdog
    JobSettings.CurrentRow = 300;
    QElapsedTimer clock;
    clock.start();
    // Does not return until Pause is released, and then carries on to show row 300.
    Refresh();
    // Qt's default timers may fire a few percent early, hence 140 and not 150. The upper bound
    // shows that the click ended the wait and not the watchdog at 10 s.
    EXPECT_GE(clock.elapsed(), 140);
    EXPECT_LT(clock.elapsed(), 9000);
    EXPECT_FALSE(f.dpause->isChecked());
    EXPECT_EQ(Txt(f.label_scanline), "300 / 1000");
}

TEST_F(StatusWindow, AbortDuringPauseReleasesIt) {
    ScopedMessageResponder yes([](const MessageRequest&) { return MsgResult::Yes; });
    Tprintstatusform& f = Open();
    QTest::mouseClick(f.dpause, Qt::LeftButton);
    QTimer::singleShot(100, f.dabort, [&f] { QTest::mouseClick(f.dabort, Qt::LeftButton); });
    QTimer::singleShot(10000, f.dpause, [&f] { f.dpause->setChecked(false); });  // watchdog
    // A single refresh both waits and ends: the abort lets go of Pause, and the status is set
    // before the call returns.
    Refresh();
    EXPECT_FALSE(f.dpause->isChecked());
    EXPECT_EQ(JobSettings.Status, 1);
}

TEST_F(StatusWindow, PreviewLinesAreDrawnInCmyk) {
    Tprintstatusform& f = Open();
    // Ink is stored inverted: 255 is bare paper and 0 full ink, so 155 stands for 100 of black.
    for (int32_t p = 0; p < RowWidth; ++p) {
        InkRows[InkK][p] = 155;  // 100 black
        InkRows[InkC][p] = 55;   // 200 cyan
    }
    RenderPreviewRow(3);
    // The 78 in the sum below is 200 x 100 / 255, the overlap of the two inks. It is taken off so
    // that the sum of cyan and black cannot pass 255.
    const QImage& preview = f.imagePreview->Picture;
    // red 255 - (200 + 100 - 78), green and blue 255 - 100.
    EXPECT_EQ(Pixel(preview, 0, 3), qRgb(33, 155, 155));
    EXPECT_EQ(Pixel(preview, 209, 3), qRgb(33, 155, 155));
    EXPECT_EQ(Pixel(preview, 0, 2), qRgb(240, 240, 240));
    // The separation view shows black: drawn lines in grey, later lines 230.
    const QImage& sep = f.imagesep->Picture;
    EXPECT_EQ(Pixel(sep, 10, 3), qRgb(155, 155, 155));
    EXPECT_EQ(Pixel(sep, 10, 0), qRgb(255, 255, 255));
    EXPECT_EQ(Pixel(sep, 10, 4), qRgb(230, 230, 230));

    PaintPreviewRow(70);  // outside the picture: nothing
    PaintPreviewRow(-1);
}

TEST_F(StatusWindow, SeparationViewAndCoverage) {
    Tprintstatusform& f = Open();
    for (int32_t p = 0; p < PreviewSize; ++p) {
        PreviewRows[InkK][p] = 155;
        PreviewRows[InkC][p] = 55;
    }
    // The last of the 70 lines, so that the whole preview counts as printed.
    PreviewLine = 69;
    f.RadioButtons[0]->click();  // "Cyan"
    const QImage& sep = f.imagesep->Picture;
    // Cyan takes away red alone: 255 - 200 = 55, with green and blue left at 255.
    EXPECT_EQ(Pixel(sep, 3, 69), qRgb(55, 255, 255));
    // Coverage over pixels 0 .. 210 x 69: 14491 pixels of 200 cyan and 100 black.
    EXPECT_EQ(CoverageSums[InkC], 14491 * 200);
    EXPECT_EQ(CoverageSums[InkK], 14491 * 100);
    EXPECT_EQ(Txt(f.CoverageLabels[0]), "78 %");  // C: 2898200 * 100 div (14490 * 255 + 1)
    EXPECT_EQ(Txt(f.CoverageLabels[3]), "39 %");  // K
    EXPECT_EQ(Txt(f.CoverageLabels[1]), "0 %");
    // 200 / (200 + 100) is 66.7 %, cut to 66.
    EXPECT_EQ(f.Gauges[0]->Progress(), 66);  // share of all ink
    EXPECT_EQ(Txt(f.Label18), "78 %");
    // Each column says which share it shows; the gauges follow "Include Paper" at once.
    EXPECT_EQ(Txt(f.label_gaugecaption), "Share of all ink");
    EXPECT_EQ(Txt(f.label_percentcaption), "Of the paper");
    f.CheckBox1->click();
    // With the paper included the gauge uses the same share as the label beside it, 78. The switch
    // recomputes the gauge from the sums and leaves the sums as they are.
    EXPECT_EQ(f.Gauges[0]->Progress(), 78);  // share of the paper
    EXPECT_EQ(Txt(f.label_gaugecaption), "Of the paper");
    EXPECT_EQ(CoverageSums[InkC], 14491 * 200) << "the graph's sums stay";
    f.RadioButtons[0]->click();
    EXPECT_EQ(f.Gauges[0]->Progress(), 78);
    f.CheckBox1->click();
    EXPECT_EQ(f.Gauges[0]->Progress(), 66);
    EXPECT_EQ(Txt(f.label_gaugecaption), "Share of all ink");

    f.CGRAYSCALE->click();
    EXPECT_EQ(Pixel(sep, 3, 69), qRgb(55, 55, 55));
    f.CGRAYSCALE->click();
    // Inks the job does not print (four ink rows) show bare paper, never
    // another ink's data.
    for (int button : {4, 5, 6, 7}) {
        // Ink set 0 leaves these buttons disabled, and click() does nothing on a disabled button.
        f.RadioButtons[button]->setEnabled(true);
        f.RadioButtons[button]->click();
        EXPECT_EQ(Pixel(sep, 3, 69), qRgb(255, 255, 255)) << button;
        EXPECT_EQ(Pixel(sep, 3, 0), qRgb(255, 255, 255)) << button;
        EXPECT_EQ(Txt(f.Label18), "0 %") << button;
        EXPECT_EQ(Txt(f.CoverageLabels[button]), "0 %") << button;
    }
}

TEST_F(StatusWindow, QueueButtonReportsAMissingPrinter) {
    ScopedMessageResponder ok([](const MessageRequest&) { return MsgResult::Ok; });
    ScopedPrinterList none({});  // no printer selected, none installed
    Tprintstatusform& f = Open();
    QTest::mouseClick(f.SpeedButton3, Qt::LeftButton);
    ASSERT_EQ(ok.Messages().size(), 1u);
    EXPECT_EQ(ok.Messages()[0].text, "Queue for Printer (none) is not available");
}


// A clock the test moves by hand.
uint32_t g_fakeNow = 0;
// A plain function cannot carry a time of its own, so it reads a global that the tests move.
uint32_t FakeClock() { return g_fakeNow; }

// Puts the fake clock in place for one scope. The destructor brings TickCount back, so later
// tests, whose start time comes from TickCount, measure on the same clock again.
struct ScopedFakeClock {
    explicit ScopedFakeClock(uint32_t start) {
        g_fakeNow = start;
        StatusClock = FakeClock;
    }
    ~ScopedFakeClock() { StatusClock = TickCount; }
};

// A job of known length: 1000 rows in 60 seconds, watched through the window.
TEST_F(StatusWindow, AJobOfKnownLengthThroughTheWindow) {
    ScopedFakeClock clock(5000000);
    // SetUp took the start from the real clock, so it is set again on the fake one before the
    // window opens.
    JobSettings.StartTick = g_fakeNow;
    Tprintstatusform& f = Open();
    // The total is elapsed / (done + 0.001), rounded: 15 / 0.251 = 59.8, shown as 1:00. The
    // remaining seconds end in 5 at each step: with 30 s left the label says 0:35, with 15 s left
    // 0:15, and at the end it stays at 0:05.
    struct Step {
        uint32_t ms;
        int32_t row, status;
        const char *elapsed, *total, *remaining;
        int progress;
    } steps[] = {
        {0, 0, 0, "0:00", "0:00", "0:05", 0},
        {15000, 250, 0, "0:15", "1:00", "0:45", 25},
        {30000, 500, 0, "0:30", "1:00", "0:35", 50},
        {45000, 750, 0, "0:45", "1:00", "0:15", 75},
        {60000, 999, 1, "1:00", "1:00", "0:05", 100},  // closed: the job is over
    };
    for (const Step& st : steps) {
        g_fakeNow = JobSettings.StartTick + st.ms;
        // The last step stops at row 999 of 1000, so its 100 % comes from the status and not from
        // the row.
        JobSettings.CurrentRow = st.row;
        JobSettings.Status = st.status;
        Refresh();
        EXPECT_EQ(Txt(f.label_elapsed), st.elapsed) << st.ms;
        EXPECT_EQ(Txt(f.label_totaltime), st.total) << st.ms;
        EXPECT_EQ(Txt(f.label_remaining), st.remaining) << st.ms;
        EXPECT_EQ(f.ProgressBar1->value(), st.progress) << st.ms;
    }
    // The refresh waits its 250 ms on the window's clock.
    JobSettings.CurrentRow = 10;
    NextStatusRefresh = g_fakeNow + 250;
    UpdateStatusWindow();
    EXPECT_EQ(Txt(f.label_scanline), "999 / 1000");
    // Exactly 250 ms later the refresh is due; the limit itself counts as reached.
    g_fakeNow += 250;
    UpdateStatusWindow();
    EXPECT_EQ(Txt(f.label_scanline), "10 / 1000");
}

// Every label, button and tab shows whole, at the platform's font and at twice its size.
TEST_F(StatusWindow, EveryLabelAndTabShowsWhole) {
    const QFont normal = QApplication::font();
    for (double scale : {1.0, 2.0}) {
        QFont font = normal;
        font.setPointSizeF(normal.pointSizeF() * scale);
        QApplication::setFont(font);
        // Long values make the labels wide: row 999, hundreds of Mb, an elapsed time of 59:59 and
        // a long stage text.
        JobSettings.CurrentRow = 999;
        JobSettings.BytesSent = 987654321;
        JobSettings.StartTick = TickCount() - 3599000;
        WriteShortString(JobSettings.StageText, "Finalizing Printjob...");
        Tprintstatusform& f = Open();
        Refresh();
        ShowSeparation();
        EXPECT_GE(f.width(), 392);
        EXPECT_GE(f.height(), 503 - 40);  // the Part's client height, less a title bar
        for (int page = 0; page < f.PageControl1->count(); ++page) {
            // Labels on a page that is not current are not visible and would be skipped, so each
            // page is brought up and laid out before it is measured.
            f.PageControl1->setCurrentIndex(page);
            QApplication::processEvents();
            EXPECT_LE(f.PageControl1->tabBar()->tabRect(page).right(),
                      f.PageControl1->tabBar()->width())
                << scale;
            for (QLabel* label : f.PageControl1->currentWidget()->findChildren<QLabel*>()) {
                if (!label->isVisible() || label->text().isEmpty()) continue;
                EXPECT_GE(label->width(), label->sizeHint().width())
                    << scale << " " << label->text().toStdString();
            }
        }
        for (QToolButton* b : f.findChildren<QToolButton*>())
            if (b->isVisible()) EXPECT_GE(b->width(), b->sizeHint().width()) << scale;
        // Held down, Pause is bold in a thicker border.
        QFont bold = f.dpause->font();
        bold.setBold(true);
        EXPECT_GE(f.dpause->width(), QFontMetrics(bold).horizontalAdvance("Pause") + 16) << scale;
        CloseStatusWindow();
    }
    // The font belongs to the whole application, so it is put back for the tests that follow.
    QApplication::setFont(normal);
}

// With and without the details the whole frame (under a window manager, its
// title bar and borders too) stays on the screen, and the buttons at the top.
TEST_F(StatusWindow, DetailsKeepsTheWindowOnItsScreen) {
    Tprintstatusform& f = Open();
    const QRect area = f.screen()->availableGeometry();
    // Waits until the frame differs from the client area, for at most 300 ms. Without a window
    // manager the two stay equal and the wait runs its full time.
    auto settle = [&f] {
        // A window manager frames the window a moment after it is shown.
        QElapsedTimer waited;
        waited.start();
        do QApplication::processEvents();
        while (f.frameGeometry() == f.geometry() && waited.elapsed() < 300);
        QApplication::processEvents();
    };
    settle();
    const int top = f.dabort->y();
    // The details are open at first, so four clicks close, open, close and open them. The height
    // check after the loop relies on that even count.
    for (int i = 0; i < 4; ++i) {
        QTest::mouseClick(f.SpeedButton2, Qt::LeftButton);
        settle();
        EXPECT_TRUE(area.contains(f.frameGeometry())) << i;
        EXPECT_EQ(f.PageControl1->isVisible(), f.SpeedButton2->isChecked());
        EXPECT_EQ(f.dabort->y(), top) << i;
    }
    EXPECT_GE(f.height(), 503 - 40);  // with the details
    QTest::mouseClick(f.SpeedButton2, Qt::LeftButton);
    settle();
    EXPECT_LT(f.height(), 131);  // collapsed
}

// The needle turns above its pivot, the percentage is written below it: at
// no value does the needle run through the text.
TEST_F(StatusWindow, TheNeedleNeverCrossesItsPercentage) {
    const QFont normal = QApplication::font();
    for (double scale : {1.0, 2.0}) {
        QFont font = normal;
        font.setPointSizeF(normal.pointSizeF() * scale);
        QApplication::setFont(font);
        Tprintstatusform& f = Open();
        TGauge& g = *f.Gauge2;
        const QRect text = g.TextRect();
        EXPECT_GE(text.height(), g.fontMetrics().height()) << scale;
        EXPECT_GE(text.width(), g.fontMetrics().horizontalAdvance("100 %")) << scale;
        EXPECT_TRUE(g.rect().contains(text)) << scale;
        for (int p = 0; p <= 100; p += 5) {
            g.SetProgress(p);
            const QLineF needle = g.Needle();
            // y grows downwards, so the larger of the two is the needle's lower end; the extra 1
            // leaves a pixel for the stroke.
            EXPECT_LT(std::max(needle.p1().y(), needle.p2().y()) + 1, text.top()) << p;
            // A needle of no length would pass the check above without showing anything.
            EXPECT_GT(needle.length(), 10) << p;
            // And in the picture: no needle colour where the text goes.
            const QImage picture = g.grab().toImage().scaled(g.size());
            int red = 0;
            for (int y = text.top(); y <= text.bottom(); ++y)
                for (int x = text.left(); x <= text.right(); ++x) {
                    const QColor c = picture.pixelColor(x, y);
                    // Adds 1 for each clearly red pixel; grey and black text fails the red limit
                    // or the green and blue ones.
                    red += c.red() > 120 && c.green() < 90 && c.blue() < 90;
                }
            EXPECT_EQ(red, 0) << p << " % at " << scale;
        }
        CloseStatusWindow();
    }
    QApplication::setFont(normal);
}

// The preview keeps the printed image's proportions inside its frame.
TEST_F(StatusWindow, PreviewKeepsTheProportions) {
    // A tall image, a wide one and a square one, so that both the height and the width of the
    // frame get to be the limit.
    struct Case {
        int32_t width, height;  // dots at 720 dpi
    } cases[] = {{14400, 40032}, {7200, 1000}, {3600, 3600}};
    for (const Case& c : cases) {
        JobSettings.OutputWidth = c.width;
        JobSettings.OutputHeight = c.height;
        Tprintstatusform& f = Open();
        const QSize shown = f.imagePreview->size();
        ASSERT_GT(shown.height(), 0);
        // The sides are whole pixels, so the ratio cannot be exact. For 7200 x 1000 the ratio is
        // 7.2 and the allowed error 0.144 + 0.01 = 0.154.
        EXPECT_NEAR(double(shown.width()) / shown.height(), double(c.width) / c.height,
                    0.02 * c.width / c.height + 0.01)
            << c.width << " x " << c.height;
        EXPECT_TRUE(f.Shape4->rect().contains(f.imagePreview->geometry()));
        EXPECT_EQ(f.imagesep->size(), shown);
        CloseStatusWindow();
    }
}

// A host timer that ends the job while Pause holds it: the window goes, the
// refresh returns without touching it.
TEST_F(StatusWindow, JobEndedDuringPause) {
    Tprintstatusform& f = Open();
    QTest::mouseClick(f.dpause, Qt::LeftButton);
    // Fires inside the waiting refresh and destroys the window under it. From then on f refers to
    // a window that is gone, so the checks below ask zk350::StatusWindow() and leave f alone.
    QTimer::singleShot(50, [] { Finalize_PrintJob(); });
    Refresh();
    EXPECT_EQ(zk350::StatusWindow(), nullptr);
    UpdateStatusWindow();  // nothing open: nothing happens
}

TEST_F(StatusWindow, PicturesOnRequest) {
    QTemporaryDir temp;
    const char* given = std::getenv("ZK350_STATUS_PICTURES");
    // If the variable is already set, the pictures go to that folder and remain there. Otherwise
    // they go to a temporary folder that is removed with the test.
    const QString folder = given ? QString(given) : temp.path();
    qputenv("ZK350_STATUS_PICTURES", folder.toUtf8());
    ScopedMessageResponder yes([](const MessageRequest&) { return MsgResult::Yes; });
    for (int32_t inkSet : {0, 1, 5}) {
        PluginSettings.InkSet = JobSettings.InkSet = inkSet;
        // The previous pass ended with status 1, and a finished job would not show the running
        // state.
        JobSettings.Status = 0;
        Tprintstatusform& f = Open();
        for (int32_t p = 0; p < PreviewSize; ++p) {
            // Four ramps side by side over the 210 columns: black, cyan and magenta take 50 each
            // and yellow the other 60. Within a ramp the ink grows from none: black goes from 255
            // at x = 0 to 10 at x = 49, and yellow ends at 255 - 59 x 4 = 19.
            const int x = p % PreviewWidth;
            PreviewRows[InkK][p] = static_cast<uint8_t>(x < 50 ? 255 - x * 5 : 255);
            PreviewRows[InkC][p] = static_cast<uint8_t>(x >= 50 && x < 100 ? 255 - (x - 50) * 5 : 255);
            PreviewRows[InkM][p] = static_cast<uint8_t>(x >= 100 && x < 150 ? 255 - (x - 100) * 5 : 255);
            PreviewRows[InkY][p] = static_cast<uint8_t>(x >= 150 ? 255 - (x - 150) * 4 : 255);
        }
        for (int line = 0; line < PreviewHeight; ++line) {
            // The line counter moves along with the painting, as in a real job, and ends on the
            // last line so that the coverage takes in the whole picture.
            PreviewLine = line;
            PaintPreviewRow(line);
        }
        ShowSeparation();
        JobSettings.CurrentRow = 600;
        JobSettings.BytesSent = 3 << 20;
        Refresh();  // running
        QTest::mouseClick(f.dpause, Qt::LeftButton);
        // Releases Pause after 50 ms; without this click the refresh below would not return.
        QTimer::singleShot(50, f.dpause, [&f] { QTest::mouseClick(f.dpause, Qt::LeftButton); });
        Refresh();  // paused
        // Answered with Yes, so this ink set ends as aborted while the other two end as finished.
        if (inkSet == 5) QTest::mouseClick(f.dabort, Qt::LeftButton);
        JobSettings.Status = 1;
        Refresh();
        CloseStatusWindow();  // finished, or aborted
        const QString stem = QString("%1/status-inkset%2-").arg(folder).arg(inkSet);
        // Three states with four pages each make 12 pictures for an ink set.
        for (const char* state : {"running", "paused", inkSet == 5 ? "aborted" : "finished"})
            for (const char* page : {"status", "preview", "separations", "coverage"})
                EXPECT_TRUE(QFile::exists(stem + state + "-" + page + ".png")) << state << page;
    }
    // The variable is put back as it was found, and removed if it was not set before.
    if (given) qputenv("ZK350_STATUS_PICTURES", given);
    else qunsetenv("ZK350_STATUS_PICTURES");
}

}  // namespace
}  // namespace zk350
