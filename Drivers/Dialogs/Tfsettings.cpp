#include "Drivers/Dialogs/Tfsettings.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

#include "Drivers/Dialogs/HelpIni.h"
#include "Drivers/Dialogs/HelpPopup.h"
#include "Drivers/Dialogs/SettingsWidgets.h"
#include "Drivers/Dialogs/SpeedButton1.h"
#include "Drivers/Dialogs/Tfcustomform.h"
#include "Drivers/Dialogs/Tfpaths.h"
#include "Drivers/Gamut/FolderSettings.h"
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Gamut/uprofile_info.h"
#include "Drivers/Plugin/SettingsPersistence.h"
#include "Drivers/Print/SHprinters.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/Beep.h"
#include "Platform/Bitmap.h"
#include "Platform/MessageBox.h"
#include "Platform/QtApplication.h"
#include "Platform/Shell.h"
#include "Platform/ShortString.h"
#include "Platform/Spooler.h"

namespace zk350 {

bool SettingsLoading = false;
Tfsettings* fsettings = nullptr;

namespace {

constexpr uint32_t kSimpleBeep = 0x00FFFFFF;
constexpr int kSampleSide = 155;

// The presets of the GCR page, as rows of GcrPresets.
constexpr int kGcrTotal = 0, kGcrStandard = 2, kGcrLight = 3, kGcrNone = 4;

// A text for a string[255] field: UTF-8, cut at a character boundary.
std::string FieldText(const QString& text) {
    std::string s = text.toStdString();
    if (s.size() <= 255) return s;
    size_t n = 255;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return s.substr(0, n);
}

QString Text(const std::string& s) { return QString::fromStdString(s); }

QImage ToImage(const TRgbPicture& p) {
    return QImage(p.Bytes.data(), p.Width, p.Height, p.Width * 3, QImage::Format_BGR888).copy();
}

QPixmap WarningPicture(QWidget* w, int side) {
    return w->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(side, side);
}

}  // namespace

// ------------------------------------------------------------------ curve box

TGcrCurveBox::TGcrCurveBox(QWidget* parent) : QWidget(parent) { setFixedSize(154, 155); }

void TGcrCurveBox::SetPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void TGcrCurveBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!picture_.isNull()) p.drawImage(0, 0, picture_);
}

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
    if ((TabSheet2 = BuildProfiles())) PageControl1->addTab(TabSheet2, "Profiles");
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
    connect(ButtonOK, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonReset, &QPushButton::clicked, this, [this] { ResetClicked(); });
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { SettingsToControls(); });

    SetHelpFileName(ModuleHelpFileName());
    FillPresetList();
    FillPrinterList();

    setMinimumSize(400, 464);
    resize(minimumSizeHint().expandedTo(QSize(400, 464)));
}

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
    connect(help, &TSpeedButton1::clicked, this, [] { OpenHelpDocument("Vestrel.pdf 16"); });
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
    connect(comboPreset, &QComboBox::activated, this, [this](int i) { PresetChosen(i); });
    connect(ButtonStorePreset, &TSpeedButton1::clicked, this, [this] { StorePresetClicked(); });
    connect(ButtonRemovePreset, &TSpeedButton1::clicked, this, [this] { RemovePresetClicked(); });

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
    const std::pair<QRadioButton*, const char*> modeRadios[] = {
        {RadioDraft, "DRAFT"}, {RadioNormal, "NORMAL"}, {RadioHiRes, "HIRES"}};
    for (const auto& [radio, name] : modeRadios) {
        radio->setToolTip("Set appropriate settings for preset mode.");
        modes->addButton(radio);
        m->addWidget(radio);
        connect(radio, &QRadioButton::toggled, this, [this, name = name](bool on) {
            if (on) PrintModeClicked(name);
        });
    }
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
    marks->addWidget(Shape1, 0, 0, Qt::AlignCenter);
    marks->addWidget(RxGIFAnimator1, 0, 0, Qt::AlignCenter);
    marks->addWidget(rxerror, 0, 0, Qt::AlignCenter);
    Shape1->hide();
    rxerror->hide();
    RxGIFAnimator1->hide();  // until the page is first shown
    auto* marksBox = new QWidget;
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
    grey.setColor(QPalette::Base, grey.color(QPalette::Window));
    Edit1->setPalette(grey);
    texts->addWidget(Edit1);
    b->addLayout(texts, 1);
    v->addWidget(box);
    v->addStretch(1);
    return page;
}

