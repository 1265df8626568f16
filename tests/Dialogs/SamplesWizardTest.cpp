// The GMA samples wizard: the layout of the sheet, the pages and their
// commands, and the sheet itself, printed as a Lab job through the print
// callback into a print file and read back by the test's own reader.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Drivers/Dialogs/MetricEdit.h"
#include "Drivers/Dialogs/SamplesLayout.h"
#include "Drivers/Dialogs/SamplesSheet.h"
#include "Drivers/Dialogs/Tfprintwiz.h"
#include "Drivers/Dialogs/Tfolepic.h"
#include "Drivers/Gamut/FolderSettings.h"
#include "Platform/Registry.h"
#include "Drivers/Gamut/IMAGE_PREVIEW.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Plugin/JobSettings.h"
#include "Drivers/Plugin/SettingsPersistence.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Drivers/Gamut/COLOR_CONVERSIONS.h"
#include "Drivers/Requests/DialogRequests.h"
#include "Platform/Beep.h"
#include "Platform/Bitmap.h"
#include "Platform/Clipboard.h"
#include "Platform/MessageBox.h"
#include "Platform/ShortString.h"
#include "Platform/WindowGrab.h"
#include "host/JobStreamReader.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

// Tests the samples wizard from the bare layout arithmetic up to the decoded print file. The
// layout tests pass numbers to ComputeSamplesLayout through this helper, whose defaults are a 1
// inch tile, a half inch gap and a 200 mm page. The window tests share a fixture that installs a
// preview and six differing sets, hands the wizard pointers to them and works its buttons, while
// scoped helpers answer the message boxes and hold the clipboard. The printing tests add a
// profile, print settings and a set under edit that a print must leave alone. The recording
// callback finds its record through a global that is set only between SetUp and TearDown.
TSamplesLayout LayoutOf(int count, double tile = 25.4, double gap = 12.7, double page = 200,
                        int pw = 240, int ph = 180, bool header = false) {
    return ComputeSamplesLayout({tile, gap, page, pw, ph, header, count});
}

// The first row shows the sums: 240 pixels for 25.4 mm give 9.4488 pixels per mm, so the gap is
// 120 and the page 1890. Four tiles take 4 * 240 + 3 * 120 = 1320, and the height is a 40 pixel
// title plus 180 of preview and 40 of caption. Six sets wrap after five, because a sixth tile
// would need 2040.
TEST(SamplesLayout, TheSheetsArrangementAndTotals) {
    struct Case {
        int count;
        double tile, gap, page;
        int pw, ph;
        bool header;
        // Expected pixel totals are 64 bits wide like the sums they check: the huge gap row
        // reaches 1000000480, which is a gap held at 1e9 plus 480 for the title and two tiles.
        int64_t W, H;
        const char* text;
        double wmm, hmm;
        int32_t dpi;
    } cases[] = {
        {4, 25.4, 12.7, 200, 240, 180, false, 1320, 260, "4 x 1 tiles.", 139.7, 27.5167, 240},
        {6, 25.4, 12.7, 200, 240, 180, false, 1680, 600, "5 x 2 tiles.", 177.8, 63.5, 240},
        {0, 25.4, 12.7, 200, 240, 180, false, 0, 0, "0 x 0 tiles.", 0, 0, 240},
        // The header adds 120 to every tile.
        {2, 25.4, 12.7, 200, 240, 180, true, 600, 380, "2 x 1 tiles.", 63.5, 40.2167, 240},
        // A wide preview makes wide tiles; millimetres still count 240 a tile size.
        {2, 25.4, 12.7, 200, 320, 240, false, 760, 320, "2 x 1 tiles.", 80.4333, 33.8667, 320},
        // Medium tiles: half the pixels per millimetre.
        {3, 50.8, 12.7, 200, 240, 180, false, 840, 260, "3 x 1 tiles.", 177.8, 55.0333, 120},
        // A tile size of 0 has the scale 1 and prints nothing.
        {2, 0, 12.7, 200, 240, 180, false, 240, 493, "1 x 2 tiles.", 240, 493, 0},
        {2, -25.4, 12.7, 200, 240, 180, false, 240, 493, "1 x 2 tiles.", 240, 493, 0},
        // A gap of minus one tile is held at 0 (no division by 0).
        {3, 25.4, -25.4, 200, 240, 180, false, 720, 260, "3 x 1 tiles.", 76.2, 27.5167, 240},
        // A page narrower than a tile: one tile a row.
        {3, 25.4, 12.7, 0, 240, 180, false, 240, 940, "1 x 3 tiles.", 25.4, 99.4833, 240},
        {2, 25.4, 1e30, -1e30, 240, 180, false, 240, 1000000480, "1 x 2 tiles.", 25.4, 1.05833e8,
         240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " sets, tile " + std::to_string(c.tile));
        const TSamplesLayout l = LayoutOf(c.count, c.tile, c.gap, c.page, c.pw, c.ph, c.header);
        EXPECT_EQ(l.TotalWidth, c.W);
        EXPECT_EQ(l.TotalHeight, c.H);
        EXPECT_EQ(l.ArrangementText(), c.text);
        // The tolerance is relative with a small absolute floor, so the same check serves the
        // empty sheet at 0 mm and the one of about 1e8 mm.
        EXPECT_NEAR(l.TotalWidthMm, c.wmm, std::abs(c.wmm) * 1e-4 + 1e-3);
        EXPECT_NEAR(l.TotalHeightMm, c.hmm, std::abs(c.hmm) * 1e-4 + 1e-3);
        EXPECT_EQ(l.Resolution, c.dpi);
    }
    const TSamplesLayout l = LayoutOf(4);
    EXPECT_EQ(l.Gap, 120);
    EXPECT_EQ(l.PageWidth, 1890);
    EXPECT_EQ(l.TileWidth, 240);
    EXPECT_EQ(l.TileHeight, 220);
}

