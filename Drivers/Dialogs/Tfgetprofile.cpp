/*
 * Runs the modal dialog in which a user picks a printer profile by filter and tree, and hands its
 * path back through ChooseProfile. The catalogue feeds both the filter lists and the Profiles
 * model; the tree widget copies that model, and each row holds an index into it. Moving the cursor
 * sets currentFileName_, which ShowProfile turns into text and button states and which selecting,
 * compiling and opening then use. Diagrams are drawn separately, through diagramsFor_ and a timer.
 * After the filter lists are refilled or set by code, BuildTree has to be called to bring the tree
 * into line.
 */
#include "Drivers/Dialogs/Tfgetprofile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <strings.h>
#include <sys/stat.h>

#include "Drivers/Dialogs/DiagramPixmaps.h"
#include "Drivers/Dialogs/Tfpaths.h"
#include "Drivers/Gamut/FolderSettings.h"
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Gamut/uprofile_info.h"
#include "Platform/Bitmap.h"
#include "Platform/MessageBox.h"
#include "Platform/Paths.h"
#include "Platform/Process.h"
#include "Platform/QtApplication.h"
#include "Platform/Shell.h"
#include "Platform/WindowGuard.h"

namespace zk350 {
namespace {

// Item data under this role is an index into Profiles.Profiles. A value outside that list marks a
// row without a profile, and DataOf answers null for it.
constexpr int kDataRole = Qt::UserRole + 1;
constexpr int kDiagramSide = 150;

// For display only. The decoded text may not turn back into the same bytes, so paths and filter
// values are kept as byte strings beside it and never read back from a label.
QString Local(const std::string& s) { return QFile::decodeName(s.c_str()); }

// stat follows symbolic links, so a link to a regular file counts, while a directory does not. An
// empty path, a missing file and one that cannot be examined all give false, which lets callers
// pass an empty currentFileName_ without a check of their own.
bool FileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The sizes are compared first, so strncasecmp never reads past the shorter string and a mere
// prefix is no match: "/p/A.icc" equals "/p/a.ICC" but not "/p/a.icc2".
bool SamePathNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// SP_CustomBase serves here as the mark for "no icon", and an empty text leaves the icon alone on
// the button. The button is made without a parent; the layout it is put into gives it one, and
// with it an owner.
QToolButton* FlatButton(const QString& text, QStyle::StandardPixmap icon, const char* name,
                        const QString& hint) {
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setAutoRaise(true);
    if (!text.isEmpty()) b->setText(text);
    if (icon != QStyle::SP_CustomBase) b->setIcon(b->style()->standardIcon(icon));
    b->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    if (!hint.isEmpty()) b->setToolTip(hint);
    return b;
}

// The tree's images: one per level, the last for profiles.
QIcon LevelIcon(const QStyle* style, int level) {
    static const QStyle::StandardPixmap kIcons[6] = {
        QStyle::SP_ComputerIcon, QStyle::SP_DriveHDIcon,      QStyle::SP_DriveCDIcon,
        QStyle::SP_DirIcon,      QStyle::SP_FileDialogListView, QStyle::SP_FileIcon};
    // The clamp keeps the index inside the six icons: level 7 gets the last one, the file icon,
    // and a negative level the first.
    return style->standardIcon(kIcons[std::clamp(level, 0, 5)]);
}

}  // namespace

// Builds the widgets, connects them, fits the window to the screen and fills it last. The handlers
// use nearly every control, so the first ShowProfile and BuildTree must come after all of them
// exist.
Tfgetprofile::Tfgetprofile(QWidget* parent) : QDialog(parent) {
    setObjectName("fgetprofile");
    setWindowTitle("Profile Manager V2.0");
    setSizeGripEnabled(true);

    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName("MainMenu1");
    QMenu* file = MainMenu1->addMenu("&File");
    OpenProfile1 = file->addAction("Open Profile");
    WebUpdate1 = file->addAction("Web Update");
    file->addSeparator();
    CompileProfile1 = file->addAction("Compile Profile");
    file->addSeparator();
    Exit1 = file->addAction("E&xit");
    QMenu* options = MainMenu1->addMenu("&Options");
    SetPaths1 = options->addAction("Set &Paths");
    FlushCachedData1 = options->addAction("Flush Cached Data");

    auto* outer = new QVBoxLayout(this);
    outer->setMenuBar(MainMenu1);
    auto* columns = new QHBoxLayout;
    outer->addLayout(columns, 1);

    // Left: the tree.
    auto* left = new QVBoxLayout;
    auto* treeButtons = new QHBoxLayout;
    ExpandAll = FlatButton("Expand All", QStyle::SP_CustomBase, "ExpandAll", "Expand All");
    CollapseAll = FlatButton("Collapse All", QStyle::SP_CustomBase, "CollapseAll", "Collapse All");
    treeButtons->addWidget(ExpandAll);
    treeButtons->addWidget(CollapseAll);
    treeButtons->addStretch(1);
    left->addLayout(treeButtons);
    TreeView1 = new QTreeWidget;
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    TreeView1->setMinimumWidth(220);
    left->addWidget(TreeView1, 1);
    columns->addLayout(left, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    PopupExpandAll1 = PopupMenu1->addAction("Expand All");
    PopupCollapseAll1 = PopupMenu1->addAction("Collapse All");
    PopupMenu1->addSeparator();
    OpenFile1 = PopupMenu1->addAction("Open File");

    // Right: the profile under the cursor, the filters, the buttons.
    // On a small screen the right side scrolls rather than crushing its pictures.
    auto* rightPanel = new QWidget;
    auto* right = new QVBoxLayout(rightPanel);
    right->setContentsMargins(0, 0, 0, 0);
    auto* state = new QHBoxLayout;
    Compiled = new QCheckBox("Compiled");
    Compiled->setObjectName("Compiled");
    label_warn = new QLabel("Not compiled yet!");
    label_warn->setObjectName("label_warn");
    QPalette warn = label_warn->palette();
    warn.setColor(QPalette::WindowText, Qt::red);
    label_warn->setPalette(warn);
    label_warn->hide();
    label_filename = new QLabel;
    label_filename->setObjectName("label_filename");
    // A label left to itself guesses whether its text is markup. Plain text makes a path with
    // angle brackets in it appear as it is spelled.
    label_filename->setTextFormat(Qt::PlainText);
    label_filename->hide();
    dcompile = FlatButton("Compile", QStyle::SP_BrowserReload, "dcompile", {});
    OpenButton = FlatButton({}, QStyle::SP_DialogOpenButton, "OpenButton", "Introduce New Profile");
    WebButton = FlatButton({}, QStyle::SP_DriveNetIcon, "WebButton", "Web Update");
    state->addWidget(Compiled);
    state->addWidget(label_warn);
    state->addStretch(1);
    state->addWidget(dcompile);
    state->addWidget(OpenButton);
    state->addWidget(WebButton);
    right->addLayout(state);

    auto* pictures = new QHBoxLayout;
    // Makes one titled box and returns the label inside it for the caller to keep. The fixed size
    // holds the layout still when ClearDiagrams empties the label between two profiles.
    auto picture = [&](const char* title, const char* name) {
        auto* box = new QGroupBox(title);
        auto* l = new QVBoxLayout(box);
        auto* label = new QLabel;
        label->setObjectName(name);
        label->setFixedSize(kDiagramSide, kDiagramSide);
        l->addWidget(label, 0, Qt::AlignCenter);
        pictures->addWidget(box);
        return label;
    };
    GamutImage = picture("Gamut Diagram", "GamutImage");
    ToneImage = picture("Tone Reproduction Curves", "ToneImage");
    right->addLayout(pictures);

    auto* infoBox = new QGroupBox("Profile Information");
    auto* infoLayout = new QVBoxLayout(infoBox);
    ProfileInfo = new QPlainTextEdit;
    ProfileInfo->setObjectName("ProfileInfo");
    ProfileInfo->setReadOnly(true);
    ProfileInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab stops fall at multiples of the width of "Media" plus 16 pixels in the box's own font, so
    // the columns follow the font instead of a fixed pixel count.
    ProfileInfo->setTabStopDistance(ProfileInfo->fontMetrics().horizontalAdvance("Media") + 16);
    ProfileInfo->setMinimumHeight(ProfileInfo->fontMetrics().lineSpacing() * 4);
    infoLayout->addWidget(ProfileInfo);
    right->addWidget(infoBox, 1);

    auto* filterBox = new QGroupBox("Filter Profiles");
    auto* grid = new QGridLayout(filterBox);
    const char* labels[kProfileFilterCount] = {"Printer type", "Media Type", "Ink Type", "Ink Set",
                                               "Resolution"};
    const char* names[kProfileFilterCount] = {"comboPtype", "comboMtype", "comboItype",
                                              "comboInkSet", "comboRtype"};
    // Pointers to the member pointers, so that one loop can create all the boxes and store them.
    // The order here must agree with the labels, the object names, Filters() and filters_.Entries,
    // since they are matched by index alone.
    QComboBox** combos[kProfileFilterCount] = {&comboPtype, &comboMtype, &comboItype, &comboInkSet,
                                               &comboRtype};
    for (int i = 0; i < kProfileFilterCount; ++i) {
        auto* combo = new QComboBox;
        combo->setObjectName(names[i]);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(12);
        *combos[i] = combo;
        auto* label = new QLabel(labels[i]);
        label->setBuddy(combo);
        // Two filters to a row, each taking a label column and a box column. Filter 3 lands in row
        // 1, columns 2 and 3; filter 4 in row 2, columns 0 and 1, which leaves row 2, column 3
        // free for the Reset button.
        grid->addWidget(label, i / 2, (i % 2) * 2);
        grid->addWidget(combo, i / 2, (i % 2) * 2 + 1);
    }
    ResetButton = FlatButton("Reset", QStyle::SP_CustomBase, "ResetButton", {});
    grid->addWidget(ResetButton, 2, 3, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    right->addWidget(filterBox);

    auto* buttons = new QHBoxLayout;
    dselect = new QPushButton("Select");
    dselect->setObjectName("dselect");
    dselect->setDefault(true);
    CancelButton = new QPushButton("Cancel");
    CancelButton->setObjectName("CancelButton");
    buttons->addStretch(1);
    buttons->addWidget(dselect);
    buttons->addWidget(CancelButton);
    auto* scroll = new QScrollArea;
    scroll->setObjectName("RightPanel");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(rightPanel);
    // The horizontal scroll bar is switched off, so the column must be wide enough for the panel
    // and a vertical bar together. Without the bar's width added, the bar would cover the right
    // edge of the content when it appears.
    scroll->setMinimumWidth(rightPanel->sizeHint().width() +
                            scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    auto* rightColumn = new QVBoxLayout;
    rightColumn->addWidget(scroll, 1);
    rightColumn->addLayout(buttons);
    columns->addLayout(rightColumn, 0);

    StatusBar1 = new QStatusBar;
    StatusBar1->setObjectName("StatusBar1");
    // The dialog already has a size grip of its own, switched on at the start of the constructor;
    // a second one in the status bar would double it.
    StatusBar1->setSizeGripEnabled(false);
    StatusPanel0 = new QLabel;
    StatusPanel0->setObjectName("StatusPanel0");
    // Sized for a four-digit count, so the path beside it does not shift as the number of matches
    // changes.
    StatusPanel0->setFixedWidth(
        std::max(200, StatusPanel0->fontMetrics().horizontalAdvance("Matching Profiles: 0000 profiles found") + 8));
    StatusPanel1 = new QLabel;
    StatusPanel1->setObjectName("StatusPanel1");
    StatusPanel1->setTextFormat(Qt::PlainText);
    // A label normally asks for room for its whole text. This explicit minimum lets a long path be
    // cut off instead of forcing the window wider.
    StatusPanel1->setMinimumWidth(1);
    StatusBar1->addWidget(StatusPanel0);
    StatusBar1->addWidget(StatusPanel1, 1);
    outer->addWidget(StatusBar1);

    // Held arrow keys move the cursor faster than diagrams are drawn: only the
    // last profile's wait.
    diagramTimer_.setSingleShot(true);
    // A zero interval fires once the events already waiting have been handled. ShowProfile stops
    // the timer each time, so with three key presses queued the first two profiles lose their turn
    // and the third is drawn.
    diagramTimer_.setInterval(0);
    connect(&diagramTimer_, &QTimer::timeout, this, &Tfgetprofile::ShowPendingDiagrams);

    ConnectHandler(TreeView1, &QTreeWidget::currentItemChanged, this, &Tfgetprofile::TreeView1Change,
                   "TreeView1Change");
    ConnectHandler(dselect, &QPushButton::clicked, this, &Tfgetprofile::dselectClick, "dselectClick");
    ConnectHandler(CancelButton, &QPushButton::clicked, this, &QDialog::reject, "CancelClick");
    ConnectHandler(dcompile, &QToolButton::clicked, this, &Tfgetprofile::dcompileClick, "dcompileClick");
    ConnectHandler(CompileProfile1, &QAction::triggered, this, &Tfgetprofile::dcompileClick,
                   "dcompileClick");
    ConnectHandler(OpenButton, &QToolButton::clicked, this, &Tfgetprofile::OpenProfileClick,
                   "OpenProfileClick");
    ConnectHandler(OpenProfile1, &QAction::triggered, this, &Tfgetprofile::OpenProfileClick,
                   "OpenProfileClick");
    ConnectHandler(WebButton, &QToolButton::clicked, this, &Tfgetprofile::WebUpdateClick,
                   "WebUpdateClick");
    ConnectHandler(WebUpdate1, &QAction::triggered, this, &Tfgetprofile::WebUpdateClick,
                   "WebUpdateClick");
    ConnectHandler(Exit1, &QAction::triggered, this, &QDialog::reject, "ExitClick");
    ConnectHandler(SetPaths1, &QAction::triggered, this, &Tfgetprofile::SetPathsClick, "SetPathsClick");
    ConnectHandler(FlushCachedData1, &QAction::triggered, this, &Tfgetprofile::FlushCachedDataClick,
                   "FlushCachedDataClick");
    ConnectHandler(ExpandAll, &QToolButton::clicked, this, &Tfgetprofile::ExpandAllClick, "ExpandAllClick");
    ConnectHandler(CollapseAll, &QToolButton::clicked, this, &Tfgetprofile::CollapseAllClick,
                   "CollapseAllClick");
    ConnectHandler(PopupExpandAll1, &QAction::triggered, this, &Tfgetprofile::ExpandAllClick,
                   "ExpandAllClick");
    ConnectHandler(PopupCollapseAll1, &QAction::triggered, this, &Tfgetprofile::CollapseAllClick,
                   "CollapseAllClick");
    ConnectHandler(OpenFile1, &QAction::triggered, this, &Tfgetprofile::OpenFileClick, "OpenFileClick");
    ConnectHandler(PopupMenu1, &QMenu::aboutToShow, this, &Tfgetprofile::PopupMenu1Popup,
                   "PopupMenu1Popup");
    // A scrolling view reports the position in its viewport's coordinates, so the viewport has to
    // do the mapping; mapping from the tree itself would ignore its frame.
    connect(TreeView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(TreeView1->viewport()->mapToGlobal(at)); });
    // The activated signal comes only from a choice by the user. BuildFilters and Preselect can
    // therefore set the boxes without starting a rebuild each time, and the tree is rebuilt
    // explicitly after them.
    for (QComboBox* combo : Filters())
        ConnectHandler(combo, &QComboBox::activated, this, &Tfgetprofile::FilterClick, "FilterClick");
    ConnectHandler(ResetButton, &QToolButton::clicked, this, &Tfgetprofile::ResetClick, "ResetClick");

    QSize least(600, 500);
    QSize start = QSize(rightPanel->sizeHint().width() + 260, rightPanel->sizeHint().height() + 90)
                      .expandedTo(QSize(654, 451 + MainMenu1->sizeHint().height()));
    QRect area(0, 0, 1 << 14, 1 << 14);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Less the window manager's frame, which is not known yet.
        area = screen->availableGeometry().adjusted(0, 0, -16, -48);
        // The minimum has to shrink along with the starting size, or a small screen would get a
        // window that cannot be made to fit. With 800 by 480 available, the area becomes 784 by
        // 432 and the minimum 600 by 432.
        least = least.boundedTo(area.size());
        start = start.boundedTo(area.size());
    }
    setMinimumSize(least);
    resize(start);
    move(area.center() - QPoint(start.width() / 2, start.height() / 2));

    ShowProfile({});
    BuildFilters();
    BuildTree();
}

Tfgetprofile::~Tfgetprofile() = default;

std::array<QComboBox*, kProfileFilterCount> Tfgetprofile::Filters() const {
    return {comboPtype, comboMtype, comboItype, comboInkSet, comboRtype};
}

// Collects the values of every catalogued profile anew and puts all boxes back on entry 0, which
// AddProfileIfMatching takes as no restriction. The tree is left as it was, so the caller follows
// with BuildTree.
void Tfgetprofile::BuildFilters() {
    filters_.Reset();
    for (const std::string& path : catalog_.ProfileFiles()) AddFilterValues(path);
    const auto combos = Filters();
    for (size_t i = 0; i < combos.size(); ++i) {
        combos[i]->clear();
        // The value's own bytes ride along: a name that is no UTF-8 still matches.
        for (const std::string& entry : filters_.Entries[i])
            combos[i]->addItem(Local(entry), QByteArray::fromStdString(entry));
        combos[i]->setCurrentIndex(0);
    }
}

void Tfgetprofile::AddFilterValues(const std::string& Path) {
    filters_.AddFilterValues(catalog_.Properties(Path));
}

// Rebuilds the model from the profiles that pass the filters, then copies it into the widget.
// Clearing the tree drops the cursor, so a profile chosen before is normally no longer current
// afterwards, even if it still matches.
void Tfgetprofile::BuildTree() {
    building_ = true;
    // While building_ is set, TreeView1Change ignores the cursor signals that clearing and filling
    // cause. A destructor resets it, so an exception on the way out cannot leave the tree deaf to
    // the cursor.
    struct EndBuild {
        Tfgetprofile* w;
        ~EndBuild() { w->building_ = false; }
    } endBuild{this};
    TreeView1->setUpdatesEnabled(false);
    // The rows go before the model because they hold indexes into it; emptied the other way round,
    // they would for a moment point at profiles that are gone.
    TreeView1->clear();
    Profiles.FreeObjectList();
    for (const std::string& path : catalog_.ProfileFiles()) AddProfileIfMatching(path);
    // The widget tree mirrors the model, in its order.
    std::vector<QTreeWidgetItem*> items(Profiles.Nodes.size(), nullptr);
    QList<QTreeWidgetItem*> roots;
    const QStyle* st = style();
    std::vector<QIcon> icons;
    for (int level = 0; level <= 5; ++level) icons.push_back(LevelIcon(st, level));
    for (size_t n = 0; n < Profiles.Nodes.size(); ++n) {
        const TProfileTreeNode& node = Profiles.Nodes[n];
        auto* item = new QTreeWidgetItem;
        item->setText(0, Local(node.Text));
        item->setIcon(0, icons[static_cast<size_t>(std::clamp(node.Level, 0, 5))]);
        item->setData(0, kDataRole, node.Data);
        items[n] = item;
        // A negative parent marks a top-level node. Otherwise the parent's item must already
        // exist, so the model has to list each parent before its children.
        if (node.Parent < 0)
            roots.append(item);
        else
            items[static_cast<size_t>(node.Parent)]->addChild(item);
    }
    TreeView1->addTopLevelItems(roots);
    // Expansion belongs to the view, so it can only be set once the items have been added to the
    // widget.
    TreeView1->expandAll();
    TreeView1->setUpdatesEnabled(true);
    StatusPanel0->setText(
        QString("Matching Profiles: %1 profiles found").arg(static_cast<int>(Profiles.Profiles.size())));
    // The cursor has left the profile it was on.
    if (!TreeView1->currentItem()) {
        currentFileName_.clear();
        label_filename->clear();
        ShowProfile({});
    }
}

// Reads the filter boxes afresh for each profile. A box on entry 0 or with no entry leaves its
// string empty; otherwise the raw bytes stored with the entry are used, not the displayed text.
void Tfgetprofile::AddProfileIfMatching(const std::string& Path) {
    const TProfileProperties& p = catalog_.Properties(Path);
    std::array<std::string, kProfileFilterCount> chosen;
    const auto combos = Filters();
    for (size_t i = 0; i < combos.size(); ++i)
        if (combos[i]->currentIndex() > 0) chosen[i] = combos[i]->currentData().toByteArray().toStdString();
    if (PassesFilters(p, chosen)) Profiles.AddProfileNode(Path, p);
}

// Returns null for no item and for rows that stand for no profile. The pointer leads into the
// Profiles model, so it must not be kept past the next BuildTree or done, both of which empty that
// model.
const Tpdata* Tfgetprofile::DataOf(QTreeWidgetItem* Node) const {
    if (!Node) return nullptr;
    const int data = Node->data(0, kDataRole).toInt();
    if (data < 0 || data >= static_cast<int>(Profiles.Profiles.size())) return nullptr;
    return &Profiles.Profiles[static_cast<size_t>(data)];
}

// A group row has no data, so landing on one clears the current file and puts the window into its
// "No Profile Loaded." state.
void Tfgetprofile::TreeView1Change(QTreeWidgetItem* Node, QTreeWidgetItem*) {
    if (building_) return;
    const Tpdata* data = DataOf(Node);
    currentFileName_ = data ? data->FileName : std::string();
    label_filename->setText(Local(currentFileName_));
    // Diagrams wait for the cursor to rest.
    deferDiagrams_ = true;
    ShowProfile(currentFileName_);
    deferDiagrams_ = false;
    if (!diagramsFor_.empty()) diagramTimer_.start();
}

// Dropping the waiting diagram request first keeps an earlier profile's pictures from arriving
// beside this one's text. An empty path or a missing file disables selecting and compiling and
// returns with nothing pending.
void Tfgetprofile::ShowProfile(const std::string& Path) {
    diagramTimer_.stop();
    diagramsFor_.clear();
    if (!FileExists(Path)) {
        dselect->setEnabled(false);
        dcompile->setEnabled(false);
        CompileProfile1->setEnabled(false);
        Compiled->setChecked(false);
        ClearDiagrams();
        ProfileInfo->clear();
        StatusPanel1->setText("No Profile Loaded.");
        label_warn->hide();
        return;
    }
    dselect->setEnabled(true);
    dcompile->setEnabled(true);
    CompileProfile1->setEnabled(true);
    Compiled->setChecked(ProfileIsCompiled(Path));
    label_warn->setVisible(!Compiled->isChecked());
    StatusPanel1->setText(Local(Path));
    QStringList lines;
    for (const std::string& line : ReadProfileInfoLines(Path)) lines << Local(line);
    ProfileInfo->setPlainText(lines.join('\n'));
    // The old pictures go at once, since the new ones may be drawn only later and would until then
    // show a different profile.
    ClearDiagrams();
    diagramsFor_ = Path;
    if (!deferDiagrams_) ShowPendingDiagrams();
}

void Tfgetprofile::ShowPendingDiagrams() {
    if (diagramsFor_.empty()) return;
    const std::string path = diagramsFor_;
    // The request is cleared before drawing, so a profile that fails to draw is not tried again.
    // It also makes a timer still running after a direct call harmless: it finds the request empty
    // and returns.
    diagramsFor_.clear();
    // A profile whose diagrams cannot be drawn is still shown and chosen.
    RunHandler("ShowProfile", [&] { ShowDiagrams(path); });
}

void Tfgetprofile::ClearDiagrams() {
    GamutImage->clear();
    ToneImage->clear();
}

// The frame is applied while the gamut diagram is still a bitmap, using the information box's
// background colour. The gamut picture is set before the tone curves are made, so it stays if
// those fail.
void Tfgetprofile::ShowDiagrams(const std::string& Path) {
    ZkBitmap* gamut = MakeGamutDiagram(Path);
    FrameDiagram(ColorRef(ProfileInfo->palette().color(QPalette::Base)), gamut);
    GamutImage->setPixmap(TakePixmap(gamut));
    ToneImage->setPixmap(TakePixmap(MakeToneCurveBitmap(Path)));
}

// Narrows the tree to the given model first, then looks for the profile among the rows left. A
// profile that the model filter hides is not found, and the window then opens with nothing
// selected.
void Tfgetprofile::Preselect(const std::string& Path, const std::string& Model) {
    const QString model = Local(ProperCase(Model));
    const int entry = comboPtype->findText(model, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Entry 0 is the unrestricted choice and -1 means not found, so both leave the tree
    // unfiltered.
    if (entry > 0) {
        comboPtype->setCurrentIndex(entry);
        BuildTree();
    }
    const std::string wanted = Path.empty() ? Path : CompleteProfileName(Path);
    for (QTreeWidgetItemIterator it(TreeView1); *it; ++it) {
        const Tpdata* data = DataOf(*it);
        if (data && SamePathNoCase(CompleteProfileName(data->FileName), wanted)) {
            // This runs TreeView1Change before it returns, which only queues the diagrams; the
            // next call draws them at once instead of waiting for the timer.
            TreeView1->setCurrentItem(*it);
            ShowPendingDiagrams();
            return;
        }
    }
}

// Only a profile marked as compiled can end the dialog with a result. SelectedProfile is set
// before accept because ChooseProfile reads it after the dialog has closed.
void Tfgetprofile::dselectClick() {
    if (Compiled->isChecked()) {
        SelectedProfile = currentFileName_;
        accept();
        return;
    }
    if (ShowMessage("This profile must be compiled for the first time.\rWould you like to compile it now?",
                    "Confirm", MsgButtons::YesNo, MsgIcon::Question) != MsgResult::No)
        dcompileClick();
}

void Tfgetprofile::dcompileClick() { Compile(currentFileName_); }

void Tfgetprofile::Compile(const std::string& Path) {
    if (!FileExists(Path)) return;
    const std::string compiler = FindProfileCompiler();
    if (compiler.empty()) {
        ShowMessage("Unable to locate CompileProfile.exe", "Error", MsgButtons::Ok, MsgIcon::Error);
        return;
    }
    if (!StartProgram(compiler, {Path})) {
        ShowMessage("Unable to start " + compiler, "Error", MsgButtons::Ok, MsgIcon::Error);
        return;
    }
    // Once the compiler has started, the dialog closes as if cancelled: ChooseProfile returns an
    // empty path, and the profile has to be picked in a later visit. If the compiler is not found
    // or does not start, the window stays open.
    reject();
}

void Tfgetprofile::OpenProfileClick() {
    FileChoice choice;
    choice.title = "Select Profile to Load";
    choice.defaultSuffix = "ini";
    choice.filters =
        "Vestrel Profiles (*.icc)|*.icc|Vestrel Profiles Info (*.ini)|*.ini|All Files (*.*)|*.*";
    const std::string source = ChooseFile(choice);
    if (source.empty()) return;
    // The import calls back before replacing a profile of the same name, and only an explicit Yes
    // permits it. A cancelled import then ends quietly, which is why it is tested before the
    // failure that shows a reason.
    const TImportResult r = ImportProfile(source, GetProfileDir(), [](const std::string& target) {
        return ShowMessage("A Profile already exists with this name!\r" + target + "\r" +
                               "Do you want to replace it?",
                           "Warning", MsgButtons::YesNo, MsgIcon::Warning) == MsgResult::Yes;
    });
    if (r.Cancelled) return;
    if (!r.Imported) {
        ShowMessage("Unable to import the profile.\r" + r.Reason, "Error", MsgButtons::Ok,
                    MsgIcon::Error);
        return;
    }
    currentFileName_ = r.Target;
    label_filename->setText(Local(currentFileName_));
    Compile(currentFileName_);
}

void Tfgetprofile::WebUpdateClick() {
    const std::string address = ProfileWebAddress();
    if (address.empty()) {
        ShowMessage("No address of the profile web page is set.", "Web Update", MsgButtons::Ok,
                    MsgIcon::Warning);
        return;
    }
    if (!OpenWebAddress(address))
        ShowMessage("Unable to open " + address, "Web Update", MsgButtons::Ok, MsgIcon::Warning);
}

// Checked each time the menu opens, because the current file may have changed or been deleted
// since. OpenFileClick checks once more, as the file can still vanish while the menu is up.
void Tfgetprofile::PopupMenu1Popup() { OpenFile1->setEnabled(FileExists(currentFileName_)); }

void Tfgetprofile::OpenFileClick() {
    if (!FileExists(currentFileName_)) return;
    if (!OpenDocument(currentFileName_))
        ShowMessage("Unable to open " + currentFileName_, "Open File", MsgButtons::Ok,
                    MsgIcon::Warning);
}

void Tfgetprofile::ExpandAllClick() { TreeView1->expandAll(); }

void Tfgetprofile::CollapseAllClick() { TreeView1->collapseAll(); }

void Tfgetprofile::FilterClick() { BuildTree(); }

// The filters must be reset first, since BuildTree reads them; in the other order the tree would
// still show the old choices.
void Tfgetprofile::ResetClick() {
    BuildFilters();
    BuildTree();
}

void Tfgetprofile::SetPathsClick() { ShowPathsDialog(); }

void Tfgetprofile::FlushCachedDataClick() { FlushCachedData(GetProfileDir()); }

// Both accept and reject end here, so the timer cannot fire for a closed window. The building_
// flag keeps the clearing of the tree from running TreeView1Change, and the rows again go before
// the model they index.
void Tfgetprofile::done(int result) {
    diagramTimer_.stop();
    building_ = true;
    TreeView1->clear();
    building_ = false;
    Profiles.FreeObjectList();
    QDialog::done(result);
}

// An empty result covers several cases: Qt could not be started, the user cancelled, or a
// compilation was begun instead. Callers cannot tell them apart and should take each as "no new
// profile chosen".
std::string ChooseProfile(const std::string& CurrentPath, const std::string& Model) {
    if (!EnsureQtApplication()) return {};
    Tfgetprofile dialog(QApplication::activeWindow());
    dialog.Preselect(CompleteProfileName(CurrentPath), Model);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.SelectedProfile;
}

}  // namespace zk350
