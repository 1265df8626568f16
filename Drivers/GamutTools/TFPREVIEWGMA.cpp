// The soft-proof window's frame: opening and closing, the preview, the print
// modes and quick buttons, the status bar, the pages and the thumbnails.
#include "Drivers/GamutTools/TFPREVIEWGMA.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QToolButton>
#include <QHelpEvent>

#include "Drivers/Dialogs/SpeedButton1.h"
#include "Drivers/Gamut/IMAGE_PREVIEW.h"
#include "Drivers/Gamut/PreviewImage.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/GamutTools/GmaFiles.h"
#include "Drivers/GamutTools/SoftProofHooks.h"
#include "Drivers/GamutTools/SoftProofModel.h"
#include "Drivers/GamutTools/TFCOLORGRAPH.h"
#include "Drivers/GamutTools/TFGMAWINDOW.h"
#include "Platform/Bitmap.h"
#include "Platform/IniFile.h"
#include "Platform/PaintBox.h"
#include "Platform/QtApplication.h"
#include "Platform/ShortString.h"

namespace zk350 {

// Set by the constructor. The destructor clears it only while it still points to the window being
// destroyed.
TFPREVIEWGMA* FPREVIEWGMA = nullptr;

namespace {

// The pages start at x = 445 and end at 761, so the collapsed width cuts them off exactly and the
// open width shows them with a small margin.
constexpr int kOpenWidth = 766;
constexpr int kCollapsedWidth = 445;
constexpr int kClientHeight = 510;

// The print-mode list's rows, drawn by the window.
class TPrintModeDelegate : public QStyledItemDelegate {
public:
    // The window is also the Qt parent, so the delegate is deleted with it and window_ stays valid
    // for as long as rows are drawn.
    TPrintModeDelegate(TFPREVIEWGMA* window) : QStyledItemDelegate(window), window_(window) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        window_->COMBOGMADrawItem(*painter, option, index);
    }
    // The 16 extra pixels hold the 14 pixel icon and a gap; COMBOGMADrawItem starts the text at
    // the same offset.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width() + 16, 17};
    }

private:
    TFPREVIEWGMA* window_;
};

// The two icons of the list: 0 a print mode, 1 the set under edit.
QPixmap ListIcon(int n) {
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter g(&pixmap);
    g.setPen(QColor(0, 0, 128));
    g.setBrush(n == 1 ? QColor(255, 200, 0) : QColor(255, 255, 255));
    g.drawRect(1, 1, 11, 11);
    g.fillRect(3, 3, 4, 4, QColor(255, 0, 0));
    g.fillRect(7, 3, 4, 4, QColor(0, 160, 0));
    g.fillRect(3, 7, 8, 4, QColor(0, 0, 255));
    return pixmap;
}

}  // namespace

TSpeedButton1* MakeSoftProofButton(QWidget* parent, const char* name, const QString& caption, QRect at,
                                   const QString& hint) {
    auto* b = new TSpeedButton1(parent);
    b->setObjectName(name);
    b->SetCaption(caption);
    b->setGeometry(at);
    if (!hint.isEmpty()) b->setToolTip(hint);
    return b;
}

// BuildFrame has to come first: LoadPrintModes fills COMBOGMA and enables the quick buttons, and
// dhideClick uses dnone. The window starts collapsed, without its pages.
TFPREVIEWGMA::TFPREVIEWGMA(QWidget* parent) : QDialog(parent) {
    setObjectName("FPREVIEWGMA");
    setWindowTitle("Soft Proof Virtual Printout Window V1.0");
    setModal(true);
    FPREVIEWGMA = this;
    BuildFrame();
    SoftProofPreviewRepaint = [this] { RepaintPreview(); };
    // FormCreate.
    LoadPrintModes();
    dhideClick();
}

// done has normally freed the owned windows already; calling it here covers a window destroyed
// without being closed. The repaint hook captures this window and must not outlive it.
TFPREVIEWGMA::~TFPREVIEWGMA() {
    // FormDestroy.
    FreeOwnedWindows();
    ClearGMAWindows();
    SoftProofPreviewRepaint = nullptr;
    if (FPREVIEWGMA == this) FPREVIEWGMA = nullptr;
}

