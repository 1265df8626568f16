#pragma once
// A paint box: a widget showing a picture of its own size in the window's
// pixels. The owner's paint routine draws into the picture when the box is
// repainted (which also clears whatever was drawn over it since); drawings
// over it outside the routine go into the same picture, and pixels can be
// read back. On a magnified screen the picture is shown larger without
// smoothing, so every pixel the routines compute stays one picture pixel.

#include <QImage>
#include <QWidget>

#include <functional>

#include "Platform/GdiCanvas.h"

namespace zk350 {

class TBackedPaintBox : public QWidget {
    Q_OBJECT
public:
    using PaintRoutine = std::function<void(TGdiCanvas&)>;

    explicit TBackedPaintBox(QWidget* parent = nullptr);

    void SetPaintRoutine(PaintRoutine routine) { paint_ = std::move(routine); }
    // Runs the paint routine into a fresh picture of the box's size and shows it.
    void Repaint();
    // Draws over the current picture and shows the result.
    void Overlay(const std::function<void(TGdiCanvas&)>& draw);
    // The picture as last drawn (its size follows the box at the next Repaint).
    const QImage& Picture() const { return image_; }
    QRgb Pixel(int x, int y) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    PaintRoutine paint_;
    QImage image_;
    bool stale_ = true;
};

}  // namespace zk350
