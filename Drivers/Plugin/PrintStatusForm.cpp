#include "Drivers/Plugin/PrintStatusForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "Drivers/Plugin/JobExports.h"
#include "Drivers/Plugin/JobSettings.h"
#include "Drivers/Plugin/RowSeparation.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/MessageBox.h"
#include "Platform/QtApplication.h"
#include "Platform/ShortString.h"

namespace zk350 {

uint32_t NextStatusRefresh = 0;
std::array<int32_t, 8> CoverageSums{};

namespace {

constexpr const char* kMakerNotice = "Quarnel ZK350 roll printer driver";
constexpr int kClientWidth = 392;
constexpr int kDetailsHeight = 530;
constexpr int kCompactHeight = 131;

// A window still open when the module is unloaded after its host's Qt
// application has gone cannot be deleted any more; it is left to the process.
struct TWindowDeleter {
    void operator()(Tprintstatusform* window) const {
        if (QCoreApplication::instance()) delete window;
    }
};
std::unique_ptr<Tprintstatusform, TWindowDeleter> g_window;
std::vector<QPointer<QWidget>> g_disabled;
std::array<int32_t, 8> g_previousSums{};

QString Text(const std::string& s) { return QString::fromStdString(s); }

std::string Format(const char* format, auto... args) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

// A label that shows outside text as it is.
QLabel* PlainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QFrame* Shape(QWidget* parent, QFrame::Shape shape, QColor color = {}) {
    auto* f = new QFrame(parent);
    f->setFrameShape(shape);
    if (color.isValid()) {
        f->setAutoFillBackground(true);
        QPalette p = f->palette();
        p.setColor(QPalette::Window, color);
        f->setPalette(p);
    }
    return f;
}

std::string SizeText(int32_t bytes) {
    if (bytes > 1048576) return Format("%.2f Mb", bytes / 1048576.0);
    return Format("%.2f Kb", bytes / 1024.0);
}

std::string SizeText(double bytes) {
    if (bytes > 1048576) return Format("%.2f Mb", bytes / 1048576.0);
    return Format("%.2f Kb", bytes / 1024.0);
}

int64_t RoundEven(double v) { return static_cast<int64_t>(std::nearbyint(v)); }

// Ink index and colour pair of each radio button (Cyan, Magenta, Yellow,
// Black, Orange, Green, Red, Blue).
constexpr int kRadioInk[8] = {1, 2, 3, 0, 4, 5, 6, 7};
struct ChannelRule {
    int base, factor;
};
constexpr ChannelRule kSepColours[8][3] = {
    {{0, 4}, {255, 0}, {255, 0}},   // cyan
    {{255, 0}, {0, 4}, {255, 0}},   // magenta
    {{255, 0}, {255, 0}, {0, 4}},   // yellow
    {{0, 4}, {0, 4}, {0, 4}},       // black
    {{255, 0}, {128, 2}, {64, 3}},  // orange
    {{0, 4}, {255, 0}, {0, 4}},     // green
    {{255, 0}, {0, 4}, {0, 4}},     // red
    {{0, 4}, {0, 4}, {255, 0}},     // blue
};
constexpr QRgb kGraphPens[8] = {qRgb(0, 0, 0),     qRgb(0, 128, 255), qRgb(255, 0, 255),
                                qRgb(255, 255, 0), qRgb(128, 255, 0), qRgb(255, 128, 0),
                                qRgb(255, 0, 0),   qRgb(0, 0, 255)};

void ProcessMessages() { QCoreApplication::processEvents(); }

}  // namespace

// ------------------------------------------------------------------ widgets

void TStatusImage::SetPicture(QImage image) {
    Picture = std::move(image);
    setFixedSize(Picture.isNull() ? QSize(0, 0) : Picture.size());
    update();
}

void TStatusImage::paintEvent(QPaintEvent*) {
    if (Picture.isNull()) return;
    QPainter p(this);
    p.drawImage(0, 0, Picture);
}

void TGauge::SetProgress(int p) {
    p = std::clamp(p, 0, 100);
    if (p == progress_) return;
    progress_ = p;
    update();
}

void TGauge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.fillRect(r, Qt::white);
    p.setPen(Qt::black);
    if (kind_ == Kind::Bar) {
        const int w = r.width() * progress_ / 100;
        p.fillRect(QRect(r.left(), r.top(), w, r.height()), color_);
        p.drawRect(r);
        p.drawText(r, Qt::AlignCenter, QString::number(progress_) + " %");
    } else {
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF centre(r.center().x(), r.bottom() - 2);
        const double radius = std::min(r.width() / 2.0, r.height() - 4.0);
        p.drawArc(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), 0,
                  180 * 16);
        const double angle = M_PI * (1.0 - progress_ / 100.0);
        p.setPen(QPen(color_, 2));
        p.drawLine(centre, centre + QPointF(std::cos(angle), -std::sin(angle)) * (radius - 3));
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignHCenter | Qt::AlignVCenter, QString::number(progress_) + " %");
    }
}