// The "Profiles" page and its pictures come with the profile manager; until
// then the window has no such page.
QWidget* Tfsettings::BuildProfiles() { return nullptr; }
void Tfsettings::ShowProfileImages() {}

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
    FilenameBrowse->setFixedWidth(FilenameBrowse->fontMetrics().horizontalAdvance("...") + 16);
    file->addWidget(FilenameEdit1, 1);
    file->addWidget(FilenameBrowse);
    o->addLayout(file, 4, 1, 1, 3);
    o->addWidget(MoreInfoButton(nullptr, "RIP to File"), 4, 4);
    FilenameEdit1->setEnabled(false);
    FilenameBrowse->setEnabled(false);
    o->setColumnStretch(2, 1);
    v->addWidget(output);

    auto* spool = new QGroupBox("Spool File");
    auto* sp = new QHBoxLayout(spool);
    sp->addWidget(PictureLabel(style()->standardIcon(QStyle::SP_FileIcon).pixmap(32, 32)));
    sp->addWidget(NoteLabel("Transmit a prn file directly to your printer."), 1);
    ButtonSendFile = new QPushButton("Send File");
    ButtonSendFile->setObjectName("ButtonSendFile");
    sp->addWidget(ButtonSendFile);
    v->addWidget(spool);

    auto* config = new QGroupBox("Configuration");
    auto* c = new QHBoxLayout(config);
    ButtonSetPaths = new QPushButton("Set Paths...");
    ButtonTestPage = new QPushButton("Test Page");
    ButtonSetPaths->setObjectName("ButtonSetPaths");
    ButtonTestPage->setObjectName("ButtonTestPage");
    ButtonTestPage->setEnabled(false);  // the test prints come with their own window
    c->addWidget(ButtonSetPaths);
    c->addWidget(ButtonTestPage);
    c->addStretch(1);
    v->addWidget(config);
    v->addStretch(1);

    connect(comboPrinterlist, &QComboBox::activated, this,
            [](int index) { PluginSettings.QueueIndex = index; });
    connect(ButtonQueue, &TSpeedButton1::clicked, this, [this] { QueueButton(false); });
    connect(ButtonProperties, &TSpeedButton1::clicked, this, [this] { QueueButton(true); });
    connect(ButtonAddPrinter, &QPushButton::clicked, this, [this] { AddPrinterClicked(); });
    connect(CheckRipToFile, &QCheckBox::toggled, this, [this](bool on) {
        FilenameEdit1->setEnabled(on);
        FilenameBrowse->setEnabled(on);
    });
    connect(FilenameBrowse, &QPushButton::clicked, this, [this] {
        QFileDialog dialog(this, "Select Output Filename", Text(GetRipDir()),
                           "Print Files (*.prn);;All files (*)");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix("prn");
        if (!FilenameEdit1->text().isEmpty()) dialog.selectFile(FilenameEdit1->text());
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            FilenameEdit1->setText(dialog.selectedFiles().first());
    });
    connect(ButtonSendFile, &QPushButton::clicked, this, [this] { SendFileClicked(); });
    connect(ButtonSetPaths, &QPushButton::clicked, this, [] { ShowPathsDialog(); });
    ChooseSpoolFile = [this](const QString& proposal) {
        return QFileDialog::getOpenFileName(this, "Spool PrintJob", proposal,
                                            "Print File (*.prn *.plt);;All Files (*)");
    };
    return page;
}

