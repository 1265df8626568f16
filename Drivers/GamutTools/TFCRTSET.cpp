/*
 * Lets the user edit phosphor, white, flare and gamma values of the monitor and see them at work
 * in the soft-proof preview. ShowMonitor fills the edit fields and ReadMonitorEdits reads them
 * back; the scroll bars only write into those fields. Preview checks the result, puts it into
 * CurrentMonitor, which is shared with other code, and applies it. FormShow keeps a copy for Reset
 * and Cancel to return to, while Apply also writes the settings to the ini file.
 */
#include "Drivers/GamutTools/TFCRTSET.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "Drivers/Gamut/IMAGE_PREVIEW.h"
#include "Drivers/GamutTools/SoftProofHooks.h"
#include "Platform/Beep.h"
#include "Platform/MessageBox.h"
#include "Platform/NumberFormat.h"
#include "Platform/PaintBox.h"
#include "Platform/QtApplication.h"
#include "Platform/Rounding.h"
#include "Platform/ScrollBar.h"
#include "Platform/TextEditor.h"

namespace zk350 {

// The window built last. The constructor sets it and the destructor clears it.
TFCRTSET* FCRTSET = nullptr;

namespace {

constexpr int kWidth = 610;
constexpr int kHeightWithGamma = 600;
constexpr int kHeightWithoutGamma = 385;
constexpr int kRowHeight = 22;
// Columns are 100 apart and the fields 92 wide, which leaves a gap of 8.
constexpr int kColumnX[] = {200, 300, 400, 500};
constexpr int kColumnWidth = 92;

QString Number(double v) { return QString::fromStdString(FormatFixed8x5(v, SystemDecimalSeparator())); }

double EditValue(const QLineEdit* e) { return StrToFloatOrZero(e->text().toStdString()); }

QLabel* Caption(QWidget* parent, const QString& text, int x, int y, int w) {
    auto* label = new QLabel(text, parent);
    // Without this, Qt would guess the format and treat text that looks like tags as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(x, y, w, kRowHeight);
    return label;
}

QLineEdit* NumberEdit(QWidget* parent, const char* name, int x, int y) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setGeometry(x, y, kColumnWidth, kRowHeight);
    return e;
}

QToolButton* Flat(QWidget* parent, const char* name, const QString& text, int x, int y) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setAutoRaise(true);
    b->setGeometry(x, y, 24, kRowHeight);
    return b;
}

// The striped field: even rows black, odd rows the pure primary.
void PaintStripes(TGdiCanvas& c, QRgb primary) {
    // Half the rows are lit, so from a distance the field gives off about half the light of the
    // full primary, whatever the monitor's gamma.
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) c.SetPixel(x, y, (y % 2) ? primary : 0xFF000000u);
}

void PaintLevel(TGdiCanvas& c, QColor colour) {
    c.SetBrush(colour);
    c.FillRect(0, 0, c.Width(), c.Height());
}

}  // namespace