void TFPREVIEWGMA::BuildFrame() {
    resize(kOpenWidth, kClientHeight);

    labelgmadesc = new QLabel(this);
    labelgmadesc->setObjectName("labelgmadesc");
    labelgmadesc->setTextFormat(Qt::PlainText);
    labelgmadesc->setStyleSheet("color: rgb(128, 128, 128)");
    labelgmadesc->setGeometry(8, 4, 367, 16);

    p = new TBackedPaintBox(this);
    p->setObjectName("p");
    p->setGeometry(8, 22, 367, 375);
    // Without tracking, moves would arrive only while a button is held, and pMouseMove could not
    // change the cursor over the picture.
    p->setMouseTracking(true);
    p->installEventFilter(this);
    p->SetPaintRoutine([this](TGdiCanvas& c) { pPaint(c); });

    // Pages and frame commands in a column beside the preview.
    const int bx = 377, bw = 67;  // between the preview (to 375) and the pages (from 445)
    dcolor = MakeSoftProofButton(this, "dcolor", "VozudIZOZ", {bx, 22, bw, 24});
    dimage = MakeSoftProofButton(this, "dimage", "Image", {bx, 48, bw, 24});
    dadvanced = MakeSoftProofButton(this, "dadvanced", "Options", {bx, 74, bw, 24});
    // The hidden fourth member of the page buttons' group. dhideClick puts it down so that none of
    // the three visible buttons stands for an open page while the window is collapsed.
    dnone = MakeSoftProofButton(this, "dnone", "", {0, 0, 1, 1});
    dnone->hide();
    for (TSpeedButton1* b : {dcolor, dimage, dadvanced, dnone}) b->SetGroupIndex(1);
    DGRAB = MakeSoftProofButton(this, "DGRAB", "Add", {bx, 120, bw, 24},
                           "Add a GMA Window with the current settings");
    SpeedButton1 = MakeSoftProofButton(this, "SpeedButton1", "Original", {bx, 146, bw, 24},
                                  "Add a GMA Window of the original image");
    dshowwindowlist = MakeSoftProofButton(this, "dshowwindowlist", "List", {bx, 172, bw, 24},
                                     "Show the GMA Window list");
    dprintmini = MakeSoftProofButton(this, "dprintmini", "Print", {bx, 218, bw, 24},
                                "Print Thumbnail Preview: a 2 inch print of the current settings");

    Label1 = new QLabel("Preset Print Mode:", this);
    Label1->setGeometry(8, 404, 110, 20);
    COMBOGMA = new QComboBox(this);
    COMBOGMA->setObjectName("COMBOGMA");
    COMBOGMA->setGeometry(120, 402, 255, 22);
    COMBOGMA->setItemDelegate(new TPrintModeDelegate(this));
    if (auto* view = qobject_cast<QListView*>(COMBOGMA->view())) view->setUniformItemSizes(true);

    const char* quickHints[4] = {"Select Default GMA", "Select Accurate GMA", "Select Saturation GMA",
                                 "Select Photo GMA"};
    const char* quickCaptions[4] = {"Default", "Accurate", "Saturation", "Photo"};
    const char* quickNames[4] = {"dquick0", "dquick1", "dquick2", "dquick3"};
    // The index doubles as the rendering intent: button i asks dquick3Click for the print mode
    // with intent i, and LoadPrintModes enables the button by the same number. The buttons are 68
    // wide in steps of 70, at x = 8, 78, 148 and 218.
    for (int i = 0; i < 4; ++i) {
        dquick[i] = MakeSoftProofButton(this, quickNames[i], quickCaptions[i], {8 + 70 * i, 430, 68, 24},
                                   quickHints[i]);
        dquick[i]->setProperty("Tag", i);
    }

    Button1 = new QPushButton("Accept", this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    QFont bold = Button1->font();
    bold.setBold(true);
    Button1->setFont(bold);
    Button1->setGeometry(289, 460, 75, 26);
    Button2 = new QPushButton("Cancel", this);
    Button2->setObjectName("Button2");
    Button2->setGeometry(366, 460, 75, 26);
    // As an auto-default button, Cancel would take the Enter key from Accept whenever it had the
    // focus.
    Button2->setAutoDefault(false);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    const int panelWidths[3] = {180, 260, 50};
    for (int i = 0; i < 3; ++i) {
        StatusPanel[i] = new QLabel(StatusBar1);
        StatusPanel[i]->setTextFormat(Qt::PlainText);
        StatusPanel[i]->setMinimumWidth(panelWidths[i]);
        // The first two panels have equal minimum and maximum widths and so stay fixed; the third
        // takes the rest through its stretch of 1.
        if (i < 2) StatusPanel[i]->setMaximumWidth(panelWidths[i]);
        StatusBar1->addWidget(StatusPanel[i], i == 2 ? 1 : 0);
    }

    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName("PageControl1");
    PageControl1->setGeometry(445, 4, 316, 482);
    auto* colourPage = new QWidget;
    auto* imagePage = new QWidget;
    auto* optionsPage = new QWidget;
    BuildColourPage(colourPage);
    BuildImagePage(imagePage);
    BuildOptionsPage(optionsPage);
    // The order of these calls sets the page numbers that ShowPage uses: 0 colour, 1 image, 2
    // options. The stack becomes the owner of the pages, which were created without a parent.
    PageControl1->addWidget(colourPage);
    PageControl1->addWidget(imagePage);
    PageControl1->addWidget(optionsPage);

    // activated is emitted only for a choice by the user, so SetFirstItem can change the current
    // row from code without starting COMBOGMAClick. The commands connected here share the guard
    // Busy with the RunExclusive calls below.
    ConnectCommand(COMBOGMA, &QComboBox::activated, this, &TFPREVIEWGMA::COMBOGMAClick, "COMBOGMAClick", Busy);
    for (int i = 0; i < 4; ++i)
        ConnectCommand(dquick[i], &TSpeedButton1::clicked, this, [i](TFPREVIEWGMA* w) { w->dquick3Click(i); },
                       "dquick3Click", Busy);
    ConnectCommand(DGRAB, &TSpeedButton1::clicked, this, &TFPREVIEWGMA::DGRABClick, "DGRABClick", Busy);
    ConnectCommand(SpeedButton1, &TSpeedButton1::clicked, this, &TFPREVIEWGMA::SpeedButton1Click,
                   "SpeedButton1Click", Busy);
    ConnectCommand(dshowwindowlist, &TSpeedButton1::clicked, this, &TFPREVIEWGMA::dshowwindowlistClick,
                   "dshowwindowlistClick", Busy);
    ConnectCommand(dimage, &TSpeedButton1::clicked, this, &TFPREVIEWGMA::dimageClick, "dimageClick", Busy);
    ConnectCommand(dcolor, &TSpeedButton1::clicked, this, &TFPREVIEWGMA::dcolorClick, "dcolorClick", Busy);
    ConnectCommand(dadvanced, &TSpeedButton1::clicked, this, &TFPREVIEWGMA::dadvancedClick,
                   "dadvancedClick", Busy);
    // These three buttons are not created in this method, so the page builders have to run before
    // they are connected.
    for (TSpeedButton1* b : {dhide, SpeedButton2, SpeedButton3})
        ConnectCommand(b, &TSpeedButton1::clicked, this, &TFPREVIEWGMA::dhideClick, "dhideClick", Busy);
    ConnectCommand(dprintmini, &TSpeedButton1::clicked, this, &TFPREVIEWGMA::dprintminiClick,
                   "dprintminiClick", Busy);
    ConnectCommand(Button1, &QPushButton::clicked, this, &TFPREVIEWGMA::Button1Click, "Button1Click", Busy);
    ConnectCommand(Button2, &QPushButton::clicked, this, &TFPREVIEWGMA::Button2Click, "Button2Click", Busy);
}

// The status bar is in no layout and must be placed at each resize. Qt delivers the resize of a
// hidden window only when it is shown, so the call at the start of BuildFrame arrives here after
// StatusBar1 exists.
void TFPREVIEWGMA::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int h = StatusBar1->sizeHint().height();
    StatusBar1->setGeometry(0, height() - h, width(), h);
}

