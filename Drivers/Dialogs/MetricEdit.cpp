#include "Drivers/Dialogs/MetricEdit.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QTimer>

#include "Platform/Beep.h"
#include "Platform/Clipboard.h"

namespace zk350 {
namespace {

NumberSeparators LocaleSeparators() {
    const QLocale locale;
    NumberSeparators s;
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    if (!decimal.isEmpty()) s.decimal = decimal.at(0).unicode();
    if (!group.isEmpty()) s.thousands = group.at(0).unicode();
    return s;
}

QString ToQ(const std::u16string& s) { return QString::fromStdU16String(s); }

// Qt's "no limit" for the text length.
constexpr int kNoMaxLength = 32767;

}  // namespace

TmmNumEdit::TmmNumEdit(QWidget* parent) : QLineEdit(parent), core_(LocaleSeparators()) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setText(ToQ(core_.FormatValue()));
    resize(100, QLineEdit::sizeHint().height());
}

QSize TmmNumEdit::sizeHint() const { return {100, QLineEdit::sizeHint().height()}; }

std::u16string TmmNumEdit::Text() const { return text().toStdU16String(); }

QString TmmNumEdit::FormatLength(double mm) const { return ToQ(core_.FormatLength(mm)); }

void TmmNumEdit::ShowText(const std::u16string& t) {
    const QString q = ToQ(t);
    if (text() != q) setText(q);
}

void TmmNumEdit::UpdateHint() {
    if (core_.HasHint()) setToolTip(ToQ(core_.Hint()));
}

void TmmNumEdit::SetValue(double mm) {
    core_.SetValue(mm);
    UpdateHint();
    ShowText(core_.FormatValue());
}

void TmmNumEdit::SetNumberFormat(TNumberFormat format) {
    core_.SetNumberFormat(format);
    ShowText(core_.FormatValue());
}

void TmmNumEdit::SetDecimals(int v) {
    const int limit = maxLength() >= kNoMaxLength ? 0 : maxLength();
    if (const auto t = core_.SetDecimals(v, limit, Text())) ShowText(*t);
}

void TmmNumEdit::CommitEntry() {
    const bool handled = isSignalConnected(QMetaMethod::fromSignal(&TmmNumEdit::invalidEntry));
    const TmmNumEditCore::Commit c = core_.CommitEntry(Text(), handled);
    ShowText(c.text);
    UpdateHint();
    if (c.beep) {
        MessageBeep(0);
        // Taking the focus back inside the focus change would fight it.
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
    }
    if (c.validEntry) emit validEntry(this);
    if (c.invalidEntry) emit invalidEntry(this);
}

void TmmNumEdit::CopyToClipboard() {
    QGuiApplication::clipboard()->setText(ToQ(core_.CleanNumber(selectedText().toStdU16String())));
}

void TmmNumEdit::CutToClipboard() {
    CopyToClipboard();
    if (!isReadOnly()) DeleteSelection();
}

void TmmNumEdit::PasteFromClipboard() { PasteText(QGuiApplication::clipboard()->text()); }

void TmmNumEdit::DeleteSelection() {
    if (!hasSelectedText()) return;
    const TmmNumEditCore::Edit e =
        core_.DeleteSelection(Text(), selectionStart(), static_cast<int>(selectedText().size()));
    setText(ToQ(e.text));
    setCursorPosition(e.caret);
}

void TmmNumEdit::PasteText(const QString& pasted) {
    if (isReadOnly()) return;
    // Over the whole text the pasted characters are the whole entry: typed in
    // front of the text of 0 they would read as another number ("12.5" pasted
    // before "0.0 mm" reads 12.50.0, a refusal).
    if (hasSelectedText() && selectedText().size() == text().size())
        clear();
    else
        DeleteSelection();
    // Every character counts as typed; a line end commits. Runs of ordinary
    // characters go in at once, which types them the same way.
    QString run;
    const auto flush = [&] {
        if (!run.isEmpty()) insert(run);
        run.clear();
    };
    for (qsizetype i = 0; i < pasted.size(); ++i) {
        const QChar c = pasted.at(i);
        if (c == '\r' || c == '\n') {
            flush();
            CommitEntry();
            if (c == '\r' && i + 1 < pasted.size() && pasted.at(i + 1) == '\n') ++i;
        } else if (c.unicode() >= 0x20 && c.unicode() != 0x7f) {
            run += c;
        }
    }
    flush();
}

