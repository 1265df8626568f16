/*
 * Shows a running print job in a tool window with pages for status, preview, separations and ink
 * coverage. OpenStatusWindow disables the host's windows and builds the form, UpdateStatusWindow
 * refreshes it from the shared JobSettings, PaintPreviewRow and ShowSeparation draw the preview
 * planes, and CloseStatusWindow destroys the form and enables the host's windows again. An abort
 * travels the other way, from the button through dabortTag into the job's Status. The one window
 * is held in g_window, and because handling events can end the job, it has to be looked up again
 * after events were processed.
 */
#include "Drivers/Plugin/PrintStatusForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "Drivers/Plugin/JobExports.h"
#include "Drivers/Plugin/JobSettings.h"
#include "Drivers/Plugin/RowSeparation.h"
#include "Drivers/Plugin/StatusFigures.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/MessageBox.h"
#include "Platform/QtApplication.h"
#include "Platform/ShortString.h"
#include "Platform/Spooler.h"
#include "Platform/ToolWindow.h"
#include "Platform/WindowGuard.h"

namespace zk350 {

// UpdateStatusWindow returns without work until StatusClock reaches this value.
uint32_t NextStatusRefresh = 0;
// Ink sums of the latest separation view, from which the next call of
// Tprintstatusform::ShowSeparation starts its graph lines.
std::array<int32_t, 8> CoverageSums{};
uint32_t (*StatusClock)() = TickCount;

namespace {

constexpr const char* kMakerNotice = "Quarnel ZK350 roll printer driver";
constexpr QSize kClientSize(392, 503);
constexpr int kDetailsHeight = 530;
constexpr int kCompactHeight = 131;
constexpr QSize kPictureBox(230, 220);  // the frames of the preview and the separation view
constexpr int kShadow = 3;

// A window still open when the module is unloaded after its host's Qt
// application has gone cannot be deleted any more; it is left to the process.
struct TWindowDeleter {
    void operator()(Tprintstatusform* window) const {
        if (QCoreApplication::instance()) delete window;
    }
};
std::unique_ptr<Tprintstatusform, TWindowDeleter> g_window;
// The host windows that OpenStatusWindow disabled. A QPointer turns null when its widget is
// deleted, so a window the host destroys during the job is skipped at the end.
std::vector<QPointer<QWidget>> g_disabled;
std::array<int32_t, 8> g_previousSums{};
// Limits the pictures of the running state to one set per window.
bool g_grabbedRunning = false;

QString Text(const std::string& s) { return QString::fromStdString(s); }

// A label that shows outside text as it is.
QLabel* PlainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A value label wide enough for its longest text, so later values never cut.
QLabel* ValueLabel(QWidget* parent, const char* widest) {
    QLabel* label = PlainLabel("", parent);
    label->setMinimumWidth(QFontMetrics(label->font()).horizontalAdvance(widest) + 4);
    return label;
}

QFrame* Shape(QWidget* parent, QFrame::Shape shape, QColor color = {}) {
    auto* f = new QFrame(parent);
    f->setFrameShape(shape);
    // The default colour is invalid and leaves the frame transparent. With a valid one,
    // autoFillBackground is needed as well, because a plain child widget does not paint its
    // palette background by itself.
    if (color.isValid()) {
        f->setAutoFillBackground(true);
        QPalette p = f->palette();
        p.setColor(QPalette::Window, color);
        f->setPalette(p);
    }
    return f;
}

QColor Colour(TRgb c) { return QColor(c.R, c.G, c.B); }

// Pen colours of the coverage graph, indexed like CoverageSums. The order is not that of the gauge
// colours: index 0 is black here but cyan-blue there, so an index cannot be carried from one table
// to the other.
constexpr QRgb kGraphPens[8] = {qRgb(0, 0, 0),     qRgb(0, 128, 255), qRgb(255, 0, 255),
                                qRgb(255, 255, 0), qRgb(128, 255, 0), qRgb(255, 128, 0),
                                qRgb(255, 0, 0),   qRgb(0, 0, 255)};
// Bar colours of the coverage gauges, C M Y K O G R B.
const QColor kGaugeColours[8] = {QColor(0, 128, 255), QColor(255, 0, 255), QColor(255, 255, 0),
                                 QColor(0, 0, 0),     QColor(255, 128, 0), QColor(128, 255, 0),
                                 QColor(255, 0, 0),   QColor(0, 0, 255)};

// Collects the shared preview state for the coverage and separation calculations. The planes are
// borrowed pointers, so the result must not outlive the buffers in PreviewRows; callers build it
// right before use.
TPreviewPlanes CurrentPreview() {
    TPreviewPlanes planes;
    for (int i = 0; i < 8; ++i) planes.Rows[i] = PreviewRows[i].get();
    planes.RowCount = RowCount;
    planes.Width = PreviewWidth;
    planes.Size = PreviewSize;
    planes.Line = PreviewLine;
    return planes;
}

// Processes window messages; afterwards the window may be gone (a button or
// a host timer can end the job), so callers read StatusWindow() again.
void ProcessMessages() { QCoreApplication::processEvents(); }

}  // namespace

// ------------------------------------------------------------------ widgets

void TStatusImage::SetPicture(QImage image) {
    Picture = std::move(image);
    // A null image shrinks the widget to nothing. The size set here is a starting point that
    // PlacePictures replaces.
    setFixedSize(Picture.isNull() ? QSize(0, 0) : Picture.size());
    update();
}

void TStatusImage::paintEvent(QPaintEvent*) {
    if (Picture.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The image is stretched to the widget, so PlacePictures can change the size on screen while
    // the pixels keep the preview's own resolution.
    p.drawImage(rect(), Picture);
}

void TGauge::SetProgress(int p) {
    // Clamped before the comparison, so going from 100 to 130 counts as no change and causes no
    // repaint.
    p = std::clamp(p, 0, 100);
    if (p == progress_) return;
    progress_ = p;
    update();
}

QRect TGauge::TextRect() const {
    // One pixel less on the right and bottom, because a one-pixel outline drawn with drawRect
    // reaches one pixel beyond the rectangle's width and height.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    if (kind_ == Kind::Bar) return r;
    const int line = fontMetrics().height();
    // The dial's text takes the lowest line. With a widget 56 high and a line of 16, r ends at row
    // 54 and the text covers rows 39 to 54.
    return QRect(r.left(), r.bottom() - line + 1, r.width(), line);
}

QLineF TGauge::Needle() const {
    if (kind_ == Kind::Bar) return {};
    // The dial's half circle stands on its pivot, above the text line.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    const int base = TextRect().top() - 2;
    const QPointF centre(r.center().x(), base);
    const double radius = std::max(0.0, std::min(r.width() / 2.0, double(base - r.top())) - 1);
    // Maps 0 to 100 percent onto a half turn from left to right: 0 gives an angle of pi and points
    // left, 50 points straight up, 100 gives 0 and points right. The sine is negated below because
    // y grows downwards on the screen.
    const double angle = M_PI * (1.0 - progress_ / 100.0);
    return {centre, centre + QPointF(std::cos(angle), -std::sin(angle)) * std::max(0.0, radius - 3)};
}

void TGauge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.fillRect(r, Qt::white);
    p.setPen(Qt::black);
    const QString text = QString::number(progress_) + " %";
    if (kind_ == Kind::Bar) {
        // Integer arithmetic rounds down: 37 percent of 250 pixels gives a bar of 92.
        const QRect bar(r.left(), r.top(), r.width() * progress_ / 100, r.height());
        p.fillRect(bar, color_);
        p.drawRect(r);
        // The text over the bar in the colour that reads on it, black on the paper.
        const TRgb on = TextColourOn({uint8_t(color_.red()), uint8_t(color_.green()),
                                      uint8_t(color_.blue())});
        // The text is drawn twice at the same place, clipped first to the bar and then to the
        // rest, so a digit that straddles the bar's end changes colour in the middle.
        p.save();
        p.setClipRect(bar);
        p.setPen(Colour(on));
        p.drawText(r, Qt::AlignCenter, text);
        p.restore();
        p.setClipRegion(QRegion(r).subtracted(QRegion(bar)));
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignCenter, text);
    } else {
        p.setRenderHint(QPainter::Antialiasing);
        const QLineF needle = Needle();
        const QPointF centre = needle.p1();
        // Adds back the 3 pixels by which Needle stops short of the arc; the two numbers have to
        // change together.
        const double radius = needle.length() + 3;
        // Qt counts arc angles in sixteenths of a degree, from three o'clock counter-clockwise, so
        // 180 * 16 is the upper half circle.
        p.drawArc(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), 0,
                  180 * 16);
        p.drawLine(QPointF(centre.x() - radius, centre.y()), QPointF(centre.x() + radius, centre.y()));
        p.setPen(QPen(color_, 2));
        p.drawLine(needle);
        p.setPen(Qt::black);
        p.drawText(TextRect(), Qt::AlignCenter, text);
    }
}