void TFPREVIEWGMA::SetSwatch(QFrame* swatch, QColor colour) {
    QPalette pal = swatch->palette();
    pal.setColor(QPalette::Window, colour);
    swatch->setPalette(pal);
    // A child widget does not paint its Window colour by itself; without this the swatch would
    // show its parent's background.
    swatch->setAutoFillBackground(true);
    swatch->update();
}

void TFPREVIEWGMA::FormShow() {
    StatusPanel[1]->setText(QString::fromStdString("Profile: " + FileNamePart(ProfileFileName)));
}

void TFPREVIEWGMA::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Qt sends a show event each time the window is shown again; FormShow runs for the first one
    // only.
    if (!shown_) {
        shown_ = true;
        RunHandler("FormShow", [this] { FormShow(); });
    }
}

// Row 0 is reserved for the set under edit, and the print modes of the profile follow from row 1.
// It first holds the "Select Print Mode..." prompt, which the name of a loaded set then replaces.
void TFPREVIEWGMA::SetFirstItem(const QString& text) {
    if (COMBOGMA->count() == 0) COMBOGMA->addItem(text);
    COMBOGMA->setItemText(0, text);
    COMBOGMA->setCurrentIndex(0);
}

// Makes the set the one under edit, with LoadedGMA as a second copy of its state at loading, and
// then brings the controls, colour patches and preview in line with it. CurrentGMA must be
// assigned first, because the later steps read it.
void TFPREVIEWGMA::SetGMA(const TGMASettings& set, bool disableAdd) {
    CurrentGMA = set;
    LoadedGMA = CurrentGMA;
    const QString desc = QString::fromStdString(ReadShortString(CurrentGMA.Desc));
    SetFirstItem(desc);
    ShowAdjustments();
    SelectColor(shapergbColour_);
    DrawPatches();
    RefreshPreview();
    labelgmadesc->setText(desc);
    // Has to follow RefreshPreview, which enables DGRAB again. A set that comes from a thumbnail
    // is in the list already.
    if (disableAdd) DGRAB->setEnabled(false);
    RepaintPreview();
}

