/*
 * Lets the user pick a hue and see, print and save its colour chart. The spin box rxhue holds the
 * hue: a pick in the list or a drag on the strip sets its value, and its textChanged signal then
 * brings the other controls into line. PPaint names the chart after the selected list entry, so
 * the list has to be matched to the hue before it runs. During a drag the strip's marker is moved
 * by inverting pixels, and the preview waits for the release.
 */
#include "Drivers/Dialogs/Tfcolchart.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "Drivers/Dialogs/ColorChart.h"
#include "Drivers/Gamut/COLOR_CONVERSIONS.h"
#include "Drivers/Gamut/IMAGE_PREVIEW.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/ULUT.h"
#include "Platform/MessageBox.h"
#include "Platform/PaintBox.h"
#include "Platform/Paths.h"
#include "Platform/QtApplication.h"

namespace zk350 {
namespace {

constexpr QSize kPreviewSize(303, 383);
constexpr QSize kStripSize(319, 20);

// Moves inner into a sunken grey frame and returns the frame. inner may come without a parent,
// since the frame becomes its owner here; the fixed size policy keeps the layout from stretching
// the frame around it.
QFrame* Framed(QWidget* inner, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setAutoFillBackground(true);
    QPalette grey = frame->palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    frame->setPalette(grey);
    auto* l = new QVBoxLayout(frame);
    l->setContentsMargins(4, 4, 4, 4);
    inner->setParent(frame);
    l->addWidget(inner);
    frame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return frame;
}

}  // namespace

// Before the first build only the white ground shows. The chart is drawn unscaled, which fits
// because PPaint builds it in the widget's own size.
void TChartPreviewBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!Chart.isNull()) painter.drawImage(QPoint(0, 0), Chart);
}

Tfcolchart::Tfcolchart(QWidget* parent) : QDialog(parent) {
    setObjectName("fcolchart");
    setWindowTitle("Custom Color Charts");

    auto* outer = new QVBoxLayout(this);
    Label1 = new QLabel("Custom Color Charts", this);
    Label1->setObjectName("Label1");
    QFont bold = Label1->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    Label1->setFont(bold);
    outer->addWidget(Label1);

    auto* body = new QHBoxLayout;
    P = new TChartPreviewBox;
    P->setObjectName("P");
    P->setFixedSize(kPreviewSize);
    body->addWidget(Framed(P, this), 0, Qt::AlignTop);

    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel("Standard Colors", this));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    for (const TNamedHue& h : ColorChartHues) ComboBox1->addItem(h.Name);
    side->addWidget(ComboBox1);
    side->addSpacing(8);
    side->addWidget(new QLabel("Hue Angle:", this));
    rxhue = new QSpinBox(this);
    rxhue->setObjectName("rxhue");
    rxhue->setRange(0, 360);
    rxhue->setSingleStep(15);
    rxhue->setValue(0);
    side->addWidget(rxhue);
    side->addSpacing(8);
    p1 = new TBackedPaintBox;
    p1->setObjectName("p1");
    p1->setFixedSize(kStripSize);
    p1->setCursor(Qt::PointingHandCursor);
    side->addWidget(Framed(p1, this), 0, Qt::AlignLeft);
    side->addStretch(1);
    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton("Print", this);
    Button2 = new QPushButton("Cancel", this);
    Button1->setObjectName("Button1");
    Button2->setObjectName("Button2");
    Button1->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    side->addLayout(buttons);
    body->addLayout(side);
    outer->addLayout(body);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->showMessage("Custom Color Chart");
    outer->addWidget(StatusBar1);

    // The strip does not depend on the hue: drawn once.
    strip_ = QImage(kStripSize, QImage::Format_RGB32);
    {
        QPainter painter(&strip_);
        const int w = kStripSize.width();
        // One column per pixel over the full circle: x = 0 is 0 degrees, and x = 319 would be 360
        // but lies just past the image, where drawing is clipped.
        for (int x = 0; x <= w; ++x) {
            const double h = x * 360.0 / w * std::numbers::pi / 180;
            int32_t R = 0, G = 0, B = 0;
            JabToRGB(65, 150 * std::cos(h), 150 * std::sin(h), R, G, B);
            // QColor accepts only 0 to 255 for a channel, so conversion results beyond that are
            // clamped.
            painter.setPen(QColor(std::clamp(R, 0, 255), std::clamp(G, 0, 255), std::clamp(B, 0, 255)));
            painter.drawLine(x, 0, x, kStripSize.height());
        }
    }
    // A full repaint lays down the plain strip and then one marker at the current hue. That single
    // marker is what p1MouseMove later erases.
    p1->SetPaintRoutine([this](TGdiCanvas& canvas) {
        QPainter painter(&canvas.Image());
        painter.drawImage(QPoint(0, 0), strip_);
        // Ended first because DrawHueMarker opens a painter of its own, and an image takes one
        // active painter at a time.
        painter.end();
        DrawHueMarker(HueRadians());
    });
    p1->installEventFilter(this);

    // Connected only after the controls have their starting values, so setting those runs no
    // handler; FormCreate makes the first drawing.
    ConnectHandler(rxhue, &QSpinBox::textChanged, this, &Tfcolchart::rxhueChange, "rxhueChange");
    ConnectHandler(ComboBox1, &QComboBox::activated, this, &Tfcolchart::ComboBox1Click,
                   "ComboBox1Click");
    ConnectCommand(Button1, &QPushButton::clicked, this, &Tfcolchart::Button1Click, "Button1Click",
                   busy_);
    ConnectHandler(Button2, &QPushButton::clicked, this, &Tfcolchart::Button2Click, "Button2Click");
    RunHandler("FormCreate", [this] { FormCreate(); });
    // Sized before the window exists, so showing it changes no size hints.
    outer->activate();
}

