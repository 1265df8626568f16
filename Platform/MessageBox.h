#pragma once
// Modal message boxes with fixed texts. Tests (and headless hosts) never see a
// window: with no screen the text goes to standard error and the default
// (first) button is taken; a test can install a responder that answers and
// records every box.

#include <functional>
#include <string>
#include <vector>

namespace zk350 {

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, AbortRetry, AbortRetryIgnore, RetryCancel };
enum class MsgResult { Ok, Cancel, Yes, No, Abort, Retry, Ignore };
enum class MsgIcon { None, Information, Warning, Error, Question };

struct MessageRequest {
    std::string text;
    std::string caption;
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
};

MsgResult ShowMessage(const std::string& text, const std::string& caption = {},
                      MsgButtons buttons = MsgButtons::Ok, MsgIcon icon = MsgIcon::None);

// The button a box takes when nobody can answer it: the first of its set.
MsgResult DefaultButton(MsgButtons buttons);

using MessageResponder = std::function<MsgResult(const MessageRequest&)>;

// While alive, every ShowMessage goes to the responder instead of the screen.
class ScopedMessageResponder {
public:
    explicit ScopedMessageResponder(MessageResponder responder = {});
    ~ScopedMessageResponder();
    ScopedMessageResponder(const ScopedMessageResponder&) = delete;
    ScopedMessageResponder& operator=(const ScopedMessageResponder&) = delete;

    const std::vector<MessageRequest>& Messages() const { return messages_; }
    MsgResult Answer(const MessageRequest& request);

private:
    MessageResponder responder_;
    std::vector<MessageRequest> messages_;
    ScopedMessageResponder* previous_;
};

}  // namespace zk350
