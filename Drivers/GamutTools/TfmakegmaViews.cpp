// The gamut mapping editor's views: the L/C plane, the hue bars and plane,
// the test image's previews and the colour inspector.
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <cmath>

#include "Drivers/Gamut/GamutMapping.h"
#include "Drivers/Gamut/IMAGE_PREVIEW.h"
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Gamut/USEGMENT.h"
#include "Drivers/GamutTools/Tfmakegma.h"
#include "Platform/Bitmap.h"
#include "Platform/Clipboard.h"
#include "Platform/ColourChoice.h"
#include "Platform/MessageBox.h"
#include "Platform/NumberFormat.h"
#include "Platform/PaintBox.h"
#include "Platform/ScrollBar.h"
#include "Platform/WaitCursor.h"

namespace zk350 {

namespace {

// Draws the editor's views and answers the mouse on them. A plane repaint maps the source gamut,
// refreshes the hue bars and then paints the plane in layers; clicks and the hue plane are added
// afterwards as overlays. Colours picked from the bars, the test image or the colour dialog all
// end in InspectColor, which moves the hue slider, repaints and then marks the colour. The pixel
// preview runs from a queued call and lets events through, guarded by flags and disabled commands.
constexpr int kMaxPastedSide = 4096;
// Used for pasted pictures and as the upper limit of what the user may enter.
constexpr int kMaxPreviewColours = 2000;

QColor Colour(uint32_t rgb) { return QColor::fromRgb(rgb | 0xFF000000u); }

// TColor keeps red in the low byte and blue in the third, the reverse of 0xRRGGBB: orange 0xFF8000
// becomes 0x0080FF. FromTColor turns it back.
int32_t ToTColor(QRgb rgb) { return qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16); }

uint32_t FromTColor(int32_t c) {
    return (uint32_t(c & 0xFF) << 16) | (uint32_t(c) & 0xFF00) | ((uint32_t(c) >> 16) & 0xFF);
}

void Polyline(TGdiCanvas& c, const std::vector<TLCPoint>& points) {
    for (size_t k = 0; k < points.size(); ++k) {
        const int x = LCPlaneX(points[k].C), y = LCPlaneY(points[k].J);
        if (k == 0) c.MoveTo(x, y);
        else c.LineTo(x, y);
    }
}

// Every other pixel of the line from the pen position.
void DottedLineTo(TGdiCanvas& c, int x1, int y1) {
    const QPoint from = c.PenPosition();
    // The longer axis sets the step count, so dots are evenly spaced: from (0,0) to (10,4) there
    // are 10 steps and dots at s = 0, 2, 4, 6, 8, the third at (4,2). With equal ends steps is 0
    // and the loop never divides by it. The dots are blue whatever the pen.
    const int steps = std::max(std::abs(x1 - from.x()), std::abs(y1 - from.y()));
    for (int s = 0; s < steps; s += 2) {
        const double t = double(s) / steps;
        c.SetPixel(int(std::lround(from.x() + t * (x1 - from.x()))), int(std::lround(from.y() + t * (y1 - from.y()))),
                   qRgb(0, 0, 255));
    }
    // The pen ends at the target as after LineTo, though the end pixel itself is not drawn.
    c.MoveTo(x1, y1);
}

// A whole number typed by the user; throws for anything else.
int ParseWhole(const std::string& text) {
    double v = 0;
    // The range test keeps the cast below defined. NaN fails too, since it differs from its own
    // floor, and infinity fails the limit.
    if (!ParseUserNumber(text, v) || v != std::floor(v) || std::fabs(v) > 2147483647.0)
        throw std::invalid_argument("'" + text + "' is not a valid integer value");
    return static_cast<int>(v);
}

}  // namespace

// ---- The L/C plane --------------------------------------------------------------

void Tfmakegma::RepaintPlane() {
    // While ShowGMA fills the controls, their change handlers would repaint from a half-copied
    // state, so repaints are dropped until the flag clears.
    if (filling_) return;
    P2->Repaint();
}

