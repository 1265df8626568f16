/*
 * Leads the user through five pages to a printed sheet of sample tiles, one tile for each gamut
 * mapping set. RunSamplesWizard hands the sets to the dialog and has the layout computed before
 * showing it. Changes to tile size, gap, page width or header lead to dcalcClick, which rebuilds
 * Layout; the totals, the thumbnail and the printing all read that one result. dprintClick builds
 * the sheet, passes it to PrintCallback and the clipboard, and accepts the dialog, after which the
 * caller's sample list is saved.
 */
#include "Drivers/Dialogs/Tfprintwiz.h"

#include <QApplication>
#include <QBitmap>
#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "Drivers/Dialogs/MetricEdit.h"
#include "Drivers/Dialogs/SamplesSheet.h"
#include "Drivers/Dialogs/Tfcolchart.h"
#include "Drivers/Dialogs/Tfolepic.h"
#include "Drivers/Gamut/IMAGE_PREVIEW.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/ULUT.h"
#include "Platform/Beep.h"
#include "Platform/Clipboard.h"
#include "Platform/MessageBox.h"
#include "Platform/QtApplication.h"
#include "Platform/WaitCursor.h"

namespace zk350 {

// Page width in millimetres that RollClick puts in for the roll layout. It is shared by the whole
// program, and each new wizard sets it again in its constructor.
float RollWidth = 1200;

namespace {

// Indexed by the page's place in PageControl1, so the order must follow the order in which the
// constructor adds the pages. Another page also means changing the limits in dnextClick and in the
// title lambda.
const char* const kPageTitles[5] = {"Print Gamut Mapping Sample", "Sample Size",
                                    "Company Information", "Printer Layout", "Finished."};

// Header pictures beyond this many pixels a side are refused before decoding.
constexpr int kMaxHeaderSide = 20000;

// The pair has to be replaced first: turning "\r" into "\n" beforehand would make two line breaks
// of every "\r\n".
QString Display(const char* text) {
    return QString::fromUtf8(text).replace("\r\n", "\n").replace('\r', '\n');
}

QLabel* Text(const char* text, QWidget* parent) {
    auto* label = new QLabel(Display(text), parent);
    // Plain text keeps Qt from taking a text that looks like markup for rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// The length is given in millimetres whatever unit is displayed: 25.4 with uin stands for one
// inch. Value() is likewise used as millimetres in dcalcClick.
TmmNumEdit* LengthEdit(const char* name, double mm, TNumberFormat unit, QWidget* parent) {
    auto* edit = new TmmNumEdit(parent);
    edit->setObjectName(name);
    edit->SetNumberFormat(unit);
    edit->SetValue(mm);
    edit->setMinimumWidth(110);
    return edit;
}

// Works in place and needs a 32-bit image, because each scan line is read as QRgb values. The top
// byte is forced to 0xFF on both sides of the test, so alpha plays no part in the match.
void ReplaceColour(QImage& image, QRgb from, QRgb to) {
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] | 0xFF000000u) == (from | 0xFF000000u)) row[x] = to | 0xFF000000u;
    }
}

// Where the thumbnail lies over the paper and roll pictures.
constexpr QPoint kThumbAt(25, 16);
// Size of the paper and roll pictures and of the label showing them. The arrangement box of 75 x
// 108 placed at kThumbAt reaches x 100 and y 124, so it fits inside.
constexpr QSize kLayoutPicture(125, 140);

}  // namespace

// Keeps just a pointer to the wizard and reads its Layout when painting. The clear background lets
// the paper or roll picture beneath show between the tiles.
TArrangementBox::TArrangementBox(Tfprintwiz* owner, QWidget* parent)
    : QWidget(parent), owner_(owner) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void TArrangementBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The rectangles are worked out anew from the current Layout at every paint, so a changed
    // layout needs no more than an update() of this box.
    for (const TThumbRect& r : ThumbnailRects(owner_->Layout, width())) {
        painter.setPen(Qt::black);
        painter.setBrush(Qt::white);
        // An outline one pixel wide covers one pixel more than the width passed. With Left 10 and
        // Right 30 the width is 19 and pixels 10 to 29 are painted, which keeps Right outside the
        // tile.
        painter.drawRect(r.Left, r.Top, r.Right - r.Left - 1, r.Bottom - r.Top - 1);
        painter.setPen(Qt::red);
        painter.drawLine(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2);
        // Mirror image of the line before: with Left 10 and Right 30 that one runs from x 12 to
        // 28, this one from 27 to 11.
        painter.drawLine(r.Right - 3, r.Top + 2, r.Left + 1, r.Bottom - 2);
    }
}