// Tiles fill a row before the next one starts. The step across is 240 + 120 = 360 and the step
// down 220 + 120 = 340, so the sixth tile returns to x 0, and the first row starts at 40, below
// the title.
TEST(SamplesLayout, TilePlacesAndThumbnail) {
    const TSamplesLayout l = LayoutOf(6);
    const std::vector<TSampleTilePlace> places = SampleTilePlaces(l);
    ASSERT_EQ(places.size(), 6u);
    EXPECT_EQ(places[4].X, 4 * 360);
    EXPECT_EQ(places[4].Y, 40);
    EXPECT_EQ(places[5].X, 0);
    EXPECT_EQ(places[5].Y, 40 + 340);

    // 75 pixels stand for the 200 mm page: a = 75 / 1889.76.
    const std::vector<TThumbRect> rects = ThumbnailRects(l, 75);
    ASSERT_EQ(rects.size(), 6u);
    EXPECT_EQ(rects[0].Left, 0);
    EXPECT_EQ(rects[0].Right, 10);   // 240 a = 9.52
    EXPECT_EQ(rects[0].Bottom, 9);   // 220 a = 8.73
    EXPECT_EQ(rects[1].Left, 14);    // 360 a = 14.29
    // The thumbnail leaves out the title strip: the second row starts at 340 a, not at 380 a,
    // which would round to 15.
    EXPECT_EQ(rects[5].Top, 13);     // 340 a = 13.49
    // No sets, a tile size of 0 and a page width of 0 each give an empty list, so the painter has
    // nothing to scale.
    EXPECT_TRUE(ThumbnailRects(LayoutOf(0), 75).empty());
    EXPECT_TRUE(ThumbnailRects(LayoutOf(3, 0), 75).empty());
    EXPECT_TRUE(ThumbnailRects(LayoutOf(3, 25.4, 12.7, 0), 75).empty());
}

// The title keeps only the file name, without folder and extension, in brackets and two spaces
// before the date text. A name that has neither folder nor extension passes through whole.
TEST(SamplesSheet, CaptionAndTitle) {
    EXPECT_EQ(SampleSheetTitle("/data/host/GMW0007.GMW", "1/2/27 10:00"),
              "[GMW0007]  1/2/27 10:00");
    EXPECT_EQ(SampleSheetTitle("plain", "x"), "[plain]  x");
    const BitmapPtr caption = MakeSampleCaptionBitmap("Perceptual 12");
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->Width, 240);
    EXPECT_EQ(caption->Height, 40);
    EXPECT_EQ(caption->BitsPerPixel, 24);
    int dark = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 240; ++x) {
            const uint8_t* px = RowOf(*caption, y) + 3 * x;
            // The bitmap holds Lab bytes with lightness first, so ink is told by px[0] alone and
            // blank paper is 255, 128, 128. Only the rows above 15 must be exactly blank; further
            // down, the soft edges of the letters may lie between the two.
            if (px[0] < 128) {
                ++dark;
                EXPECT_GE(y, 15) << "the text starts at 15";
                EXPECT_GE(x, 5);
            } else if (y < 15) {
                EXPECT_EQ(px[0], 255);
                EXPECT_EQ(px[1], 128);
                EXPECT_EQ(px[2], 128);
            }
        }
    EXPECT_GT(dark, 40);
}

// ------------------------------------------------------------------ the window

// A print callback of the test's: records the call and what the wizard shows.
struct PrintRecord {
    int calls = 0;
    int32_t event = 0, xDpi = 0, yDpi = 0;
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    bool buttonsDisabled = false;
    Tfprintwiz* wizard = nullptr;
};
// The callback type has no user argument, so the record has to be reachable from a free function.
// TearDown clears the pointer before the fixture and its record go away.
PrintRecord* gRecord = nullptr;