QWidget* Tfsettings::BuildDither() {
    auto* page = new QWidget;
    page->setObjectName("TabSheet4");
    auto* v = new QVBoxLayout(page);

    auto* screen = new QGroupBox("Select Halftone Screen");
    auto* s = new QGridLayout(screen);
    Image4 = new QLabel;
    Image4->setObjectName("Image4");
    Image4->setFixedSize(kSampleSide, kSampleSide);
    s->addWidget(Image4, 0, 0, 4, 1, Qt::AlignTop);
    label_dithername = TitleLabel("");
    label_dithername->setObjectName("label_dithername");
    label_ditherdesc = new QLabel;
    label_ditherdesc->setObjectName("label_ditherdesc");
    label_ditherdesc->setWordWrap(true);
    label_ditherdesc->setTextFormat(Qt::PlainText);
    label_ditherdesc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    s->addWidget(label_dithername, 0, 1, 1, 2);
    s->addWidget(label_ditherdesc, 1, 1, 1, 2);
    s->setRowStretch(1, 1);
    ButtonGradient = new QPushButton("Gradient");
    ButtonSolid = new QPushButton("Solid");
    ButtonGradient->setObjectName("ButtonGradient");
    ButtonSolid->setObjectName("ButtonSolid");
    auto* sampleButtons = new QHBoxLayout;
    sampleButtons->addWidget(ButtonGradient);
    sampleButtons->addWidget(ButtonSolid);
    sampleButtons->addStretch(1);
    sampleButtons->addWidget(MoreInfoButton(nullptr, "Dither"));
    s->addLayout(sampleButtons, 2, 1, 1, 2);
    CheckSingleChannel = new QCheckBox("Show Single Channel Only.");
    CheckSingleChannel->setObjectName("CheckSingleChannel");
    s->addWidget(CheckSingleChannel, 3, 1, 1, 2);
    s->setColumnStretch(1, 1);
    label_ditherdesc->setMinimumHeight(label_ditherdesc->fontMetrics().lineSpacing() * 6);
    v->addWidget(screen);

    auto* methods = new QGroupBox("Dither Method");
    auto* m = new QGridLayout(methods);
    auto* group = new QButtonGroup(page);
    for (int tag = 0; tag < kDitherMethodCount; ++tag) {
        auto* r = new QRadioButton(DitherMethodTexts[static_cast<size_t>(tag)].Caption);
        r->setObjectName(QString("RadioDither%1").arg(tag));
        RadioDither[static_cast<size_t>(tag)] = r;
        group->addButton(r, tag);
        m->addWidget(r, tag, 0);
        connect(r, &QRadioButton::toggled, this, [this, tag](bool on) {
            if (!on) return;
            PluginSettings.DitherType = tag;
            ShowDitherPage();
        });
    }
    auto* dmx = NoteLabel("Plugin Screens (*.dmx)");
    m->addWidget(dmx, 4, 1, 2, 1, Qt::AlignVCenter);
    m->setColumnStretch(1, 1);
    v->addWidget(methods);

    auto* noise = new QGroupBox("Random Noise");
    auto* n = new QHBoxLayout(noise);
    spinnoise = new QSpinBox;
    spinnoise->setObjectName("spinnoise");
    spinnoise->setRange(0, 128);
    n->addWidget(spinnoise, 0, Qt::AlignTop);
    auto* notes = new QGridLayout;
    label_noisedesc = NoteLabel(
        "Random Noise helps breakup structured artifacts. If you apply too much noise, the "
        "result will be too grainy. For best results, use between 4 and 16.");
    label_noisedesc->setObjectName("label_noisedesc");
    notes->addWidget(label_noisedesc, 0, 0);
    panelscreen = new QWidget;
    panelscreen->setObjectName("panelscreen");
    auto* ps = new QGridLayout(panelscreen);
    ps->setContentsMargins(0, 0, 0, 0);
    ComboBox1 = new QComboBox;
    ComboBox1->setObjectName("ComboBox1");
    for (const char* c : ScreenChannelNames) ComboBox1->addItem(c);
    ComboBox1->setCurrentIndex(-1);
    rxscreenangle = new QDoubleSpinBox;
    rxscreenangle->setObjectName("rxscreenangle");
    rxscreenangle->setRange(0, 90);
    rxscreenangle->setSingleStep(0.05);
    rxscreenangle->setDecimals(2);
    ButtonDefaultAngles = new QPushButton("Default (45,15,75,90)");
    ButtonResetAngles = new QPushButton("Reset Angles");
    ButtonDefaultAngles->setObjectName("ButtonDefaultAngles");
    ButtonResetAngles->setObjectName("ButtonResetAngles");
    ps->addWidget(new QLabel("Channel"), 0, 0);
    ps->addWidget(ComboBox1, 0, 1);
    ps->addWidget(new QLabel("Angle"), 1, 0);
    ps->addWidget(rxscreenangle, 1, 1);
    ps->addWidget(ButtonDefaultAngles, 0, 2);
    ps->addWidget(ButtonResetAngles, 1, 2);
    ps->setColumnStretch(1, 1);
    notes->addWidget(panelscreen, 0, 0);
    n->addLayout(notes, 1);
    v->addWidget(noise);
    v->addStretch(1);

    Sample = DefaultDitherSample(kSampleSide);
    connect(spinnoise, &QSpinBox::valueChanged, this, [this](int value) {
        try {
            PluginSettings.NoiseAmount = value;
            ShowDitherPage();
        } catch (const std::exception&) {
            // a failure while reading or redrawing the noise is not reported
        }
    });
    connect(ComboBox1, &QComboBox::activated, this, [this] { ShowChannelAngle(); });
    connect(rxscreenangle, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        const int channel = ComboBox1->currentIndex();
        if (SettingsLoading || channel < 0) return;
        PluginSettings.ScreenAngles[channel] = value;
        ShowDitherPage();
    });
    connect(ButtonDefaultAngles, &QPushButton::clicked, this, [this] {
        std::copy(DefaultScreenAngles.begin(), DefaultScreenAngles.end(),
                  PluginSettings.ScreenAngles);
        ShowChannelAngle();
        ShowDitherPage();
    });
    connect(ButtonResetAngles, &QPushButton::clicked, this, [this] {
        std::fill(std::begin(PluginSettings.ScreenAngles), std::end(PluginSettings.ScreenAngles),
                  0.0);
        ShowChannelAngle();
        ShowDitherPage();
    });
    connect(CheckSingleChannel, &QCheckBox::toggled, this, [this] { ShowDitherPage(); });
    connect(ButtonGradient, &QPushButton::clicked, this, [this] {
        Sample = GradientDitherSample(kSampleSide, kSampleSide);
        ShowDitherPage();
    });
    connect(ButtonSolid, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(Qt::white, this);
        if (!c.isValid()) return;
        for (int y = 0; y < Sample.Height; ++y)
            for (int x = 0; x < Sample.Width; ++x) {
                uint8_t* px = Sample.Row(y) + 3 * x;
                px[0] = static_cast<uint8_t>(c.blue());
                px[1] = static_cast<uint8_t>(c.green());
                px[2] = static_cast<uint8_t>(c.red());
            }
        ShowDitherPage();
    });
    return page;
}