void TFPREVIEWGMA::SetGMA(const TGMASettings& set) {
    // A thumbnail's click: commands wait until the window has taken the set.
    Busy.RunExclusive("SetGMA", [&] { SetGMA(set, true); });
}

// Runs the handler under the same guard as the window's own buttons, as PrintSamples does.
void TFPREVIEWGMA::AddAll() { Busy.RunExclusive("DADDALLClick", [this] { DADDALLClick(); }); }

void TFPREVIEWGMA::PrintSamples() { Busy.RunExclusive("DPRINTClick", [this] { DPRINTClick(); }); }

void TFPREVIEWGMA::BringToFront() {
    raise();
    activateWindow();
}

void TFPREVIEWGMA::LoadPrintModes() {
    COMBOGMA->clear();
    // Starts at 1: the Default button is left alone, while the other three wait for a print mode
    // with their intent.
    for (int i = 1; i < 4; ++i) dquick[i]->setEnabled(false);
    COMBOGMA->addItem("Select Print Mode...");
    std::vector<TPrintMode> modes;
    try {
        const TBigIniFile ini(ProfileFileName);
        modes = ReadPrintModes(ini);
    } catch (const std::exception&) {
        // A profile that cannot be read has no print modes.
    }
    for (const TPrintMode& m : modes) {
        COMBOGMA->addItem(QString::fromStdString(m.Desc));
        // A mode with intent 2 enables dquick[2], "Saturation". A mode with an intent outside 1 to
        // 3 is listed but enables no button.
        if (m.Intent >= 1 && m.Intent <= 3) dquick[m.Intent]->setEnabled(true);
    }
    COMBOGMA->setCurrentIndex(0);
}

// Loads one section of the profile as the set under edit. Both ways of choosing a print mode, the
// list and the quick buttons, end here. If the section cannot be read, the exception leaves before
// the first step that changes a control.
void TFPREVIEWGMA::TakeSection(const std::string& section) {
    const TBigIniFile ini(ProfileFileName);
    // Read aside: a damaged section leaves set, sliders and preview as they were.
    LoadGMASection(CurrentGMA, section, ini);
    LoadedGMA = CurrentGMA;
    ShowAdjustments();
    RefreshPreview();
    RepaintPreview();
    SelectColor(shapergbColour_);
    DrawPatches();
    SetFirstItem(QString::fromStdString(ReadShortString(CurrentGMA.Desc)));
}

