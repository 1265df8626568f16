// The settings window's "Output" page: the print queue, printing to a file,
// sending a print file and the folder settings.
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "Drivers/Dialogs/SettingsWidgets.h"
#include "Drivers/Dialogs/SpeedButton1.h"
#include "Drivers/Dialogs/Tfpaths.h"
#include "Drivers/Dialogs/Tfsettings.h"
#include "Drivers/Gamut/FolderSettings.h"
#include "Drivers/Print/SHprinters.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/MessageBox.h"
#include "Platform/Shell.h"
#include "Platform/Spooler.h"
#include "Platform/WindowGuard.h"

namespace zk350 {

// Lays out the Output page and answers its controls. BuildOutput makes the widgets and wires each
// to its handler, so it must run before FillPrinterList, which writes into the combo box made
// here. The printer row the user picks goes into PluginSettings.QueueIndex, while the two small
// queue buttons turn the text of the current row back into a printer name and open a system window
// for it. The output file name field serves two handlers: FilenameBrowseClick fills it, and
// ButtonSendFileClick offers its text as the first proposal for the file to send.
QWidget* Tfsettings::BuildOutput() {
    auto* page = new QWidget;
    page->setObjectName("TabSheet3");
    auto* v = new QVBoxLayout(page);

    auto* output = new QGroupBox("Output Settings");
    auto* o = new QGridLayout(output);
    o->addWidget(PictureLabel(PrinterPicture(32)), 0, 0, 2, 1, Qt::AlignTop);
    o->addWidget(new QLabel("Use the following Print Queue"), 0, 1, 1, 2);
    ButtonAddPrinter = new QPushButton("Add");
    ButtonAddPrinter->setObjectName("ButtonAddPrinter");
    ButtonAddPrinter->setToolTip("How to install a Printer");
    o->addWidget(ButtonAddPrinter, 0, 3);
    o->addWidget(MoreInfoButton(nullptr, "Printer Que"), 0, 4);
    comboPrinterlist = new QComboBox;
    comboPrinterlist->setObjectName("comboPrinterlist");
    o->addWidget(comboPrinterlist, 1, 1, 1, 2);
    ButtonQueue = new TSpeedButton1;
    ButtonProperties = new TSpeedButton1;
    ButtonQueue->setObjectName("ButtonQueue");
    ButtonProperties->setObjectName("ButtonProperties");
    ButtonQueue->SetGlyph(style()->standardIcon(QStyle::SP_FileDialogListView).pixmap(16, 16));
    ButtonProperties->SetGlyph(
        style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(16, 16));
    ButtonQueue->setToolTip("Activate Print Queue");
    ButtonProperties->setToolTip("Edit Print Queue Printer Properties");
    for (TSpeedButton1* b : {ButtonQueue, ButtonProperties}) {
        b->SetFlat(true);
        b->setFixedSize(24, 24);
    }
    o->addWidget(ButtonQueue, 1, 3);
    o->addWidget(ButtonProperties, 1, 4);
    CheckRipToFile = new QCheckBox("Rip to file");
    CheckRipToFile->setObjectName("CheckRipToFile");
    o->addWidget(CheckRipToFile, 2, 1, 1, 2);
    o->addWidget(new QLabel("Output Filename"), 3, 1, 1, 2);
    auto* file = new QHBoxLayout;
    FilenameEdit1 = new QLineEdit;
    FilenameEdit1->setObjectName("FilenameEdit1");
    FilenameBrowse = new QPushButton("...");
    FilenameBrowse->setObjectName("FilenameBrowse");
    // The width follows the font, so the three dots still fit with a larger one; the 16 pixels are
    // room for the button's frame.
    FilenameBrowse->setFixedWidth(FilenameBrowse->fontMetrics().horizontalAdvance("...") + 16);
    file->addWidget(FilenameEdit1, 1);
    file->addWidget(FilenameBrowse);
    o->addLayout(file, 4, 1, 1, 3);
    o->addWidget(MoreInfoButton(nullptr, "RIP to File"), 4, 4);
    // The check box starts unchecked and its toggled signal comes only on a change, so the
    // matching disabled state has to be set by hand here.
    FilenameEdit1->setEnabled(false);
    FilenameBrowse->setEnabled(false);
    // Column 2 takes the spare width. The combo box spans columns 1 and 2 and grows with the
    // window, while the small buttons in columns 3 and 4 stay beside it.
    o->setColumnStretch(2, 1);
    v->addWidget(output);
    // The page's spare height goes between the groups, not below them all.
    v->addStretch(1);

    auto* spool = new QGroupBox("Spool File");
    auto* sp = new QHBoxLayout(spool);
    sp->addWidget(PictureLabel(style()->standardIcon(QStyle::SP_FileIcon).pixmap(32, 32)));
    sp->addWidget(NoteLabel("Transmit a prn file directly to your printer."), 1);
    ButtonSendFile = new QPushButton("Send File");
    ButtonSendFile->setObjectName("ButtonSendFile");
    sp->addWidget(ButtonSendFile);
    v->addWidget(spool);
    v->addStretch(1);

    auto* config = new QGroupBox("Configuration");
    auto* c = new QHBoxLayout(config);
    ButtonSetPaths = new QPushButton("Set Paths...");
    ButtonTestPage = new QPushButton("Test Page");
    ButtonSetPaths->setObjectName("ButtonSetPaths");
    ButtonTestPage->setObjectName("ButtonTestPage");
    c->addWidget(ButtonSetPaths);
    c->addWidget(ButtonTestPage);
    c->addStretch(1);
    v->addWidget(config);
    v->addStretch(1);

    // Qt sends activated only when the user picks a row, not when code calls setCurrentIndex.
    // FillPrinterList can therefore rebuild the list without overwriting the stored queue index.
    ConnectHandler(comboPrinterlist, &QComboBox::activated, this,
                   &Tfsettings::comboPrinterlistClick, "comboPrinterlistClick");
    ConnectHandler(ButtonQueue, &TSpeedButton1::clicked, this, &Tfsettings::ButtonQueueClick,
                   "ButtonQueueClick");
    ConnectHandler(ButtonProperties, &TSpeedButton1::clicked, this,
                   &Tfsettings::ButtonPropertiesClick, "ButtonPropertiesClick");
    ConnectHandler(ButtonAddPrinter, &QPushButton::clicked, this,
                   &Tfsettings::ButtonAddPrinterClick, "ButtonAddPrinterClick");
    // Unlike clicked, toggled is also sent when code sets the box, so the file name field follows
    // the check mark however it was changed.
    ConnectHandler(CheckRipToFile, &QCheckBox::toggled, this, &Tfsettings::CheckRipToFileClick,
                   "CheckRipToFileClick");
    ConnectHandler(FilenameBrowse, &QPushButton::clicked, this, &Tfsettings::FilenameBrowseClick,
                   "FilenameBrowseClick");
    ConnectHandler(ButtonSendFile, &QPushButton::clicked, this, &Tfsettings::ButtonSendFileClick,
                   "ButtonSendFileClick");
    ConnectHandler(ButtonSetPaths, &QPushButton::clicked, this, &Tfsettings::ButtonSetPathsClick,
                   "ButtonSetPathsClick");
    // The test page goes through RunTestPrint, like the test prints of the Advanced menu, so that
    // they all share one busy guard.
    connect(ButtonTestPage, &QPushButton::clicked, this,
            [this] { RunTestPrint("Button1Click", [this] { Button1Click(); }); });
    // The file dialog sits behind a replaceable function, and ButtonSendFileClick knows only that.
    // Whatever is put in its place must return an empty string for a cancelled choice, as
    // getOpenFileName does.
    ChooseSpoolFile = [this](const QString& proposal) {
        return QFileDialog::getOpenFileName(this, "Spool PrintJob", proposal,
                                            "Print File (*.prn *.plt);;All Files (*)");
    };
    return page;
}

// Rebuilds the list in the order of GetPrinterList, so a row number is also an index into that
// list. With three printers of which the second is the default, row 1 ends up selected; if several
// were marked as default, the last would win.
void Tfsettings::FillPrinterList() {
    comboPrinterlist->clear();
    int current = -1;
    const std::vector<TPrinterEntry> printers = GetPrinterList();
    for (size_t i = 0; i < printers.size(); ++i) {
        comboPrinterlist->addItem(QString::fromStdString(printers[i].Name));
        if (printers[i].IsDefault) current = static_cast<int>(i);
    }
    // Qt makes the first item added to an empty combo box current by itself. Without a default
    // printer, the -1 set here takes that selection away again.
    comboPrinterlist->setCurrentIndex(current);
}

// ------------------------------------------------------------------ handlers

void Tfsettings::comboPrinterlistClick(int index) { PluginSettings.QueueIndex = index; }

void Tfsettings::ButtonQueueClick() { QueueButton(false); }

void Tfsettings::ButtonPropertiesClick() { QueueButton(true); }

// Common body of the two queue buttons. With an empty list or no selected row the index is -1 and
// the click does nothing.
void Tfsettings::QueueButton(bool properties) {
    const int index = comboPrinterlist->currentIndex();
    if (index < 0) return;
    const std::string name = PrinterNameOfEntry(comboPrinterlist->itemText(index).toStdString());
    // The flag is tested first, so the short circuit opens only the window that belongs to the
    // button pressed; a false result leads to the message.
    if (!properties && !ShowPrinterQueue(name))
        ShowMessage("Queue for Printer " + name + " is not available");
    if (properties && !ShowPrinterProperties(name))
        ShowMessage("\"Printer Properties\" for " + name + " are not available");
}

void Tfsettings::ButtonAddPrinterClick() {
    if (ShowMessage("You need to select an installed Windows Printer.\rThis printer is used to "
                    "spool printjobs using Windows Spool Manager\rIf you do not have a printer "
                    "installed already, you can install a Generic / Text Only Printer.\r\rMake "
                    "sure to set the correct port, ie LPT1.\r\rInstall a Windows Printer?",
                    "Information", MsgButtons::YesNo, MsgIcon::Information) != MsgResult::Yes)
        return;
    // The names are copied out because FillPrinterList clears the combo box; they are the only
    // record of what was listed before.
    std::vector<std::string> before;
    for (int i = 0; i < comboPrinterlist->count(); ++i)
        before.push_back(comboPrinterlist->itemText(i).toStdString());
    // The scheduler's own page for adding a printer; it opens and returns at once.
    OpenWebAddress("http://localhost:631/admin/");
    FillPrinterList();
    std::vector<std::string> after;
    for (int i = 0; i < comboPrinterlist->count(); ++i)
        after.push_back(comboPrinterlist->itemText(i).toStdString());
    // If several rows are new, the last one reported stays selected. If none is, the loop does not
    // run and the default printer chosen by FillPrinterList stays current.
    for (const int i : NewEntries(before, after)) comboPrinterlist->setCurrentIndex(i);
}

void Tfsettings::CheckRipToFileClick(bool checked) {
    FilenameEdit1->setEnabled(checked);
    FilenameBrowse->setEnabled(checked);
}

void Tfsettings::FilenameBrowseClick() {
    QFileDialog dialog(this, "Select Output Filename", QString::fromStdString(GetRipDir()),
                       "Print Files (*.prn);;All files (*)");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets this one, so "job1" comes back as "job1.prn".
    dialog.setDefaultSuffix("prn");
    // A name already in the field is proposed again; if it holds a full path, the dialog moves to
    // that folder instead of the one given above.
    if (!FilenameEdit1->text().isEmpty()) dialog.selectFile(FilenameEdit1->text());
    // Cancelling leaves the text in the field as it was.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        FilenameEdit1->setText(dialog.selectedFiles().first());
}

void Tfsettings::ButtonSendFileClick() {
    // A chooser that is not set counts as a cancelled choice, because both give an empty name and
    // end the handler in the next line.
    const QString file = ChooseSpoolFile ? ChooseSpoolFile(FilenameEdit1->text()) : QString();
    if (file.isEmpty()) return;
    // The string must be a named local: the pointer from c_str is valid only as long as the string
    // it came from.
    const std::string name = file.toStdString();
    Plugin_SpoolPrintJob(name.c_str());
}

void Tfsettings::ButtonSetPathsClick() { ShowPathsDialog(); }

}  // namespace zk350