// Draws "paper" or "roll" at the size of the layout label; any other kind gets the ticked circle,
// whose coordinates suit the 96 x 96 image made for "finished". The face colour replaces the lime
// background at the end, so the result has no transparency and must be drawn again for another
// window colour.
QImage Tfprintwiz::WizardPicture(const char* kind, QColor face) {
    const std::string k = kind;
    QImage image(k == "finished" ? QSize(96, 96) : kLayoutPicture, QImage::Format_RGB32);
    const QRgb lime = qRgb(0, 255, 0);
    image.fill(lime);
    QPainter painter(&image);
    if (k == "paper") {
        // Starts at (17, 8), 8 pixels left of and above the arrangement box, and is 91 wide, which
        // leaves 8 pixels to the right of the box as well.
        const QRect sheet(kThumbAt.x() - 8, kThumbAt.y() - 8, 91, 122);
        painter.fillRect(sheet.translated(4, 4), QColor(128, 128, 128));
        painter.setPen(Qt::black);
        painter.setBrush(Qt::white);
        painter.drawRect(sheet);
    } else if (k == "roll") {
        // The same edges as the paper sheet, x 17 and 108, so the arrangement box keeps its place
        // when the style changes.
        const int left = kThumbAt.x() - 8, right = kThumbAt.x() + 83;
        painter.setPen(Qt::black);
        painter.setBrush(Qt::white);
        // Begins under the rod and, 133 pixels high from y 6, ends on the last pixel row, 139, so
        // the roll seems to run on.
        painter.drawRect(left, 6, right - left, image.height() - 7);
        painter.setBrush(QColor(220, 220, 220));
        painter.drawRect(left - 6, 0, right - left + 12, 10);
        painter.setBrush(QColor(160, 160, 160));
        painter.drawEllipse(left - 10, 0, 8, 10);
        painter.drawEllipse(right + 2, 0, 8, 10);
    } else {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0, 128, 0), 3));
        painter.setBrush(Qt::white);
        painter.drawEllipse(8, 8, 80, 80);
        painter.setPen(QPen(QColor(0, 128, 0), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygon({QPoint(28, 50), QPoint(43, 65), QPoint(70, 32)}));
    }
    // The painter has to let go of the image before ReplaceColour writes to its pixels directly.
    painter.end();
    // The pictures are drawn on lime, which stands for the window's colour.
    ReplaceColour(image, lime, face.rgb());
    return image;
}

