#pragma once
// The clipboard for texts and pictures, and on X11 its second buffer, the
// primary selection, which a middle click pastes. Platforms without one (the
// offscreen platform, Wayland without the extension) give an empty selection
// text; a test can stand in for either.

#include <QImage>
#include <QString>

namespace zk350 {

QString SelectionText();

// While alive, SelectionText gives this text.
class ScopedSelectionText {
public:
    explicit ScopedSelectionText(QString text);
    ~ScopedSelectionText();
    ScopedSelectionText(const ScopedSelectionText&) = delete;
    ScopedSelectionText& operator=(const ScopedSelectionText&) = delete;
    const QString& Text() const { return text_; }

private:
    QString text_;
    ScopedSelectionText* previous_;
};

// The clipboard proper. Without a Qt application the contents stay inside the
// module. Putting a text there replaces a picture and the other way round.
void SetClipboardText(const QString& text);
QString ClipboardText();
void SetClipboardImage(const QImage& image);
// A null image when the clipboard holds no picture.
QImage ClipboardImage();

// While alive, the clipboard calls use this private clipboard (a test reads
// what a window copied, or gives it something to paste) and the system's
// clipboard is left alone.
class ScopedClipboard {
public:
    ScopedClipboard();
    ~ScopedClipboard();
    ScopedClipboard(const ScopedClipboard&) = delete;
    ScopedClipboard& operator=(const ScopedClipboard&) = delete;

    QString text;
    QImage image;

private:
    ScopedClipboard* previous_;
};

}  // namespace zk350