// Looks the mode up by its text, not its row. Choosing row 0 therefore finds nothing while it
// shows the prompt, but loads the mode afresh, dropping the edits, when it shows the name of a
// mode in the profile. The inner block ends the use of the ini file before TakeSection opens it
// again.
void TFPREVIEWGMA::COMBOGMAClick(int index) {
    const std::string text = COMBOGMA->itemText(index).toStdString();
    std::string section;
    {
        const TBigIniFile ini(ProfileFileName);
        section = PrintModeSectionByDesc(ini, text);
    }
    if (section.empty()) return;
    TakeSection(section);
}

void TFPREVIEWGMA::dquick3Click(int tag) {
    std::string section;
    {
        const TBigIniFile ini(ProfileFileName);
        section = PrintModeSectionByIntent(ini, tag);
    }
    // Without a print mode of this intent the set under edit stays as it is.
    if (section.empty()) return;
    TakeSection(section);
}

void TFPREVIEWGMA::COMBOGMADrawItem(QPainter& painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) {
    const QRect r = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    painter.fillRect(r, selected ? option.palette.highlight() : option.palette.base());
    const int row = index.row();
    // Centres the 14 pixel icon in the row: with a height of 17 it starts 1 pixel down.
    painter.drawPixmap(r.left(), r.top() + (r.height() - 14) / 2, ListIcon(row == 0 ? 1 : 0));
    QColor text = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    if (row == 0) text = selected ? QColor(255, 255, 255) : QColor(128, 128, 128);
    painter.setPen(text);
    painter.drawText(QRect(r.left() + 16, r.top() + 2, r.width() - 16, r.height() - 2),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, index.data().toString());
    // The line that separates the set under edit from the print modes is drawn only while the list
    // is open.
    if (row == 0 && COMBOGMA->view()->isVisible()) {
        painter.setPen(option.palette.color(QPalette::Text));
        painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    }
}

// Brings the buttons, palette and status text in line with CurrentGMA after it has changed. It
// does not redraw the preview: callers follow it with RepaintPreview.
void TFPREVIEWGMA::RefreshPreview() {
    const bool pages = CurrentGMA.Method != 2;
    dimage->setEnabled(pages);
    dcolor->setEnabled(pages);
    // With method 2 the colour and image pages are not available, so the window collapses, even if
    // the options page was open.
    if (!dimage->isEnabled()) dhideClick();
    RemapPalette();
    // A changed set may be added to the list again; DGRABClick turns the button off after each
    // thumbnail.
    DGRAB->setEnabled(true);
    StatusPanel[0]->setText(QString::fromStdString(IntentStatusText(CurrentGMA.RenderingIntent)));
}

void TFPREVIEWGMA::RepaintPreview() { p->Repaint(); }

// The top left corner of the picture centred in p. Painting and mouse handling share it, so a
// click hits the pixel that is seen there. In the 367 x 375 box a 300 x 200 picture starts at (33,
// 87); a picture larger than the box gets a negative origin and is cropped on both sides.
QPoint TFPREVIEWGMA::PreviewOrigin() const {
    return {(p->width() - PreviewIndexImage.Width) / 2, (p->height() - PreviewIndexImage.Height) / 2};
}

void TFPREVIEWGMA::pPaint(TGdiCanvas& canvas) {
    canvas.SetBrush(palette().color(QPalette::Window));
    canvas.FillRect(0, 0, canvas.Width(), canvas.Height());
    const BitmapPtr bitmap = RenderPreviewBitmap(0, 0);
    // Without a bitmap only the cleared background remains.
    if (!bitmap) return;
    const QPoint at = PreviewOrigin();
    const int w = bitmap->Width, h = bitmap->Height;
    canvas.SetBrush(QColor(226, 226, 226));  // the colour of Shape2
    // Two strips, 6 pixels wide and shifted by 6, form a shadow to the right of the picture and
    // below it.
    canvas.FillRect(at.x() + w, at.y() + 6, at.x() + w + 6, at.y() + 6 + h);
    canvas.FillRect(at.x() + 6, at.y() + h, at.x() + 6 + w, at.y() + h + 6);
    QPainter g(&canvas.Image());
    g.drawImage(at, BitmapImage(*bitmap));
}