// Builds the pages in the order of their indexes, then the header, then the connections, and
// checks the starting radio buttons last. That order matters: ShowHeader reads cbheader and shows
// in Image1, and the radio buttons fill in the starting values through their connected handlers.
Tfprintwiz::Tfprintwiz(QWidget* parent) : QDialog(parent) {
    setObjectName("fprintwiz");
    setWindowTitle("Print GMA Samples");
    setMinimumSize(500, 360);

    // The media width is in thousandths of a millimetre: 914400 gives 914.4. A width of 0 falls
    // back to 1200 mm.
    RollWidth = MediaSizePair.Width != 0 ? float(MediaSizePair.Width / 1000.0) : 1200.0f;
    const QColor face = palette().color(QPalette::Button);

    auto* outer = new QVBoxLayout(this);
    PageTitle = new QLabel(this);
    PageTitle->setObjectName("PageTitle");
    QFont big = PageTitle->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    PageTitle->setFont(big);
    outer->addWidget(PageTitle);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    outer->addWidget(rule);

    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName("PageControl1");
    outer->addWidget(PageControl1, 1);

    // Page 0: welcome.
    {
        auto* page = new QWidget(PageControl1);
        auto* v = new QVBoxLayout(page);
        v->addWidget(Text("This wizard will enable you to quickly print aternative thumbnails, "
                          "each using different Gamut Mapping settings. \r\n\r\nThis allows you "
                          "and your customer to find the best possible result with a minimum of "
                          "effort.",
                          page));
        v->addSpacing(12);
        v->addWidget(Text("Click Next to continue.", page));
        v->addStretch(1);
        dcolorcharts = new QPushButton("Color Charts", page);
        dcolorcharts->setObjectName("dcolorcharts");
        auto* h = new QHBoxLayout;
        h->addWidget(dcolorcharts);
        h->addStretch(1);
        v->addLayout(h);
        PageControl1->addWidget(page);
    }
    // Page 1: tile size.
    {
        auto* page = new QWidget(PageControl1);
        auto* v = new QVBoxLayout(page);
        v->addWidget(Text("Select the size of each preview tile.", page));
        rsmall = new QRadioButton("Small Tiles (1\")", page);
        rmedium = new QRadioButton("Medium tiles (2\")", page);
        rlarge = new QRadioButton("Large Tiles (3\")", page);
        rsmall->setObjectName("rsmall");
        rmedium->setObjectName("rmedium");
        rlarge->setObjectName("rlarge");
        // Radio buttons exclude each other within one parent. The tile sizes sit on this page and
        // Roll and Letter on another, so the two choices stay independent.
        for (QRadioButton* r : {rsmall, rmedium, rlarge}) v->addWidget(r);
        auto* grid = new QGridLayout;
        mmtilesize = LengthEdit("mmtilesize", 25.4, TNumberFormat::uin, page);
        mmgapsize = LengthEdit("mmgapsize", 12.7, TNumberFormat::uin, page);
        grid->addWidget(Text("Tile Size", page), 0, 0);
        grid->addWidget(mmtilesize, 0, 1);
        grid->addWidget(Text("Gap size", page), 1, 0);
        grid->addWidget(mmgapsize, 1, 1);
        grid->setColumnStretch(2, 1);
        v->addLayout(grid);
        v->addWidget(Text("(Enter mm or in to change units)", page));
        v->addStretch(1);
        PageControl1->addWidget(page);
    }
    // Page 2: header picture.
    {
        auto* page = new QWidget(PageControl1);
        auto* v = new QVBoxLayout(page);
        v->addWidget(Text("Select a custom header to appear above each sample printout. ", page));
        auto* h = new QHBoxLayout;
        auto* field = new QFrame(page);
        field->setFrameShape(QFrame::StyledPanel);
        field->setAutoFillBackground(true);
        QPalette grey = field->palette();
        grey.setColor(QPalette::Window, QColor(128, 128, 128));
        field->setPalette(grey);
        auto* fieldLayout = new QVBoxLayout(field);
        fieldLayout->setContentsMargins(8, 8, 8, 8);
        Image1 = new QLabel(field);
        Image1->setObjectName("Image1");
        Image1->setFixedSize(kSampleHeaderWidth, kSampleHeaderHeight);
        Image1->setScaledContents(true);
        fieldLayout->addWidget(Image1);
        h->addWidget(field);
        auto* buttons = new QVBoxLayout;
        dopen = new QPushButton("Open...", page);
        dedit = new QPushButton("Edit", page);
        dcopy = new QPushButton("Copy", page);
        dpaste = new QPushButton("Paste", page);
        dopen->setObjectName("dopen");
        dedit->setObjectName("dedit");
        dcopy->setObjectName("dcopy");
        dpaste->setObjectName("dpaste");
        for (QPushButton* b : {dopen, dedit, dcopy, dpaste}) buttons->addWidget(b);
        buttons->addStretch(1);
        h->addLayout(buttons);
        h->addStretch(1);
        v->addLayout(h);
        cbheader = new QCheckBox("Include Header", page);
        cbheader->setObjectName("cbheader");
        v->addWidget(cbheader);
        v->addStretch(1);
        PageControl1->addWidget(page);
    }
    // Page 3: layout.
    {
        auto* page = new QWidget(PageControl1);
        auto* v = new QVBoxLayout(page);
        v->addWidget(Text("Select the desired layout for the tiles. ", page));
        auto* h = new QHBoxLayout;
        auto* left = new QVBoxLayout;
        left->addWidget(Text("Layout Style:", page));
        rroll = new QRadioButton("Roll", page);
        rletter = new QRadioButton("Letter", page);
        rroll->setObjectName("rroll");
        rletter->setObjectName("rletter");
        left->addWidget(rroll);
        left->addWidget(rletter);
        auto* grid = new QGridLayout;
        mmpagewidth = LengthEdit("mmpagewidth", 200, TNumberFormat::uin, page);
        mmtotalwidth = LengthEdit("mmtotalwidth", 0, TNumberFormat::umm, page);
        mmtotalheight = LengthEdit("mmtotalheight", 0, TNumberFormat::umm, page);
        // The totals are results written by dcalcClick; the window's own colour marks them as not
        // for typing.
        for (TmmNumEdit* total : {mmtotalwidth, mmtotalheight}) {
            total->setReadOnly(true);
            QPalette pal = total->palette();
            pal.setColor(QPalette::Base, palette().color(QPalette::Window));
            total->setPalette(pal);
        }
        grid->addWidget(Text("Page Width", page), 0, 0);
        grid->addWidget(mmpagewidth, 0, 1);
        grid->addWidget(Text("Total Width", page), 1, 0);
        grid->addWidget(mmtotalwidth, 1, 1);
        grid->addWidget(Text("Total Height", page), 2, 0);
        grid->addWidget(mmtotalheight, 2, 1);
        left->addLayout(grid);
        Label14 = new QLabel("Tile arrangment.", page);
        Label14->setObjectName("Label14");
        left->addWidget(Label14);
        left->addStretch(1);
        h->addLayout(left, 1);
        LayoutPicture = new QLabel(page);
        LayoutPicture->setObjectName("LayoutPicture");
        LayoutPicture->setFixedSize(kLayoutPicture);
        p = new TArrangementBox(this, LayoutPicture);
        p->setObjectName("p");
        // The box is a child of LayoutPicture, so the position counts from the picture's corner,
        // not from the page's.
        p->setGeometry(QRect(kThumbAt, QSize(75, 108)));
        h->addWidget(LayoutPicture, 0, Qt::AlignTop);
        v->addLayout(h);
        PageControl1->addWidget(page);
    }
    // Page 4: print.
    {
        auto* page = new QWidget(PageControl1);
        auto* v = new QVBoxLayout(page);
        auto* h = new QHBoxLayout;
        h->addWidget(Text("You have completed all the required settings. Click on print when you "
                          "are ready to print out a sample.",
                          page),
                     1);
        FinishedPicture = new QLabel(page);
        FinishedPicture->setObjectName("FinishedPicture");
        FinishedPicture->setPixmap(QPixmap::fromImage(WizardPicture("finished", face)));
        h->addWidget(FinishedPicture, 0, Qt::AlignTop);
        v->addLayout(h);
        v->addStretch(1);
        v->addWidget(Text("Progress:", page));
        ProgressBar1 = new QProgressBar(page);
        ProgressBar1->setObjectName("ProgressBar1");
        ProgressBar1->setRange(0, 100);
        ProgressBar1->setValue(0);
        ProgressBar1->setTextVisible(false);
        v->addWidget(ProgressBar1);
        ProgressText = new QLabel(page);
        ProgressText->setObjectName("ProgressText");
        ProgressText->setTextFormat(Qt::PlainText);
        // Keeps room for one line while the text is empty, so the page does not shift when
        // progress starts.
        ProgressText->setMinimumHeight(ProgressText->fontMetrics().height());
        v->addWidget(ProgressText);
        dprint = new QPushButton("  Print", page);
        dprint->setObjectName("dprint");
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(dprint);
        v->addLayout(row);
        PageControl1->addWidget(page);
    }

    auto* rule2 = new QFrame(this);
    rule2->setFrameShape(QFrame::HLine);
    rule2->setFrameShadow(QFrame::Sunken);
    outer->addWidget(rule2);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    dback = new QPushButton("< &Back", this);
    dnext = new QPushButton("Next >", this);
    dcancel = new QPushButton("Cancel", this);
    dback->setObjectName("dback");
    dnext->setObjectName("dnext");
    dcancel->setObjectName("dcancel");
    dback->setEnabled(false);
    dnext->setDefault(true);
    bottom->addWidget(dback);
    bottom->addWidget(dnext);
    bottom->addSpacing(12);
    bottom->addWidget(dcancel);
    outer->addLayout(bottom);

    // A blank white header stands in until the user opens, pastes or edits one, so Header is never
    // null when it is shown or copied.
    Header = QImage(kSampleHeaderWidth, kSampleHeaderHeight, QImage::Format_RGB888);
    Header.fill(Qt::white);
    ShowHeader();

    ConnectHandler(dnext, &QPushButton::clicked, this, &Tfprintwiz::dnextClick, "dnextClick");
    ConnectHandler(dback, &QPushButton::clicked, this, &Tfprintwiz::dbackClick, "dbackClick");
    ConnectHandler(dcancel, &QPushButton::clicked, this, &Tfprintwiz::dcancelClick, "dcancelClick");
    // toggled also fires for the button that loses its check; the five handlers return at once on
    // false, so a change of choice is worked out once.
    ConnectHandler(rsmall, &QRadioButton::toggled, this, &Tfprintwiz::SmallTilesClick, "SmallTilesClick");
    ConnectHandler(rmedium, &QRadioButton::toggled, this, &Tfprintwiz::MediumTilesClick, "MediumTilesClick");
    ConnectHandler(rlarge, &QRadioButton::toggled, this, &Tfprintwiz::LargeTilesClick, "LargeTilesClick");
    ConnectHandler(rletter, &QRadioButton::toggled, this, &Tfprintwiz::LetterClick, "LetterClick");
    ConnectHandler(rroll, &QRadioButton::toggled, this, &Tfprintwiz::RollClick, "RollClick");
    // The two totals are left out, since dcalcClick itself writes them.
    for (TmmNumEdit* edit : {mmtilesize, mmgapsize, mmpagewidth})
        ConnectHandler(edit, &TmmNumEdit::validEntry, this, &Tfprintwiz::dcalcClick, "dcalcClick");
    ConnectHandler(dopen, &QPushButton::clicked, this, &Tfprintwiz::dopenClick, "dopenClick");
    ConnectHandler(dpaste, &QPushButton::clicked, this, &Tfprintwiz::dpasteClick, "dpasteClick");
    ConnectHandler(dcopy, &QPushButton::clicked, this, &Tfprintwiz::dcopyClick, "dcopyClick");
    ConnectHandler(dedit, &QPushButton::clicked, this, &Tfprintwiz::deditClick, "deditClick");
    ConnectHandler(cbheader, &QCheckBox::toggled, this, &Tfprintwiz::cbheaderClick, "cbheaderClick");
    ConnectHandler(dcolorcharts, &QPushButton::clicked, this, &Tfprintwiz::dcolorchartsClick,
                   "dcolorchartsClick");
    // Printing is tied to busy_, which reject() asks before it lets the dialog close.
    ConnectCommand(dprint, &QPushButton::clicked, this, &Tfprintwiz::dprintClick, "dprintClick",
                   busy_);

    connect(PageControl1, &QStackedWidget::currentChanged, this,
            [this](int page) { PageTitle->setText(page >= 0 && page < 5 ? kPageTitles[page] : ""); });
    // The stack has been on page 0 since its first page was added, so ShowPage(0) sends no change
    // signal and the first title is set by hand.
    PageTitle->setText(kPageTitles[0]);
    ShowPage(0);
    // The checks run SmallTilesClick and LetterClick, which set a 25.4 mm tile, a 200 mm page and
    // the paper picture.
    rsmall->setChecked(true);
    rletter->setChecked(true);
}

