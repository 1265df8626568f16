// The settings window's "Profiles" page: the selected profile's diagrams and
// description, choosing a profile, and the "Advanced" menu with its "System"
// submenu of job switches and tools.
#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

#include <charconv>
#include <exception>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>

#include "Drivers/Dialogs/DiagramPixmaps.h"
#include "Drivers/Dialogs/SettingsWidgets.h"
#include "Drivers/Dialogs/SpeedButton1.h"
#include "Drivers/Dialogs/Tfgetprofile.h"
#include "Drivers/Dialogs/Tfsettings.h"
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Gamut/uprofile_info.h"
#include "Drivers/Plugin/DialogRequestIds.h"
#include "Drivers/Plugin/JobOptions.h"
#include "Drivers/Plugin/LutCache.h"
#include "Drivers/Plugin/SettingsPersistence.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/AnsiText.h"
#include "Platform/Beep.h"
#include "Platform/Bitmap.h"
#include "Platform/MessageBox.h"
#include "Platform/ShortString.h"
#include "Platform/WindowGuard.h"

namespace zk350 {
namespace {

// Shows the profile named in the settings block and lets the user replace it, and carries the
// Advanced menu. BuildProfiles makes the widgets and the menu and must run before
// ShowProfileImages, which reads the description's palette and fills the labels. The path in
// PluginSettings is the shared state: choosing a profile writes it, and BlockProfile turns it into
// the full file name for both showing the profile and writing its GMA set. The check items of the
// menu copy their marks into global job options, while other items start tools or test prints.
constexpr uint32_t kSimpleBeep = 0x00FFFFFF;
constexpr int kDiagramSide = 150;

QLabel* DiagramLabel(const char* name) {
    auto* l = new QLabel;
    l->setObjectName(name);
    // The fixed size keeps the page from shifting when a diagram could not be built and the label
    // is left without a picture.
    l->setFixedSize(kDiagramSide, kDiagramSide);
    return l;
}

// The block's profile as the loader takes it: a bare name lies in the Profiles folder.
std::string BlockProfile() {
    return CompleteProfilePath(ReadShortString(PluginSettings.ProfilePath));
}

// Tells whether the path names a regular file; an empty path, a missing file and a folder all give
// false. stat follows links, so a link to a file counts and the mode is that of its target. The
// mode is written only when the result is true.
bool IsFile(const std::string& path, mode_t* mode = nullptr) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (mode) *mode = st.st_mode;
    return true;
}

// A whole decimal int32, blanks around it allowed; false for anything else.
bool ParseInt32(const std::string& text, int32_t& value) {
    // Text that is empty or holds only blanks has no first character to find and is refused here,
    // before any pointer is formed from the positions.
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    const size_t last = text.find_last_not_of(" \t");
    const char* begin = text.data() + first;
    // One past the last character that is not blank, because from_chars takes a half-open range.
    const char* end = text.data() + last + 1;
    // from_chars does not accept a leading plus, so it is skipped here. A lone "+" and a text such
    // as "+-5" keep theirs and are refused below; otherwise "+-5" would be read as -5.
    if (*begin == '+' && end - begin > 1 && begin[1] != '-') ++begin;
    int32_t v = 0;
    const auto [at, error] = std::from_chars(begin, end, v);
    // A number beyond 32 bits sets the error, and trailing text leaves the end unreached: "12x"
    // stops at the x. In both cases the caller's value stays untouched, since v is copied only
    // after this test.
    if (error != std::errc() || at != end) return false;
    value = v;
    return true;
}

QAction* MenuItem(QMenu* menu, const char* caption, const char* name, bool enabled = true) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    a->setEnabled(enabled);
    return a;
}

