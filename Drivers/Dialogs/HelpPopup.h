#pragma once
// The help popup of the "More Info..." buttons: a small yellow tool window
// with a topic's text from the help ini, placed at the pressed button. It
// closes on Esc and frees itself once it loses activation.

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <string>

class QLabel;
class QTextEdit;

namespace zk350 {

class TSpeedButton1;

class TfhelpPopup : public QWidget {
    Q_OBJECT
public:
    explicit TfhelpPopup(QWidget* owner = nullptr);

    QTextEdit* memo1 = nullptr;
    QLabel* label_Shortcut = nullptr;
    TSpeedButton1* dPDFhelp = nullptr;
    TSpeedButton1* SpeedButton2 = nullptr;
    TSpeedButton1* SpeedButton3 = nullptr;

    // The topic's PDF value: the manual and what follows it.
    std::string PDF;

    void dPDFhelpClick();

protected:
    bool event(QEvent* e) override;
};

// The glyph of the help buttons (a white "i" on blue).
QPixmap InfoGlyph();

// Opens the manual a PDF value names with the desktop's document program. The
// first word is the document, a path inside the host folder (an absolute path
// or a ".." is refused: false); any further words (a page) have no meaning
// for that program and are dropped.
bool OpenHelpDocument(const std::string& pdf);

// Shows the topic's popup beside the control, right edges and tops lined up,
// owned by the control's window, and returns it (it lives until it loses activation); nullptr when the
// topic is not in the help ini (a message says so) or its text cannot be read
// (a message shows the file error).
TfhelpPopup* ShowHelpPopup(QWidget* control, const std::string& topic);

// Where the popup's top left corner goes for a control at `controlTopLeft`
// (screen coordinates) of the given width.
QPoint HelpPopupPosition(QPoint controlTopLeft, int controlWidth, int popupWidth);

}  // namespace zk350
