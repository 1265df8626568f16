// The gamut plot of the preview unit: printer and source gamut in the a, b plane.
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

#include "Drivers/Gamut/COLOR_CONVERSIONS.h"
#include "Drivers/Gamut/IMAGE_PREVIEW.h"
#include "Drivers/Gamut/USEGMENT.h"

namespace zk350 {
namespace {

constexpr double kPlotSpan = 350;  // a and b from -175 to +175 across the picture

// Per hue, the cell farthest from the lightness axis (the centre when none
// lies beyond chroma 1), closed by repeating the first point.
QPolygon OutlineOf(const TGamutGrid& grid, int32_t w, int32_t h) {
    QPolygon polygon;
    for (int hue = 0; hue <= kGbdMaxIndex; ++hue) {
        // best holds a squared distance, so its start of 1.0 is the chroma 1 threshold without a
        // square root.
        double bestA = 0, bestB = 0, best = 1.0;
        for (int e = 0; e <= kGbdMaxIndex; ++e) {
            const TGamutCell& c = grid.Cell(hue, e);
            const double r = double{c.A} * c.A + double{c.B} * c.B;
            if (r > best) best = r, bestA = c.A, bestB = c.B;
        }
        // At w = 700, a = 70 lies 700 x 70 / 350 = 140 pixels right of the centre, at x = 490; y
        // is subtracted because rows count downward.
        const int x = static_cast<int>(std::nearbyint(w * bestA / kPlotSpan)) + w / 2;
        const int y = h / 2 - static_cast<int>(std::nearbyint(h * bestB / kPlotSpan));
        polygon << QPoint(x, y);
    }
    polygon << polygon.first();
    return polygon;
}

// Holds a colour component to the byte range first, since a plain cast would wrap 256 to 0.
uint8_t Byte(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

// Paints flat marker colours first, then replaces each marker pixel by the colour at its a, b
// position, so the painter decides which area a pixel belongs to. Returns null for an empty size
// or when a grid is not allocated.
BitmapPtr RenderGamutPlot(int32_t width, int32_t height, uint8_t /*flag*/) {
    if (width < 1 || height < 1 || !SourceGamut.Allocated() || !PrinterGamut.Allocated())
        return nullptr;
    const QPolygon source = OutlineOf(SourceGamut, width, height);
    const QPolygon printer = OutlineOf(PrinterGamut, width, height);

    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(255, 255, 255));
    {
        QPainter painter(&image);
        // Blended edge pixels would match neither marker test below and keep a mixed colour.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QColor(160, 160, 160));
        for (int i = 0; i <= 10; ++i) {
            const int x = width * i / 10, y = height * i / 10;
            painter.drawLine(x, 0, x, height - 1);
            painter.drawLine(0, y, width - 1, y);
        }
        painter.setPen(QColor(0, 0, 0));
        painter.setBrush(QColor(255, 0, 0));
        painter.drawPolygon(source, Qt::OddEvenFill);
        painter.setPen(QColor(0, 0, 128));
        painter.setBrush(QColor(0, 0, 255));
        // Drawn over the source, so red survives only where the source reaches beyond the printer;
        // its fill can hide the source outline, which is therefore drawn again below.
        painter.drawPolygon(printer, Qt::OddEvenFill);
        painter.setPen(QColor(0, 0, 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(source);
    }

    // The fills become the colours they stand for: the printer's area as it
    // prints, the area only the source reaches paler.
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const double b = (height / 2 - y) * kPlotSpan / height;
        for (int x = 0; x < width; ++x) {
            const QRgb p = line[x];
            const double a = (x - width / 2) * kPlotSpan / width;
            int32_t r, g, bl;
            // Green 0 tells the red fill from the white ground; black and navy outlines fail both
            // tests because neither has a channel of 255.
            if (qRed(p) == 255 && qGreen(p) == 0) {
                LabToRGB(60, a, b, r, g, bl);
                // Two parts colour to one part white: 100 becomes 455 / 3 = 151.
                line[x] = qRgb((2 * Byte(r) + 255) / 3, (2 * Byte(g) + 255) / 3,
                               (2 * Byte(bl) + 255) / 3);
            } else if (qBlue(p) == 255 && qGreen(p) == 0) {
                LabToRGB(65, a, b, r, g, bl);
                line[x] = qRgb(Byte(r), Byte(g), Byte(bl));
            }
        }
    }
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QColor(0, 0, 0));
        // The axes come last, or the fills would cover them.
        painter.drawLine(width / 2, 0, width / 2, height - 1);
        painter.drawLine(0, height / 2, width - 1, height / 2);
    }

    BitmapPtr bmp = MakeBitmap(width, height, 24);
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uint8_t* d = RowOf(*bmp, y);
        for (int x = 0; x < width; ++x, d += 3) {
            // The result stores blue, green, red, three bytes a pixel.
            d[0] = static_cast<uint8_t>(qBlue(line[x]));
            d[1] = static_cast<uint8_t>(qGreen(line[x]));
            d[2] = static_cast<uint8_t>(qRed(line[x]));
        }
    }
    return bmp;
}

}  // namespace zk350