void RecordingCallback(int32_t event, ZkBitmap* b, int32_t x, int32_t y) {
    PrintRecord& r = *gRecord;
    // Counted before the nested click below, so a second print let through by the wizard would
    // show as more than one call.
    ++r.calls;
    r.event = event;
    r.xDpi = x;
    r.yDpi = y;
    r.width = b->Width;
    r.height = b->Height;
    // The pixels are copied here rather than the pointer kept, so the record does not depend on
    // how long the bitmap lives. The 64-bit product keeps stride times height from overflowing for
    // large sheets.
    r.pixels.assign(b->Pixels, b->Pixels + int64_t{b->Stride} * b->Height);
    // Only a test that sets the wizard looks at the buttons. The signal is emitted directly
    // because click() does nothing on a disabled button and would never reach the wizard's own
    // check.
    if (r.wizard) {
        r.buttonsDisabled = !r.wizard->dprint->isEnabled() && !r.wizard->dcancel->isEnabled() &&
                            !r.wizard->dback->isEnabled();
        // A click that reached the button anyway is refused by the busy flag.
        emit r.wizard->dprint->clicked(false);
    }
}

class SamplesWizard : public ::testing::Test {
protected:
    void SetUp() override {
        // RollWidth is a global that the tests change through GmaEvent and the wizard, so it is
        // saved here and put back in TearDown to keep the tests independent of their order.
        savedRollWidth = RollWidth;
        // A 240 x 180 preview: colour bands.
        BitmapPtr image = MakeBitmap(240, 180, 24);
        for (int y = 0; y < 180; ++y)
            for (int x = 0; x < 240; ++x) {
                uint8_t* px = RowOf(*image, y) + 3 * x;
                px[0] = uint8_t(x < 80 ? 200 : 30);
                px[1] = uint8_t(x >= 80 && x < 160 ? 180 : 40);
                px[2] = uint8_t(y < 90 ? 220 : 60);
            }
        QuantizePreviewImage(image.get(), 16, 0);
        ASSERT_TRUE(PreviewExists());
        sets.resize(6);
        // Each set gets its own name and its own Global[2], from 0.2 to 0.7, so that tiles and
        // captions belong to one particular set and a mix-up can be seen.
        for (int i = 0; i < 6; ++i) {
            InitGMARecord(sets[i]);
            WriteShortString(sets[i].Desc, "Set " + std::to_string(i + 1));
            sets[i].Global[2] = 0.2 + 0.1 * i;
        }
        record.wizard = nullptr;
        gRecord = &record;
        // A modal window that nobody closes would hang the whole run. After 60 seconds this
        // records a failure and closes the active modal window so that the test can return.
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            ADD_FAILURE() << "a window stayed open";
            if (auto* m = QApplication::activeModalWidget()) m->close();
        });
        watchdog.start(60000);
    }
    void TearDown() override {
        gRecord = nullptr;
        RollWidth = savedRollWidth;
    }
    // The wizard takes pointers into sets, so sets must not be resized while a wizard uses them,
    // and count may be at most 6. Windows and WindowCount are set together, and the closing
    // dcalcClick lays the sheet out for the new list.
    void Fill(Tfprintwiz& w, int count) {
        w.Windows.clear();
        for (int i = 0; i < count; ++i) w.Windows.push_back(&sets[i]);
        w.WindowCount = count;
        w.GmwFileName = test::TestRoot() + "GMW0003.GMW";
        w.dcalcClick();
    }
    // Setting the text does not count as an entry by itself; CommitEntry does what finishing the
    // edit would do, and the wizard then recomputes. The text may carry a unit, as in "25.4 mm" or
    // "2 in".
    static void Commit(TmmNumEdit* edit, const QString& text) {
        edit->setText(text);
        edit->CommitEntry();
    }

    std::vector<TGMASettings> sets;
    PrintRecord record;
    ScopedClipboard clipboard;
    ScopedBeepRecorder beeps;
    QTimer watchdog;
    float savedRollWidth = 0;
};

