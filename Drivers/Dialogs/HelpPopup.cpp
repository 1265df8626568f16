/*
 * Shows a help topic in a small window and opens the manual it refers to. ShowHelpPopup reads the
 * topic's keys and then its text before it creates any window, so a failure leaves only a message
 * behind. It then fills the popup, places it, shows it and activates it. The popup deletes itself
 * when closed, by Esc or by losing activation, so the returned pointer must not be kept beyond
 * that. The book button hands the stored PDF value to OpenHelpDocument, which accepts only paths
 * within the host folder.
 */
#include "Drivers/Dialogs/HelpPopup.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <stdexcept>

#include "Drivers/Dialogs/HelpIni.h"
#include "Drivers/Dialogs/SpeedButton1.h"
#include "Platform/AnsiText.h"
#include "Platform/MessageBox.h"
#include "Platform/Paths.h"
#include "Platform/Process.h"
#include "Platform/QtApplication.h"
#include "Platform/Shell.h"
#include "Platform/ToolWindow.h"
#include "Platform/WindowGuard.h"

namespace zk350 {
namespace {

const QColor kPopupColour(255, 255, 202);  // $00CAFFFF

// The glyphs are drawn here rather than kept as files.
QPixmap DrawInfoGlyph() {
    QPixmap pm(16, 16);
    // A new QPixmap has undefined contents, so it is cleared before drawing.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 128), 1));
    p.setBrush(QColor(80, 120, 220));
    // The half-pixel offset centres the one-pixel outline on whole pixels.
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(7, 3.5, 2, 2));
    p.drawRect(QRectF(7, 6.5, 2, 6));
    return pm;
}

QPixmap BookGlyph() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(90, 40, 0));
    p.setBrush(QColor(190, 40, 30));
    p.drawRect(2, 2, 11, 12);
    p.setBrush(Qt::white);
    // The white page starts 2 pixels further right than the cover, which leaves a red spine at the
    // left.
    p.drawRect(4, 3, 9, 10);
    p.setPen(QColor(120, 120, 120));
    for (int y = 5; y <= 11; y += 2) p.drawLine(6, y, 11, y);
    return pm;
}

QPixmap PlayGlyph() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0, 90, 0));
    p.setBrush(QColor(40, 170, 40));
    QPainterPath tri;
    tri.moveTo(4, 2.5);
    tri.lineTo(13, 8);
    tri.lineTo(4, 13.5);
    tri.closeSubpath();
    p.drawPath(tri);
    return pm;
}

}  // namespace

QPixmap InfoGlyph() { return DrawInfoGlyph(); }

namespace {

TSpeedButton1* FlatButton(QWidget* parent, const char* name, const QPixmap& glyph) {
    auto* b = new TSpeedButton1(parent);
    b->setObjectName(name);
    b->SetGlyph(glyph);
    b->setFixedSize(23, 22);
    return b;
}

}  // namespace

TfhelpPopup::TfhelpPopup(QWidget* owner) : QWidget(owner, ToolWindowType()) {
    // Because closing deletes the object, a popup must be created with new, never on the stack.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("fhelpPopup");
    resize(315, 308);
    QPalette pal = palette();
    // Window colours the popup's own surface and Base the text area, so both are needed for an
    // even yellow.
    pal.setColor(QPalette::Window, kPopupColour);
    pal.setColor(QPalette::Base, kPopupColour);
    setPalette(pal);
    setAutoFillBackground(true);

    memo1 = new QTextEdit(this);
    memo1->setObjectName("memo1");
    memo1->setFrameShape(QFrame::NoFrame);
    memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo1->setAcceptRichText(false);
    memo1->setReadOnly(true);
    memo1->setPalette(pal);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    SpeedButton2 = FlatButton(this, "SpeedButton2", InfoGlyph());
    label_Shortcut = new QLabel(this);
    label_Shortcut->setObjectName("label_Shortcut");
    // By default a QLabel guesses the format, and text from the ini that looks like markup would
    // be rendered as such.
    label_Shortcut->setTextFormat(Qt::PlainText);
    SpeedButton3 = FlatButton(this, "SpeedButton3", PlayGlyph());
    SpeedButton3->setToolTip("Animation");
    SpeedButton3->setEnabled(false);
    dPDFhelp = FlatButton(this, "dPDFhelp", BookGlyph());
    dPDFhelp->setToolTip("More Information");
    ConnectHandler(dPDFhelp, &TSpeedButton1::clicked, this, &TfhelpPopup::dPDFhelpClick,
                   "dPDFhelpClick");

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(4, 2, 4, 4);
    bottom->setSpacing(4);
    bottom->addWidget(SpeedButton2);
    bottom->addWidget(label_Shortcut, 1);
    bottom->addWidget(SpeedButton3);
    bottom->addWidget(dPDFhelp);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(memo1, 1);
    layout->addWidget(line);
    layout->addLayout(bottom);

    // Esc reaches the window before any of its controls.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WindowShortcut);
    connect(esc, &QShortcut::activated, this, &QWidget::close);
}

