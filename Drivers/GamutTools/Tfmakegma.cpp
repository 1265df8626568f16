/*
 * Edits the working gamut-mapping set CurrentGMA in one window, with sliders for its global values
 * and a graph in which the points of one parameter are dragged, one point for each hue sector.
 * BuildControls creates and connects the widgets, and FormShow fills them from the set when the
 * window appears. Handlers that change the set write to CurrentGMA first and repaint afterwards,
 * because the graph is drawn from the set itself. Whole sets are exchanged with a profile section,
 * the clipboard and memory slots. The flag busy_ lets one command run at a time, while Esc or a
 * press on the graph can still ask a long drawing to stop.
 */
#include "Drivers/GamutTools/Tfmakegma.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <climits>
#include <cmath>

#include "Drivers/Gamut/GamutMapping.h"
#include "Drivers/Gamut/IMAGE_PREVIEW.h"
#include "Drivers/Gamut/UGMA_TOOLS_FRONTEND.h"
#include "Drivers/Gamut/USEGMENT.h"
#include "Drivers/GamutTools/GmaEditorModel.h"
#include "Drivers/GamutTools/GmaEditorState.h"
#include "Platform/Beep.h"
#include "Platform/Clipboard.h"
#include "Platform/IniFile.h"
#include "Platform/MessageBox.h"
#include "Platform/PaintBox.h"
#include "Platform/QtApplication.h"
#include "Platform/ScrollBar.h"
#include "Platform/ShortString.h"
#include "Platform/TextEditor.h"

