#pragma once
// The clipboard's second buffer on X11: the primary selection, which a middle
// click pastes. Platforms without one (the offscreen platform, Wayland without
// the extension) give an empty text; a test can stand in for it.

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

}  // namespace zk350