double Tfcolchart::HueRadians() const { return rxhue->value() * std::numbers::pi / 180; }

void Tfcolchart::FormCreate() {
    SelectNearestHue();
    PPaint();
    p1->Repaint();
}

// Setting the index from code sends no activated signal, so ComboBox1Click does not run and
// replace the typed hue with the named one.
void Tfcolchart::SelectNearestHue() { ComboBox1->setCurrentIndex(NearestNamedHue(rxhue->value())); }

void Tfcolchart::DrawHueMarker(double hue) {
    const int width = p1->width(), height = p1->height();
    const int x = HueToStripX(hue * 180 / std::numbers::pi, width);
    // With a strip height of 20, r is 10 and e is 7, so the circle runs from y = 3 to y = 17
    // around the line.
    const int r = height / 2, e = r - 3;
    p1->Overlay([&](TGdiCanvas& canvas) {
        QPainter painter(&canvas.Image());
        // Inverted pixels: the same marker drawn again restores the strip.
        painter.setCompositionMode(QPainter::RasterOp_NotDestination);
        painter.setPen(Qt::black);
        painter.drawLine(x, 0, x, height - 1);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRect(QPoint(x - e, r - e), QPoint(x + e, r + e)));
    });
}

void Tfcolchart::PPaint() {
    const QString name = QString("%1 (%2)").arg(ComboBox1->currentText()).arg(rxhue->value());
    // The key joins name, hue and size. A call with an unchanged key skips the build and only
    // repaints the widget.
    const QString key = name + "/" + QString::number(P->width()) + "x" + QString::number(P->height());
    if (key != previewKey_) {
        const BitmapPtr chart =
            BuildColorChart(P->width(), P->height(), name.toStdString(), HueRadians(), nullptr, false);
        // copy() gives the widget pixels of its own, since chart is released at the end of this
        // block.
        P->Chart = BitmapImage(*chart).copy();
        previewKey_ = key;
        ++previewBuilds_;
        StatusBar1->showMessage(name + "  Cusp C*=" + QString::number(ColorChartMaxChroma, 'f', 0));
    }
    P->update();
}

void Tfcolchart::p1Paint() { p1->Repaint(); }

void Tfcolchart::rxhueChange() {
    // textChanged also arrives when the user has emptied the field to type a new number; list,
    // preview and strip then stay as they are.
    if (rxhue->cleanText().isEmpty()) return;
    SelectNearestHue();
    // In a drag p1MouseMove moves the marker itself. A repaint from here would draw a marker as
    // well and upset its erase-and-draw pair, and a chart would be built for every step of the
    // mouse.
    if (!dragging_) {
        PPaint();
        p1Paint();
    }
}