// Eight frames at 100 ms make a turn in 0.8 seconds. The timer is set up here but does not run
// until Start.
TAnimatedPicture::TAnimatedPicture(QWidget* parent) : QWidget(parent) {
    setFixedSize(32, 32);
    timer_.setInterval(100);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
        frame_ = (frame_ + 1) % 8;
        update();
    });
}

void TAnimatedPicture::Start() {
    // UpdateStatusWindow calls this on refresh after refresh; a running timer is left alone so
    // that its interval does not begin anew each time.
    if (!timer_.isActive()) timer_.start();
}

void TAnimatedPicture::Stop() { timer_.stop(); }

void TAnimatedPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(width() / 2.0, height() / 2.0);
    for (int i = 0; i < 8; ++i) {
        const double a = 2 * M_PI * i / 8;
        // The dot at the current frame is black and each one after it is 28 lighter, up to 196. In
        // frame 2, dot 1 gives (1 - 2 + 8) % 8 = 7 and is the lightest; adding 8 keeps the
        // remainder from going negative.
        const int shade = ((i - frame_ + 8) % 8) * 28;
        p.setBrush(QColor(shade, shade, shade));
        p.setPen(Qt::NoPen);
        p.drawEllipse(c + QPointF(std::cos(a), std::sin(a)) * 11, 3, 3);
    }
}

void TPaintBox::paintEvent(QPaintEvent*) {
    // Source is a borrowed pointer to an image that another widget owns, drawn here without
    // scaling.
    if (!Source || Source->isNull()) return;
    QPainter p(this);
    p.drawImage(0, 0, *Source);
}

