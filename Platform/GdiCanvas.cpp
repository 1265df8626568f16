/*
 * Draws on a QImage held by reference, so the image must outlive the canvas. Pixels are read and
 * written as QRgb values straight in the rows, which requires a 32-bit image format; only Ellipse
 * goes through QPainter.
 */
#include "Platform/GdiCanvas.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace zk350 {

void TGdiCanvas::Dot(int x, int y) {
    // A wide pen covers a square around the point, its larger half up and left.
    const int from = -(penWidth_ / 2);
    // Width 2 covers offsets -1 and 0, width 3 covers -1 to 1.
    for (int dy = from; dy < from + penWidth_; ++dy)
        for (int dx = from; dx < from + penWidth_; ++dx) SetPixel(x + dx, y + dy, pen_);
}

void TGdiCanvas::LineTo(int x, int y) {
    int x0 = at_.x(), y0 = at_.y();
    const int dx = std::abs(x - x0), dy = -std::abs(y - y0);
    const int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
    // dy is kept negative so that one error term serves both directions. From (0,0) to (3,1) it
    // starts at 2 and the dots fall on (0,0), (1,0) and (2,1).
    int err = dx + dy;
    while (x0 != x || y0 != y) {
        Dot(x0, y0);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    at_ = {x, y};
}

void TGdiCanvas::FillRect(int left, int top, int right, int bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, image_.width());
    bottom = std::min(bottom, image_.height());
    for (int y = top; y < bottom; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
        // The max turns a reversed span into an empty one; std::fill would otherwise run past its
        // end.
        std::fill(row + left, row + std::max(left, right), brush_);
    }
}

void TGdiCanvas::Rectangle(int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top) return;
    // The fill comes first because it also covers the edge pixels that the outline then
    // overwrites.
    FillRect(left, top, right, bottom);
    for (int x = left; x < right; ++x) {
        SetPixel(x, top, pen_);
        SetPixel(x, bottom - 1, pen_);
    }
    for (int y = top; y < bottom; ++y) {
        SetPixel(left, y, pen_);
        SetPixel(right - 1, y, pen_);
    }
}

void TGdiCanvas::Ellipse(int left, int top, int right, int bottom, bool filled) {
    if (right - left < 1 || bottom - top < 1) return;
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Width 0 is Qt's cosmetic pen, one pixel wide under any transform.
    painter.setPen(QPen(QColor::fromRgb(pen_), penWidth_ <= 1 ? 0 : penWidth_));
    painter.setBrush(filled ? QBrush(QColor::fromRgb(brush_)) : QBrush(Qt::NoBrush));
    // A one-pixel outline reaches one pixel beyond the rectangle's size, so a box from 0 to 10 is
    // drawn with size 9 and touches pixels 0 to 9.
    painter.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
}

}  // namespace zk350
