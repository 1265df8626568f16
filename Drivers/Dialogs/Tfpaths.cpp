/*
 * Edits the working folders from one table, kRows, in which each row ties a label and an edit to a
 * setting name and to the functions giving the folder in use and the factory folder. The
 * constructor builds the edits from the table, and the same index finds a row and its edit in
 * Edits from then on. The first showing loads the folders in use; Default and the browse buttons
 * change just the text in the edits. Settings are written in SavePaths, which OK reaches after a
 * confirmation.
 */
#include "Drivers/Dialogs/Tfpaths.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <string>

#include "Drivers/Gamut/FolderSettings.h"
#include "Platform/MessageBox.h"
#include "Platform/WindowGuard.h"

namespace zk350 {
namespace {

// One folder of the dialog. Rows of the same Group must stand next to each other, because the
// constructor opens a new box whenever the group differs from the row before; the ten rows give
// boxes of 3, 4 and 3 edits. Edit is the object name of the line edit, and Setting is the name the
// folder is written under.
struct TPathRow {
    const char* Group;
    const char* Label;
    const char* Edit;
    const char* Setting;
    std::string (*Get)();
    std::string (*Default)();
};

// The rows as the dialog shows them.
const TPathRow kRows[kPathCount] = {
    {"Work files", "Documents:", "dirDocumentDir", "DocumentDir", GetDocumentDir, DefaultDocumentDir},
    {"Work files", "Images:", "dirImageDir", "ImageDir", GetImageDir, DefaultImageDir},
    {"Work files", "Layer Files", "dirEMFdir", "EMFDir", GetEMFDir, DefaultEMFDir},
    {"System Files", "Profiles:", "dirProfiledir", "ProfileDir", GetProfileDir, DefaultProfileDir},
    {"System Files", "Data Files:", "dirDatadir", "DataDir", GetDataDir, DefaultDataDir},
    {"System Files", "Cached:", "dirCacheDir", "CacheDir", GetCacheDir, DefaultCacheDir},
    {"System Files", "Temp Files:", "dirTempdir", "TempDir", GetTempDir, DefaultTempDir},
    {"Output", "Ripped Files:", "dirRipdir", "RipDir", GetRipDir, DefaultRipDir},
    {"Output", "Cutfiles:", "dirCutdir", "CutDir", GetCutDir, DefaultCutDir},
    {"Output", "Spool Files:", "dirspooldir", "SpoolDir", GetSpoolDir, DefaultSpoolDir},
};

// The order the settings are written in.
constexpr int kSaveOrder[kPathCount] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 6};

}  // namespace

