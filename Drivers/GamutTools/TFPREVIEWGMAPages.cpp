// The soft-proof window's pages: the colour page (the hue sector of the
// selected colour), Image (the five global values) and Options (GMA files,
// the gamut preview and the tools).
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPolygon>
#include <QStackedWidget>

#include <unistd.h>

#include <cmath>

#include "Drivers/Dialogs/SpeedButton1.h"
#include "Drivers/Dialogs/Tfprintwiz.h"
#include "Drivers/Gamut/COLOR_CONVERSIONS.h"
#include "Drivers/Gamut/GamutMapping.h"
#include "Drivers/Gamut/IMAGE_PREVIEW.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Gamut/USEGMENT.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/GamutTools/GmaFiles.h"
#include "Drivers/GamutTools/SoftProofModel.h"
#include "Drivers/GamutTools/TFCOLORGRAPH.h"
#include "Drivers/GamutTools/TFCRTSET.h"
#include "Drivers/GamutTools/TFGMAWINDOW.h"
#include "Drivers/GamutTools/TFPREVIEWGMA.h"
#include "Drivers/GamutTools/Tfblackgen.h"
#include "Drivers/GamutTools/Tfmakegma.h"
#include "Platform/Beep.h"
#include "Platform/Bitmap.h"
#include "Platform/Clipboard.h"
#include "Platform/MessageBox.h"
#include "Platform/PaintBox.h"
#include "Platform/Paths.h"
#include "Platform/Rounding.h"
#include "Platform/ScrollBar.h"
#include "Platform/ShortString.h"

namespace zk350 {

namespace {

// Builds the tool pages of the soft-proof dialog and turns their clicks and slider moves into
// edits of CurrentGMA, the set the mapping works with. A slider's Change handler writes its
// parameter at once and updates the small pictures, while the costlier remap of the main preview
// waits for EndScroll or a button click. On the colour page SelectColor is the hub: it sets
// SelectedHueDegrees and SelectedSector, which the paint routines and slider handlers read
// afterwards. The pages must all be built before a colour is selected, because SelectColor
// repaints boxes on more than one of them. Commands that print or open the editor bring the job's
// own settings back before the window goes on.
constexpr double kPi = 3.14159265358979323846;
// Radians in one degree: dividing an angle in radians by it gives degrees, multiplying degrees by
// it gives radians.
constexpr double kDegree = kPi / 180;

QColor SectorColour(const TGMAHueSector& s) {
    int32_t r, g, b;
    ColorToRGBBytes(s.Color, r, g, b);
    return QColor(r, g, b);
}

// J, a, b of a display colour with the black cast taken out.
void ColourToJab(QColor c, double& J, double& a, double& b) {
    RGBToJab(c.red(), c.green(), c.blue(), J, a, b);
    NeutraliseBlackCast(J, a, b);
}

// Reads the set under edit at the time of the call, so a parameter changed just before shows in
// the result. p5Paint relies on this when it sweeps the hue shift.
QColor Mapped(double J, double a, double b) {
    int32_t R, G, B;
    MappedColor(J, a, b, R, G, B);
    return QColor(R, G, B);
}

// Takes the same route as SelectColor, black cast removal included, so a swatch and a patch of one
// colour agree.
QColor MappedOf(QColor c) {
    double J, a, b;
    ColourToJab(c, J, a, b);
    return Mapped(J, a, b);
}

QLabel* MakeLabel(QWidget* parent, const QString& text, QRect at) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(at);
    return l;
}

QFrame* MakeSwatch(QWidget* parent, const char* name, QRect at) {
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::Box);
    f->setGeometry(at);
    return f;
}

TBackedPaintBox* MakeBox(QWidget* parent, const char* name, QRect at) {
    auto* b = new TBackedPaintBox(parent);
    b->setObjectName(name);
    b->setGeometry(at);
    return b;
}

TScrollBar* MakeBar(QWidget* parent, const char* name, int lo, int hi, int position, QRect at) {
    auto* s = new TScrollBar(Qt::Horizontal, parent);
    s->setObjectName(name);
    // The range goes first because setValue clamps to the range in force: a start value outside
    // Qt's default of 0 to 99 would otherwise be cut.
    s->setRange(lo, hi);
    s->setValue(position);
    s->setGeometry(at);
    return s;
}

// Puts a parameter of the set back at the end of a scope.
class TParamGuard {
public:
    explicit TParamGuard(double& value) : value_(value), saved_(value) {}
    // Runs on every way out of the scope, an exception included. The guard keeps a reference, so
    // the parameter has to outlive it.
    ~TParamGuard() { value_ = saved_; }

private:
    double& value_;
    double saved_;
};

}  // namespace

// ---- Colour page ----------------------------------------------------------