void Tfmakegma::P2Paint(TGdiCanvas& c) {
    const double h = SelectedHue();
    // Mapping runs before ComputeLCPlane, whose result carries the mapped source outline. The bars
    // are refreshed from here, so each plane paint keeps them in step with the selected hue.
    MapSourceGamut();
    DrawHueBars();
    const TLCPlane plane = ComputeLCPlane(h);
    const int W = kLCPlaneWidth;
    // Without K clipping the target is a band. It is filled first because everything painted later
    // must stay visible on top of it. The higher lightness is the upper edge, since y grows
    // downwards.
    if (!plane.KClip) {
        const int top = LCPlaneY(plane.BandHigh), bottom = LCPlaneY(plane.BandLow);
        c.SetBrush(QColor(255, 255, 0));
        c.FillRect(0, top, W, bottom);
        c.SetPen(QColor(0, 0, 128));
        c.MoveTo(0, bottom);
        c.LineTo(W, bottom);
        c.MoveTo(0, top);
        c.LineTo(W, top);
    }
    c.SetPen(QColor(192, 192, 192));
    for (const auto& line : MappingGridLines(h)) Polyline(c, line);
    const int ty = LCPlaneY(plane.Target);
    c.SetPen(Qt::black);
    c.MoveTo(0, ty);
    c.LineTo(W, ty);
    c.Ellipse(-4, ty - 4, 5, ty + 5);
    if (plane.KClip) {
        const int kx = LCPlaneX(plane.KPointC);
        c.Ellipse(kx - 4, ty - 4, kx + 4, ty + 4);
        // Both lines start on the neutral axis, pass through the K point and run on for the same
        // distance again. With by = 180, ty = 100 and kx = 60 the first goes from (0,180) through
        // (60,100) to (120,20).
        const int by = LCPlaneY(plane.PrinterBlack), wy = LCPlaneY(100);
        c.MoveTo(0, by);
        c.LineTo(2 * kx, by + 2 * (ty - by));
        c.MoveTo(0, wy);
        c.LineTo(2 * kx, wy + 2 * (ty - wy));
    }
    c.SetPen(QColor(0, 0, 255));
    // The outline starts at the black point on the axis and closes at L = 100. The mapped source
    // below is drawn the same way in green, over the printer's blue.
    c.MoveTo(0, LCPlaneY(plane.PrinterBlack));
    for (const TLCPoint& q : plane.Printer) c.LineTo(LCPlaneX(q.C), LCPlaneY(q.J));
    c.LineTo(0, LCPlaneY(100));
    c.SetPen(QColor(0, 128, 0));
    c.MoveTo(0, LCPlaneY(plane.MappedSourceBlack));
    for (const TLCPoint& q : plane.MappedSource) c.LineTo(LCPlaneX(q.C), LCPlaneY(q.J));
    c.LineTo(0, LCPlaneY(100));
    const int cx = LCPlaneX(plane.Cusp.C), cy = LCPlaneY(plane.Cusp.J);
    c.MoveTo(0, LCPlaneY(plane.Focal));
    DottedLineTo(c, cx, cy);
    c.SetPen(QColor(0, 0, 128));
    c.MoveTo(0, cy);
    c.LineTo(cx, cy);
}

void Tfmakegma::DrawMappingGrid() {
    const double h = SelectedHue();
    P2->Overlay([&](TGdiCanvas& c) {
        c.SetPen(QColor(192, 192, 192));
        for (const auto& line : MappingGridLines(h)) Polyline(c, line);
    });
}

void Tfmakegma::P2MouseMove(int x, int y, bool ctrl) {
    // The plane has two pixels per unit with lightness 100 at the top: x = 100, y = 50 is chroma
    // 50 and lightness 75.
    SetSwatch(Shape5, PlaneColourAt(x / 2.0, 100 - y / 2.0, SelectedHue(), ctrl));
}