TAnimatedPicture::TAnimatedPicture(QWidget* parent) : QWidget(parent) {
    setFixedSize(32, 32);
    timer_.setInterval(100);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
        frame_ = (frame_ + 1) % 8;
        update();
    });
}

void TAnimatedPicture::Start() {
    if (!timer_.isActive()) timer_.start();
}

void TAnimatedPicture::Stop() { timer_.stop(); }

void TAnimatedPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(width() / 2.0, height() / 2.0);
    for (int i = 0; i < 8; ++i) {
        const double a = 2 * M_PI * i / 8;
        const int shade = ((i - frame_ + 8) % 8) * 28;
        p.setBrush(QColor(shade, shade, shade));
        p.setPen(Qt::NoPen);
        p.drawEllipse(c + QPointF(std::cos(a), std::sin(a)) * 11, 3, 3);
    }
}

void TPaintBox::paintEvent(QPaintEvent*) {
    if (!Source || Source->isNull()) return;
    QPainter p(this);
    p.drawImage(0, 0, *Source);
}

// ------------------------------------------------------------------ the form

Tprintstatusform::Tprintstatusform() : QWidget(nullptr, Qt::Tool) {
    setObjectName("printstatusform");
    setWindowTitle("Printer Status...");
    setMinimumWidth(300);
    resize(kClientWidth, 503);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 0);

    // Top: animation, stage, progress and the buttons.
    auto* top = new QHBoxLayout;
    gifani = new TAnimatedPicture(this);
    imageError = new QLabel(this);
    {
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
    label_stage = PlainLabel("", this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    stageBox->addWidget(label_stage);
    stageBox->addWidget(ProgressBar1);
    top->addLayout(stageBox, 1);
    dpause = new QToolButton(this);
    dpause->setText("Pause");
    dpause->setCheckable(true);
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

    auto* names = new QGridLayout;
    Label4 = PlainLabel("", this);
    label_printername = PlainLabel("", this);
    Label6 = PlainLabel("", this);
    label_printerdesc = PlainLabel("", this);
    names->addWidget(Label4, 0, 0);
    names->addWidget(label_printername, 0, 1);
    names->addWidget(Label6, 1, 0);
    names->addWidget(label_printerdesc, 1, 1);
    root->addLayout(names);

    PageControl1 = new QTabWidget(this);
    root->addWidget(PageControl1, 1);

    // "Printjob Status"
    auto* statusPage = new QWidget;
    auto* grid = new QGridLayout(statusPage);
    const char* captions[] = {"Job:",         "Page:",     "Elapsed:",    "Remaining:",
                              "Total Time:",  "Sent:",     "Total Size:", "Scanline:",
                              "Resolution:",  "Job Size:", "Throughput:", "Speed:"};
    QLabel** values[] = {&label_jobname,    &label_pageno,    &label_elapsed,  &label_remaining,
                         &label_totaltime,  &label_sent,      &label_totalsize, &label_scanline,
                         &label_res,        &label_jobsize,   &label_throughput, &label_speed};
    for (int i = 0; i < 12; ++i) {
        grid->addWidget(PlainLabel(captions[i], statusPage), i, 0);
        *values[i] = PlainLabel("", statusPage);
        grid->addWidget(*values[i], i, 1);
    }
    Gauge2 = new TGauge(TGauge::Kind::Needle, QColor(200, 0, 0), statusPage);
    Gauge2->setFixedSize(110, 64);
    grid->addWidget(Gauge2, 0, 2, 4, 1);
    SpeedButton3 = new QToolButton(statusPage);
    SpeedButton3->setText("Queue");
    SpeedButton3->setAutoRaise(true);
    grid->addWidget(SpeedButton3, 11, 2);
    PageControl1->addTab(statusPage, "Printjob Status");

    // "Print Preview"
    auto* previewPage = new QWidget;
    Shape4 = Shape(previewPage, QFrame::Box);
    Shape4->setGeometry(10, 10, 230, 220);
    Shape5 = Shape(previewPage, QFrame::NoFrame, QColor(128, 128, 128));
    imagePreview = new TStatusImage(previewPage);
    Gauge1 = new TGauge(TGauge::Kind::Bar, QColor(0, 0, 160), previewPage);
    Gauge1->setGeometry(250, 10, 120, 20);
    PageControl1->addTab(previewPage, "Print Preview");

    // "View Separations"
    auto* sepPage = new QWidget;
    Shape6 = Shape(sepPage, QFrame::Box);
    Shape6->setGeometry(10, 10, 230, 220);
    Shape10 = Shape(sepPage, QFrame::NoFrame, QColor(128, 128, 128));
    Shape7 = Shape(sepPage, QFrame::Box);
    imagesep = new TStatusImage(sepPage);
    const char* inkNames[8] = {"Cyan", "Magenta", "Yellow", "Black",
                               "Orange", "Green", "Red", "Blue"};
    for (int i = 0; i < 8; ++i) {
        RadioButtons[i] = new QRadioButton(inkNames[i], sepPage);
        RadioButtons[i]->setGeometry(250, 10 + 22 * i, 100, 20);
    }
    RadioButtons[3]->setChecked(true);
    CGRAYSCALE = new QCheckBox("Grayscale", sepPage);
    CGRAYSCALE->setGeometry(250, 190, 100, 20);
    Label18 = PlainLabel("", sepPage);
    Label18->setGeometry(250, 212, 100, 20);
    PageControl1->addTab(sepPage, "View Separations");

    // "Ink Coverage"
    auto* coverPage = new QWidget;
    auto* cover = new QGridLayout(coverPage);
    const QColor gaugeColours[8] = {QColor(0, 128, 255), QColor(255, 0, 255),
                                    QColor(255, 255, 0), QColor(0, 0, 0),
                                    QColor(255, 128, 0), QColor(128, 255, 0),
                                    QColor(255, 0, 0),   QColor(0, 0, 255)};
    const char* coverNames[8] = {"C", "M", "Y", "K", "O", "G", "R", "B"};
    for (int i = 0; i < 8; ++i) {
        cover->addWidget(PlainLabel(coverNames[i], coverPage), i, 0);
        Gauges[i] = new TGauge(TGauge::Kind::Bar, gaugeColours[i], coverPage);
        Gauges[i]->setFixedHeight(14);
        cover->addWidget(Gauges[i], i, 1);
        CoverageLabels[i] = PlainLabel("", coverPage);
        cover->addWidget(CoverageLabels[i], i, 2);
    }
    CheckBox1 = new QCheckBox("Include Paper", coverPage);
    cover->addWidget(CheckBox1, 8, 0, 1, 3);
    imagegraph = new TStatusImage(coverPage);
    imagegraph->hide();
    imagegraph->Picture = QImage(340, 120, QImage::Format_RGB888);
    imagegraph->Picture.fill(Qt::white);
    PaintBox1 = new TPaintBox(coverPage);
    PaintBox1->setFixedSize(340, 120);
    PaintBox1->Source = &imagegraph->Picture;
    cover->addWidget(PaintBox1, 9, 0, 1, 3);
    PageControl1->addTab(coverPage, "Ink Coverage");

    StatusBar1 = new QStatusBar(this);
    StatusPanel0 = PlainLabel("", StatusBar1);
    StatusBar1->addWidget(StatusPanel0, 1);
    root->addWidget(StatusBar1);

    QObject::connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    QObject::connect(dabort, &QToolButton::clicked, this, [this] { dabortClick(); });
    QObject::connect(dpause, &QToolButton::clicked, this, [this] { dpauseClick(); });
    QObject::connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    for (QRadioButton* r : RadioButtons)
        QObject::connect(r, &QRadioButton::clicked, this, [this] { ShowSeparation(); });
    QObject::connect(CGRAYSCALE, &QCheckBox::clicked, this, [this] { ShowSeparation(); });

    FormCreate();
}

Tprintstatusform::~Tprintstatusform() = default;

void Tprintstatusform::FormCreate() { SpeedButton2Click(); }

void Tprintstatusform::SpeedButton2Click() {
    const int frame = frameGeometry().height() - geometry().height();
    const int outer = SpeedButton2->isChecked() ? kDetailsHeight : kCompactHeight;
    resize(width(), std::max(outer - frame, 1));
    PageControl1->setVisible(SpeedButton2->isChecked());
    // At the right edge of the screen, above the task bar.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + area.width() - frameGeometry().width(),
             area.y() + area.height() - outer - 8);
    }
}

