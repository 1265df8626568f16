/*
 * Paints the hue graph and the hue strip into off-screen images and checks single pixels and pixel
 * counts against places computed with ColorGraphX and ColorGraphY. Those two functions are pinned
 * to fixed numbers first, since the pixel tests lean on them to find a sector's column. The image
 * tests draw sets built by Defaults; the window test instead writes the global CurrentGMA, which
 * the window draws from, and has to let events run before it reads a picture.
 */
#include <gtest/gtest.h>

#include <QStatusBar>
#include <QTest>

#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/GamutTools/ColorGraphPaint.h"
#include "Drivers/GamutTools/TFCOLORGRAPH.h"
#include "Platform/PaintBox.h"
#include "Platform/WindowGrab.h"

namespace zk350 {
namespace {

constexpr QRgb kRed = 0xFFFF0000u, kBlack = 0xFF000000u;

// The new image is uninitialised, so comparing two results as a whole needs PaintColorGraph to
// cover every pixel.
QImage Paint(const TGMASettings& g, int selected, int w = 310, int h = 200) {
    QImage image(w, h, QImage::Format_RGB32);
    TGdiCanvas c(image);
    PaintColorGraph(c, g, selected);
    return image;
}

TGMASettings Defaults() {
    TGMASettings g{};
    InitGMARecord(g);
    return g;
}

// QRect's bottom and right are inclusive: QRect(0, 118, 2, 18) covers x 0..1 and y 118..135.
// Places outside the image are skipped.
int CountIn(const QImage& image, QRect box, QRgb colour) {
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (image.rect().contains(x, y) && image.pixel(x, y) == colour) ++n;
    return n;
}

TEST(ColorGraph, CoordinatesByWindowHeight) {
    // y = H/2 - round(H x 0.5 x v), halves to even: +1 is row 0, -1 is row H
    // for an even height (one below the box) and the last row for an odd one.
    const struct {
        // Height 199: 199/2 is 99 and 99.5 rounds to 100, so +1 gives -1. Height 201: 100.5 rounds
        // to 100, so +1 gives 0.
        int h;
        int top, mid, bottom, half;
    } cases[] = {{200, 0, 100, 200, 50}, {201, 0, 100, 200, 50}, {199, -1, 99, 199, 49},
                 {17, 0, 8, 16, 4},      {1, 0, 0, 0, 0},         {0, 0, 0, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(ColorGraphY(1, c.h), c.top) << c.h;
        EXPECT_EQ(ColorGraphY(0, c.h), c.mid) << c.h;
        EXPECT_EQ(ColorGraphY(-1, c.h), c.bottom) << c.h;
        EXPECT_EQ(ColorGraphY(0.5, c.h), c.half) << c.h;
    }
    EXPECT_EQ(ColorGraphX(0, 310), 0);
    EXPECT_EQ(ColorGraphX(360, 310), 310);
    EXPECT_EQ(ColorGraphX(6.97, 310), 6);
    // -23.19 x 310 / 360 is -19.97, which rounds to -20; cutting the fraction would give -19.
    EXPECT_EQ(ColorGraphX(336.81 - 360, 310), -20);
    EXPECT_EQ(ColorGraphX(6.97 + 360, 1920), 1957);
    EXPECT_EQ(ColorGraphY(1e300, 200), 100 - 1000000);  // a wild value still has a place
}

TEST(ColorGraph, CurvesWrapAroundTheHueCircle) {
    TGMASettings g = Defaults();
    g.Sectors[11].Params[6] = 0.5;
    g.Sectors[0].Params[6] = -0.5;
    const QImage image = Paint(g, -1);
    // Left of sector 0 the red line comes from sector 11's value at -20 px,
    // right of sector 11 it goes on to sector 0's value at 316 px.
    EXPECT_GT(CountIn(image, QRect(0, 118, 2, 18), kRed), 0);
    // The line from (290, 50) to (316, 150) passes y 119 at x 308, inside rows 114..131.
    EXPECT_GT(CountIn(image, QRect(308, 114, 2, 18), kRed), 0);
    EXPECT_EQ(CountIn(image, QRect(0, 0, 2, 100), kRed), 0);
    // +1 on the top row, at the sector's x.
    g.Sectors[3].Params[0] = 1;
    const QImage top = Paint(g, -1);
    const int x3 = ColorGraphX(g.Sectors[3].Angle * 180 / 3.14159265358979323846, 310);
    EXPECT_EQ(top.pixel(x3, 0), kBlack);
}

TEST(ColorGraph, SelectedHueWidensItsLineAndCirclesItsPoints) {
    const TGMASettings g = Defaults();
    const int x5 = ColorGraphX(g.Sectors[5].Angle * 180 / 3.14159265358979323846, 310);
    const QRgb green = qRgb(0, 255, 0);
    const QImage selected = Paint(g, 5);
    EXPECT_EQ(selected.pixel(x5, 30), green);
    EXPECT_EQ(selected.pixel(x5 - 1, 30), green);
    // Selection 4 gives the count to beat, because lines at value 0 may already put black into
    // this box.
    EXPECT_GT(CountIn(selected, QRect(x5 - 4, 96, 10, 10), kBlack), CountIn(Paint(g, 4), QRect(x5 - 4, 96, 10, 10), kBlack));
    for (int outside : {-1, 12, 1000}) {
        const QImage image = Paint(g, outside);
        EXPECT_EQ(image.pixel(x5, 30), green) << outside;
        EXPECT_NE(image.pixel(x5 - 1, 30), green) << outside;
        EXPECT_EQ(image, Paint(g, -1)) << outside;
    }
}

TEST(ColorGraph, NothingIsDrawnWithASideOfZero) {
    QImage none(0, 0, QImage::Format_RGB32), thin(0, 17, QImage::Format_RGB32);
    TGdiCanvas a(none), b(thin);
    PaintColorGraph(a, Defaults(), 0);
    PaintHueStrip(b);
    QImage strip(310, 17, QImage::Format_RGB32);
    // White all over first: a strip left undrawn would then give two equal pixels and fail.
    strip.fill(Qt::white);
    TGdiCanvas c(strip);
    PaintHueStrip(c);
    EXPECT_NE(strip.pixel(0, 8), strip.pixel(155, 8));  // reddish against cyan-ish
}

TEST(ColorGraph, WindowResizesRepaintsAndHidesOnEsc) {
    TFCOLORGRAPH w(nullptr);
    EXPECT_EQ(w.windowTitle(), "Color Specific Parameters");
    EXPECT_EQ(w.StatusBar1->currentMessage(), "Current Hue Settings ( Black=Color, Red=Darkness)");
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    CurrentGMA.Sectors[2].Params[0] = 1;
    w.SelectedHue = 2;
    w.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.size(), QSize(310, 200));
    EXPECT_EQ(w.PHUE->height(), 17);
    EXPECT_EQ(w.P1->Picture().size(), w.P1->size());
    GrabWindowOnRequest(&w, "color-graph-310x200");
    w.resize(620, 420);
    QCoreApplication::processEvents();
    // The second round lets a repaint run that the resize posted during the first.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.P1->Picture().size(), w.P1->size());
    const int x2 = ColorGraphX(CurrentGMA.Sectors[2].Angle * 180 / 3.14159265358979323846, w.P1->width());
    EXPECT_EQ(w.P1->Pixel(x2, 0), kBlack);
    GrabWindowOnRequest(&w, "color-graph-resized");
    w.resize(0, 0);  // as small as the window system lets it be; nothing breaks
    QCoreApplication::processEvents();
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.isHidden());
}

}  // namespace
}  // namespace zk350