// Works in three stages: create the controls with their ranges and start values, connect the
// handlers, then fill the monitor list. Start values are set before the connections exist, so they
// run no handler; whatever belongs to them, such as the level labels, has to be set here by hand.
TFCRTSET::TFCRTSET(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint) {
    FCRTSET = this;
    setObjectName("FCRTSET");
    setWindowTitle("Monitor Calibration Tool");
    setFixedSize(kWidth, kHeightWithGamma);

    Title = Caption(this, "Monitor Calibration Tool V1.0", 8, 4, 400);
    QFont bold = Title->font();
    bold.setBold(true);
    Title->setFont(bold);

    Caption(this, "Standard Monitors", 8, 30, 140);
    ComboMonitors = new QComboBox(this);
    ComboMonitors->setObjectName("ComboMonitors");
    ComboMonitors->setGeometry(kColumnX[0], 30, 292, 24);
    SpeedButton1 = Flat(this, "SpeedButton1", "+", kColumnX[0] + 300, 31);
    SpeedButton1->setToolTip("Add Current to List");
    SpeedButton2 = Flat(this, "SpeedButton2", "...", kColumnX[0] + 328, 31);
    SpeedButton2->setToolTip("Edit Current List");

    const char* headers[] = {"X Value", "Y Value", "Z value", "Gamma"};
    for (int i = 0; i < 4; ++i) Caption(this, headers[i], kColumnX[i], 60, kColumnWidth);
    const char* rows[] = {"Red Phosphor", "Green Phosphor", "Blue Phosphor"};
    const char* names[3][4] = {{"editRX", "EDITRY", "editrz", "EDITRG"},
                               {"EDITGX", "EDITGY", "editgz", "EDITGG"},
                               {"EDITBX", "EDITBY", "editbz", "EDITBG"}};
    // Holds the fields by row and column only until they are handed to the named members below.
    // The order in names and in those assignments must agree, or a value would end up in the wrong
    // field.
    QLineEdit* grid[3][4];
    for (int r = 0; r < 3; ++r) {
        const int y = 82 + 26 * r;
        Caption(this, rows[r], 8, y, 140);
        for (int c = 0; c < 4; ++c) grid[r][c] = NumberEdit(this, names[r][c], kColumnX[c], y);
    }
    editRX = grid[0][0], EDITRY = grid[0][1], editrz = grid[0][2], EDITRG = grid[0][3];
    EDITGX = grid[1][0], EDITGY = grid[1][1], editgz = grid[1][2], EDITGG = grid[1][3];
    EDITBX = grid[2][0], EDITBY = grid[2][1], editbz = grid[2][2], EDITBG = grid[2][3];

    // Left empty here; ShowMonitor writes the sums of the three phosphor rows into these labels.
    label_wx = Caption(this, "", kColumnX[0] + 4, 160, kColumnWidth);
    label_wy = Caption(this, "", kColumnX[1] + 4, 160, kColumnWidth);
    label_wz = Caption(this, "", kColumnX[2] + 4, 160, kColumnWidth);
    label_wx->setObjectName("label_wx");
    label_wy->setObjectName("label_wy");
    label_wz->setObjectName("label_wz");

    Caption(this, "Reference White", 8, 182, 140);
    EDITWX = NumberEdit(this, "EDITWX", kColumnX[0], 182);
    EDITWY = NumberEdit(this, "EDITWY", kColumnX[1], 182);
    editwz = NumberEdit(this, "editwz", kColumnX[2], 182);
    Caption(this, "Flare Chromacity", 8, 208, 140);
    EDITFX = NumberEdit(this, "EDITFX", kColumnX[0], 208);
    EDITFY = NumberEdit(this, "EDITFY", kColumnX[1], 208);
    editfz = NumberEdit(this, "editfz", kColumnX[2], 208);

    Caption(this, "Field Brightness", 8, 240, 140);
    EDITFB = NumberEdit(this, "EDITFB", kColumnX[0], 240);
    SCFB = new TScrollBar(Qt::Horizontal, this);
    SCFB->setObjectName("SCFB");
    SCFB->setRange(kFBMin, kFBMax);
    SCFB->setGeometry(kColumnX[1], 242, 190, 18);
    dlesscontrast = Flat(this, "dlesscontrast", "-", kColumnX[1] + 196, 240);
    dmorecontrast = Flat(this, "dmorecontrast", "+", kColumnX[1] + 224, 240);
    Caption(this, "Flare Ratio", 8, 266, 140);
    EDITFR = NumberEdit(this, "EDITFR", kColumnX[0], 266);
    SCFR = new TScrollBar(Qt::Horizontal, this);
    SCFR->setObjectName("SCFR");
    SCFR->setRange(kFRMin, kFRMax);
    SCFR->setGeometry(kColumnX[1], 268, 190, 18);
    dlesssaturation = Flat(this, "dlesssaturation", "-", kColumnX[1] + 196, 266);
    dmoresaturation = Flat(this, "dmoresaturation", "+", kColumnX[1] + 224, 266);

    Caption(this, "Display Palette (# of Colors)", 8, 292, 190);
    editdp = NumberEdit(this, "editdp", kColumnX[0], 292);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    for (const char* item : {"Default (1200)", "Quick (500)", "Normal (1000)", "Good (1500)", "Hi-Quality (2000)"})
        ComboBox1->addItem(item);
    // No preset is shown as chosen, since the number in editdp need not match one.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setGeometry(kColumnX[1], 291, 190, 24);

    dgamma = new QPushButton("Gamma", this);
    dgamma->setObjectName("dgamma");
    dgamma->setCheckable(true);
    // Checked to match the tall size set at the top, because dgammaClick derives size and panel
    // visibility from this state.
    dgamma->setChecked(true);
    ShowHeldDownWhenChecked(dgamma);
    dgamma->setGeometry(8, 326, 80, 26);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in an edit field
    // would then click one of them.
    dgamma->setAutoDefault(false);
    Button1 = new QPushButton("Reset", this);
    DUPDATE = new QPushButton("Preview", this);
    Button2 = new QPushButton("Apply", this);
    Button3 = new QPushButton("Cancel", this);
    Button1->setObjectName("Button1");
    DUPDATE->setObjectName("DUPDATE");
    Button2->setObjectName("Button2");
    Button3->setObjectName("Button3");
    Button2->setFont(bold);
    // 610 - 8 - 360 + 6 = 248. The fourth button starts at 518 and ends at 602, 8 pixels before
    // the window's edge.
    int bx = kWidth - 8 - 4 * 90 + 6;
    for (QPushButton* b : {Button1, DUPDATE, Button2, Button3}) {
        b->setGeometry(bx, 326, 84, 26);
        b->setAutoDefault(false);
        bx += 90;
    }

    GammaPanel = new QGroupBox("Monitor Gamma", this);
    GammaPanel->setObjectName("GammaPanel");
    GammaPanel->setGeometry(8, 360, kWidth - 16, 212);
    const char* groups[] = {"Red", "Green", "Blue"};
    const QRgb primaries[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    TBackedPaintBox* stripes[3];
    TBackedPaintBox* bars[3];
    TScrollBar* scrolls[3];
    QLabel* levels[3];
    const char* stripeNames[] = {"PR", "PG", "PB"};
    const char* barNames[] = {"PR1", "PG1", "PB1"};
    const char* scrollNames[] = {"SCR", "SCG", "SCB"};
    const char* levelNames[] = {"LBR", "LBG", "LBB"};
    for (int i = 0; i < 3; ++i) {
        auto* group = new QGroupBox(groups[i], GammaPanel);
        // The groups start at 12, 208 and 404, with 20 pixels between them.
        group->setGeometry(12 + 196 * i, 22, 176, 182);
        stripes[i] = new TBackedPaintBox(group);
        stripes[i]->setObjectName(stripeNames[i]);
        stripes[i]->setGeometry(38, 20, 100, 121);
        const QRgb primary = primaries[i];
        // The colour is captured by value, because the paint routine runs long after this loop and
        // its array are gone.
        stripes[i]->SetPaintRoutine([primary](TGdiCanvas& c) { PaintStripes(c, primary); });
        bars[i] = new TBackedPaintBox(group);
        bars[i]->setObjectName(barNames[i]);
        // The solid bar covers the middle of the striped field, with 27 pixels of stripes left of
        // it and 28 right of it, so that both can be compared side by side.
        bars[i]->setGeometry(38 + 27, 20, 45, 121);
        scrolls[i] = new TScrollBar(Qt::Horizontal, group);
        scrolls[i]->setObjectName(scrollNames[i]);
        scrolls[i]->setRange(kGammaMin, kGammaMax);
        // Must equal the text of the label below, as SCRChange and its siblings are not connected
        // yet.
        scrolls[i]->setValue(128);
        scrolls[i]->setGeometry(14, 148, 110, 18);
        levels[i] = new QLabel("128", group);
        levels[i]->setObjectName(levelNames[i]);
        levels[i]->setGeometry(130, 146, 36, 22);
    }
    PR = stripes[0], PG = stripes[1], PB = stripes[2];
    PR1 = bars[0], PG1 = bars[1], PB1 = bars[2];
    SCR = scrolls[0], SCG = scrolls[1], SCB = scrolls[2];
    LBR = levels[0], LBG = levels[1], LBB = levels[2];
    // The level is read from the scroll bar at each painting, so a change handler only has to ask
    // for a repaint.
    PR1->SetPaintRoutine([this](TGdiCanvas& c) { PaintLevel(c, QColor(SCR->value(), 0, 0)); });
    PG1->SetPaintRoutine([this](TGdiCanvas& c) { PaintLevel(c, QColor(0, SCG->value(), 0)); });
    PB1->SetPaintRoutine([this](TGdiCanvas& c) { PaintLevel(c, QColor(0, 0, SCB->value())); });

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);

    // Handlers.
    ConnectHandler(DUPDATE, &QPushButton::clicked, this, &TFCRTSET::DUPDATEClick, "DUPDATEClick");
    ConnectHandler(Button1, &QPushButton::clicked, this, &TFCRTSET::Button1Click, "Button1Click");
    ConnectHandler(Button2, &QPushButton::clicked, this, &TFCRTSET::Button2Click, "Button2Click");
    ConnectHandler(Button3, &QPushButton::clicked, this, &TFCRTSET::Button3Click, "Button3Click");
    ConnectHandler(SpeedButton1, &QToolButton::clicked, this, &TFCRTSET::SpeedButton1Click, "SpeedButton1Click");
    ConnectHandler(SpeedButton2, &QToolButton::clicked, this, &TFCRTSET::SpeedButton2Click, "SpeedButton2Click");
    ConnectHandler(ComboMonitors, &QComboBox::activated, this, &TFCRTSET::ComboMonitorsClick, "ComboMonitorsClick");
    ConnectHandler(ComboBox1, &QComboBox::activated, this, &TFCRTSET::ComboBox1Click, "ComboBox1Click");
    ConnectHandler(dgamma, &QPushButton::clicked, this, &TFCRTSET::dgammaClick, "dgammaClick");
    // One handler serves all number fields. The lambda keeps its own copy of the pointer, so each
    // field reformats itself when Enter is pressed or the focus leaves it.
    for (QLineEdit* e : NumericEdits())
        connect(e, &QLineEdit::editingFinished, this,
                [this, e] { RunHandler("editWXExit", [&] { editWXExit(e); }); });
    // Change moves only the label and the solid bar. The gamma field is written at EndScroll,
    // because writing it from Change would replace an exact gamma with the bar's coarser one
    // whenever ShowMonitor places the bar.
    ConnectHandler(SCR, &TScrollBar::Change, this, &TFCRTSET::SCRChange, "SCRChange");
    ConnectHandler(SCG, &TScrollBar::Change, this, &TFCRTSET::SCGChange, "SCGChange");
    ConnectHandler(SCB, &TScrollBar::Change, this, &TFCRTSET::SCBChange, "SCBChange");
    ConnectHandler(SCR, &TScrollBar::EndScroll, this, &TFCRTSET::SCRScroll, "SCRScroll");
    ConnectHandler(SCG, &TScrollBar::EndScroll, this, &TFCRTSET::SCGScroll, "SCGScroll");
    ConnectHandler(SCB, &TScrollBar::EndScroll, this, &TFCRTSET::SCBScroll, "SCBScroll");
    ConnectHandler(SCFB, &TScrollBar::Change, this, &TFCRTSET::SCFBChange, "SCFBChange");
    ConnectHandler(SCFR, &TScrollBar::Change, this, &TFCRTSET::SCFRChange, "SCFRChange");
    // Both bars share SCFRScroll, which reads every field anyway.
    ConnectHandler(SCFB, &TScrollBar::EndScroll, this, &TFCRTSET::SCFRScroll, "SCFRScroll");
    ConnectHandler(SCFR, &TScrollBar::EndScroll, this, &TFCRTSET::SCFRScroll, "SCFRScroll");
    ConnectHandler(dlesscontrast, &QToolButton::clicked, this, &TFCRTSET::dlesscontrastClick, "dlesscontrastClick");
    ConnectHandler(dmorecontrast, &QToolButton::clicked, this, &TFCRTSET::dmorecontrastClick, "dmorecontrastClick");
    ConnectHandler(dlesssaturation, &QToolButton::clicked, this, &TFCRTSET::dlesssaturationClick, "dlesssaturationClick");
    ConnectHandler(dmoresaturation, &QToolButton::clicked, this, &TFCRTSET::dmoresaturationClick, "dmoresaturationClick");

    // FormCreate.
    StatusBar1->showMessage(QString::fromStdString(MonitorsIniName).toLower());
    LoadMonitorList();
    // Centres within the area that is free of taskbars. Without a screen the window stays where Qt
    // puts it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TFCRTSET::~TFCRTSET() {
    // A second window may have taken over the pointer by now, and it must not be cleared for that
    // one.
    if (FCRTSET == this) FCRTSET = nullptr;
}