bool TmmNumEdit::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip && !showHint_) return true;
    return QLineEdit::event(e);
}

void TmmNumEdit::keyPressEvent(QKeyEvent* e) {
    clickEntry_ = false;
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (e->matches(QKeySequence::Copy)) {
        CopyToClipboard();
        e->accept();
        return;
    }
    if (enter) {  // no new line, and no default button of the dialog
        e->accept();
        CommitEntry();
        return;
    }
    if (isReadOnly()) {
        e->accept();
        return;
    }
    if (e->matches(QKeySequence::Cut)) {
        CutToClipboard();
        e->accept();
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        PasteFromClipboard();
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Escape) ShowText(core_.FormatValue());  // and on to the dialog
    QLineEdit::keyPressEvent(e);
}

namespace {
// A menu borrowing the focus, or another window becoming active, neither
// enters nor leaves the box: its window keeps it as the focused control.
bool EntersOrLeaves(const QFocusEvent* e) {
    return e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason;
}
}  // namespace

void TmmNumEdit::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    if (!EntersOrLeaves(e)) return;
    clickEntry_ = e->reason() == Qt::MouseFocusReason ||
                  (QGuiApplication::mouseButtons() & Qt::LeftButton);
    if (autoSelect_)
        selectAll();
    else
        deselect();
}

void TmmNumEdit::focusOutEvent(QFocusEvent* e) {
    if (EntersOrLeaves(e)) CommitEntry();
    QLineEdit::focusOutEvent(e);
}

void TmmNumEdit::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && clickEntry_) {
        clickEntry_ = false;
        // The press places the caret; the text is selected once it is over.
        selectOnRelease_ = autoSelect_;
    }
    QLineEdit::mousePressEvent(e);
}

void TmmNumEdit::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::MiddleButton) {
        // The primary selection comes in by the same rule as a paste.
        if (rect().contains(e->position().toPoint())) PasteText(SelectionText());
        e->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
    if (selectOnRelease_ && e->button() == Qt::LeftButton) {
        selectOnRelease_ = false;
        selectAll();
    }
}

void TmmNumEdit::contextMenuEvent(QContextMenuEvent* e) {
    // QLineEdit's own menu calls its copy, cut and paste, which this box
    // replaces.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool editable = !isReadOnly();
    const bool selection = hasSelectedText();
    menu->addAction(tr("&Undo"), this, &QLineEdit::undo)->setEnabled(editable && isUndoAvailable());
    menu->addAction(tr("&Redo"), this, &QLineEdit::redo)->setEnabled(editable && isRedoAvailable());
    menu->addSeparator();
    menu->addAction(tr("Cu&t"), this, &TmmNumEdit::CutToClipboard)->setEnabled(editable && selection);
    menu->addAction(tr("&Copy"), this, &TmmNumEdit::CopyToClipboard)->setEnabled(selection);
    menu->addAction(tr("&Paste"), this, &TmmNumEdit::PasteFromClipboard)
        ->setEnabled(editable && !QGuiApplication::clipboard()->text().isEmpty());
    menu->addAction(tr("Delete"), this, &QLineEdit::del)->setEnabled(editable && selection);
    menu->addSeparator();
    menu->addAction(tr("Select All"), this, &QLineEdit::selectAll)->setEnabled(!text().isEmpty());
    menu->popup(e->globalPos());
}

}  // namespace zk350