void Tprintstatusform::dabortClick() {
    gifani->Stop();
    if (ShowMessage("Abort Printing?", "Printer Status...", MsgButtons::YesNo,
                    MsgIcon::Question) != MsgResult::No) {
        dpause->setChecked(false);
        dabortTag = 1;
    }
}

void Tprintstatusform::dpauseClick() {
    if (dpause->isChecked())
        gifani->Stop();
    else
        gifani->Start();
}

void Tprintstatusform::SpeedButton3Click() {
    const std::string name = QueuePrinterName();
    if (name.empty() || !OpenPrinterQueue(name))
        ShowMessage("Queue for Printer " + name + " is not available", "Printer Status...");
}

void Tprintstatusform::FormClose() { dpause->setChecked(false); }

void Tprintstatusform::closeEvent(QCloseEvent* event) {
    // The window stays while the job runs; closing asks to abort instead.
    event->ignore();
    dabortClick();
}

void Tprintstatusform::ShowSeparation() {
    // The ink shown and its colours.
    int button = 3;
    for (int i = 0; i < 8; ++i)
        if (RadioButtons[i]->isChecked()) button = i;
    int ink = kRadioInk[button];
    const auto& colours = CGRAYSCALE->isChecked() ? kSepColours[3] : kSepColours[button];
    if (ink >= RowCount) ink = 0;
    if (PreviewSize <= 0 || PreviewWidth <= 0) return;  // no preview to measure

    // Coverage over the preview drawn so far.
    g_previousSums = CoverageSums;
    int64_t n = int64_t{PreviewWidth} * std::max(PreviewLine, 0);
    for (int i = 0; i < 8; ++i) {
        int64_t sum = 0;
        if (i < RowCount && PreviewRows[i]) {
            const uint8_t* image = PreviewRows[i].get();
            for (int64_t p = 0; p <= n; ++p) sum += 255 - image[p];
        }
        CoverageSums[i] = static_cast<int32_t>(sum);
    }
    if (n == 0) n = 1;
    int64_t total = 1;
    for (int32_t s : CoverageSums) total += s;

    // Ink-usage graph.
    QImage& graph = imagegraph->Picture;
    {
        QPainter p(&graph);
        const int64_t w = graph.width(), h = graph.height();
        for (int i = 0; i < 8; ++i) {
            p.setPen(QColor::fromRgb(kGraphPens[i]));
            const int64_t x1 = (n - PreviewWidth) * w / PreviewSize;
            const int64_t y1 = h - 1 - (h - 2) * g_previousSums[i] / total;
            const int64_t x2 = w * n / PreviewSize;
            const int64_t y2 = h - 1 - (h - 2) * CoverageSums[i] / total;
            p.drawLine(int(x1), int(y1), int(x2), int(y2));
        }
    }

    // Gauges and labels in the order C, M, Y, K, O, G, R, B.
    const int64_t divisor = CheckBox1->isChecked() ? n * 255 : total;
    for (int g = 0; g < 8; ++g) {
        const int64_t sum = CoverageSums[kRadioInk[g]];
        Gauges[g]->SetProgress(static_cast<int>(sum * 100 / divisor));
        CoverageLabels[g]->setText(QString::number(sum * 100 / (n * 255 + 1)) + " %");
    }

    // The separation view.
    QImage& sep = imagesep->Picture;
    if (!sep.isNull() && PreviewRows[ink]) {
        const uint8_t* image = PreviewRows[ink].get();
        int64_t running = 0, count = 1;
        for (int y = 0; y < sep.height(); ++y) {
            uchar* line = sep.scanLine(y);
            if (y > PreviewLine) {
                std::fill(line, line + 3 * sep.width(), uchar(230));
                continue;
            }
            for (int x = 0; x < sep.width(); ++x) {
                const int64_t at = int64_t{PreviewWidth} * y + x;
                const int v = at < PreviewSize ? image[at] : 255;
                running += 255 - v;
                count += 255;
                for (int c = 0; c < 3; ++c)
                    line[3 * x + c] = static_cast<uchar>(
                        std::min(255, colours[c].base + v * colours[c].factor / 4));
            }
        }
        Label18->setText(QString::number(running * 100 / count) + " %");
    }
    PaintBox1->repaint();
    imagesep->repaint();
    ProcessMessages();
}

