/*
 * Edits the black-generation curve and the ink limit live: five spin edits, a preset list and a
 * graph all work on the one record CurrentGcr, so a change shows in the graph at once.
 * ExecuteGcrDialog keeps a copy in Saved, fills the edits through ShowValues and runs the window
 * modally. A value entered by the user goes from the edits to the record and on to a repaint,
 * while a preset or Reset changes the record first and the edits after it. The loading_ flag keeps
 * these two directions apart.
 */
#include "Drivers/GamutTools/Tfblackgen.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>

#include "Drivers/GamutTools/BlackgenDialogModel.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Platform/QtApplication.h"
#include "Platform/WindowGuard.h"

namespace zk350 {
namespace {

QPolygon Polyline(const std::vector<GraphPoint>& points) {
    QPolygon line;
    line.reserve(static_cast<int>(points.size()));
    for (const GraphPoint& pt : points) line << QPoint(pt.x, pt.y);
    return line;
}

QLabel* Caption(QWidget* parent, const char* text, int x, int y, int w) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(x, y, w, 22);
    return label;
}

QDoubleSpinBox* CurveEdit(QWidget* parent, int x, int y) {
    auto* edit = new QDoubleSpinBox(parent);
    // Four decimals, so a value from a block or profile is written back as it came.
    edit->setDecimals(4);
    // The spin box clamps whatever setValue gives it to this range, and ReadValues copies the
    // edits back, so after a user's change all four curve values lie between 0 and 1.
    edit->setRange(0, 1);
    edit->setSingleStep(0.05);
    edit->setGeometry(x, y, 68, 22);
    return edit;
}

QFrame* ColourKey(QWidget* parent, QColor colour, const std::string& hint, int x, int y) {
    auto* key = new QFrame(parent);
    key->setFrameShape(QFrame::Box);
    key->setAutoFillBackground(true);
    QPalette pal = key->palette();
    pal.setColor(QPalette::Window, colour);
    key->setPalette(pal);
    key->setGeometry(x, y, 14, 14);
    // A CR LF pair in the hint becomes a single line feed, which the tooltip shows as a line
    // break.
    key->setToolTip(QString::fromStdString(hint).remove(QChar('\r')));
    return key;
}

}  // namespace

TGcrGraphBox::TGcrGraphBox(Tfblackgen* owner) : QWidget(owner), owner_(owner) {
    // Without tracking, Qt sends move events only while a button is held, and the status text
    // would not follow a hovering mouse.
    setMouseTracking(true);
}

void TGcrGraphBox::paintEvent(QPaintEvent*) {
    const GcrDialogGraph graph = MakeGcrDialogGraph(CurrentGcr);
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // A QRect made from two points includes both corners, so one pixel is taken off the right and
    // bottom. With BeginX = 51 the area covers columns 0 to 50, and the dotted line at 51 stands
    // just beside it.
    painter.fillRect(QRect(QPoint(0, 0), QPoint(graph.BeginX, 255)).adjusted(0, 0, -1, -1),
                     QColor(230, 255, 255));
    painter.fillRect(QRect(QPoint(graph.FullX, graph.EffectTop), QPoint(255, 255)).adjusted(0, 0, -1, -1),
                     QColor(255, 255, 230));
    painter.setPen(QColor(192, 192, 192));
    for (int i = 1; i <= 9; ++i) {
        // Integer division cuts the tenths down to whole pixels: 25, 51, 76 and so on up to 229.
        const int e = 255 * i / 10;
        painter.drawLine(0, e, 255, e);
        painter.drawLine(e, 0, e, 255);
    }
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawLine(graph.BeginX, 0, graph.BeginX, 255);
    painter.drawLine(graph.FullX, 0, graph.FullX, 255);
    painter.setPen(QPen(QColor(128, 128, 128), 1));
    painter.drawPolyline(Polyline(graph.Curve));
    const QColor inks[4] = {QColor(150, 150, 0), QColor(255, 0, 200), QColor(0, 128, 255),
                            QColor(0, 0, 0)};
    for (int n = 0; n < 4; ++n) {
        painter.setPen(QPen(inks[n], n == 3 ? 2 : 1));
        painter.drawPolyline(Polyline(graph.Inks[n]));
    }
}

void TGcrGraphBox::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    owner_->StatusBar1->showMessage(QString::fromStdString(GcrGraphStatusText(at.x(), at.y())));
}

void TGreyRampBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = width();
    for (int x = 0; x <= w; ++x) {
        // Spreads 0 to 255 over the width in integers: at 257 pixels, column 128 gets 255 * 128 /
        // 257 = 127, a middle grey.
        const int v = 255 * x / w;
        painter.setPen(QColor(v, v, v));
        painter.drawLine(x, 0, x, height());
    }
}