QWidget* Tfsettings::BuildGcr() {
    auto* page = new QWidget;
    page->setObjectName("TabSheet5");
    auto* v = new QVBoxLayout(page);
    v->addWidget(TitleLabel("Gray Component Replacement"));

    auto* top = new QHBoxLayout;
    paintboxUCR = new TGcrCurveBox;
    paintboxUCR->setObjectName("paintboxUCR");
    top->addWidget(paintboxUCR, 0, Qt::AlignTop);
    top->addWidget(
        NoteLabel("Most dark colors contain a mixture of each of the primary inks (Cyan, "
                  "Magenta, Yellow). Gray Component Replacement allows you to control how "
                  "overlapping mixtures of ink are substituted for black ink. This helps reduce "
                  "the total ink used for dark colors. Because light colors look dirty if black "
                  "is introduced too early, it is preferable to graduly blend this setting in. "),
        1);
    v->addLayout(top);

    auto* middle = new QHBoxLayout;
    auto* presets = new QGroupBox("Preset Modes");
    auto* p = new QGridLayout(presets);
    RadioGcrStandard = new QRadioButton("Standard");
    RadioGcrNone = new QRadioButton("None");
    RadioGcrLight = new QRadioButton("Light");
    RadioGcrTotal = new QRadioButton("Total");
    RadioGcrStandard->setObjectName("RadioGcrStandard");
    RadioGcrNone->setObjectName("RadioGcrNone");
    RadioGcrLight->setObjectName("RadioGcrLight");
    RadioGcrTotal->setObjectName("RadioGcrTotal");
    gcrPresets_ = new QButtonGroup(page);
    const std::pair<QRadioButton*, int> radios[] = {{RadioGcrStandard, kGcrStandard},
                                                    {RadioGcrNone, kGcrNone},
                                                    {RadioGcrLight, kGcrLight},
                                                    {RadioGcrTotal, kGcrTotal}};
    int row = 0;
    for (const auto& [radio, preset] : radios) {
        gcrPresets_->addButton(radio, preset);
        p->addWidget(radio, row / 2, row % 2);
        ++row;
        connect(radio, &QRadioButton::toggled, this, [this, preset = preset](bool on) {
            if (on) GcrPresetClicked(preset);
        });
    }
    middle->addWidget(presets, 1);
    auto* buttons = new QVBoxLayout;
    ButtonCustomGcr = new QPushButton("Custom GCR");
    ButtonDefaultGcr = new QPushButton("Default GCR");
    ButtonCustomGcr->setObjectName("ButtonCustomGcr");
    ButtonDefaultGcr->setObjectName("ButtonDefaultGcr");
    buttons->addWidget(ButtonCustomGcr);
    buttons->addWidget(ButtonDefaultGcr);
    buttons->addStretch(1);
    middle->addLayout(buttons);
    v->addLayout(middle);

    auto* mode = new QGroupBox("Ink Substitution Mode");
    auto* m = new QVBoxLayout(mode);
    auto* modeRadios = new QHBoxLayout;
    RadioUcr = new QRadioButton("Under Color Removal");
    RadioBlackGeneration = new QRadioButton("Black Generation");
    RadioUcr->setObjectName("RadioUcr");
    RadioBlackGeneration->setObjectName("RadioBlackGeneration");
    gcrModes_ = new QButtonGroup(page);
    gcrModes_->addButton(RadioUcr, 0);
    gcrModes_->addButton(RadioBlackGeneration, 1);
    RadioBlackGeneration->setChecked(true);
    for (QRadioButton* r : {RadioUcr, RadioBlackGeneration}) {
        r->setEnabled(false);
        modeRadios->addWidget(r);
    }
    modeRadios->addStretch(1);
    m->addLayout(modeRadios);
    m->addWidget(NoteLabel(
        "Note: Different profiles require a particular setting, which will be set when the "
        "profile is selected.\n\nIf you alter this setting, you will get unexpected results."));
    auto* info = new QHBoxLayout;
    info->addStretch(1);
    info->addWidget(MoreInfoButton(nullptr, "UCR Settings"));
    m->addLayout(info);
    v->addWidget(mode);
    v->addStretch(1);

    connect(RadioUcr, &QRadioButton::toggled, this, [this](bool on) {
        if (on) GcrModeClicked(0);
    });
    connect(RadioBlackGeneration, &QRadioButton::toggled, this, [this](bool on) {
        if (on) GcrModeClicked(1);
    });
    connect(ButtonDefaultGcr, &QPushButton::clicked, this,
            [this] { RadioGcrStandard->setChecked(true); });
    connect(ButtonCustomGcr, &QPushButton::clicked, this, [this] {
        Choose_Plugin_Data(12);
        RedrawGcrCurve();
        ShowGcrPage();
    });
    return page;
}