// ------------------------------------------------------------------ open, refresh, close

Tprintstatusform* StatusWindow() { return g_window.get(); }

void OpenStatusWindow() {
    if (g_window) return;
    if (!EnsureQtApplication()) return;  // a host without widgets: the job runs without the window
    g_disabled.clear();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isEnabled()) {
            w->setEnabled(false);
            g_disabled.emplace_back(w);
        }
    }
    g_window.reset(new Tprintstatusform);
    Tprintstatusform& f = *g_window;

    // Extra inks by ink set; other ink sets keep the designed state.
    const int32_t inkSet = PluginSettings.InkSet;
    auto extras = [&f](bool orangeGreen, bool redBlue) {
        f.RadioButtons[4]->setEnabled(orangeGreen);
        f.RadioButtons[5]->setEnabled(orangeGreen);
        f.RadioButtons[6]->setEnabled(redBlue);
        f.RadioButtons[7]->setEnabled(redBlue);
    };
    if (inkSet == 0 || inkSet == 2 || inkSet == 4) extras(false, false);
    else if (inkSet == 1 || inkSet == 3) extras(true, false);
    else if (inkSet == 5) extras(true, true);

    if (PreviewWidth > 0) {
        QImage picture(PreviewWidth, PreviewSize / PreviewWidth, QImage::Format_RGB888);
        picture.fill(QColor(240, 240, 240));
        f.imagePreview->SetPicture(picture);
        f.imagesep->SetPicture(picture);
    }
    // Centre the pictures in their frames.
    const QSize ps = f.imagePreview->Picture.size();
    f.imagePreview->move(f.Shape4->x() + (f.Shape4->width() - ps.width()) / 2,
                         f.Shape4->y() + (f.Shape4->height() - ps.height()) / 2);
    f.Shape5->setGeometry(f.imagePreview->x() + 3, f.imagePreview->y() + 3, ps.width(),
                          ps.height());
    f.imagePreview->raise();
    const QSize ss = f.imagesep->Picture.size();
    f.imagesep->move(f.Shape6->x() + (f.Shape6->width() - ss.width()) / 2,
                     f.Shape6->y() + (f.Shape6->height() - ss.height()) / 2);
    f.Shape7->setGeometry(f.imagesep->geometry());
    f.Shape10->setGeometry(f.imagesep->x() + 3, f.imagesep->y() + 3, ss.width(), ss.height());
    f.imagesep->raise();

    // Graph background with nine grid lines.
    QImage& graph = f.imagegraph->Picture;
    graph.fill(Qt::white);
    {
        QPainter p(&graph);
        p.setPen(QApplication::palette().color(QPalette::Button));
        for (int n = 1; n <= 9; ++n) {
            const int y = graph.height() * n / 10;
            p.drawLine(0, y, graph.width(), y);
        }
    }

    f.label_printername->setText("Quarnel_ZK350");
    f.Label4->setText("Quarnel_ZK350");
    f.label_printerdesc->setText(kMakerNotice);
    f.Label6->setText(kMakerNotice);
    const TJobSettings& job = JobSettings;
    if (job.XDpi != 0 && job.YDpi != 0)
        f.label_jobsize->setText(Text(Format("%.2f x %.2f in.", double(job.OutputWidth) / job.XDpi,
                                             double(job.OutputHeight) / job.YDpi)));
    f.label_res->setText(Text(Format("%d x %d dpi.", job.XDpi, job.YDpi)));

    f.show();
    ProcessMessages();
    NextStatusRefresh = TickCount();
}