// ------------------------------------------------------------------ the form

Tprintstatusform::Tprintstatusform() : QWidget(nullptr, ToolWindowType()) {
    setObjectName("printstatusform");
    setWindowTitle("Printer Status...");

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 0);
    BuildTop(root);
    PageControl1 = new QTabWidget(this);
    // Every page's tab shows; the window grows to hold them.
    PageControl1->setUsesScrollButtons(false);
    PageControl1->setElideMode(Qt::ElideNone);
    // GrabPictures picks its file names by tab index, so a change of this order has to be made in
    // its list of pages too.
    PageControl1->addTab(BuildStatusPage(), "Printjob Status");
    PageControl1->addTab(BuildPreviewPage(), "Print Preview");
    PageControl1->addTab(BuildSeparationPage(), "View Separations");
    PageControl1->addTab(BuildCoveragePage(), "Ink Coverage");
    root->addWidget(PageControl1, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    StatusPanel0 = PlainLabel("", StatusBar1);
    StatusBar1->addWidget(StatusPanel0, 1);
    root->addWidget(StatusBar1);
    // Without the details the buttons stay at the top.
    root->addStretch();

    // The designed size where the screen has room; on a small screen (or with
    // large fonts) what the contents need.
    fullMinimum_ = root->minimumSize();
    setMinimumWidth(std::max(fullMinimum_.width(), kClientSize.width()));
    resize(fullMinimum_.expandedTo(kClientSize));
    // The handlers are connected after the pages are built, because Connect uses the widgets they
    // create. FormCreate then applies the state of the details button, which starts checked.
    Connect();
    FormCreate();
}

// Animation, stage, progress and the buttons: what the compact window shows.
void Tprintstatusform::BuildTop(QVBoxLayout* root) {
    auto* top = new QHBoxLayout;
    gifani = new TAnimatedPicture(this);
    imageError = new QLabel(this);
    {
        // Paints the warning sign in code, a red exclamation mark on yellow. It stays hidden until
        // UpdateStatusWindow finds the print engine's error flag set.
        QImage warn(32, 32, QImage::Format_RGB888);
        warn.fill(QColor(255, 255, 0));
        QPainter p(&warn);
        p.setPen(QPen(Qt::red, 3));
        p.drawLine(16, 5, 16, 20);
        p.drawPoint(16, 26);
        imageError->setPixmap(QPixmap::fromImage(warn));
    }
    imageError->setToolTip("Crop area is larger than print meadia.");
    imageError->hide();
    top->addWidget(gifani);
    top->addWidget(imageError);
    auto* stageBox = new QVBoxLayout;
    label_stage = ValueLabel(this, "Finalizing Printjob...");
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    stageBox->addWidget(label_stage);
    stageBox->addWidget(ProgressBar1);
    top->addLayout(stageBox, 1);
    dpause = new QToolButton(this);
    dpause->setText("Pause");
    dpause->setCheckable(true);
    ShowHeldDownWhenChecked(dpause);
    {
        // Held down, the caption is bold inside a thicker border: room for it then too.
        QFont bold = dpause->font();
        bold.setBold(true);
        dpause->setMinimumWidth(QFontMetrics(bold).horizontalAdvance(dpause->text()) + 24);
    }
    dabort = new QToolButton(this);
    dabort->setText("Abort");
    dabort->setAutoRaise(true);
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setText("Details..");
    SpeedButton2->setCheckable(true);
    SpeedButton2->setChecked(true);
    top->addWidget(dpause);
    top->addWidget(dabort);
    top->addWidget(SpeedButton2);
    root->addLayout(top);
}

QWidget* Tprintstatusform::BuildStatusPage() {
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    label_printername = PlainLabel("", page);
    QFont bold = label_printername->font();
    bold.setBold(true);
    label_printername->setFont(bold);
    label_printerdesc = PlainLabel("", page);
    box->addWidget(label_printername);
    box->addWidget(label_printerdesc);

    auto* row = new QHBoxLayout;
    auto* grid = new QGridLayout;
    // Each row carries the address of the member that receives its new label, so one loop can
    // create and store them. The widest text sets the minimum width and is not displayed.
    struct Row {
        const char* caption;
        QLabel** value;
        const char* widest;
    };
    const Row rows[] = {
        {"Job:", &label_jobname, "ZK350 ink ramps"},
        {"Page:", &label_pageno, "00000"},
        {"Elapsed:", &label_elapsed, "0000:00"},
        {"Remaining:", &label_remaining, "0000:00"},
        {"Total Time:", &label_totaltime, "0000:00"},
        {"Sent:", &label_sent, "00000.00 Mb"},
        {"Total Size:", &label_totalsize, "00000.00 Mb"},
        {"Scanline:", &label_scanline, "000000 / 000000"},
        {"Resolution:", &label_res, "0000 x 0000 dpi."},
        {"Job Size:", &label_jobsize, "000.00 x 0000.00 in."},
        {"Throughput:", &label_throughput, "00.00 in/sec. 000.00 m/hr."},
        {"Speed:", &label_speed, "000.00 sq.in/sec. 000.00 sq.m/hr."},
    };
    // The bound has to match the number of entries in rows.
    for (int i = 0; i < 12; ++i) {
        grid->addWidget(PlainLabel(rows[i].caption, page), i, 0);
        *rows[i].value = ValueLabel(page, rows[i].widest);
        grid->addWidget(*rows[i].value, i, 1);
    }
    grid->setColumnStretch(1, 1);
    row->addLayout(grid, 1);

    auto* side = new QVBoxLayout;
    Gauge2 = new TGauge(TGauge::Kind::Needle, QColor(200, 0, 0), page);
    const int line = QFontMetrics(page->font()).height();
    // 40 pixels for the dial plus one line for its text: with a 16-pixel line the gauge is 96 wide
    // and 56 high. Larger fonts widen it through 6 * line.
    Gauge2->setFixedSize(std::max(96, 6 * line), 40 + line);
    side->addWidget(Gauge2);
    side->addStretch(1);
    SpeedButton3 = new QToolButton(page);
    SpeedButton3->setText("Queue");
    SpeedButton3->setAutoRaise(true);
    side->addWidget(SpeedButton3, 0, Qt::AlignRight);
    row->addLayout(side);
    box->addLayout(row, 1);
    return page;
}