void Tfsettings::FillPrinterList() {
    comboPrinterlist->clear();
    int current = -1;
    const std::vector<TPrinterEntry> printers = GetPrinterList();
    for (size_t i = 0; i < printers.size(); ++i) {
        comboPrinterlist->addItem(Text(printers[i].Name));
        if (printers[i].IsDefault) current = static_cast<int>(i);
    }
    comboPrinterlist->setCurrentIndex(current);
}

void Tfsettings::FillPresetList() {
    comboPreset->clear();
    for (const std::string& name : PresetNames()) comboPreset->addItem(Text(name));
    comboPreset->setCurrentIndex(-1);
}

// ------------------------------------------------------------------ fill and write-back

void Tfsettings::SettingsToControls() {
    TLoadingGuard loading;
    const TPluginSettings& s = PluginSettings;
    label_printername->setText("Quarnel_ZK350");
    label_d1->setText(Text(ReadShortString(s.ModuleName)) + " Size: " + QString::number(s.BlockSize));
    Edit1->setText(Text(ReadShortString(s.ProfilePath)));
    comboPrinterlist->setCurrentIndex(s.QueueIndex >= 0 && s.QueueIndex < comboPrinterlist->count()
                                          ? s.QueueIndex
                                          : -1);
    const std::string output = ReadShortString(s.OutputFile);
    CheckRipToFile->setChecked(!output.empty());
    FilenameEdit1->setText(Text(output));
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
    WriteShortString(PluginSettings.ProfilePath, FieldText(Edit1->text()));
    PluginSettings.QueueIndex = comboPrinterlist->currentIndex();
    WriteShortString(PluginSettings.OutputFile,
                     CheckRipToFile->isChecked() ? FieldText(FilenameEdit1->text()) : "");
    try {
        fcustomform->ControlsToSettings();
    } catch (const std::exception& e) {
        // The printer part keeps what it held; resetting it would lose the queue and file too.
        ShowMessage(e.what(), "Printer Settings", MsgButtons::Ok, MsgIcon::Error);
        return false;
    }
    return true;
}