namespace zk350 {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

// The sector colour has red in its lowest byte and blue in its third, the reverse of QRgb, so the
// bytes are taken apart and put together again: 0x0000FF is pure red.
QRgb SectorColour(int32_t c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

Tfmakegma::Tfmakegma(QWidget* parent) : QDialog(parent) {
    setWindowTitle(kGmaEditorCaption);
    BuildControls();
    // FormCreate
    COMBOSECTION->setCurrentIndex(0);
    // BuildControls places every widget at absolute pixels for this size; its lowest row ends at
    // 708 + 24 = 732. A change to the layout has to keep the two in step.
    setFixedSize(868, 738);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
}

Tfmakegma::~Tfmakegma() = default;

// The label's text is the only place where this class keeps the path here, so whatever is written
// into the label becomes the profile that is read, written and opened.
std::string Tfmakegma::ProfilePath() const { return LABEL_PROFILE->text().toStdString(); }

void Tfmakegma::SetProfilePath(const std::string& path) {
    LABEL_PROFILE->setText(QString::fromStdString(path));
}

// The paint box takes the size of the image so that the scroll area can scroll over it. A null
// image has size 0 by 0 and is raised to 1 by 1, so the box keeps a valid size.
void Tfmakegma::SetTestImage(const QImage& image) {
    Image1 = image.convertToFormat(QImage::Format_RGB32);
    p->setFixedSize(Image1.size().expandedTo(QSize(1, 1)));
    p->Repaint();
}

// The slider counts whole degrees from 0 to 360, while the hue calculations take radians: position
// 90 gives about 1.5708.
double Tfmakegma::SelectedHue() const { return ScrollBar1->value() * kRadiansPerDegree; }

void Tfmakegma::Beep() { MessageBeep(0x00FFFFFF); }

// The colour is written as six hex digits with leading zeros, so 0x00000A becomes #00000a; without
// the padding the style sheet would get an invalid colour. The property "rgb" holds the same
// number, so it can be read back without parsing the style.
void Tfmakegma::SetSwatch(QFrame* swatch, uint32_t rgb) {
    swatch->setStyleSheet(QStringLiteral("background-color: #%1; border: 1px solid black;")
                              .arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0')));
    swatch->setProperty("rgb", static_cast<uint>(rgb & 0xFFFFFF));
}

// Covers the menu and the widgets collected in commands_. The paint boxes are not in that list, so
// they still receive the mouse while commands are disabled, and eventFilter can pass on a stop
// request. Button1 stays disabled in both cases.
void Tfmakegma::SetCommandsEnabled(bool enabled) {
    MainMenu->setEnabled(enabled);
    for (QWidget* w : commands_) w->setEnabled(enabled);
    Button1->setEnabled(false);
}

// ---- Showing the set -------------------------------------------------------

void Tfmakegma::ShowGMA() {
    filling_ = true;
    const int intent = CurrentGMA.RenderingIntent;
    // An intent or method that has no item in its combo gives -1, an empty combo, instead of an
    // item that would misstate the set. CurrentGMA itself keeps the number.
    COMBOINTENT->setCurrentIndex(intent >= 0 && intent < COMBOINTENT->count() ? intent : -1);
    EDITDESC->setText(QString::fromLatin1(ReadShortString(CurrentGMA.Desc).c_str()));
    const int method = CurrentGMA.Method;
    COMBOMETHOD->setCurrentIndex(method >= 0 && method < COMBOMETHOD->count() ? method : -1);
    // Slider k stands for Global[k + 1], here and in SliderChange; Global[0] has no slider. The
    // two places must use the same shift.
    for (int k = 0; k < kGmaSliderCount; ++k) Sliders[k]->setValue(GmaSliderPosition(CurrentGMA.Global[k + 1]));
    filling_ = false;
}

void Tfmakegma::FormShow() {
    p->setFixedSize(Image1.size().expandedTo(QSize(1, 1)));
    ShowGMA();
    RepaintGraph();
    RepaintPlane();
    RepaintPreview();
}

// The controls are filled when the window appears and not in the constructor, so the path and test
// image that ExecuteGmaEditor sets in between are already in place for the first drawing.
void Tfmakegma::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    RunHandler("FormShow", [this] { FormShow(); });
}

// A busy flag means that a handler is still at work on this window, so the request to close is
// dropped and has to be repeated by the user. Otherwise QDialog rejects the dialog, which ends
// exec().
void Tfmakegma::closeEvent(QCloseEvent* event) {
    if (busy_.Busy()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void Tfmakegma::keyPressEvent(QKeyEvent* event) {
    // The window sees every key first: Esc only stops the preview, and no key
    // closes the editor.
    if (event->key() == Qt::Key_Escape) {
        // QDialog answers Esc with reject(), which would close the window, so the key must not
        // reach the base class.
        RequestPreviewStop();
        event->accept();
        return;
    }
    // QDialog would click a default button on Enter. Swallowing the key keeps an Enter typed in a
    // field such as the description from starting a command.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- Global values, method, parameter radios, hue slider --------------------

void Tfmakegma::SliderChange(int slider, int position) {
    SliderLabels[slider]->setText(QString::number(position));
    // The label shows the raw slider position, while the set gets the value that GmaSliderValue
    // makes of it. ShowGMA goes the other way with GmaSliderPosition.
    CurrentGMA.Global[slider + 1] = GmaSliderValue(position);
    // The first slider leaves the plane as it is; the others redraw it at every step of the drag.
    if (slider > 0) RepaintPlane();
}

// The preview is redrawn once, at the end of the scroll, not at each step. By then SliderChange
// has already stored the last position.
void Tfmakegma::SliderEndScroll() { RepaintPreview(); }

// The signal activated reports only what the user picks, so the -1 that ShowGMA may give the combo
// is not written into the set.
void Tfmakegma::COMBOMETHODChange(int item) { CurrentGMA.Method = item; }

// The tag is the radio's id in ParameterGroup, 0 to 6, and serves directly as the index into each
// sector's Params. The graph, dragging, nudging and clearing all work on this one parameter.
void Tfmakegma::RadioButtonClick(int tag) {
    selectedParameter_ = tag;
    RepaintGraph();
}

void Tfmakegma::ScrollBar1Change(int position) {
    Label1->setText(QString::number(position));
    // While hueSliderTag_ is set, a new position changes only the number beside the slider, and
    // neither the plane nor the graph is drawn.
    if (hueSliderTag_) return;
    RepaintPlane();
    RepaintGraph();
}

// With DrawRGB checked, the plane for the selected hue is drawn only when the scroll ends; on the
// way there, ScrollBar1Change does the repainting.
void Tfmakegma::ScrollBar1EndScroll() {
    if (DrawRGB->isChecked()) DrawHuePlane(SelectedHue());
}

// ---- The parameter graph ----------------------------------------------------

void Tfmakegma::RepaintGraph() { P1->Repaint(); }

// Draws the selected parameter over the hue circle, one pixel for each degree: the hue slider's
// value is used directly as x for the marker, and P1MouseMove turns x back into an angle the same
// way. Each sector has a vertical line in its own colour and a small circle at its value.
void Tfmakegma::P1Paint(TGdiCanvas& c) {
    c.SetPen(QColor(128, 128, 128));
    c.MoveTo(0, 75);
    c.LineTo(360, 75);
    for (const TGMAHueSector& s : CurrentGMA.Sectors) {
        c.SetPen(QColor::fromRgb(SectorColour(s.Color)));
        const int x = GraphX(s.Angle);
        c.MoveTo(x, 0);
        c.LineTo(x, 150);
    }
    c.SetPen(Qt::black);
    const int h = ScrollBar1->value();
    c.MoveTo(h, 150);
    c.LineTo(h, 120);
    {
        // The enclosing block ends this painter before the canvas goes on drawing, since an image
        // can have only one active painter at a time.
        QPainter painter(&c.Image());
        painter.setPen(Qt::black);
        painter.drawText(QRect(h + 2, 125, 60, 25), Qt::AlignLeft | Qt::AlignTop, QString::number(h));
    }
    const int k = selectedParameter_;
    const TGMAHueSector* s = CurrentGMA.Sectors;
    // Hue is a circle, so the curve has to run on across both edges. It starts at the last sector
    // moved 360 pixels to the left and ends at the first one moved 360 to the right: a last sector
    // at x = 330 gives a start at x = -30, outside the box.
    c.MoveTo(GraphX(s[11].Angle) - 360, GraphY(s[11].Params[k]));
    for (int n = 0; n < kHueSectorCount; ++n) {
        const int x = GraphX(s[n].Angle), y = GraphY(s[n].Params[k]);
        c.LineTo(x, y);
        c.Ellipse(x - 4, y - 4, x + 5, y + 5);
    }
    c.LineTo(GraphX(s[0].Angle) + 360, GraphY(s[0].Params[k]));
}

// Writes the sector's value into the top left corner, over a white box that fits the text, so the
// curve does not show through. P1MouseMove and Nudge both repaint the graph before calling this,
// so the new text does not land on top of the old one.
void Tfmakegma::ShowNudgeText(int sector) {
    const std::string text = GraphValueText(CurrentGMA.Sectors[sector],
                                            CurrentGMA.Sectors[sector].Params[selectedParameter_]);
    P1->Overlay([&](TGdiCanvas& c) {
        QPainter painter(&c.Image());
        const QString t = QString::fromLatin1(text.c_str());
        const QRect box = painter.fontMetrics().boundingRect(t);
        painter.fillRect(QRect(0, 0, box.width() + 2, box.height()), Qt::white);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, 0, 300, 30), Qt::AlignLeft | Qt::AlignTop, t);
    });
}

// Has two modes. During a drag the mouse height becomes the parameter's value; otherwise the
// method looks for a point under the mouse, which P1MouseDown can then take hold of, and marks the
// curve at that hue.
void Tfmakegma::P1MouseMove(int x, int y, bool ctrl) {
    if (HueDragging && HotHuePoint >= 0 && HotHuePoint < kHueSectorCount) {
        RequestPreviewStop();
        // Only y is used: a sector keeps its angle, so a point moves up and down but never
        // sideways.
        const double v = GraphValueAtY(y);
        // With Ctrl held, all sectors get the same value and the curve becomes a flat line. The
        // values they had before are not kept.
        if (ctrl)
            for (TGMAHueSector& s : CurrentGMA.Sectors) s.Params[selectedParameter_] = v;
        else
            CurrentGMA.Sectors[HotHuePoint].Params[selectedParameter_] = v;
        // Set before the graph is repainted, because P1Paint takes the position of the hue marker
        // from this slider; the marker then stands at the dragged sector.
        ScrollBar1->setValue(HueSliderPosition(CurrentGMA.Sectors[HotHuePoint].Angle));
        RepaintGraph();
        ShowNudgeText(HotHuePoint);
        // The preview is not redrawn during the drag; P1MouseUp does that once the button is
        // released.
        RepaintPlane();
        return;
    }
    // A negative result means that no point is near the mouse. The press that follows relies on
    // this value and does not look for a point itself, so it has to be renewed on every move.
    HotHuePoint = HotHueAt(CurrentGMA, selectedParameter_, x, y);
    P1->setCursor(HotHuePoint >= 0 ? Qt::CrossCursor : Qt::ArrowCursor);
    RepaintGraph();
    // The mouse's x in degrees is turned into radians, and the parameter's value at that hue gives
    // the height, so the small circle rides on the curve and not on the mouse.
    const int wy = GraphY(HueSectorParam(selectedParameter_, x * kRadiansPerDegree));
    P1->Overlay([&](TGdiCanvas& c) {
        c.SetPen(Qt::black);
        c.Ellipse(x - 3, wy - 3, x + 3, wy + 3);
    });
}

// A press beside the points starts no drag and also clears the selection, since SelectedHuePoint
// takes over the negative HotHuePoint; Nudge then does nothing until a point is pressed again.
void Tfmakegma::P1MouseDown(int, int) {
    if (HotHuePoint >= 0) HueDragging = true;
    SelectedHuePoint = HotHuePoint;
    RequestPreviewStop();
}

// The repaint of the graph also removes the value text drawn over it during the drag. Only now is
// the preview redrawn, with the final value.
void Tfmakegma::P1MouseUp() {
    HueDragging = false;
    RepaintGraph();
    RepaintPlane();
    RepaintPreview();
}

// Moves the point last pressed in the graph by one step of NudgeParameter. If that returns false,
// nothing is redrawn. Otherwise the graph comes before the text that lies over it, and the
// inspector is refreshed through the same handler as its button.
void Tfmakegma::Nudge(bool up) {
    const int hue = SelectedHuePoint;
    if (hue < 0 || hue >= kHueSectorCount) return;
    if (!NudgeParameter(CurrentGMA.Sectors[hue].Params[selectedParameter_], up)) return;
    RepaintGraph();
    ShowNudgeText(hue);
    RepaintPlane();
    DSHOWLUTClick();
}

void Tfmakegma::SpeedButton20Click() { Nudge(false); }
void Tfmakegma::SpeedButton21Click() { Nudge(true); }

// Clears only the parameter chosen by the radios, in every sector; the other parameters keep their
// values.
void Tfmakegma::SpeedButton15Click() {
    for (TGMAHueSector& s : CurrentGMA.Sectors) s.Params[selectedParameter_] = 0;
    RepaintGraph();
}

// ---- Defaults, the profile's sections, the clipboard, slots ----------------

void Tfmakegma::SpeedButton10Click() {
    // The record has to be reset before ShowGMA and the repaints, since the controls and the graph
    // take their values from it.
    InitGMARecord(CurrentGMA);
    ShowGMA();
    RepaintGraph();
    RepaintPlane();
    RepaintPreview();
}

void Tfmakegma::SpeedButton11Click() {
    // The file is opened anew at each click, so changes made to it in the text editor since the
    // last read are picked up.
    const TBigIniFile ini(ProfilePath());
    LoadGMASection(CurrentGMA, COMBOSECTION->currentText().toStdString(), ini);
    ShowGMA();
    RepaintGraph();
    RepaintPlane();
    RepaintPreview();
}

void Tfmakegma::SpeedButton7Click() {
    if (!Confirm(kWriteGmaQuestion)) return;
    const std::string path = ProfilePath();
    const std::string section = COMBOSECTION->currentText().toStdString();
    // Both checks stand before the first change to CurrentGMA. If one of them throws, the set and
    // the file are still as they were.
    CheckProfilePath(path);
    CheckSectionName(section);
    // BuildControls connects no change handler to the description or the intent, so what the user
    // enters there goes into the set at this point. Latin-1 has one byte for each character, so
    // cutting at kDescriptionLength bytes cannot split one; ShowGMA reads the text back in the
    // same encoding.
    const QByteArray desc = EDITDESC->text().toLatin1().left(kDescriptionLength);
    WriteShortString(CurrentGMA.Desc, std::string_view(desc.constData(), desc.size()));
    // An intent without an item leaves the combo empty; the set's own stays.
    if (COMBOINTENT->currentIndex() >= 0) CurrentGMA.RenderingIntent = COMBOINTENT->currentIndex();
    WriteGMASection(CurrentGMA, section, path);
    Beep();
}

void Tfmakegma::SpeedButton6Click() {
    SetClipboardText(QString::fromLatin1(GmaClipboardText(CurrentGMA).c_str()));
}

// Store and Recall use the same spare slot, so a second Store replaces the first. The whole set is
// copied, and later edits do not reach the stored one.
void Tfmakegma::SpeedButton8Click() {
    GmaEditorSlots[kGmaSpareSlot] = CurrentGMA;
    Beep();
}

void Tfmakegma::SpeedButton9Click() {
    CurrentGMA = GmaEditorSlots[kGmaSpareSlot];
    ShowGMA();
    Beep();
}

// The right button stores the current set and then falls through to the recall, which reads the
// same set back and so only refreshes the window. The left button replaces the current set with
// the slot's, and edits not stored or written before are lost.
void Tfmakegma::MemorySlotMouseDown(int slot, bool rightButton) {
    if (rightButton) GmaEditorSlots[slot] = CurrentGMA;
    CurrentGMA = GmaEditorSlots[slot];
    ShowGMA();
    Beep();
    RepaintGraph();
    RepaintPlane();
    RepaintPreview();
}

void Tfmakegma::CheckBox1Click() { LCMapEnabled = CheckBox1->isChecked(); }

void Tfmakegma::EditCurrent1Click() {
    const std::string path = ProfilePath();
    CheckProfilePath(path);
    OpenInTextEditor(path);
}

// ---- Mouse and keys of the paint boxes and buttons ---------------------------

bool Tfmakegma::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return QDialog::eventFilter(watched, event);
    // The test above lets only the three mouse event types through, which makes this cast valid.
    // All other events have already gone to the base class.
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    const bool press = type == QEvent::MouseButtonPress;
    const bool right = mouse->button() == Qt::RightButton;
    const bool ctrl = mouse->modifiers() & Qt::ControlModifier;
    if (watched == P1) {
        // This can happen because a long drawing may let events in while its handler is still
        // running. They are consumed here, so no second handler starts on a set that is being
        // drawn.
        if (busy_.Busy()) {
            // While a long drawing runs only the stop request gets through.
            if (press || (type == QEvent::MouseMove && HueDragging)) RequestPreviewStop();
            return true;
        }
        if (press) busy_.RunExclusive("P1MouseDown", [&] { P1MouseDown(at.x(), at.y()); });
        else if (type == QEvent::MouseMove) busy_.RunExclusive("P1MouseMove", [&] { P1MouseMove(at.x(), at.y(), ctrl); });
        else busy_.RunExclusive("P1MouseUp", [&] { P1MouseUp(); });
        return true;
    }
    if (watched == P2) {
        if (type == QEvent::MouseMove)
            busy_.RunExclusive("P2MouseMove", [&] { P2MouseMove(at.x(), at.y(), ctrl); });
        else if (press)
            busy_.RunExclusive("P2MouseDown", [&] {
                P2MouseDown(at.x(), at.y(), mouse->modifiers() & Qt::ShiftModifier);
            });
        return true;
    }
    // From here on only presses matter, so moves and releases over the remaining widgets keep
    // their normal handling.
    if (!press) return QDialog::eventFilter(watched, event);
    // The comma expression runs the handler and then returns true, whatever RunExclusive gives
    // back, so the press counts as handled.
    if (watched == P4) return busy_.RunExclusive("P4MouseDown", [&] { P4MouseDown(at.x(), at.y()); }), true;
    if (watched == p) return busy_.RunExclusive("pMouseDown", [&] { pMouseDown(at.x(), at.y(), right); }), true;
    if (watched == shapelut) return busy_.RunExclusive("shapelutMouseDown", [&] { shapelutMouseDown(); }), true;
    if (watched == LABEL_PROFILE) return busy_.RunExclusive("LABEL_PROFILEClick", [&] { OpenProfile1Click(); }), true;
    // The memory slots are served on the press, since clicked() is emitted only for the left
    // button and the right one has to store. Returning true keeps the press from the button
    // itself.
    if (watched == SpeedButton17 || watched == SpeedButton18) {
        const int slot = watched == SpeedButton17 ? kGmaSlot1 : kGmaSlot2;
        busy_.RunExclusive("MemorySlotMouseDown", [&] { MemorySlotMouseDown(slot, right); });
        return true;
    }
    // Only presses with other buttons are caught. A left press goes on to the button, which emits
    // clicked() and so reaches PresetClick; catching it here would cut off that path.
    for (int k = 0; k < 4; ++k)
        if (watched == Presets[k] && mouse->button() != Qt::LeftButton) {
            busy_.RunExclusive("PresetMouseDown", [&] { PresetMouseDown(k, false); });
            return true;
        }
    return QDialog::eventFilter(watched, event);
}

// ---- Building the window ------------------------------------------------------

void Tfmakegma::BuildControls() {
    // Makes a tool button and enters it in commands_, so SetCommandsEnabled covers it without
    // further work. SP_CustomBase stands for "no icon", in which case the text is shown, and an
    // empty hint makes the text serve as the tooltip.
    auto tool = [this](const QString& text, const QString& hint, QRect r, QStyle::StandardPixmap icon = QStyle::SP_CustomBase) {
        auto* b = new QToolButton(this);
        if (icon != QStyle::SP_CustomBase) b->setIcon(style()->standardIcon(icon));
        else b->setText(text);
        b->setToolTip(hint.isEmpty() ? text : hint);
        b->setGeometry(r);
        commands_.push_back(b);
        return b;
    };
    auto check = [this](const QString& text, QRect r, bool checked = false) {
        auto* c = new QCheckBox(text, this);
        c->setGeometry(r);
        c->setChecked(checked);
        commands_.push_back(c);
        return c;
    };
    auto label = [this](const QString& text, QRect r) {
        auto* l = new QLabel(text, this);
        // Plain text keeps Qt from reading a profile path with angle brackets as markup.
        l->setTextFormat(Qt::PlainText);
        l->setGeometry(r);
        return l;
    };
    auto swatch = [this](QRect r) {
        auto* f = new QFrame(this);
        f->setGeometry(r);
        return f;
    };

    // Menus.
    MainMenu = new QMenuBar(this);
    MainMenu->setGeometry(0, 0, 868, 24);
    QMenu* file = MainMenu->addMenu("File");
    OpenProfile1 = file->addAction("Open Profile");
    QMenu* edit = MainMenu->addMenu("Edit");
    for (int k = 0; k < 6; ++k) {
        EditItems[k] = edit->addAction(kParameterMenuCaptions[k]);
        // The key codes F1 to F6 follow one another, so item k gets F1 + k. There are seven
        // parameter radios, and the last has no key.
        EditItems[k]->setShortcut(QKeySequence(Qt::Key_F1 + k));
        EditItems[k]->setShortcutContext(Qt::WindowShortcut);
        // The action is added to the window as well as to the menu, so its shortcut is bound to
        // the window itself.
        addAction(EditItems[k]);
    }
    QMenu* profile = MainMenu->addMenu("Profile");
    EditCurrent1 = profile->addAction("Edit Current");
    QMenu* preview = MainMenu->addMenu("Preview");
    SetPreview1 = preview->addAction("Set Preview");
    GetPreviewBM1 = preview->addAction("Get Preview BM");
    ClearBlackLocus1 = preview->addAction("Clear Black Locus");
    QMenu* test = MainMenu->addMenu("Test");
    TestBlack1 = test->addAction("Test Black");
    SetBPcrt1 = test->addAction("Set BP crt");
    QMenu* gbd = MainMenu->addMenu("GBD");
    CreateGBD1 = gbd->addAction("Create GBD");
    CreateGBD1->setEnabled(false);
    SmoothHa1 = gbd->addAction("Smooth Ha");
    SmoothLa1 = gbd->addAction("Smooth La");
    SetAlpha1 = gbd->addAction("Set Min Angle");
    WritetoProfile1 = gbd->addAction("Save GBD in Profile");
    RecalcPolar1 = gbd->addAction("Recalc Polar");

    // The tool row under the menu.
    int x = 8;
    const int ty = 28, th = 24;
    // Hands out the next place in the row and moves x on by the width and a gap of 2: next(26) at
    // x = 8 gives columns 8 to 33 and leaves x at 36. The calls therefore have to follow the order
    // on screen.
    auto next = [&](int w) {
        const QRect r(x, ty, w, th);
        x += w + 2;
        return r;
    };
    SpeedButton11 = tool("", "Read from Profile", next(26), QStyle::SP_DialogOpenButton);
    SpeedButton7 = tool("", "Write to Profile", next(26), QStyle::SP_DialogSaveButton);
    SpeedButton6 = tool("", "Copy to Clipboard", next(26), QStyle::SP_FileDialogDetailedView);
    SpeedButton10 = tool("", "Defaults", next(26), QStyle::SP_BrowserReload);
    SpeedButton8 = tool("", "Store", next(26), QStyle::SP_ArrowDown);
    SpeedButton9 = tool("", "Recall", next(26), QStyle::SP_ArrowUp);
    SpeedButton17 = tool("1", "", next(24));
    SpeedButton18 = tool("2", "", next(24));
    x += 4;
    SpeedButton5 = tool("H", "", next(26));
    SpeedButton13 = tool("Hue", "", next(34));
    SpeedButton14 = tool("LT", "", next(26));
    SpeedButton16 = tool("LS", "", next(26));
    SpeedButton19 = tool("?", "", next(26));
    x += 4;
    const char* presetCaptions[4] = {"Ac", "St", "Ph", "Df"};
    for (int k = 0; k < 4; ++k) Presets[k] = tool(presetCaptions[k], "", next(26));
    x += 4;
    SpeedButton1 = tool("CRT", "", next(36));
    SpeedButton3 = tool("Set View", "", next(60));
    Button1 = new QPushButton("Make Gamut", this);
    Button1->setGeometry(next(80));
    Button1->setEnabled(false);
    // A push button in a dialog is an auto-default button unless told otherwise, and Enter could
    // then trigger it.
    Button1->setAutoDefault(false);
    Button2 = new QPushButton("Smooth Ink", this);
    Button2->setGeometry(next(76));
    Button2->setAutoDefault(false);
    commands_.push_back(Button2);
    savegbd = tool("Save GBD", "", next(66));
    SpeedButton4 = tool("H1", "", next(30));
    // With the present widths x ends at 860, which leaves room for 8 more pixels before a debug
    // build stops here.
    Q_ASSERT(x <= 868);

    LABEL_PROFILE = label("Click to Load Profile", QRect(8, 56, 852, 18));
    LABEL_PROFILE->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the press is picked up in eventFilter.
    LABEL_PROFILE->installEventFilter(this);

    // The L/C plane and the hue bars.
    P2 = new TBackedPaintBox(this);
    P2->setGeometry(8, 78, kLCPlaneWidth, kLCPlaneHeight);
    P2->setMouseTracking(true);
    P2->installEventFilter(this);
    P2->SetPaintRoutine([this](TGdiCanvas& c) { P2Paint(c); });
    auto* shape3 = new QFrame(this);
    shape3->setGeometry(8, 282, 357, 45);
    shape3->setStyleSheet("background-color: #808080;");
    auto* shape4 = new QFrame(this);
    shape4->setGeometry(8, 329, 357, 45);
    shape4->setStyleSheet("background-color: #808080;");
    P4 = new TBackedPaintBox(shape3);
    P4->setGeometry(2, 2, 353, 41);
    P4->installEventFilter(this);
    P5 = new TBackedPaintBox(shape4);
    P5->setGeometry(2, 2, 353, 41);
    // Both rows are drawn from the same bars_, the upper one in the source colours and the lower
    // one in the mapped colours. The boxes are equally wide, so each colour stands exactly above
    // its mapped partner.
    auto paintBars = [this](TGdiCanvas& c, bool mapped) {
        for (const THueBar& b : bars_) {
            c.SetBrush(QColor::fromRgb(mapped ? b.MappedColour : b.Colour));
            c.FillRect(b.Left, 0, b.Right, c.Height());
        }
    };
    // The paint routines hold paintBars by value: it is a local of this method, and they run long
    // after the method has returned.
    P4->SetPaintRoutine([paintBars](TGdiCanvas& c) { paintBars(c, false); });
    P5->SetPaintRoutine([paintBars](TGdiCanvas& c) { paintBars(c, true); });
    label("No. Bars", QRect(370, 282, 60, 16));
    SpinEdit1 = new QSpinBox(this);
    SpinEdit1->setRange(INT_MIN, INT_MAX);
    SpinEdit1->setValue(5);
    SpinEdit1->setGeometry(370, 300, 60, 24);
    commands_.push_back(SpinEdit1);
    Shape5 = swatch(QRect(370, 329, 38, 45));
    SetSwatch(Shape5, 0xFFFFFF);

    SpeedButton2 = tool("Grid", "Mapping grid", QRect(8, 378, 44, 24));
    CheckBox3 = check("CheckBox3", QRect(58, 378, 96, 24));
    DrawRGB = check("DrawRGB", QRect(158, 378, 90, 24));
    dshowmapped = tool("Mapped", "Hue plane with mapped colours", QRect(252, 378, 76, 24));
    dshowmapped->setCheckable(true);
    ShowHeldDownWhenChecked(dshowmapped);

    // The parameter graph, the hue slider and the parameter radios.
    P1 = new TBackedPaintBox(this);
    P1->setGeometry(8, 408, kGraphWidth, kGraphHeight);
    // Moves without a button held are needed here, since P1MouseMove finds the point under the
    // mouse from them before any press.
    P1->setMouseTracking(true);
    P1->installEventFilter(this);
    P1->SetPaintRoutine([this](TGdiCanvas& c) { P1Paint(c); });
    ScrollBar1 = new TScrollBar(Qt::Horizontal, this);
    ScrollBar1->setRange(0, 360);
    ScrollBar1->setGeometry(8, 560, 360, 18);
    commands_.push_back(ScrollBar1);
    Label1 = label("0", QRect(372, 560, 30, 18));
    SpeedButton20 = tool("", "", QRect(372, 536, 28, 22), QStyle::SP_ArrowLeft);
    SpeedButton21 = tool("", "", QRect(402, 536, 28, 22), QStyle::SP_ArrowRight);
    SpeedButton15 = tool("CLR", "", QRect(432, 536, 40, 22));
    ParameterGroup = new QButtonGroup(this);
    for (int k = 0; k < 7; ++k) {
        RadioButtons[k] = new QRadioButton(kParameterCaptions[k], this);
        RadioButtons[k]->setGeometry(376, 406 + 18 * k, 128, 18);
        // The id is the parameter's index, which idClicked hands to RadioButtonClick.
        ParameterGroup->addButton(RadioButtons[k], k);
        commands_.push_back(RadioButtons[k]);
    }
    RadioButtons[0]->setChecked(true);

    // The set's global values, method, intent, description and section.
    for (int k = 0; k < kGmaSliderCount; ++k) {
        const int y = 586 + 24 * k;
        label(kSliderCaptions[k], QRect(8, y, 80, 20));
        Sliders[k] = new TScrollBar(Qt::Horizontal, this);
        Sliders[k]->setRange(0, kGmaSliderMax);
        Sliders[k]->setGeometry(90, y + 1, 220, 18);
        commands_.push_back(Sliders[k]);
        SliderLabels[k] = label("", QRect(316, y, 36, 20));
    }
    // Only a starting display: the sliders are connected further down, so these positions do not
    // reach CurrentGMA, and FormShow replaces them with the set's own values.
    const int startPositions[5] = {85, 40, 50, 50, 0};
    for (int k = 0; k < kGmaSliderCount; ++k) {
        Sliders[k]->setValue(startPositions[k]);
        SliderLabels[k]->setText(QString::number(startPositions[k]));
    }
    COMBOMETHOD = new QComboBox(this);
    for (const char* item : kMethodItems) COMBOMETHOD->addItem(item);
    COMBOMETHOD->setGeometry(8, 708, 110, 24);
    COMBOINTENT = new QComboBox(this);
    for (const char* item : kIntentItems) COMBOINTENT->addItem(item);
    COMBOINTENT->setGeometry(122, 708, 110, 24);
    label("Desc.", QRect(238, 712, 36, 18));
    EDITDESC = new QLineEdit(this);
    EDITDESC->setGeometry(274, 708, 170, 24);
    label("SECTION", QRect(450, 712, 58, 18));
    COMBOSECTION = new QComboBox(this);
    // Editable, so a section beyond GMA_0 to GMA_9 can be typed; that is why the name is checked
    // before a write.
    COMBOSECTION->setEditable(true);
    for (int k = 0; k < 10; ++k) COMBOSECTION->addItem(QString("GMA_%1").arg(k));
    COMBOSECTION->setGeometry(508, 708, 100, 24);
    CheckBox1 = check("LC Map", QRect(616, 708, 80, 24), true);
    // These four are made without the helpers above, so they have to be entered by hand to be
    // disabled along with the rest.
    commands_.insert(commands_.end(), {COMBOMETHOD, COMBOINTENT, EDITDESC, COMBOSECTION});

    // The test image and its preview.
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setGeometry(443, 78, 417, 289);
    p = new TBackedPaintBox;
    p->setFixedSize(1, 1);
    p->installEventFilter(this);
    // Draws the test image and, with "Quick map" checked, the freshly mapped preview over it from
    // the same corner. If no bitmap comes back, the plain image stays. CheckBox2 is created
    // further down, so this routine must not run before BuildControls has finished.
    p->SetPaintRoutine([this](TGdiCanvas& c) {
        QPainter painter(&c.Image());
        painter.drawImage(0, 0, Image1);
        // The first painter has to end here, because a second one is opened on the same image
        // below.
        painter.end();
        if (CheckBox2->isChecked()) {
            RemapPalette();
            if (BitmapPtr bmp = RenderPreviewBitmap(0, 0)) {
                QPainter over(&c.Image());
                over.drawImage(0, 0, BitmapImage(*bmp));
            }
        }
    });
    // The scroll area takes ownership of the box, which was made without a parent for this reason.
    ScrollBox1->setWidget(p);
    DrawPreview = check("DrawPreview", QRect(443, 372, 104, 24));
    CheckBox2 = check("Quick map", QRect(551, 372, 96, 24));
    checkgm = check("GM", QRect(651, 372, 52, 24), true);
    checkmon = check("Mon", QRect(707, 372, 60, 24));

    // The inspector.
    Shape1 = swatch(QRect(520, 408, 26, 24));
    Shape2 = swatch(QRect(550, 408, 26, 24));
    shapelut = swatch(QRect(580, 408, 26, 24));
    SetSwatch(Shape1, 0xFFFFFF);
    SetSwatch(Shape2, 0xFFFFFF);
    SetSwatch(shapelut, 0);
    shapelut->installEventFilter(this);
    DSHOWLUT = tool("INSPECT", "", QRect(612, 408, 70, 24));
    dloadlut = tool("Load", "", QRect(686, 408, 50, 24));
    checklut = check("LUT", QRect(742, 408, 60, 24));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setGeometry(520, 436, 340, 140);
    const char* inkNames[6] = {"Black", "Cyan", "Magenta", "Yellow", "Orange", "Green"};
    const QColor inkColours[6] = {QColor(128, 128, 128), QColor(0, 128, 255), QColor(128, 0, 128),
                                  QColor(232, 232, 0),   QColor(255, 128, 64), QColor(0, 255, 64)};
    for (int k = 0; k < 6; ++k) {
        const int y = 586 + 19 * k;
        label(inkNames[k], QRect(520, y, 60, 17));
        InkBars[k] = new QFrame(this);
        InkBars[k]->setGeometry(582, y + 2, 255, 13);
        InkBars[k]->setStyleSheet(QString("background-color: %1;").arg(inkColours[k].name()));
        InkLabels[k] = label("255", QRect(840, y, 26, 17));
    }

    // Connections: every command through the guard and the busy flag.
    auto command = [this](auto* sender, auto signal, auto handler, const char* name) {
        ConnectCommand(sender, signal, this, handler, name, busy_);
    };
    command(OpenProfile1, &QAction::triggered, &Tfmakegma::OpenProfile1Click, "OpenProfile1Click");
    for (int k = 0; k < 6; ++k)
        connect(EditItems[k], &QAction::triggered, this, [this, k] {
            // A click, unlike setChecked, makes the group emit idClicked, so RadioButtonClick runs
            // as if the user had used the radio. The busy test is made here because this
            // connection does not go through command.
            if (!busy_.Busy()) RadioButtons[k]->click();
        });
    command(EditCurrent1, &QAction::triggered, &Tfmakegma::EditCurrent1Click, "EditCurrent1Click");
    command(SetPreview1, &QAction::triggered, &Tfmakegma::SetPreview1Click, "SetPreview1Click");
    command(GetPreviewBM1, &QAction::triggered, &Tfmakegma::GetPreviewBM1Click, "GetPreviewBM1Click");
    command(ClearBlackLocus1, &QAction::triggered, &Tfmakegma::ClearBlackLocus1Click, "ClearBlackLocus1Click");
    command(TestBlack1, &QAction::triggered, &Tfmakegma::TestBlack1Click, "TestBlack1Click");
    command(SetBPcrt1, &QAction::triggered, &Tfmakegma::SetBPcrt1Click, "SetBPcrt1Click");
    command(SmoothHa1, &QAction::triggered, &Tfmakegma::SmoothHa1Click, "SmoothHa1Click");
    command(SmoothLa1, &QAction::triggered, &Tfmakegma::SmoothLa1Click, "SmoothLa1Click");
    command(SetAlpha1, &QAction::triggered, &Tfmakegma::SetAlpha1Click, "SetAlpha1Click");
    command(WritetoProfile1, &QAction::triggered, &Tfmakegma::savegbdClick, "savegbdClick");
    command(RecalcPolar1, &QAction::triggered, &Tfmakegma::RecalcPolar1Click, "RecalcPolar1Click");

    command(SpeedButton11, &QToolButton::clicked, &Tfmakegma::SpeedButton11Click, "SpeedButton11Click");
    command(SpeedButton7, &QToolButton::clicked, &Tfmakegma::SpeedButton7Click, "SpeedButton7Click");
    command(SpeedButton6, &QToolButton::clicked, &Tfmakegma::SpeedButton6Click, "SpeedButton6Click");
    command(SpeedButton10, &QToolButton::clicked, &Tfmakegma::SpeedButton10Click, "SpeedButton10Click");
    command(SpeedButton8, &QToolButton::clicked, &Tfmakegma::SpeedButton8Click, "SpeedButton8Click");
    command(SpeedButton9, &QToolButton::clicked, &Tfmakegma::SpeedButton9Click, "SpeedButton9Click");
    // The two memory slots have no clicked connection; eventFilter serves both mouse buttons for
    // them.
    SpeedButton17->installEventFilter(this);
    SpeedButton18->installEventFilter(this);
    command(SpeedButton5, &QToolButton::clicked, &Tfmakegma::SpeedButton5Click, "SpeedButton5Click");
    command(SpeedButton13, &QToolButton::clicked, &Tfmakegma::SpeedButton13Click, "SpeedButton13Click");
    command(SpeedButton14, &QToolButton::clicked, &Tfmakegma::SpeedButton14Click, "SpeedButton14Click");
    command(SpeedButton16, &QToolButton::clicked, &Tfmakegma::SpeedButton16Click, "SpeedButton16Click");
    command(SpeedButton19, &QToolButton::clicked, &Tfmakegma::SpeedButton19Click, "SpeedButton19Click");
    for (int k = 0; k < 4; ++k) {
        Presets[k]->installEventFilter(this);
        connect(Presets[k], &QToolButton::clicked, this,
                [this, k] { busy_.RunExclusive("PresetClick", [&] { PresetClick(k); }); });
    }
    command(SpeedButton1, &QToolButton::clicked, &Tfmakegma::SpeedButton1Click, "SpeedButton1Click");
    command(SpeedButton3, &QToolButton::clicked, &Tfmakegma::SpeedButton3Click, "SpeedButton3Click");
    command(Button2, &QPushButton::clicked, &Tfmakegma::Button2Click, "Button2Click");
    command(savegbd, &QToolButton::clicked, &Tfmakegma::savegbdClick, "savegbdClick");
    command(SpeedButton4, &QToolButton::clicked, &Tfmakegma::SpeedButton4Click, "SpeedButton4Click");
    command(SpeedButton20, &QToolButton::clicked, &Tfmakegma::SpeedButton20Click, "SpeedButton20Click");
    command(SpeedButton21, &QToolButton::clicked, &Tfmakegma::SpeedButton21Click, "SpeedButton21Click");
    command(SpeedButton15, &QToolButton::clicked, &Tfmakegma::SpeedButton15Click, "SpeedButton15Click");
    command(SpeedButton2, &QToolButton::clicked, &Tfmakegma::DrawMappingGrid, "SpeedButton2Click");
    command(DrawRGB, &QCheckBox::clicked, &Tfmakegma::DrawRGBClick, "DrawRGBClick");
    command(dshowmapped, &QToolButton::clicked, &Tfmakegma::dshowmappedClick, "dshowmappedClick");
    command(DrawPreview, &QCheckBox::clicked, &Tfmakegma::RepaintPreview, "DrawPreviewClick");
    command(DSHOWLUT, &QToolButton::clicked, &Tfmakegma::DSHOWLUTClick, "DSHOWLUTClick");
    command(dloadlut, &QToolButton::clicked, &Tfmakegma::dloadlutClick, "dloadlutClick");
    command(checklut, &QCheckBox::clicked, &Tfmakegma::checklutClick, "checklutClick");
    command(CheckBox1, &QCheckBox::clicked, &Tfmakegma::CheckBox1Click, "CheckBox1Click");
    // ConnectHandler is not given busy_, so the flag does not hold back the handlers from here on.
    // Their widgets are all in commands_, and SetCommandsEnabled can silence them.
    ConnectHandler(COMBOMETHOD, &QComboBox::activated, this, &Tfmakegma::COMBOMETHODChange, "COMBOMETHODChange");
    ConnectHandler(ParameterGroup, &QButtonGroup::idClicked, this, &Tfmakegma::RadioButtonClick, "RadioButton1Click");
    ConnectHandler(ScrollBar1, &TScrollBar::Change, this, &Tfmakegma::ScrollBar1Change, "ScrollBar1Change");
    ConnectHandler(ScrollBar1, &TScrollBar::EndScroll, this, &Tfmakegma::ScrollBar1EndScroll, "ScrollBar1Scroll");
    for (int k = 0; k < kGmaSliderCount; ++k) {
        connect(Sliders[k], &TScrollBar::Change, this, [this, k](int position) {
            RunHandler("ScrollBarChange", [&] { SliderChange(k, position); });
        });
        ConnectHandler(Sliders[k], &TScrollBar::EndScroll, this, &Tfmakegma::SliderEndScroll, "ScrollBarScroll");
    }
    ConnectHandler(SpinEdit1, &QSpinBox::valueChanged, this, &Tfmakegma::DrawHueBars, "SpinEdit1Change");
}

// Runs the editor modally on CurrentGMA. The result of exec() is not used and no copy of the set
// is taken, so changes remain in CurrentGMA however the window is closed.
void ExecuteGmaEditor(const std::string& profilePath) {
    if (!EnsureQtApplication()) return;
    auto* editor = new Tfmakegma;
    editor->SetProfilePath(profilePath);
    // The preview in its source colours: with neither mapping nor the display
    // applied it is the host's image.
    QImage image;
    // Without a preview the image stays null, and SetTestImage then gives the paint box its
    // smallest size.
    if (PreviewExists()) {
        image = QImage(PreviewIndexImage.Width, PreviewIndexImage.Height, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // The widening to size_t comes before the multiplication, so the offset is not
                // calculated in int. Rows follow one another without gaps: at width 100, the pixel
                // x = 5, y = 2 is entry 205.
                const int32_t index = PreviewIndexImage.Index[size_t(y) * image.width() + x];
                // An index outside the palette takes the colour of entry 0, so the palette needs
                // at least one entry.
                const TPaletteEntry& e =
                    PreviewPalette[index >= 0 && size_t(index) < PreviewPalette.size() ? size_t(index) : 0];
                row[x] = qRgb(e.Red, e.Green, e.Blue);
            }
        }
    }
    // The image has to be set before exec(), because FormShow sizes the paint box from it.
    editor->SetTestImage(image);
    editor->exec();
    delete editor;
}

}  // namespace zk350