void TFPREVIEWGMA::BuildColourPage(QWidget* page) {
    MakeLabel(page, "RGB Originals", {8, 4, 113, 16});
    MakeLabel(page, "Reproduction", {130, 4, 113, 16});
    dhide = MakeSoftProofButton(page, "dhide", "Hide", {262, 2, 48, 20}, "Hide the tools");
    P1 = MakeBox(page, "P1", {8, 22, 113, 113});
    p2 = MakeBox(page, "p2", {130, 22, 113, 113});
    P1->setCursor(Qt::PointingHandCursor);
    shapergb = MakeSwatch(page, "shapergb", {252, 26, 56, 32});
    shapeink = MakeSwatch(page, "shapeink", {252, 62, 56, 32});
    pink = MakeBox(page, "pink", {252, 98, 56, 37});
    MakeLabel(page, "How many patches to show", {8, 140, 235, 16});
    // The value is the number of patches along one side of the grid, so the start value 4 shows 16
    // patches and the largest, 15, shows 225.
    ScrollBar1 = MakeBar(page, "ScrollBar1", 2, 15, 4, {8, 158, 235, 17});

    // P3 and P4 have the same left edge and width, so one x falls on the same sector in both bars.
    // P3MouseDown depends on that.
    P3 = MakeBox(page, "P3", {8, 184, 273, 25});
    P3->setToolTip("Hue");
    P3->setCursor(Qt::PointingHandCursor);
    P4 = MakeBox(page, "P4", {8, 212, 273, 25});
    P4->setCursor(Qt::PointingHandCursor);
    shapehue = MakeSwatch(page, "shapehue", {286, 184, 22, 53});

    p5 = MakeBox(page, "p5", {8, 246, 155, 19});
    // P6 starts at the same x as p5 but is wider: its marker has to line up with the strip above,
    // and the extra room takes the text beside a marker at the far right.
    P6 = MakeBox(page, "P6", {8, 267, 198, 17});

    MakeLabel(page, "Hue +/-", {8, 294, 60, 17});
    ScrollBar2 = MakeBar(page, "ScrollBar2", -100, 100, 0, {70, 294, 180, 17});
    ScrollBar2->setPageStep(5);
    Label13 = MakeLabel(page, "0.00", {256, 294, 52, 17});
    SpeedButton6 = MakeSoftProofButton(page, "SpeedButton6", "-5", {70, 316, 36, 22}, "Hue shift -5");
    SpeedButton7 = MakeSoftProofButton(page, "SpeedButton7", "+5", {108, 316, 36, 22}, "Hue shift +5");
    SpeedButton8 = MakeSoftProofButton(page, "SpeedButton8", "Reset", {146, 316, 48, 22}, "Reset");
    DSHOWGRAPH = MakeSoftProofButton(page, "DSHOWGRAPH", "Graph", {196, 316, 54, 22},
                                     "Show Graph of current Settings");
    MakeLabel(page, "Darkness", {8, 346, 60, 17});
    ScrollBar3 = MakeBar(page, "ScrollBar3", -100, 100, 0, {70, 346, 180, 17});
    Label14 = MakeLabel(page, "0.00", {256, 346, 52, 17});

    SetSwatch(shapergb, shapergbColour_);
    SetSwatch(shapeink, shapeinkColour_);
    P1->SetPaintRoutine([this](TGdiCanvas& c) { P1Paint(c, false); });
    p2->SetPaintRoutine([this](TGdiCanvas& c) { P1Paint(c, true); });
    pink->SetPaintRoutine([this](TGdiCanvas& c) { pinkPaint(c); });
    P3->SetPaintRoutine([this](TGdiCanvas& c) { P3Paint(c); });
    P4->SetPaintRoutine([this](TGdiCanvas& c) { P4Paint(c); });
    p5->SetPaintRoutine([this](TGdiCanvas& c) { p5Paint(c); });
    P6->SetPaintRoutine([this](TGdiCanvas& c) { P6Paint(c); });
    // p2 is left out: its patches show the reproduction, and a colour is selected from the
    // originals in P1 or from the hue bars.
    for (QWidget* w : {static_cast<QWidget*>(P1), static_cast<QWidget*>(P3), static_cast<QWidget*>(P4)})
        w->installEventFilter(this);

    // Connected only after the bars have their start values, so building the page does not run the
    // handlers and write zeros into a sector of the set.
    ConnectHandler(ScrollBar1, &TScrollBar::Change, this, &TFPREVIEWGMA::ScrollBar1Change, "ScrollBar1Change");
    ConnectHandler(ScrollBar2, &TScrollBar::Change, this, &TFPREVIEWGMA::ScrollBar2Change, "ScrollBar2Change");
    ConnectHandler(ScrollBar3, &TScrollBar::Change, this, &TFPREVIEWGMA::ScrollBar3Change, "ScrollBar3Change");
    // Both bars share one release handler, since the same swatches, patches and preview have to
    // follow either parameter.
    for (TScrollBar* s : {ScrollBar2, ScrollBar3})
        ConnectCommand(s, &TScrollBar::EndScroll, this, &TFPREVIEWGMA::ScrollBar2Scroll, "ScrollBar2Scroll", Busy);
    ConnectCommand(SpeedButton6, &TSpeedButton1::clicked, this, &TFPREVIEWGMA::SpeedButton6Click,
                   "SpeedButton6Click", Busy);
    ConnectCommand(SpeedButton7, &TSpeedButton1::clicked, this, &TFPREVIEWGMA::SpeedButton7Click,
                   "SpeedButton7Click", Busy);
    ConnectCommand(SpeedButton8, &TSpeedButton1::clicked, this, &TFPREVIEWGMA::SpeedButton8Click,
                   "SpeedButton8Click", Busy);
    ConnectCommand(DSHOWGRAPH, &TSpeedButton1::clicked, this, &TFPREVIEWGMA::DSHOWGRAPHClick,
                   "DSHOWGRAPHClick", Busy);
}

