#include "Platform/ScrollBar.h"

#include <QCoreApplication>

namespace zk350 {

TScrollBar::TScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {
    connect(this, &QScrollBar::valueChanged, this, &TScrollBar::Change);
    connect(this, &QScrollBar::sliderReleased, this, [this] { emit EndScroll(value()); });
    // An action is told before the position moves: the end follows once it has.
    connect(this, &QScrollBar::actionTriggered, this, [this](int) {
        if (!isSliderDown()) QMetaObject::invokeMethod(this, [this] { StepDone(); }, Qt::QueuedConnection);
    });
}

void TScrollBar::StepDone() {
    if (!isSliderDown()) emit EndScroll(value());
}

void TScrollBar::UserStep(QAbstractSlider::SliderAction action) {
    triggerAction(action);
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

}  // namespace zk350