// The option comes in by value, so the item shows it once and does not follow later changes. The
// way back, from mark to option, is the business of the item's click handler.
QAction* ToggleItem(QMenu* menu, const char* caption, const char* name, uint8_t option) {
    QAction* a = MenuItem(menu, caption, name);
    a->setCheckable(true);
    // The marks show what the options hold when the window opens.
    a->setChecked(option != 0);
    return a;
}

}  // namespace

QWidget* Tfsettings::BuildProfiles() {
    auto* page = new QWidget;
    page->setObjectName("TabSheet2");
    auto* v = new QVBoxLayout(page);

    // The diagrams one above the other, the description beside them.
    auto* top = new QHBoxLayout;
    auto* diagrams = new QVBoxLayout;
    Image1 = DiagramLabel("Image1");
    // A child of the gamut label and not part of a layout, so it lies on top of the diagram and
    // needs its position set by hand.
    imageError = new QLabel(Image1);
    imageError->setObjectName("imageError");
    // Centres a 94 pixel square in the 150 pixel label: (150 - 94) / 2 leaves 28 pixels on each
    // side.
    imageError->setGeometry((kDiagramSide - 94) / 2, (kDiagramSide - 94) / 2, 94, 94);
    imageError->setScaledContents(true);
    imageError->hide();
    Image6 = DiagramLabel("Image6");
    diagrams->addWidget(TitleLabel("Color Gamut"));
    diagrams->addWidget(Image1);
    diagrams->addSpacing(4);
    diagrams->addWidget(TitleLabel("Tone Reproduction"));
    diagrams->addWidget(Image6);
    diagrams->addStretch(1);
    top->addLayout(diagrams);

    auto* details = new QVBoxLayout;
    auto* title = new QHBoxLayout;
    title->addWidget(TitleLabel("Profile Details"), 1);
    title->addWidget(MoreInfoButton(nullptr, "Profiles"));
    details->addLayout(title);
    Memo4 = new QPlainTextEdit;
    Memo4->setObjectName("Memo4");
    Memo4->setReadOnly(true);
    Memo4->setFrameShape(QFrame::NoFrame);
    Memo4->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The default tab stops ignore the words in the text; measuring "Profile" plus 16 pixels lets
    // a value after a tab clear a label of up to about that width in the current font.
    Memo4->setTabStopDistance(Memo4->fontMetrics().horizontalAdvance("Profile") + 16);
    QPalette pagePalette = Memo4->palette();
    // The text area takes the window's colour so that it looks like part of the page.
    // ShowProfileImages later reads this same Base colour for the gamut diagram, so a change here
    // changes the diagram as well.
    pagePalette.setColor(QPalette::Base, pagePalette.color(QPalette::Window));
    Memo4->setPalette(pagePalette);
    // Keeps at least about five lines of the description in view when the window is small.
    Memo4->setMinimumHeight(Memo4->fontMetrics().lineSpacing() * 5);
    details->addWidget(Memo4, 1);  // the page's spare height goes to the description

    auto* choose = new QHBoxLayout;
    SelectProfile1 = new QPushButton("Select Profile");
    FindClosest1 = new QPushButton("Find Closest..");
    SelectProfile1->setObjectName("SelectProfile1");
    FindClosest1->setObjectName("FindClosest1");
    choose->addWidget(SelectProfile1);
    choose->addWidget(FindClosest1);
    choose->addStretch(1);
    details->addLayout(choose);
    top->addLayout(details, 1);
    v->addLayout(top, 1);

    auto* create = new QGroupBox("Create Profiles");
    auto* c = new QHBoxLayout(create);
    c->addWidget(NoteLabel("You can print out a Profile Sheet to suit your ink/media and send it "
                           "to Corvane Corp. Ltd to create it for you."),
                 1);
    auto* buttons = new QVBoxLayout;
    Advanced1 = new QToolButton;
    Advanced1->setObjectName("Advanced1");
    Advanced1->setText("Advanced");
    // A press opens the menu at once, which is why this button has no click handler of its own.
    Advanced1->setPopupMode(QToolButton::InstantPopup);
    Advanced1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    PrintProfile1 = new QPushButton("Print Profile");
    PrintProfile1->setObjectName("PrintProfile1");
    buttons->addWidget(Advanced1);
    buttons->addWidget(PrintProfile1);
    c->addLayout(buttons);
    v->addWidget(create);

    // Creates PopupMenu1, so it has to come before setMenu below.
    BuildAdvancedMenu();
    Advanced1->setMenu(PopupMenu1);
    // Both buttons of the group are as wide as the wider one.
    const int wide = std::max(Advanced1->sizeHint().width(), PrintProfile1->sizeHint().width());
    // Only minimum sizes are set: with size hints of 80 and 96 pixels both buttons are at least 96
    // wide, and the layout may still widen them.
    Advanced1->setMinimumWidth(wide);
    PrintProfile1->setMinimumWidth(wide);
    Advanced1->setMinimumHeight(PrintProfile1->sizeHint().height());

    ConnectHandler(SelectProfile1, &QPushButton::clicked, this, &Tfsettings::SelectProfile1Click,
                   "SelectProfile1Click");
    ConnectHandler(FindClosest1, &QPushButton::clicked, this, &Tfsettings::FindClosest1Click,
                   "FindClosest1Click");
    return page;
}