TEST_F(SamplesWizard, PagesRadiosAndLengths) {
    ScopedMessageResponder boxes;
    // The media width arrives in thousandths of a millimetre: 610000 becomes a RollWidth of 610.
    GmaEvent(1, 610000, 900000);
    Tfprintwiz w;
    EXPECT_EQ(w.windowTitle(), "Print GMA Samples");
    EXPECT_FLOAT_EQ(RollWidth, 610);
    Fill(w, 4);
    EXPECT_EQ(w.PageControl1->currentIndex(), 0);
    EXPECT_EQ(w.PageTitle->text(), "Print Gamut Mapping Sample");
    EXPECT_TRUE(w.rsmall->isChecked());
    EXPECT_TRUE(w.rletter->isChecked());
    EXPECT_FLOAT_EQ(w.mmtilesize->Value(), 25.4f);
    EXPECT_FLOAT_EQ(w.mmgapsize->Value(), 12.7f);
    // Value() is in millimetres while the text is shown in inches here, so the two must not be
    // compared directly.
    EXPECT_EQ(w.mmtilesize->text().toStdString().find("in") != std::string::npos, true)
        << w.mmtilesize->text().toStdString();
    EXPECT_EQ(w.Label14->text(), "4 x 1 tiles.");
    EXPECT_NEAR(w.mmtotalwidth->Value(), 139.7, 1e-3);
    EXPECT_NEAR(w.mmtotalheight->Value(), 27.5167, 1e-3);
    EXPECT_GE(beeps.Count(), 1);
    EXPECT_EQ(beeps.Types().back(), 0x00FFFFFFu);

    // Paging: Back is off on the first page, Next off on the last.
    EXPECT_FALSE(w.dback->isEnabled());
    const char* titles[] = {"Sample Size", "Company Information", "Printer Layout", "Finished."};
    // Starts at 1 because page 0 and its title were checked above; titles[page - 1] therefore
    // belongs to the page just reached.
    for (int page = 1; page <= 4; ++page) {
        w.dnext->click();
        EXPECT_EQ(w.PageControl1->currentIndex(), page);
        EXPECT_EQ(w.PageTitle->text(), titles[page - 1]);
        EXPECT_TRUE(w.dback->isEnabled());
        EXPECT_EQ(w.dnext->isEnabled(), page < 4);
    }
    for (int page = 3; page >= 0; --page) {
        w.dback->click();
        EXPECT_EQ(w.PageControl1->currentIndex(), page);
        EXPECT_TRUE(w.dnext->isEnabled());
        EXPECT_EQ(w.dback->isEnabled(), page > 0);
    }

    // At 50.8 mm a tile the scale halves: the page is 945 pixels and the gap 60. Three tiles take
    // 840 and a fourth would need 1140, so four sets make 3 x 2. The large tile leaves 630 pixels,
    // room for two at 520.
    w.rmedium->setChecked(true);
    EXPECT_FLOAT_EQ(w.mmtilesize->Value(), 50.8f);
    EXPECT_EQ(w.Label14->text(), "3 x 2 tiles.");
    w.rlarge->setChecked(true);
    EXPECT_FLOAT_EQ(w.mmtilesize->Value(), 76.2f);
    EXPECT_EQ(w.Label14->text(), "2 x 2 tiles.");
    w.rsmall->setChecked(true);

    // Roll: the page width is the host's media width.
    w.rroll->setChecked(true);
    EXPECT_FLOAT_EQ(w.mmpagewidth->Value(), 610);
    EXPECT_EQ(w.Label14->text(), "4 x 1 tiles.");
    w.rletter->setChecked(true);
    EXPECT_FLOAT_EQ(w.mmpagewidth->Value(), 200);

    // Committed entries recompute: a 1" gap as typed in mm, a narrow page.
    Commit(w.mmgapsize, "25.4 mm");
    // 25.4 mm is one tile size and so 240 pixels. Four tiles with three such gaps take 1680 and
    // still fit into 1890.
    EXPECT_EQ(w.Layout.Gap, 240);
    EXPECT_EQ(w.Label14->text(), "4 x 1 tiles.");
    EXPECT_EQ(w.Layout.TotalWidth, 1680);
    // 2 in is 50.8 mm or 480 pixels. Two tiles and the 240 gap would need 720, so each row holds
    // one.
    Commit(w.mmpagewidth, "2 in");
    EXPECT_EQ(w.Label14->text(), "1 x 4 tiles.");
    Commit(w.mmgapsize, "-1 in");
    EXPECT_EQ(w.Layout.Gap, 0) << "a negative gap is held at 0";
    Commit(w.mmtilesize, "0");
    EXPECT_EQ(w.Layout.Resolution, 0);
    w.p->repaint();  // no thumbnail, no division by 0

    w.cbheader->setChecked(true);
    EXPECT_EQ(w.Layout.TileHeight, 180 + 40 + 120);
    EXPECT_TRUE(boxes.Messages().empty());
}

TEST_F(SamplesWizard, RollWidthWithoutAMediaWidthAndTheArrangementPicture) {
    // A media width of 0 is replaced by 1200 mm, so the roll choice still has a page to lay tiles
    // on.
    GmaEvent(1, 0, 0);
    Tfprintwiz w;
    EXPECT_FLOAT_EQ(RollWidth, 1200);
    Fill(w, 6);
    // Three steps lead to the Printer Layout page. Showing the window and running the events
    // afterwards gives the widgets their final size, which the picture below is made to match.
    for (int i = 0; i < 3; ++i) w.dnext->click();
    w.resize(w.sizeHint());
    w.show();
    QApplication::processEvents();
    QImage thumb(w.p->size(), QImage::Format_RGB32);
    thumb.fill(Qt::white);
    w.p->render(&thumb);
    // Tile 0 from (0, 0) to (10, 9): black frame, white inside, red cross.
    EXPECT_EQ(thumb.pixelColor(0, 0), QColor(Qt::black));
    // Right and bottom edges are exclusive, so the frame's last pixel is (9, 8). The two white
    // points lie inside the frame but off both diagonals of the cross.
    EXPECT_EQ(thumb.pixelColor(9, 8), QColor(Qt::black));
    EXPECT_EQ(thumb.pixelColor(2, 2), QColor(Qt::red));
    EXPECT_EQ(thumb.pixelColor(1, 4), QColor(Qt::white));
    EXPECT_EQ(thumb.pixelColor(8, 4), QColor(Qt::white));
    GrabWindowOnRequest(&w, "samples-wizard-page-3");
    w.rroll->setChecked(true);
    GrabWindowOnRequest(&w, "samples-wizard-page-3-roll");
    w.PageControl1->setCurrentIndex(0);
    GrabWindowOnRequest(&w, "samples-wizard-page-0");
    w.PageControl1->setCurrentIndex(1);
    GrabWindowOnRequest(&w, "samples-wizard-page-1");
    w.PageControl1->setCurrentIndex(2);
    GrabWindowOnRequest(&w, "samples-wizard-page-2");
    w.PageControl1->setCurrentIndex(4);
    GrabWindowOnRequest(&w, "samples-wizard-page-4");
}