std::vector<QLineEdit*> TFCRTSET::NumericEdits() const {
    return {editRX, EDITRY, editrz, EDITGX, EDITGY, editgz, EDITBX, EDITBY, editbz, EDITRG, EDITGG,
            EDITBG, EDITWX, EDITWY, editwz, EDITFX, EDITFY, editfz, EDITFB, EDITFR, editdp};
}

// Items and the combo box are filled in the same order, so an index into one is valid for the
// other. ComboMonitorsClick and SpeedButton1Click depend on this.
void TFCRTSET::LoadMonitorList() {
    ComboMonitors->clear();
    // The qualifier is needed: inside the class the plain name finds this method, which hides the
    // free function.
    Items = zk350::LoadMonitorList(MonitorsIniName);
    for (const TMonitorListItem& i : Items) ComboMonitors->addItem(QString::fromStdString(i.Text));
    // Selecting by code does not emit activated, so the first entry appears chosen without being
    // loaded or applied.
    ComboMonitors->setCurrentIndex(Items.empty() ? -1 : 0);
}

void TFCRTSET::ShowMonitor() { ShowMonitor(CurrentMonitor); }

// Shows the given settings without making them current, which lets ComboMonitorsClick display a
// monitor it then refuses to apply.
void TFCRTSET::ShowMonitor(const TMonitorSettings& m) {
    label_wx->setText(Number(m.RX + m.GX + m.BX));
    label_wy->setText(Number(m.RY + m.GY + m.BY));
    label_wz->setText(Number(m.RZ + m.GZ + m.BZ));
    const std::pair<QLineEdit*, double> fields[] = {
        {editRX, m.RX}, {EDITRY, m.RY}, {editrz, m.RZ}, {EDITGX, m.GX}, {EDITGY, m.GY}, {editgz, m.GZ},
        {EDITBX, m.BX}, {EDITBY, m.BY}, {editbz, m.BZ}, {EDITRG, m.RG}, {EDITGG, m.GG}, {EDITBG, m.BG},
        {EDITWX, m.WX}, {EDITWY, m.WY}, {editwz, m.WZ}, {EDITFX, m.FX}, {EDITFY, m.FY}, {editfz, m.FZ}};
    for (const auto& [edit, value] : fields) edit->setText(Number(value));
    SCFB->setValue(FieldBrightnessPosition(m.FB));
    SCFR->setValue(FlareRatioPosition(m.FR));
    // After the bars, whose change handlers wrote rounded values.
    EDITFB->setText(Number(m.FB));
    EDITFR->setText(Number(m.FR));
    editdp->setText(QString::number(m.PALETTELEVEL));
    // Placed last. Their change handlers touch the level labels and solid bars but not the gamma
    // fields written above.
    SCR->setValue(GammaBarPosition(m.RG));
    SCG->setValue(GammaBarPosition(m.GG));
    SCB->setValue(GammaBarPosition(m.BG));
}