// Selects the colour of the clicked pixel through its palette index. Clicks beside the picture are
// ignored, as is a palette with fewer than two entries.
void TFPREVIEWGMA::pMouseDown(QPoint at) {
    if (PreviewPalette.size() < 2) return;
    const QPoint origin = PreviewOrigin();
    const int x = at.x() - origin.x(), y = at.y() - origin.y();
    if (x < 0 || y < 0 || x >= PreviewIndexImage.Width || y >= PreviewIndexImage.Height) return;
    const int32_t index = PreviewIndexImage.Index[size_t(y) * PreviewIndexImage.Width + x];
    const int32_t n = static_cast<int32_t>(PreviewPalette.size());
    // Wraps any index into the palette. The remainder of a negative number is negative in C++,
    // hence the added n: with 256 entries, -1 gives entry 255 and 260 gives entry 4.
    const TPaletteEntry& e = PreviewPalette[size_t(((index % n) + n) % n)];
    SelectColor(QColor(e.Red, e.Green, e.Blue));
    DrawPatches();
}

void TFPREVIEWGMA::pMouseMove(QPoint at) {
    const QPoint origin = PreviewOrigin();
    const int x = at.x() - origin.x(), y = at.y() - origin.y();
    const bool over = x >= 0 && y >= 0 && x < PreviewIndexImage.Width && y < PreviewIndexImage.Height;
    p->setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Gives the mouse events of the watched widgets to their handlers. Presses change the selection
// and so run under Busy; a move over p only sets the cursor and runs as a plain handler. Mouse
// events then go on to the base class, so the widget still receives them.
bool TFPREVIEWGMA::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove) {
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const bool press = event->type() == QEvent::MouseButtonPress;
        if (watched == p) {
            if (press)
                Busy.RunExclusive("pMouseDown", [&] { pMouseDown(at); });
            else
                RunHandler("pMouseMove", [&] { pMouseMove(at); });
        } else if (press && watched == P1) {
            Busy.RunExclusive("P1MouseDown", [&] { P1MouseDown(at); });
        } else if (press && (watched == P3 || watched == P4)) {
            Busy.RunExclusive("P3MouseDown", [&] { P3MouseDown(at); });
        }
    } else if (event->type() == QEvent::ToolTip && watched == P3) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString text = HueBarHint(help->pos().x());
        // An empty rectangle: the hint follows the mouse from cell to cell.
        QToolTip::showText(help->globalPos(), text, P3, QRect());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFPREVIEWGMA::ShowPage(int page) {
    PageControl1->setCurrentIndex(page);
    // 500 lies between the collapsed width (445) and the open one (766), so this holds only for a
    // collapsed window. Changing pages in an open window leaves it where the user put it.
    if (width() < 500) {
        const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                              : QRect(0, 0, 1600, 1000);
        const int top = y();
        resize(kOpenWidth, height());
        // Centres across the screen and keeps the height it had. Without a frame, a 1600 wide
        // screen puts the left edge at (1600 - 766) / 2 = 417. The width is read after the resize
        // for this reason.
        move(screen.left() + (screen.width() - frameGeometry().width()) / 2, top);
    }
    TSpeedButton1* buttons[3] = {dcolor, dimage, dadvanced};
    // Needed when a page is opened from code, where no click has put its button down.
    buttons[page]->SetDown(true);
    P8->Repaint();
}

void TFPREVIEWGMA::dcolorClick() { ShowPage(0); }
void TFPREVIEWGMA::dimageClick() { ShowPage(1); }
void TFPREVIEWGMA::dadvancedClick() { ShowPage(2); }

// Collapses the window by its width alone: the stack is not hidden and keeps its current page. The
// window is centred again at its new width.
void TFPREVIEWGMA::dhideClick() {
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                          : QRect(0, 0, 1600, 1000);
    const int top = y();
    resize(kCollapsedWidth, height());
    move(screen.left() + (screen.width() - frameGeometry().width()) / 2, top);
    dnone->SetDown(true);
}

// Returns null when no list could be created; callers must then stop, because AddThumbnail uses
// list_ without a check.
TFWINDOWHOLDER* TFPREVIEWGMA::ShowWindowList() {
    dshowwindowlistClick();
    return list_;
}

