/*
 * Runs a window that shows thumbnails of the preview, each rendered under its own gamut mapping
 * settings, and saves and reopens that set as a .gmw file. The thumbnails sit in GMAWindows, a
 * list at namespace level that the window's methods and the free functions share; its order drives
 * tiling, cascading and saving. To make a picture, the code puts a set into CurrentGMA, remaps the
 * palette and renders, while a scope guard puts the earlier state back. A click on a thumbnail
 * hands its settings to the owner. Code that empties the list must call UpdateList afterwards,
 * because the free functions leave the item count and the buttons as they were.
 */
#include "Drivers/GamutTools/TFWINDOWHOLDER.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

#include "Drivers/Gamut/IMAGE_PREVIEW.h"
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/GamutTools/GmaFiles.h"
#include "Drivers/GamutTools/GmaWindowsRecord.h"
#include "Drivers/GamutTools/TFGMAWINDOW.h"
#include "Platform/Bitmap.h"
#include "Platform/MessageBox.h"
#include "Platform/Paths.h"
#include "Platform/QtApplication.h"
#include "Platform/WaitCursor.h"

namespace zk350 {

// Holds plain pointers, oldest first. A window leaves the list either by being popped here before
// its delete, or through the destroyed handler that AddGMAWindow connects.
std::vector<TFGMAWINDOW*> GMAWindows;

size_t GMAWindowCount() { return GMAWindows.size(); }

// Deletes from the newest end until count windows remain: with five windows and a count of 3, the
// fifth goes, then the fourth. A count at or above the present size changes nothing.
void FreeGMAWindowsBeyond(size_t count) {
    while (GMAWindows.size() > count) {
        TFGMAWINDOW* last = GMAWindows.back();
        // The pop must come before the delete. Deleting fires the destroyed handler, which erases
        // the pointer from this same list; a pop after that would drop a second window that was
        // never deleted, or act on an empty list.
        GMAWindows.pop_back();
        delete last;
    }
}

// Pops before it deletes, for the same reason as FreeGMAWindowsBeyond. The size is tested afresh
// on each pass, so the destroyed handler may touch the list in between.
void ClearGMAWindows() {
    while (!GMAWindows.empty()) {
        TFGMAWINDOW* last = GMAWindows.back();
        GMAWindows.pop_back();
        delete last;
    }
}

namespace {

// The text before the bar is what the user reads, the part after it the file pattern. The open and
// save dialogs share it.
constexpr const char* kGmwFilter = "Gamut Mapping Windows (*.gmw)|*.gmw";

enum class Glyph { Clear, Open, Save, AddAll, Edit, Print, Tile, Cascade, Large, Small };

// The toolbar's 32 x 32 pictures.
QIcon ToolIcon(Glyph glyph) {
    QPixmap pixmap(32, 32);
    // A new pixmap has undefined contents, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    const QColor fill(120, 160, 220);
    // Outlines with whatever pen is set at the time of the call, so the cases below draw their
    // boxes first and change the pen afterwards.
    auto box = [&](int x, int y, int w, int h) {
        p.fillRect(x, y, w, h, fill);
        p.drawRect(x, y, w, h);
    };
    switch (glyph) {
        case Glyph::Clear:
            box(6, 6, 20, 20);
            p.setPen(QPen(QColor(200, 0, 0), 3));
            p.drawLine(8, 8, 24, 24);
            p.drawLine(24, 8, 8, 24);
            break;
        case Glyph::Open:
            p.fillRect(4, 10, 24, 16, QColor(230, 200, 90));
            p.drawRect(4, 10, 24, 16);
            p.drawLine(4, 10, 10, 6);
            p.drawLine(10, 6, 16, 10);
            break;
        case Glyph::Save:
            box(5, 5, 22, 22);
            p.fillRect(10, 5, 12, 8, Qt::white);
            p.fillRect(9, 18, 14, 9, QColor(60, 60, 60));
            break;
        // Three boxes leave the lower right cell free, and the plus fills it: both strokes run
        // from 17 to 29 and cross at 23, 23.
        case Glyph::AddAll:
            box(3, 3, 12, 12);
            box(17, 3, 12, 12);
            box(3, 17, 12, 12);
            p.setPen(QPen(QColor(0, 140, 0), 3));
            p.drawLine(23, 17, 23, 29);
            p.drawLine(17, 23, 29, 23);
            break;
        case Glyph::Edit:
            box(4, 8, 18, 18);
            p.setPen(QPen(QColor(160, 80, 0), 4));
            p.drawLine(14, 20, 28, 4);
            break;
        // Drawing order matters here: the lower sheet starts at y 22, inside the body that spans
        // 14 to 24, so it has to be painted after the body to lie on top.
        case Glyph::Print:
            p.fillRect(9, 4, 14, 10, Qt::white);
            p.drawRect(9, 4, 14, 10);
            box(4, 14, 24, 10);
            p.fillRect(9, 22, 14, 6, Qt::white);
            p.drawRect(9, 22, 14, 6);
            break;
        case Glyph::Tile:
            box(3, 3, 12, 12);
            box(17, 3, 12, 12);
            box(3, 17, 12, 12);
            box(17, 17, 12, 12);
            break;
        case Glyph::Cascade:
            box(3, 3, 16, 14);
            box(8, 8, 16, 14);
            box(13, 13, 16, 14);
            break;
        case Glyph::Large: box(3, 3, 26, 26); break;
        case Glyph::Small:
            box(3, 3, 8, 8);
            box(13, 3, 8, 8);
            box(3, 13, 8, 8);
            break;
    }
    return QIcon(pixmap);
}

// The picture of the preview as the set shows it now.
QImage RenderedPicture() {
    const BitmapPtr bitmap = RenderPreviewBitmap(0, 0);
    // Without a bitmap the result is a null QImage, which the callers pass on to the thumbnail
    // unchecked.
    if (!bitmap) return {};
    return BitmapImage(*bitmap).convertToFormat(QImage::Format_RGB32);
}

// Puts CurrentGMA and the palette back at the end of a scope, whatever happens.
class TCurrentGMAGuard {
public:
    // Takes the copies before the scope changes anything, so the guard must be declared ahead of
    // the first assignment to CurrentGMA.
    TCurrentGMAGuard() : saved_(CurrentGMA), lcMap_(LCMapEnabled) {}
    ~TCurrentGMAGuard() {
        CurrentGMA = saved_;
        LCMapEnabled = lcMap_;
        // The palette is rebuilt from the restored settings, so this follows both assignments. A
        // destructor that lets an exception out ends the program, hence the catch that swallows
        // it.
        try {
            RemapPalette();
        } catch (...) {
        }
    }
    // A copy would restore the state a second time, at the end of some other scope.
    TCurrentGMAGuard(const TCurrentGMAGuard&) = delete;
    TCurrentGMAGuard& operator=(const TCurrentGMAGuard&) = delete;

private:
    TGMASettings saved_;
    bool lcMap_;
};

}  // namespace

TFWINDOWHOLDER::TFWINDOWHOLDER(QWidget* parent, TGmaListOwner* owner)
    : QMainWindow(parent, Qt::Window), owner_(owner) {
    setObjectName("FWINDOWHOLDER");
    setWindowTitle("GMA Window List");
    // Panel1 does not exist yet. Qt holds back the resize event of a window that has not been
    // shown, so resizeEvent and its Tile call come only after construction.
    resize(447, 404);

    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName("ToolBar1");
    toolbar->setMovable(false);
    toolbar->setIconSize(QSize(32, 32));
    addToolBar(toolbar);
    auto tool = [&](const char* name, const char* hint, Glyph glyph) {
        auto* b = new QToolButton(toolbar);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setIcon(ToolIcon(glyph));
        b->setIconSize(QSize(32, 32));
        b->setFixedSize(39, 38);
        b->setAutoRaise(true);
        toolbar->addWidget(b);
        return b;
    };
    tooldelete = tool("tooldelete", "Clear All Windows", Glyph::Clear);
    toolload = tool("toolload", "Open Window List", Glyph::Open);
    toolsave = tool("toolsave", "Save Current Windows", Glyph::Save);
    toolbar->addSeparator();
    toolall = tool("toolall", "Add all Presets", Glyph::AddAll);
    tooledit = tool("tooledit", "Edit Current", Glyph::Edit);
    tooledit->setText("Edit");
    toolprint = tool("toolprint", "Print Samples", Glyph::Print);
    toolbar->addSeparator();
    tooltile = tool("tooltile", "Tile Windows", Glyph::Tile);
    toolcascade = tool("toolcascade", "Cascade Windows", Glyph::Cascade);
    toolbig = tool("toolbig", "Large Windows", Glyph::Large);
    toolsmall = tool("toolsmall", "Small Windows", Glyph::Small);

    QMenu* file = menuBar()->addMenu("&File");
    QMenu* windows = menuBar()->addMenu("&Windows");
    // The handler is a generic parameter because it is a pointer to a member function. The name
    // serves both as the object name and as the label given to ConnectCommand.
    auto item = [&](QMenu* menu, const char* caption, auto handler, const char* name) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        ConnectCommand(a, &QAction::triggered, this, handler, name, Busy);
        return a;
    };
    item(file, "Open List of Window", &TFWINDOWHOLDER::toolloadClick, "OpenListofWindow1Click");
    item(file, "Save Current Windows", &TFWINDOWHOLDER::toolsaveClick, "SaveCurrentWindows1Click");
    item(file, "Close All Windows", &TFWINDOWHOLDER::tooldeleteClick, "CloseAllWindows1Click");
    item(file, "Print Samples", &TFWINDOWHOLDER::toolprintClick, "PrintSamples1Click");
    file->addSeparator();
    item(file, "Close List", &TFWINDOWHOLDER::CloseListClick, "CloseList1Click");
    item(windows, "Tile Windows", &TFWINDOWHOLDER::Tile, "TileWindows1Click");
    item(windows, "Cascade Windows", &TFWINDOWHOLDER::Cascade, "CascadeWindows1Click");
    item(windows, "Small Windows", &TFWINDOWHOLDER::SmallWindows, "SmallWindows1Click");
    item(windows, "Large Windows", &TFWINDOWHOLDER::LargeWindows, "LargeWindows1Click");