TMonitorSettings TFCRTSET::ReadMonitorEdits(const TMonitorSettings& base) const {
    // Starting from the base keeps members that have no field here, such as DESC.
    TMonitorSettings m = base;
    m.RX = EditValue(editRX), m.RY = EditValue(EDITRY), m.RZ = EditValue(editrz);
    m.GX = EditValue(EDITGX), m.GY = EditValue(EDITGY), m.GZ = EditValue(editgz);
    m.BX = EditValue(EDITBX), m.BY = EditValue(EDITBY), m.BZ = EditValue(editbz);
    m.RG = EditValue(EDITRG), m.GG = EditValue(EDITGG), m.BG = EditValue(EDITBG);
    m.WX = EditValue(EDITWX), m.WY = EditValue(EDITWY), m.WZ = EditValue(editwz);
    m.FX = EditValue(EDITFX), m.FY = EditValue(EDITFY), m.FZ = EditValue(editfz);
    m.FB = EditValue(EDITFB), m.FR = EditValue(EDITFR);
    // Held to the limits before rounding, so a huge typed number does not overflow the
    // whole-number result.
    m.PALETTELEVEL = RoundHalfEven(std::clamp(EditValue(editdp), double(kMinPaletteLevel),
                                              double(kMaxPaletteLevel)));
    return m;
}