QWidget* Tprintstatusform::BuildPreviewPage() {
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    Label4 = PlainLabel("", page);
    Label6 = PlainLabel("", page);
    auto* row = new QHBoxLayout;
    Shape4 = Shape(page, QFrame::Box);
    Shape4->setFixedSize(kPictureBox);
    // Shadow and picture sit in the frame without a layout; PlacePictures gives them their
    // positions. It also raises the picture above the shadow.
    Shape5 = Shape(Shape4, QFrame::NoFrame, QColor(128, 128, 128));
    imagePreview = new TStatusImage(Shape4);
    row->addWidget(Shape4, 0, Qt::AlignTop);
    auto* side = new QVBoxLayout;
    side->addWidget(Label4);
    side->addWidget(Label6);
    Gauge1 = new TGauge(TGauge::Kind::Bar, QColor(0, 0, 160), page);
    Gauge1->setFixedHeight(20);
    side->addWidget(Gauge1);
    side->addStretch(1);
    row->addLayout(side, 1);
    box->addLayout(row);
    box->addStretch(1);
    return page;
}

QWidget* Tprintstatusform::BuildSeparationPage() {
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    Shape6 = Shape(page, QFrame::Box);
    Shape6->setFixedSize(kPictureBox);
    Shape10 = Shape(Shape6, QFrame::NoFrame, QColor(128, 128, 128));
    Shape7 = Shape(Shape6, QFrame::Box);
    imagesep = new TStatusImage(Shape6);
    row->addWidget(Shape6, 0, Qt::AlignTop);
    auto* side = new QVBoxLayout;
    const char* inkNames[8] = {"Cyan", "Magenta", "Yellow", "Black",
                               "Orange", "Green", "Red", "Blue"};
    // The button index is used as the ink number passed to DrawSeparation, so the order of the
    // names matters. Radio buttons under one parent exclude each other without a button group.
    for (int i = 0; i < 8; ++i) {
        RadioButtons[i] = new QRadioButton(inkNames[i], page);
        side->addWidget(RadioButtons[i]);
    }
    // Black is the initial choice, the same index ShowSeparation falls back on when no button is
    // checked.
    RadioButtons[3]->setChecked(true);
    CGRAYSCALE = new QCheckBox("Grayscale", page);
    side->addWidget(CGRAYSCALE);
    Label18 = ValueLabel(page, "100 %");
    side->addWidget(Label18);
    side->addStretch(1);
    row->addLayout(side, 1);
    return page;
}

