#include "Platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace zk350 {
namespace {
ScopedSelectionText* g_selection = nullptr;
}

QString SelectionText() {
    if (g_selection) return g_selection->Text();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || !clipboard->supportsSelection()) return {};
    return clipboard->text(QClipboard::Selection);
}

ScopedSelectionText::ScopedSelectionText(QString text)
    : text_(std::move(text)), previous_(g_selection) {
    g_selection = this;
}

ScopedSelectionText::~ScopedSelectionText() { g_selection = previous_; }

}  // namespace zk350