// Makes a display colour the selected one: finds its hue and the nearest sector, loads that
// sector's two sliders, then works out the status text and repaints the dependent boxes. It does
// not redraw the patches or remap the preview, so callers follow it with DrawPatches and, after an
// edit, RefreshPreview.
void TFPREVIEWGMA::SelectColor(QColor colour) {
    shapergbColour_ = colour;
    SetSwatch(shapergb, colour);
    double J, a, b;
    ColourToJab(colour, J, a, b);
    const TSpherical s = LabToSpherical(J, a, b);
    double h = s.Hue;
    // Brings the rounded hue into 0 to 359: -30 degrees gives 330, and 360 gives 0.
    SelectedHueDegrees = (RoundHalfEven(h / kDegree) + 360) % 360;
    shapeinkColour_ = Mapped(J, a, b);
    SetSwatch(shapeink, shapeinkColour_);
    // NearestHueSector gets the hue as an angle from 0 up to a full turn, so a negative one is
    // moved up by 2 pi first.
    if (h < 0) h += 2 * kPi;

    // Has to be set before the sliders below move: their Change handlers write into
    // Sectors[SelectedSector], and an old index would put the new sector's values into the
    // previous one.
    SelectedSector = NearestHueSector(CurrentGMA, h);
    const TGMAHueSector& sector = CurrentGMA.Sectors[SelectedSector];
    SetSwatch(shapehue, SectorColour(sector));
    shapehue->setToolTip(QString::fromStdString(("\rCurrent Hue: " + ReadShortString(sector.Name)).substr(0, 33)));

    // Params[0] is the hue shift and Params[6] the darkness. The sliders work in hundredths, so a
    // parameter of 0.25 belongs at position 25.
    ScrollBar2->setValue(SliderPosition(sector.Params[0], -100, 100));
    ScrollBar3->setValue(SliderPosition(CurrentGMA.Sectors[SelectedSector].Params[6], -100, 100));

    // The reproduction for the status text.
    double C = std::cos(s.Elevation) * s.Radius, Jm = J;
    AdjustLightnessChroma(Jm, C, h);
    double am = C * std::cos(h), bm = C * std::sin(h);
    // Compression works on a and b, so the adjusted chroma is turned back into that plane first.
    // Doing it before the adjustment would compress a colour that then moves again.
    CompressToPrinterGamut(Jm, am, bm);
    double L, la, lb;
    JabToLab(Jm, am, bm, L, la, lb);
    StatusPanel[2]->setText(QString::asprintf("RGB %d,%d,%d  Hue: %.2f", colour.red(), colour.green(), colour.blue(), h) +
                            QChar(0x00A8) +
                            QString::asprintf(" (%s)  L*a*b* %.1f,%.1f,%.1f",
                                              ReadShortString(CurrentGMA.Sectors[SelectedSector].Name).c_str(), L, la, lb));
    // The panel is narrower than the whole line.
    StatusPanel[2]->setToolTip(StatusPanel[2]->text());
    p5->Repaint();
    P6->Repaint();
    P3->Repaint();
    P4->Repaint();
    P8->Repaint();
}

// Redraws what depends on the selected hue and sector without remapping the main preview, which
// keeps it light enough to call during a slider drag. The graph is touched only while it exists
// and is visible, and it is given the current sector before it redraws.
void TFPREVIEWGMA::DrawPatches() {
    pink->Repaint();
    if (graph_ && graph_->isVisible()) {
        graph_->SelectedHue = SelectedSector;
        graph_->RepaintGraph();
    }
    P1->Repaint();
    p2->Repaint();
}

void TFPREVIEWGMA::pinkPaint(TGdiCanvas& canvas) {
    canvas.SetBrush(MappedOf(shapergbColour_));
    canvas.FillRect(0, 0, canvas.Width(), canvas.Height());
}

// Fills an n by n grid with colours from the boundary of the source gamut at the selected hue,
// stepping through elevation from one pole to the other. P1 shows them as display colours and p2
// as mapped ones, so equal positions in the two boxes compare one colour before and after.
void TFPREVIEWGMA::P1Paint(TGdiCanvas& canvas, bool mapped) {
    const int n = ScrollBar1->value();
    const double h = SelectedHueDegrees * kDegree;
    const int w = canvas.Width(), ht = canvas.Height();
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const int i = r * n + c;
            // The half step puts each patch in the middle of its share of the 180 degrees, so the
            // poles themselves are not hit. With n = 4 a step is 11.25 degrees: patch 0 lies at
            // -84.375 and patch 15 at +84.375.
            const double e = (i + 0.5) * kPi / (n * n) - kPi / 2;
            const double radius = BoundaryRadiusAt(SourceGamut, h, e, 300, 0);
            const TGamutPoint pt = SphericalToLab(h, e, radius);
            QColor colour;
            if (mapped) {
                colour = Mapped(pt.L, pt.A, pt.B);
            } else {
                int32_t R, G, B;
                JabToMonitorRGB(pt.L, pt.A, pt.B, R, G, B);
                colour = QColor(R, G, B);
            }
            canvas.SetBrush(colour);
            // Each edge is computed from the full width, so neighbours share it and rounding
            // leaves no gaps: with a width of 113 and n = 4 the columns start at 0, 28, 56 and 84,
            // and the last ends at 113.
            canvas.FillRect(w * c / n, ht * r / n, w * (c + 1) / n, ht * (r + 1) / n);
        }
}

// The colour is read back from the painted picture, not computed again from the patch index, so
// the selection is the 8-bit colour on show.
void TFPREVIEWGMA::P1MouseDown(QPoint at) {
    SelectColor(QColor(P1->Pixel(at.x(), at.y())));
    DrawPatches();
}

void TFPREVIEWGMA::P3Paint(TGdiCanvas& canvas) {
    const int w = canvas.Width(), h = canvas.Height();
    for (int i = 0; i < 12; ++i) {
        canvas.SetBrush(SectorColour(CurrentGMA.Sectors[i]));
        canvas.FillRect(w * i / 12, 0, w * (i + 1) / 12, h);
    }
    const int s = SelectedSector;
    // The bars are drawn even when no valid sector is selected; only the frame is left out.
    if (s < 0 || s >= 12) return;
    const int l = w * s / 12, r = w * (s + 1) / 12;
    canvas.SetPen(Qt::black);
    auto frame = [&](int x0, int y0, int x1, int y1) {
        canvas.MoveTo(x0, y0);
        // FillRect takes its right and bottom edges as exclusive, so the frame stops one pixel
        // short of them to stay on its own sector.
        canvas.LineTo(x1 - 1, y0);
        canvas.LineTo(x1 - 1, y1 - 1);
        canvas.LineTo(x0, y1 - 1);
        canvas.LineTo(x0, y0);
    };
    // Two nested outlines make a frame two pixels thick, both inside the sector's rectangle.
    frame(l, 0, r, h);
    frame(l + 1, 1, r - 1, h - 1);
}

void TFPREVIEWGMA::P4Paint(TGdiCanvas& canvas) {
    const int w = canvas.Width(), h = canvas.Height();
    for (int i = 0; i < 12; ++i) {
        canvas.SetBrush(MappedOf(SectorColour(CurrentGMA.Sectors[i])));
        canvas.FillRect(w * i / 12, 0, w * (i + 1) / 12, h);
    }
}

