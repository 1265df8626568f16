// The settings window's "General" page: the header, the named presets, the
// print-mode radios and the printer-status check.
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "Drivers/Dialogs/HelpPopup.h"
#include "Drivers/Dialogs/SettingsWidgets.h"
#include "Drivers/Dialogs/SpeedButton1.h"
#include "Drivers/Dialogs/Tfsettings.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Gamut/uprofile_info.h"
#include "Drivers/Plugin/SettingsPersistence.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/Beep.h"
#include "Platform/MessageBox.h"
#include "Platform/ShortString.h"
#include "Platform/WindowGuard.h"

namespace zk350 {
namespace {

// Shows the printer and profile status and lets the user switch between named presets and print
// modes. Picking a preset or a mode changes the shared PluginSettings block, and
// SettingsToControls then carries the block to the controls. CheckProfile compares the profile
// named in the block with the settings, fills the status texts and sets the matching mode radio
// without this counting as a click. A mode change that throws is undone as a whole. BuildGeneral
// has to run before the other methods, since it creates the widgets they use.
constexpr uint32_t kSimpleBeep = 0x00FFFFFF;

// Reads the bytes as UTF-8, the same encoding toStdString writes, so preset names pass to the list
// and back unchanged.
QString Text(const std::string& s) { return QString::fromStdString(s); }

// Takes the icon from the current style, so the mark on the page and the smaller one on the tab
// look alike.
QPixmap WarningPicture(QWidget* w, int side) {
    return w->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(side, side);
}

}  // namespace

QWidget* Tfsettings::BuildGeneral() {
    auto* page = new QWidget;
    page->setObjectName("TabSheet1");
    auto* v = new QVBoxLayout(page);

    auto* header = new QHBoxLayout;
    header->addWidget(PictureLabel(PrinterPicture(40)));
    auto* names = new QVBoxLayout;
    label_printername = TitleLabel("");
    label_printername->setObjectName("label_printername");
    label_d1 = new QLabel;
    label_d1->setObjectName("label_d1");
    // Plain text keeps Qt from treating angle brackets in a text as markup.
    label_d1->setTextFormat(Qt::PlainText);
    names->addWidget(label_printername);
    names->addWidget(label_d1);
    header->addLayout(names, 1);
    header->addWidget(new QLabel("V2.1"), 0, Qt::AlignTop);
    auto* help = new TSpeedButton1;
    help->setObjectName("ButtonManual");
    help->SetGlyph(InfoGlyph());
    help->SetFlat(true);
    help->setToolTip("Help");
    ConnectHandler(help, &TSpeedButton1::clicked, this, &Tfsettings::ButtonManualClick,
                   "ButtonManualClick");
    header->addWidget(help, 0, Qt::AlignTop);
    header->addWidget(MoreInfoButton(nullptr, "Printer Info"), 0, Qt::AlignTop);
    v->addLayout(header);

    auto* presets = new QGroupBox("Preset Settings");
    auto* p = new QHBoxLayout(presets);
    comboPreset = new QComboBox;
    comboPreset->setObjectName("comboPreset");
    p->addWidget(comboPreset, 1);
    ButtonStorePreset = new TSpeedButton1;
    ButtonRemovePreset = new TSpeedButton1;
    ButtonStorePreset->setObjectName("ButtonStorePreset");
    ButtonRemovePreset->setObjectName("ButtonRemovePreset");
    ButtonStorePreset->SetGlyph(style()->standardIcon(QStyle::SP_DialogSaveButton).pixmap(16, 16));
    ButtonRemovePreset->SetGlyph(style()->standardIcon(QStyle::SP_TrashIcon).pixmap(16, 16));
    ButtonStorePreset->setToolTip("Store Current Settings");
    ButtonRemovePreset->setToolTip("Remove Current Settings from list.");
    for (TSpeedButton1* b : {ButtonStorePreset, ButtonRemovePreset}) {
        b->SetFlat(true);
        b->setFixedSize(24, 24);
        p->addWidget(b);
    }
    v->addWidget(presets);
    ConnectHandler(comboPreset, &QComboBox::activated, this, &Tfsettings::comboPresetClick,
                   "comboPresetClick");
    ConnectHandler(ButtonStorePreset, &TSpeedButton1::clicked, this,
                   &Tfsettings::ButtonStorePresetClick, "ButtonStorePresetClick");
    ConnectHandler(ButtonRemovePreset, &TSpeedButton1::clicked, this,
                   &Tfsettings::ButtonRemovePresetClick, "ButtonRemovePresetClick");

    auto* middle = new QHBoxLayout;
    auto* mode = new QGroupBox("Print Mode");
    auto* m = new QVBoxLayout(mode);
    RadioDraft = new QRadioButton("Draft Mode");
    RadioNormal = new QRadioButton("Normal Mode");
    RadioHiRes = new QRadioButton("Hi-Res Mode");
    RadioCustom = new QRadioButton("Custom Mode");
    RadioDraft->setObjectName("RadioDraft");
    RadioNormal->setObjectName("RadioNormal");
    RadioHiRes->setObjectName("RadioHiRes");
    RadioCustom->setObjectName("RadioCustom");
    auto* modes = new QButtonGroup(page);
    for (QRadioButton* radio : {RadioDraft, RadioNormal, RadioHiRes}) {
        radio->setToolTip("Set appropriate settings for preset mode.");
        modes->addButton(radio);
        m->addWidget(radio);
    }
    // Each radio reports going on as well as going off, so the three handlers act just on the
    // first of these.
    ConnectHandler(RadioDraft, &QRadioButton::toggled, this, &Tfsettings::RadioDraftClick,
                   "RadioDraftClick");
    ConnectHandler(RadioNormal, &QRadioButton::toggled, this, &Tfsettings::RadioNormalClick,
                   "RadioNormalClick");
    ConnectHandler(RadioHiRes, &QRadioButton::toggled, this, &Tfsettings::RadioHiResClick,
                   "RadioHiResClick");
    // This hidden radio belongs to the same exclusive group. Checking it clears the three visible
    // ones, which CheckProfile uses to show that no standard mode applies.
    modes->addButton(RadioCustom);
    m->addWidget(RadioCustom);
    RadioCustom->hide();
    m->addStretch(1);
    middle->addWidget(mode, 2);

    auto* status = new QGroupBox("Printer Status");
    auto* s = new QVBoxLayout(status);
    Label8 = new QLabel;
    Label9 = new QLabel;
    Label10 = new QLabel;
    Label8->setObjectName("Label8");
    Label9->setObjectName("Label9");
    Label10->setObjectName("Label10");
    for (QLabel* l : {Label8, Label9, Label10}) {
        l->setTextFormat(Qt::PlainText);
        s->addWidget(l);
    }
    s->addStretch(1);
    s->addWidget(MoreInfoButton(nullptr, "Printer mode"), 0, Qt::AlignRight);
    middle->addWidget(status, 3);
    v->addLayout(middle);

    auto* box = new QGroupBox("Status");
    auto* b = new QHBoxLayout(box);
    auto* marks = new QGridLayout;
    Shape1 = new QFrame;
    Shape1->setObjectName("Shape1");
    // A plain frame does not paint its own background; without this the yellow set in the palette
    // would not be seen.
    Shape1->setAutoFillBackground(true);
    QPalette yellow = Shape1->palette();
    yellow.setColor(QPalette::Window, QColor(255, 255, 192));
    Shape1->setPalette(yellow);
    Shape1->setFixedSize(56, 56);
    RxGIFAnimator1 = PictureLabel(
        style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(40, 40));
    RxGIFAnimator1->setObjectName("RxGIFAnimator1");
    rxerror = PictureLabel(WarningPicture(this, 40));
    rxerror->setObjectName("rxerror");
    // All three marks share one cell: the warning sign lies on the yellow square, and the tick
    // takes their place when there is no problem.
    marks->addWidget(Shape1, 0, 0, Qt::AlignCenter);
    marks->addWidget(RxGIFAnimator1, 0, 0, Qt::AlignCenter);
    marks->addWidget(rxerror, 0, 0, Qt::AlignCenter);
    Shape1->hide();
    rxerror->hide();
    RxGIFAnimator1->hide();  // until the page is first shown
    auto* marksBox = new QWidget;
    // The fixed size holds the space even while every mark is hidden, so the text beside it does
    // not shift when they come and go.
    marksBox->setFixedSize(60, 60);
    marksBox->setLayout(marks);
    b->addWidget(marksBox, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    label_errordesc = new QLabel;
    label_errordesc->setObjectName("label_errordesc");
    label_errordesc->setWordWrap(true);
    label_errordesc->setTextFormat(Qt::PlainText);
    label_errordesc->setMinimumSize(233, 65);
    label_errordesc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    texts->addWidget(label_errordesc, 1);
    Edit1 = new QLineEdit;
    Edit1->setObjectName("Edit1");
    Edit1->setFrame(false);
    QPalette grey = Edit1->palette();
    grey.setColor(QPalette::Text, QColor(128, 128, 128));
    // With no frame and the window's own colour as its base, the edit field looks like grey text
    // lying on the page.
    grey.setColor(QPalette::Base, grey.color(QPalette::Window));
    Edit1->setPalette(grey);
    texts->addWidget(Edit1);
    b->addLayout(texts, 1);
    v->addWidget(box, 1);  // the page's spare height goes to the status text
    return page;
}

// Rebuilds the list from the stored names. Filling a combo box does not raise activated, so no
// preset is loaded by this.
void Tfsettings::FillPresetList() {
    comboPreset->clear();
    for (const std::string& name : PresetNames()) comboPreset->addItem(Text(name));
    // Adding the first item selects it; clearing the selection avoids the impression that this
    // preset is in force.
    comboPreset->setCurrentIndex(-1);
}

// ------------------------------------------------------------------ printer status

void Tfsettings::CheckProfile() {
    // Filled from the profile the block names and then compared with the block, so the result
    // reflects the settings at the time of the call.
    TProfileSearchInfo info;
    // A bare name is the file of that name in the Profiles folder, as the loader takes it.
    ReadProfileSearchInfo(CompleteProfilePath(ReadShortString(PluginSettings.ProfilePath)), info);
    const TPrinterStatus status = CheckProfileStatus(info, PluginSettings);
    Label8->setText(Text(status.ProfileLine));
    Label9->setText(Text(status.CurrentLine));
    Label10->setText(Text(status.InkSetLine));
    label_errordesc->setText(Text(status.Text));
    SetProblem(status.Problem);
    // Held to the end of the method. The radios set below raise their toggles, and PrintModeClick
    // returns at once while SettingsLoading is set; otherwise a mere status check would select a
    // mode and look for a profile.
    TLoadingGuard loading;
    // Clears the visible modes first, so that a status without a mode does not leave an old one
    // checked.
    RadioCustom->setChecked(true);
    QRadioButton* const modes[] = {RadioDraft, RadioNormal, RadioHiRes};
    // ModeRadio is an index into the array above: 1 checks Normal, while a negative value leaves
    // the hidden radio checked and the three visible ones off. A value above 2 would read past the
    // array.
    if (status.ModeRadio >= 0) modes[status.ModeRadio]->setChecked(true);
}

// Switches the warning marks and the tick as opposites, and remembers the state for
// PaintBox1Paint, which may run later.
void Tfsettings::SetProblem(bool problem) {
    problem_ = problem;
    Shape1->setVisible(problem);
    rxerror->setVisible(problem);
    // Before the first paint the tick stays hidden whatever the status; PaintBox1Paint then shows
    // it according to problem_.
    if (firstPaintDone_) RxGIFAnimator1->setVisible(!problem);
    // The tab carries the warning too, so a problem can be noticed from the other pages. An empty
    // icon takes it away again.
    PageControl1->setTabIcon(PageControl1->indexOf(TabSheet1),
                             problem ? QIcon(WarningPicture(this, 16)) : QIcon());
}

void Tfsettings::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The delayed step is needed once; when the window is hidden and shown again, SetProblem
    // already controls the tick.
    if (firstPaintDone_) return;
    // The status picture comes once the page has been painted.
    QTimer::singleShot(0, this, &Tfsettings::PaintBox1Paint);
}

void Tfsettings::PaintBox1Paint() {
    // Set before the tick is shown, and from now on SetProblem switches the tick directly.
    firstPaintDone_ = true;
    RxGIFAnimator1->setVisible(!problem_);
}

// ------------------------------------------------------------------ handlers

void Tfsettings::ButtonManualClick() { OpenHelpDocument("Vestrel.pdf 16"); }

void Tfsettings::RadioDraftClick(bool checked) {
    // The radio that goes off reports a toggle as well; without this test, leaving Draft would
    // select Draft again.
    if (checked) PrintModeClick("DRAFT");
}

void Tfsettings::RadioNormalClick(bool checked) {
    if (checked) PrintModeClick("NORMAL");
}

void Tfsettings::RadioHiResClick(bool checked) {
    if (checked) PrintModeClick("HIRES");
}

void Tfsettings::PrintModeClick(const char* mode) {
    // Ignores toggles that come from the program setting the radios, as CheckProfile does, so just
    // a user's choice changes the block.
    if (SettingsLoading) return;
    MessageBeep(kSimpleBeep);
    // The mode and the profile it leads to are taken together or not at all.
    ChangeBlockTogether([mode] {
        // The mode goes first, because the search for the closest profile that follows has to work
        // with the new mode.
        SelectPrintModeByName(mode);
        FindClosestProfile();
    });
}

// Runs a change to the settings as one step: it is either completed, or the block and the working
// record both go back to what they were. The controls are refreshed in either case.
void Tfsettings::ChangeBlockTogether(const std::function<void()>& change) {
    // Full copies of both records, taken before the change can touch them. The working record is
    // saved as well, since restoring the block alone would leave the two out of step.
    const TPluginSettings block = PluginSettings;
    const TGcrSettings working = CurrentGcr;
    try {
        change();
    } catch (...) {
        PluginSettings = block;
        CurrentGcr = working;
        // The user's click has already moved the radio, so the controls have to be brought back to
        // the restored block.
        SettingsToControls();
        // The failure is passed on to the caller after the undo, so it is not hidden.
        throw;
    }
    // Stands outside the try block, so an error while refreshing the controls does not undo a
    // change that has succeeded.
    SettingsToControls();
}

// Saves the present settings under a name the user enters, either as a new preset or over an
// existing one.
void Tfsettings::ButtonStorePresetClick() {
    // Offers the selected preset's name, so storing over it takes no typing; with nothing selected
    // the field starts empty.
    const std::string suggestion =
        comboPreset->currentIndex() >= 0 ? comboPreset->currentText().toStdString() : "";
    const std::string name = InputBox("Remember Printer Settings",
                                      "Select a name to describe the current printer settings",
                                      suggestion);
    // Without a name nothing is stored and the list stays as it is.
    if (name.empty()) return;
    const QString text = Text(name);
    // The store compares names without case: "Draft" and "draft" are one preset.
    int index = comboPreset->findText(text, Qt::MatchFixedString);
    // Just a name not yet listed gets a new entry. Typing "draft" when "Draft" is there finds that
    // entry and adds no second one.
    if (index < 0) {
        comboPreset->addItem(text);
        index = comboPreset->count() - 1;
        comboPreset->setCurrentIndex(index);
    }
    // Moves what the window shows into the block first, so that edits not yet taken over are part
    // of the preset. A false result ends the method before anything is stored.
    if (!ControlsToSettings()) return;
    StorePreset(name, PluginSettings);
    MessageBeep(kSimpleBeep);
}

void Tfsettings::ButtonRemovePresetClick() {
    const int index = comboPreset->currentIndex();
    if (index < 0) return;
    // The name is copied before the entry is removed, as the store is addressed by name and the
    // list by position.
    const std::string name = comboPreset->itemText(index).toStdString();
    if (ShowMessage("Delete Preset setting for " + name, "Confirm", MsgButtons::YesNo,
                    MsgIcon::Question) == MsgResult::No)
        return;
    // The store first: a value that cannot be removed stays in the list too.
    RemovePreset(name);
    comboPreset->removeItem(index);
    // Removing the selected entry makes the combo box select a neighbour. Clearing that keeps a
    // preset from looking chosen when it was never loaded.
    comboPreset->setCurrentIndex(-1);
    MessageBeep(kSimpleBeep);
}

// Reads the chosen preset into the block and then refreshes the controls from it. The signal also
// comes when the entry already selected is picked again, so this can be used to return to a preset
// after changing settings.
void Tfsettings::comboPresetClick(int index) {
    if (index < 0) return;
    LoadPreset(comboPreset->itemText(index).toStdString(), PluginSettings);
    SettingsToControls();
}

}  // namespace zk350