// Limits the count to the sets really held: a WindowCount of 5 with 3 sets gives 3, and a negative
// one gives 0. dprintClick depends on this when it copies that many entries from Windows.
int32_t Tfprintwiz::TileCount() const {
    return std::clamp<int32_t>(WindowCount, 0, int32_t(Windows.size()));
}

BitmapPtr Tfprintwiz::MakeCaptionBitmap(const QString& text) { return MakeSampleCaptionBitmap(text); }

void Tfprintwiz::ShowPage(int page) { PageControl1->setCurrentIndex(page); }

void Tfprintwiz::dnextClick() {
    const int page = PageControl1->currentIndex();
    if (page >= 4) return;
    // Leaving page 3 leads to the last page, where Next has nowhere to go; dbackClick turns it on
    // again.
    if (page == 3) dnext->setEnabled(false);
    dback->setEnabled(true);
    ShowPage(page + 1);
}

void Tfprintwiz::dbackClick() {
    const int page = PageControl1->currentIndex();
    if (page <= 0) return;
    // Leaving page 1 leads back to the first page, so Back goes off until dnextClick enables it.
    if (page == 1) dback->setEnabled(false);
    dnext->setEnabled(true);
    ShowPage(page - 1);
}

void Tfprintwiz::dcancelClick() { reject(); }