TEST_F(SamplesWizard, HeaderOpenPasteCopyAndInclude) {
    ScopedMessageResponder boxes;
    Tfprintwiz w;
    Fill(w, 2);
    const std::string folder = test::MakeTempFolder("headers");

    // Twice the header size in both directions, so a correct load has to scale the picture down to
    // 240 x 120.
    QImage red(480, 240, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(red.save(QString::fromStdString(folder + "red.png")));
    // The answer is queued before the click, because the file question is asked and answered while
    // click() is still running.
    boxes.ThenChoose(folder + "red.png");
    w.dopen->click();
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].file.title, "Select Header Bitmap (240 x 120 pixels)");
    EXPECT_EQ(w.Header.size(), QSize(240, 120));
    EXPECT_EQ(w.Header.pixelColor(100, 60), QColor(255, 0, 0));

    // Damaged, empty and giant pictures, and a cancelled choice: a message,
    // the header as it was.
    test::WriteFileText(folder + "bad.png", "\x89PNG\r\n\x1a\nnot really");
    test::WriteFileText(folder + "empty.bmp", "");
    {
        // A BMP header of 100000 x 100000 pixels without pixels.
        std::string bmp(54, '\0');
        auto put32 = [&](int at, uint32_t v) { std::memcpy(&bmp[at], &v, 4); };
        bmp[0] = 'B';
        bmp[1] = 'M';
        put32(2, 54);
        put32(10, 54);
        put32(14, 40);
        put32(18, 100000);
        put32(22, 100000);
        bmp[26] = 1;
        bmp[28] = 24;
        test::WriteFileText(folder + "giant.bmp", bmp);
    }
    for (const char* name : {"bad.png", "empty.bmp", "giant.bmp", "missing.png"}) {
        SCOPED_TRACE(name);
        const size_t before = boxes.Messages().size();
        boxes.ThenChoose(folder + name);
        w.dopen->click();
        // Two entries for each bad file: the file question itself and then the message that
        // loading failed. The red pixel shows that a failed load does not touch the header already
        // there.
        ASSERT_EQ(boxes.Messages().size(), before + 2);
        EXPECT_NE(boxes.Messages().back().text.find("Unable to load"), std::string::npos);
        EXPECT_EQ(w.Header.pixelColor(100, 60), QColor(255, 0, 0));
    }
    boxes.Then(MsgResult::Cancel);
    w.dopen->click();
    EXPECT_EQ(w.Header.pixelColor(100, 60), QColor(255, 0, 0));

    // Paste: only text on the clipboard is refused; a huge picture is stretched.
    clipboard.text = "just text";
    clipboard.image = QImage();
    const size_t before = boxes.Messages().size();
    w.dpaste->click();
    ASSERT_EQ(boxes.Messages().size(), before + 1);
    EXPECT_EQ(boxes.Messages().back().text, "Clipboard does not contain a valid graphic!");
    EXPECT_EQ(boxes.Messages().back().icon, MsgIcon::Warning);
    QImage big(6000, 3000, QImage::Format_RGB32);
    big.fill(QColor(0, 0, 255));
    SetClipboardImage(big);
    w.dpaste->click();
    EXPECT_EQ(w.Header.size(), QSize(240, 120));
    EXPECT_EQ(w.Header.pixelColor(10, 10), QColor(0, 0, 255));

    // Copy puts the header on the clipboard.
    clipboard.image = QImage();
    // The clipboard was emptied just before, so the picture found there can only come from this
    // click and not from the earlier paste.
    w.dcopy->click();
    EXPECT_EQ(ClipboardImage().size(), QSize(240, 120));
    EXPECT_EQ(ClipboardImage().pixelColor(5, 5), QColor(0, 0, 255));

    // A loaded header picture does not change the layout by itself; only the check box adds its
    // 120 pixels to the tile height.
    EXPECT_EQ(w.Layout.TileHeight, 220);
    w.cbheader->setChecked(true);
    EXPECT_EQ(w.Layout.TileHeight, 340);
    EXPECT_EQ(w.Layout.TotalHeight, 40 + 340);
}

