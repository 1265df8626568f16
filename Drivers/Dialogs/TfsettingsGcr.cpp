// The settings window's "GCR" page: the black-generation presets, the
// black-generation dialog and the curve of the block's record.
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <exception>

#include "Drivers/Dialogs/SettingsWidgets.h"
#include "Drivers/Dialogs/SpeedButton1.h"
#include "Drivers/Dialogs/Tfsettings.h"
#include "Drivers/Gamut/ULUT.h"
#include "Drivers/Gamut/uBlackgen.h"
#include "Drivers/Plugin/DialogRequestIds.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/Bitmap.h"
#include "Platform/ShortString.h"
#include "Platform/WindowGuard.h"

namespace zk350 {

// ------------------------------------------------------------------ curve box

TGcrCurveBox::TGcrCurveBox(QWidget* parent) : QWidget(parent) { setFixedSize(154, 155); }

// Keeps the picture for later paints. update() just queues a repaint, so the new curve appears
// once control is back in the event loop.
void TGcrCurveBox::SetPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void TGcrCurveBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The white ground is painted first, so the box is a blank white square until a picture has
    // been set.
    p.fillRect(rect(), Qt::white);
    // The picture is drawn at the top left without scaling, which is why RedrawGcrCurve asks for a
    // graph of exactly this widget's width and height.
    if (!picture_.isNull()) p.drawImage(0, 0, picture_);
}

// ------------------------------------------------------------------ the page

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
    // Each button's id is its index in GcrPresets, so RadioGcrPresetClick can look the record up
    // directly from the id it receives.
    gcrPresets_ = new QButtonGroup(page);
    const std::pair<QRadioButton*, int> radios[] = {{RadioGcrStandard, kGcrPresetStandard},
                                                    {RadioGcrNone, kGcrPresetNone},
                                                    {RadioGcrLight, kGcrPresetLight},
                                                    {RadioGcrTotal, kGcrPresetTotal}};
    // Despite its name this counts radios, not rows. Two go on each line: the counts 0 to 3 give
    // the cells (0,0), (0,1), (1,0) and (1,1).
    int row = 0;
    for (const auto& [radio, preset] : radios) {
        gcrPresets_->addButton(radio, preset);
        p->addWidget(radio, row / 2, row % 2);
        ++row;
    }
    ConnectHandler(gcrPresets_, &QButtonGroup::idToggled, this, &Tfsettings::RadioGcrPresetClick,
                   "RadioGcrPresetClick");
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
    // The ids 0 and 1 are the values RadioGcrModeClick stores in the record's Mode.
    gcrModes_->addButton(RadioUcr, 0);
    gcrModes_->addButton(RadioBlackGeneration, 1);
    // Done before the group is connected further down, so this starting choice does not reach
    // RadioGcrModeClick and overwrite the Mode in the settings.
    RadioBlackGeneration->setChecked(true);
    for (QRadioButton* r : {RadioUcr, RadioBlackGeneration}) {
        // The user cannot click either mode; the pair shows the Mode of the block and is switched
        // by ShowGcrPage.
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

    ConnectHandler(gcrModes_, &QButtonGroup::idToggled, this, &Tfsettings::RadioGcrModeClick,
                   "RadioGcrModeClick");
    ConnectHandler(ButtonDefaultGcr, &QPushButton::clicked, this,
                   &Tfsettings::ButtonDefaultGcrClick, "ButtonDefaultGcrClick");
    ConnectHandler(ButtonCustomGcr, &QPushButton::clicked, this,
                   &Tfsettings::ButtonCustomGcrClick, "ButtonCustomGcrClick");
    return page;
}

