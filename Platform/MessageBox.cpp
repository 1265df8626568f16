#include "Platform/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <cstdio>

#include "Platform/QtApplication.h"

namespace zk350 {
namespace {

ScopedMessageResponder* g_responder = nullptr;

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

}  // namespace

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
    MessageRequest request{text, caption, buttons, icon};
    if (g_responder) return g_responder->Answer(request);

    if (!EnsureQtApplication() || IsHeadless()) {
        std::fprintf(stderr, "[%s] %s\n", caption.empty() ? "Quarnel_ZK350" : caption.c_str(),
                     text.c_str());
        return DefaultButton(buttons);
    }
    QMessageBox box(ToQt(icon), QString::fromStdString(caption.empty() ? "Quarnel_ZK350" : caption),
                    QString::fromStdString(text), ToQt(buttons), QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(ToQt(DefaultButton(buttons)));
    return FromQt(box.exec(), buttons);
}

ScopedMessageResponder::ScopedMessageResponder(MessageResponder responder)
    : responder_(std::move(responder)), previous_(g_responder) {
    g_responder = this;
}

ScopedMessageResponder::~ScopedMessageResponder() { g_responder = previous_; }

MsgResult ScopedMessageResponder::Answer(const MessageRequest& request) {
    messages_.push_back(request);
    return responder_ ? responder_(request) : DefaultButton(request.buttons);
}

}  // namespace zk350