// Cancel, Escape and closing the window all come through here, so one test holds them off while a
// sheet is made. accept() is not held, as dprintClick calls it itself at its end.
void Tfprintwiz::reject() {
    // The sheet loop lets events through; closing now would end the dialog
    // under it.
    if (busy_.Busy()) return;
    QDialog::reject();
}

// Must run after any change to the sets, the tile, gap or page size, or the header choice, because
// dprintClick uses Layout as it stands and does not compute it again. The preview's size comes
// from the shared PreviewIndexImage at the moment of the call.
void Tfprintwiz::dcalcClick() {
    MessageBeep(0x00FFFFFF);
    TSamplesLayoutInput in;
    in.TileMm = mmtilesize->Value();
    in.GapMm = mmgapsize->Value();
    in.PageMm = mmpagewidth->Value();
    in.PreviewWidth = PreviewIndexImage.Width;
    in.PreviewHeight = PreviewIndexImage.Height;
    in.IncludeHeader = cbheader->isChecked();
    in.Count = TileCount();
    Layout = ComputeSamplesLayout(in);
    Label14->setText(QString::fromStdString(Layout.ArrangementText()));
    mmtotalwidth->SetValue(Layout.TotalWidthMm);
    mmtotalheight->SetValue(Layout.TotalHeightMm);
    p->update();
    LayoutPicture->update();
    // Paints the new figures at once; other waiting events are handled here too, before the caller
    // goes on.
    QCoreApplication::processEvents();
}