// The repaint comes last so that the preview is drawn with the new settings; it does nothing while
// no hook is set.
void TFCRTSET::ApplyAndRepaint() {
    ApplyMonitor();
    RemapPalette();
    RepaintSoftProofPreview();
}

// Checks the edited values before they replace CurrentMonitor, so a refused entry leaves the
// display and the current settings alone. The result tells Apply, and adding to the list, whether
// to go on to the file.
bool TFCRTSET::Preview() {
    const TMonitorSettings edited = ReadMonitorEdits(CurrentMonitor);
    const std::string reason = UnusableMonitorReason(edited);
    if (!reason.empty()) {
        ShowMessage("These settings cannot drive the display: " + reason + ".", "", MsgButtons::Ok,
                    MsgIcon::Warning);
        return false;
    }
    CurrentMonitor = edited;
    ApplyAndRepaint();
    return true;
}

void TFCRTSET::FormShow() {
    // Taken before the user can change anything; Reset and Cancel go back to this state, including
    // after several previews.
    Saved = CurrentMonitor;
    ShowMonitor();
    for (TBackedPaintBox* box : {PR, PG, PB, PR1, PG1, PB1}) box->Repaint();
}

void TFCRTSET::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on return from the
    // minimised state. Running FormShow then would overwrite Saved with values that were only
    // previewed.
    if (!event->spontaneous()) RunHandler("FormShow", [this] { FormShow(); });
}