// ------------------------------------------------------------------ General page

void Tfsettings::CheckProfile() {
    TProfileSearchInfo info;
    // A bare name is the file of that name in the Profiles folder, as the loader takes it.
    ReadProfileSearchInfo(CompleteProfilePath(ReadShortString(PluginSettings.ProfilePath)), info);
    const TPrinterStatus status = CheckProfileStatus(info, PluginSettings);
    Label8->setText(Text(status.ProfileLine));
    Label9->setText(Text(status.CurrentLine));
    Label10->setText(Text(status.InkSetLine));
    label_errordesc->setText(Text(status.Text));
    SetProblem(status.Problem);
    TLoadingGuard loading;
    RadioCustom->setChecked(true);
    QRadioButton* const modes[] = {RadioDraft, RadioNormal, RadioHiRes};
    if (status.ModeRadio >= 0) modes[status.ModeRadio]->setChecked(true);
}

void Tfsettings::SetProblem(bool problem) {
    problem_ = problem;
    Shape1->setVisible(problem);
    rxerror->setVisible(problem);
    if (firstPaintDone_) RxGIFAnimator1->setVisible(!problem);
    PageControl1->setTabIcon(PageControl1->indexOf(TabSheet1),
                             problem ? QIcon(WarningPicture(this, 16)) : QIcon());
}

void Tfsettings::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (firstPaintDone_) return;
    // The status picture comes once the page has been painted.
    QTimer::singleShot(0, this, [this] {
        firstPaintDone_ = true;
        RxGIFAnimator1->setVisible(!problem_);
    });
}

void Tfsettings::PrintModeClicked(const char* mode) {
    if (SettingsLoading) return;
    MessageBeep(kSimpleBeep);
    SelectPrintModeByName(mode);
    FindClosestProfile();
    SettingsToControls();
}