void Tfsettings::BuildAdvancedMenu() {
    // The window is the menu's parent and deletes it; QToolButton::setMenu does not take
    // ownership.
    QMenu* m = PopupMenu1 = new QMenu(this);
    m->setObjectName("PopupMenu1");
    UseDefaultProfile1 = ToggleItem(m, "Use Default Profile", "UseDefaultProfile1",
                                    UseDefaultProfileOption);
    m->addSeparator();
    CustomProfilePart11 = MenuItem(m, "Custom Profile (Part 1.)", "CustomProfilePart11");
    CustomProfilePart21 = MenuItem(m, "Custom Profile (Part 2.)", "CustomProfilePart21");
    m->addSeparator();
    PrintSwatches1 = MenuItem(m, "Print Swatches", "PrintSwatches1");
    ColorPatches5x5x51 = MenuItem(m, "Color Patches (5x5x5)", "ColorPatches5x5x51");
    ColorPatches6x6x61 = MenuItem(m, "Color Patches (6x6x6)", "ColorPatches6x6x61");
    PrimaryCombinations1 = m->addMenu("Primary Combinations");
    PrimaryCombinations1->setObjectName("PrimaryCombinations1");
    CMYK1 = MenuItem(PrimaryCombinations1, "CMYK", "CMYK1");
    CMYKOrGr1 = MenuItem(PrimaryCombinations1, "CMYKOrGr", "CMYKOrGr1");
    CMYKOrGrRdBl1 = MenuItem(PrimaryCombinations1, "CMYKOrGrRdBl", "CMYKOrGrRdBl1");
    TestPrint1 = m->addMenu("Test Print");
    TestPrint1->setObjectName("TestPrint1");
    LinearCurveTest1 = MenuItem(TestPrint1, "Linear Curve Test", "LinearCurveTest1");
    SingleRamp1 = MenuItem(TestPrint1, "Single Ramp", "SingleRamp1");
    ColorPatches1 = MenuItem(TestPrint1, "Color Patches", "ColorPatches1");
    m->addSeparator();
    System1 = m->addMenu("System");
    System1->setObjectName("System1");
    CalcInkMixture1 = MenuItem(System1, "Calc Ink Mixture", "CalcInkMixture1");
    DisableGMA1 = ToggleItem(System1, "Disable GMA", "DisableGMA1", DisableGmaOption);
    DisableCachedLUT1 =
        ToggleItem(System1, "Disable Cached LUT", "DisableCachedLUT1", DisableLutCacheOption);
    System1->addSeparator();
    WriteGMAtoProfile1 = MenuItem(System1, "Write GMA to Profile", "WriteGMAtoProfile1");
    PrintSavedPatches1 = MenuItem(System1, "Print Saved Patches", "PrintSavedPatches1");
    EditGMAWindow1 = MenuItem(System1, "Edit GMA Window", "EditGMAWindow1");
    System1->addSeparator();
    SetDebugPrintMode1 = MenuItem(System1, "Set DebugPrintMode", "SetDebugPrintMode1");
    FlushCache1 = MenuItem(System1, "Flush Cache", "FlushCache1");

    // The check items use triggered and not toggled, so setting a mark from code does not write
    // the option; only the user's choice of the item does.
    ConnectHandler(UseDefaultProfile1, &QAction::triggered, this,
                   &Tfsettings::UseDefaultProfile1Click, "UseDefaultProfile1Click");
    ConnectHandler(DisableGMA1, &QAction::triggered, this, &Tfsettings::DisableGMA1Click,
                   "DisableGMA1Click");
    ConnectHandler(DisableCachedLUT1, &QAction::triggered, this,
                   &Tfsettings::DisableCachedLUT1Click, "DisableCachedLUT1Click");
    ConnectHandler(WriteGMAtoProfile1, &QAction::triggered, this,
                   &Tfsettings::WriteGMAtoProfile1Click, "WriteGMAtoProfile1Click");
    ConnectHandler(EditGMAWindow1, &QAction::triggered, this, &Tfsettings::EditGMAWindow1Click,
                   "EditGMAWindow1Click");
    ConnectHandler(SetDebugPrintMode1, &QAction::triggered, this,
                   &Tfsettings::SetDebugPrintMode1Click, "SetDebugPrintMode1Click");
    ConnectHandler(FlushCache1, &QAction::triggered, this, &Tfsettings::FlushCache1Click,
                   "FlushCache1Click");
    // The print and custom profile items are wired by their own methods. Both have to come after
    // the items are created, because connecting needs the finished actions.
    ConnectTestPrintItems();
    ConnectCustomProfileItems();
}