void TFCRTSET::DUPDATEClick() { Preview(); }

// Previews have already changed CurrentMonitor and the display, so both are put back along with
// the fields.
void TFCRTSET::Button1Click() {
    CurrentMonitor = Saved;
    ShowMonitor();
    ApplyAndRepaint();
}

void TFCRTSET::Button2Click() {
    // Closed without an answer, the box is No.
    if (!Confirm("Record changes to Settings?")) return;
    // Refused values keep the window open and nothing is written, so the user can correct them.
    if (!Preview()) return;
    // The description goes into a copy first, and CurrentMonitor takes it only once WriteMonitor
    // has returned.
    TMonitorSettings current = CurrentMonitor;
    current.DESC = "Current";
    WriteMonitor(MonitorsIniName, "MON_0", current);
    CurrentMonitor.DESC = current.DESC;
    accept();
}

void TFCRTSET::Button3Click() {
    // Undoes every preview before closing; reject alone would leave the last previewed settings in
    // force.
    Button1Click();
    QDialog::reject();
}

void TFCRTSET::SpeedButton1Click() {
    const int selected = ComboMonitors->currentIndex();
    const std::string answer = InputBox("Add Settings to List", "Please enter a Description for this Monitor",
                                        AddProposal(Items, selected));
    // An empty description ends the action before anything is previewed or written.
    if (answer.empty()) return;
    // The target is either a new section or one already in the list, which is then overwritten.
    const TAddTarget target = AddTarget(Items, selected, answer);
    if (!Preview()) return;
    TMonitorSettings stored = CurrentMonitor;
    stored.DESC = answer;  // WriteMonitor keeps the first 20 characters
    WriteMonitor(MonitorsIniName, "MON_" + std::to_string(target.Section), stored);
    CurrentMonitor.DESC = stored.DESC.substr(0, kDescLength);
    if (target.New) {
        // Items and combo box grow together, which keeps their indexes equal. For an existing
        // section neither changes.
        Items.push_back({target.Section, answer});
        ComboMonitors->addItem(QString::fromStdString(answer));
        ComboMonitors->setCurrentIndex(ComboMonitors->count() - 1);
    }
}

void TFCRTSET::SpeedButton2Click() { OpenInTextEditor(MonitorsIniName); }

void TFCRTSET::ComboMonitorsClick(int item) {
    if (item < 0 || item >= static_cast<int>(Items.size())) return;
    // Read into a copy, so CurrentMonitor keeps its values if the check below refuses the monitor.
    TMonitorSettings m = CurrentMonitor;
    // The values come from the file at every choice, so changes saved in the text editor count
    // from the next selection on.
    ReadMonitor(MonitorsIniName, "MON_" + std::to_string(Items[item].Section), m);
    ShowMonitor(m);
    const std::string reason = UnusableMonitorReason(m);
    if (!reason.empty()) {
        // Shown for mending, not applied.
        ShowMessage("The monitor \"" + Items[item].Text + "\" cannot drive the display: " + reason + ".",
                    "", MsgButtons::Ok, MsgIcon::Warning);
        return;
    }
    CurrentMonitor = m;
    ApplyAndRepaint();
}

