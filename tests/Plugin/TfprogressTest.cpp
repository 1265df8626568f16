// The table-build progress window and its cube drawing.
#include <gtest/gtest.h>

#include <QImage>

#include "Drivers/Plugin/Tfprogress.h"
#include "support/TestEnvironment.h"

namespace zk350 {
namespace {

QRgb Rgb(int r, int g, int b) { return qRgb(r, g, b); }

TEST(Tfprogress, TheWindowAndItsControls) {
    Tfprogress form;
    form.ShowCentred();
    EXPECT_EQ(form.windowTitle(), "Progress");
    EXPECT_EQ(form.objectName(), "fprogress");
    EXPECT_EQ(form.size(), QSize(219, 281));
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form.Label2->text(), "Building Lookup Table");
    EXPECT_EQ(form.Label1->text(), "Status:");
    EXPECT_EQ(form.PaintBox1->size(), QSize(163, 192));
    EXPECT_EQ(form.ProgressBar1->minimum(), 0);
    EXPECT_EQ(form.ProgressBar1->maximum(), 100);
    // The status text the build puts in fits its label.
    form.Label1->setText("Building Lookup Tables...");
    EXPECT_LE(form.Label1->sizeHint().width(), form.Label1->width());
    // 65 calls for 64 cells: the final step, 64, lies past the last cell and must be accepted too.
    for (int step = 0; step <= 64; ++step) ShowCubeProgress(form, step);
    form.ProgressBar1->setValue(100);
    // The saved image is for looking at; no check depends on it.
    form.grab().save(QString::fromStdString(test::TestRoot() + "fprogress.png"));
}

TEST(Tfprogress, CubeCellsLandWhereTheirColourSays) {
    Tfprogress form;
    // A reference, so each later read sees what the latest step has drawn.
    const QImage& picture = form.PaintBox1->Picture;
    const QRgb background = picture.pixel(2, 2);
    // Step 3: pure red at (140, 108); left face, right face, lit top.
    ShowCubeProgress(form, 3);
    // The left face has the cell's own colour, the right face half of it (255 / 2 = 127), and the
    // top lies halfway to white, which turns 0 into 127.
    EXPECT_EQ(picture.pixel(130, 138), Rgb(255, 0, 0));
    EXPECT_EQ(picture.pixel(150, 138), Rgb(127, 0, 0));
    EXPECT_EQ(picture.pixel(140, 120), Rgb(255, 127, 127));
    EXPECT_EQ(picture.pixel(140, 108 + 48 + 2), background) << "nothing below the cell";

    // Step 0 is black at (80, 72); step 63 white on the same place; 64 draws 63.
    ShowCubeProgress(form, 0);
    EXPECT_EQ(picture.pixel(70, 102), Rgb(0, 0, 0));
    EXPECT_EQ(picture.pixel(80, 84), Rgb(127, 127, 127));
    // Cells 0 and 63 are opposite corners of the cube and fall on the same spot, so the later
    // drawing covers the earlier one.
    ShowCubeProgress(form, 63);
    EXPECT_EQ(picture.pixel(70, 102), Rgb(255, 255, 255));
    EXPECT_EQ(picture.pixel(90, 102), Rgb(127, 127, 127));
    ShowCubeProgress(form, 3);
    // The spot is already white from step 63. Wrapping 64 round to cell 0 would paint it black,
    // which the next check would catch.
    ShowCubeProgress(form, 64);
    EXPECT_EQ(picture.pixel(70, 102), Rgb(255, 255, 255));
    EXPECT_EQ(picture.pixel(130, 138), Rgb(255, 0, 0)) << "step 64 is cell 63, not 64 mod 64";
}

TEST(Tfprogress, TheWholeCubeStaysInsideThePaintBox) {
    Tfprogress form;
    QImage& picture = form.PaintBox1->Picture;
    // The picture is enlarged by 40 pixels each way so that drawing beyond the paint box lands on
    // pixels that can be examined instead of being clipped at the edge.
    picture = QImage(picture.width() + 40, picture.height() + 40, QImage::Format_RGB32);
    picture.fill(Qt::green);
    for (int step = 0; step < 64; ++step) ShowCubeProgress(form, step);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (x > 160 || y > 192) ASSERT_EQ(picture.pixel(x, y), qRgb(0, 255, 0)) << x << "," << y;
}

}  // namespace
}  // namespace zk350