TEST_F(SamplesWizard, EditTakesTheEditedHeaderBack) {
    const std::string folder = test::MakeTempFolder("editor");
    QImage green(300, 100, QImage::Format_RGB32);
    green.fill(QColor(0, 160, 0));
    ASSERT_TRUE(green.save(QString::fromStdString(folder + "green.bmp"), "BMP"));
    // cp plays the bitmap editor: it overwrites the file passed as %1 with the green picture and
    // ends at once, so the test needs no real program.
    Registry::WriteString(kFolderSettingsKey, kBitmapEditorValue, "cp \"" + folder + "green.bmp\" %1");
    Tfprintwiz w;
    Fill(w, 1);
    // dedit->click() does not return while the editor window is open, so the OK press must come
    // from a timer started beforehand. It waits until OK is enabled, and stops before clicking so
    // that it fires no second time. The wizard owns the timer, which ends with it.
    auto* poll = new QTimer(&w);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll] {
        auto* editor = qobject_cast<Tfolepic*>(QApplication::activeModalWidget());
        if (!editor || !editor->dok->isEnabled()) return;
        poll->stop();
        editor->dok->click();
    });
    poll->start();
    w.dedit->click();
    // The edited picture is 300 x 100 and comes back as 240 x 120, stretched to the header size
    // without keeping its proportions.
    EXPECT_EQ(w.Header.size(), QSize(240, 120));
    EXPECT_EQ(w.Header.pixelColor(100, 60), QColor(0, 160, 0));
}

class SamplesPrint : public SamplesWizard {
protected:
    // The base SetUp runs first for the preview and the sets. The reset comes before the fields
    // written here, or it would wipe them. The profile is named in the settings and also loaded,
    // and the output goes to a fresh temporary folder, so no older print file can be read back by
    // mistake.
    void SetUp() override {
        SamplesWizard::SetUp();
        ResetSettingsToDefaults();
        WriteShortString(PluginSettings.ProfilePath, ZK350_SAMPLE_PROFILE);
        // The soft-proof window works with the profile loaded.
        LoadProfileByName(ZK350_SAMPLE_PROFILE, false, 0);
        file = test::MakeTempFolder("samples") + "samples.prn";
        WriteShortString(PluginSettings.OutputFile, file);
        PluginSettings.QueueIndex = -1;
        PluginSettings.DotStyle = 0;
        PluginSettings.DitherType = 1;
        PluginSettings.NoiseAmount = 0;
        InitGMARecord(underEdit);
        WriteShortString(underEdit.Desc, "under edit");
        // The samples differ from each other in Global[2]; this set has its own name and
        // Global[1], so a sample left behind in CurrentGMA after a print would fail the byte
        // comparison.
        underEdit.Global[1] = 0.33;
        SetCurrentGMA(underEdit);
    }
    // Undoes SetUp in reverse: the profile and the settings first, then the base, which restores
    // RollWidth and clears the record pointer.
    void TearDown() override {
        FreeProfile();
        PluginSettings = TPluginSettings{};
        SamplesWizard::TearDown();
    }
    std::string file;
    TGMASettings underEdit{};
};