bool TfhelpPopup::event(QEvent* e) {
    if (e->type() == QEvent::WindowDeactivate) {
        close();  // frees the popup once the current event is over
        // The event counts as handled and does not reach QWidget.
        return true;
    }
    return QWidget::event(e);
}

void TfhelpPopup::dPDFhelpClick() { OpenHelpDocument(PDF); }

bool OpenHelpDocument(const std::string& pdf) {
    // The value is split like a command line: "manual.pdf 12" gives two words, and only
    // "manual.pdf" is used.
    const std::vector<std::string> words = SplitArguments(pdf);
    if (words.empty()) return false;
    const std::string& document = words.front();
    // Only a document of the host folder: the help ini is outside text.
    if (document.empty() || document.front() == '/' || document.front() == '\\') return false;
    size_t start = 0;
    // Checks the path part by part, with both slashes as separators. Only a part that is exactly
    // ".." is refused: "docs/../a.pdf" fails, "a..b.pdf" passes. `start` may equal the size, for
    // an empty last part, but compare would throw beyond it, which the loop condition prevents.
    while (start <= document.size()) {
        const size_t end = document.find_first_of("/\\", start);
        const size_t stop = end == std::string::npos ? document.size() : end;
        if (document.compare(start, stop - start, "..") == 0 && stop - start == 2) return false;
        start = stop + 1;
    }
    return OpenDocument(ResolveNoCase(HostFolder(), document));
}

QPoint HelpPopupPosition(QPoint controlTopLeft, int controlWidth, int popupWidth) {
    // A control at x 500 that is 80 wide, with a popup 315 wide, gives 265: both right edges are
    // then at 580.
    return {controlTopLeft.x() + controlWidth - popupWidth, controlTopLeft.y()};
}

TfhelpPopup* ShowHelpPopup(QWidget* control, const std::string& topic) {
    const HelpTopic t = ReadHelpTopic(topic);
    // An empty title stands for a missing topic, a section without a Title and an unreadable help
    // ini alike, so all three give this message.
    if (t.title.empty()) {
        ShowMessage(topic + " not found!");
        return nullptr;
    }
    std::vector<std::string> lines;
    try {
        // ReadHelpText looks for the whole header line, so the brackets are added here;
        // ReadHelpTopic takes the bare name.
        lines = ReadHelpText("[" + topic + "]");
    } catch (const std::exception& e) {
        ShowMessage(e.what(), {}, MsgButtons::Ok, MsgIcon::Error);
        return nullptr;
    }
    // A widget cannot be constructed before the application object exists.
    EnsureQtApplication();
    // Owned by the pressed button's window, so a modal window that holds the
    // button does not block its popup.
    auto* popup = new TfhelpPopup(control ? control->window() : nullptr);
    popup->setWindowTitle(DecodeFileText(t.title) + "  [" + DecodeFileText(topic) + "]");
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) text += '\n';
        text += lines[i];
    }
    // Set as plain text, so characters such as '<' in the ini appear as written.
    popup->memo1->setPlainText(DecodeFileText(text));
    popup->memo1->moveCursor(QTextCursor::Start);
    popup->label_Shortcut->setText(DecodeFileText(t.key));
    popup->PDF = t.pdf;
    popup->dPDFhelp->setEnabled(!t.pdf.empty());
    // The constructor has already set the size, so the width is right before the window is shown.
    // Without a control the position is left to the window system.
    if (control)
        popup->move(HelpPopupPosition(control->mapToGlobal(QPoint(0, 0)), control->width(),
                                      popup->width()));
    popup->show();
    // The popup closes on losing activation, so it has to gain it first; otherwise a click
    // elsewhere would not dismiss it.
    popup->activateWindow();
    return popup;
}

}  // namespace zk350
