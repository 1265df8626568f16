// The picture of the working black-generation record.
#include <QPainter>
#include <QPen>
#include <QPolygon>

#include <cmath>

#include "Drivers/Gamut/InkPipeline.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Platform/Bitmap.h"

namespace zk350 {

// Paints through a QImage over the new bitmap's own pixels, so the returned bitmap already holds
// the picture. Null means the bitmap could not be made.
ZkBitmap* DrawGcrGraph(int32_t Width, int32_t Height) {
    ZkBitmap* bitmap = NewBitmap(Width, Height, 24);
    if (!bitmap) return nullptr;
    const int w = Width, h = Height;
    QImage image = BitmapImage(*bitmap);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(0, 0, w, h, QColor(192, 192, 192));
    p.setPen(QColor(0, 0, 0));
    p.drawRect(0, 0, w - 1, h - 1);
    for (int i = 1; i <= 9; ++i) {
        p.setPen(i == 5 ? QColor(164, 164, 164) : QColor(175, 175, 175));
        p.drawLine(0, h * i / 10, w - 1, h * i / 10);
        p.drawLine(w * i / 10, 0, w * i / 10, h - 1);
    }
    // The curve, from the top left corner on.
    QPolygon curve;
    curve << QPoint(0, 0);
    // Counting to w inclusive lets the curve's input reach exactly 1. Rows grow downwards, so the
    // value is subtracted from h: with h = 100 a curve value of 0.25 lands on row 75.
    for (int i = 0; i <= w; ++i)
        curve << QPoint(i, h - static_cast<int>(std::nearbyint(GcrCurve(double(i) / w) * h)));
    p.setPen(QColor(128, 128, 128));
    p.drawPolyline(curve);
    QPen dotted(QColor(0, 0, 0));
    dotted.setStyle(Qt::DotLine);
    p.setPen(dotted);
    for (const double at : {CurrentGcr.BeginAt, CurrentGcr.FullAt}) {
        const int x = static_cast<int>(std::nearbyint(w * at));
        p.drawLine(x, 0, x, h - 1);
    }
    // Each ink for a black of 255 - d after black generation.
    QPolygon inks[4];
    for (int i = 0; i <= w; ++i) {
        const int32_t d = i * 255 / w;
        int32_t e = 0, rest = 0;
        // Only the part e goes through FoldBlack. The remainder of the black, 255 - d - e,
        // bypasses it and is added back to whatever black FoldBlack leaves: for d = 55 and e = 50,
        // 150 stays black regardless.
        BlackSplit(255 - d, e, rest);
        int32_t c = 0, m = 0, y = 0, k = e;
        FoldBlack(c, m, y, k);
        const int32_t v[4] = {y, m, c, k + 255 - d - e};
        for (int n = 0; n < 4; ++n) inks[n] << QPoint(i, h - h * v[n] / 255);
    }
    const QColor colours[4] = {QColor(170, 170, 0), QColor(255, 0, 200), QColor(0, 128, 255),
                               QColor(0, 0, 0)};
    // Later inks cover earlier ones where curves coincide, so black comes last and is drawn
    // thicker.
    for (int n = 0; n < 4; ++n) {
        p.setPen(QPen(colours[n], n == 3 ? 2 : 1));
        p.drawPolyline(inks[n]);
    }
    p.end();
    return bitmap;
}

}  // namespace zk350