TEST_F(SamplesPrint, TheSheetPrintsAsALabJobAndGoesToTheClipboard) {
    // A box that offers Abort and Retry is answered with Retry; every other box gets its default
    // button.
    ScopedMessageResponder boxes{[](const MessageRequest& m) {
        return m.buttons == MsgButtons::AbortRetry ? MsgResult::Retry : DefaultButton(m.buttons);
    }};
    // The callback is global and not reset by the fixture, so each printing test sets the one it
    // needs. This test takes the real one, which turns the sheet into a print job.
    SetGmaWindowCallback(GmaWindowCallback);
    Tfprintwiz w;
    Fill(w, 4);
    w.dprint->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    ASSERT_FALSE(boxes.Messages().empty());
    EXPECT_EQ(boxes.Messages().back().text,
              "Samples Printed.\rYou can retrieve the sample windows by\rloading the GMW file "
              "into the window list.");
    EXPECT_EQ(0, std::memcmp(&CurrentGMA, &underEdit, sizeof underEdit)) << "the set under edit stays";

    // The sheet on the clipboard: Lab white, title, tiles and captions.
    const QImage sheet = clipboard.image.convertToFormat(QImage::Format_BGR888);
    ASSERT_EQ(sheet.size(), QSize(1320, 260));
    auto lab = [&](int x, int y) {
        const uint8_t* px = sheet.constScanLine(y) + 3 * x;
        return std::array<int, 3>{px[0], px[1], px[2]};
    };
    const std::array<int, 3> white{255, 128, 128};
    // These points are the sheet's last corner, the gap beside the first tile, the title strip
    // right of the text, and the gap after the second tile at caption height.
    for (QPoint at : {QPoint(1319, 259), QPoint(300, 100), QPoint(1000, 2), QPoint(700, 250)})
        EXPECT_EQ(lab(at.x(), at.y()), white) << at.x() << "," << at.y();
    int titleInk = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 240; ++x) titleInk += lab(x, y)[0] < 128;
    EXPECT_GT(titleInk, 50) << "the title is drawn";
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The reference tile is rendered again from the same set and compared at its place in the
        // sheet. Point (10, 10) of the third tile, for example, lies at (730, 50).
        const BitmapPtr tile = RenderMappedLabBitmap(sets[i]);
        for (QPoint at : {QPoint(10, 10), QPoint(120, 45), QPoint(200, 170)}) {
            const uint8_t* want = RowOf(*tile, at.y()) + 3 * at.x();
            EXPECT_EQ(lab(i * 360 + at.x(), 40 + at.y()),
                      (std::array<int, 3>{want[0], want[1], want[2]}));
        }
        int captionInk = 0;
        // Captions start at 220, below 40 of title and 180 of preview, and run to the end of the
        // sheet at 260.
        for (int y = 220; y < 260; ++y)
            for (int x = i * 360; x < i * 360 + 240; ++x) captionInk += lab(x, y)[0] < 128;
        EXPECT_GT(captionInk, 30) << "the caption is drawn";
    }
    SetCurrentGMA(underEdit);

    // The print file: the sheet at 240 dpi, no ink where the sheet is Lab white.
    const int32_t outW = JobSettings.OutputWidth, outH = JobSettings.OutputHeight;
    // Sheet pixels stand for 1/240 inch, so the job grows with the printer resolution: at 720 dpi
    // it would be 3960 x 780 dots.
    EXPECT_EQ(outW, 1320 * PluginSettings.XDpi / 240);
    EXPECT_EQ(outH, 260 * PluginSettings.YDpi / 240);
    const test::DecodedStream d = test::DecodeStream(
        test::ReadFileBytes(file), test::InkSetOf(PluginSettings.InkSet).Planes, outW, 1, outH);
    ASSERT_EQ(int(d.Rows.size()), outH);
    // The first gap runs from 240 to 360 on the sheet. Ten pixels are left out on either side so
    // that scaling at the tile edge cannot put dots into it. The tile rows stay 5 pixels inside
    // the preview for the same reason.
    const int gapLeft = 250 * outW / 1320, gapRight = 350 * outW / 1320;
    const int tileTop = 45 * outH / 260, tileBottom = 215 * outH / 260;
    int gapDots = 0, tileDots = 0;
    for (int r = 0; r < outH; ++r)
        for (const auto& plane : d.Rows[r])
            for (int x = 0; x < outW; ++x) {
                // The gap is counted over all rows, title strip included, and in every ink plane:
                // one stray dot fails the test. The tile only needs plenty of dots, because their
                // exact number depends on the dither.
                if (x >= gapLeft && x < gapRight) gapDots += plane[x] != 0;
                if (x < gapLeft && r >= tileTop && r < tileBottom) tileDots += plane[x] != 0;
            }
    EXPECT_EQ(gapDots, 0);
    EXPECT_GT(tileDots, 1000);
    GrabWindowOnRequest(&w, "samples-wizard-printed");
    if (!GrabFolder().isEmpty()) {
        // The sheet as a screen would show it.
        const BitmapPtr shown = MakeBitmap(sheet.width(), sheet.height(), 24);
        QImage rgb(sheet.size(), QImage::Format_RGB32);
        for (int y = 0; y < sheet.height(); ++y)
            for (int x = 0; x < sheet.width(); ++x) {
                const auto v = lab(x, y);
                int32_t R, G, B;
                // Lightness is stored as 0 to 255 for 0 to 100, and a and b are shifted by 128, so
                // 255, 128, 128 becomes 100, 0, 0.
                LabToRGB(v[0] / 2.55, v[1] - 128, v[2] - 128, R, G, B);
                rgb.setPixel(x, y, qRgb(R, G, B));
            }
        rgb.save(GrabFolder() + "samples-sheet.png");
    }
}

TEST_F(SamplesPrint, ButtonsAreOffWhileTheSheetPrintsAndASecondPrintIsRefused) {
    ScopedMessageResponder boxes;
    SetGmaWindowCallback(&RecordingCallback);
    Tfprintwiz w;
    Fill(w, 6);
    // Set only now, so that the callback can inspect the buttons and try a second print while the
    // first is still running.
    record.wizard = &w;
    w.dprint->click();
    EXPECT_EQ(record.calls, 1) << "the print inside the print was refused";
    EXPECT_TRUE(record.buttonsDisabled);
    EXPECT_EQ(record.event, 2);
    EXPECT_EQ(record.xDpi, 240);
    EXPECT_EQ(record.yDpi, 240);
    EXPECT_EQ(record.width, 1680);
    EXPECT_EQ(record.height, 600);
    // After the print the wizard is back in its idle state: the button works again and the
    // progress display is empty.
    EXPECT_TRUE(w.dprint->isEnabled());
    EXPECT_EQ(w.ProgressBar1->value(), 0);
    EXPECT_TRUE(w.ProgressText->text().isEmpty());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(0, std::memcmp(&CurrentGMA, &underEdit, sizeof underEdit));
}

