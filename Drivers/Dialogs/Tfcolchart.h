// The colour charts window: a chart of one hue chosen by name, by number or
// on a hue strip, shown on screen, printed as a Lab job through the print
// callback and saved as a spot colour list.
#pragma once

#include <QDialog>
#include <QImage>
#include <QWidget>

#include "Platform/WindowGuard.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QStatusBar;

namespace zk350 {

class TBackedPaintBox;

// The chart preview `P`: shows the chart built last, never builds one.
class TChartPreviewBox : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    QImage Chart;

protected:
    void paintEvent(QPaintEvent*) override;
};

class Tfcolchart : public QDialog {
    Q_OBJECT
public:
    explicit Tfcolchart(QWidget* parent = nullptr);

    // The hue field in radians.
    double HueRadians() const;
    // Selects the named hue nearest to the hue field.
    void SelectNearestHue();
    // Draws, or at the same hue a second time erases, the strip's marker.
    void DrawHueMarker(double hue);

    // Handlers.
    void FormCreate();
    void PPaint();
    void p1Paint();
    void rxhueChange();
    void ComboBox1Click(int index);
    void p1MouseDown(int x);
    void p1MouseMove(int x);
    void p1MouseUp();
    void Button1Click();  // "Print"
    void Button2Click();  // "Cancel"

    bool Dragging() const { return dragging_; }
    int PreviewBuilds() const { return previewBuilds_; }

    QLabel* Label1;
    TChartPreviewBox* P;
    TBackedPaintBox* p1;
    QComboBox* ComboBox1;
    QSpinBox* rxhue;
    QPushButton* Button1;
    QPushButton* Button2;
    QStatusBar* StatusBar1;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool dragging_ = false;
    int previewBuilds_ = 0;
    QString previewKey_;
    QImage strip_;
    TBusyFlag busy_;
};

// Shows the window modally. Without a widget application nothing happens.
void ExecuteColorCharts();

}  // namespace zk350
