/*
 * Puts messages, questions, text prompts and file choices to the user, or answers them without
 * one. Each entry point first packs its arguments into a MessageRequest, then tries the installed
 * responder, then the no-screen fallback, and only then builds a Qt dialog. Confirm runs through
 * ShowMessage, and ChooseFile uses Confirm for its overwrite question, so one file choice can
 * produce two requests. Responders form a stack through a global pointer: the newest one answers,
 * and its destruction brings back the one before.
 */
#include "Platform/MessageBox.h"

#include <algorithm>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpacerItem>
#include <QString>

#include <cstdio>
#include <filesystem>

#include "Platform/QtApplication.h"

namespace zk350 {
namespace {

// Null means that no responder is installed. The pointer doesn't own its object, which unregisters
// itself in its destructor.
ScopedMessageResponder* g_responder = nullptr;

// The system's texts break lines with a bare CR; a label needs LF.
QString DisplayText(const std::string& text) {
    QString t = QString::fromStdString(text);
    // The pair goes first; replacing bare CRs first would turn each CR LF into two line breaks.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

QMessageBox::StandardButtons ToQt(MsgButtons b) {
    switch (b) {
        case MsgButtons::Ok: return QMessageBox::Ok;
        case MsgButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
        case MsgButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
        case MsgButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case MsgButtons::AbortRetry: return QMessageBox::Abort | QMessageBox::Retry;
        case MsgButtons::AbortRetryIgnore:
            return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
        case MsgButtons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButton ToQt(MsgResult r) {
    switch (r) {
        case MsgResult::Ok: return QMessageBox::Ok;
        case MsgResult::Cancel: return QMessageBox::Cancel;
        case MsgResult::Yes: return QMessageBox::Yes;
        case MsgResult::No: return QMessageBox::No;
        case MsgResult::Abort: return QMessageBox::Abort;
        case MsgResult::Retry: return QMessageBox::Retry;
        case MsgResult::Ignore: return QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

// The button set matters only when the code is none of the known buttons.
MsgResult FromQt(int button, MsgButtons set) {
    switch (button) {
        case QMessageBox::Ok: return MsgResult::Ok;
        case QMessageBox::Cancel: return MsgResult::Cancel;
        case QMessageBox::Yes: return MsgResult::Yes;
        case QMessageBox::No: return MsgResult::No;
        case QMessageBox::Abort: return MsgResult::Abort;
        case QMessageBox::Retry: return MsgResult::Retry;
        case QMessageBox::Ignore: return MsgResult::Ignore;
        default: break;
    }
    // Closed without a button (Esc or the title bar): the box's cancel answer.
    switch (set) {
        case MsgButtons::Ok: return MsgResult::Ok;
        case MsgButtons::YesNo: return MsgResult::No;
        case MsgButtons::AbortRetry:
        case MsgButtons::AbortRetryIgnore: return MsgResult::Abort;
        // The remaining sets, OkCancel, YesNoCancel and RetryCancel, all have a Cancel button.
        default: return MsgResult::Cancel;
    }
}

QMessageBox::Icon ToQt(MsgIcon i) {
    switch (i) {
        case MsgIcon::None: return QMessageBox::NoIcon;
        case MsgIcon::Information: return QMessageBox::Information;
        case MsgIcon::Warning: return QMessageBox::Warning;
        case MsgIcon::Error: return QMessageBox::Critical;
        case MsgIcon::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// "desc|*.a;*.b|desc2|*.c" as Qt's "desc (*.a *.b);;desc2 (*.c)"; each pattern
// in both letter cases, as the names it stands for are matched on Windows.
QString QtFilters(const std::string& filters) {
    const QStringList parts = QString::fromStdString(filters).split(QLatin1Char('|'));
    QStringList out;
    // Steps over description and pattern pairs; a last description without a pattern is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            patterns << p.trimmed();
            if (p.trimmed().toLower() != p.trimmed()) patterns << p.trimmed().toLower();
            if (p.trimmed().toUpper() != p.trimmed()) patterns << p.trimmed().toUpper();
        }
        // Needed when the filter already lists both cases: "*.a;*.A" would otherwise give four
        // patterns instead of two.
        patterns.removeDuplicates();
        QString description = parts[i];
        const qsizetype open = description.indexOf(QLatin1Char('('));
        // Qt reads the patterns from the parentheses, so an existing list is cut off before the
        // new one is added: "Windows (*.gmw)" with "*.gmw" becomes "Windows (*.gmw *.GMW)".
        if (open >= 0) description = description.left(open).trimmed();
        out << description + QLatin1String(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out.join(QLatin1String(";;"));
}

}  // namespace

// Only the file-name part is searched for a dot: with suffix "gmw", "v1.2/plot" becomes
// "v1.2/plot.gmw", while "plot.old" and a path ending in a slash stay as they are.
std::string WithDefaultSuffix(const std::string& path, const std::string& suffix) {
    if (suffix.empty() || path.empty()) return path;
    const std::string name = std::filesystem::path(path).filename().string();
    if (name.empty() || name.find('.') != std::string::npos) return path;
    return path + "." + suffix;
}

std::string ChooseFile(const FileChoice& choice) {
    MessageRequest request{choice.title, choice.title, MsgButtons::OkCancel, MsgIcon::None,
                           MsgKind::FileChoice, choice.fileName, {}};
    request.file = choice;
    std::string path;
    // The responder replaces only the dialog. Its path still goes through the suffix and overwrite
    // steps below.
    if (g_responder) {
        path = g_responder->AnswerFileChoice(request);
    } else if (!EnsureQtApplication() || IsHeadless()) {
        std::fprintf(stderr, "[%s] no file can be chosen without a screen\n", choice.title.c_str());
        return {};
    } else {
        QString start = QString::fromStdString(choice.folder);
        // A proposed name that is already absolute wins over the folder, since QDir::filePath
        // returns absolute paths unchanged.
        if (!choice.fileName.empty())
            start = start.isEmpty() ? QString::fromStdString(choice.fileName)
                                    : QDir(start).filePath(QString::fromStdString(choice.fileName));
        QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(choice.title), start,
                           QtFilters(choice.filters));
        dialog.setAcceptMode(choice.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(choice.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // The overwrite question is ours, so every road asks it the same way.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        if (!choice.defaultSuffix.empty())
            dialog.setDefaultSuffix(QString::fromStdString(choice.defaultSuffix));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
        path = dialog.selectedFiles().front().toStdString();
    }
    if (path.empty()) return {};
    // Must come before the existence test, so that the question concerns the name that will be
    // returned. For a path the dialog has already completed it changes nothing.
    path = WithDefaultSuffix(path, choice.defaultSuffix);
    if (choice.save && choice.overwritePrompt && std::filesystem::exists(path)) {
        const std::string name = std::filesystem::path(path).filename().string();
        // With a responder installed this is a second request, so a script needs ThenChoose
        // followed by Then(MsgResult::Yes) to replace a file. With no answer left in the script
        // and no function, the default is Yes and the path is returned. Any answer but Yes cancels
        // the whole choice.
        if (!Confirm(name + " already exists.\rDo you want to replace it?", choice.title)) return {};
    }
    return path;
}

// Adds an invisible, fixed-width row across the whole grid of the box, which forces the layout to
// be at least that wide. The window title must be set before the call. A box without a grid layout
// is left unchanged.
void FitToCaption(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    QFont title = box.font();
    // Measured in bold, so that a title bar with a bold font still has room.
    title.setBold(true);
    const QFontMetrics metrics(title);
    // Room beside the caption for the frame's icon and buttons.
    const int wanted = metrics.horizontalAdvance(box.windowTitle()) + 8 * metrics.height();
    // The layout takes ownership of the spacer. Height 0 keeps the box from gaining an empty line
    // of its own.
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// Serves three cases: the answer without a screen, the preselected button of a real box, and a
// responder with nothing to say. For questions it is Yes, so an unattended Confirm returns true.
MsgResult DefaultButton(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::Ok:
        case MsgButtons::OkCancel: return MsgResult::Ok;
        case MsgButtons::YesNo:
        case MsgButtons::YesNoCancel: return MsgResult::Yes;
        case MsgButtons::AbortRetry:
        case MsgButtons::AbortRetryIgnore: return MsgResult::Abort;
        case MsgButtons::RetryCancel: return MsgResult::Retry;
    }
    return MsgResult::Ok;
}

MsgResult ShowMessage(const std::string& text, const std::string& caption, MsgButtons buttons,
                      MsgIcon icon) {
    MessageRequest request{text, caption, buttons, icon, MsgKind::Message, {}, {}};
    // Checked before any Qt call, so a responder can answer without an application object.
    if (g_responder) return g_responder->Answer(request);

    if (!EnsureQtApplication() || IsHeadless()) {
        std::fprintf(stderr, "[%s] %s\n", caption.empty() ? "Quarnel_ZK350" : caption.c_str(),
                     text.c_str());
        return DefaultButton(buttons);
    }
    QMessageBox box(ToQt(icon), QString::fromStdString(caption.empty() ? "Quarnel_ZK350" : caption),
                    DisplayText(text), ToQt(buttons), QApplication::activeWindow());
    // Otherwise Qt may take text that looks like markup for rich text and swallow its tags.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(ToQt(DefaultButton(buttons)));
    FitToCaption(box);
    return FromQt(box.exec(), buttons);
}

// Closing the box counts as No, because FromQt maps a close to No for this set.
bool Confirm(const std::string& text, const std::string& caption) {
    return ShowMessage(text, caption, MsgButtons::YesNo, MsgIcon::Question) == MsgResult::Yes;
}

std::string InputBox(const std::string& caption, const std::string& prompt,
                     const std::string& proposal) {
    MessageRequest request{prompt, caption, MsgButtons::OkCancel, MsgIcon::None,
                           MsgKind::TextPrompt, proposal, {}};
    if (g_responder) return g_responder->AnswerPrompt(request);

    EnsureQtApplication();
    if (IsHeadless()) {
        std::fprintf(stderr, "[%s] %s %s\n", caption.c_str(), prompt.c_str(), proposal.c_str());
        return proposal;
    }
    QInputDialog box(QApplication::activeWindow());
    box.setWindowTitle(QString::fromStdString(caption));
    box.setLabelText(DisplayText(prompt));
    // The prompt is shown literally too; the label is reached as a child because QInputDialog has
    // no setter for its text format.
    for (QLabel* label : box.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
    box.setTextValue(QString::fromStdString(proposal));
    // Wide enough for its caption beside the window manager's buttons.
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int wide = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + 120;
    // The line edit carries the width: widening it widens the dialog. The larger value is used so
    // that a short caption can't push it below its own minimum.
    for (QLineEdit* edit : box.findChildren<QLineEdit*>())
        edit->setMinimumWidth(std::max(edit->minimumSizeHint().width(), wide));
    // Cancel and an unchanged OK are therefore indistinguishable to the caller.
    if (box.exec() != QDialog::Accepted) return proposal;
    return box.textValue().toStdString();
}

// Remembers the current responder before taking its place, which lets scopes nest. They must end
// in reverse order, as each destructor restores the pointer it saved.
ScopedMessageResponder::ScopedMessageResponder(MessageResponder responder)
    : responder_(std::move(responder)), previous_(g_responder) {
    g_responder = this;
}

ScopedMessageResponder::~ScopedMessageResponder() { g_responder = previous_; }

ScopedMessageResponder& ScopedMessageResponder::Then(MsgResult button) {
    // The false flag marks a plain button. A prompt or file choice that meets it returns its
    // proposal or an empty path, whichever button was given.
    script_.push_back({button, false, {}});
    return *this;
}

ScopedMessageResponder& ScopedMessageResponder::ThenType(std::string text) {
    script_.push_back({MsgResult::Ok, true, std::move(text)});
    return *this;
}

ScopedMessageResponder& ScopedMessageResponder::ThenChoose(std::string path) {
    // Stored just as ThenType stores its text, so the next request takes the entry whatever its
    // kind.
    script_.push_back({MsgResult::Ok, true, std::move(path)});
    return *this;
}

// The request is recorded before it is answered, so Messages() also lists cancelled choices. One
// script entry is used up per call.
std::string ScopedMessageResponder::AnswerFileChoice(const MessageRequest& request) {
    messages_.push_back(request);
    if (!script_.empty()) {
        const Scripted next = std::move(script_.front());
        script_.pop_front();
        if (next.typed) return next.text;
        return {};
    }
    // The function only gets to see the request; its button is ignored, since a button can't name
    // a path.
    if (responder_) responder_(request);
    return {};  // nobody chose: cancelled
}

MsgResult ScopedMessageResponder::Answer(const MessageRequest& request) {
    messages_.push_back(request);
    if (!script_.empty()) {
        // Moved out first, because pop_front destroys the element that front refers to.
        const Scripted next = std::move(script_.front());
        script_.pop_front();
        // A typed entry that meets a message box counts as Ok. For a Yes/No question that is not
        // Yes, so Confirm returns false.
        return next.button;
    }
    return responder_ ? responder_(request) : DefaultButton(request.buttons);
}

std::string ScopedMessageResponder::AnswerPrompt(const MessageRequest& request) {
    messages_.push_back(request);
    if (!script_.empty()) {
        const Scripted next = std::move(script_.front());
        script_.pop_front();
        // With Then(MsgResult::Cancel).ThenType("7") and proposal "5", the first prompt returns
        // "5" and the second "7".
        if (next.typed) return next.text;
        return request.proposal;  // OK on the proposal, or Cancel
    }
    // Called for its side effects, such as checking the request; the proposal is returned whatever
    // button it gives.
    if (responder_) responder_(request);
    return request.proposal;
}

}  // namespace zk350