    // The buttons run the same methods as the matching menu items and pass the same Busy, but
    // under names of their own.
    ConnectCommand(tooldelete, &QToolButton::clicked, this, &TFWINDOWHOLDER::tooldeleteClick, "tooldeleteClick", Busy);
    ConnectCommand(toolload, &QToolButton::clicked, this, &TFWINDOWHOLDER::toolloadClick, "toolloadClick", Busy);
    ConnectCommand(toolsave, &QToolButton::clicked, this, &TFWINDOWHOLDER::toolsaveClick, "toolsaveClick", Busy);
    ConnectCommand(toolall, &QToolButton::clicked, this, &TFWINDOWHOLDER::toolallClick, "toolallClick", Busy);
    ConnectCommand(tooledit, &QToolButton::clicked, this, &TFWINDOWHOLDER::tooleditClick, "tooleditClick", Busy);
    ConnectCommand(toolprint, &QToolButton::clicked, this, &TFWINDOWHOLDER::toolprintClick, "toolprintClick", Busy);
    ConnectCommand(tooltile, &QToolButton::clicked, this, &TFWINDOWHOLDER::Tile, "tooltileClick", Busy);
    ConnectCommand(toolcascade, &QToolButton::clicked, this, &TFWINDOWHOLDER::Cascade, "toolcascadeClick", Busy);
    ConnectCommand(toolbig, &QToolButton::clicked, this, &TFWINDOWHOLDER::LargeWindows, "toolbigClick", Busy);
    ConnectCommand(toolsmall, &QToolButton::clicked, this, &TFWINDOWHOLDER::SmallWindows, "toolsmallClick", Busy);

    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setAutoFillBackground(true);
    QPalette grey = Panel1->palette();
    grey.setColor(QPalette::Window, QColor(230, 230, 230));
    Panel1->setPalette(grey);
    setCentralWidget(Panel1);