QWidget* Tprintstatusform::BuildCoveragePage() {
    auto* page = new QWidget;
    auto* cover = new QGridLayout(page);
    label_gaugecaption = PlainLabel("", page);
    label_percentcaption = PlainLabel("Of the paper", page);
    label_percentcaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cover->addWidget(label_gaugecaption, 0, 1, Qt::AlignHCenter);
    cover->addWidget(label_percentcaption, 0, 2);
    const char* names[8] = {"C", "M", "Y", "K", "O", "G", "R", "B"};
    for (int i = 0; i < 8; ++i) {
        // Grid row 0 holds the captions, so ink i goes to row i + 1. The eight inks end at row 8,
        // followed by the check box in row 9, the graph in row 10 and the stretch in row 11.
        cover->addWidget(PlainLabel(names[i], page), i + 1, 0);
        Gauges[i] = new TGauge(TGauge::Kind::Bar, kGaugeColours[i], page);
        Gauges[i]->setFixedHeight(QFontMetrics(page->font()).height() + 4);
        cover->addWidget(Gauges[i], i + 1, 1);
        CoverageLabels[i] = ValueLabel(page, "100 %");
        CoverageLabels[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        cover->addWidget(CoverageLabels[i], i + 1, 2);
    }
    cover->setColumnStretch(1, 1);
    CheckBox1 = new QCheckBox("Include Paper", page);
    cover->addWidget(CheckBox1, 9, 0, 1, 3);
    // This widget stays hidden and merely owns the graph's image, which PaintBox1 displays through
    // its Source pointer. Replacing the Picture by one of another size would need a new fixed size
    // for PaintBox1.
    imagegraph = new TStatusImage(page);
    imagegraph->hide();
    imagegraph->Picture = QImage(340, 110, QImage::Format_RGB888);
    imagegraph->Picture.fill(Qt::white);
    PaintBox1 = new TPaintBox(page);
    PaintBox1->setFixedSize(imagegraph->Picture.size());
    PaintBox1->Source = &imagegraph->Picture;
    cover->addWidget(PaintBox1, 10, 0, 1, 3, Qt::AlignHCenter);
    cover->setRowStretch(11, 1);
    return page;
}

void Tprintstatusform::Connect() {
    // The buttons use clicked, which reports the user's clicks but not setChecked from code.
    // Releasing Pause in dabortClick or FormClose therefore does not run dpauseClick.
    ConnectHandler(SpeedButton2, &QToolButton::clicked, this, &Tprintstatusform::SpeedButton2Click,
                   "SpeedButton2Click");
    ConnectHandler(dabort, &QToolButton::clicked, this, &Tprintstatusform::dabortClick,
                   "dabortClick");
    ConnectHandler(dpause, &QToolButton::clicked, this, &Tprintstatusform::dpauseClick,
                   "dpauseClick");
    ConnectHandler(SpeedButton3, &QToolButton::clicked, this, &Tprintstatusform::SpeedButton3Click,
                   "SpeedButton3Click");
    for (QRadioButton* r : RadioButtons)
        ConnectHandler(r, &QRadioButton::clicked, this, &Tprintstatusform::RadioButton1Click,
                       "RadioButton1Click");
    ConnectHandler(CGRAYSCALE, &QCheckBox::clicked, this, &Tprintstatusform::CGRAYSCALEClick,
                   "CGRAYSCALEClick");
    ConnectHandler(CheckBox1, &QCheckBox::clicked, this, &Tprintstatusform::CheckBox1Click,
                   "CheckBox1Click");
}

Tprintstatusform::~Tprintstatusform() = default;

void Tprintstatusform::FormCreate() {
    ShowGaugeCaption();
    SpeedButton2Click();
}

void Tprintstatusform::SpeedButton2Click() {
    const bool details = SpeedButton2->isChecked();
    PageControl1->setVisible(details);
    StatusBar1->setVisible(details);
    KeepOnScreen();
}

// Widths of the window manager's frame on the four sides, taken as the difference between outer
// and inner geometry. While no frame is known the two rectangles coincide and the margins are
// zero.
TFrameMargins Tprintstatusform::FrameMargins() const {
    const QRect outer = frameGeometry(), inner = geometry();
    return {std::max(0, inner.left() - outer.left()), std::max(0, inner.top() - outer.top()),
            std::max(0, outer.right() - inner.right()),
            std::max(0, outer.bottom() - inner.bottom())};
}

void Tprintstatusform::KeepOnScreen() {
    QScreen* on = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!on) return;
    const QRect area = on->availableGeometry();
    // Stored before the window is resized and moved, because both raise events that event()
    // compares with this value. Stored later, those events would still see the old margins and
    // place the window again from within this call.
    placedFrame_ = FrameMargins();
    const bool details = SpeedButton2->isChecked();
    // The compact window needs just what the layout asks for with its hidden parts left out,
    // whereas the details view uses the height measured in the constructor.
    const int needed = details ? fullMinimum_.height() : layout()->minimumSize().height();
    // The minimum has to change before the size does: when the details are hidden, the old and
    // larger minimum would stop resize from making the window compact.
    setMinimumHeight(needed);
    const int height = StatusWindowHeight(details ? kDetailsHeight : kCompactHeight, needed,
                                          placedFrame_, area.height());
    resize(width(), height);
    const TScreenPoint at = StatusWindowPlace({area.x(), area.y(), area.width(), area.height()},
                                              {width(), height}, placedFrame_, 8);
    move(at.X, at.Y);
}

bool Tprintstatusform::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // A window manager adds its frame only after the window is shown: once
    // the frame's size is known (or changes), the window is placed again so
    // that the title bar and the status bar stay on the screen.
    const QEvent::Type type = event->type();
    if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) && isVisible() &&
        FrameMargins() != placedFrame_)
        KeepOnScreen();
    return handled;
}

void Tprintstatusform::dabortClick() {
    gifani->Stop();
    // The message box handles events while it waits, so the job may finish and delete this form
    // meanwhile. The QPointer turns null in that case, and no member may be touched.
    QPointer<Tprintstatusform> self(this);
    const MsgResult answer =
        ShowMessage("Abort Printing?", "Printer Status...", MsgButtons::YesNo, MsgIcon::Question);
    if (!self) return;  // the job ended while the question was open
    // An answer other than No aborts. After No, the next refresh starts the animation again if the
    // job has no error and is not paused.
    if (answer != MsgResult::No) {
        // Releasing Pause lets a waiting UpdateStatusWindow leave its loop, go on and copy
        // dabortTag into the job's Status.
        dpause->setChecked(false);
        dabortTag = 1;
    }
}

// Changes just the animation. The job itself is held in UpdateStatusWindow, which tests whether
// the button is checked.
void Tprintstatusform::dpauseClick() {
    if (dpause->isChecked())
        gifani->Stop();
    else
        gifani->Start();
}

