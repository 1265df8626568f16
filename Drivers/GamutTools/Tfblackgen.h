// The black-generation dialog: edits the working record CurrentGcr in place,
// with its curve graph and the grey ramp under it; anything but Accept puts
// the record back as it was.
#pragma once

#include <QDialog>
#include <QWidget>

#include "zk350/plugin.h"

class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QPushButton;
class QStatusBar;

namespace zk350 {

class Tfblackgen;

// The curve graph `p`: paints the working record, reports the mouse.
class TGcrGraphBox : public QWidget {
    Q_OBJECT
public:
    explicit TGcrGraphBox(Tfblackgen* owner);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    Tfblackgen* owner_;
};

// The grey ramp `p1` under the graph: black on the left, white on the right.
class TGreyRampBox : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override;
};

class Tfblackgen : public QDialog {
    Q_OBJECT
public:
    explicit Tfblackgen(QWidget* parent = nullptr);

    // The four curve values and the ink limit shown from CurrentGcr; no
    // change handler runs meanwhile.
    void ShowValues();
    // CurrentGcr's curve values and ink limit from the spin edits.
    void ReadValues();

    // CurrentGcr as it was when the dialog opened.
    TGcrSettings Saved{};

    QDoubleSpinBox* rxx1;
    QDoubleSpinBox* rxx2;
    QDoubleSpinBox* RXY1;
    QDoubleSpinBox* rxy2;
    QDoubleSpinBox* RXMAXINK;
    QComboBox* ComboBox1;
    QPushButton* Button2;  // Reset
    QPushButton* Button3;  // Accept
    QPushButton* Button4;  // Cancel
    TGcrGraphBox* p;
    TGreyRampBox* p1;
    QFrame* Shape1;
    QFrame* Shape2;
    QStatusBar* StatusBar1;

    // Handlers.
    void SpinEditChange();  // any of the five spin edits
    void ComboBox1Click(int item);
    void Button2Click();  // "Reset"
    void Button3Click();  // "Accept"
    void Button4Click();  // "Cancel"

private:

    bool loading_ = false;
};

// Runs the dialog on CurrentGcr; true when accepted (otherwise CurrentGcr
// is as before). Without a widget application no window is made: false.
bool ExecuteGcrDialog();

}  // namespace zk350
