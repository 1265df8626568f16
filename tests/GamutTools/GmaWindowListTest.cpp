/*
 * Checks the pure layout helpers first, then drives a real list window full of thumbnails. The
 * fixture loads a 120 x 80 preview, creates the list with a recording owner and shows it; the
 * tests add sets, press the list's buttons and read back positions, captions, messages and what
 * reached the owner. GMAWindows, CurrentGMA and ProfileFileName are globals, so state can outlive
 * a test. The fixture therefore destroys the list at the end and expects GMAWindows to be empty.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "Drivers/Gamut/IMAGE_PREVIEW.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/GamutTools/GmaFiles.h"
#include "Drivers/GamutTools/GmaWindowLayout.h"
#include "Drivers/GamutTools/TFGMAWINDOW.h"
#include "Drivers/GamutTools/TFWINDOWHOLDER.h"
#include "Platform/Bitmap.h"
#include "Platform/IniFile.h"
#include "Platform/MessageBox.h"
#include "Platform/Paths.h"
#include "Platform/ShortString.h"
#include "Platform/WindowGrab.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

// Keeps the description of each set handed over, in order, and counts the other requests, so a
// test can tell a plain selection from one that also raises the owner.
struct FakeOwner : TGmaListOwner {
    void SetGMA(const TGMASettings& set) override { taken.push_back(ReadShortString(set.Desc)); }
    void AddAll() override { ++addAll; }
    void PrintSamples() override { ++samples; }
    void BringToFront() override { ++fronts; }
    std::vector<std::string> taken;
    int addAll = 0, samples = 0, fronts = 0;
};

// Builds a set from the default record plus a description and a method. Method -1 makes the list
// treat the set as an original: its thumbnail is captioned "Original" whatever the description
// says.
TGMASettings Named(const char* desc, int method = 0) {
    TGMASettings g{};
    InitGMARecord(g);
    WriteShortString(g.Desc, desc);
    g.Method = method;
    g.Global[1] = 0.6;
    return g;
}

// A small preview of a colour ramp, so thumbnails have a picture.
void MakePreview(int w = 120, int h = 80) {
    // 24 bits give three bytes a pixel, blue first. Blue grows downwards and green to the right:
    // pixel (60, 40) of a 120 x 80 picture gets 127, 127, 200.
    BitmapPtr b = MakeBitmap(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = RowOf(*b, y) + 3 * x;
            p[0] = uint8_t(255 * y / h), p[1] = uint8_t(255 * x / w), p[2] = uint8_t(200);
        }
    LoadPreviewImage(b.get(), 320, 320);
}

class GmaWindowListTest : public ::testing::Test {
protected:
    void SetUp() override {
        MakePreview();
        list = std::make_unique<TFWINDOWHOLDER>(nullptr, &owner);
        list->show();
    }
    void TearDown() override {
        // Destroying the list must also take its thumbnails out of GMAWindows; a leftover entry
        // would show up in the next test's counts.
        list.reset();
        EXPECT_TRUE(GMAWindows.empty());
    }
    QString Items() const { return list->StatusPanel0->text(); }

    FakeOwner owner;
    std::unique_ptr<TFWINDOWHOLDER> list;
    std::string folder = test::MakeTempFolder("list");
};

TEST(GmaWindowLayout, OffsetsTileAndCascade) {
    int offset = 0;
    std::vector<int> seen;
    // Each result goes in as the next offset. Steps of 18 reach 234 at the 13th add; the 14th
    // falls back to 0 and the 15th starts again at 18.
    for (int k = 1; k <= 15; ++k) seen.push_back(offset = NextOffsetAfterAdd(offset, k, 447));
    EXPECT_EQ(seen, (std::vector<int>{18, 36, 54, 72, 90, 108, 126, 144, 162, 180, 198, 216, 234, 0, 18}));
    EXPECT_EQ(NextOffsetAfterAdd(90, 0, 447), 0);

    using P = std::vector<TLayoutPoint>;
    // In a 250 wide panel two 100 wide windows end at 200; a third would end at 300, so it moves
    // to x = 0 one row down. In the mixed case 160 + 80 = 240 still fits, the next 160 wraps to y
    // = 120 and the 60 wide one follows it at x = 160.
    const struct {
        int panel;
        std::vector<TLayoutSize> sizes;
        P expected;
    } tiles[] = {
        {400, {{100, 80}, {100, 80}, {100, 80}}, P{{0, 0}, {100, 0}, {200, 0}}},
        {250, {{100, 80}, {100, 80}, {100, 80}}, P{{0, 0}, {100, 0}, {0, 80}}},
        // narrower than one: every one at x = 0, the first already a row down
        {50, {{100, 80}, {100, 60}}, P{{0, 80}, {0, 140}}},
        // mixed sizes: the row grows by the height of the one that wraps
        {250, {{160, 120}, {80, 60}, {160, 120}, {60, 40}}, P{{0, 0}, {160, 0}, {0, 120}, {160, 120}}},
        {250, {}, P{}},
    };
    for (const auto& t : tiles) EXPECT_EQ(TilePositions(t.panel, t.sizes), t.expected) << t.panel;
    EXPECT_EQ(CascadePositions(3), (P{{0, 0}, {50, 50}, {100, 100}}));
}

// A side snaps when it is at most 5 px from the neighbour's side and the two rectangles lie close
// enough along the other axis. Nearly equal tops, bottoms, lefts or rights are then lined up too:
// {182, 118} has its bottom at 158, so it moves to x = 180 and y = 120, where the bottom is 160.
TEST(GmaWindowLayout, SnapRectTable) {
    const TLayoutRect other{100, 100, 80, 60};  // right edge 180, bottom 160
    const TLayoutPoint origin{1000, 500};
    const struct {
        const char* what;
        TLayoutRect proposed;  // panel pixels, moved to the screen below
        TLayoutRect expected;
    } cases[] = {
        {"5 px right of its right edge snaps", {185, 130, 50, 40}, {180, 130, 50, 40}},
        {"6 px does not", {186, 130, 50, 40}, {186, 130, 50, 40}},
        {"5 px left of its left edge", {45, 130, 50, 40}, {50, 130, 50, 40}},
        {"side by side, tops lined up", {182, 103, 50, 40}, {180, 100, 50, 40}},
        {"side by side, bottoms lined up", {182, 118, 50, 40}, {180, 120, 50, 40}},
        {"vertical ranges 7 px apart: no side snap", {183, 167, 50, 40}, {183, 167, 50, 40}},
        {"stacked below", {120, 164, 50, 40}, {120, 160, 50, 40}},
        {"stacked above, lefts lined up", {104, 57, 50, 40}, {100, 60, 50, 40}},
        {"stacked below, rights lined up", {127, 162, 50, 40}, {130, 160, 50, 40}},
        {"far away: unchanged", {300, 300, 50, 40}, {300, 300, 50, 40}},
        {"left and top limits", {-30, -8, 50, 40}, {0, 0, 50, 40}},
    };
    for (const auto& c : cases) {
        // SnapRect takes and returns screen pixels, so {185, 130} goes in as {1185, 630} and must
        // come back as {1180, 630}. The left and top limits are likewise the panel's edges, not
        // the screen's.
        const TLayoutRect screen{c.proposed.Left + origin.X, c.proposed.Top + origin.Y, c.proposed.Width,
                                 c.proposed.Height};
        const TLayoutRect want{c.expected.Left + origin.X, c.expected.Top + origin.Y, c.expected.Width,
                               c.expected.Height};
        EXPECT_EQ(SnapRect(screen, {other}, origin), want) << c.what;
    }
}

TEST(GmaWindowLayout, SampleListNames) {
    const std::string folder = test::MakeTempFolder("host");
    EXPECT_EQ(SampleListName(folder), folder + "GMW0001.GMW");
    test::WriteFileText(folder + "GMW0001.GMW", "");
    EXPECT_EQ(SampleListName(folder), folder + "GMW0002.GMW");
    // Pretends that the four-digit names exist without creating 9999 files. A four-digit name adds
    // 11 characters to the folder, so the length test covers names such as GMW2000.GMW that sort
    // after GMW10000.GMW; GMW10000.GMW itself adds 12 and is reported free.
    const auto upTo9999 = [&](const std::string& path) { return path < folder + "GMW10000.GMW" || path.size() == folder.size() + 11; };
    EXPECT_EQ(SampleListName(folder, upTo9999), folder + "GMW10000.GMW");
}

TEST_F(GmaWindowListTest, AddsFollowTheOffsetAndTheCount) {
    EXPECT_EQ(list->windowTitle(), "GMA Window List");
    EXPECT_EQ(Items(), "Items: 0");
    EXPECT_FALSE(list->toolload->isEnabled());
    EXPECT_FALSE(list->toolsave->isEnabled());
    for (int k = 1; k <= 14; ++k) {
        TFGMAWINDOW* w = list->AddRenderedGMAWindow(Named(("Set " + std::to_string(k)).c_str()));
        // The offset advances before it is used, so the first thumbnail sits at (18, 18), not in
        // the corner; the 14th wraps to (0, 0).
        const int expected = k < 14 ? 18 * k : 0;
        EXPECT_EQ(w->pos(), QPoint(expected, expected)) << k;
        EXPECT_TRUE(w->Small());
        EXPECT_EQ(w->Image1->size(), QSize(60, 40));  // half the 120 x 80 preview
    }
    EXPECT_EQ(Items(), "Items: 14");
    EXPECT_TRUE(list->toolload->isEnabled());
    EXPECT_TRUE(list->toolsave->isEnabled());
    // Rendering a thumbnail leaves the working set as it was.
    EXPECT_EQ(ReadShortString(CurrentGMA.Desc), "UNTITLED");
}

TEST_F(GmaWindowListTest, TileCascadeSmallLargeAndHiddenOnes) {
    TFGMAWINDOW* a = list->AddRenderedGMAWindow(Named("A"));
    TFGMAWINDOW* b = list->AddRenderedGMAWindow(Named("B"));
    TFGMAWINDOW* c = list->AddRenderedGMAWindow(Named("C"));
    const QSize small = a->size();
    b->CloseBox->click();  // hides, stays listed
    EXPECT_TRUE(b->isHidden());
    EXPECT_EQ(Items(), "Items: 3");
    list->Cascade();
    EXPECT_EQ(a->pos(), QPoint(0, 0));
    // The hidden b takes no place in the arrangement: c gets the second cascade step, (50, 50),
    // rather than the third.
    EXPECT_EQ(c->pos(), QPoint(50, 50));
    EXPECT_EQ(list->NextOffset, 0);
    list->toolbig->click();
    EXPECT_FALSE(a->Small());
    EXPECT_EQ(a->Image1->size(), QSize(120, 80));
    EXPECT_EQ(a->pos(), QPoint(0, 0));
    EXPECT_EQ(c->pos(), QPoint(a->width(), 0));
    list->toolsmall->click();
    EXPECT_EQ(a->size(), small);
    EXPECT_EQ(c->pos(), QPoint(small.width(), 0));

    // A thumbnail's own button: large, and it comes to the front.
    a->DZOOM->click();
    EXPECT_FALSE(a->Small());
    EXPECT_EQ(a->Image1->size(), QSize(120, 80));
    // Qt moves a raised widget to the end of its parent's child list, so the last child is the one
    // on top.
    EXPECT_EQ(list->Panel1->children().last(), a);

    // A resize tiles: a panel narrower than one thumbnail puts them in a column.
    list->SmallWindows();
    list->resize(small.width() + 30, 404);
    QCoreApplication::processEvents();
    // Guards the test's own premise: with room for two thumbnails side by side, c would rightly
    // not be in a column.
    ASSERT_LT(list->Panel1->width(), 2 * small.width());
    EXPECT_EQ(a->pos(), QPoint(0, 0));
    EXPECT_EQ(c->pos(), QPoint(0, small.height()));
}

TEST_F(GmaWindowListTest, ClearAllAsksAndNoKeeps) {
    {
        // With an empty list the button just reports. The inner scope gives this part its own
        // message record, so Messages()[0] further down is the question and not this notice.
        ScopedMessageResponder answers;
        list->tooldelete->click();
        ASSERT_EQ(answers.Messages().size(), 1u);
        EXPECT_EQ(answers.Messages()[0].text, "No Windows to Close!");
    }
    list->AddRenderedGMAWindow(Named("A"));
    list->AddRenderedGMAWindow(Named("B"));
    ScopedMessageResponder answers;
    answers.Then(MsgResult::No).Then(MsgResult::Yes);
    list->tooldelete->click();
    EXPECT_EQ(GMAWindows.size(), 2u);
    list->tooldelete->click();
    EXPECT_TRUE(GMAWindows.empty());
    EXPECT_EQ(Items(), "Items: 0");
    EXPECT_FALSE(list->toolload->isEnabled());
    EXPECT_FALSE(list->toolsave->isEnabled());
    EXPECT_EQ(answers.Messages()[0].text, "Are you sure you want to close current windows?");
    EXPECT_EQ(answers.Messages()[0].buttons, MsgButtons::YesNo);
}

TEST_F(GmaWindowListTest, ClicksHandTheSetToTheOwner) {
    TFGMAWINDOW* photo = list->AddRenderedGMAWindow(Named("Photo"));
    TFGMAWINDOW* original = list->AddRenderedGMAWindow(Named("Photo copy", -1));
    EXPECT_EQ(original->Caption(), "Original");
    QTest::mouseClick(photo->PaintBox1, Qt::LeftButton);
    EXPECT_EQ(owner.taken, std::vector<std::string>{"Photo"});
    EXPECT_EQ(list->StatusPanel1->text(), "Photo");
    // A click on the picture hands the set over but does not raise the owner; the Edit button does
    // both.
    EXPECT_EQ(owner.fronts, 0);
    QTest::mouseClick(original->PaintBox1, Qt::LeftButton);  // ignored
    original->SpeedButton1->click();
    EXPECT_EQ(owner.taken.size(), 1u);
    photo->SpeedButton1->click();  // "Edit"
    EXPECT_EQ(owner.taken.size(), 2u);
    EXPECT_EQ(owner.fronts, 1);

    // Descriptions from files are plain text.
    TFGMAWINDOW* markup = list->AddRenderedGMAWindow(Named("<b>bold</b><img src=x>"));
    QTest::mouseClick(markup->PaintBox1, Qt::LeftButton);
    EXPECT_EQ(markup->CaptionLabel->textFormat(), Qt::PlainText);
    EXPECT_EQ(markup->CaptionLabel->text(), "<b>bold</b><img src=x>");
    EXPECT_EQ(list->StatusPanel1->textFormat(), Qt::PlainText);

    list->toolall->click();
    list->toolprint->click();
    list->tooledit->click();
    EXPECT_EQ(owner.addAll, 1);
    EXPECT_EQ(owner.samples, 1);
    EXPECT_EQ(owner.fronts, 2);
    EXPECT_EQ(owner.taken.size(), 3u);
}

TEST_F(GmaWindowListTest, AnOriginalRendersTheUnmappedImage) {
    ResetPaletteMapping();
    const BitmapPtr plain = RenderPreviewBitmap(0, 0);
    // QImage equality also compares the pixel format, so both sides are brought to RGB32 first.
    const QImage unmapped = BitmapImage(*plain).convertToFormat(QImage::Format_RGB32);
    TFGMAWINDOW* original = list->AddRenderedGMAWindow(Named("Saved as original", -1));
    original->SetSmall(false);
    EXPECT_EQ(original->Image1->pixmap().toImage().convertToFormat(QImage::Format_RGB32), unmapped);
}

TEST_F(GmaWindowListTest, DraggingByTheTopPanelSnaps) {
    TFGMAWINDOW* a = list->AddRenderedGMAWindow(Named("A"));
    TFGMAWINDOW* b = list->AddRenderedGMAWindow(Named("B"));
    a->move(10, 10);
    b->move(200, 200);
    // Drag b so that its left edge lands 4 px right of a's right edge.
    const QPoint grip(30, 10);
    QTest::mousePress(b->Panel1, Qt::LeftButton, {}, grip);
    // 4 px right of a's edge and 2 px below its top are both inside the 5 px snap range, so b must
    // end flush with a's right edge and level with its top.
    const QPoint target(a->x() + a->width() + 4, a->y() + 2);
    // Built by hand so that the event holds the left button down and carries an exact global
    // position: the grip's own, moved by the distance b has to travel.
    QMouseEvent move(QEvent::MouseMove, QPointF(grip), b->Panel1->mapToGlobal(QPointF(grip)) + QPointF(target - b->pos()),
                     Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(b->Panel1, &move);
    QTest::mouseRelease(b->Panel1, Qt::LeftButton, {}, grip);
    EXPECT_EQ(b->pos(), QPoint(a->x() + a->width(), a->y()));
}

TEST_F(GmaWindowListTest, SaveAndOpenThroughTheFileChoices) {
    list->AddRenderedGMAWindow(Named("One"));
    TFGMAWINDOW* hidden = list->AddRenderedGMAWindow(Named("Hidden"));
    list->AddRenderedGMAWindow(Named("Three", -1));
    // Hidden thumbnails are left out of the saved file, hence a count of 2 from three windows.
    hidden->hide();
    ProfileFileName = "/profiles/Sample.icc";
    ScopedMessageResponder answers;
    answers.ThenChoose(folder + "list");
    list->toolsave->click();
    const std::string file = folder + "list.gmw";
    const TGmaFileHeader header = ReadGMAFileHeader(file);
    EXPECT_EQ(header.Count, 2);
    EXPECT_EQ(header.ProfileName, "Sample.icc");
    EXPECT_EQ(answers.Messages()[0].file.folder, HostFolder());

    CurrentGMA = Named("Working");
    answers.ThenChoose(file);
    list->toolload->click();
    // Loading replaces the thumbnails already listed; added to them, there would be five.
    ASSERT_EQ(GMAWindows.size(), 2u);
    EXPECT_EQ(GMAWindows[0]->Caption(), "One");
    EXPECT_EQ(GMAWindows[1]->Caption(), "Original");
    EXPECT_EQ(GMAWindows[0]->pos(), QPoint(0, 0));  // tiled
    EXPECT_EQ(GMAWindows[1]->pos(), QPoint(GMAWindows[0]->width(), 0));
    EXPECT_EQ(ReadShortString(CurrentGMA.Desc), "Working");
    EXPECT_EQ(Items(), "Items: 2");
    EXPECT_EQ(answers.Messages().size(), 2u);  // two file choices, no box

    // Another profile: the error box, then the windows anyway.
    ProfileFileName = "/profiles/Other.icc";
    answers.ThenChoose(file);
    list->toolload->click();
    EXPECT_EQ(answers.Messages().back().text,
              "These GMA Windows where created for a different profile!\r\rSample.icc\rOther.icc");
    EXPECT_EQ(GMAWindows.size(), 2u);
}

TEST_F(GmaWindowListTest, BadFilesLoadNothing) {
    list->AddRenderedGMAWindow(Named("Kept"));
    ProfileFileName = "x.icc";
    const std::string empty = folder + "empty.gmw";
    WriteGMAWindowFile(empty, {}, "x.icc");
    const std::string damaged = folder + "damaged.gmw";
    WriteGMAWindowFile(damaged, {Named("A"), Named("B")}, "x.icc");
    {
        TBigIniFile ini(damaged);
        // The third number of the second entry is no number. Entry GMW_0 is still good, yet
        // nothing from the file may be opened.
        ini.WriteString("GMW_1", "GMA", "1,2,x,4,5,6,0");
        ini.UpdateFile();
    }
    const TGMASettings working = CurrentGMA;
    ScopedMessageResponder answers;
    list->OpenGMAWindows(empty);
    EXPECT_EQ(answers.Messages().back().text, "This file does not contain any GMA Windows");
    answers.ThenChoose(damaged);
    list->toolload->click();
    EXPECT_NE(answers.Messages().back().text.find("GMW_1"), std::string::npos);
    answers.ThenChoose(folder);  // a folder
    list->toolload->click();
    EXPECT_EQ(answers.Messages().back().icon, MsgIcon::Error);
    // After three failed loads the earlier thumbnail is still listed: the old windows are given up
    // for a usable file, not for a bad one.
    ASSERT_EQ(GMAWindows.size(), 1u);
    EXPECT_EQ(GMAWindows[0]->Caption(), "Kept");
    EXPECT_EQ(std::memcmp(&CurrentGMA, &working, sizeof working), 0);

    // A count far beyond what the file holds opens the first hundred after a warning.
    TBigIniFile ini(damaged);
    // The damaged entry is repaired first, so the huge count is the one thing left to test.
    ini.WriteString("GMW_1", "GMA", "0.1,0.2,0.3,0.4,0.5,0.6,0");
    ini.WriteString("GMA WINDOWS", "COUNT", "2000000000");
    ini.UpdateFile();
    list->OpenGMAWindows(damaged);
    EXPECT_EQ(answers.Messages().back().text, "This file lists 2000000000 GMA Windows; the first 100 are opened.");
    EXPECT_EQ(GMAWindows.size(), 100u);
    // The file holds two entries; the ones after them are opened with the default description.
    EXPECT_EQ(GMAWindows[99]->Caption(), "UNTITLED");
}

TEST_F(GmaWindowListTest, Pictures) {
    // Makes pictures to look at and checks nothing itself; without a grab folder it is skipped.
    if (GrabFolder().isEmpty()) GTEST_SKIP() << "no picture asked for";
    for (const char* name : {"Photo", "Logo", "Pleasant", "Accurate", "Original"})
        list->AddRenderedGMAWindow(Named(name, std::string(name) == "Original" ? -1 : 0));
    list->resize(447, 404);
    list->SmallWindows();
    QCoreApplication::processEvents();
    GrabWindowOnRequest(list.get(), "gma-list-tiled-small");
    list->LargeWindows();
    QCoreApplication::processEvents();
    GrabWindowOnRequest(list.get(), "gma-list-tiled-large");
    list->Cascade();
    QCoreApplication::processEvents();
    GrabWindowOnRequest(list.get(), "gma-list-cascaded");
}

}  // namespace
}  // namespace zk350