    StatusPanel0 = new QLabel(this);
    StatusPanel0->setObjectName("StatusPanel0");
    StatusPanel0->setMinimumWidth(90);
    StatusPanel1 = new QLabel(this);
    StatusPanel1->setObjectName("StatusPanel1");
    // Captions are shown letter for letter; by default a QLabel may take text that looks like
    // markup for rich text.
    StatusPanel1->setTextFormat(Qt::PlainText);
    statusBar()->setObjectName("StatusBar1");
    statusBar()->addWidget(StatusPanel0);
    statusBar()->addWidget(StatusPanel1, 1);
    StatusPanel0->setText("Items: 0");
    UpdateList();

    // Centres the window on the area free of task bars. For an area of 1920 x 1040 at 0, 0 the
    // centres are 959, 519 and 223, 201, so the window moves to 736, 318. With no screen it stays
    // where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TFWINDOWHOLDER::~TFWINDOWHOLDER() {
    // The thumbnails go before Qt frees the panel's children.
    ClearGMAWindows();
}

void TFWINDOWHOLDER::UpdateList() {
    // Each call works out a new offset from the old one, so this is more than a refresh of the
    // display: an extra call can shift where the next thumbnail lands.
    NextOffset = NextOffsetAfterAdd(NextOffset, static_cast<int>(GMAWindows.size()), width());
    StatusPanel0->setText("Items: " + QString::number(GMAWindows.size()));
    const bool any = !GMAWindows.empty();
    toolload->setEnabled(any);
    toolsave->setEnabled(any);
}