void Tfprintwiz::SmallTilesClick(bool checked) {
    if (!checked) return;
    // One inch in millimetres; the medium and large tiles take 50.8 and 76.2, two and three
    // inches. The value stays editable afterwards, and the radio button is not changed to match.
    mmtilesize->SetValue(25.4);
    dcalcClick();
}

void Tfprintwiz::MediumTilesClick(bool checked) {
    if (!checked) return;
    mmtilesize->SetValue(50.8);
    dcalcClick();
}

void Tfprintwiz::LargeTilesClick(bool checked) {
    if (!checked) return;
    mmtilesize->SetValue(76.2);
    dcalcClick();
}

void Tfprintwiz::LetterClick(bool checked) {
    if (!checked) return;
    mmpagewidth->SetValue(200);
    LayoutPicture->setPixmap(QPixmap::fromImage(WizardPicture("paper", palette().color(QPalette::Button))));
    dcalcClick();
}

void Tfprintwiz::RollClick(bool checked) {
    if (!checked) return;
    LayoutPicture->setPixmap(QPixmap::fromImage(WizardPicture("roll", palette().color(QPalette::Button))));
    // The page width comes from the media, or is 1200 mm where its width was 0; it can still be
    // typed over.
    mmpagewidth->SetValue(RollWidth);
    dcalcClick();
}

// Opened, pasted and edited pictures all pass through here, so Header keeps one size and 24-bit
// format. The proportions are not kept: 480 x 480 becomes 240 x 120, squeezed to half its width
// and a quarter of its height.
void Tfprintwiz::SetHeader(const QImage& picture) {
    Header = picture.scaled(kSampleHeaderWidth, kSampleHeaderHeight, Qt::IgnoreAspectRatio,
                            Qt::SmoothTransformation)
                 .convertToFormat(QImage::Format_RGB888);
    ShowHeader();
}

void Tfprintwiz::ShowHeader() {
    QPixmap shown = QPixmap::fromImage(Header);
    // Unless it is included, the picture is shown transparent: its
    // bottom-left colour lets the grey field through.
    if (!cbheader->isChecked() && !Header.isNull()) {
        // Only the displayed pixmap gets the mask; Header keeps all its pixels for copying and
        // printing. The blank white header has the key colour throughout, so it disappears
        // entirely until it is included.
        const QColor key = Header.pixelColor(0, Header.height() - 1);
        shown.setMask(QBitmap::fromImage(Header.createMaskFromColor(key.rgb(), Qt::MaskInColor)));
    }
    Image1->setPixmap(shown);
}