void UpdateStatusWindow() {
    if (!g_window) return;
    const uint32_t now = TickCount();
    if (now < NextStatusRefresh) return;
    NextStatusRefresh = now + 250;
    Tprintstatusform& f = *g_window;
    TJobSettings& job = JobSettings;

    const int64_t total = int64_t{job.OutputHeight} * job.Copies;
    const int64_t done =
        std::max<int64_t>(0, (int64_t{job.PageCounter} - 1) * job.OutputHeight) + job.CurrentRow;

    // Pause holds the job here; the window's buttons still act.
    while (g_window && f.dpause->isChecked())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    f.label_stage->setText(Text(ReadShortString(job.StageText)));
    f.label_jobname->setText(Text(ReadShortString(job.JobName)));
    f.label_pageno->setText(QString::number(job.PageNumber));

    const uint32_t s = (TickCount() - job.StartTick) / 1000;
    f.label_elapsed->setText(Text(Format("%d:%.2d", int(s / 60), int(s % 60))));

    double fraction = total == 0 ? 0.0 : double(done) / double(total);
    if (job.Status > 0) fraction = 1.0;

    const int64_t t = RoundEven(s / (0.001 + fraction));
    f.label_totaltime->setText(
        Text(Format("%lld:%.2lld", (long long)(t / 60), (long long)(t % 60 - t % 60 % 10))));
    const int64_t r = t - RoundEven(double(t) * fraction);
    const int64_t m = r % 60;
    f.label_remaining->setText(
        Text(Format("%lld:%.2lld", (long long)(r / 60), (long long)(m - m % 10 + 5))));

    f.label_sent->setText(Text(SizeText(job.BytesSent)));
    const double estimate = double(RoundEven(job.BytesSent / (0.001 + fraction)));
    f.label_totalsize->setText(Text(SizeText(estimate)));
    f.label_scanline->setText(Text(Format("%d / %d", job.CurrentRow, job.OutputHeight)));

    if (job.XDpi != 0 && job.YDpi != 0) {
        const double inches = double(job.CurrentRow) / job.YDpi;
        const double area = inches * job.OutputWidth / job.XDpi;
        const double d = std::max<uint32_t>(s, 1);
        f.label_throughput->setText(
            Text(Format("%.2f in/sec. %.2f m/hr.", inches / d, 91.44 * inches / d)));
        f.label_speed->setText(
            Text(Format("%.2f sq.in/sec. %.2f sq.m/hr.", area / d, 2.32258 * area / d)));
    } else {
        f.label_throughput->clear();
        f.label_speed->clear();
    }

    f.StatusPanel0->setText("Status:  Page " + f.label_pageno->text() + "   Time: " +
                            f.label_elapsed->text() + "   Remaining: " +
                            f.label_remaining->text() + "   File Size: " +
                            f.label_totalsize->text());

    const int progress = static_cast<int>(RoundEven(fraction * 100));
    f.ProgressBar1->setValue(std::clamp(progress, 0, 100));
    f.Gauge1->SetProgress(progress);
    f.Gauge2->SetProgress(progress);

    const bool engineError = PrintEngineErrorFlag();
    if (job.Status == 0 && !engineError) {
        job.Status = f.dabortTag;
        f.gifani->Start();
    } else {
        f.gifani->Stop();
    }
    f.imageError->setVisible(engineError);

    ProcessMessages();
    if (g_window) g_window->repaint();
}