TFGMAWINDOW* TFWINDOWHOLDER::AddGMAWindow(const QImage& picture, const TGMASettings& set) {
    auto* window = new TFGMAWINDOW(this, Panel1, picture, set);
    GMAWindows.push_back(window);
    // Covers thumbnails that are destroyed by some route other than the two free functions. By the
    // time destroyed is emitted the TFGMAWINDOW part is gone, so the handler only compares the
    // pointer and never uses the object.
    connect(window, &QObject::destroyed, this, [window] {
        GMAWindows.erase(std::remove(GMAWindows.begin(), GMAWindows.end(), window), GMAWindows.end());
    });
    // Comes after the push and before the move: the count must include the new window, and the
    // move uses the offset computed here.
    UpdateList();
    window->move(NextOffset, NextOffset);
    // A child widget created under a parent that is already visible stays hidden until it is shown
    // explicitly.
    window->show();
    window->raise();
    return window;
}

TFGMAWINDOW* TFWINDOWHOLDER::AddRenderedGMAWindow(const TGMASettings& set) {
    QImage picture;
    {
        // The inner scope ends before the thumbnail is added, so AddGMAWindow runs with the user's
        // own settings and palette back in place, and they also return if rendering throws.
        TCurrentGMAGuard restore;
        CurrentGMA = set;
        RemapPalette();
        picture = RenderedPicture();
    }
    return AddGMAWindow(picture, set);
}

namespace {
std::vector<TFGMAWINDOW*> VisibleWindows() {
    std::vector<TFGMAWINDOW*> out;
    for (TFGMAWINDOW* w : GMAWindows)
        if (!w->isHidden()) out.push_back(w);
    return out;
}
}  // namespace

void TFWINDOWHOLDER::Tile() {
    const std::vector<TFGMAWINDOW*> shown = VisibleWindows();
    std::vector<TLayoutSize> sizes;
    for (TFGMAWINDOW* w : shown) sizes.push_back({w->width(), w->height()});
    // Sizes, positions and windows are matched by index, so TilePositions has to return one point
    // for each size given.
    const std::vector<TLayoutPoint> at = TilePositions(Panel1->width(), sizes);
    for (size_t i = 0; i < shown.size(); ++i) shown[i]->move(at[i].X, at[i].Y);
    // The next thumbnail added starts its offset from 0 again instead of carrying on from before
    // the new layout.
    NextOffset = 0;
}

void TFWINDOWHOLDER::Cascade() {
    const std::vector<TFGMAWINDOW*> shown = VisibleWindows();
    const std::vector<TLayoutPoint> at = CascadePositions(static_cast<int>(shown.size()));
    for (size_t i = 0; i < shown.size(); ++i) {
        shown[i]->move(at[i].X, at[i].Y);
        // Raising in list order leaves the newest window on top of the pile.
        shown[i]->raise();
    }
    NextOffset = 0;
}

void TFWINDOWHOLDER::SmallWindows() {
    for (TFGMAWINDOW* w : GMAWindows)
        if (!w->Small()) w->SetSmall(true);
    // Tiling follows the size change because it reads each window's width and height. Hidden
    // windows change size too but are not placed.
    Tile();
}

void TFWINDOWHOLDER::LargeWindows() {
    for (TFGMAWINDOW* w : GMAWindows)
        if (w->Small()) w->SetSmall(false);
    Tile();
}

void TFWINDOWHOLDER::tooldeleteClick() {
    if (GMAWindows.empty()) {
        ShowMessage("No Windows to Close!");
        return;
    }
    // A box closed without an answer keeps the windows, as No does.
    if (!Confirm("Are you sure you want to close current windows?")) return;
    ClearGMAWindows();
    UpdateList();
}

void TFWINDOWHOLDER::SaveGMAWindows(const std::string& fileName) {
    std::vector<TGMASettings> sets;
    // Hidden thumbnails are left out of the file. Only settings are stored; the pictures are
    // rendered again on opening.
    for (TFGMAWINDOW* w : VisibleWindows()) sets.push_back(w->GMA);
    WriteGMAWindowFile(fileName, sets, ProfileFileName);
}