void Tfprintwiz::dopenClick() {
    FileChoice choice;
    choice.title = "Select Header Bitmap (240 x 120 pixels)";
    choice.filters = "Pictures (*.bmp *.png *.jpg *.jpeg *.gif)|*.bmp;*.BMP;*.png;*.PNG;*.jpg;"
                     "*.JPG;*.jpeg;*.gif|All Files (*.*)|*";
    const std::string path = ChooseFile(choice);
    if (path.empty()) return;
    QImageReader reader(QString::fromStdString(path));
    // The format is taken from the file's content, so a picture with the wrong extension still
    // loads.
    reader.setDecideFormatFromContent(true);
    // Asked before read(), so an oversized picture is turned down without decoding: 20001 x 100 is
    // refused, 20000 x 100 is not. A file that is no picture gives -1 x -1, passes this test and
    // gets its message after read().
    const QSize size = reader.size();
    if (size.width() > kMaxHeaderSide || size.height() > kMaxHeaderSide) {
        ShowMessage("Unable to load " + path + ":\rthe picture is too large (" +
                        std::to_string(size.width()) + " x " + std::to_string(size.height()) + ").",
                    "Error", MsgButtons::Ok, MsgIcon::Error);
        return;
    }
    const QImage picture = reader.read();
    if (picture.isNull()) {
        ShowMessage("Unable to load " + path + ":\r" + reader.errorString().toStdString(), "Error",
                    MsgButtons::Ok, MsgIcon::Error);
        return;
    }
    SetHeader(picture);
}

void Tfprintwiz::dpasteClick() {
    const QImage picture = ClipboardImage();
    // The header in use stays as it was when the clipboard has no picture.
    if (picture.isNull() || picture.width() < 1 || picture.height() < 1) {
        ShowMessage("Clipboard does not contain a valid graphic!", "Warning", MsgButtons::Ok,
                    MsgIcon::Warning);
        return;
    }
    SetHeader(picture);
}

void Tfprintwiz::dcopyClick() { SetClipboardImage(Header); }

void Tfprintwiz::deditClick() {
    Header = Header.convertToFormat(QImage::Format_RGB888);
    // The editor window works on Header itself. After a Cancel it is unchanged, and SetHeader just
    // takes the same picture again.
    EditBitmap(Header);
    // An edited picture of another size still stands for 240 x 120.
    SetHeader(Header);
}

// The choice alters both the look of the header preview and the layout, which is told whether to
// include a header.
void Tfprintwiz::cbheaderClick() {
    ShowHeader();
    dcalcClick();
}

void Tfprintwiz::dcolorchartsClick() { ExecuteColorCharts(); }

// Switching off the whole page stack also blocks the size edits and header buttons, so the user
// cannot change Layout or Header while a sheet is being made from them.
void Tfprintwiz::SetButtonsEnabled(bool on) {
    for (QPushButton* b : {dback, dnext, dcancel, dprint}) b->setEnabled(on);
    PageControl1->setEnabled(on);
}

