#pragma once
// Drawing into a picture with the rules the tools' paint routines were made
// for: a line leaves out its end point, a rectangle, fill or ellipse leaves
// out its right and bottom edges, pens are 1 or more pixels wide, nothing is
// smoothed, and a pixel outside the picture is skipped, never an error.

#include <QColor>
#include <QImage>
#include <QPoint>

namespace zk350 {

class TGdiCanvas {
public:
    explicit TGdiCanvas(QImage& image) : image_(image) {}

    QImage& Image() { return image_; }
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }

    void SetPen(QColor colour, int width = 1) {
        pen_ = colour.rgb();
        penWidth_ = width < 1 ? 1 : width;
    }
    void SetPenWidth(int width) { penWidth_ = width < 1 ? 1 : width; }
    int PenWidth() const { return penWidth_; }
    void SetBrush(QColor colour) { brush_ = colour.rgb(); }

    void MoveTo(int x, int y) { at_ = {x, y}; }
    // A line from the pen position to (x, y) without the end point; the pen
    // position becomes (x, y).
    void LineTo(int x, int y);
    QPoint PenPosition() const { return at_; }

    // Fills [left, right) x [top, bottom) with the brush.
    void FillRect(int left, int top, int right, int bottom);
    // Outline with the pen and inside with the brush, right and bottom left out.
    void Rectangle(int left, int top, int right, int bottom);
    // The ellipse in the box [left, right) x [top, bottom), outlined with the pen.
    void Ellipse(int left, int top, int right, int bottom, bool filled = false);

    void SetPixel(int x, int y, QRgb colour) {
        if (x >= 0 && y >= 0 && x < image_.width() && y < image_.height())
            reinterpret_cast<QRgb*>(image_.scanLine(y))[x] = colour | 0xFF000000u;
    }
    // The colour at (x, y); 0 outside the picture.
    QRgb Pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return 0;
        return reinterpret_cast<const QRgb*>(image_.constScanLine(y))[x] | 0xFF000000u;
    }

private:
    void Dot(int x, int y);

    QImage& image_;
    QRgb pen_ = 0xFF000000u;
    QRgb brush_ = 0xFFFFFFFFu;
    int penWidth_ = 1;
    QPoint at_;
};

}  // namespace zk350