void TFPREVIEWGMA::P3MouseDown(QPoint at) {
    // Both bars select the colour of P3 under the mouse.
    SelectColor(QColor(P3->Pixel(at.x(), std::min(at.y(), P3->height() - 1))));
    DrawPatches();
}

QString TFPREVIEWGMA::HueBarHint(int x) const {
    // Scales x to one of the twelve sectors: with a width of 273, x = 272 gives 3264 / 273 = 11.
    // The clamp takes positions outside the bar, and the lower bound of 1 avoids dividing by zero
    // for a box with no width.
    const int i = std::clamp(x * 12 / std::max(1, P3->width()), 0, 11);
    const TGMAHueSector& s = CurrentGMA.Sectors[i];
    // A sector angle from the block may be no number: the hint shows 0 then.
    const int degrees = TryRoundHalfEven(s.Angle / kDegree + 360).value_or(0) % 360;
    return QString::asprintf("Hue: %s (%d Deg)", ReadShortString(s.Name).c_str(), degrees);
}

// Draws what the selected sector's colour would become over the whole range of the hue shift, one
// vertical line for each x. It does this by changing the live parameter and mapping the same
// colour again, so nothing may read CurrentGMA for other purposes during the loop.
void TFPREVIEWGMA::p5Paint(TGdiCanvas& canvas) {
    canvas.SetBrush(palette().color(QPalette::Window));
    canvas.FillRect(0, 0, canvas.Width(), canvas.Height());
    if (SelectedSector < 0 || SelectedSector >= 12) return;
    TGMAHueSector& s = CurrentGMA.Sectors[SelectedSector];
    double J, a, b;
    ColourToJab(SectorColour(s), J, a, b);
    const int w = canvas.Width(), h = canvas.Height();
    {
        // Its scope ends with the sweep, so the user's hue shift is back before anything else
        // runs.
        TParamGuard keep(s.Params[0]);
        for (int x = 0; x <= w; ++x) {
            // Spreads -1 to +1 over the width, the same span as slider positions -100 to 100: x =
            // 0 gives -1 and x = w gives +1.
            s.Params[0] = 2.0 * x / w - 1;
            canvas.SetPen(Mapped(J, a, b));
            canvas.MoveTo(x, 0);
            canvas.LineTo(x, h);
        }
    }
    // The centre line marks a shift of zero.
    canvas.SetPen(Qt::black);
    canvas.MoveTo(w / 2, 0);
    canvas.LineTo(w / 2, h);
}

void TFPREVIEWGMA::P6Paint(TGdiCanvas& canvas) {
    canvas.SetBrush(palette().color(QPalette::Window));
    canvas.FillRect(0, 0, canvas.Width(), canvas.Height());
    const int h = canvas.Height();
    // Uses the width of p5, not its own, so the marker stands under the matching colour of the
    // strip. With a width of 155, slider 0 gives 100 * 155 / 200 = 77, the same x as the centre
    // line there, and slider 100 gives 155.
    const int pos = (ScrollBar2->value() + 100) * p5->width() / 200;
    canvas.SetPen(Qt::black);
    canvas.MoveTo(pos, 0);
    canvas.LineTo(pos, h - 3);
    canvas.Ellipse(pos - 2, h - 6, pos + 3, h - 1);
    QPainter g(&canvas.Image());
    QFont f = font();
    f.setPixelSize(10);
    g.setFont(f);
    g.setPen(Qt::black);
    g.drawText(QPoint(pos + 6, 4 + QFontMetrics(f).ascent()),
               QString::fromStdString(HueShiftMarkerText(ScrollBar2->value())));
}

void TFPREVIEWGMA::ScrollBar1Change() { DrawPatches(); }

// Runs for each new position, whether dragged or set by code, and so is the one place where a
// moved hue slider reaches the set. The main preview is left to ScrollBar2Scroll, because
// remapping it at each step would hold up the drag.
void TFPREVIEWGMA::ScrollBar2Change(int position) {
    Label13->setText(QString::number(position * 0.01, 'f', 2));
    CurrentGMA.Sectors[SelectedSector].Params[0] = position * 0.01;
    // The marker follows at once; no messages are processed inside a drag.
    P6->Repaint();
    DrawPatches();
}

void TFPREVIEWGMA::ScrollBar3Change(int position) {
    Label14->setText(QString::number(position * 0.01, 'f', 2));
    CurrentGMA.Sectors[SelectedSector].Params[6] = position * 0.01;
    DrawPatches();
}

// Runs when a drag of the hue or darkness slider ends. Selecting the same colour again recomputes
// its reproduction swatch and status values with the new parameter; after that the preview is
// remapped and drawn.
void TFPREVIEWGMA::ScrollBar2Scroll() {
    SelectColor(shapergbColour_);
    DrawPatches();
    RefreshPreview();
    RepaintPreview();
}

void TFPREVIEWGMA::SpeedButton6Click() {
    // The parameter is written by the slider's Change handler. The clamp stops at the end of the
    // range: from -98 one click goes to -100.
    ScrollBar2->setValue(std::clamp(ScrollBar2->value() - 5, -100, 100));
    RefreshPreview();
    RepaintPreview();
}

void TFPREVIEWGMA::SpeedButton7Click() {
    ScrollBar2->setValue(std::clamp(ScrollBar2->value() + 5, -100, 100));
    RefreshPreview();
    RepaintPreview();
}

void TFPREVIEWGMA::SpeedButton8Click() {
    // Written directly: a slider already at 0 would not write a small value.
    CurrentGMA.Sectors[SelectedSector].Params[0] = 0;
    CurrentGMA.Sectors[SelectedSector].Params[6] = 0;
    ScrollBar2->setValue(0);
    ScrollBar3->setValue(0);
    // The parameters are zero by now, so the swatch and status text are worked out for the reset
    // sector.
    SelectColor(shapergbColour_);
    DrawPatches();
    RefreshPreview();
    RepaintPreview();
}

