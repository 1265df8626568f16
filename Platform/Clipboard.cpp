#include "Platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace zk350 {
namespace {
ScopedSelectionText* g_selection = nullptr;
ScopedClipboard* g_clipboard = nullptr;

// The contents while no Qt application runs.
struct ModuleClipboard {
    QString text;
    QImage image;
};
// Built on first use, so no Qt object is constructed merely by loading the module.
ModuleClipboard& Local() {
    static ModuleClipboard contents;
    return contents;
}

// The cast gives null both without an application and with a plain QCoreApplication, which has no
// clipboard to offer.
QClipboard* System() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                        : nullptr;
}
}  // namespace

QString SelectionText() {
    if (g_selection) return g_selection->Text();
    QClipboard* clipboard = System();
    if (!clipboard || !clipboard->supportsSelection()) return {};
    return clipboard->text(QClipboard::Selection);
}

ScopedSelectionText::ScopedSelectionText(QString text)
    : text_(std::move(text)), previous_(g_selection) {
    g_selection = this;
}

ScopedSelectionText::~ScopedSelectionText() { g_selection = previous_; }

void SetClipboardText(const QString& text) {
    if (g_clipboard) {
        g_clipboard->text = text;
        g_clipboard->image = QImage();
    } else if (QClipboard* clipboard = System()) {
        clipboard->setText(text);
    } else {
        Local() = {text, QImage()};
    }
}

QString ClipboardText() {
    if (g_clipboard) return g_clipboard->text;
    if (QClipboard* clipboard = System()) return clipboard->text();
    return Local().text;
}

void SetClipboardImage(const QImage& image) {
    if (g_clipboard) {
        g_clipboard->image = image;
        g_clipboard->text.clear();
    } else if (QClipboard* clipboard = System()) {
        clipboard->setImage(image);
    } else {
        Local() = {QString(), image};
    }
}

QImage ClipboardImage() {
    if (g_clipboard) return g_clipboard->image;
    if (QClipboard* clipboard = System()) {
        const QMimeData* data = clipboard->mimeData();
        if (!data || !data->hasImage()) return {};
        return clipboard->image();
    }
    return Local().image;
}

ScopedClipboard::ScopedClipboard() : previous_(g_clipboard) { g_clipboard = this; }
ScopedClipboard::~ScopedClipboard() { g_clipboard = previous_; }

}  // namespace zk350