Tfblackgen::Tfblackgen(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName("fblackgen");
    setWindowTitle("Black Generation Options");
    setFixedSize(546, 317);

    p = new TGcrGraphBox(this);
    p->setObjectName("p");
    p->setGeometry(8, 8, 255, 256);
    p1 = new TGreyRampBox(this);
    p1->setObjectName("p1");
    p1->setGeometry(7, 270, 257, 17);

    constexpr int kLabelX = 292, kEditX = 470, kLabelW = kEditX - 4 - kLabelX;
    QLabel* settings = Caption(this, "Settings", 274, 6, 120);
    QFont bold = settings->font();
    bold.setBold(true);
    settings->setFont(bold);
    Shape1 = ColourKey(this, QColor(220, 255, 255), BlueAreaHint(), 274, 36);
    Shape2 = ColourKey(this, QColor(255, 255, 220), YellowAreaHint(), 274, 62);
    Caption(this, "Begin Black Generation at:", kLabelX, 32, kLabelW);
    rxx1 = CurveEdit(this, kEditX, 32);
    Caption(this, "Transition up to this Point:", kLabelX, 58, kLabelW);
    rxx2 = CurveEdit(this, kEditX, 58);
    Caption(this, "Transition Smoothing:", kLabelX, 84, kLabelW);
    RXY1 = CurveEdit(this, kEditX, 84);
    Caption(this, "Black Generation effect:", kLabelX, 110, kLabelW);
    rxy2 = CurveEdit(this, kEditX, 110);
    rxx1->setObjectName("rxx1");
    rxx2->setObjectName("rxx2");
    RXY1->setObjectName("RXY1");
    rxy2->setObjectName("rxy2");

    QLabel* inkLimit = Caption(this, "Ink Limit", 274, 142, 120);
    inkLimit->setFont(bold);
    Caption(this, "Maximum Ink Coverage (%)", kLabelX, 166, kLabelW);
    RXMAXINK = new QDoubleSpinBox(this);
    RXMAXINK->setObjectName("RXMAXINK");
    RXMAXINK->setDecimals(1);
    RXMAXINK->setRange(100, 400);
    RXMAXINK->setGeometry(kEditX, 166, 68, 22);

    Caption(this, "Preset Mode:", 274, 198, 120);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    for (const char* item : kGcrDialogPresetItems) ComboBox1->addItem(QString::fromUtf8(item));
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setGeometry(274, 222, 264, 24);

    Button2 = new QPushButton("Reset", this);
    Button3 = new QPushButton("Accept", this);
    Button4 = new QPushButton("Cancel", this);
    Button2->setObjectName("Button2");
    Button3->setObjectName("Button3");
    Button4->setObjectName("Button4");
    Button2->setGeometry(274, 262, 84, 26);
    Button3->setGeometry(364, 262, 84, 26);
    Button4->setGeometry(454, 262, 84, 26);
    Button3->setDefault(true);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setGeometry(0, 295, 546, 22);
    StatusBar1->showMessage("Black Generation Module V1.0");

    // Connected only after the ranges are set: setRange(100, 400) moves the ink limit edit from 0
    // to 100 and emits valueChanged, which would otherwise run ReadValues and overwrite CurrentGcr
    // with the edits' starting values.
    for (QDoubleSpinBox* edit : {rxx1, rxx2, RXY1, rxy2, RXMAXINK})
        ConnectHandler(edit, &QDoubleSpinBox::valueChanged, this, &Tfblackgen::SpinEditChange,
                       "SpinEditChange");
    // The signal activated comes only from a choice by the user, so the setCurrentIndex(-1) in
    // SpinEditChange does not come back here as a preset.
    ConnectHandler(ComboBox1, &QComboBox::activated, this, &Tfblackgen::ComboBox1Click,
                   "ComboBox1Click");
    ConnectHandler(Button2, &QPushButton::clicked, this, &Tfblackgen::Button2Click, "Button2Click");
    ConnectHandler(Button3, &QPushButton::clicked, this, &Tfblackgen::Button3Click, "Button3Click");
    ConnectHandler(Button4, &QPushButton::clicked, this, &Tfblackgen::Button4Click, "Button4Click");

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Each setValue that changes an edit emits valueChanged. Without loading_, the first one would
// make ReadValues copy the four edits not yet filled into CurrentGcr, and the values still to be
// shown would be lost.
void Tfblackgen::ShowValues() {
    loading_ = true;
    rxx1->setValue(CurrentGcr.BeginAt);
    RXY1->setValue(CurrentGcr.Smoothing);
    rxx2->setValue(CurrentGcr.FullAt);
    rxy2->setValue(CurrentGcr.Effect);
    RXMAXINK->setValue(InkLimitPercent(CurrentGcr.InkLimit));
    loading_ = false;
}

void Tfblackgen::ReadValues() {
    CurrentGcr.BeginAt = rxx1->value();
    CurrentGcr.Smoothing = RXY1->value();
    CurrentGcr.FullAt = rxx2->value();
    CurrentGcr.Effect = rxy2->value();
    CurrentGcr.InkLimit = InkLimitFromPercent(RXMAXINK->value());
}

void Tfblackgen::SpinEditChange() {
    if (loading_) return;
    ReadValues();
    ComboBox1->setCurrentIndex(-1);
    p->update();
}

// A preset replaces the curve but not the ink limit, which is set aside and put back because both
// Saved and the presets carry one of their own. An item without a preset (a negative number)
// brings back the curve from Saved.
void Tfblackgen::ComboBox1Click(int item) {
    if (item < 0) return;
    const int32_t inkLimit = CurrentGcr.InkLimit;
    const int32_t preset = GcrPresetOfItem(item);
    CurrentGcr = preset < 0 ? Saved : GcrPresets[preset];
    CurrentGcr.InkLimit = inkLimit;
    ShowValues();
    p->update();
}

// Unlike a choice in the preset list, this restores the whole record, ink limit included.
void Tfblackgen::Button2Click() {
    CurrentGcr = Saved;
    ShowValues();
    p->update();
}

void Tfblackgen::Button3Click() { accept(); }

void Tfblackgen::Button4Click() { reject(); }

bool ExecuteGcrDialog() {
    // A host whose application cannot show windows gets none: nothing changes.
    if (!EnsureQtApplication()) return false;
    Tfblackgen dialog;
    dialog.Saved = CurrentGcr;
    dialog.ShowValues();
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Cancel, Esc and the close button all end exec() without Accepted, so this one line undoes
    // the live edits for each of them.
    if (!accepted) CurrentGcr = dialog.Saved;
    return accepted;
}

}  // namespace zk350
