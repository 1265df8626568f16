/*
 * Shows a small fixed-size window for a long build and draws a cube into it cell by cell.
 * ShowCubeProgress turns a step into a colour and a position, and DrawCubeCell paints that cell
 * into the paint box's Picture, which paintEvent copies to the screen. Picture is never cleared
 * between steps, so cells pile up and steps must come in ascending order for nearer cells to cover
 * farther ones.
 */
#include "Drivers/Plugin/Tfprogress.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPolygon>
#include <QScreen>

#include <algorithm>

#include "Platform/ToolWindow.h"

namespace zk350 {

namespace {

constexpr int kClientWidth = 219;
constexpr int kClientHeight = 281;

}  // namespace

TCubePaintBox::TCubePaintBox(int width, int height, QWidget* parent)
    : QWidget(parent), Picture(width, height, QImage::Format_RGB32) {
    setFixedSize(width, height);
    // A new QImage holds uninitialised pixels, so it needs this fill before the first paint.
    Picture.fill(palette().color(QPalette::Window));
}

void TCubePaintBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, Picture);
}

Tfprogress::Tfprogress(QWidget* parent)
    : QWidget(parent, ToolWindowType() | Qt::WindowStaysOnTopHint) {
    setObjectName("fprogress");
    setWindowTitle("Progress");
    setFixedSize(kClientWidth, kClientHeight);

    Label2 = new QLabel("Building Lookup Table", this);
    Label2->setTextFormat(Qt::PlainText);
    Label2->setGeometry(9, 6, 201, 16);

    Bevel1 = new QFrame(this);
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setGeometry(9, 26, 201, 233);

    PaintBox1 = new TCubePaintBox(163, 192, this);
    PaintBox1->move(9 + (201 - 163) / 2, 26 + (233 - 192) / 2);

    // Wide enough for the status text the build puts in.
    Label1 = new QLabel("Status:", this);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setGeometry(9, 263, 158, 14);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setGeometry(169, 264, 41, 12);
}

void Tfprogress::ShowCentred() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
}

void DrawCubeCell(int R, int G, int B, int X, int Y, int HalfWidth, int RowStep,
                  QPainter& Canvas) {
    const int h2 = 2 * HalfWidth, s = RowStep;
    // P0 to P5 run clockwise round a hexagon from its top corner; P6 is the centre, shared by all
    // three faces.
    const QPoint P0(X, Y), P1(X + h2, Y + s), P2(X + h2, Y + 3 * s), P3(X, Y + 4 * s),
        P4(X - h2, Y + 3 * s), P5(X - h2, Y + s), P6(X, Y + 2 * s);
    Canvas.setPen(Qt::black);
    auto face = [&](QColor colour, std::initializer_list<QPoint> points) {
        Canvas.setBrush(colour);
        Canvas.drawPolygon(QPolygon(QList<QPoint>(points)));
    };
    face(QColor(R, G, B), {P6, P3, P4, P5});
    face(QColor(R / 2, G / 2, B / 2), {P6, P1, P2, P3});
    face(QColor((R + 255) / 2, (G + 255) / 2, (B + 255) / 2), {P5, P0, P1, P6});
}

void ShowCubeProgress(Tfprogress& Form, int Step) {
    const int n = std::clamp(Step, 0, 63);
    // Red changes fastest, then green, then blue: step 27 gives r = 3, g = 2, b = 1, so X = 120
    // and Y = 72.
    const int r = n % 4, g = (n / 4) % 4, b = n / 16;
    const int X = 80 + 20 * r - 20 * b;
    const int Y = 72 + 12 * r - 24 * g + 12 * b;
    {
        // The block ends this painter before the repaint reads Picture.
        QPainter canvas(&Form.PaintBox1->Picture);
        DrawCubeCell(r * 255 / 3, g * 255 / 3, b * 255 / 3, X, Y, 10, 12, canvas);
    }
    // update() would only queue the paint until the event loop runs.
    Form.PaintBox1->repaint();
}

}  // namespace zk350
