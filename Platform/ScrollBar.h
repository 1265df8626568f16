#pragma once
// A scroll bar that tells a change of its position (every change, set by code
// or by the user, and only when the position really changes) apart from the
// end of a scroll by the user: the slider let go, or one arrow, page or key
// step done. Setting the position in code never ends a scroll.

#include <QScrollBar>

namespace zk350 {

class TScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit TScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    // A step by the user, as an arrow or page click does: the position moves
    // and the scroll ends.
    void UserStep(QAbstractSlider::SliderAction action);

signals:
    void Change(int position);
    void EndScroll(int position);

private:
    void StepDone();
};

}  // namespace zk350