void Tfsettings::StorePresetClicked() {
    const std::string suggestion =
        comboPreset->currentIndex() >= 0 ? comboPreset->currentText().toStdString() : "";
    const std::string name = InputBox("Remember Printer Settings",
                                      "Select a name to describe the current printer settings",
                                      suggestion);
    if (name.empty()) return;
    const QString text = Text(name);
    // The store compares names without case: "Draft" and "draft" are one preset.
    int index = comboPreset->findText(text, Qt::MatchFixedString);
    if (index < 0) {
        comboPreset->addItem(text);
        index = comboPreset->count() - 1;
        comboPreset->setCurrentIndex(index);
    }
    if (!ControlsToSettings()) return;
    StorePreset(name, PluginSettings);
    MessageBeep(kSimpleBeep);
}

void Tfsettings::RemovePresetClicked() {
    const int index = comboPreset->currentIndex();
    if (index < 0) return;
    const std::string name = comboPreset->itemText(index).toStdString();
    if (ShowMessage("Delete Preset setting for " + name, "Confirm", MsgButtons::YesNo,
                    MsgIcon::Question) == MsgResult::No)
        return;
    comboPreset->removeItem(index);
    comboPreset->setCurrentIndex(-1);
    RemovePreset(name);
    MessageBeep(kSimpleBeep);
}

void Tfsettings::PresetChosen(int index) {
    if (index < 0) return;
    LoadPreset(comboPreset->itemText(index).toStdString(), PluginSettings);
    SettingsToControls();
}

void Tfsettings::OkClicked() {
    if (!ControlsToSettings()) return;
    if (problem_ &&
        ShowMessage("There is a problem with the current settings, do you wish to continue "
                    "anyway?\r\r" + label_errordesc->text().toStdString(),
                    "Warning", MsgButtons::YesNo, MsgIcon::Warning) != MsgResult::Yes)
        return;
    SaveSettingsToRegistry();
    accept();
}

void Tfsettings::ResetClicked() {
    if (!Confirm("Reset Settings to Default Values?", "Confirm")) return;
    const int32_t queue = PluginSettings.QueueIndex;
    uint8_t profile[256];
    std::memcpy(profile, PluginSettings.ProfilePath, sizeof profile);
    ResetSettingsToDefaults();
    PluginSettings.QueueIndex = queue;
    std::memcpy(PluginSettings.ProfilePath, profile, sizeof profile);
    SettingsToControls();
}

// ------------------------------------------------------------------ Output page

void Tfsettings::QueueButton(bool properties) {
    const int index = comboPrinterlist->currentIndex();
    if (index < 0) return;
    const std::string name = PrinterNameOfEntry(comboPrinterlist->itemText(index).toStdString());
    if (!properties && !ShowPrinterQueue(name))
        ShowMessage("Queue for Printer " + name + " is not available");
    if (properties && !ShowPrinterProperties(name))
        ShowMessage("\"Printer Properties\" for " + name + " are not available");
}

void Tfsettings::AddPrinterClicked() {
    if (ShowMessage("You need to select an installed Windows Printer.\rThis printer is used to "
                    "spool printjobs using Windows Spool Manager\rIf you do not have a printer "
                    "installed already, you can install a Generic / Text Only Printer.\r\rMake "
                    "sure to set the correct port, ie LPT1.\r\rInstall a Windows Printer?",
                    "Information", MsgButtons::YesNo, MsgIcon::Information) != MsgResult::Yes)
        return;
    std::vector<std::string> before;
    for (int i = 0; i < comboPrinterlist->count(); ++i)
        before.push_back(comboPrinterlist->itemText(i).toStdString());
    // The scheduler's own page for adding a printer; it opens and returns at once.
    OpenWebAddress("http://localhost:631/admin/");
    FillPrinterList();
    std::vector<std::string> after;
    for (int i = 0; i < comboPrinterlist->count(); ++i)
        after.push_back(comboPrinterlist->itemText(i).toStdString());
    for (const int i : NewEntries(before, after)) comboPrinterlist->setCurrentIndex(i);
}