void TFPREVIEWGMA::DSHOWGRAPHClick() {
    // Created on first use and then kept. graph_ is a QPointer and turns null when the window is
    // destroyed, so a later click makes a new one.
    if (!graph_) graph_ = CreateColorGraph(this);
    if (!graph_) return;
    graph_->setWindowTitle("Color Specific Parameters");
    graph_->SelectedHue = SelectedSector;
    graph_->show();
    graph_->RepaintGraph();
}

// ---- Image page -----------------------------------------------------------

void TFPREVIEWGMA::BuildImagePage(QWidget* page) {
    SpeedButton2 = MakeSoftProofButton(page, "SpeedButton2", "Hide", {262, 2, 48, 20}, "Hide the tools");
    // Index 0 is a blank filler in these tables, so that k matches the index of Global, Slider and
    // the other arrays directly.
    const char* names[6] = {"", "Clipping", "Contrast", "Saturation", "Brightness", "Gamma"};
    const char* sliders[6] = {"", "scclipping", "sccontrast", "scsaturation", "scbrightness", "scgamma"};
    const char* labels[6] = {"", "labelclipping", "labelcontrast", "labelsaturation", "labelbrightness", "labelgamma"};
    const char* resets[6] = {"", "dclipreset", "dcontrastreset", "dsaturationreset", "dbrightnessreset", "dgammareset"};
    const char* lesses[6] = {"", "", "dlesscontrast", "dlesssaturation", "dlessbrightness", "dlessgamma"};
    const char* mores[6] = {"", "", "dmorecontrast", "dmoresaturation", "dmorebrightness", "dmoregamma"};
    for (int k = 1; k <= 5; ++k) {
        const int y = 28 + (k - 1) * 52;
        MakeLabel(page, names[k], {8, y, 72, 17});
        Slider[k] = MakeBar(page, sliders[k], 0, 100, 0, {82, y, 150, 17});
        SliderLabel[k] = MakeLabel(page, "0 %", {236, y, 40, 17});
        SliderLabel[k]->setObjectName(labels[k]);
        Reset[k] = MakeSoftProofButton(page, resets[k], "Reset", {272, y - 2, 40, 21}, "Reset to Default");
        ConnectHandler(Slider[k], &TScrollBar::Change, this,
                       [k](TFPREVIEWGMA* w, int position) { w->ScrollBarChange(k, position); }, sliders[k]);
        ConnectCommand(Slider[k], &TScrollBar::EndScroll, this, &TFPREVIEWGMA::scclippingScroll,
                       "scclippingScroll", Busy);
        ConnectCommand(Reset[k], &TSpeedButton1::clicked, this, [k](TFPREVIEWGMA* w) { w->ResetClick(k); },
                       resets[k], Busy);
        // Clipping has no nudge buttons, so Less[1] and More[1] stay null and must be checked
        // before use in any loop over the arrays.
        if (k >= 2) {
            Less[k] = MakeSoftProofButton(page, lesses[k], "Less", {82, y + 20, 48, 21});
            More[k] = MakeSoftProofButton(page, mores[k], "More", {184, y + 20, 48, 21});
            ConnectCommand(Less[k], &TSpeedButton1::clicked, this,
                           [k](TFPREVIEWGMA* w) { w->LessMoreClick(k, false); }, lesses[k], Busy);
            ConnectCommand(More[k], &TSpeedButton1::clicked, this,
                           [k](TFPREVIEWGMA* w) { w->LessMoreClick(k, true); }, lesses[k], Busy);
        }
    }
    MakeLabel(page, "Nudge %", {8, 296, 72, 17});
    ScrollBar4 = MakeBar(page, "ScrollBar4", 1, 10, 4, {82, 296, 150, 17});
    Label25 = MakeLabel(page, "4%", {236, 296, 40, 17});
    ConnectHandler(ScrollBar4, &TScrollBar::Change, this, &TFPREVIEWGMA::ScrollBar4Change, "ScrollBar4Change");
}

// Loads the description and the five sliders from the set. Moving a slider also runs
// ScrollBarChange, which writes the position back in steps of 0.01.
void TFPREVIEWGMA::ShowAdjustments() {
    labelgmadesc->setText(QString::fromStdString(ReadShortString(CurrentGMA.Desc)));
    for (int k = 1; k <= 4; ++k) Slider[k]->setValue(SliderPosition(CurrentGMA.Global[k], 0, 100));
    const int gamma = SliderPosition(CurrentGMA.Global[5], 0, 100);
    // A gamma position of 0 is shown as 50, the middle of the scale.
    Slider[5]->setValue(gamma == 0 ? 50 : gamma);
}

// Handles all five sliders, with value as the index into Global: position 37 shows as "37 %" and
// stores 0.37. Gamma has its own label text. The preview is not remapped here but when the drag
// ends.
void TFPREVIEWGMA::ScrollBarChange(int value, int position) {
    SliderLabel[value]->setText(value == 5 ? QString::fromStdString(GammaLabelText(position))
                                           : QString::number(position) + " %");
    CurrentGMA.Global[value] = position * 0.01;
}

// Serves the release of all five sliders, and LessMoreClick calls it as well to finish a nudge.
void TFPREVIEWGMA::scclippingScroll() {
    RefreshPreview();
    RepaintPreview();
}

// Goes back to the value of the set last loaded, not to zero. The set is changed first because
// ShowAdjustments reads the slider position from it.
void TFPREVIEWGMA::ResetClick(int value) {
    CurrentGMA.Global[value] = LoadedGMA.Global[value];
    ShowAdjustments();
    RefreshPreview();
    RepaintPreview();
}

void TFPREVIEWGMA::ScrollBar4Change(int position) { Label25->setText(QString::number(position) + " %"); }

// Moves a slider by the Nudge setting, 1 to 10 positions. The new value reaches the set through
// the slider's Change handler, so it is in place when the preview is remapped.
void TFPREVIEWGMA::LessMoreClick(int value, bool more) {
    const TNudge n = NudgePosition(Slider[value]->value(), ScrollBar4->value(), more);
    if (n.Beep) MessageBeep(0x00FFFFFF);
    Slider[value]->setValue(n.Position);
    scclippingScroll();
}