void TFCRTSET::ComboBox1Click(int item) {
    // Must follow the order of the items added in the constructor. The number only goes into the
    // field and takes effect with the next preview.
    static const char* const levels[] = {"1200", "500", "1000", "1500", "2000"};
    if (item >= 0 && item < 5) editdp->setText(levels[item]);
}

void TFCRTSET::dgammaClick() {
    // The new size leads to resizeEvent, which moves the status line to the new bottom edge.
    setFixedSize(kWidth, dgamma->isChecked() ? kHeightWithGamma : kHeightWithoutGamma);
    // The status line covers the panel's top edge in the short window.
    GammaPanel->setVisible(dgamma->isChecked());
}

// Parses the text and writes it back in the fixed format, so the field shows the value that will
// be read from it.
void TFCRTSET::editWXExit(QLineEdit* edit) { edit->setText(Number(EditValue(edit))); }

void TFCRTSET::SCRChange() {
    LBR->setText(QString::number(SCR->value()));
    PR1->Repaint();
}
void TFCRTSET::SCGChange() {
    LBG->setText(QString::number(SCG->value()));
    PG1->Repaint();
}
void TFCRTSET::SCBChange() {
    LBB->setText(QString::number(SCB->value()));
    PB1->Repaint();
}
// Fills the gamma field from the level that was reached, but runs no preview; the display changes
// with the next one.
void TFCRTSET::SCRScroll() { EDITRG->setText(Number(GammaFromLevel(SCR->value()))); }
void TFCRTSET::SCGScroll() { EDITGG->setText(Number(GammaFromLevel(SCG->value()))); }
void TFCRTSET::SCBScroll() { EDITBG->setText(Number(GammaFromLevel(SCB->value()))); }

// Runs for changes made by code too, so it overwrites EDITFB with a value without decimals.
// ShowMonitor therefore writes the exact one afterwards.
void TFCRTSET::SCFBChange() {
    EDITFB->setText(QString::fromStdString(
        FormatFixed(FieldBrightnessFromPosition(SCFB->value()), 0, SystemDecimalSeparator())));
}
void TFCRTSET::SCFRChange() { EDITFR->setText(Number(FlareRatioFromPosition(SCFR->value()))); }
void TFCRTSET::SCFRScroll() { Preview(); }

// The order matters: setValue runs the bar's change handler, which writes the matching field, and
// Preview then reads that field. A negative position means that MinusStep or PlusStep allows no
// step.
void TFCRTSET::StepBar(TScrollBar* bar, int position) {
    if (position < 0) return;  // refused: no sound
    MessageBeep(0x00FFFFFF);
    bar->setValue(position);
    Preview();
}

void TFCRTSET::dlesscontrastClick() { StepBar(SCFB, MinusStep(SCFB->value())); }
void TFCRTSET::dmorecontrastClick() { StepBar(SCFB, PlusStep(SCFB->value(), SCFB->maximum())); }
void TFCRTSET::dlesssaturationClick() { StepBar(SCFR, MinusStep(SCFR->value())); }
void TFCRTSET::dmoresaturationClick() { StepBar(SCFR, PlusStep(SCFR->value(), SCFR->maximum())); }

// QDialog would answer Escape with a plain reject. Taking the path of Cancel puts the saved
// settings back first.
void TFCRTSET::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        RunHandler("Button3Click", [this] { Button3Click(); });
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFCRTSET::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The status line is placed by hand: at height 600 it starts at 578, below the gamma panel,
    // which ends at 572. Qt holds back the resize event of a hidden window until it is shown, so
    // StatusBar1 exists by the first call.
    StatusBar1->setGeometry(0, height() - kRowHeight, width(), kRowHeight);
}

void ExecuteCalibration(QWidget* parent) {
    if (!EnsureQtApplication()) return;
    // Lives on the stack: exec returns when the dialog closes, and the destructor then clears
    // FCRTSET. Without a Qt application the function returns having shown nothing.
    TFCRTSET window(parent);
    window.exec();
}

}  // namespace zk350
