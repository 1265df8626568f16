/*
 * Drives real TSpeedButton1 widgets with simulated mouse and key events and checks their state,
 * their signals and the pixels they paint. The fixture's buttons sit on a green window, and
 * pictures are grabbed from that window, so a pixel the button leaves alone shows up as green.
 * Most face checks sample single points or look for the red square of the glyph. The mouse
 * position carries over from one step to the next, so moves, presses and grabs must stay in their
 * order.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "Drivers/Dialogs/SpeedButton1.h"

namespace zk350 {
namespace {

using State = TSpeedButton1::TButtonState;
// These colours are opaque and distinct, so an exact match at one pixel tells which layer lies on
// top there.
const QColor kHot(173, 173, 209);
const QColor kNavy(0, 0, 128);
const QColor kGround(0, 200, 0);  // the parent's background
const QColor kGlyph(255, 0, 0);

// An 8 x 8 red square on a transparent 12 x 12 glyph.
QPixmap RedGlyph() {
    QImage img(12, 12, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the transparent fill must come before the square is
    // painted.
    img.fill(Qt::transparent);
    // The painter is a temporary and has ended before the image is turned into a pixmap. The
    // square starts at 2, 2, so GlyphAt reports the glyph's corner plus 2, 2; the tests therefore
    // compare shifts, not absolute places.
    QPainter(&img).fillRect(2, 2, 8, 8, kGlyph);
    return QPixmap::fromImage(img);
}

class SpeedButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->resize(200, 100);
        QPalette pal = window->palette();
        pal.setColor(QPalette::Window, kGround);
        window->setPalette(pal);
        window->setAutoFillBackground(true);
        window->show();
        // A failed assertion here keeps the test body from running, since events and grabs need a
        // window that is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The pointer is parked in the far corner, clear of the places where the tests put
        // buttons, so that no button starts out hovered.
        QTest::mouseMove(window.get(), QPoint(190, 90));
    }
    // The window is the parent and deletes the button, so callers must not. Tests with several
    // buttons pass positions at least 40 apart, because the faces are 32 wide and must not
    // overlap.
    TSpeedButton1* Button(int x = 10, int y = 10) {
        auto* b = new TSpeedButton1(window.get());
        b->setGeometry(x, y, 32, 32);
        b->SetGlyph(RedGlyph());
        b->show();
        return b;
    }
    // Grabbing the window's part under the button, rather than the button itself, brings the
    // parent's background into the picture. The fixed RGB32 format drops alpha, so two faces can
    // be compared as whole images.
    QImage Face(TSpeedButton1* b) {
        return window->grab(b->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    // Top left corner of the glyph's red square on the button.
    static QPoint GlyphAt(const QImage& face) {
        // Rows are scanned from the top and each from the left, so the first exact red pixel is
        // the square's top left corner.
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                if (QColor(face.pixel(x, y)) == kGlyph) return {x, y};
        // This point lies outside any image and means that no pure red was found.
        return {-1, -1};
    }
    void Hover(TSpeedButton1* b) { QTest::mouseMove(b, QPoint(16, 16)); }

    std::unique_ptr<QWidget> window;
};

TEST_F(SpeedButtonTest, DefaultsOfANewButton) {
    TSpeedButton1 b;
    EXPECT_TRUE(b.XPStyle());
    EXPECT_EQ(b.HotColor(), kHot);
    EXPECT_EQ(b.BorderColor(), kNavy);
    EXPECT_TRUE(b.Flat());
    EXPECT_TRUE(b.ShowHint());
    EXPECT_TRUE(b.Transparent());
    EXPECT_FALSE(b.AllowAllUp());
    EXPECT_FALSE(b.Down());
    EXPECT_EQ(b.GroupIndex(), 0);
    EXPECT_EQ(b.Margin(), -1);
    EXPECT_EQ(b.Spacing(), 4);
    EXPECT_EQ(b.NumGlyphs(), 1);
    EXPECT_EQ(b.Layout(), TSpeedButton1::TButtonLayout::blGlyphLeft);
    EXPECT_EQ(b.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(b.size(), QSize(23, 22));
}

TEST_F(SpeedButtonTest, ClickOnlyWhenReleasedInside) {
    TSpeedButton1* b = Button();
    QSignalSpy clicks(b, &TSpeedButton1::clicked);
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(16, 16));
    EXPECT_EQ(b->State(), State::bsDown);
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(16, 16));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(b->State(), State::bsUp);
    EXPECT_FALSE(b->Down());  // not grouped: never stays down

    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(16, 16));
    // The button is 32 wide, so x = 60 is outside it while the left button is still held.
    QTest::mouseMove(b, QPoint(60, 16));
    EXPECT_EQ(b->State(), State::bsUp);  // dragged off: the face comes up
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(60, 16));
    EXPECT_EQ(clicks.count(), 1);

    b->setEnabled(false);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(16, 16));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(b->State(), State::bsDisabled);
}

TEST_F(SpeedButtonTest, GroupsKeepOneButtonDown) {
    TSpeedButton1* a = Button(0, 0);
    TSpeedButton1* b = Button(40, 0);
    TSpeedButton1* c = Button(80, 0);
    for (TSpeedButton1* x : {a, b, c}) x->SetGroupIndex(1);
    // Being declared after the fixture's window exists, this local widget is destroyed first; it
    // then leaves its parent and takes d with it, so nothing is deleted twice.
    QWidget other(window.get());  // same index under another parent: its own group
    auto* d = new TSpeedButton1(&other);
    d->SetGroupIndex(1);
    // Set down before the clicks below, so that the last check on d proves they did not reach
    // across parents.
    d->SetDown(true);

    QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(a->Down());
    EXPECT_EQ(a->State(), State::bsExclusive);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(b->Down());
    EXPECT_FALSE(a->Down());
    EXPECT_EQ(a->State(), State::bsUp);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(b->Down());  // the last one down stays down
    EXPECT_TRUE(d->Down());

    c->SetAllowAllUp(true);  // told to the whole group
    EXPECT_TRUE(a->AllowAllUp());
    EXPECT_TRUE(b->AllowAllUp());
    // The same click that left b down a moment ago now raises it, because c passed the permission
    // on.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(b->Down());

    TSpeedButton1* loose = Button(120, 0);
    loose->SetDown(true);  // GroupIndex 0 cannot be down
    EXPECT_FALSE(loose->Down());
}

TEST_F(SpeedButtonTest, XPFacesAndTheGlyphLift) {
    TSpeedButton1* b = Button();
    // The resting face is kept as the reference for the shifts below and for the full comparison
    // at the end.
    const QImage up = Face(b);
    const QPoint home = GlyphAt(up);
    EXPECT_EQ(QColor(up.pixel(0, 0)), kGround);  // transparent: only the glyph is drawn
    EXPECT_EQ(QColor(up.pixel(3, 3)), kGround);

    Hover(b);
    ASSERT_TRUE(b->MouseInControl());
    const QImage hot = Face(b);
    EXPECT_EQ(QColor(hot.pixel(0, 0)), kNavy);
    EXPECT_EQ(QColor(hot.pixel(31, 31)), kNavy);
    EXPECT_EQ(QColor(hot.pixel(3, 3)), kHot);
    EXPECT_EQ(GlyphAt(hot), home - QPoint(1, 1));

    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(16, 16));
    const QImage pressed = Face(b);
    EXPECT_EQ(QColor(pressed.pixel(0, 0)), kNavy);
    EXPECT_EQ(QColor(pressed.pixel(3, 3)), kHot);
    // The shift is counted from the resting place, not from the hot one: going from hot to pressed
    // moves the glyph by two pixels each way.
    EXPECT_EQ(GlyphAt(pressed), home + QPoint(1, 1));
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(16, 16));

    // Leaving must undo everything, so the last grab has to equal the first one pixel for pixel.
    QTest::mouseMove(window.get(), QPoint(190, 90));
    EXPECT_FALSE(b->MouseInControl());
    EXPECT_EQ(Face(b), up);
}

TEST_F(SpeedButtonTest, FacesWithoutXPStyleOrFlatness) {
    TSpeedButton1* plain = Button();
    plain->SetXPStyle(false);
    const QPoint home = GlyphAt(Face(plain));
    Hover(plain);
    const QImage hot = Face(plain);
    // Only a difference from the ground is asked for, so the exact shade of the edge is left open.
    EXPECT_NE(QColor(hot.pixel(0, 0)), kGround);  // the raised edge
    EXPECT_NE(QColor(hot.pixel(3, 3)), kHot);
    EXPECT_EQ(GlyphAt(hot), home);  // no lift

    TSpeedButton1* raised = Button(60, 10);
    raised->SetFlat(false);
    const QPoint raisedHome = GlyphAt(Face(raised));
    Hover(raised);
    EXPECT_FALSE(raised->MouseInControl());  // only flat buttons get hot
    const QImage face = Face(raised);
    EXPECT_NE(QColor(face.pixel(5, 5)), kGround);  // the push-button face
    EXPECT_NE(QColor(face.pixel(5, 5)), kHot);
    EXPECT_EQ(GlyphAt(face), raisedHome);

    TSpeedButton1* filled = Button(110, 10);
    filled->SetTransparent(false);
    EXPECT_EQ(QColor(Face(filled).pixel(3, 3)), filled->palette().color(QPalette::Button));
}

TEST_F(SpeedButtonTest, DisabledButtonUnderTheMouseIsNotHot) {
    TSpeedButton1* b = Button();
    b->setEnabled(false);
    Hover(b);
    EXPECT_FALSE(b->MouseInControl());
    const QImage face = Face(b);
    EXPECT_EQ(QColor(face.pixel(3, 3)), kGround);
    EXPECT_EQ(GlyphAt(face), QPoint(-1, -1));  // the embossed glyph has no red
}

TEST_F(SpeedButtonTest, GlyphStripAndLayout) {
    // Four images of 10 x 10, each a colour of its own; no alpha, so the
    // bottom-left pixel's colour (white) is transparent.
    QImage strip(40, 10, QImage::Format_RGB32);
    strip.fill(Qt::white);
    const QColor colours[] = {Qt::red, Qt::blue, Qt::black, Qt::yellow};
    // Image i starts at x = 10 * i and its square at 2 more: the blue one covers x 12 to 17. The
    // white rim keeps the bottom-left pixel white.
    for (int i = 0; i < 4; ++i) QPainter(&strip).fillRect(i * 10 + 2, 2, 6, 6, colours[i]);
    TSpeedButton1* b = Button();
    b->SetGlyph(QPixmap::fromImage(strip));
    EXPECT_EQ(b->NumGlyphs(), 4);
    // Grabs a fresh face on each call, so it reports the state the button has at that moment.
    const auto shows = [&](const QColor& c) {
        const QImage f = Face(b);
        bool found = false;
        for (int y = 0; y < f.height(); ++y)
            for (int x = 0; x < f.width(); ++x) found |= QColor(f.pixel(x, y)) == c;
        return found;
    };
    EXPECT_TRUE(shows(Qt::red));
    EXPECT_FALSE(shows(Qt::white));  // the transparent colour
    b->setEnabled(false);
    EXPECT_TRUE(shows(Qt::blue));
    b->setEnabled(true);
    // The group index must come first, since a button with index 0 refuses to go down.
    b->SetGroupIndex(3);
    b->SetDown(true);
    EXPECT_TRUE(shows(Qt::yellow));

    // Glyph and caption centred as a pair, with the spacing between.
    TSpeedButton1 lay;
    lay.SetGlyph(RedGlyph());
    const auto at = lay.CalcLayout(QRect(1, 1, 21, 20), {0, 0});
    // With the default margin of -1 the glyph is centred, the odd pixel going by integer division:
    // left is 1 + 10 / 2 = 6 and top is 1 + 9 / 2 = 5.
    EXPECT_EQ(at.glyph, QRect(1 + (21 - 12 + 1) / 2, 1 + (20 - 12 + 1) / 2, 12, 12));
    lay.SetCaption("Info");
    lay.SetMargin(2);
    const auto withText = lay.CalcLayout(QRect(0, 0, 80, 20), {1, 1});
    // The margin of 2 plus the offset of 1 gives 3; the caption follows after the glyph's 12
    // pixels and the default spacing of 4, at 19.
    EXPECT_EQ(withText.glyph.left(), 3);
    EXPECT_EQ(withText.text.left(), 3 + 12 + 4);
    lay.SetLayout(TSpeedButton1::TButtonLayout::blGlyphRight);
    const auto right = lay.CalcLayout(QRect(0, 0, 80, 20), {0, 0});
    // QRect::right() is the last pixel inside, hence the extra -1: the glyph ends at 77 and starts
    // at 66, so the caption ends at 61.
    EXPECT_EQ(right.glyph.right(), 80 - 2 - 1);
    EXPECT_EQ(right.text.right(), right.glyph.left() - 4 - 1);
}

TEST_F(SpeedButtonTest, ActionGivesCaptionAndClickButNotItsCheckedState) {
    QAction action("&Go");
    action.setCheckable(true);
    action.setChecked(true);
    action.setToolTip("Start");
    QSignalSpy triggered(&action, &QAction::triggered);
    TSpeedButton1* a = Button(0, 0);
    TSpeedButton1* b = Button(40, 0);
    // Only a grouped button can be down, so without this the check that the checked state is not
    // taken over would prove nothing.
    a->SetGroupIndex(2);
    b->SetGroupIndex(2);
    a->SetAction(&action);
    EXPECT_EQ(a->Caption(), "&Go");
    EXPECT_EQ(a->toolTip(), "Start");
    EXPECT_FALSE(a->Down());  // checked is not taken over
    action.setEnabled(false);
    EXPECT_FALSE(a->isEnabled());
    action.setEnabled(true);

    QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_TRUE(a->Down());
    // Read after the click on a, so the check holds whether or not triggering toggled the action;
    // only the click on b must leave it alone.
    const bool checked = action.isChecked();
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(a->Down());
    EXPECT_EQ(action.isChecked(), checked);  // released by the group, action untouched
}

TEST_F(SpeedButtonTest, AcceleratorOfTheCaptionClicks) {
    TSpeedButton1* b = Button();
    b->SetCaption("&More");
    QSignalSpy clicks(b, &TSpeedButton1::clicked);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The key goes to the window because the button takes no focus; the caption's mnemonic has to
    // find it, and that works only in an active window.
    QTest::keyClick(window.get(), Qt::Key_M, Qt::AltModifier);
    EXPECT_EQ(clicks.count(), 1);
    b->setEnabled(false);
    QTest::keyClick(window.get(), Qt::Key_M, Qt::AltModifier);
    EXPECT_EQ(clicks.count(), 1);
}

}  // namespace
}  // namespace zk350