void Tprintstatusform::SpeedButton3Click() {
    std::string name = QueuePrinterName();
    if (name.empty()) {
        // A job written to a print file selects no queue: show the one it names.
        try {
            name = PrinterNameAt(JobSettings.QueueIndex);
        } catch (const std::exception&) {
            // A failed lookup is not reported here; the empty name leads to the message below,
            // which then shows "(none)".
            name.clear();
        }
        // Keeps the part in front of " on ", so "Office on lp0" becomes "Office".
        if (const size_t cut = name.find(" on "); cut != std::string::npos) name.resize(cut);
    }
    if (name.empty() || !OpenPrinterQueue(name))
        ShowMessage("Queue for Printer " + (name.empty() ? std::string("(none)") : name) +
                        " is not available",
                    "Printer Status...");
}

void Tprintstatusform::RadioButton1Click() { ShowSeparation(); }

void Tprintstatusform::CGRAYSCALEClick() { ShowSeparation(); }

void Tprintstatusform::CheckBox1Click() {
    ShowGaugeCaption();
    // Refreshes the gauges alone. CoverageSums and the graph stay as they are, so switching the
    // reference does not add a segment to the graph.
    if (PreviewSize > 0 && PreviewWidth > 0)
        ShowGauges(ComputeCoverage(CurrentPreview(), CheckBox1->isChecked()));
}

void Tprintstatusform::ShowGaugeCaption() {
    label_gaugecaption->setText(CheckBox1->isChecked() ? "Of the paper" : "Share of all ink");
}

void Tprintstatusform::FormCloseQuery() { dabortClick(); }

void Tprintstatusform::FormClose() { dpause->setChecked(false); }

void Tprintstatusform::closeEvent(QCloseEvent* event) {
    // The window stays while the job runs.
    event->ignore();
    // The window's close button leads to the same question as Abort. It comes after the event is
    // ignored because the job, and this window with it, may end while the question is open.
    RunHandler("FormCloseQuery", [this] { FormCloseQuery(); });
}

void Tprintstatusform::ShowGauges(const TCoverage& coverage) {
    for (int g = 0; g < 8; ++g) Gauges[g]->SetProgress(coverage.Gauges[g]);
}

void Tprintstatusform::PlacePictures(double printedWidth, double printedHeight) {
    const QSize picture = imagePreview->Picture.size();
    // Without a usable printed size the pixel size supplies the proportions. Written as a
    // negation, the test also catches NaN.
    if (!(printedWidth > 0 && printedHeight > 0)) {
        printedWidth = picture.width();
        printedHeight = picture.height();
    }
    // Leaves a margin of 3 + 4 pixels on each side, 14 in total, so the picture has to fit into
    // 216 by 206 of the 230 by 220 frame.
    const int inner = 2 * (kShadow + 4);
    const TSize fit = FitPicture(printedWidth, printedHeight, kPictureBox.width() - inner,
                                 kPictureBox.height() - inner);
    const QSize shown = picture.isEmpty() ? QSize(0, 0) : QSize(fit.Width, fit.Height);
    // Centres picture and shadow as one block. A picture shown at 200 by 100 lands at (230 - 200 -
    // 3) / 2 = 13 and (220 - 100 - 3) / 2 = 58.
    const QPoint at((kPictureBox.width() - shown.width() - kShadow) / 2,
                    (kPictureBox.height() - shown.height() - kShadow) / 2);
    imagePreview->setFixedSize(shown);
    imagePreview->move(at);
    Shape5->setGeometry(QRect(at + QPoint(kShadow, kShadow), shown));
    imagePreview->raise();
    imagesep->setFixedSize(shown);
    imagesep->move(at);
    // The outline lies one pixel outside the picture on each side, so raising the picture does not
    // cover it.
    Shape7->setGeometry(imagesep->geometry().adjusted(-1, -1, 1, 1));
    Shape10->setGeometry(QRect(at + QPoint(kShadow, kShadow), shown));
    imagesep->raise();
}

// Saves one PNG per tab, such as status-inkset2-paused-preview.png, when ZK350_STATUS_PICTURES
// names a folder, and does nothing otherwise.
void Tprintstatusform::GrabPictures(const char* State) {
    const char* folder = std::getenv("ZK350_STATUS_PICTURES");
    if (!folder || !*folder) return;
    QDir().mkpath(folder);
    const int current = PageControl1->currentIndex();
    const QString stem = QString("%1/status-inkset%2-%3").arg(folder).arg(JobSettings.InkSet).arg(State);
    const char* pages[4] = {"status", "preview", "separations", "coverage"};
    for (int i = 0; i < PageControl1->count(); ++i) {
        // grab renders the window as it stands, so each page has to be made current first. The
        // user's page is restored after the loop.
        PageControl1->setCurrentIndex(i);
        grab().save(stem + "-" + pages[i] + ".png");
    }
    PageControl1->setCurrentIndex(current);
}