void Tfcolchart::ComboBox1Click(int index) {
    if (index < 0 || index >= int(ColorChartHues.size())) return;
    // The signal leads to rxhueChange, which does the redrawing. If the rounded hue is already
    // set, no signal comes and nothing is drawn.
    rxhue->setValue(int(std::lround(ColorChartHues[index].Hue)));
}

void Tfcolchart::p1MouseDown(int x) {
    // Set before the move, which returns at once when no drag is on; this way a plain click
    // already sets the hue.
    dragging_ = true;
    p1MouseMove(x);
}

void Tfcolchart::p1MouseMove(int x) {
    if (!dragging_) return;
    // Erases the marker at the old hue, so it has to come before setValue. The second call reads
    // the hue back from the spin box, which has limited it to 0 to 360 even if the mouse has left
    // the strip.
    DrawHueMarker(HueRadians());
    rxhue->setValue(StripXToHue(x, p1->width()));
    DrawHueMarker(HueRadians());
}

// Builds the preview that rxhueChange left out during the drag. The strip needs no repaint, as its
// marker already stands at the last hue.
void Tfcolchart::p1MouseUp() {
    dragging_ = false;
    PPaint();
}

bool Tfcolchart::eventFilter(QObject* watched, QEvent* event) {
    if (watched == p1) {
        // Used only in the three mouse cases; for other event types it does not point to a
        // QMouseEvent.
        auto* mouse = static_cast<QMouseEvent*>(event);
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                RunHandler("p1MouseDown", [&] { p1MouseDown(mouse->position().toPoint().x()); });
                return true;
            case QEvent::MouseMove:
                RunHandler("p1MouseMove", [&] { p1MouseMove(mouse->position().toPoint().x()); });
                return true;
            case QEvent::MouseButtonRelease:
                RunHandler("p1MouseUp", [&] { p1MouseUp(); });
                return true;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Escape and the window's close button also reach a QDialog through here, so neither closes the
// window while the Print command is busy.
void Tfcolchart::reject() {
    if (busy_.Busy()) return;
    QDialog::reject();
}

void Tfcolchart::Button2Click() { reject(); }

void Tfcolchart::Button1Click() {
    const std::string profile = std::filesystem::path(ProfileFileName).stem().string();
    const std::string proposal =
        profile + "_" + ComboBox1->currentText().toStdString() + "_(" + std::to_string(rxhue->value()) + ")";
    const std::string name = InputBox("Specify Color Chart Name",
                                      "Please enter a unique name to identify this chart.\r\rNote: "
                                      "The name should be a valid DOS filename.",
                                      proposal);
    if (name.empty()) return;
    std::vector<std::string> list;
    // One build yields both the bitmap to print and the colour list to save, so the list can be
    // saved even when printing is declined.
    BitmapPtr chart = BuildColorChart(810, 1035, name, HueRadians(), &list, true);
    if (Confirm("Print this Color Chart?") && PrintCallback) {
        // The callback reloads the profile's set; the one under edit comes back.
        const TGMASettings underEdit = CurrentGMA;
        // The destructor puts the settings back even when PrintCallback throws. underEdit is
        // declared first and therefore still exists when it runs.
        struct Restore {
            const TGMASettings& set;
            ~Restore() {
                SetCurrentGMA(set);
                RemapPalette();
            }
        } restore{underEdit};
        PrintCallback(2, chart.get(), 100, 100);
    }
    chart.reset();
    if (Confirm("Save Colors as Spot Color List?")) {
        const std::string path = HostFolder() + "Profiles/ColorCharts/" + name + ".ini";
        // The name comes from the user: it may only name a file in that folder.
        if (!IsPlainFileName(name) || !SaveSpotList(path, list))
            ShowMessage("Unable to Save File!\r\r" + path, "Error", MsgButtons::Ok, MsgIcon::Error);
    }
}

void ExecuteColorCharts() {
    if (!EnsureQtApplication()) return;
    Tfcolchart window;
    window.exec();
}

}  // namespace zk350