void TFPREVIEWGMA::dshowwindowlistClick() {
    // The list is created on first use and kept until FreeOwnedWindows deletes it.
    if (!list_) list_ = CreateGMAWindowList(this, this);
    if (!list_) return;
    list_->show();
    list_->UpdateList();
}

// Needs an existing list, so ShowWindowList has to come first. The thumbnail starts small, and one
// that is not editable has its "Edit" button disabled.
void TFPREVIEWGMA::AddThumbnail(const QImage& picture, const TGMASettings& set, bool editable) {
    TFGMAWINDOW* w = list_->AddGMAWindow(picture, set);
    w->SetSmall(true);
    if (!editable) w->SpeedButton1->setEnabled(false);
}

namespace {
QImage PreviewPicture() {
    const BitmapPtr bitmap = RenderPreviewBitmap(0, 0);
    // The thumbnail's constructor accepts a null picture and shows a grey block instead.
    if (!bitmap) return {};
    return BitmapImage(*bitmap).convertToFormat(QImage::Format_RGB32);
}
}  // namespace

// Adds the set under edit as a thumbnail. CurrentGMA itself takes the numbered name, cut to 40
// characters, so the thumbnail's copy carries the same description.
void TFPREVIEWGMA::DGRABClick() {
    if (!ShowWindowList()) return;
    const QImage picture = PreviewPicture();
    const std::string desc =
        NumberedName(ReadShortString(CurrentGMA.Desc), static_cast<int>(GMAWindows.size())).substr(0, 40);
    WriteShortString(CurrentGMA.Desc, desc);
    AddThumbnail(picture, CurrentGMA, true);
    // Stays off until RefreshPreview runs again, which keeps the same unchanged set from being
    // added twice.
    DGRAB->setEnabled(false);
}

void TFPREVIEWGMA::SpeedButton1Click() {
    if (!ShowWindowList()) return;
    // The picture has to be rendered without the mapping. RemapPalette then restores the mapping
    // of CurrentGMA, which the preview needs for its next repaint.
    ResetPaletteMapping();
    const QImage picture = PreviewPicture();
    RemapPalette();
    TGMASettings original = CurrentGMA;
    // A negative method marks the copy as unmapped, and TFGMAWINDOW::Caption tests for it.
    // CurrentGMA keeps its own method.
    original.Method = -1;
    // Its caption survives a window file, and a sample tile is named as it is rendered.
    WriteShortString(original.Desc, "Original");
    AddThumbnail(picture, original, false);
    DGRAB->setEnabled(false);
}

void TFPREVIEWGMA::Button1Click() { done(QDialog::Accepted); }
void TFPREVIEWGMA::Button2Click() { done(QDialog::Rejected); }

void TFPREVIEWGMA::keyPressEvent(QKeyEvent* event) {
    // Esc does nothing here: closing would destroy every GMA window.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

void TFPREVIEWGMA::closeEvent(QCloseEvent* event) {
    // Closing leads through reject to done, which deletes the graph and the list; a command still
    // running could be using them.
    if (Busy.Busy()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Runs from done and again from the destructor, so data() must give null once an object is gone;
// deleting null does nothing.
void TFPREVIEWGMA::FreeOwnedWindows() {
    delete graph_.data();
    delete list_.data();
}

void TFPREVIEWGMA::done(int result) {
    // FormClose: the graph, the list and with it every GMA window go.
    FreeOwnedWindows();
    QDialog::done(result);
}

// Edits the caller's set in a modal window and writes it back only on Accept. The result is false,
// with the set untouched, after Cancel, without a Qt application or without a picture to show.
bool ShowSoftProof(TGMASettings& set) {
    if (!EnsureQtApplication()) return false;
    // With no preview picture loaded, the test chart takes its place; the next check catches the
    // case where that gave no image or palette either.
    if (PreviewIndexImage.Index.empty()) {
        const BitmapPtr chart = MakeTestChart();
        SetPreviewImage(chart.get());
    }
    if (PreviewIndexImage.Index.empty() || PreviewPalette.empty()) return false;
    TFPREVIEWGMA window;
    // The set is not in the list yet, so "Add" stays enabled.
    window.SetGMA(set, false);
    const bool accepted = window.exec() == QDialog::Accepted;
    if (accepted) set = CurrentGMA;
    return accepted;
}

}  // namespace zk350
