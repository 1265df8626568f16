// The table-build progress window: a progress bar and an isometric 4 x 4 x 4
// cube of RGB cells that fills in, one cell per progress step.
#pragma once

#include <QColor>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

class QPainter;

namespace zk350 {

// A drawing surface that keeps what was drawn on it in a picture of its own
// size, so drawing needs no paint event of its own.
class TCubePaintBox : public QWidget {
public:
    TCubePaintBox(int width, int height, QWidget* parent = nullptr);
    QImage Picture;

protected:
    void paintEvent(QPaintEvent*) override;
};

class Tfprogress : public QWidget {
public:
    explicit Tfprogress(QWidget* parent = nullptr);

    QLabel* Label2;
    QFrame* Bevel1;
    TCubePaintBox* PaintBox1;
    QLabel* Label1;
    QProgressBar* ProgressBar1;

    // Centres the window on its screen and shows it.
    void ShowCentred();
};

// Draws cell Step (0..63; larger steps draw cell 63) of the cube on the form's
// paint box, at once and without processing window messages.
void ShowCubeProgress(Tfprogress& Form, int Step);

// One cube cell as three shaded faces round (X, Y): lit top, the colour on
// the left, half the colour on the right.
void DrawCubeCell(int R, int G, int B, int X, int Y, int HalfWidth, int RowStep,
                  QPainter& Canvas);

}  // namespace zk350