void Tfmakegma::P2MouseDown(int x, int y, bool shift) {
    // The box replaces the click with a fixed point near the axis, chroma 1 and lightness 46, so
    // the line drawn below starts there as well.
    if (CheckBox3->isChecked()) {
        x = 2;
        y = 108;
    }
    const TLCPoint q = CompressedPlanePoint(x / 2.0, (200 - y) / 2.0, SelectedHue());
    const int qx = LCPlaneX(q.C), qy = LCPlaneY(q.J);
    P2->Overlay([&](TGdiCanvas& c) {
        c.SetPen(QColor(255, 0, 0));
        c.MoveTo(x, y);
        c.LineTo(qx, qy);
        c.Ellipse(qx - 3, qy - 3, qx + 3, qy + 3);
        if (shift) {
            c.SetPen(Qt::black);
            // Four ellipses around the start point with half-widths of 20, 50, 80 and 110 pixels
            // and half-heights of 10, 25, 40 and 55.
            for (int i = 0; i <= 3; ++i)
                c.Ellipse(x - 30 * i - 20, y - 15 * i - 10, x + 30 * i + 21, y + 15 * i + 11);
        }
    });
}

// ---- Hue bars and the hue plane --------------------------------------------------

void Tfmakegma::DrawHueBars() {
    // P4 and P5 repaint after bars_ is replaced, so both show the same new set. The bars are made
    // to P4's width.
    bars_ = HueBars(SpinEdit1->value(), SelectedHue(), P4->width());
    P4->Repaint();
    P5->Repaint();
}

// Reads back the drawn pixel, so the colour inspected is the one shown under the mouse.
void Tfmakegma::P4MouseDown(int x, int y) { InspectColor(ToTColor(P4->Pixel(x, y))); }

void Tfmakegma::DrawHuePlane(double hue) {
    const bool mapped = dshowmapped->isChecked();
    const bool everywhere = huePlaneTag_ == 1;
    P2->Overlay([&](TGdiCanvas& c) {
        // Each of the 101 by 201 samples covers a block of 2 by 2 pixels: i = 10, j = 30 fills
        // columns 60 and 61 of rows 20 and 21.
        for (int i = 0; i <= 100; ++i)
            for (int j = 0; j <= 200; ++j) {
                uint32_t colour;
                HuePlaneColour(i, j, hue, mapped, colour);
                const QRgb rgb = qRgb((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        const int px = 2 * j + dx, py = 2 * i + dy;
                        // Unless the mapped button asked for it, only pure white pixels are
                        // filled, which keeps the lines and outlines already drawn.
                        if (everywhere || c.Pixel(px, py) == 0xFFFFFFFFu) c.SetPixel(px, py, rgb);
                    }
            }
    });
}

void Tfmakegma::DrawRGBClick() {
    // The tag must be cleared before drawing, or a plane drawn after the mapped button would cover
    // the lines.
    huePlaneTag_ = 0;
    if (DrawRGB->isChecked()) DrawHuePlane(SelectedHue());
}

void Tfmakegma::dshowmappedClick() {
    huePlaneTag_ = 1;
    DrawHuePlane(SelectedHue());
}

// ---- The test image -----------------------------------------------------------------

void Tfmakegma::RepaintPreview() {
    if (filling_) return;
    p->Repaint();
    // Several requests before the timer fires lead to one run, and a request during a run queues
    // nothing. The window is the timer's context, so Qt drops the call if the window is destroyed
    // first.
    if (DrawPreview->isChecked() && !previewQueued_ && !previewRunning_) {
        // Never inside a paint: the rows are drawn from a queued call, which
        // may let events through.
        previewQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            previewQueued_ = false;
            RunHandler("pPaint", [this] { DrawPixelPreview(); });
        });
    }
}