// ------------------------------------------------------------------ fill

void Tfsettings::ShowProfileImages() {
    const std::string path = BlockProfile();
    // Each part on its own: a profile whose diagrams fail still shows its lines.
    ZkBitmap* gamut = nullptr;
    // A failure ends only this part. The null pointer then goes on to FrameDiagram and TakePixmap,
    // so both are also called without a diagram.
    try {
        gamut = MakeGamutDiagram(path);
    } catch (const std::exception&) {
        gamut = nullptr;
    }
    FrameDiagram(ColorRef(Memo4->palette().color(QPalette::Base)), gamut);
    // Nothing here uses or frees the gamut bitmap after this call.
    Image1->setPixmap(TakePixmap(gamut));
    QStringList lines;
    try {
        // Windows-ANSI or UTF-8 text, and names of any bytes.
        for (const std::string& line : ReadProfileInfoLines(path)) lines << DecodeFileText(line);
    } catch (const std::exception&) {
        // Drops the lines already decoded when a later one fails, so the description is either
        // complete or empty.
        lines.clear();
    }
    Memo4->setPlainText(lines.join('\n'));
    try {
        Image6->setPixmap(TakePixmap(MakeToneCurveBitmap(path)));
    } catch (const std::exception&) {
        // Without this, the curve of the profile shown before would stay beside the new
        // description.
        Image6->clear();
    }
    // The builders load the profile and free it; a failed one may not have.
    FreeProfile();
}

// ------------------------------------------------------------------ handlers