// The refusals and a failed sheet return with the dialog still open. Reaching accept() is what
// makes RunSamplesWizard save the list.
void Tfprintwiz::dprintClick() {
    // Nothing printed is never reported as printed: the opener would keep a
    // sample list of a sheet that does not exist.
    if (!PreviewExists()) {
        ShowMessage("Nothing was printed: there is no preview image.", "Print GMA Samples",
                    MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    if (Layout.TotalWidth == 0) {
        ShowMessage("Nothing was printed: there are no GMA sets to print.", "Print GMA Samples",
                    MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    if (Layout.Resolution == 0) {
        ShowMessage("Nothing was printed: the tile size must be larger than 0.",
                    "Print GMA Samples", MsgButtons::Ok, MsgIcon::Warning);
        return;
    }

    // Has to be read before SetButtonsEnabled(false), which would make both states false.
    const bool backWas = dback->isEnabled(), nextWas = dnext->isEnabled();
    // Puts things back when the function is left, by return or by exception, so no exit below
    // needs its own clean-up. The settings are held as a copy, because CurrentGMA changes while
    // the tiles are made.
    struct Restore {
        Tfprintwiz* w;
        bool back, next;
        TGMASettings gma;
        ~Restore() {
            // Each tile made its set current; the set under edit comes back.
            SetCurrentGMA(gma);
            RemapPalette();
            // Turns on all four buttons, so the saved states of Back and Next have to be set after
            // it.
            w->SetButtonsEnabled(true);
            w->dback->setEnabled(back);
            w->dnext->setEnabled(next);
            w->ProgressText->clear();
            w->ProgressBar1->setValue(0);
        }
    } restore{this, backWas, nextWas, CurrentGMA};
    SetButtonsEnabled(false);

    TSampleSheetRequest request;
    // The request points at the member Layout instead of copying it, so Layout must not change
    // until the sheet is built.
    request.Layout = &Layout;
    request.Sets.assign(Windows.begin(), Windows.begin() + TileCount());
    request.Title = SampleSheetTitle(
        GmwFileName, QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    request.Header = Header;
    request.Progress = [this](int32_t n, int32_t count) {
        ProgressText->setText(QString("Generating: %1/%2").arg(n).arg(count));
        // Whole-number percentage: tile 3 of 8 gives 37. A count of 0 shows 0 and avoids dividing
        // by it.
        ProgressBar1->setValue(count > 0 ? n * 100 / count : 0);
        // Repaints the progress during the long loop, but also delivers clicks and close requests,
        // which is why the buttons are off and reject() tests busy_.
        QCoreApplication::processEvents();
    };
    ProgressBar1->setValue(0);
    BitmapPtr sheet;
    {
        // The inner block ends the wait cursor before a message box can appear.
        TWaitCursor wait;
        sheet = BuildSamplesSheet(request);
    }
    if (!sheet) {
        ShowMessage("Unable to generate preview!", "Error", MsgButtons::Ok, MsgIcon::Error);
        return;
    }
    ProgressText->clear();
    ProgressBar1->setValue(0);
    // The callback may be unset; the sheet then goes to the clipboard alone. It gets a plain
    // pointer to a sheet that is still owned here and is freed shortly after.
    if (PrintCallback) PrintCallback(2, sheet.get(), Layout.Resolution, Layout.Resolution);
    // copy() gives the clipboard pixels of its own, since the sheet is freed on the next line.
    SetClipboardImage(BitmapImage(*sheet).copy());
    sheet.reset();

    // Where no window can be raised there is nothing to bring forward.
    if (!IsHeadless()) {
        raise();
        activateWindow();
    }
    ShowMessage("Samples Printed.\rYou can retrieve the sample windows by\rloading the GMW file "
                "into the window list.",
                "Print GMA Samples", MsgButtons::Ok, MsgIcon::Information);
    accept();
}

// Returns the first free name, counting from 1, without creating the file. The folder must end in
// a separator, because the name is simply appended to it.
std::string NextSampleListName(const std::string& folder) {
    for (int n = 1;; ++n) {
        char name[32];
        // Pads to at least four digits: 7 gives GMW0007.GMW and 12345 gives GMW12345.GMW.
        std::snprintf(name, sizeof name, "GMW%.4d.GMW", n);
        const std::string path = folder + name;
        std::error_code ec;
        // symlink_status looks at a link itself, so a link whose target is gone still counts as a
        // taken name. The search ends at 99999, and that name is returned whatever the test says.
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec)) || n >= 99999)
            return path;
    }
}

// True means the sheet was made and the dialog accepted; saveList is called in that case alone.
// The sets are passed as pointers, so what they point to must stay alive until this returns.
bool RunSamplesWizard(const std::vector<const TGMASettings*>& sets, const std::string& gmwFileName,
                      const std::function<void(const std::string&)>& saveList) {
    if (!EnsureQtApplication()) return false;
    Tfprintwiz wizard;
    wizard.GmwFileName = gmwFileName;
    wizard.setWindowTitle(wizard.windowTitle() + " (" +
                          QFileInfo(QString::fromStdString(gmwFileName)).fileName() + ")");
    wizard.Windows = sets;
    wizard.WindowCount = int32_t(sets.size());
    // The constructor computed its layouts before the sets were assigned, so the layout has to be
    // worked out again here, after both Windows and WindowCount are set.
    wizard.dcalcClick();
    if (wizard.exec() != QDialog::Accepted) return false;
    if (saveList) saveList(gmwFileName);
    return true;
}

}  // namespace zk350