void Tprintstatusform::ShowSeparation() {
    int button = 3;
    for (int i = 0; i < 8; ++i)
        if (RadioButtons[i]->isChecked()) button = i;
    // Returns before the sums are touched, so a call without preview data adds nothing to the
    // graph.
    if (PreviewSize <= 0 || PreviewWidth <= 0) return;  // no preview to measure
    const TPreviewPlanes planes = CurrentPreview();

    // The old sums have to be saved before they are overwritten, because each graph line runs from
    // the previous value to the new one.
    g_previousSums = CoverageSums;
    const TCoverage coverage = ComputeCoverage(planes, CheckBox1->isChecked());
    CoverageSums = coverage.Sums;

    QImage& graph = imagegraph->Picture;
    {
        // The image is not cleared: each call adds one segment per ink to those already drawn on
        // the grid.
        QPainter p(&graph);
        for (int i = 0; i < 8; ++i) {
            p.setPen(QColor::fromRgb(kGraphPens[i]));
            const TGraphSegment s = GraphSegment(g_previousSums[i], CoverageSums[i], coverage,
                                                 PreviewWidth, PreviewSize, graph.width(),
                                                 graph.height());
            p.drawLine(s.X1, s.Y1, s.X2, s.Y2);
        }
    }
    ShowGauges(coverage);
    for (int g = 0; g < 8; ++g)
        CoverageLabels[g]->setText(QString::number(coverage.Percent[g]) + " %");

    QImage& sep = imagesep->Picture;
    if (!sep.isNull()) {
        // Writes straight into the image's memory. The line length is passed separately because
        // QImage pads its lines to multiples of 4 bytes: 101 RGB pixels take 303 bytes but occupy
        // 304.
        const int64_t percent = DrawSeparation(planes, button, CGRAYSCALE->isChecked(),
                                               sep.bits(), sep.width(), sep.height(),
                                               sep.bytesPerLine());
        Label18->setText(QString::number(percent) + " %");
    }
    // repaint draws at once, whereas update would wait for an event loop that the running job does
    // not return to in between.
    PaintBox1->repaint();
    imagesep->repaint();
    // Has to stay the last statement: the events handled here can end the job and delete this
    // form.
    ProcessMessages();
}

// ------------------------------------------------------------------ open, refresh, close

Tprintstatusform* StatusWindow() { return g_window.get(); }

namespace {

// Matches the buttons for orange, green, red and blue to the ink set: 0, 2 and 4 offer none of
// them, 1 and 3 add orange and green, 5 adds all four.
void SetExtraInkButtons(Tprintstatusform& f, int32_t inkSet) {
    auto extras = [&f](bool orangeGreen, bool redBlue) {
        f.RadioButtons[4]->setEnabled(orangeGreen);
        f.RadioButtons[5]->setEnabled(orangeGreen);
        f.RadioButtons[6]->setEnabled(redBlue);
        f.RadioButtons[7]->setEnabled(redBlue);
    };
    if (inkSet == 0 || inkSet == 2 || inkSet == 4) extras(false, false);
    else if (inkSet == 1 || inkSet == 3) extras(true, false);
    else if (inkSet == 5) extras(true, true);
    // Other ink sets keep the designed state.
}

void DrawGraphGrid(QImage& graph) {
    graph.fill(Qt::white);
    QPainter p(&graph);
    p.setPen(QApplication::palette().color(QPalette::Button));
    for (int n = 1; n <= 9; ++n) {
        // Divides the height into tenths; at 110 pixels the lines lie at 11, 22 and so on up to
        // 99.
        const int y = graph.height() * n / 10;
        p.drawLine(0, y, graph.width(), y);
    }
}

}  // namespace

void OpenStatusWindow() {
    if (g_window) return;
    if (!EnsureQtApplication()) return;  // a host without widgets: the job runs without the window
    g_disabled.clear();
    // Done before the form exists, so the form is not disabled with the others. Windows that were
    // already disabled are not recorded, and CloseStatusWindow therefore does not enable them by
    // mistake.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isEnabled()) {
            w->setEnabled(false);
            g_disabled.emplace_back(w);
        }
    }
    g_window.reset(new Tprintstatusform);
    g_grabbedRunning = false;
    Tprintstatusform& f = *g_window;
    SetExtraInkButtons(f, PluginSettings.InkSet);

    if (PreviewWidth > 0) {
        // The planes are stored row by row, so size over width gives the number of rows: 6000
        // bytes at a width of 200 make 30 lines.
        QImage picture(PreviewWidth, PreviewSize / PreviewWidth, QImage::Format_RGB888);
        picture.fill(QColor(240, 240, 240));
        f.imagePreview->SetPicture(picture);
        f.imagesep->SetPicture(picture);
    }
    const TJobSettings& job = JobSettings;
    // Dots over resolution give inches, which keeps the proportions right when the two resolutions
    // differ: 2400 by 1200 dots at 300 by 150 dpi are 8 by 8 inches and appear square.
    if (job.XDpi != 0 && job.YDpi != 0)
        f.PlacePictures(double(job.OutputWidth) / job.XDpi, double(job.OutputHeight) / job.YDpi);
    else
        f.PlacePictures(0, 0);
    DrawGraphGrid(f.imagegraph->Picture);

    f.label_printername->setText("Quarnel_ZK350");
    f.Label4->setText("Quarnel_ZK350");
    f.label_printerdesc->setText(kMakerNotice);
    f.Label6->setText(kMakerNotice);
    f.label_jobsize->setText(Text(JobSizeText(job)));
    f.label_res->setText(Text(ResolutionText(job)));

    f.show();
    ProcessMessages();
    // Set to the present moment, so the next UpdateStatusWindow refreshes without a wait. The form
    // reference is not used after the events above, which may have closed the window.
    NextStatusRefresh = StatusClock();
}

