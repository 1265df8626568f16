// The picture of the working black-generation record, read at chosen pixels.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstdlib>

#include "Drivers/Gamut/InkPipeline.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Platform/Bitmap.h"

namespace zk350 {
namespace {

class BlackgenGraph : public ::testing::Test {
protected:
    void TearDown() override {
        InitGcrPresets();
        FreeInkTables();
    }
    static QColor At(ZkBitmap* b, int x, int y) {
        const uint8_t* p = b->Pixels + y * b->Stride + 3 * x;
        return QColor(p[2], p[1], p[0]);
    }
    static int ColumnCount(ZkBitmap* b, int x, const QColor& c) {
        int n = 0;
        for (int y = 1; y < b->Height - 1; ++y) n += At(b, x, y) == c;
        return n;
    }
};

TEST_F(BlackgenGraph, ShowsTheCurveItsEndsAndTheInks) {
    CurrentGcr = GcrPresets[2];  // "Standard Mode": 0.4 to 0.7
    SetIdentityInkTables();
    ZkBitmap* b = DrawGcrGraph(201, 101);
    ASSERT_NE(b, nullptr);
    if (const char* dir = std::getenv("ZK350_PICTURES"))
        BitmapImage(*b).save(QString(dir) + "/gcr-graph.png");
    EXPECT_EQ(b->BitsPerPixel, 24);
    EXPECT_EQ(b->Stride % 4, 0);
    EXPECT_EQ(At(b, 200, 47), QColor(0, 0, 0));        // the frame
    EXPECT_EQ(At(b, 10, 3), QColor(192, 192, 192));    // the background
    EXPECT_EQ(At(b, 100, 13), QColor(164, 164, 164));  // the middle grid line
    EXPECT_EQ(At(b, 20, 13), QColor(175, 175, 175));   // another grid line
    // The curve rises from 0.4 (x 80) to 0.7 (x 141): half way at 0.55.
    EXPECT_EQ(ColumnCount(b, 60, QColor(128, 128, 128)), 0);
    EXPECT_EQ(At(b, 110, 51), QColor(128, 128, 128));
    EXPECT_EQ(At(b, 170, 0), QColor(128, 128, 128));
    // Dotted lines where the transition begins and ends.
    for (const int x : {80, 141}) {
        const int dots = ColumnCount(b, x, QColor(0, 0, 0));
        EXPECT_GT(dots, 10) << x;
        EXPECT_LT(dots, 99) << x;
    }
    // Dark blacks (left) stay black ink; light ones (right) are rebuilt from
    // cyan, magenta and yellow, drawn over each other with identity tables.
    const QColor cyan(0, 128, 255);
    EXPECT_EQ(ColumnCount(b, 5, cyan), 0);
    EXPECT_GT(ColumnCount(b, 170, cyan), 0);
    int topBlack = 0;
    for (int y = 1; y < 10; ++y) topBlack += At(b, 5, y) == QColor(0, 0, 0);
    EXPECT_GT(topBlack, 0);
    DeleteBitmap(b);
}

TEST_F(BlackgenGraph, NoPictureWithoutPixels) {
    EXPECT_EQ(DrawGcrGraph(0, 100), nullptr);
    EXPECT_EQ(DrawGcrGraph(100, -1), nullptr);
    ZkBitmap* one = DrawGcrGraph(1, 1);
    ASSERT_NE(one, nullptr);
    DeleteBitmap(one);
}

}  // namespace
}  // namespace zk350