void TFWINDOWHOLDER::OpenGMAWindows(const std::string& fileName) {
    const TGmaFileHeader header = ReadGMAFileHeader(fileName);
    if (header.Count <= 0) {
        ShowMessage(kNoGmaWindowsText, "", MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    // A different profile only brings up a message; loading then goes on.
    if (!SameProfileName(header.ProfileName, ProfileFileName))
        ShowMessage(OtherProfileWindowsText(header.ProfileName, ProfileFileName), "", MsgButtons::Ok,
                    MsgIcon::Error);
    int count = header.Count;
    if (count > kMaxGmaWindows) {
        ShowMessage("This file lists " + std::to_string(count) + " GMA Windows; the first " +
                        std::to_string(kMaxGmaWindows) + " are opened.",
                    "", MsgButtons::Ok, MsgIcon::Warning);
        count = kMaxGmaWindows;
    }
    // Every set is read before anything changes, so a damaged file loads nothing.
    const std::vector<TGMASettings> sets = ReadGMAWindowSets(fileName, count, CurrentGMA);
    TWaitCursor wait;
    ClearGMAWindows();
    UpdateList();
    {
        // One guard spans the whole loop, so the user's palette is rebuilt once at the end and not
        // after each set. The sets were read beforehand, so changing CurrentGMA here cannot affect
        // them.
        TCurrentGMAGuard restore;
        for (const TGMASettings& set : sets) {
            CurrentGMA = set;
            RemapPalette();
            AddGMAWindow(RenderedPicture(), set);
        }
    }
    Tile();
}

void TFWINDOWHOLDER::toolloadClick() {
    FileChoice choice;
    choice.title = "Open Gamut Mapping Windows";
    choice.folder = HostFolder();
    choice.filters = kGmwFilter;
    choice.defaultSuffix = "gmw";
    const std::string file = ChooseFile(choice);
    // An empty name means no file was chosen, and the present windows stay untouched.
    if (!file.empty()) OpenGMAWindows(file);
}

void TFWINDOWHOLDER::toolsaveClick() {
    FileChoice choice;
    choice.save = true;
    choice.title = "Save Gamut Mapping Windows";
    choice.folder = HostFolder();
    choice.filters = kGmwFilter;
    choice.defaultSuffix = "gmw";
    const std::string file = ChooseFile(choice);
    if (!file.empty()) SaveGMAWindows(file);
}

void TFWINDOWHOLDER::toolallClick() {
    // The owner may be null; this button and the two below then do nothing.
    if (owner_) owner_->AddAll();
}

void TFWINDOWHOLDER::tooleditClick() {
    if (owner_) owner_->BringToFront();
}

void TFWINDOWHOLDER::toolprintClick() {
    if (owner_) owner_->PrintSamples();
}

// Hides without deleting, so the thumbnails are still there when the window is shown again.
void TFWINDOWHOLDER::CloseListClick() { hide(); }

void TFWINDOWHOLDER::ThumbnailClicked(TFGMAWINDOW* window, bool bringOwnerToFront) {
    if (window->GMA.Method < 0) return;  // the "Original" window takes no clicks
    if (owner_) owner_->SetGMA(window->GMA);
    // The caption appears even without an owner, but not for a window that was turned away above.
    StatusPanel1->setText(window->Caption());
    if (bringOwnerToFront && owner_) owner_->BringToFront();
}

TLayoutRect TFWINDOWHOLDER::SnapDragged(TFGMAWINDOW* window, const TLayoutRect& proposed) const {
    std::vector<TLayoutRect> others;
    for (TFGMAWINDOW* w : GMAWindows)
        if (w != window && !w->isHidden()) others.push_back({w->x(), w->y(), w->width(), w->height()});
    return SnapRect(proposed, others, {0, 0});
}

void TFWINDOWHOLDER::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The width of the panel decides the tiling, so every resize lays the thumbnails out afresh
    // and discards a cascade or positions set by dragging.
    Tile();
}

TFWINDOWHOLDER* CreateGMAWindowList(QWidget* parent, TGmaListOwner* owner) {
    // Qt widgets cannot be built without an application object, so callers must be ready for a
    // null result.
    if (!EnsureQtApplication()) return nullptr;
    return new TFWINDOWHOLDER(parent, owner);
}

}  // namespace zk350