void Tfmakegma::DrawPixelPreview() {
    // Tested again because the box or the filling flag may have changed between queuing and this
    // call.
    if (!DrawPreview->isChecked() || filling_ || previewRunning_) return;
    TBusyFlag::Hold hold(busy_);
    previewRunning_ = true;
    SetCommandsEnabled(false);
    // Clears the running flag and enables the commands when the rows are finished, on a stop, and
    // on an exception.
    struct Restore {
        Tfmakegma* w;
        ~Restore() {
            w->previewRunning_ = false;
            w->SetCommandsEnabled(true);
        }
    } restore{this};
    // Cleared at the start, so a stop requested before this run does not end it.
    previewAbort_ = false;
    TWaitCursor wait;
    // Options and size are read once, so events handled between rows cannot change them halfway
    // through the picture.
    const bool gm = checkgm->isChecked(), mon = checkmon->isChecked();
    const int width = p->width(), height = p->height();
    for (int y = 0; y < height; ++y) {
        p->Overlay([&](TGdiCanvas& c) {
            // The black line marks the row about to be computed; the row's own pixels then cover
            // it. Events are handled on every third row, which is when a stop request can arrive.
            c.SetPen(Qt::black);
            c.MoveTo(0, y);
            c.LineTo(width, y);
        });
        if (y % 3 == 0) QCoreApplication::processEvents();
        if (previewAbort_) {
            Beep();
            return;
        }
        p->Overlay([&](TGdiCanvas& c) {
            for (int x = 0; x < width; ++x) {
                // Box pixels outside the image count as black. Alpha is masked off before the
                // mapping and set to opaque afterwards.
                const QRgb src = Image1.valid(x, y) ? Image1.pixel(x, y) : qRgb(0, 0, 0);
                const uint32_t out = PreviewPixel(src & 0xFFFFFF, gm, mon);
                c.SetPixel(x, y, 0xFF000000u | out);
            }
        });
    }
}

void Tfmakegma::GetPreviewBM1Click() {
    // The palette is remapped before rendering, so the bitmap shows the current mapping. Without a
    // bitmap the box stays as it is.
    RemapPalette();
    BitmapPtr bmp = RenderPreviewBitmap(0, 0);
    if (!bmp) return;
    // The deep copy gives the painter pixels of its own, independent of the bitmap's memory.
    const QImage image = BitmapImage(*bmp).copy();
    p->Overlay([&](TGdiCanvas& c) {
        QPainter painter(&c.Image());
        painter.drawImage(0, 0, image);
    });
}

namespace {

BitmapPtr ImageAs24(const QImage& image) {
    BitmapPtr bmp = MakeBitmap(image.width(), image.height(), 24);
    for (int y = 0; y < image.height(); ++y) {
        uint8_t* row = RowOf(*bmp, y);
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            // A 24-bit row stores blue, green, red: pixel 5 takes bytes 15 to 17. RowOf finds the
            // row, so the order of rows in memory does not matter here.
            row[3 * x] = uint8_t(qBlue(c));
            row[3 * x + 1] = uint8_t(qGreen(c));
            row[3 * x + 2] = uint8_t(qRed(c));
        }
    }
    return bmp;
}

}  // namespace

void Tfmakegma::pMouseDown(int x, int y, bool rightButton) {
    if (!rightButton) {
        // Takes the colour from the test image and not from the box, so a drawn preview does not
        // alter what is inspected.
        if (Image1.valid(x, y)) InspectColor(ToTColor(Image1.pixel(x, y)));
        return;
    }
    const QImage pasted = ClipboardImage();
    if (pasted.isNull()) throw std::runtime_error("There is no picture on the clipboard");
    // Both refusals come before SetTestImage, so the present image survives them.
    if (pasted.width() > kMaxPastedSide || pasted.height() > kMaxPastedSide)
        throw std::runtime_error("The picture is larger than 4096 pixels a side");
    SetTestImage(pasted);
    TWaitCursor wait;
    BitmapPtr bmp = ImageAs24(Image1);
    QuantizePreviewImage(bmp.get(), kMaxPreviewColours, 0);
}

