// The settings window: creation, the bottom buttons, filling and writing
// back. Each page is built, and has its handlers, in a file of its own
// (TfsettingsGeneral, TfsettingsOutput, TfsettingsProfiles, TfsettingsDither,
// TfsettingsGcr).
#include "Drivers/Dialogs/Tfsettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstring>
#include <stdexcept>

#include "Drivers/Dialogs/HelpIni.h"
#include "Drivers/Dialogs/Tfcustomform.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Plugin/SettingsPersistence.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/MessageBox.h"
#include "Platform/QtApplication.h"
#include "Platform/ShortString.h"
#include "Platform/WindowGuard.h"

namespace zk350 {

Tfsettings* fsettings = nullptr;

namespace {

// A text for a string[255] field: UTF-8, cut at a character boundary.
std::string FieldText(const QString& text) {
    std::string s = text.toStdString();
    if (s.size() <= 255) return s;
    size_t n = 255;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return s.substr(0, n);
}

// Writes an edit's text into a string[255] field unless it is the text the
// field already shows: a name that is not UTF-8 then keeps its bytes.
void WriteEditText(uint8_t (&field)[256], const QString& text) {
    if (text == QString::fromStdString(ReadShortString(field))) return;
    WriteShortString(field, FieldText(text));
}

}  // namespace

// ------------------------------------------------------------------ creation

Tfsettings::Tfsettings(QWidget* parent) : QDialog(parent) {
    setObjectName("fsettings");
    setWindowTitle("Printer Settings");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    FormCreate();
}

Tfsettings::~Tfsettings() {
    if (fsettings == this) fsettings = nullptr;
}

void Tfsettings::FormCreate() {
    auto* layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget;
    PageControl1->setObjectName("PageControl1");
    layout->addWidget(PageControl1, 1);

    fcustomform = new Tfcustomform(this);
    // The page order.
    PageControl1->addTab(TabSheet1 = BuildGeneral(), "General");
    PageControl1->addTab(TabSheet3 = BuildOutput(), "Output");
    PageControl1->addTab(TabSheet2 = BuildProfiles(), "Profiles");
    PageControl1->addTab(TabSheet4 = BuildDither(), "Dither");
    PageControl1->addTab(TabSheet5 = BuildGcr(), "GCR");
    PageControl1->addTab(fcustomform->TabSheet1, "Page Size");
    PageControl1->addTab(fcustomform->TabsheetCustom, "Properties");

    auto* buttons = new QHBoxLayout;
    ButtonReset = new QPushButton("Reset Default");
    ButtonOK = new QPushButton("OK");
    ButtonCancel = new QPushButton("Cancel");
    ButtonHelp = new QPushButton("Help");
    ButtonReset->setObjectName("ButtonReset");
    ButtonOK->setObjectName("ButtonOK");
    ButtonCancel->setObjectName("ButtonCancel");
    ButtonHelp->setObjectName("ButtonHelp");
    ButtonOK->setDefault(true);
    buttons->addWidget(ButtonReset);
    buttons->addStretch(1);
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonHelp);
    layout->addLayout(buttons);
    ConnectHandler(ButtonOK, &QPushButton::clicked, this, &Tfsettings::ButtonOKClick,
                   "ButtonOKClick");
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    ConnectHandler(ButtonReset, &QPushButton::clicked, this, &Tfsettings::ButtonResetClick,
                   "ButtonResetClick");
    ConnectHandler(ButtonHelp, &QPushButton::clicked, this, &Tfsettings::ButtonHelpClick,
                   "ButtonHelpClick");

    SetHelpFileName(ModuleHelpFileName());
    FillPresetList();
    FillPrinterList();

    setMinimumSize(400, 464);
    resize(minimumSizeHint().expandedTo(QSize(400, 464)));
}

// ------------------------------------------------------------------ fill and write-back

void Tfsettings::SettingsToControls() {
    TLoadingGuard loading;
    const TPluginSettings& s = PluginSettings;
    label_printername->setText("Quarnel_ZK350");
    label_d1->setText(QString::fromStdString(ReadShortString(s.ModuleName)) + " Size: " +
                      QString::number(s.BlockSize));
    Edit1->setText(QString::fromStdString(ReadShortString(s.ProfilePath)));
    comboPrinterlist->setCurrentIndex(s.QueueIndex >= 0 && s.QueueIndex < comboPrinterlist->count()
                                          ? s.QueueIndex
                                          : -1);
    const std::string output = ReadShortString(s.OutputFile);
    CheckRipToFile->setChecked(!output.empty());
    FilenameEdit1->setText(QString::fromStdString(output));
    ShowDitherPage();
    ShowGcrPage();
    ShowProfileImages();
    CheckProfile();
    fcustomform->SettingsToControls();
}

bool Tfsettings::ControlsToSettings() {
    // A black generation from outside (host, preset) is held to what the ink
    // pipeline can take before the block is written anywhere.
    PluginSettings.Gcr = UsableGcr(PluginSettings.Gcr);
    WriteEditText(PluginSettings.ProfilePath, Edit1->text());
    PluginSettings.QueueIndex = comboPrinterlist->currentIndex();
    if (CheckRipToFile->isChecked())
        WriteEditText(PluginSettings.OutputFile, FilenameEdit1->text());
    else
        WriteShortString(PluginSettings.OutputFile, "");
    try {
        fcustomform->ControlsToSettings();
    } catch (const std::exception& e) {
        // The printer part keeps what it held; resetting it would lose the queue and file too.
        ShowMessage(e.what(), "Printer Settings", MsgButtons::Ok, MsgIcon::Error);
        return false;
    }
    return true;
}

// ------------------------------------------------------------------ bottom buttons

void Tfsettings::ButtonOKClick() {
    if (!ControlsToSettings()) return;
    if (problem_ &&
        ShowMessage("There is a problem with the current settings, do you wish to continue "
                    "anyway?\r\r" + label_errordesc->text().toStdString(),
                    "Warning", MsgButtons::YesNo, MsgIcon::Warning) != MsgResult::Yes)
        return;
    SaveSettingsToRegistry();
    accept();
}

void Tfsettings::ButtonResetClick() {
    if (!Confirm("Reset Settings to Default Values?", "Confirm")) return;
    const int32_t queue = PluginSettings.QueueIndex;
    uint8_t profile[256];
    std::memcpy(profile, PluginSettings.ProfilePath, sizeof profile);
    ResetSettingsToDefaults();
    PluginSettings.QueueIndex = queue;
    std::memcpy(PluginSettings.ProfilePath, profile, sizeof profile);
    SettingsToControls();
}

// Re-reads every control from the block; no help is shown.
void Tfsettings::ButtonHelpClick() { SettingsToControls(); }

// ------------------------------------------------------------------ pages by name

bool Tfsettings::ShowPageNamed(const QString& name) {
    for (int i = 0; i < PageControl1->count(); ++i)
        if (PageControl1->widget(i)->objectName() == name) {
            PageControl1->setCurrentIndex(i);
            return true;
        }
    return false;
}

bool ShowSettingsWindow(bool pageSize) {
    // A host whose application cannot show windows gets none: nothing changes.
    if (!EnsureQtApplication()) return false;
    Tfsettings window(QApplication::activeWindow());
    Tfsettings* const outer = fsettings;
    fsettings = &window;
    struct Restore {
        Tfsettings* outer;
        ~Restore() { fsettings = outer; }
    } restore{outer};
    window.SettingsToControls();
    if (pageSize) window.ShowPageNamed("TabSize");
    return window.exec() == QDialog::Accepted;
}

}  // namespace zk350