namespace {

void ShowFigures(Tprintstatusform& f, const TJobSettings& job, const TStatusFigures& s) {
    f.label_stage->setText(Text(ReadShortString(job.StageText)));
    f.label_jobname->setText(Text(ReadShortString(job.JobName)));
    f.label_pageno->setText(QString::number(job.PageNumber));
    f.label_elapsed->setText(Text(s.Elapsed));
    f.label_totaltime->setText(Text(s.TotalTime));
    f.label_remaining->setText(Text(s.Remaining));
    f.label_sent->setText(Text(s.Sent));
    f.label_totalsize->setText(Text(s.TotalSize));
    f.label_scanline->setText(Text(s.Scanline));
    f.label_throughput->setText(Text(s.Throughput));
    f.label_speed->setText(Text(s.Speed));
    // Reads the page number back from its label, which must therefore be set first.
    f.StatusPanel0->setText(Text(StatusLineText(f.label_pageno->text().toStdString(), s.Elapsed,
                                                s.Remaining, s.TotalSize)));
    // QProgressBar ignores values outside its range, so an overshoot is clamped to show 100. The
    // two gauges clamp for themselves.
    f.ProgressBar1->setValue(std::clamp(s.Progress, 0, 100));
    f.Gauge1->SetProgress(s.Progress);
    f.Gauge2->SetProgress(s.Progress);
}

}  // namespace

void UpdateStatusWindow() {
    if (!g_window) return;
    const uint32_t now = StatusClock();
    // Keeps frequent calls cheap: after a refresh at 1000, calls return here until the clock
    // reaches 1250.
    if (now < NextStatusRefresh) return;
    NextStatusRefresh = now + 250;

    // Pause holds the job here; the window's buttons still act. Any event can
    // end the job and its window, so the window is read anew after each wait.
    if (g_window->dpause->isChecked()) {
        g_window->GrabPictures("paused");
        while (g_window && g_window->dpause->isChecked())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!g_window) return;
    }
    Tprintstatusform& f = *g_window;
    TJobSettings& job = JobSettings;
    // Reads the clock again instead of using now, because a pause may have passed since then.
    const TStatusFigures figures = ComputeStatusFigures(job, StatusClock());
    ShowFigures(f, job, figures);

    const bool engineError = PrintEngineErrorFlag();
    if (job.Status == 0 && !engineError) {
        // Hands the user's abort over to the job: the tag is 0 until Abort is confirmed and 1
        // afterwards. As this happens just while Status is 0, a status set elsewhere is not
        // overwritten.
        job.Status = f.dabortTag;
        f.gifani->Start();
    } else {
        f.gifani->Stop();
    }
    f.imageError->setVisible(engineError);
    // Taken at the first refresh that finds the job at least half done and still without a status.
    if (!g_grabbedRunning && job.Status == 0 && figures.Fraction >= 0.5) {
        g_grabbedRunning = true;
        f.GrabPictures("running");
    }

    ProcessMessages();
    // The window is tested once more because the events just handled may have closed it; f may be
    // dangling by now.
    if (g_window) g_window->repaint();
}

void CloseStatusWindow() {
    if (g_window) {
        g_window->gifani->Stop();
        // The pictures have to be taken before the window is released, and dabortTag decides under
        // which name.
        g_window->GrabPictures(g_window->dabortTag ? "aborted" : "finished");
        g_window->FormClose();
        g_window.reset();
    }
    // Runs even when no window was open; the list is then normally empty. Entries whose widget the
    // host has deleted are null and skipped.
    for (const QPointer<QWidget>& w : g_disabled)
        if (w) w->setEnabled(true);
    g_disabled.clear();
}

// Converts one finished preview line into screen colours and shows it at once. Without a window,
// or for a line outside the picture, nothing happens.
void PaintPreviewRow(int32_t Line) {
    if (!g_window) return;
    QImage& picture = g_window->imagePreview->Picture;
    if (picture.isNull() || Line < 0 || Line >= picture.height()) return;
    uchar* line = picture.scanLine(Line);
    for (int x = 0; x < picture.width(); ++x) {
        const int64_t p = int64_t{PreviewWidth} * Line + x;
        auto stored = [p](int ink) {
            // An ink plane that is absent or ends before this offset counts as 255, so a job with
            // fewer than four planes still yields a colour.
            return (ink < RowCount && PreviewRows[ink] && p < PreviewSize) ? PreviewRows[ink][p]
                                                                            : uint8_t{255};
        };
        const TRgb rgb = PreviewPixel(stored(0), stored(1), stored(2), stored(3));
        // Format_RGB888 stores three bytes per pixel in the order red, green, blue.
        line[3 * x + 0] = rgb.R;
        line[3 * x + 1] = rgb.G;
        line[3 * x + 2] = rgb.B;
    }
    g_window->imagePreview->repaint();
    // Comes last because the window, and with it the picture and line pointers, may be gone
    // afterwards.
    ProcessMessages();
}

void ShowSeparation() {
    if (g_window) g_window->ShowSeparation();
}

}  // namespace zk350