void Tfmakegma::SetPreview1Click() {
    const std::string colours = InputBox("", "Colors=", "2000");
    // An empty answer to either box cancels. Parsing waits until both are in, so a bad number
    // throws before anything is changed.
    if (colours.empty()) return;
    const std::string level = InputBox("", "Dither Level=", "0");
    if (level.empty()) return;
    const int n = ParseWhole(colours), l = ParseWhole(level);
    if (n < 0 || n > kMaxPreviewColours) throw std::invalid_argument("Colors must be 0 to 2000");
    if (Image1.isNull()) return;
    {
        TWaitCursor wait;
        BitmapPtr bmp = ImageAs24(Image1);
        QuantizePreviewImage(bmp.get(), n, l);
    }
    Beep();
}

// ---- The colour inspector --------------------------------------------------------------

void Tfmakegma::InspectColor(int32_t colour) {
    SetSwatch(Shape1, FromTColor(colour));
    const TInspectPoints at = InspectPoints(colour);
    hueSliderTag_ = true;
    // The flag tells the slider's change handler that the inspector is moving it; the repaints
    // follow here, once the new hue is in place.
    ScrollBar1->setValue(at.HuePosition);
    hueSliderTag_ = false;
    RepaintPlane();
    RepaintGraph();
    const int ax = LCPlaneX(at.Adjusted.C), ay = LCPlaneY(at.Adjusted.J);
    const int cx = LCPlaneX(at.Compressed.C), cy = LCPlaneY(at.Compressed.J);
    // Drawn after the repaint, which would otherwise paint over the marks. Black shows the
    // adjusted colour, and the red line leads to where compression puts it.
    P2->Overlay([&](TGdiCanvas& c) {
        c.SetPen(Qt::black);
        c.Ellipse(ax - 4, ay - 4, ax + 5, ay + 5);
        c.SetPen(QColor(255, 0, 0));
        c.MoveTo(ax, ay);
        c.LineTo(cx, cy);
        c.Ellipse(cx - 3, cy - 3, cx + 3, cy + 3);
    });
    SetSwatch(Shape2, at.CompressedColour);
    lutColour_ = FromTColor(colour);
    SetSwatch(shapelut, lutColour_);
    if (checklut->isChecked()) DSHOWLUTClick();
}

void Tfmakegma::shapelutMouseDown() {
    const std::optional<QColor> chosen = ChooseColour(Colour(lutColour_), this);
    if (!chosen) return;
    // InspectColor stores the choice in lutColour_ and updates the swatch, so nothing is set here.
    // Cancelling keeps the old colour.
    InspectColor(ToTColor(chosen->rgb()));
}

void Tfmakegma::DSHOWLUTClick() {
    const uint32_t rgb = lutColour_;
    const int32_t colour = int32_t(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
    // The namespace is needed because the member InspectColor hides the free function of the same
    // name.
    const TInspection r = zk350::InspectColor(colour, SystemDecimalSeparator());
    QStringList lines;
    for (const std::string& line : r.Lines) lines << QString::fromLatin1(line.c_str());
    Memo1->setPlainText(lines.join('\n'));
    for (int k = 0; k < 6; ++k) {
        // Only the bar is limited, at one pixel per unit: an ink of 300 gives a bar of 255 pixels,
        // while its label still says 300. Bars for 0 or less are hidden.
        const int v = std::clamp(r.Inks[k], 0, 255);
        QRect g = InkBars[k]->geometry();
        g.setWidth(v);
        InkBars[k]->setGeometry(g);
        InkBars[k]->setVisible(v > 0);
        InkLabels[k]->setText(QString::number(r.Inks[k]));
    }
    // The memo's selection is empty here, so the clipboard keeps what it had.
    Memo1->copy();
}

void Tfmakegma::dloadlutClick() { LoadProfileByName(ProfilePath(), true, 0); }

void Tfmakegma::checklutClick() {
    // Loads the profile's data on ticking; unticking unloads nothing. While ticked, each inspected
    // colour also goes through DSHOWLUTClick.
    if (checklut->isChecked()) dloadlutClick();
}

}  // namespace zk350
