/*
 * Builds a small tool window that stays on top, with two paint boxes above a status line. The
 * graph is painted from CurrentGMA and SelectedHue as they are at that moment, so a caller changes
 * them first and then calls RepaintGraph. Resizing leads to the same call, and Escape hides the
 * window without destroying it.
 */
#include "Drivers/GamutTools/TFCOLORGRAPH.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QStatusBar>
#include <QVBoxLayout>

#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/GamutTools/ColorGraphPaint.h"
#include "Platform/PaintBox.h"
#include "Platform/QtApplication.h"
#include "Platform/WindowGuard.h"

namespace zk350 {

TFCOLORGRAPH::TFCOLORGRAPH(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName("FCOLORGRAPH");
    setWindowTitle("Color Specific Parameters");
    P1 = new TBackedPaintBox(this);
    P1->setObjectName("P1");
    P1->SetPaintRoutine([this](TGdiCanvas& c) { PaintColorGraph(c, CurrentGMA, SelectedHue); });
    PHUE = new TBackedPaintBox(this);
    PHUE->setObjectName("PHUE");
    PHUE->setFixedHeight(17);
    PHUE->SetPaintRoutine([](TGdiCanvas& c) { PaintHueStrip(c); });
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    const QString status = "Current Hue Settings ( Black=Color, Red=Darkness)";
    // The whole line fits the window's 310 pixels.
    QFont font = StatusBar1->font();
    // Shrinks by half points until the line takes at most 300 pixels. The floor of 6 points ends
    // the loop even when the text still does not fit.
    while (font.pointSizeF() > 6 && QFontMetrics(font).horizontalAdvance(status) > 300)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    StatusBar1->setFont(font);
    StatusBar1->showMessage(status);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Only P1 has a stretch factor, so it takes the extra height while the strip stays 17 pixels
    // high.
    layout->addWidget(P1, 1);
    layout->addWidget(PHUE);
    layout->addWidget(StatusBar1);
    resize(310, 200);
}

void TFCOLORGRAPH::RepaintGraph() {
    P1Paint();
    PHUEPaint();
}

void TFCOLORGRAPH::P1Paint() { P1->Repaint(); }
void TFCOLORGRAPH::PHUEPaint() { PHUE->Repaint(); }

// Takes 27 as the Escape code; keyPressEvent translates Qt's own key value into it.
void TFCOLORGRAPH::FormKeyDown(int key) {
    if (key == 27) hide();
}

void TFCOLORGRAPH::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        RunHandler("FormKeyDown", [this] { FormKeyDown(27); });
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFCOLORGRAPH::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The boxes take their new sizes in the layout first.
    QMetaObject::invokeMethod(this, [this] { RepaintGraph(); }, Qt::QueuedConnection);
}

TFCOLORGRAPH* CreateColorGraph(QWidget* owner) {
    // Qt aborts when a widget is built without an application object, so this test has to come
    // first.
    if (!EnsureQtApplication()) return nullptr;
    // An owner deletes the window as its Qt child; with a null owner that is left to the caller.
    return new TFCOLORGRAPH(owner);
}

}  // namespace zk350