Tfpaths::Tfpaths(QWidget* parent) : QDialog(parent) {
    setObjectName("fpaths");
    setWindowTitle("System Path Editor");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* v = new QVBoxLayout(this);
    QGridLayout* grid = nullptr;
    const char* group = nullptr;
    // One label width for the three groups, so their edits line up.
    int labelWidth = 0;
    for (const TPathRow& r : kRows) labelWidth = std::max(labelWidth, fontMetrics().horizontalAdvance(r.Label));
    int row = 0;
    for (int i = 0; i < kPathCount; ++i) {
        const TPathRow& r = kRows[i];
        // Compares the text, since equal literals need not share an address. Row 3, "System Files"
        // after "Work files", opens the second box and starts its grid again at row 0.
        if (!group || std::string(group) != r.Group) {
            auto* box = new QGroupBox(r.Group);
            grid = new QGridLayout(box);
            grid->setColumnStretch(1, 1);
            v->addWidget(box);
            group = r.Group;
            row = 0;
        }
        auto* edit = new QLineEdit;
        edit->setObjectName(r.Edit);
        auto* browse = new QPushButton("...");
        browse->setObjectName(QString(r.Edit) + "Browse");
        browse->setFixedWidth(browse->fontMetrics().horizontalAdvance("...") + 16);
        auto* label = new QLabel(r.Label);
        label->setMinimumWidth(labelWidth + 4);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(browse, row, 2);
        ++row;
        Edits[static_cast<size_t>(i)] = edit;
        // The lambda keeps its own copy of the edit pointer, so each browse button serves the edit
        // beside it.
        ConnectHandler(browse, &QPushButton::clicked, this,
                       [edit](Tfpaths* w) { w->FolderButtonClick(edit); }, "FolderButtonClick");
    }
    auto* buttons = new QHBoxLayout;
    ButtonDefault = new QPushButton("Default");
    ButtonCancel = new QPushButton("Cancel");
    ButtonOK = new QPushButton("OK");
    ButtonDefault->setObjectName("ButtonDefault");
    ButtonCancel->setObjectName("ButtonCancel");
    ButtonOK->setObjectName("ButtonOK");
    ButtonDefault->setToolTip("Restore Factory Settings");
    ButtonCancel->setToolTip("Forget It");
    ButtonOK->setToolTip("Update Paths");
    ButtonOK->setDefault(true);
    buttons->addWidget(ButtonDefault);
    buttons->addStretch(1);
    buttons->addWidget(ButtonCancel);
    buttons->addWidget(ButtonOK);
    v->addStretch(1);
    v->addLayout(buttons);
    ConnectHandler(ButtonDefault, &QPushButton::clicked, this, &Tfpaths::ButtonDefaultClick,
                   "ButtonDefaultClick");
    ConnectHandler(ButtonCancel, &QPushButton::clicked, this, &Tfpaths::ButtonCancelClick,
                   "ButtonCancelClick");
    ConnectHandler(ButtonOK, &QPushButton::clicked, this, &Tfpaths::ButtonOKClick,
                   "ButtonOKClick");
    setMinimumSize(516, 416);
    // Takes the larger of the layout's need and 516 x 416, separately for width and height.
    resize(minimumSizeHint().expandedTo(QSize(516, 416)));
}

void Tfpaths::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Once: a folder browser closing activates the dialog again.
    if (loaded_) return;
    loaded_ = true;
    LoadPaths();
}

// The hint keeps the folder that was in use at loading, since Default and the browse buttons
// change the text alone.
void Tfpaths::LoadPaths() {
    for (int i = 0; i < kPathCount; ++i) {
        const QString folder = QString::fromStdString(kRows[i].Get());
        Edits[static_cast<size_t>(i)]->setText(folder);
        Edits[static_cast<size_t>(i)]->setToolTip(folder);
    }
}

// The factory folders can still be dropped with Cancel, or by refusing the question that OK asks.
void Tfpaths::ButtonDefaultClick() {
    for (int i = 0; i < kPathCount; ++i)
        Edits[static_cast<size_t>(i)]->setText(QString::fromStdString(kRows[i].Default()));
}

void Tfpaths::ButtonOKClick() {
    // Refusing the question skips the writing but still closes the dialog as accepted, so a true
    // from ShowPathsDialog means closed with OK, not that settings were written.
    if (Confirm("Update System Paths?", "Confirm")) SavePaths();
    accept();
}

void Tfpaths::ButtonCancelClick() { reject(); }

void Tfpaths::FolderButtonClick(QLineEdit* edit) {
    const QString folder =
        QFileDialog::getExistingDirectory(this, "Select Default Path", edit->text());
    // An empty answer means the browser was cancelled, and the edit keeps its text. A chosen
    // folder ends in one slash: "/data/rip" becomes "/data/rip/", while "/" stays as it is.
    if (!folder.isEmpty()) edit->setText(folder.endsWith('/') ? folder : folder + '/');
}

void Tfpaths::SavePaths() {
    // The numbers in kSaveOrder are row indexes, each present once; row 6, the temp folder, comes
    // last. A new row needs an entry there as well, or it would be shown but not written.
    for (const int i : kSaveOrder)
        WritePathSetting(kRows[i].Setting, Edits[static_cast<size_t>(i)]->text().toStdString());
}

bool ShowPathsDialog() {
    try {
        // With no active window the parent is null and the dialog stands alone. A standard
        // exception that gets this far gives false, the same answer as Cancel.
        Tfpaths dialog(QApplication::activeWindow());
        return dialog.exec() == QDialog::Accepted;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace zk350
