// The settings window's "Dither" page: the screening method, noise and
// screen angles, and the preview screened by the print engine itself.
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "Drivers/Dialogs/SettingsWidgets.h"
#include "Drivers/Dialogs/SpeedButton1.h"
#include "Drivers/Dialogs/Tfsettings.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/WindowGuard.h"

namespace zk350 {
namespace {

// Lets the user pick a dither method, a noise amount and screen angles, and shows the effect on a
// small picture. BuildDither creates the controls and the first Sample, so it has to run before
// the other methods. Handlers that change a setting write it to the shared PluginSettings block
// and then call ShowDitherPage, which copies the block back to the controls and renders Sample
// into Preview. The sample buttons and the single-channel box change what is previewed and leave
// the block alone. The angle box shows one channel at a time, the one selected in ComboBox1.
constexpr int kSampleSide = 155;

// The QImage constructor wraps the caller's bytes without owning them, so copy() is what lets the
// result outlive the picture. The stride is given because rows are packed without padding: a width
// of 155 takes 465 bytes per row, where Qt would otherwise assume rows aligned to 4 bytes, here
// 468, and the image would come out skewed.
QImage ToImage(const TRgbPicture& p) {
    return QImage(p.Bytes.data(), p.Width, p.Height, p.Width * 3, QImage::Format_BGR888).copy();
}

}  // namespace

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
    // Room for six lines is reserved, so a shorter description does not shrink the box and move
    // the controls below it when the method changes.
    label_ditherdesc->setMinimumHeight(label_ditherdesc->fontMetrics().lineSpacing() * 6);
    v->addWidget(screen);

    auto* methods = new QGroupBox("Dither Method");
    auto* m = new QGridLayout(methods);
    auto* group = new QButtonGroup(page);
    // The tag serves as the index into the text table and RadioDither, as the button id and as the
    // value stored in DitherType, so the order of the table must not change on its own.
    for (int tag = 0; tag < kDitherMethodCount; ++tag) {
        auto* r = new QRadioButton(DitherMethodTexts[static_cast<size_t>(tag)].Caption);
        r->setObjectName(QString("RadioDither%1").arg(tag));
        RadioDither[static_cast<size_t>(tag)] = r;
        group->addButton(r, tag);
        // Fills the grid column by column, three to a column: tag 1 goes to row 1, column 0 and
        // tag 4 to row 1, column 1.
        m->addWidget(r, tag % 3, tag / 3);
    }
    ConnectHandler(group, &QButtonGroup::idToggled, this, &Tfsettings::RadioDitherClick,
                   "RadioDitherClick");
    // Two columns keep the page short; the note goes with the two custom screens.
    auto* dmx = NoteLabel("Plugin Screens (*.dmx)");
    dmx->setWordWrap(false);
    m->addWidget(dmx, 3, 1);
    // The spare width goes to the column after the two in use, which keeps the radios together at
    // the left.
    m->setColumnStretch(2, 1);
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
    // This note and panelscreen below share cell (0, 0); ShowDitherPage makes one of them visible
    // and hides the other.
    notes->addWidget(label_noisedesc, 0, 0);
    panelscreen = new QWidget;
    panelscreen->setObjectName("panelscreen");
    auto* ps = new QGridLayout(panelscreen);
    ps->setContentsMargins(0, 0, 0, 0);
    ComboBox1 = new QComboBox;
    ComboBox1->setObjectName("ComboBox1");
    for (const char* c : ScreenChannelNames) ComboBox1->addItem(c);
    // A combo box selects its first item as soon as one is added. Going back to -1 means that no
    // channel is chosen, which ShowChannelAngle and rxscreenangleChange both test for.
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

    // Gives ShowDitherPage something to render before either sample button has been pressed.
    Sample = DefaultDitherSample(kSampleSide);
    ConnectHandler(spinnoise, &QSpinBox::valueChanged, this, &Tfsettings::spinnoiseChange,
                   "spinnoiseChange");
    ConnectHandler(ComboBox1, &QComboBox::activated, this, &Tfsettings::ComboBox1Click,
                   "ComboBox1Click");
    ConnectHandler(rxscreenangle, &QDoubleSpinBox::valueChanged, this,
                   &Tfsettings::rxscreenangleChange, "rxscreenangleChange");
    ConnectHandler(ButtonDefaultAngles, &QPushButton::clicked, this,
                   &Tfsettings::ButtonDefaultAnglesClick, "ButtonDefaultAnglesClick");
    ConnectHandler(ButtonResetAngles, &QPushButton::clicked, this,
                   &Tfsettings::ButtonResetAnglesClick, "ButtonResetAnglesClick");
    ConnectHandler(CheckSingleChannel, &QCheckBox::toggled, this,
                   &Tfsettings::CheckSingleChannelClick, "CheckSingleChannelClick");
    ConnectHandler(ButtonGradient, &QPushButton::clicked, this, &Tfsettings::ButtonGradientClick,
                   "ButtonGradientClick");
    ConnectHandler(ButtonSolid, &QPushButton::clicked, this, &Tfsettings::ButtonSolidClick,
                   "ButtonSolidClick");
    return page;
}