// ---- Options page ---------------------------------------------------------

void TFPREVIEWGMA::BuildOptionsPage(QWidget* page) {
    SpeedButton3 = MakeSoftProofButton(page, "SpeedButton3", "Hide", {262, 2, 48, 20}, "Hide the tools");
    MakeLabel(page, "GMA Options", {8, 4, 120, 17});
    DADDALL = MakeSoftProofButton(page, "DADDALL", "Add All", {8, 26, 72, 22}, "A GMA Window for every print mode");
    DPRINT = MakeSoftProofButton(page, "DPRINT", "Samples", {82, 26, 72, 22}, "Print GMA Samples");
    SpeedButton9 = MakeSoftProofButton(page, "SpeedButton9", "Open GMA", {156, 26, 76, 22}, "Open GMA Settings");
    SpeedButton10 = MakeSoftProofButton(page, "SpeedButton10", "Save GMA", {234, 26, 76, 22}, "Save GMA Settings");
    MakeLabel(page, "Gamut Preview", {8, 56, 120, 17});
    P8 = MakeBox(page, "P8", {8, 74, 281, 113});
    MakeLabel(page, "sRGB Gamut (CRT)", {8, 190, 130, 17});
    auto* printerLegend = MakeLabel(page, "Printer Gamut", {150, 190, 130, 17});
    printerLegend->setStyleSheet("color: rgb(0, 0, 128)");
    Label29 = MakeLabel(page, "Hue Angle: ", {8, 210, 280, 17});
    Label29->setObjectName("Label29");
    MakeLabel(page, "Advanced", {8, 240, 120, 17});
    SpeedButton4 = MakeSoftProofButton(page, "SpeedButton4", "Calibration", {8, 262, 96, 22}, "Display calibration");
    SpeedButton12 = MakeSoftProofButton(page, "SpeedButton12", "UCR / GCR", {106, 262, 96, 22}, "Black generation");
    SpeedButton11 = MakeSoftProofButton(page, "SpeedButton11", "Advanced", {204, 262, 96, 22},
                                        "Gamut mapping editor");
    SpeedButton5 = MakeSoftProofButton(page, "SpeedButton5", "Make Default", {8, 288, 110, 22},
                                       "Write the set as the profile's default");
    // P8 belongs to this page, but SelectColor repaints it from the colour page as well, whichever
    // page is in front.
    P8->SetPaintRoutine([this](TGdiCanvas& c) { P8Paint(c); });

    ConnectCommand(DADDALL, &TSpeedButton1::clicked, this, &TFPREVIEWGMA::DADDALLClick, "DADDALLClick", Busy);
    ConnectCommand(DPRINT, &TSpeedButton1::clicked, this, &TFPREVIEWGMA::DPRINTClick, "DPRINTClick", Busy);
    ConnectCommand(SpeedButton9, &TSpeedButton1::clicked, this, &TFPREVIEWGMA::SpeedButton9Click,
                   "SpeedButton9Click", Busy);
    ConnectCommand(SpeedButton10, &TSpeedButton1::clicked, this, &TFPREVIEWGMA::SpeedButton10Click,
                   "SpeedButton10Click", Busy);
    ConnectCommand(SpeedButton4, &TSpeedButton1::clicked, this, &TFPREVIEWGMA::SpeedButton4Click,
                   "SpeedButton4Click", Busy);
    ConnectCommand(SpeedButton12, &TSpeedButton1::clicked, this, &TFPREVIEWGMA::SpeedButton12Click,
                   "SpeedButton12Click", Busy);
    ConnectCommand(SpeedButton11, &TSpeedButton1::clicked, this, &TFPREVIEWGMA::SpeedButton11Click,
                   "SpeedButton11Click", Busy);
    ConnectCommand(SpeedButton5, &TSpeedButton1::clicked, this, &TFPREVIEWGMA::SpeedButton5Click,
                   "SpeedButton5Click", Busy);
}

