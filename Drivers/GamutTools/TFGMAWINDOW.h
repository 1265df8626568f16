#pragma once
// One thumbnail of the GMA window list: the preview rendered with its own copy
// of a GMA set, in a small frame inside the list's panel with a caption strip
// (the set's description and a close box that only hides it) and a top panel
// to drag it by, with the small/large toggle and "Edit".

#include <QFrame>
#include <QImage>
#include <QPoint>

#include "zk350/plugin.h"

class QLabel;
class QToolButton;

namespace zk350 {

class TFWINDOWHOLDER;

class TFGMAWINDOW : public QFrame {
    Q_OBJECT
public:
    TFGMAWINDOW(TFWINDOWHOLDER* holder, QWidget* panel, const QImage& picture, const TGMASettings& set);

    // The thumbnail's own copy of its set.
    TGMASettings GMA{};

    QString Caption() const;
    // Down is small: half the picture's size.
    bool Small() const;
    // Sets DZOOM and the size it stands for (the thumbnail does not come to the front).
    void SetSmall(bool small);

    // Handlers.
    void DZOOMClick();
    void SpeedButton1Click();
    void Image1MouseDown();
    void CloseBoxClick();

    QLabel* CaptionLabel;
    QToolButton* CloseBox;
    QWidget* Panel1;  // the top panel
    QToolButton* DZOOM;
    QToolButton* SpeedButton1;
    QLabel* Image1;
    QFrame* Bevel1;
    QWidget* PaintBox1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplySize();

    TFWINDOWHOLDER* holder_;
    QImage picture_;
    QPoint dragFrom_;
    bool dragging_ = false;
};

}  // namespace zk350