void Tfsettings::SelectProfile1Click() {
    // The present path is handed over as the starting choice; an empty answer means that nothing
    // was chosen, and the block stays as it is.
    const std::string chosen = ChooseProfile(ReadShortString(PluginSettings.ProfilePath), "ZK350");
    if (chosen.empty()) return;
    // The block holds 255 bytes: a longer path would name another file.
    if (chosen.size() > sizeof(PluginSettings.ProfilePath) - 1) {
        // A path of 255 bytes still fits, one of 256 ends here with the block unchanged.
        ShowMessage("The profile path is too long to be kept:\r" + chosen, "Error", MsgButtons::Ok,
                    MsgIcon::Error);
        return;
    }
    // The profile and its set are taken together or not at all.
    ChangeBlockTogether([&chosen] {
        SelectProfile(chosen);
        // The set is read into a copy that starts with the present values. If the read throws
        // halfway, the block does not hold a half-filled set, and whatever the read leaves alone
        // keeps its value.
        TGMASettings gma = PluginSettings.Gma;
        ReadProfileGMA(chosen, gma);
        PluginSettings.Gma = gma;
    });
}

void Tfsettings::FindClosest1Click() {
    // No match changes nothing, so the path alone cannot tell.
    const bool found = FindClosestProfile();
    // Runs with or without a match, so the controls show what the block holds before the message
    // box can appear.
    SettingsToControls();
    MessageBeep(kSimpleBeep);
    if (!found)
        ShowMessage("No matching profile found!", "Warning", MsgButtons::Ok, MsgIcon::Warning);
}

void Tfsettings::UseDefaultProfile1Click() {
    // Qt flips the mark of a checkable action before it sends triggered, so isChecked already
    // gives the new state here.
    UseDefaultProfileOption = UseDefaultProfile1->isChecked() ? 1 : 0;
}

void Tfsettings::DisableGMA1Click() { DisableGmaOption = DisableGMA1->isChecked() ? 1 : 0; }

void Tfsettings::DisableCachedLUT1Click() {
    DisableLutCacheOption = DisableCachedLUT1->isChecked() ? 1 : 0;
}

void Tfsettings::WriteGMAtoProfile1Click() {
    // The file tested is the file written: a bare name lies in the Profiles folder.
    const std::string path = BlockProfile();
    // Filled by IsFile and then tested for the write bits of owner, group and others. A file with
    // mode 0444 leaves 0 after masking with 0222 and is refused by an exception; one with 0644
    // leaves 0200 and goes on.
    mode_t mode = 0;
    if (!IsFile(path, &mode)) {
        // An empty profile path and a path whose file is gone both end with this message.
        ShowMessage("No Profile Selected!", "Error", MsgButtons::Ok, MsgIcon::Error);
        return;
    }
    // A profile marked read-only stays as it is, also for a user who may write anything.
    if ((mode & 0222) == 0)
        throw std::runtime_error("Cannot write the GMA set into " + path +
                                 ": the profile is read-only");
    // The question comes after both checks, so the user is not asked about a file that would be
    // refused anyway.
    if (ShowMessage("Do you want to overwrite the existing Default GMA with the current "
                    "one?\r\rYou should save the old one before you proceed.",
                    "Confirm", MsgButtons::YesNo, MsgIcon::Question) == MsgResult::No)
        return;
    // The reverse of the read in SelectProfile1Click: here the set goes from the block into the
    // profile.
    WriteProfileGMA(path, PluginSettings.Gma);
}

void Tfsettings::EditGMAWindow1Click() {
    Choose_Plugin_Data(kRequestSoftProof);
    ShowGcrPage();
}

void Tfsettings::SetDebugPrintMode1Click() {
    // The present value is the proposal, so confirming it unedited changes nothing.
    const std::string answer =
        InputBox("Set Debug Print Mode", "Default =0", std::to_string(DebugPrintMode));
    int32_t mode = 0;
    // An answer that is not a whole 32-bit number leaves the mode alone without a message: "abc"
    // and "3000000000" are both ignored, while " +2 " sets 2.
    if (ParseInt32(answer, mode)) DebugPrintMode = mode;
}

void Tfsettings::FlushCache1Click() { FlushCacheCommand(); }

}  // namespace zk350