// Draws a cut through both gamuts, with lightness upwards and chroma outwards from the centre
// line. The right half is the selected hue and the left half the opposite one. Source and printer
// bodies come first, then the optional shading, then the selected colour and its mapped place
// joined by a line.
void TFPREVIEWGMA::P8Paint(TGdiCanvas& canvas) {
    const int W = canvas.Width(), H = canvas.Height(), half = W / 2;
    if (W <= 0 || H <= 0) return;
    double J, a, b;
    ColourToJab(shapergbColour_, J, a, b);
    const TSpherical s = LabToSpherical(J, a, b);
    double h = s.Hue;
    if (h < 0) h += 2 * kPi;
    double o = h + kPi;
    // Keeps the opposite hue within one turn: 270 degrees becomes 450 and then 90.
    if (o > 2 * kPi) o -= 2 * kPi;
    // The printer body is cut at the hue the sector's shift leads to, so that it is compared with
    // the source slice whose colours are moved there.
    const double hs = h + kHueShiftUnit * HueSectorParam(0, h);
    const double os = o + kHueShiftUnit * HueSectorParam(0, o);

    // A chroma of 200 fills one half. With W = 281 half is 140, so chroma 100 lies 70 pixels from
    // the centre, at x = 210 on the right or 70 on the left. A value that cannot be rounded falls
    // on the centre line.
    auto X = [&](double C, bool right) {
        const int d = TryRoundHalfEven(half * C / 200).value_or(0);
        return right ? half + d : half - d;
    };
    // Lightness 0 is at the bottom and 100 at the top: with H = 113, lightness 50 gives 113 - 56 =
    // 57, since 56.5 rounds to the even 56.
    auto Y = [&](double L) { return H - TryRoundHalfEven(H * L / 100).value_or(0); };
    const int x1 = X(std::sqrt(a * a + b * b), true), y1 = Y(J);
    // Works on copies, because ApplyGMA changes its arguments and J, a, b still describe the
    // original.
    double mJ = J, ma = a, mb = b;
    ApplyGMA(mJ, ma, mb);
    const int x2 = X(std::sqrt(ma * ma + mb * mb), true), y2 = Y(mJ);

    canvas.SetBrush(Qt::white);
    canvas.FillRect(0, 0, W, H);
    canvas.SetPen(QColor(192, 192, 192));
    for (int i = 0; i <= 10; ++i) {
        // H - 1 keeps the last of the eleven lines inside the picture.
        const int y = (H - 1) * i / 10;
        canvas.MoveTo(0, y);
        canvas.LineTo(W, y);
        canvas.MoveTo(half * i / 10, 0);
        canvas.LineTo(half * i / 10, H);
        canvas.MoveTo(half + half * i / 10, 0);
        canvas.LineTo(half + half * i / 10, H);
    }
    canvas.SetPen(Qt::black);
    canvas.MoveTo(half, 0);
    canvas.LineTo(half, H);
    Label29->setText(QString::asprintf("Hue Angle: %.1f Deg.", h / kDegree));

    // The outline starts on the centre line at the given black, follows the boundary through the
    // 20 rows of the grid and ends on the centre line at the top, so closing it runs along the
    // axis. The source starts at lightness 0, the printer at its own black.
    auto slice = [&](const TGamutGrid& grid, double hue, bool right, int startY) {
        QPolygon poly;
        poly << QPoint(half, startY);
        for (int row = 0; row < 20; ++row) {
            const TGamutPoint pt = BoundaryPointAtHue(row, grid, hue);
            poly << QPoint(X(std::sqrt(pt.A * pt.A + pt.B * pt.B), right), Y(pt.L));
        }
        poly << QPoint(half, 0);
        return poly;
    };
    const QPolygon source[2] = {slice(SourceGamut, h, true, H), slice(SourceGamut, o, false, H)};
    const int printerStart = Y(PrinterBlackL);
    const QPolygon printer[2] = {slice(PrinterGamut, hs, true, printerStart),
                                 slice(PrinterGamut, os, false, printerStart)};
    {
        QPainter g(&canvas.Image());
        // The fills act as markers for ShadeGamutPreview, which looks for their exact values.
        // Antialiasing would blend the edges into other colours that it could not tell apart.
        g.setRenderHint(QPainter::Antialiasing, false);
        auto draw = [&](const QPolygon& poly, QColor fill, QColor pen) {
            g.setPen(pen);
            g.setBrush(fill);
            g.drawPolygon(poly, Qt::OddEvenFill);
        };
        // Order matters: the printer is painted over the source, so a pixel inside both counts as
        // printer area. The source outline is drawn once more at the end because the printer fill
        // may have covered it.
        for (const QPolygon& poly : source) draw(poly, QColor(253, 253, 253), Qt::black);
        for (const QPolygon& poly : printer) draw(poly, QColor(252, 252, 252), QColor(0, 0, 128));
        g.setBrush(Qt::NoBrush);
        g.setPen(Qt::black);
        for (const QPolygon& poly : source) g.drawPolygon(poly);
    }
    // Has to come before the two circles and their line, which would otherwise be part of the
    // picture being searched for marker colours.
    if (dadvanced->Down()) ShadeGamutPreview(canvas.Image());

    canvas.SetPen(Qt::black);
    canvas.SetBrush(shapergbColour_);
    canvas.Ellipse(x1 - 2, y1 - 2, x1 + 3, y1 + 3, true);
    canvas.SetBrush(shapeinkColour_);
    canvas.Ellipse(x2 - 3, y2 - 3, x2 + 4, y2 + 4, true);
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
}

// Replaces the marker fills of P8Paint with real colours, leaving outlines and grid lines alone.
// 253 in all three channels marks the source area and 252 the printer area. The image must have 32
// bits per pixel, as its rows are read as QRgb.
void TFPREVIEWGMA::ShadeGamutPreview(QImage& image) {
    const int W = image.width(), H = image.height(), half = W / 2;
    // A width of 1 would make half zero, and the chroma below is divided by it.
    if (W <= 1 || H <= 0) return;
    const double h = SelectedHueDegrees * kDegree, ch = std::cos(h), sh = std::sin(h);
    for (int y = 0; y < H; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Reverses the lightness scale of P8Paint: with H = 113, row 57 stands for about 49.6.
        const double J = 100.0 * (H - y) / H;
        for (int x = 0; x < W; ++x) {
            // Alpha is masked off so that only the three colour channels are compared.
            const QRgb px = row[x] & 0xFFFFFFu;
            const bool sourceArea = px == 0xFDFDFDu, printerArea = px == 0xFCFCFCu;
            if (!sourceArea && !printerArea) continue;
            // Left of the centre the chroma is negative, which turns the colour to the opposite
            // hue without a second angle: with half = 140, x = 70 gives -100.
            const double C = (x - half) * 200.0 / half;
            int32_t R, G, B;
            JabToRGB(J, C * ch, C * sh, R, G, B);
            if (sourceArea) {
                // Source colours outside the printer area are mixed with a quarter of white so
                // they look paler: 0 becomes 63, and 255 stays 255.
                R = (3 * R + 255) / 4;
                G = (3 * G + 255) / 4;
                B = (3 * B + 255) / 4;
            }
            row[x] = qRgb(R, G, B);
        }
    }
}

// Goes through the print modes in the combo box and grabs a thumbnail of each. Busy is held
// throughout because processEvents delivers user input in the middle of the loop.
void TFPREVIEWGMA::DADDALLClick() {
    TBusyFlag::Hold hold(Busy);
    // The question is asked only when windows exist. Any answer but yes keeps them, and the new
    // ones are added.
    if (!GMAWindows.empty() && Confirm("Clear current Windows first?")) ClearGMAWindows();
    if (!ShowWindowList()) return;
    // Item 0 is skipped. COMBOGMAClick is called directly because setCurrentIndex alone does not
    // emit QComboBox::activated.
    for (int i = 1; i < COMBOGMA->count(); ++i) {
        COMBOGMA->setCurrentIndex(i);
        COMBOGMAClick(i);
        // Lets pending paints finish before the picture is grabbed.
        QCoreApplication::processEvents();
        DGRABClick();
        list_->Cascade();
        QCoreApplication::processEvents();
    }
}

