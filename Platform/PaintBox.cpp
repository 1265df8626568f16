/*
 * Keeps a backing image that paint events merely copy to the screen. Repaint rebuilds it through
 * the owner's routine, and Overlay draws on top of it. A resize only sets stale_, so the next
 * paint event still shows the old picture and queues a Repaint.
 */
#include "Platform/PaintBox.h"

#include <QPainter>

#include "Platform/WindowGuard.h"

namespace zk350 {

TBackedPaintBox::TBackedPaintBox(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TBackedPaintBox::Repaint() {
    const QSize size = this->size().expandedTo(QSize(0, 0));
    if (image_.size() != size) image_ = QImage(size, QImage::Format_RGB32);
    image_.fill(Qt::white);
    stale_ = false;
    if (paint_ && !image_.isNull()) {
        TGdiCanvas canvas(image_);
        RunHandler(objectName().isEmpty() ? "Paint" : qPrintable(objectName() + "Paint"),
                   [&] { paint_(canvas); });
    }
    update();
}

void TBackedPaintBox::Overlay(const std::function<void(TGdiCanvas&)>& draw) {
    if (stale_) Repaint();
    if (image_.isNull()) return;
    TGdiCanvas canvas(image_);
    draw(canvas);
    update();
}

QRgb TBackedPaintBox::Pixel(int x, int y) const {
    // Outside the picture, or with none yet, the answer is 0. That differs from black, since an
    // RGB32 pixel reads back with alpha 255.
    if (x < 0 || y < 0 || x >= image_.width() || y >= image_.height()) return 0;
    return image_.pixel(x, y);
}

void TBackedPaintBox::paintEvent(QPaintEvent*) {
    // Drawing happens in Repaint, never here, so a paint routine that lets
    // events through cannot run inside a paint event.
    if (stale_) {
        // Cleared at once so that paint events arriving before the queued call do not queue
        // another.
        stale_ = false;
        QMetaObject::invokeMethod(this, [this] { Repaint(); }, Qt::QueuedConnection);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (image_.isNull()) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    painter.drawImage(QPoint(0, 0), image_);
}

void TBackedPaintBox::resizeEvent(QResizeEvent*) { stale_ = true; }

}  // namespace zk350