void CloseStatusWindow() {
    if (g_window) {
        g_window->gifani->Stop();
        g_window->FormClose();
        g_window.reset();
    }
    for (const QPointer<QWidget>& w : g_disabled)
        if (w) w->setEnabled(true);
    g_disabled.clear();
}

void PaintPreviewRow(int32_t Line) {
    if (!g_window) return;
    QImage& picture = g_window->imagePreview->Picture;
    if (picture.isNull() || Line < 0 || Line >= picture.height()) return;
    auto mulDiv255 = [](int a, int b) { return (a * b + 127) / 255; };
    uchar* line = picture.scanLine(Line);
    for (int x = 0; x < picture.width(); ++x) {
        const int64_t p = int64_t{PreviewWidth} * Line + x;
        auto amount = [p](int ink) {
            return (ink < RowCount && PreviewRows[ink] && p < PreviewSize)
                       ? 255 - PreviewRows[ink][p]
                       : 0;
        };
        const int k = amount(0), c = amount(1), m = amount(2), y = amount(3);
        line[3 * x + 0] = static_cast<uchar>(255 - (c + k - mulDiv255(c, k)));
        line[3 * x + 1] = static_cast<uchar>(255 - (m + k - mulDiv255(m, k)));
        line[3 * x + 2] = static_cast<uchar>(255 - (y + k - mulDiv255(y, k)));
    }
    g_window->imagePreview->repaint();
    ProcessMessages();
}

void ShowSeparation() {
    if (g_window) g_window->ShowSeparation();
}

}  // namespace zk350