void Tfsettings::SendFileClicked() {
    const QString file = ChooseSpoolFile ? ChooseSpoolFile(FilenameEdit1->text()) : QString();
    if (file.isEmpty()) return;
    const std::string name = file.toStdString();
    Plugin_SpoolPrintJob(name.c_str());
}

// ------------------------------------------------------------------ Dither page

void Tfsettings::ShowChannelAngle() {
    TLoadingGuard loading;
    const int channel = ComboBox1->currentIndex();
    rxscreenangle->setEnabled(channel >= 0);
    if (channel >= 0) rxscreenangle->setValue(PluginSettings.ScreenAngles[channel]);
}

void Tfsettings::ShowDitherPage() {
    const int32_t method = PluginSettings.DitherType;
    if (method >= 0 && method < kDitherMethodCount) {
        RadioDither[static_cast<size_t>(method)]->setChecked(true);
        label_dithername->setText(DitherMethodTexts[static_cast<size_t>(method)].Name);
        label_ditherdesc->setText(DitherMethodTexts[static_cast<size_t>(method)].Description);
    }
    const bool diffusion = PluginSettings.DitherType == 0;
    label_noisedesc->setVisible(diffusion);
    panelscreen->setVisible(!diffusion);
    ShowChannelAngle();
    spinnoise->setValue(PluginSettings.NoiseAmount);
    // The box holds the amount to its range; what it shows is what the block keeps.
    PluginSettings.NoiseAmount = spinnoise->value();
    Preview = RenderDitherPreview(Sample, PluginSettings, CheckSingleChannel->isChecked());
    Image4->setPixmap(QPixmap::fromImage(ToImage(Preview)));
}

// ------------------------------------------------------------------ GCR page

void Tfsettings::ShowGcrPage() {
    // The working record follows the block before any radio handler reads it.
    SetCurrentGcr(PluginSettings.Gcr);
    const TGcrSettings gcr = PluginSettings.Gcr;
    gcrPresets_->setExclusive(false);
    const std::pair<QRadioButton*, int> radios[] = {{RadioGcrNone, kGcrNone},
                                                    {RadioGcrStandard, kGcrStandard},
                                                    {RadioGcrLight, kGcrLight},
                                                    {RadioGcrTotal, kGcrTotal}};
    for (const auto& [radio, preset] : radios)
        radio->setChecked(SameGcr(gcr, GcrPresets[preset]));
    gcrPresets_->setExclusive(true);
    (PluginSettings.Gcr.Mode == 1 ? RadioBlackGeneration : RadioUcr)->setChecked(true);
    RedrawGcrCurve();
}

void Tfsettings::GcrPresetClicked(int preset) {
    const int32_t limit = CurrentGcr.InkLimit;
    CurrentGcr = GcrPresets[preset];
    CurrentGcr.InkLimit = limit;
    PluginSettings.Gcr = CurrentGcr;
    RedrawGcrCurve();
}

void Tfsettings::GcrModeClicked(int mode) {
    CurrentGcr.Mode = mode;
    PluginSettings.Gcr = CurrentGcr;
    RedrawGcrCurve();
}

void Tfsettings::RedrawGcrCurve() {
    SetCurrentGcr(PluginSettings.Gcr);
    struct FreeAtEnd {
        ~FreeAtEnd() { FreeProfile(); }
    } freeAtEnd;
    try {
        LoadProfileByName(ReadShortString(PluginSettings.ProfilePath), false, 0);
    } catch (const std::exception&) {
        // without a profile the curve is drawn from the record alone
    }
    ZkBitmap* graph = DrawGcrGraph(paintboxUCR->width(), paintboxUCR->height());
    if (graph) {
        paintboxUCR->SetPicture(BitmapImage(*graph).copy());
        DeleteBitmap(graph);
    }
    const std::string point = QLocale::system().decimalPoint().toStdString();
    paintboxUCR->setToolTip(Text(GcrHint(PluginSettings.Gcr, point)));
}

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
