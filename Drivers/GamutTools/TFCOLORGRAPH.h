#pragma once
// "Color Specific Parameters": a small window plotting the hue and darkness
// parameters of CurrentGMA over the hue circle while the soft-proof window
// tunes them. Esc hides it.

#include <QWidget>

class QStatusBar;

namespace zk350 {

class TBackedPaintBox;

class TFCOLORGRAPH : public QWidget {
    Q_OBJECT
public:
    explicit TFCOLORGRAPH(QWidget* owner);

    // The hue sector 0..11 to emphasise; none for any other value.
    int SelectedHue = -1;

    // Draws both boxes again from CurrentGMA.
    void RepaintGraph();

    void P1Paint();
    void PHUEPaint();
    void FormKeyDown(int key);

    TBackedPaintBox* P1;
    TBackedPaintBox* PHUE;
    QStatusBar* StatusBar1;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// The graph window of an owner; null without a widget application.
TFCOLORGRAPH* CreateColorGraph(QWidget* owner);

}  // namespace zk350