TEST_F(SamplesPrint, NothingToPrintIsSaidAndTheWizardStaysOpen) {
    SetGmaWindowCallback(&RecordingCallback);
    struct Case {
        const char* what;
        int count;
        const char* tile;
        bool preview;
        const char* message;
    } cases[] = {
        {"no sets", 0, "1 in", true, "Nothing was printed: there are no GMA sets to print."},
        {"tile 0", 2, "0", true, "Nothing was printed: the tile size must be larger than 0."},
        {"negative tile", 2, "-1 in", true,
         "Nothing was printed: the tile size must be larger than 0."},
        {"no preview", 2, "1 in", false, "Nothing was printed: there is no preview image."},
    };
    // Each case has its own responder and wizard, so exactly one message is expected every time.
    // The case without a preview must stay last, because ClearPreviewImage is not undone inside
    // the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedMessageResponder boxes;
        Tfprintwiz w;
        if (!c.preview) ClearPreviewImage();
        Fill(w, c.count);
        Commit(w.mmtilesize, c.tile);
        // The window has to be shown first, or the check that it stays open after the refused
        // print would prove nothing.
        w.show();
        w.dprint->click();
        EXPECT_TRUE(w.isVisible());
        EXPECT_NE(w.result(), QDialog::Accepted);
        ASSERT_EQ(boxes.Messages().size(), 1u);
        EXPECT_EQ(boxes.Messages()[0].text, c.message);
        EXPECT_EQ(record.calls, 0);
    }
}

TEST_F(SamplesPrint, ASheetTooLargeIsRefused) {
    ScopedMessageResponder boxes;
    SetGmaWindowCallback(&RecordingCallback);
    // 60 tiles in one row take 60 * 360 - 120 = 21480 pixels, and a 5000 mm page has room for
    // them. Committing the page width lays the sheet out, so no dcalcClick is needed. The copies
    // are declared before the wizard that points to them and so outlive it.
    std::vector<TGMASettings> many(60, sets[0]);
    Tfprintwiz w;
    for (auto& s : many) w.Windows.push_back(&s);
    w.WindowCount = 60;
    Commit(w.mmpagewidth, "5000 mm");
    ASSERT_GT(w.Layout.TotalWidth, kMaxBitmapSide);
    w.dprint->click();
    ASSERT_EQ(boxes.Messages().size(), 1u);
    EXPECT_EQ(boxes.Messages()[0].text, "Unable to generate preview!");
    EXPECT_EQ(record.calls, 0);
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_TRUE(w.dprint->isEnabled());
    EXPECT_EQ(0, std::memcmp(&CurrentGMA, &underEdit, sizeof underEdit));
}

// A missing callback is no error: the sheet of 2 * 240 + 120 = 600 by 260 is still made and
// copied, and the wizard closes as after a print.
TEST_F(SamplesPrint, WithoutACallbackTheSheetOnlyGoesToTheClipboard) {
    ScopedMessageResponder boxes;
    SetGmaWindowCallback(nullptr);
    Tfprintwiz w;
    Fill(w, 2);
    w.dprint->click();
    EXPECT_EQ(clipboard.image.size(), QSize(600, 260));
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(boxes.Messages().back().text.rfind("Samples Printed.", 0), 0u);
}

// Runs `drive` on the wizard once it is shown modally.
void WhenWizardShown(std::function<void(Tfprintwiz&)> drive) {
    // The timer has to run before the modal window opens, since the opening call blocks. It stops
    // before drive is called, because drive can open message boxes whose event loops would fire it
    // again. deleteLater keeps the timer and the captured function alive while this slot is still
    // running.
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, drive = std::move(drive)] {
        auto* w = qobject_cast<Tfprintwiz*>(QApplication::activeModalWidget());
        if (!w) return;
        poll->stop();
        poll->deleteLater();
        drive(*w);
    });
    poll->start();
}

TEST_F(SamplesPrint, TheOpenerSavesTheListOnlyAfterAPrint) {
    SetGmaWindowCallback(&RecordingCallback);
    const std::string folder = test::MakeTempFolder("host");
    // The name takes the first number not in use: 0001 in an empty folder, 0002 once that file
    // exists.
    EXPECT_EQ(NextSampleListName(folder), folder + "GMW0001.GMW");
    test::WriteFileText(folder + "GMW0001.GMW", "x");
    const std::string name = NextSampleListName(folder);
    EXPECT_EQ(name, folder + "GMW0002.GMW");
    std::vector<const TGMASettings*> list{&sets[0], &sets[1], &sets[2]};
    std::vector<std::string> saved;
    const auto save = [&](const std::string& n) { saved.push_back(n); };

    ScopedMessageResponder boxes;
    QString caption;
    WhenWizardShown([&](Tfprintwiz& w) {
        caption = w.windowTitle();
        EXPECT_EQ(w.Label14->text(), "3 x 1 tiles.") << "the opener laid it out";
        w.dcancel->click();
    });
    // Cancel makes the opener return false without calling save; the caption shows the list's file
    // name without its folder.
    EXPECT_FALSE(RunSamplesWizard(list, name, save));
    EXPECT_EQ(caption, "Print GMA Samples (GMW0002.GMW)");
    EXPECT_TRUE(saved.empty());

    WhenWizardShown([&](Tfprintwiz& w) {
        // Four steps reach the last page, and printing from there closes the wizard. Only then
        // does the opener call save, once, with the very name it was given.
        for (int i = 0; i < 4; ++i) w.dnext->click();
        w.dprint->click();
    });
    EXPECT_TRUE(RunSamplesWizard(list, name, save));
    EXPECT_EQ(record.calls, 1);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0], name);
}

}  // namespace
}  // namespace zk350