void Tfsettings::ShowGcrPage() {
    // The working record follows the block before any radio handler reads it.
    SetCurrentGcr(PluginSettings.Gcr);
    // A copy is compared, because checking a radio below can run RadioGcrPresetClick, which writes
    // to PluginSettings.Gcr in the middle of the loop.
    const TGcrSettings gcr = PluginSettings.Gcr;
    // An exclusive group does not let its checked button be switched off. Lifting the rule lets
    // all four radios go off when the record matches none of the presets, as it may after a custom
    // curve.
    gcrPresets_->setExclusive(false);
    const std::pair<QRadioButton*, int> radios[] = {{RadioGcrNone, kGcrPresetNone},
                                                    {RadioGcrStandard, kGcrPresetStandard},
                                                    {RadioGcrLight, kGcrPresetLight},
                                                    {RadioGcrTotal, kGcrPresetTotal}};
    for (const auto& [radio, preset] : radios)
        radio->setChecked(SameGcr(gcr, GcrPresets[preset]));
    // From here on a click selects one preset and clears the others again.
    gcrPresets_->setExclusive(true);
    (PluginSettings.Gcr.Mode == 1 ? RadioBlackGeneration : RadioUcr)->setChecked(true);
    // Called directly because the radios may already have been right, in which case no handler ran
    // and the curve would still be the old one.
    RedrawGcrCurve();
}

// Draws the curve of the block's record into the box and writes its values in the tooltip. The
// profile is loaded for the length of this call and freed at its end.
void Tfsettings::RedrawGcrCurve() {
    SetCurrentGcr(PluginSettings.Gcr);
    // The destructor frees the profile on every way out, including an exception from the drawing.
    // The object is created before the load, so it covers a load that fails partway too.
    struct FreeAtEnd {
        ~FreeAtEnd() { FreeProfile(); }
    } freeAtEnd;
    try {
        LoadProfileByName(ReadShortString(PluginSettings.ProfilePath), false, 0);
    } catch (const std::exception&) {
        // without a profile the curve is drawn from the record alone
    }
    ZkBitmap* graph = DrawGcrGraph(paintboxUCR->width(), paintboxUCR->height());
    // With no graph returned, the box keeps the picture it had.
    if (graph) {
        // The box needs pixels of its own, because the bitmap is deleted on the next line.
        paintboxUCR->SetPicture(BitmapImage(*graph).copy());
        DeleteBitmap(graph);
    }
    // The hint writes its numbers with the system's decimal sign, for example a comma where the
    // locale uses one.
    const std::string point = QLocale::system().decimalPoint().toStdString();
    paintboxUCR->setToolTip(QString::fromStdString(GcrHint(PluginSettings.Gcr, point)));
}

// ------------------------------------------------------------------ handlers

void Tfsettings::RadioGcrPresetClick(int preset, bool checked) {
    // Choosing another preset also reports the old radio going off, and that call must not load
    // the preset being left.
    if (!checked) return;
    // The ink limit is not part of the choice of preset. With a working limit of 280, picking
    // Light takes over Light's record but the limit stays 280.
    const int32_t limit = CurrentGcr.InkLimit;
    CurrentGcr = GcrPresets[preset];
    CurrentGcr.InkLimit = limit;
    // The working record and the block are kept equal, since RedrawGcrCurve copies the block over
    // the working record before it draws.
    PluginSettings.Gcr = CurrentGcr;
    RedrawGcrCurve();
}

void Tfsettings::RadioGcrModeClick(int mode, bool checked) {
    if (!checked) return;
    // Changes the mode alone; the rest of the working record is carried into the block as it is.
    CurrentGcr.Mode = mode;
    PluginSettings.Gcr = CurrentGcr;
    RedrawGcrCurve();
}

// Works through the radio's toggle, so RadioGcrPresetClick does the storing and keeps the ink
// limit. If Standard is already checked, there is no toggle and nothing changes.
void Tfsettings::ButtonDefaultGcrClick() { RadioGcrStandard->setChecked(true); }

void Tfsettings::ButtonCustomGcrClick() {
    Choose_Plugin_Data(kRequestBlackGeneration);
    RedrawGcrCurve();
    // The record may have been changed by the request above, so the preset radios are matched
    // again; a record that equals no preset leaves them all off.
    ShowGcrPage();
}

}  // namespace zk350
