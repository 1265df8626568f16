/*
 * Builds two pages for the settings window, printer properties and page size, and carries their
 * values to and from the global PluginSettings. SettingsToControls fills the widgets and
 * ControlsToSettings collects them again. An edit of ink set, passes or resolution is written back
 * at once through the owner's pair of the same names and the controls are refilled, while the page
 * size handlers change only the widgets. Filling sends the same signals as typing, so the handlers
 * that would react wrongly return while SettingsLoading is set.
 */
#include "Drivers/Dialogs/Tfcustomform.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <climits>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "Drivers/Dialogs/MetricEdit.h"
#include "Drivers/Dialogs/SettingsPages.h"
#include "Drivers/Dialogs/SettingsWidgets.h"
#include "Drivers/Dialogs/SpeedButton1.h"
#include "Drivers/Dialogs/Tfsettings.h"
#include "Drivers/Print/uprintcontroller.h"
#include "Platform/Beep.h"
#include "Platform/WindowGuard.h"

namespace zk350 {
namespace {

// The position is the ink set number kept in PluginSettings, and InkSetColours follows the same
// order; a new entry has to go to the same place in both.
const char* const kInkSetItems[] = {"0.   4 Color CMYK", "1.   6 Color CMYK+Or+Gr",
                                    "2.   6 Color CMYK+Lc+Lm", "3.   8 Color CMYK+Or+Gr+Lc+Lm",
                                    "4.   8 Color CMYK+Lc+Lm+Mc+mM"};
const char* const kDotStyleItems[] = {"0.  N", "1.  K4", "2.  K5", "3.  V1", "4.  V2", "5.  V3"};
// The position is the RollWidthIndex and also picks the entry of RollPrintableWidths. The handlers
// below count on exactly six items.
const char* const kRollItems[] = {"24 Inch", "36 Inch", "42 Inch", "50 Inch", "54 Inch", "60 Inch"};

// The inks of each ink set's strip picture, as colours.
const std::vector<std::vector<QColor>>& InkSetColours() {
    // Built on the first call and kept, so a repaint of the strip does not build the vectors
    // again.
    static const QColor c(0, 174, 239), m(236, 0, 140), y(255, 236, 0), k(35, 31, 32),
        o(247, 148, 29), g(0, 166, 81), lc(140, 214, 246), lm(246, 160, 205), mc(70, 190, 240),
        mm(240, 90, 170), r(237, 28, 36), b(46, 49, 146);
    static const std::vector<std::vector<QColor>> sets = {
        {c, m, y, k}, {c, m, y, k, o, g}, {c, m, y, k, lc, lm}, {c, m, y, k, o, g, lc, lm},
        {c, m, y, k, lc, lm, mc, mm}};
    return sets;
}

// The full int range lets stored values through unchanged: a QSpinBox starts with 0 to 99 and
// would turn 720 into 99. Keyboard tracking reports each keystroke, so a number takes effect while
// it is being typed.
QSpinBox* UnlimitedSpin(const char* name) {
    auto* s = new QSpinBox;
    s->setObjectName(name);
    s->setRange(INT_MIN, INT_MAX);
    s->setKeyboardTracking(true);
    return s;
}

// The picture of a paper size: a sheet in its proportions, 33 x 37.
QIcon PaperIcon(const std::string& item) {
    QPixmap pm(33, 37);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    double w = 0, h = 0;
    bool sized = false;
    // An item whose size cannot be read is treated like one without a size and gets the question
    // mark, so a single entry cannot stop the list from being filled.
    try {
        sized = StandardPageSizeMm(item, w, h);
    } catch (const std::exception&) {
    }
    QRectF sheet(4, 2, 25, 33);
    if (sized && w > 0 && h > 0) {
        // The smaller factor makes the sheet fit both ways. For 210 x 297 mm these are 0.148 and
        // 0.118, so the sheet becomes about 24.7 x 35 pixels and is centred at x = 4.1, y = 1.
        const double scale = std::min(31.0 / w, 35.0 / h);
        sheet = QRectF((33 - w * scale) / 2, (37 - h * scale) / 2, w * scale, h * scale);
    }
    p.setPen(QColor(90, 90, 90));
    p.setBrush(Qt::white);
    p.drawRect(sheet.adjusted(0, 0, -1, -1));
    if (!sized) {
        p.setPen(QColor(0, 0, 128));
        p.drawText(sheet, Qt::AlignCenter, "?");
    } else {
        p.setPen(QColor(170, 170, 200));
        for (double ly = sheet.top() + 4; ly < sheet.bottom() - 3; ly += 4)
            p.drawLine(QPointF(sheet.left() + 3, ly), QPointF(sheet.right() - 4, ly));
    }
    return QIcon(pm);
}

}  // namespace

// ------------------------------------------------------------------ TInkSetStrip

TInkSetStrip::TInkSetStrip(QWidget* parent) : QWidget(parent) { setFixedSize(105, 21); }

void TInkSetStrip::SetInkSet(int inkSet) {
    inkSet_ = inkSet;
    update();
}

void TInkSetStrip::paintEvent(QPaintEvent*) {
    const auto& sets = InkSetColours();
    // A number below 0 or past the pictures leaves the strip empty.
    if (inkSet_ < 0 || inkSet_ >= static_cast<int>(sets.size())) return;
    QPainter p(this);
    const auto& inks = sets[static_cast<size_t>(inkSet_)];
    // Eight cells of 13 pixels hold the largest set: the last one starts at 7 * 13 + 1 = 92 and is
    // 11 wide, so it ends within the 105 pixels.
    const int cell = 105 / 8;
    for (size_t i = 0; i < inks.size(); ++i) {
        const QRect r(static_cast<int>(i) * cell + 1, 2, cell - 2, 17);
        p.fillRect(r, inks[i]);
        p.setPen(QColor(64, 64, 64));
        // The outline of drawRect reaches one pixel past the given width and height, hence the -1
        // to keep it on the filled cell.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

// ------------------------------------------------------------------ Tfcustomform

Tfcustomform::Tfcustomform(Tfsettings* owner) : QObject(owner), owner_(owner) {
    setObjectName("fcustomform");
    // Both pages are made without a parent and with starting values only; SettingsToControls puts
    // the stored ones in.
    BuildProperties();
    BuildPageSize();
}

// The pages belong to the settings window's page control once moved.
Tfcustomform::~Tfcustomform() = default;

// Builds the properties page. The signals are connected at the end, after the lists are filled,
// because a handler running earlier would reach the owner with a half-built page.
void Tfcustomform::BuildProperties() {
    TabsheetCustom = new QWidget;
    TabsheetCustom->setObjectName("TabsheetCustom");
    auto* page = new QVBoxLayout(TabsheetCustom);

    auto* header = new QHBoxLayout;
    header->addWidget(PictureLabel(PrinterPicture(40)));
    auto* titles = new QVBoxLayout;
    titles->addWidget(TitleLabel("Custom Properties"));
    titles->addWidget(new QLabel("Quarnel ZK350 Series V1.0 (beta)"));
    header->addLayout(titles, 1);
    ButtonUpdate = new QPushButton("Update");
    ButtonUpdate->setObjectName("ButtonUpdate");
    header->addWidget(ButtonUpdate, 0, Qt::AlignTop);
    page->addLayout(header);

    auto* general = new QGroupBox("General Settings");
    auto* g = new QGridLayout(general);
    CheckUnidirectional = new QCheckBox("Unidirectional");
    CheckUnidirectional->setObjectName("CheckUnidirectional");
    g->addWidget(CheckUnidirectional, 0, 0, 1, 3);
    g->addWidget(new QLabel("Ink Set"), 1, 0);
    ComboBox2 = new QComboBox;
    ComboBox2->setObjectName("ComboBox2");
    for (const char* item : kInkSetItems) ComboBox2->addItem(item);
    g->addWidget(ComboBox2, 1, 1);
    PaintBox1 = new TInkSetStrip;
    PaintBox1->setObjectName("PaintBox1");
    g->addWidget(PaintBox1, 1, 2);
    g->setColumnStretch(1, 1);
    page->addWidget(general);
    // The page's spare height goes between the groups, not below them all.
    page->addStretch(1);

    auto* preset = new QGroupBox("Preset");
    auto* p = new QVBoxLayout(preset);
    auto* buttons = new QHBoxLayout;
    ButtonDraft = new QPushButton("Draft");
    ButtonNormal = new QPushButton("Normal");
    ButtonHiRes = new QPushButton("Hi-Res");
    ButtonDraft->setObjectName("ButtonDraft");
    ButtonNormal->setObjectName("ButtonNormal");
    ButtonHiRes->setObjectName("ButtonHiRes");
    for (auto* b : {ButtonDraft, ButtonNormal, ButtonHiRes}) buttons->addWidget(b);
    p->addLayout(buttons);
    auto* note = new QLabel(
        "<b>Preset Settings:</b><br>Select one of the preset printing modes above, to "
        "automatlically set the recomended items, such as dot style, passes, dpi, etc.");
    note->setWordWrap(true);
    p->addWidget(note);
    page->addWidget(preset);
    page->addStretch(1);

    auto* advanced = new QGroupBox("Advanced Settings");
    auto* a = new QGridLayout(advanced);
    SpinEdit2 = UnlimitedSpin("SpinEdit2");
    SpinEdit3 = UnlimitedSpin("SpinEdit3");
    SpinEdit4 = UnlimitedSpin("SpinEdit4");
    // Shows the ink set number and is changed by code only. It is also the control that
    // ControlsToSettings reads the number from, so a number without an entry in ComboBox2 survives
    // a write-back.
    SpinEdit1 = UnlimitedSpin("SpinEdit1");
    SpinEdit1->setReadOnly(true);
    SpinEdit1->setEnabled(false);
    SpinEdit1->setButtonSymbols(QAbstractSpinBox::NoButtons);
    a->addWidget(new QLabel("Passes:"), 0, 0);
    a->addWidget(SpinEdit2, 0, 1);
    a->addWidget(new QLabel("Inkset#"), 0, 2);
    a->addWidget(SpinEdit1, 0, 3);
    a->addWidget(new QLabel("X DPI:"), 1, 0);
    a->addWidget(SpinEdit3, 1, 1);
    a->addWidget(new QLabel("Y DPI:"), 2, 0);
    a->addWidget(SpinEdit4, 2, 1);
    auto* dotLabel = new QLabel("Dot Style");
    ComboBox3 = new QComboBox;
    ComboBox3->setObjectName("ComboBox3");
    for (const char* item : kDotStyleItems) ComboBox3->addItem(item);
    // The dot style is hidden but still loaded and written back, so a stored style from the list
    // passes through the page unchanged.
    dotLabel->hide();
    ComboBox3->hide();
    a->addWidget(dotLabel, 1, 2);
    a->addWidget(ComboBox3, 1, 3);
    a->setColumnStretch(1, 1);
    a->setColumnStretch(3, 1);
    page->addWidget(advanced);
    page->addStretch(1);

    ConnectHandler(ButtonUpdate, &QPushButton::clicked, this, &Tfcustomform::ButtonUpdateClick,
                   "ButtonUpdateClick");
    // activated comes only from the user's choice, so SettingsToControls can set the index without
    // causing a write-back.
    ConnectHandler(ComboBox2, &QComboBox::activated, this, &Tfcustomform::ComboBox2Click,
                   "ComboBox2Click");
    // valueChanged also follows a setValue from code, which is why SpinEdit2Change has to check
    // SettingsLoading. One handler serves all three boxes, since it writes back the whole page
    // anyway.
    for (QSpinBox* s : {SpinEdit2, SpinEdit3, SpinEdit4})
        ConnectHandler(s, &QSpinBox::valueChanged, this, &Tfcustomform::SpinEdit2Change,
                       "SpinEdit2Change");
    ConnectHandler(SpinEdit1, &QSpinBox::valueChanged, this, &Tfcustomform::SpinEdit1Change,
                   "SpinEdit1Change");
    ConnectHandler(ButtonDraft, &QPushButton::clicked, this, &Tfcustomform::ButtonDraftClick,
                   "ButtonDraftClick");
    ConnectHandler(ButtonNormal, &QPushButton::clicked, this, &Tfcustomform::ButtonNormalClick,
                   "ButtonNormalClick");
    ConnectHandler(ButtonHiRes, &QPushButton::clicked, this, &Tfcustomform::ButtonHiResClick,
                   "ButtonHiResClick");
}

// Builds the page size page. Unit, media and orientation get their starting state before the
// signals are connected, so setting them neither swaps nor overwrites a length.
void Tfcustomform::BuildPageSize() {
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName("TabSize");
    auto* page = new QVBoxLayout(TabSheet1);

    auto* width = new QHBoxLayout;
    width->addWidget(new QLabel("Printer Width:"));
    comborollwidth = new QComboBox;
    comborollwidth->setObjectName("comborollwidth");
    for (const char* item : kRollItems) comborollwidth->addItem(item);
    width->addWidget(comborollwidth, 1);
    page->addLayout(width);

    page->addWidget(new QLabel("Standard Sizes:"));
    ListBox1 = new QListWidget;
    ListBox1->setObjectName("ListBox1");
    ListBox1->setViewMode(QListView::IconMode);
    ListBox1->setIconSize(QSize(33, 37));
    ListBox1->setMovement(QListView::Static);
    ListBox1->setResizeMode(QListView::Adjust);
    ListBox1->setWrapping(true);
    ListBox1->setUniformItemSizes(true);
    const int captionHeight = ListBox1->fontMetrics().height();
    ListBox1->setGridSize(QSize(64, 37 + captionHeight + 8));
    // Six columns of 64-pixel cells, and the scroll bar beside them.
    ListBox1->setFixedWidth(6 * 64 + ListBox1->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                            2 * ListBox1->frameWidth() + 4);
    // The rows follow StandardPageSizes one for one, and ListBox1Click uses the row as an index
    // into it. Sorting or filtering the list would pair captions with the wrong sizes.
    for (const char* item : StandardPageSizes) {
        const std::string text = item;
        std::string caption = StandardPageSizeCaption(text);
        if (caption.empty()) caption = text;  // "Custom"
        auto* entry = new QListWidgetItem(PaperIcon(text), QString::fromStdString(caption));
        entry->setData(Qt::UserRole, QString::fromStdString(text));
        entry->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        ListBox1->addItem(entry);
    }
    page->addWidget(ListBox1, 1);

    auto* lower = new QHBoxLayout;
    auto* paper = new QGroupBox("Paper Size");
    auto* ps = new QGridLayout(paper);
    mmNumEdit1 = new TmmNumEdit;
    mmNumEdit2 = new TmmNumEdit;
    mmNumEdit1->setObjectName("mmNumEdit1");
    mmNumEdit2->setObjectName("mmNumEdit2");
    // Inches here must agree with the dinch button pressed below, because dmmClick brings the two
    // together only after a click.
    for (TmmNumEdit* e : {mmNumEdit1, mmNumEdit2}) {
        e->SetNumberFormat(TNumberFormat::uin);
        e->SetDecimals(-1);
        e->setAlignment(Qt::AlignRight);
    }
    ps->addWidget(new QLabel("Page Width"), 0, 0);
    ps->addWidget(mmNumEdit1, 0, 1);
    ps->addWidget(new QLabel("Page Height"), 1, 0);
    ps->addWidget(mmNumEdit2, 1, 1);
    dmm = new TSpeedButton1;
    dinch = new TSpeedButton1;
    dmm->setObjectName("dmm");
    dinch->setObjectName("dinch");
    dmm->SetCaption("mm");
    dinch->SetCaption("inch");
    for (TSpeedButton1* b : {dmm, dinch}) {
        // Both share a group so that pressing one releases the other; dmmClick looks at dinch
        // alone and depends on that.
        b->SetGroupIndex(1);
        b->SetFlat(true);
        b->setFixedHeight(mmNumEdit1->sizeHint().height());
    }
    dinch->SetDown(true);
    // The unit buttons set both boxes: a row of their own, so neither reads
    // as the unit of the box beside it.
    auto* units = new QHBoxLayout;
    units->setSpacing(2);
    units->addWidget(dmm);
    units->addWidget(dinch);
    units->addStretch(1);
    ps->addWidget(new QLabel("Units"), 2, 0);
    ps->addLayout(units, 2, 1);
    RadioRoll = new QRadioButton("Roll");
    RadioSheet = new QRadioButton("Sheet");
    RadioRoll->setObjectName("RadioRoll");
    RadioSheet->setObjectName("RadioSheet");
    RadioRoll->setChecked(true);
    auto* media = new QHBoxLayout;
    media->addWidget(RadioRoll);
    media->addWidget(RadioSheet);
    media->addStretch(1);
    ps->addLayout(media, 3, 0, 1, 2);
    ps->setColumnStretch(1, 1);
    lower->addWidget(paper, 3);

    auto* right = new QVBoxLayout;
    auto* orientation = new QGroupBox("Orientation");
    auto* o = new QVBoxLayout(orientation);
    RadioPortrait = new QRadioButton("Portriat");
    RadioLandscape = new QRadioButton("&Landscape");
    RadioPortrait->setObjectName("RadioPortrait");
    RadioLandscape->setObjectName("RadioLandscape");
    RadioPortrait->setIcon(QIcon(PaperIcon(StandardPageSizes[5]).pixmap(33, 37)));
    // The portrait picture turned by 90 degrees, with the icon size below swapped from 18 x 20 to
    // 20 x 18 to match.
    RadioLandscape->setIcon(
        QIcon(PaperIcon(StandardPageSizes[5]).pixmap(33, 37).transformed(QTransform().rotate(90))));
    RadioPortrait->setIconSize(QSize(18, 20));
    RadioLandscape->setIconSize(QSize(20, 18));
    RadioPortrait->setChecked(true);
    o->addWidget(RadioPortrait);
    o->addWidget(RadioLandscape);
    right->addWidget(orientation);
    auto* options = new QGroupBox("Options");
    auto* op = new QHBoxLayout(options);
    CheckCutSheet = new QCheckBox("Cut Sheet");
    CheckCutSheet->setObjectName("CheckCutSheet");
    op->addWidget(CheckCutSheet, 1);
    SpeedButton11 = MoreInfoButton(nullptr, "");  // a "More Info..." button with no action
    SpeedButton11->setObjectName("SpeedButton11");
    op->addWidget(SpeedButton11);
    right->addWidget(options);
    lower->addLayout(right, 2);
    page->addLayout(lower);

    // A button group is exclusive by default, so one button of each pair is enough to know the
    // state: the code reads RadioRoll and RadioLandscape and ignores their partners.
    auto* media2 = new QButtonGroup(TabSheet1);
    media2->addButton(RadioRoll);
    media2->addButton(RadioSheet);
    auto* orient = new QButtonGroup(TabSheet1);
    orient->addButton(RadioPortrait);
    orient->addButton(RadioLandscape);

    // A size is taken when the user clicks it or moves to it with the keys.
    ConnectHandler(ListBox1, &QListWidget::currentRowChanged, this, &Tfcustomform::ListBox1Click,
                   "ListBox1Click");
    // A click on the row that is already current sends no currentRowChanged, yet the user may want
    // its size back after typing another. On a new row both signals run and set the same lengths
    // twice, which changes nothing.
    ConnectHandler(ListBox1, &QListWidget::itemClicked, this, &Tfcustomform::ListBox1ItemClick,
                   "ListBox1Click");
    ConnectHandler(dmm, &TSpeedButton1::clicked, this, &Tfcustomform::dmmClick, "dmmClick");
    ConnectHandler(dinch, &TSpeedButton1::clicked, this, &Tfcustomform::dmmClick, "dinchClick");
    // toggled reports switching on as well as off, so connecting one button of the pair covers
    // both directions.
    ConnectHandler(RadioRoll, &QRadioButton::toggled, this, &Tfcustomform::RadioRollClick,
                   "RadioRollClick");
    ConnectHandler(RadioLandscape, &QRadioButton::toggled, this,
                   &Tfcustomform::RadioLandscapeClick, "RadioLandscapeClick");
    ConnectHandler(comborollwidth, &QComboBox::currentIndexChanged, this,
                   &Tfcustomform::comborollwidthChange, "comborollwidthChange");
    // RadioRoll was checked before its signal was connected, so the colour has to be set once
    // here.
    ShowMediaColour();
}

// ------------------------------------------------------------------ "Page Size" handlers

void Tfcustomform::ListBox1Click(int row) {
    // The row is -1 when the list has no current entry.
    if (row < 0 || row >= kStandardPageSizeCount) return;
    double w = 0, h = 0;
    // An entry without a size leaves both boxes alone, so the lengths already typed there stay.
    if (!StandardPageSizeMm(StandardPageSizes[static_cast<size_t>(row)], w, h)) return;
    // The sizes are listed upright, and landscape exchanges them: 210 x 297 mm is entered as 297
    // wide and 210 high.
    if (RadioLandscape->isChecked()) std::swap(w, h);
    mmNumEdit1->SetValue(w);
    mmNumEdit2->SetValue(h);
}

void Tfcustomform::ListBox1ItemClick(QListWidgetItem* item) { ListBox1Click(ListBox1->row(item)); }

// Changes only the unit in which the boxes show their lengths. ControlsToSettings stores Value()
// as millimetres whichever button is down.
void Tfcustomform::dmmClick() {
    const TNumberFormat unit = dinch->Down() ? TNumberFormat::uin : TNumberFormat::umm;
    mmNumEdit1->SetNumberFormat(unit);
    mmNumEdit2->SetNumberFormat(unit);
}

void Tfcustomform::RadioRollClick() { ShowMediaColour(); }

// Runs when landscape is switched on and when it is switched off. Both need the same exchange, so
// going there and back restores the lengths.
void Tfcustomform::RadioLandscapeClick() {
    const double w = mmNumEdit1->Value();
    mmNumEdit1->SetValue(mmNumEdit2->Value());
    mmNumEdit2->SetValue(w);
}

void Tfcustomform::comborollwidthChange(int index) {
    // Without this, loading a stored roll width would select roll media and replace the page width
    // with that of the roll.
    if (SettingsLoading) return;
    RadioRoll->setChecked(true);
    // The index stays within 0 to 5: those values are unchanged, and -1 for no selection becomes
    // 5. The height is set to 0 because roll media is selected here.
    mmNumEdit1->SetValue(RollPrintableWidths[(index + 6) % 6]);
    mmNumEdit2->SetValue(0);
}

void Tfcustomform::ShowMediaColour() {
    // A roll has no height of its own: its box takes the button face.
    QPalette pal = QApplication::palette();
    // The palette is taken afresh from the application each time, so switching to sheets brings
    // the normal colour back. Only the look changes; the box still accepts input.
    if (RadioRoll->isChecked()) pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    mmNumEdit2->setPalette(pal);
}

void Tfcustomform::SettingsToControls() {
    // Held until the end of the method. The setValue calls below send valueChanged, and without
    // the guard the first changed number would write back controls that are only partly filled,
    // overwriting the very settings being read through s.
    TLoadingGuard loading;
    const TPluginSettings& s = PluginSettings;
    // An index outside 0 to 5 shows as no selection instead of a wrong width.
    comborollwidth->setCurrentIndex(s.RollWidthIndex >= 0 && s.RollWidthIndex < 6 ? s.RollWidthIndex
                                                                                   : -1);
    (s.RollMedia ? RadioRoll : RadioSheet)->setChecked(true);
    CheckUnidirectional->setChecked(s.Unidirectional != 0);
    CheckCutSheet->setChecked(s.CutSheet != 0);
    // A number without a list entry leaves the list unselected, while SpinEdit1 on the next line
    // still shows it.
    ComboBox2->setCurrentIndex(s.InkSet >= 0 && s.InkSet < ComboBox2->count() ? s.InkSet : -1);
    SpinEdit1->setValue(s.InkSet);
    // Set directly as well, because a spin box that already holds the number sends no valueChanged
    // and the strip would keep its old picture.
    PaintBox1->SetInkSet(s.InkSet);
    // Unlike the ink set, a style outside the list falls back to the first entry, and the next
    // write-back stores it as 0.
    ComboBox3->setCurrentIndex(s.DotStyle >= 0 && s.DotStyle < ComboBox3->count() ? s.DotStyle : 0);
    SpinEdit2->setValue(s.Passes);
    SpinEdit3->setValue(s.XDpi);
    SpinEdit4->setValue(s.YDpi);
    mmNumEdit1->SetValue(s.PageWidthMm);
    mmNumEdit2->SetValue(s.PageHeightMm);
}

void Tfcustomform::ControlsToSettings() {
    // Works on a copy, so fields without a control on these pages keep their values, and
    // PluginSettings changes in one assignment at the end.
    TPluginSettings s = PluginSettings;
    // No selection, -1, is stored as 5; 0 to 5 stay as they are.
    s.RollWidthIndex = (comborollwidth->currentIndex() + 6) % 6;
    s.RollMedia = RadioRoll->isChecked() ? 1 : 0;
    s.Unidirectional = CheckUnidirectional->isChecked() ? 1 : 0;
    s.CutSheet = CheckCutSheet->isChecked() ? 1 : 0;
    s.DotStyle = std::max(ComboBox3->currentIndex(), 0);
    // Read from SpinEdit1 and not from ComboBox2, whose index would be -1 for a number outside its
    // list.
    s.InkSet = SpinEdit1->value();
    s.Passes = SpinEdit2->value();
    s.XDpi = SpinEdit3->value();
    s.YDpi = SpinEdit4->value();
    // The length boxes hold singles already.
    s.PageWidthMm = static_cast<float>(mmNumEdit1->Value());
    s.PageHeightMm = static_cast<float>(mmNumEdit2->Value());
    PluginSettings = s;
}

// ------------------------------------------------------------------ "Properties" handlers

void Tfcustomform::WriteBackAndRefill() {
    // The refill shows the settings as they now stand. When the owner returns false the controls
    // are left alone, so the user's input stays on screen.
    if (owner_->ControlsToSettings()) owner_->SettingsToControls();
}

void Tfcustomform::ButtonUpdateClick() { WriteBackAndRefill(); }

void Tfcustomform::ComboBox2Click(int index) {
    // Has to come before the write-back, which takes the ink set from SpinEdit1; otherwise the old
    // number would be stored and the refill would undo the choice.
    SpinEdit1->setValue(index);
    WriteBackAndRefill();
}

void Tfcustomform::SpinEdit2Change() {
    // Stops the loop in which a refill changes a box, the box reports the change and that starts
    // another write-back and refill.
    if (SettingsLoading) return;
    WriteBackAndRefill();
}

// Keeps the strip in step with the number, also when ComboBox2Click sets it before anything is
// stored.
void Tfcustomform::SpinEdit1Change(int inkSet) { PaintBox1->SetInkSet(inkSet); }

void Tfcustomform::ButtonDraftClick() { PrintModeButton("DRAFT"); }

void Tfcustomform::ButtonNormalClick() { PrintModeButton("NORMAL"); }

void Tfcustomform::ButtonHiResClick() { PrintModeButton("HIRES"); }

void Tfcustomform::PrintModeButton(const char* mode) {
    // The mode is selected first and the controls are then refilled from the settings. A
    // write-back in between would put the numbers still on screen over those of the chosen mode.
    SelectPrintModeByName(mode);
    owner_->SettingsToControls();
    MessageBeep(0x00FFFFFF);
}

}  // namespace zk350