// Loads the angle of the selected channel into the box. With no channel selected the box is
// disabled and keeps its old number, since index -1 has no entry in ScreenAngles.
void Tfsettings::ShowChannelAngle() {
    // Held while the box is filled: rxscreenangleChange ignores changes made while SettingsLoading
    // is set, so showing an angle is not taken for an edit.
    TLoadingGuard loading;
    const int channel = ComboBox1->currentIndex();
    rxscreenangle->setEnabled(channel >= 0);
    if (channel >= 0) rxscreenangle->setValue(PluginSettings.ScreenAngles[channel]);
}

// Brings the whole page in line with the block. Setting a radio or the noise box can raise its
// change signal and enter this method again through the handler; that ends by itself, because Qt
// raises no signal when the value is already the one being set.
void Tfsettings::ShowDitherPage() {
    const int32_t method = PluginSettings.DitherType;
    // A method number outside the table leaves the radios and texts as they were instead of
    // indexing past the arrays.
    if (method >= 0 && method < kDitherMethodCount) {
        RadioDither[static_cast<size_t>(method)]->setChecked(true);
        label_dithername->setText(DitherMethodTexts[static_cast<size_t>(method)].Name);
        label_ditherdesc->setText(DitherMethodTexts[static_cast<size_t>(method)].Description);
    }
    // Method 0 gets the advice on noise; the other methods get the channel and angle controls in
    // the same place.
    const bool diffusion = PluginSettings.DitherType == 0;
    label_noisedesc->setVisible(diffusion);
    panelscreen->setVisible(!diffusion);
    ShowChannelAngle();
    // The box limits the number to 0..128, so a stored amount of 200 appears as 128 and is written
    // back as 128 below. This has to come before the preview is rendered, so that the picture uses
    // the amount shown.
    spinnoise->setValue(PluginSettings.NoiseAmount);
    // The box holds the amount to its range; what it shows is what the block keeps.
    PluginSettings.NoiseAmount = spinnoise->value();
    Preview = RenderDitherPreview(Sample, PluginSettings, CheckSingleChannel->isChecked());
    Image4->setPixmap(QPixmap::fromImage(ToImage(Preview)));
}

// ------------------------------------------------------------------ handlers

void Tfsettings::RadioDitherClick(int tag, bool checked) {
    // Changing the method toggles two radios, the old one off and the new one on. Acting on the
    // second alone avoids storing the tag of the method being left.
    if (!checked) return;
    PluginSettings.DitherType = tag;
    ShowDitherPage();
}

void Tfsettings::spinnoiseChange(int value) {
    try {
        // The amount is stored before the redraw, so if rendering throws, the block has the new
        // amount while the old picture stays on screen.
        PluginSettings.NoiseAmount = value;
        ShowDitherPage();
    } catch (const std::exception&) {
        // a failure while reading or redrawing the noise is not reported
    }
}

// Choosing a channel changes no setting, so the angle box is refreshed and the preview is not
// rendered again.
void Tfsettings::ComboBox1Click() { ShowChannelAngle(); }

void Tfsettings::rxscreenangleChange(double value) {
    const int channel = ComboBox1->currentIndex();
    // The first test drops changes made by ShowChannelAngle itself; the second keeps -1 from being
    // used as an array index.
    if (SettingsLoading || channel < 0) return;
    PluginSettings.ScreenAngles[channel] = value;
    ShowDitherPage();
}

void Tfsettings::ButtonDefaultAnglesClick() {
    // Replaces the angles of all the channels in the default table, not just the selected one, so
    // ScreenAngles needs at least as many entries as that table.
    std::copy(DefaultScreenAngles.begin(), DefaultScreenAngles.end(), PluginSettings.ScreenAngles);
    ShowChannelAngle();
    ShowDitherPage();
}

void Tfsettings::ButtonResetAnglesClick() {
    std::fill(std::begin(PluginSettings.ScreenAngles), std::end(PluginSettings.ScreenAngles), 0.0);
    ShowChannelAngle();
    ShowDitherPage();
}

// The state of the box is not kept in the block; ShowDitherPage reads it from the control each
// time it renders.
void Tfsettings::CheckSingleChannelClick() { ShowDitherPage(); }

void Tfsettings::ButtonGradientClick() {
    Sample = GradientDitherSample(kSampleSide, kSampleSide);
    ShowDitherPage();
}

void Tfsettings::ButtonSolidClick() {
    const QColor c = QColorDialog::getColor(Qt::white, this);
    // Cancelling the colour dialog returns an invalid colour, and the current sample then stays.
    if (!c.isValid()) return;
    // Paints over the existing Sample in place, so its size stays the same.
    for (int y = 0; y < Sample.Height; ++y)
        for (int x = 0; x < Sample.Width; ++x) {
            uint8_t* px = Sample.Row(y) + 3 * x;
            // Pixels are stored blue first, as ToImage expects with its BGR format: pure red,
            // 255,0,0 in the dialog, is written as the bytes 0, 0, 255.
            px[0] = static_cast<uint8_t>(c.blue());
            px[1] = static_cast<uint8_t>(c.green());
            px[2] = static_cast<uint8_t>(c.red());
        }
    ShowDitherPage();
}

}  // namespace zk350