// Prints samples of the sets in the visible GMA windows, and fills the list from the print modes
// first when there are none.
void TFPREVIEWGMA::DPRINTClick() {
    const std::string folder = HostFolder();
    // Named before the wizard opens: its list could not be saved there.
    if (::access(folder.c_str(), W_OK) != 0) {
        ShowMessage("The sample list cannot be written into the folder " + folder, "", MsgButtons::Ok,
                    MsgIcon::Error);
        return;
    }
    const std::string fileName = NextSampleListName(folder);
    // Returns pointers into the open windows, not copies, so those windows must live until the
    // wizard is done. Hidden windows are left out.
    auto visibleSets = [] {
        std::vector<const TGMASettings*> sets;
        for (TFGMAWINDOW* w : GMAWindows)
            if (!w->isHidden()) sets.push_back(&w->GMA);
        return sets;
    };
    std::vector<const TGMASettings*> sets = visibleSets();
    if (sets.empty()) {
        DADDALLClick();
        // Collected again, since DADDALLClick has just created the windows.
        sets = visibleSets();
    }
    const TGMASettings mine = CurrentGMA;
    const TGcrSettings gcr = CurrentGcr;
    {
        TBusyFlag::Hold hold(Busy);
        // The wizard gets the saving of the list as a callback. list_ is tested at the time of the
        // call, as the list window may be gone by then.
        RunSamplesWizard(sets, fileName, [this](const std::string& name) {
            if (list_) list_->SaveGMAWindows(name);
        });
    }
    // The sample prints load the profile again; the set under edit stays.
    CurrentGMA = mine;
    CurrentGcr = gcr;
    // Comes after both settings are back, so the palette is mapped with the set under edit and the
    // repaint shows it.
    RemapPalette();
    RepaintPreview();
}

void TFPREVIEWGMA::SpeedButton9Click() {
    FileChoice choice;
    choice.title = "Open GMA Settings";
    choice.filters = "GMA Settings (*.gma)|*.gma";
    choice.defaultSuffix = "gma";
    const std::string fileName = ChooseFile(choice);
    if (fileName.empty()) return;
    // Reading into a copy leaves CurrentGMA untouched when the file cannot be read. It starts from
    // the current set, so a field the reader does not fill keeps its present value.
    TGMASettings set = CurrentGMA;
    if (ReadGMAFile(fileName, set, ProfileFileName)) SetGMA(set, false);
}

void TFPREVIEWGMA::SpeedButton10Click() {
    FileChoice choice;
    choice.save = true;
    choice.title = "Save GMA Settings";
    choice.filters = "GMA Settings (*.gma)|*.gma";
    choice.defaultSuffix = "gma";
    const std::string fileName = ChooseFile(choice);
    if (fileName.empty()) return;
    WriteGMAFile(fileName, CurrentGMA, ProfileFileName);
}

void TFPREVIEWGMA::SpeedButton4Click() { ExecuteCalibration(this); }

void TFPREVIEWGMA::SpeedButton12Click() { ExecuteGcrDialog(); }

void TFPREVIEWGMA::SpeedButton11Click() {
    // The question is whether to cancel, so No is the answer that goes on to the editor.
    if (ShowMessage("This feature is an advanced configuration option for factory settings.\r"
                    "Unless you have been told to use this feature, you should not alter\r"
                    "any of these settings.\r\rDo you wish to cancel this operation?",
                    "", MsgButtons::YesNo, MsgIcon::Warning) != MsgResult::No)
        return;
    // A copy, because ProfileFileName itself may change while the editor is open.
    const std::string jobProfile = ProfileFileName;
    ExecuteGmaEditor(ProfileFileName);
    // The editor may have loaded another profile: the window stays on the job's.
    if (ProfileFileName != jobProfile) LoadProfileByName(jobProfile, false, 0);
    // Done even when the profile name is the same, since the editor may have changed what the
    // profile holds. The print modes and the shown set are then taken from it afresh.
    LoadGMAProfile(ProfileFileName);
    LoadPrintModes();
    SetGMA(CurrentGMA, false);
}

void TFPREVIEWGMA::SpeedButton5Click() {
    if (ShowMessage("Do you want to replace the profile\rdefault GMA with the current one?", "",
                    MsgButtons::YesNo, MsgIcon::Question) != MsgResult::Yes)
        return;
    // Overwrites the profile's GMA_0 section with the set as edited; only a clear Yes gets this
    // far.
    WriteGMASection(CurrentGMA, "GMA_0", ProfileFileName);
}

// Prints a small copy of the mapped preview and puts the same picture on the clipboard. The
// clipboard copy is made even when no print callback is set.
void TFPREVIEWGMA::dprintminiClick() {
    if (ShowMessage("Print Preview Thumbnail?", "", MsgButtons::YesNo, MsgIcon::Question) != MsgResult::Yes)
        return;
    const TGMASettings mine = CurrentGMA;
    const TGcrSettings gcr = CurrentGcr;
    BitmapPtr b = RenderMappedLabBitmap(CurrentGMA);
    // Nothing has been changed yet at this point, so there is nothing to put back.
    if (!b) return;
    // The resolution follows from the bitmap's width and is used in both directions, which keeps
    // the proportions.
    const int32_t d = ThumbnailDpi(b->Width);
    if (PrintCallback) PrintCallback(2, b.get(), d, d);
    // copy() gives the clipboard pixels of its own, so the bitmap can be released right after.
    SetClipboardImage(BitmapImage(*b).copy());
    b.reset();
    // The print loads the profile again; the window goes on with its own set.
    CurrentGMA = mine;
    CurrentGcr = gcr;
    RemapPalette();
    RepaintPreview();
}

}  // namespace zk350
